#include "BalanceCalc.h"

#include "data/Database.h"
#include "data/Numbers.h"

#include <QSqlQuery>

void TPartnerBalanceCalc::Prepare(const QDate& upTo)
{
    // One query for every partner; Compute then only filters these rows.
    const QString sql = BalanceSql().replace(QStringLiteral("%Bizdate"), Database().DateLiteral(upTo));
    m_rows.clear();
    TQueryRows q = Database().Select(sql);
    while (q.next())
        m_rows.append({q.value(0).toInt(), q.value(1).toDouble(), q.value(2).toDouble()});
}

void TPartnerBalanceCalc::Prepare(const QDate& upTo, int partnerId)
{
    // Every part of the query ends its conditions with the date (the partner is in ClientId
    // on both sides).
    const QString sql = BalanceSql().replace(QStringLiteral("%Bizdate"), Database().DateLiteral(upTo) +
                                                                              QStringLiteral(" and ClientId=%1").arg(partnerId));
    m_rows.clear();
    TQueryRows q = Database().Select(sql);
    while (q.next())
        m_rows.append({q.value(0).toInt(), q.value(1).toDouble(), q.value(2).toDouble()});
}

void TPartnerBalanceCalc::PrepareNow() { Prepare(QDate::currentDate()); }

void TPartnerBalanceCalc::PrepareNow(int partnerId) { Prepare(QDate::currentDate(), partnerId); }

void TPartnerBalanceCalc::Compute(int partnerId)
{
    double advance = 0;
    double due = 0;
    for (const TRow& r : m_rows)
        if (r.PartnerId == partnerId) {
            advance += r.Advance;
            due += r.Due;
        }
    AdvanceTotal = RoundByFormat(advance, 2);
    DueTotal = RoundByFormat(due, 2);
    Balance = RoundByFormat(DueTotal - AdvanceTotal, 2);
}

double TPartnerBalanceCalc::RoundedBalance(double advance, double due)
{
    return RoundByFormat(RoundByFormat(due, 2) - RoundByFormat(advance, 2), 2);
}

// Receivable = signed sales - signed cash taken on them + signed other receivables
//              - signed (received + other + discount) on receipts; advances apart.
QString TShldinBalanceCalc::BalanceSql() const
{
    return QStringLiteral(
        "select ClientId, 0, sum(saletype.Sign*ShldFund), 0 from sale, saletype where sale.TypeId=saletype.Id and BizDate<=%Bizdate "
        "group by ClientId "
        "union all select ClientId, 0, sum(-1*saletype.Sign*RecpFund), 1 from sale, saletype where sale.TypeId=saletype.Id and "
        "RecpFund>0 and BizDate<=%Bizdate group by ClientId "
        "union all select ClientId, 0, sum(Sign*Fund), 2 from fn_shouldin where BizDate<=%Bizdate group by ClientId "
        "union all select ClientId, 0, sum(-1*Sign*(RecFund+OtherFund+DisFund)), 3 from receipt where BizDate<=%Bizdate group by ClientId "
        "union all select ClientId, sum(Sign*Prefund), 0, 4 from receipt where BizDate<=%Bizdate group by ClientId");
}

// The supplier twin over purchases, other payables and payments (the supplier id is in the
// ClientId column of every table).
QString TShldoutBalanceCalc::BalanceSql() const
{
    return QStringLiteral(
        "select ClientId, 0, sum(t.Sign*ShldFund) from buy, buytype t where buy.TypeId=t.Id and BizDate<=%Bizdate group by ClientId "
        "union all select ClientId, 0, sum(-1*t.Sign*RecpFund) from buy, buytype t where buy.TypeId=t.Id and RecpFund>0 and "
        "BizDate<=%Bizdate group by ClientId "
        "union all select ClientId, 0, sum(Sign*Fund) from fn_shouldout where BizDate<=%Bizdate group by ClientId "
        "union all select ClientId, 0, sum(-1*Sign*(PayFund+OtherFund+DisFund)) from payment where BizDate<=%Bizdate group by ClientId "
        "union all select ClientId, sum(Sign*Prefund), 0 from payment where BizDate<=%Bizdate group by ClientId");
}

QString BalanceText(double before, double all)
{
    return QStringLiteral("上欠") + FormatFloat(QStringLiteral("0.##"), before) + QStringLiteral(", 累欠") +
           FormatFloat(QStringLiteral("0.##"), all);
}
