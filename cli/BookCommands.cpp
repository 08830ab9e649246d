// Receivables and payables: balances, a partner's statement, the all-partner summary, aging.
#include "CliCommon.h"

#include "accounts/PartnerBooks.h"
#include "data/Errors.h"

#include <cstdio>

namespace {
// Returns a reference to one of the two side objects. A missing --side throws inside Text, and any
// other value throws with that value shown.
const TPartnerSide& Side(const TCliOptions& o)
{
    const QString side = o.Text(QStringLiteral("side"), true);
    if (side == u"client")
        return PartnerSide::Client;
    if (side == u"supplier")
        return PartnerSide::Supplier;
    throw EqdError(QStringLiteral("--side 只能是 client 或 supplier: %1").arg(side));
}

// Only an absent option falls back to def; a malformed date still throws inside Date.
QDate DateOr(const TCliOptions& o, const QString& name, const QDate& def)
{
    const QDate d = o.Date(name, false);
    return d.isValid() ? d : def;
}

// Every field of the set in its order; money and numbers plain, dates yyyy-mm-dd, empty for none.
void OutSet(TQdClientDataSet& set)
{
    TDataSet* ds = set.DataSet();
    const QList<TField*> fields = ds->Fields();
    QStringList names;
    for (const TField* f : fields)
        names << f->FieldName();
    OutUtf8(names.join(u','));
    for (int r = 0; r < ds->RecordCount(); ++r) {
        QStringList cells;
        for (const TField* f : fields)
            cells << CsvCell(ds, r, f, 6);
        OutUtf8(cells.join(u','));
    }
}

// TBizSession opens, and if needed upgrades, the database before anything is read.
int Balances(const TCliOptions& o)
{
    TBizSession session(o);
    const TPartnerSide& side = Side(o);
    std::unique_ptr<TPartnerBalanceCalc> calc = side.MakeBalanceCalc();
    // Prepare runs once for the date; Compute is then called per partner, and Balance is read
    // right after it.
    calc->Prepare(DateOr(o, QStringLiteral("date"), QDate::currentDate()));
    OutUtf8(QStringLiteral("PartnerId,PartnerCode,Balance"));
    // Partners are listed in Id order; LookId is quoted by CsvText when it holds commas, quotes or
    // line breaks.
    TQueryRows q = session.db.Select(QStringLiteral("select Id, LookId from %1 order by Id").arg(side.Partner));
    while (q.next()) {
        const int id = q.value(0).toInt();
        calc->Compute(id);
        OutUtf8(QStringLiteral("%1,%2,%3").arg(id).arg(CsvText(q.value(1).toString()), Plain(calc->Balance, 2)));
    }
    return 0;
}

int Statement(const TCliOptions& o)
{
    TBizSession session(o);
    const TPartnerSide& side = Side(o);
    const int partner = int(o.Int(QStringLiteral("partner"), true));
    // Exactly one matching row is required; any other count is reported as not found.
    if (session.db.Scalar(QStringLiteral("select count(*) from %1 where Id=:Id").arg(side.Partner), {{QStringLiteral("Id"), partner}}).toInt() != 1)
        throw EqdError(QStringLiteral("找不到%1 %2").arg(side.IsClient ? QStringLiteral("客户") : QStringLiteral("供应商")).arg(partner));
    TPartnerBook book(side);
    // Both ends of the period are required options.
    book.Build(partner, o.Date(QStringLiteral("from"), true), o.Date(QStringLiteral("to"), true));
    OutSet(book);
    // The elapsed time is printed to stderr, after division by 1000, so stdout carries only the
    // CSV.
    std::fprintf(stderr, "用时 %f 秒\n", book.LostTime / 1000.0);
    return 0;
}

int FundSummary(const TCliOptions& o)
{
    TBizSession session(o);
    TPartnerFundSet set(Side(o));
    // Progress lines go to stderr, at every tenth percent and at the end.
    set.OnProgress = StderrProgress(QStringLiteral("汇总"));
    // Three empty strings are passed ahead of the period bounds.
    set.Build(QString(), QString(), QString(), o.Date(QStringLiteral("from"), true), o.Date(QStringLiteral("to"), true));
    OutSet(set);
    std::fprintf(stderr, "用时 %f 秒\n", set.LostTime / 1000.0);
    return 0;
}

int Aging(const TCliOptions& o)
{
    TBizSession session(o);
    TPartnerAging aging(Side(o));
    // The aging date defaults to today when --date is absent.
    aging.Build(DateOr(o, QStringLiteral("date"), QDate::currentDate()));
    TDataSet* ds = aging.DataSet();
    OutUtf8(QStringLiteral("PartnerId,PartnerCode,Open,Days0_30,Days31_60,Days61_90,Over90"));
    for (int r = 0; r < ds->RecordCount(); ++r) {
        // The lambda captures r by reference, so each call reads the row currently being written.
        auto money = [&](const TField* f) { return Plain(ds->ValueAt(r, f->Index()).toDouble(), 2); };
        OutUtf8(QStringLiteral("%1,%2,%3,%4,%5,%6,%7")
                    .arg(ds->ValueAt(r, aging.PartnerIdFld->Index()).toInt())
                    .arg(CsvText(ds->ValueAt(r, aging.PartnerCodeFld->Index()).toString()), money(aging.OpenFld), money(aging.Days0_30Fld),
                         money(aging.Days31_60Fld), money(aging.Days61_90Fld), money(aging.Over90Fld)));
    }
    return 0;
}

// These names must match the command word given on the command line.
const TCliCommandRegistrar kBalances(QStringLiteral("balances"),
                                     QStringLiteral("  balances --side client|supplier [--date D]   往来余额 (CSV)"), Balances);
const TCliCommandRegistrar kStatement(QStringLiteral("statement"),
                                      QStringLiteral("  statement --side client|supplier --partner P --from D --to D   对账单 (CSV)"),
                                      Statement);
const TCliCommandRegistrar kFundSummary(QStringLiteral("fund-summary"),
                                        QStringLiteral("  fund-summary --side client|supplier --from D --to D   应收/应付款汇总 (CSV)"),
                                        FundSummary);
const TCliCommandRegistrar kAging(QStringLiteral("aging"), QStringLiteral("  aging --side client|supplier [--date D]   账龄分析 (CSV)"), Aging);
} // namespace
