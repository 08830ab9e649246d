/*
 * Computes account balances and the account book from one shared list of money-movement sources.
 * Each kSources entry becomes one select, and BankMoves joins those selects with union all.
 * BalanceSql sums the amounts per account up to a date and adds the opening balances; BookSql
 * lists one account's movements in a period. TBankFundCalc adds up the balance rows per account,
 * TBankFundSet builds one row per account from them, and TBankBook starts from the balance of the
 * day before the period and adds each listed movement to a running balance.
 */
#include "BankFund.h"

#include "bills/BillCore.h"
#include "data/Database.h"
#include "data/Dialect.h"
#include "data/Numbers.h"
#include "masterdata/MasterSet.h"

#include <QElapsedTimer>

namespace {
// One source of money movements. The balance and the book are both written from this table,
// so that they count exactly the same bills: a sales or purchase bill naming an account with a
// cash part of zero or below moves neither.
struct TMoveSource {
    const char* CalcFrom; // tables the balance needs
    const char* BookFrom; // tables the book needs (names for its brief)
    const char* Where;    // which rows move money
    const char* Bank;     // the account column
    const char* Amount;   // signed as the account sees it
    const char* Brief;
    int TypeId;           // bill kind
};

// The transfer table is listed twice, once for the account the money goes into and once for the
// one it leaves, so a transfer moves both. Sales take the bill type's Sign, and purchases take it
// negated. Where is "1=1" when every row counts, because both selects always append " and ..." to
// it.
const TMoveSource kSources[] = {
    {"sale m, saletype t", "sale m, saletype t", "m.TypeId=t.Id and m.RecpFund1>0", "m.RecpBankId", "t.Sign*m.RecpFund1", "'销售现结'", 1},
    {"buy m, buytype t", "buy m, buytype t", "m.TypeId=t.Id and m.RecpFund1>0", "m.RecpBankId", "-(t.Sign*m.RecpFund1)", "'采购现结'", 0},
    {"receipt m", "receipt m", "1=1", "m.BankId",
     "m.Sign*(coalesce(m.RecFund1,0)+coalesce(m.OtherFund1,0)+coalesce(m.Prefund1,0))", "'收款'", 8},
    {"payment m", "payment m", "1=1", "m.BankId",
     "-(m.Sign*(coalesce(m.PayFund1,0)+coalesce(m.OtherFund1,0)+coalesce(m.Prefund1,0)))", "'付款'", 9},
    {"fn_income m", "fn_income m left join fn_income_item i on i.Id=m.ItemId", "1=1", "m.BankId", "m.Fund1",
     "coalesce(i.Name,'其他收入')", 10},
    {"fn_outlay m", "fn_outlay m left join fn_outlay_item i on i.Id=m.ItemId", "1=1", "m.BankId", "-m.Fund1",
     "coalesce(i.Name,'费用开支')", 11},
    {"fn_bnktransfer m", "fn_bnktransfer m", "1=1", "m.InId", "m.InFund", "'存入'", 12},
    {"fn_bnktransfer m", "fn_bnktransfer m", "1=1", "m.OutId", "-m.OutFund", "'取出'", 12},
};

// The source texts hold Chinese briefs, so they are read as UTF-8.
QString U(const char* text) { return QString::fromUtf8(text); }

// Money kept to four decimals, as the money columns are.
double Money4(double v) { return RoundByFormat(v, 4); }
} // namespace

QString BankMoves::BalanceSql(const QDate& date)
{
    const QString d = date.isValid() ? QStringLiteral(" and m.BizDate<=") + Database().DateLiteral(date) : QString();
    QStringList parts;
    for (const TMoveSource& s : kSources)
        parts << QStringLiteral("select %1 as BankId, sum(%2) as Fund from %3 where %4%5 group by %1")
                     .arg(U(s.Bank), U(s.Amount), U(s.CalcFrom), U(s.Where), d);
    // The opening balance counts whatever the date.
    parts << QStringLiteral("select Id, coalesce(Balance,0) from fn_bank");
    // union all keeps duplicate rows: an account with cash sales of 100 and receipts of 100 gives
    // two rows (BankId, 100), which Prepare adds up to 200, whereas union would keep only one of
    // them.
    return parts.join(QStringLiteral(" union all "));
}

QString BankMoves::BookSql(int bankId, const QDate& beginDate, const QDate& endDate)
{
    const QString d1 = Database().DateLiteral(beginDate);
    const QString d2 = Database().DateLiteral(endDate);
    QStringList parts;
    // QString::arg fills the lowest remaining placeholder, so the chain puts brief and amount in
    // %1 %2, TypeId in %3, tables, condition and account column in %4 to %6, bankId in %7 and the
    // inclusive date range in %8 %9. TBankBook::Build reads the columns by position, so their
    // order is fixed.
    for (const TMoveSource& s : kSources)
        parts << QStringLiteral("select m.BizDate as BizDate, %1 as Brief, %2 as Fund, %3 as TypeId, m.Id as BillId, m.BillTime as "
                                "BillTime, m.Code as Code, m.[Note] as BillNote from %4 where %5 and %6=%7 and m.BizDate>=%8 and "
                                "m.BizDate<=%9")
                     .arg(U(s.Brief), U(s.Amount))
                     .arg(s.TypeId)
                     .arg(U(s.BookFrom), U(s.Where), U(s.Bank))
                     .arg(bankId)
                     .arg(d1, d2);
    // The order by applies to the whole union; TypeId and BillId break ties between bills of the
    // same date and time.
    return parts.join(QStringLiteral(" union all ")) + QStringLiteral(" order by BizDate, BillTime, TypeId, BillId");
}

// ---- TBankFundCalc ---------------------------------------------------------------------------

void TBankFundCalc::Prepare(const QDate& date)
{
    m_sums.clear();
    TQueryRows q = Database().Select(BankMoves::BalanceSql(date));
    while (q.next()) {
        // Movements without an account group under a null BankId and are skipped; a null sum reads
        // as 0.
        if (q.value(0).isNull())
            continue;
        m_sums[q.value(0).toInt()] += q.value(1).toDouble();
    }
}

double TBankFundCalc::Compute(int bankId) const { return Money4(m_sums.value(bankId, 0.0)); }

// ---- TBankFundSet ---------------------------------------------------------------------------

TBankFundSet::TBankFundSet(QObject* owner) : TQdClientDataSet(owner)
{
    BankIdFld = AddField(TFieldKind::Integer, QStringLiteral("BankId"), false, QStringLiteral("BankId"));
    BankNameFld = AddFieldDef(TFieldKind::WideString, QStringLiteral("BankName"), 50, true, QStringLiteral("账户"));
    BalanceFundFld = AddField(TFieldKind::Currency, QStringLiteral("BalanceFund"), true, QStringLiteral("余额"));
    CreateDataSet();
}

void TBankFundSet::Build(const QString& keyword, const QDate& date)
{
    QElapsedTimer timer;
    timer.start();
    m_ds->DisableControls();
    m_ds->EmptyDataSet();
    TBankFundCalc calc;
    calc.Prepare(date);
    QString sql = QStringLiteral("select Id, Name from fn_bank");
    TDBParameters params;
    const QString k = keyword.trimmed();
    if (!k.isEmpty()) {
        // The name filter is a like with a bound parameter: LikeContains builds the pattern and
        // LikeEscape follows it in the SQL.
        sql += QStringLiteral(" where Name like :k") + LikeEscape;
        params.append({QStringLiteral("k"), LikeContains(k)});
    }
    sql += QStringLiteral(" order by Id");
    QVector<QPair<int, QString>> accounts;
    {
        // Every account is read, and the query is closed at the end of this block, before any row
        // is appended.
        TQueryRows q = Database().Select(sql, params);
        while (q.next())
            accounts.append({q.value(0).toInt(), q.value(1).toString()});
    }
    for (int i = 0; i < accounts.size(); ++i) {
        m_ds->Append();
        BankIdFld->SetValue(accounts[i].first);
        BankNameFld->SetValue(accounts[i].second);
        BalanceFundFld->SetValue(calc.Compute(accounts[i].first));
        m_ds->Post();
        Progress(int(accounts.size()), i + 1);
    }
    if (!m_ds->IsEmpty())
        m_ds->First();
    m_ds->EnableControls();
    // LostTime is in milliseconds; ElapsedSeconds divides it by 1000.
    LostTime = double(timer.elapsed());
}

// ---- TBankBook ----------------------------------------------------------------------------

TBankBook::TBankBook(QObject* owner) : TQdClientDataSet(owner)
{
    BizDateFld = AddField(TFieldKind::Date, QStringLiteral("BizDate"), true, QStringLiteral("日期"));
    BriefFld = AddFieldDef(TFieldKind::WideString, QStringLiteral("Brief"), 30, true, QStringLiteral("摘要"));
    InFundFld = AddField(TFieldKind::Currency, QStringLiteral("InFund"), true, QStringLiteral("余额|增加"));
    OutFundFld = AddField(TFieldKind::Currency, QStringLiteral("OutFund"), true, QStringLiteral("余额|减少"));
    BalanceFundFld = AddField(TFieldKind::Currency, QStringLiteral("BalanceFund"), true, QStringLiteral("结余"));
    BillIdFld = AddField(TFieldKind::Integer, QStringLiteral("BillId"), false, QStringLiteral("BillId"));
    TypeIdFld = AddField(TFieldKind::Integer, QStringLiteral("TypeId"), false, QStringLiteral("TypeId"));
    BillCodeFld = AddFieldDef(TFieldKind::WideString, QStringLiteral("BillCode"), 30, true, QStringLiteral("单号"));
    BillNoteFld = AddFieldDef(TFieldKind::WideString, QStringLiteral("BillNote"), 50, true, QStringLiteral("备注"));
    CreateDataSet();
}

void TBankBook::Build(int bankId, const QDate& beginDate, const QDate& endDate)
{
    QElapsedTimer timer;
    timer.start();
    m_ds->DisableControls();
    m_ds->EmptyDataSet();
    // Prepare counts up to and including its date, so the day before beginDate gives the balance
    // at the start of the period.
    const QDate opening = beginDate.addDays(-1);
    TBankFundCalc calc;
    calc.Prepare(opening);
    double balance = calc.Compute(bankId);
    m_ds->Append();
    BizDateFld->SetValue(opening);
    BriefFld->SetValue(QStringLiteral("结存"));
    BalanceFundFld->SetValue(balance);
    // TypeId -1 marks the opening line as belonging to no bill; its BillId stays unset.
    TypeIdFld->SetValue(-1);
    m_ds->Post();
    TQueryRows q = Database().Select(BankMoves::BookSql(bankId, beginDate, endDate));
    while (q.next()) {
        // Amount and balance are rounded to four decimals at every step, the same way Compute
        // rounds the balance.
        const double amount = Money4(q.value(2).toDouble());
        balance = Money4(balance + amount);
        m_ds->Append();
        // The date column goes through VariantToDateTime in case it comes back as a date-time;
        // BillTime (column 5) only orders the rows and is not stored.
        BizDateFld->SetValue(VariantToDateTime(q.value(0)).date());
        BriefFld->SetValue(q.value(1).toString());
        // A positive amount goes to InFund, and any other amount to OutFund with its sign turned;
        // zero is written as 0.0 so that -0 never appears. Example: a balance of 100 and an amount
        // of -30 give OutFund 30 and balance 70.
        if (amount > 0)
            InFundFld->SetValue(amount);
        else
            OutFundFld->SetValue(amount == 0 ? 0.0 : -amount);
        BalanceFundFld->SetValue(balance);
        TypeIdFld->SetValue(q.value(3).toInt());
        BillIdFld->SetValue(q.value(4).toInt());
        BillCodeFld->SetValue(q.value(6).toString());
        BillNoteFld->SetValue(q.value(7).toString());
        m_ds->Post();
    }
    m_ds->First();
    m_ds->EnableControls();
    LostTime = double(timer.elapsed());
}

double TBankBook::ClosingBalance() const
{
    const int n = m_ds->RecordCount();
    // After Build there is always at least the opening line; an empty set gives 0.
    return n == 0 ? 0.0 : m_ds->ValueAt(n - 1, BalanceFundFld->Index()).toDouble();
}
