/*
 * Builds the partner money reports for either side, clients or suppliers, from one TPartnerSide
 * that names the tables, money columns, kind numbers and briefs of that side and fills them into
 * SQL templates. TPartnerPeriodCalc and the balance calculators sum bills per partner for a period
 * or up to a date. TPartnerBook and TPartnerBookdl turn one partner's bills into dated lines; Fill
 * sorts the lines and runs a balance down from an opening line. TPartnerFundSet sums every partner
 * with one read per bill table, and TPartnerAging splits each balance by bill age.
 * PartnerFundSummary and FundPeriodDates give one partner's figures and preset periods.
 */
#include "PartnerBooks.h"

#include "bills/BillConditions.h"
#include "bills/BillCore.h"
#include "data/Dialect.h"
#include "data/Numbers.h"
#include "data/PreparedSelect.h"

#include <QElapsedTimer>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

namespace PartnerSide {
// The client side: sales, other receivables and receipts. The positional values follow the member
// order of TPartnerSide, and the three integers become the kind that each book line carries in
// TypeId and sorts by.
const TPartnerSide Client{true,
                          QStringLiteral("client"),
                          QStringLiteral("sale"),
                          QStringLiteral("saledl"),
                          QStringLiteral("saletype"),
                          QStringLiteral("fn_shouldin"),
                          QStringLiteral("fn_shouldin_item"),
                          QStringLiteral("receipt"),
                          QStringLiteral("receiptdl"),
                          QStringLiteral("RecFund"),
                          QStringLiteral("dlRecFund"),
                          QStringLiteral("SaleId"),
                          1,
                          6,
                          8,
                          QStringLiteral("应收 "),
                          QStringLiteral("收款 "),
                          QStringLiteral("应收款")};
// The supplier side mirrors the client side over purchases, other payables and payments. Its three
// kind numbers differ from the client's, so all six kinds are distinct.
const TPartnerSide Supplier{false,
                            QStringLiteral("supplier"),
                            QStringLiteral("buy"),
                            QStringLiteral("buydl"),
                            QStringLiteral("buytype"),
                            QStringLiteral("fn_shouldout"),
                            QStringLiteral("fn_shouldout_item"),
                            QStringLiteral("payment"),
                            QStringLiteral("paymentdl"),
                            QStringLiteral("PayFund"),
                            QStringLiteral("dlPayFund"),
                            QStringLiteral("BuyId"),
                            0,
                            7,
                            9,
                            QStringLiteral("应付 "),
                            QStringLiteral("付款 "),
                            QStringLiteral("应付款")};
} // namespace PartnerSide

// Fills a template for this side: each token in braces is replaced everywhere by the side's table
// name, column name, number or brief. The closing brace keeps {Trade} from matching inside
// {TradeType} or {TradeLines}, and {Should} from matching inside {ShouldItem}, so the order of
// replacement does not matter.
QString TPartnerSide::Sql(QString text) const
{
    const std::pair<const char*, QString> names[] = {
        {"{TradeLines}", TradeLines}, {"{TradeType}", TradeType}, {"{Trade}", Trade},
        {"{ShouldItem}", ShouldItem}, {"{Should}", Should},       {"{MoneyLines}", MoneyLines},
        {"{MoneyFund}", MoneyFund},   {"{Money}", Money},         {"{LineFund}", LineFund},
        {"{LineBill}", LineBill},     {"{Partner}", Partner},     {"{TradeKind}", QString::number(TradeKind)},
        {"{ShouldKind}", QString::number(ShouldKind)},            {"{MoneyKind}", QString::number(MoneyKind)},
        {"{ShouldBrief}", ShouldBrief},                           {"{MoneyBrief}", MoneyBrief}};
    for (const auto& [token, name] : names)
        text.replace(QLatin1String(token), name);
    return text;
}

// The caller owns the calculator. A client side sums receivables over sales and receipts; a
// supplier side sums payables over purchases and payments.
std::unique_ptr<TPartnerBalanceCalc> TPartnerSide::MakeBalanceCalc() const
{
    if (IsClient)
        return std::make_unique<TShldinBalanceCalc>();
    return std::make_unique<TShldoutBalanceCalc>();
}

namespace {
// Zero becomes an empty value, so the cell holds nothing rather than 0. Any other amount, a
// negative one included, is kept.
QVariant MoneyOrEmpty(double v) { return v == 0 ? QVariant() : QVariant(v); }

// The set takes ownership of the new currency field through the unique_ptr, and the pointer
// returned is what the caller keeps as its field member.
TField* Money(TDataSet* ds, const QString& name, const QString& label)
{
    return ds->AddField(std::make_unique<TCurrencyField>(ds, name, true, label));
}

// Fills the three placeholders as literals of the engine: %ClientId with the number and the two
// %Bizdate names with the dates. The templates use both bounds inclusively.
QString Dates(QString sql, int partnerId, const QDate& begin, const QDate& end)
{
    return sql.replace(QStringLiteral("%ClientId"), QString::number(partnerId))
        .replace(QStringLiteral("%Bizdate1"), Database().DateLiteral(begin))
        .replace(QStringLiteral("%Bizdate2"), Database().DateLiteral(end));
}
} // namespace

// ---- period calculator ----------------------------------------------------------------------------

void TPartnerPeriodCalc::Prepare(const QDate& begin, const QDate& end)
{
    // Kinds: 0 trade (type 1), 1 returns (type 2), 2 settled, 3 other, 4 discount, 5 advance.
    static const QString text = QStringLiteral(
        "select ClientId, 0 as KindId, sum(ShldFund) from {Trade} where TypeId=1 and BizDate>=%Bizdate1 and BizDate<=%Bizdate2 group by "
        "ClientId "
        "union all select ClientId, 1, sum(ShldFund) from {Trade} where TypeId=2 and BizDate>=%Bizdate1 and BizDate<=%Bizdate2 group by "
        "ClientId "
        "union all select ClientId, 2, sum({TradeType}.Sign*RecpFund) from {Trade}, {TradeType} where {Trade}.TypeId={TradeType}.Id and "
        "RecpFund>0 and BizDate>=%Bizdate1 and BizDate<=%Bizdate2 group by ClientId "
        "union all select ClientId, 3, sum(Sign*Fund) from {Should} where BizDate>=%Bizdate1 and BizDate<=%Bizdate2 group by ClientId "
        "union all select ClientId, 2, sum(Sign*({MoneyFund}+OtherFund)) from {Money} where BizDate>=%Bizdate1 and BizDate<=%Bizdate2 "
        "group by ClientId "
        "union all select ClientId, 4, sum(Sign*(DisFund)) from {Money} where BizDate>=%Bizdate1 and BizDate<=%Bizdate2 group by ClientId "
        "union all select ClientId, 5, sum(Sign*Prefund) from {Money} where BizDate>=%Bizdate1 and BizDate<=%Bizdate2 group by ClientId");
    m_rows.clear();
    // This template uses only the two dates; one read covers every partner, so Compute can then
    // pick out many partners without another query.
    TQueryRows q = Database().Select(Dates(m_side.Sql(text), 0, begin, end));
    while (q.next())
        m_rows.append({q.value(0).toInt(), q.value(1).toInt(), q.value(2).toDouble()});
}

// A partner without rows gets six zeros, and rows of a kind outside 0..5 are ignored. Trade and
// returns are the raw type 1 and type 2 amounts. Settled adds the signed cash taken on bills to
// the signed receipts or payments, because kind 2 comes from two parts of the query.
void TPartnerPeriodCalc::Compute(int partnerId)
{
    double sums[6] = {0, 0, 0, 0, 0, 0};
    for (const TRow& r : m_rows)
        if (r.PartnerId == partnerId && r.KindId >= 0 && r.KindId < 6)
            sums[r.KindId] += r.Fund;
    TradeFund = RoundByFormat(sums[0], 2);
    ReturnFund = RoundByFormat(sums[1], 2);
    SettledFund = RoundByFormat(sums[2], 2);
    OtherFund = RoundByFormat(sums[3], 2);
    DiscountFund = RoundByFormat(sums[4], 2);
    AdvanceFund = RoundByFormat(sums[5], 2);
}

// ---- statement and detailed book ----------------------------------------------------------------

TPartnerBook::TPartnerBook(const TPartnerSide& side, QObject* owner) : TPartnerBook(side, false, owner)
{
    // The statement creates its data set here. The detailed book's constructor adds its own fields
    // after the shared constructor and creates the set itself, so the shared constructor must not
    // create it.
    CreateDataSet();
}

// Defined here, where PreparedSelect.h is included, so that deleting m_select sees the complete
// TPreparedSelect.
TPartnerBook::~TPartnerBook() = default;

// A detailed book gets only the date and brief fields here; its own constructor adds the goods,
// money and bill fields. A statement gets all its fields here. Fill reaches every field through
// Index(), so the two field orders need not match.
TPartnerBook::TPartnerBook(const TPartnerSide& side, bool detailed, QObject* owner)
    : TQdClientDataSet(owner), m_side(side), m_detailed(detailed)
{
    BizDateFld = AddField(TFieldKind::Date, QStringLiteral("BizDate"), true, QStringLiteral("日期"));
    BriefFld = AddFieldDef(TFieldKind::WideString, QStringLiteral("Brief"), 30, true, QStringLiteral("摘要"));
    if (!detailed) {
        InFundFld = Money(m_ds, QStringLiteral("InFund"), side.BookCaption + QStringLiteral("|增加"));
        OutFundFld = Money(m_ds, QStringLiteral("OutFund"), side.BookCaption + QStringLiteral("|减少"));
        BalanceFld = Money(m_ds, QStringLiteral("BalanceFund"), side.BookCaption + QStringLiteral("|结余"));
        BillIdFld = AddField(TFieldKind::Integer, QStringLiteral("BillId"), false, QStringLiteral("单据"));
        TypeIdFld = AddField(TFieldKind::Integer, QStringLiteral("TypeId"), false, QStringLiteral("类型"));
        BillCodeFld = AddFieldDef(TFieldKind::WideString, QStringLiteral("BillCode"), 30, true, QStringLiteral("单号"));
        BillNoteFld = AddFieldDef(TFieldKind::WideString, QStringLiteral("BillNote"), 50, true, QStringLiteral("备注"));
        HouseNameFld = AddFieldDef(TFieldKind::WideString, QStringLiteral("HouseName"), 30, true, QStringLiteral("仓库及店铺"));
    }
}

namespace {
// The number written with n digits at s[from]; -1 when one of them is no digit.
int Digits(const QString& s, qsizetype from, int n)
{
    int v = 0;
    // The caller must make sure that s holds from+n characters; TextDate and TimeKey check the
    // length first. For example, "07" with n 2 gives 7, and "7a" gives -1.
    for (qsizetype i = from; i < from + n; ++i) {
        const char16_t c = s[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        v = v * 10 + (c - u'0');
    }
    return v;
}

// "yyyy-mm-dd" at the start of s, read digit by digit (the general parser costs more than
// the rest of a book line); invalid when s is not written so.
QDate TextDate(const QString& s)
{
    // Needs at least ten characters with dashes at 4 and 7. A month or day out of range still
    // gives an invalid QDate from the constructor, and callers treat that as unparsed.
    if (s.size() < 10 || s[4] != u'-' || s[7] != u'-')
        return QDate();
    const int y = Digits(s, 0, 4), m = Digits(s, 5, 2), d = Digits(s, 8, 2);
    return y >= 0 && m >= 0 && d >= 0 ? QDate(y, m, d) : QDate();
}

// The date of a bill as the engine returns it (a date on the server, text in the file).
QDate DateOnly(const QVariant& v)
{
    // The text path is tried first. Text that does not parse, and any other type, goes through the
    // general VariantToDateTime conversion.
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    if (v.typeId() == QMetaType::QString) {
        const QDate d = TextDate(v.toString());
        if (d.isValid())
            return d;
    }
    return VariantToDateTime(v).date();
}

// A bill time as a number that orders like the time itself, without the time zone arithmetic
// of comparing local date-times; false for none.
bool TimeKey(const QVariant& v, qint64& key)
{
    QDate d;
    QTime t;
    if (v.typeId() == QMetaType::QString) {
        // Read as written: building a local date-time would look the time zone up for each row.
        const QString s = v.toString();
        d = TextDate(s);
        // Time digits are read only from text of at least 19 characters with colons at 13 and 16,
        // as in yyyy-mm-dd hh:mm:ss. A bare date of 10 characters means midnight. A non-digit
        // makes Digits return -1, so the QTime is invalid and the value goes to the general
        // conversion below.
        if (s.size() >= 19 && s[13] == u':' && s[16] == u':')
            t = QTime(Digits(s, 11, 2), Digits(s, 14, 2), Digits(s, 17, 2));
        else if (s.size() == 10)
            t = QTime(0, 0);
    }
    // Also reached for values that are not text and for text that could not be read. On false the
    // function returns without writing key, and the caller records the line as having no time.
    if (!d.isValid() || !t.isValid()) {
        const QDateTime dt = VariantToDateTime(v);
        if (!dt.isValid())
            return false;
        d = dt.date();
        t = dt.time();
    }
    // One day is 86,400,000 ms and msecsSinceStartOfDay stays below that, so keys order by day
    // first and then by time. For example, 14:30:00 adds 52,200,000 to the base of its day.
    key = qint64(d.toJulianDay()) * 86400000 + t.msecsSinceStartOfDay();
    return true;
}

// A null stays null, so an empty cell stays empty; any other value becomes its text.
QVariant TextOrNull(const QVariant& v) { return v.isNull() ? QVariant() : QVariant(v.toString()); }

// An integer column: the file returns 64-bit numbers, read without the general conversion.
int Int(const QVariant& v) { return int(v.toLongLong()); }
} // namespace

namespace {
// Each table is read once for the period: a trading bill gives its amount and, with cash
// taken, the cash line; a settlement gives its "收款 " line and, with a discount, the "折扣 "
// line. Parts 3 to 5 sum the bills before the period as the balance calculator sums them, so
// that the opening line comes with the same statement. The trade types and warehouses come as
// parts 6 and 7 and are looked up here: a few rows instead of two look-ups per bill.
// Parameters: partner P, period B..E, the day before the period D (one name per use). The
// settlements come first: the server types each column by the first parts that fill it.
// Columns: 0 date, 1 brief or name, 2 amount, 3 cash taken, discount or second sum, 4 id,
// 5 bill time, 6 code, 7 note, 8 trade type or sign, 9 part, 10 warehouse.
const QString& StatementSql(const TPartnerSide& side)
{
    static const QString text = QStringLiteral(
        "select BizDate, null, -Sign*({MoneyFund}+OtherFund+Prefund), DisFund, Id, BillTime, Code, [Note], Sign, 2, null "
        "from {Money} where ClientId=:P2 and BizDate>=:B2 and BizDate<=:E2 "
        "union all select BizDate, null, ShldFund, RecpFund, Id, BillTime, Code, [Note], TypeId, 0, HouseId "
        "from {Trade} where ClientId=:P0 and BizDate>=:B0 and BizDate<=:E0 "
        "union all select m.BizDate, '{ShouldBrief}' || coalesce(i.Name, ''), m.Sign*m.Fund, null, m.Id, m.BillTime, m.Code, m.[Note], "
        "null, 1, null from ({Should} m left join {ShouldItem} i on m.ItemId=i.Id) "
        "where m.ClientId=:P1 and m.BizDate>=:B1 and m.BizDate<=:E1 "
        "union all select null, null, sum(t.Sign*m.ShldFund), sum(case when m.RecpFund>0 then -1*t.Sign*m.RecpFund end), null, null, "
        "null, null, null, 3, null from {Trade} m, {TradeType} t where m.TypeId=t.Id and m.ClientId=:P3 and m.BizDate<=:D3 "
        "union all select null, null, sum(Sign*Fund), null, null, null, null, null, null, 4, null from {Should} "
        "where ClientId=:P4 and BizDate<=:D4 "
        "union all select null, null, sum(-1*Sign*({MoneyFund}+OtherFund+DisFund)), sum(Sign*Prefund), null, null, null, null, null, 5, "
        "null from {Money} where ClientId=:P5 and BizDate<=:D5 "
        "union all select null, Name, null, null, Id, null, null, null, Sign, 6, null from {TradeType} "
        "union all select null, Name, null, null, Id, null, null, null, null, 7, null from warehouse");
    // Each filled text is built on the first call and kept as a function static, so the reference
    // returned stays valid for later Builds.
    static const QString client = PartnerSide::Client.Sql(text);
    static const QString supplier = PartnerSide::Supplier.Sql(text);
    return side.IsClient ? client : supplier;
}
} // namespace

// Runs the prepared statement once and handles each row by its part. Parts 3 to 5 give the opening
// sums, parts 6 and 7 fill the type and warehouse maps, and parts 0 to 2 become lines. Trading
// lines get their brief, sign and warehouse only after the read, because the lookup rows may come
// after the bills. LostTime receives the elapsed milliseconds.
void TPartnerBook::Build(int partnerId, const QDate& begin, const QDate& end)
{
    QElapsedTimer timer;
    timer.start();
    // The opening covers bills up to and including this day, so a bill dated on begin falls in the
    // period and not in the opening.
    const QDate before = begin.addDays(-1);
    // The values in the order the text uses them.
    static const QString names[] = {QStringLiteral("P2"), QStringLiteral("B2"), QStringLiteral("E2"), QStringLiteral("P0"),
                                    QStringLiteral("B0"), QStringLiteral("E0"), QStringLiteral("P1"), QStringLiteral("B1"),
                                    QStringLiteral("E1"), QStringLiteral("P3"), QStringLiteral("D3"), QStringLiteral("P4"),
                                    QStringLiteral("D4"), QStringLiteral("P5"), QStringLiteral("D5")};
    // DateParam converts each date for binding. The partner and each date are bound several times,
    // once for each named use.
    const QVariant partner(partnerId), from = DateParam(begin), to = DateParam(end), last = DateParam(before);
    TDBParameters params;
    params.reserve(int(std::size(names)));
    // Parts 2, 0 and 1 take the partner, the first day and the last day: P2,B2,E2, then P0,B0,E0,
    // then P1,B1,E1, which makes nine values.
    for (int i = 0; i < 9; i += 3)
        params << TDBParameter{names[i], partner} << TDBParameter{names[i + 1], from} << TDBParameter{names[i + 2], to};
    // Parts 3 to 5 take the partner and the day before: P3,D3, P4,D4 and P5,D5. With the nine
    // above, that makes all 15 names that the reserve counts.
    for (int i = 9; i < 15; i += 2)
        params << TDBParameter{names[i], partner} << TDBParameter{names[i + 1], last};
    // Before the period: sales, their cash, other bills, settlements (dues) and advances, added
    // up in the balance calculator's order.
    double opening[5] = {0, 0, 0, 0, 0};
    std::vector<TLine> lines;
    lines.reserve(128);
    // Trading bills wait for their type (name and sign) and warehouse.
    struct TTrade {
        // Holds an index, not a reference. Lines grows while the query runs and again when cash
        // lines are added, and a growing vector may move its elements.
        size_t Line;
        double Fund, Cash;
        QVariant Type, House;
    };
    std::vector<TTrade> trades;
    trades.reserve(128);
    struct TType {
        QString Name, Cash; // the type's name and its cash line's brief
        QVariant Sign;
    };
    QHash<int, TType> types;
    QHash<int, QVariant> houses;
    // Prepared on the first Build and reused by later ones, because the text depends only on the
    // side fixed at construction.
    if (!m_select)
        m_select = std::make_unique<TPreparedSelect>(StatementSql(m_side));
    m_select->Each(params, [&](const QSqlQuery& q) {
        const int part = Int(q.value(9));
        switch (part) {
        case 3:
        case 5:
            // Part 3 gives the signed sales and the cash taken on them; part 5 gives the
            // settlements' dues and the advances. A sum over no rows is null and reads as 0.
            opening[part == 3 ? 0 : 3] = q.value(2).toDouble();
            opening[part == 3 ? 1 : 4] = q.value(3).toDouble();
            return;
        case 4:
            opening[2] = q.value(2).toDouble();
            return;
        case 6: {
            const QString name = q.value(1).toString();
            // The cash brief is the type's name followed by "现结". The sign is kept as a QVariant
            // so that a null sign can be told apart from a stored value.
            types.insert(Int(q.value(4)), {name, name + QStringLiteral("现结"), q.value(8)});
            return;
        }
        case 7:
            houses.insert(Int(q.value(4)), TextOrNull(q.value(1)));
            return;
        default:
            break;
        }
        // Parts 0 to 2 each make one line, and the date, bill id, time, code and note are read the
        // same way for all three.
        TLine& l = lines.emplace_back();
        l.Date = DateOnly(q.value(0));
        l.Amount = q.value(2).toDouble();
        l.Id = Int(q.value(4));
        l.HasTime = TimeKey(q.value(5), l.Time);
        l.Code = TextOrNull(q.value(6));
        l.Note = TextOrNull(q.value(7));
        // For now a trading line holds the unsigned ShldFund. Its type id and warehouse id wait in
        // trades together with the cash taken.
        if (part == 0) {
            l.Kind = m_side.TradeKind;
            trades.push_back({lines.size() - 1, l.Amount, q.value(3).toDouble(), q.value(8), q.value(10)});
        } else if (part == 1) {
            // An other bill comes already signed, with the side's brief and the item name joined
            // by the query.
            l.Kind = m_side.ShouldKind;
            l.Brief = q.value(1).toString();
        } else {
            // A settlement's amount is already -Sign*(fund + other + advance) from the query.
            // Order 1 puts it after order 0 lines that have the same date and time.
            l.Kind = m_side.MoneyKind;
            l.Brief = m_side.MoneyBrief;
            l.Order = 1;
            const double discount = q.value(3).toDouble();
            if (discount > 0) {
                // The discount with the settlement's direction (none without one).
                const QVariant sign = q.value(8);
                TLine d = l;
                d.Brief = QStringLiteral("折扣 ");
                // For example, a sign of 1 and a discount of 20 give -20, which shows as a
                // decrease of 20.
                d.Amount = sign.isNull() ? 0 : -Int(sign) * discount;
                lines.push_back(std::move(d));
            }
        }
    });
    // A bill whose type or warehouse is missing shows no name there and, without a sign, 0.
    const QString cashBrief = QStringLiteral("现结");
    for (const TTrade& t : trades) {
        // A null type id, or one with no part 6 row, finds no type, so the brief stays empty.
        const auto type = t.Type.isNull() ? types.constEnd() : types.constFind(Int(t.Type));
        const bool signed_ = type != types.constEnd() && !type->Sign.isNull();
        const int sign = signed_ ? Int(type->Sign) : 0;
        TLine& l = lines[t.Line];
        if (type != types.constEnd())
            l.Brief = type->Name;
        // For example, a type sign of -1 and a ShldFund of 300 give -300, which shows as a
        // decrease of 300.
        l.Amount = signed_ ? sign * t.Fund : 0;
        if (!t.House.isNull())
            l.House = houses.value(Int(t.House));
        // Only bills with cash taken get a second line. It is copied from the bill line, so it
        // shares the bill's date, time, id and warehouse, and Order 1 sorts it after the bill.
        // With a sign of -1, cash of 100 gives +100.
        if (t.Cash > 0) {
            TLine cash = l;
            cash.Brief = type != types.constEnd() ? type->Cash : cashBrief;
            cash.Amount = signed_ ? -1 * sign * t.Cash : 0;
            cash.Order = 1;
            lines.push_back(std::move(cash));
        }
    }
    // The four dues are summed before any rounding, with the advances kept apart. RoundedBalance
    // then rounds each total to cents and takes their difference, as the balance calculator's
    // Compute does, so the opening matches a balance computed for the same day.
    const double due = 0 + opening[0] + opening[1] + opening[2] + opening[3];
    Fill(before, TPartnerBalanceCalc::RoundedBalance(0 + opening[4], due), lines);
    // Elapsed nanoseconds divided by 1e6 give milliseconds.
    LostTime = double(timer.nsecsElapsed()) / 1e6;
}

// Takes the lines by reference because it moves their texts into the rows, so the lines are spent
// afterwards. All rows are built first and the set is loaded once, then placed on its first row,
// the opening line.
void TPartnerBook::Fill(const QDate& before, double opening, std::vector<TLine>& lines)
{
    // Ties keep the order read (a receipt before its discount).
    std::vector<TLine*> order;
    // Sorting pointers leaves the lines where they are, so the stable sort keeps ties in the order
    // they were read.
    order.reserve(lines.size());
    for (TLine& l : lines)
        order.push_back(&l);
    // The order is: date; lines without a time before timed ones; time; Order, so a bill comes
    // before its cash or discount line; kind; then bill id.
    std::stable_sort(order.begin(), order.end(), [](const TLine* a, const TLine* b) {
        if (a->Date != b->Date)
            return a->Date < b->Date;
        if (a->HasTime != b->HasTime)
            return !a->HasTime;
        if (a->Time != b->Time)
            return a->Time < b->Time;
        if (a->Order != b->Order)
            return a->Order < b->Order;
        if (a->Kind != b->Kind)
            return a->Kind < b->Kind;
        return a->Id < b->Id;
    });
    // Each row has one slot per field. Only the slots filled below are set, and the rest stay
    // null.
    const int n = m_ds->FieldCount();
    std::vector<QVector<QVariant>> rows;
    rows.reserve(lines.size() + 1);

    // The opening line: the balance on the day before the period.
    double balance = opening;
    {
        QVector<QVariant> row(n);
        row[BizDateFld->Index()] = before;
        row[BriefFld->Index()] = QStringLiteral("结存");
        row[BalanceFld->Index()] = balance;
        // TypeId -1 marks the opening row, which has no bill id, amount or warehouse.
        row[TypeIdFld->Index()] = -1;
        rows.push_back(std::move(row));
    }

    // Only a detailed book is a TPartnerBookdl, so the cast holds exactly when m_detailed is set.
    auto* dl = m_detailed ? static_cast<TPartnerBookdl*>(this) : nullptr;
    // Lists the goods fields in the order of the detailed query's goods columns 11 to 24, which
    // Build copies into Goods at 0 to 13. In a statement every entry is null.
    TField* const goods[] = {dl ? dl->WareIdFld : nullptr,     dl ? dl->QtyFld : nullptr,         dl ? dl->PriceFld : nullptr,
                             dl ? dl->dlNoteFld : nullptr,     dl ? dl->WareCodeFld : nullptr,    dl ? dl->WareLookIdFld : nullptr,
                             dl ? dl->WareNameFld : nullptr,   dl ? dl->WarePartNoFld : nullptr,  dl ? dl->WareBrandFld : nullptr,
                             dl ? dl->WarePackageFld : nullptr, dl ? dl->WareUnitFld : nullptr,   dl ? dl->WareBarCodeFld : nullptr,
                             dl ? dl->WareMinQtyFld : nullptr, dl ? dl->WareMaxQtyFld : nullptr};
    for (TLine* line : order) {
        TLine& l = *line;
        QVector<QVariant> row(n);
        row[BizDateFld->Index()] = l.Date;
        row[BriefFld->Index()] = std::move(l.Brief);
        row[TypeIdFld->Index()] = l.Kind;
        row[BillIdFld->Index()] = l.Id;
        row[BillCodeFld->Index()] = std::move(l.Code);
        row[BillNoteFld->Index()] = std::move(l.Note);
        row[HouseNameFld->Index()] = std::move(l.House);
        // A zero amount is a decrease of 0; the balance is kept to cents at every line.
        if (l.Amount > 0) {
            row[InFundFld->Index()] = l.Amount;
            balance = RoundByFormat(balance + l.Amount, 2);
        } else {
            row[OutFundFld->Index()] = std::fabs(l.Amount);
            balance = RoundByFormat(balance - std::fabs(l.Amount), 2);
        }
        row[BalanceFld->Index()] = balance;
        // Null goods values are skipped, so those cells stay empty. A statement's lines carry no
        // goods and skip the loop.
        if (dl)
            for (qsizetype c = 0; c < l.Goods.size() && c < qsizetype(std::size(goods)); ++c)
                if (!l.Goods[c].isNull())
                    row[goods[c]->Index()] = l.Goods[c];
        rows.push_back(std::move(row));
    }
    m_ds->Load(std::move(rows));
    m_ds->First();
}

// Adds the goods fields first. It then adds the same money and bill fields as the statement, with
// wider note and warehouse texts, and the line note. CreateDataSet comes last, after every field
// is in place.
TPartnerBookdl::TPartnerBookdl(const TPartnerSide& side, QObject* owner) : TPartnerBook(side, true, owner)
{
    WareIdFld = AddField(TFieldKind::Integer, QStringLiteral("WareId"), false, QStringLiteral("WareId"));
    WareLookIdFld = AddFieldDef(TFieldKind::WideString, QStringLiteral("WareLookId"), 30, true, QStringLiteral("助查码"));
    WareCodeFld = AddFieldDef(TFieldKind::WideString, QStringLiteral("WareCode"), 50, true, QStringLiteral("货号"));
    WareNameFld = AddFieldDef(TFieldKind::WideString, QStringLiteral("WareName"), 150, true, WareNameCaption());
    WarePartNoFld = AddFieldDef(TFieldKind::WideString, QStringLiteral("WarePartNo"), 250, true, WarePartNoCaption());
    WareBrandFld = AddFieldDef(TFieldKind::WideString, QStringLiteral("WareBrand"), 50, true, WareBrandCaption());
    WarePackageFld = AddFieldDef(TFieldKind::WideString, QStringLiteral("WarePackage"), 30, true, WarePackageCaption());
    WareUnitFld = AddFieldDef(TFieldKind::WideString, QStringLiteral("WareUnit"), 30, true, QStringLiteral("单位"));
    WareBarCodeFld = AddFieldDef(TFieldKind::WideString, QStringLiteral("WareBarCode"), 50, true, QStringLiteral("条形码"));
    WareMinQtyFld = AddField(TFieldKind::Float, QStringLiteral("WareMinQty"), true, QStringLiteral("库存下限"));
    WareMaxQtyFld = AddField(TFieldKind::Float, QStringLiteral("WareMaxQty"), true, QStringLiteral("库存上限"));
    QtyFld = AddField(TFieldKind::Float, QStringLiteral("Qty"), true, QStringLiteral("数量"));
    PriceFld = AddField(TFieldKind::Float, QStringLiteral("Price"), true, QStringLiteral("单价"));
    InFundFld = Money(m_ds, QStringLiteral("InFund"), side.BookCaption + QStringLiteral("|增加"));
    OutFundFld = Money(m_ds, QStringLiteral("OutFund"), side.BookCaption + QStringLiteral("|减少"));
    BalanceFld = Money(m_ds, QStringLiteral("BalanceFund"), side.BookCaption + QStringLiteral("|结余"));
    BillIdFld = AddField(TFieldKind::Integer, QStringLiteral("BillId"), false, QStringLiteral("单据"));
    TypeIdFld = AddField(TFieldKind::Integer, QStringLiteral("TypeId"), false, QStringLiteral("类型"));
    BillCodeFld = AddFieldDef(TFieldKind::WideString, QStringLiteral("BillCode"), 30, true, QStringLiteral("单号"));
    BillNoteFld = AddFieldDef(TFieldKind::WideString, QStringLiteral("BillNote"), 150, true, QStringLiteral("备注"));
    HouseNameFld = AddFieldDef(TFieldKind::WideString, QStringLiteral("HouseName"), 50, true, QStringLiteral("仓库及店铺"));
    dlNoteFld = AddFieldDef(TFieldKind::WideString, QStringLiteral("dlNote"), 250, true, QStringLiteral("明细备注"));
    CreateDataSet();
}

// Reads one row for each goods line of each trading bill, plus a cash row, an other bill row, a
// settlement row and a discount row, all in one query with every amount already signed in SQL. A
// trading bill's amount is Sign*Qty*Price per goods line. The opening comes from a balance
// calculator prepared for this partner alone, and the lines go through the same Fill as the
// statement.
void TPartnerBookdl::Build(int partnerId, const QDate& begin, const QDate& end)
{
    QElapsedTimer timer;
    timer.start();
    // The cash line carries the trade type's name in the line-note column on the client side.
    const QString cashNote = m_side.IsClient ? QStringLiteral("t.Name") : QStringLiteral("null");
    static const QString text = QStringLiteral(
        "select m.BizDate, t.Name, t.Sign*d.Qty*d.Price, {TradeKind}, m.Id, 1, m.BillTime, 0 as OrderId, m.Code, m.[Note], h.Name, "
        "d.WareId, d.Qty, d.Price, d.dlNote, w.Code, w.LookId, w.Name, w.PartNo, w.Brand, w.Package, w.Unit, w.BarCode, w.MinQty, "
        "w.MaxQty from (((({Trade} m inner join {TradeLines} d on m.Id=d.MastId) left join {TradeType} t on t.Id=m.TypeId) left join "
        "warehouse h on h.Id=m.HouseId) left join ware w on w.Id=d.WareId) "
        "where m.ClientId=%ClientId and m.BizDate>=%Bizdate1 and m.BizDate<=%Bizdate2 "
        "union all select m.BizDate, '现结', -1*t.Sign*m.RecpFund, {TradeKind}, m.Id, 0, m.BillTime, 1, m.Code, m.[Note], h.Name, null, "
        "null, null, %CashNote, null, null, null, null, null, null, null, null, null, null "
        "from (({Trade} m left join {TradeType} t on m.TypeId=t.Id) left join warehouse h on m.HouseId=h.Id) "
        "where m.RecpFund>0 and m.ClientId=%ClientId and m.BizDate>=%Bizdate1 and m.BizDate<=%Bizdate2 "
        "union all select m.BizDate, '{ShouldBrief}', m.Sign*m.Fund, {ShouldKind}, m.Id, m.Sign, m.BillTime, 0, m.Code, m.[Note], null, "
        "null, null, null, i.Name, null, null, null, null, null, null, null, null, null, null "
        "from ({Should} m left join {ShouldItem} i on m.ItemId=i.Id) "
        "where m.ClientId=%ClientId and m.BizDate>=%Bizdate1 and m.BizDate<=%Bizdate2 "
        "union all select BizDate, '{MoneyBrief}', -Sign*({MoneyFund}+OtherFund+Prefund), {MoneyKind}, Id, 0, BillTime, 1, Code, [Note], "
        "null, null, null, null, null, null, null, null, null, null, null, null, null, null, null from {Money} "
        "where ClientId=%ClientId and BizDate>=%Bizdate1 and BizDate<=%Bizdate2 "
        "union all select BizDate, '折扣 ', -Sign*DisFund, {MoneyKind}, Id, 0, BillTime, 1, Code, [Note], "
        "null, null, null, null, null, null, null, null, null, null, null, null, null, null, null from {Money} "
        "where DisFund>0 and ClientId=%ClientId and BizDate>=%Bizdate1 and BizDate<=%Bizdate2");
    // Columns: 0 date, 1 brief, 2 amount, 3 bill kind, 4 bill id, 6 bill time, 7 order, 8 code,
    // 9 note, 10 warehouse, 11.. the goods columns.
    std::vector<TLine> rows;
    // %CashNote is replaced first; Dates then fills the partner and the dates, and the kind
    // numbers come in as text through Sql.
    TQueryRows q = Database().Select(Dates(m_side.Sql(text).replace(QStringLiteral("%CashNote"), cashNote), partnerId, begin, end));
    while (q.next()) {
        TLine& l = rows.emplace_back();
        l.Date = DateOnly(q.value(0));
        l.Brief = q.value(1).toString();
        l.Amount = q.value(2).toDouble();
        l.Kind = q.value(3).toInt();
        l.Id = q.value(4).toInt();
        l.HasTime = TimeKey(q.value(6), l.Time);
        l.Order = q.value(7).toInt();
        l.Code = TextOrNull(q.value(8));
        l.Note = TextOrNull(q.value(9));
        l.House = TextOrNull(q.value(10));
        // Fourteen goods values per line, in the order that Fill's goods array expects. Cash,
        // other and settlement rows bring nulls there, except for the line-note slot, which holds
        // the cash row's type name and the other bill's item name.
        l.Goods.resize(14);
        for (int c = 0; c < 14; ++c)
            l.Goods[c] = q.value(11 + c);
    }
    // Ends this read before the balance calculator runs its own query.
    q.finish();
    const QDate before = begin.addDays(-1);
    std::unique_ptr<TPartnerBalanceCalc> calc = m_side.MakeBalanceCalc();
    // Reads only this partner's rows up to the day before the period. Compute rounds them as the
    // statement's opening is rounded.
    calc->Prepare(before, partnerId);
    calc->Compute(partnerId);
    Fill(before, calc->Balance, rows);
    LostTime = double(timer.nsecsElapsed()) / 1e6;
}

// ---- all-partner summary ---------------------------------------------------------------------------

TPartnerFundSet::TPartnerFundSet(const TPartnerSide& side, QObject* owner) : TQdClientDataSet(owner), m_side(side)
{
    // Only the client side gets the address, telephone, tax id and linkman fields. Build tests
    // AddrFld to learn which side it is filling.
    if (side.IsClient) {
        PartnerIdFld = AddField(TFieldKind::Integer, QStringLiteral("ClientId"), false, QStringLiteral("ClientId"));
        NameFld = AddFieldDef(TFieldKind::WideString, QStringLiteral("ClientName"), 50, true, QStringLiteral("客户名称"));
        AddrFld = AddFieldDef(TFieldKind::WideString, QStringLiteral("ClientAddr"), 50, true, QStringLiteral("客户地址"));
        TelFld = AddFieldDef(TFieldKind::WideString, QStringLiteral("ClientTel"), 50, true, QStringLiteral("客户电话"));
        TaxIdFld = AddFieldDef(TFieldKind::WideString, QStringLiteral("ClientTaxId"), 50, true, QStringLiteral("客户税号"));
        LinkmanFld = AddFieldDef(TFieldKind::WideString, QStringLiteral("ClientLinkman"), 50, true, QStringLiteral("联系人"));
        BalanceAFld = Money(m_ds, QStringLiteral("BalanceA"), QStringLiteral("期初金额"));
        TradeFundFld = Money(m_ds, QStringLiteral("SaleFund"), QStringLiteral("本期|销售"));
        ReturnFundFld = Money(m_ds, QStringLiteral("ReturnFund"), QStringLiteral("本期|退货"));
        SettledFundFld = Money(m_ds, QStringLiteral("RecpFund"), QStringLiteral("本期|收款"));
        AdvanceFundFld = Money(m_ds, QStringLiteral("PreinFund"), QStringLiteral("本期|预收"));
        DiscountFundFld = Money(m_ds, QStringLiteral("DisFund"), QStringLiteral("本期|折扣"));
        OtherFundFld = Money(m_ds, QStringLiteral("ShldinFund"), QStringLiteral("本期|其他应收"));
    } else {
        PartnerIdFld = AddField(TFieldKind::Integer, QStringLiteral("SupplierId"), false, QStringLiteral("SupplierId"));
        NameFld = AddFieldDef(TFieldKind::WideString, QStringLiteral("SupplierName"), 50, true, QStringLiteral("供应商"));
        BalanceAFld = Money(m_ds, QStringLiteral("BalanceA"), QStringLiteral("期初结余"));
        TradeFundFld = Money(m_ds, QStringLiteral("Buyfund"), QStringLiteral("本期|采购"));
        ReturnFundFld = Money(m_ds, QStringLiteral("Retfund"), QStringLiteral("本期|退货"));
        SettledFundFld = Money(m_ds, QStringLiteral("Payfund"), QStringLiteral("本期|付款"));
        DiscountFundFld = Money(m_ds, QStringLiteral("Disfund"), QStringLiteral("本期|折扣"));
        AdvanceFundFld = Money(m_ds, QStringLiteral("PreoutFund"), QStringLiteral("本期|预付"));
        OtherFundFld = Money(m_ds, QStringLiteral("ShldoutFund"), QStringLiteral("本期|其他应付"));
    }
    // The closing balance field and CreateDataSet come after the fields of either side.
    BalanceFundFld = Money(m_ds, QStringLiteral("BalanceFund"), QStringLiteral("期末结余"));
    CreateDataSet();
}

namespace {
// Per partner what the summary shows, summed as the balance and period calculators sum it.
struct TFundSums {
    // Before values sum time parts 0 and 2, the bills dated before the period. End values sum
    // parts 0 and 1, the bills up to the end. The six period sums below take part 1 only.
    double DueBefore = 0, DueEnd = 0, AdvanceBefore = 0, AdvanceEnd = 0;
    double Trade = 0, Returns = 0, Settled = 0, Other = 0, Discount = 0, Advance = 0;
};

// Each bill table is read once, in sums per partner, part of time and type or direction, the
// way the engine sums fastest (Dialect().PartialSums: rows may come as several partial sums
// of one group, so everything is added up here). Parts of time: 0 up to the end and before
// the period, 1 in the period, 2 after the end but before the period (when the period ends
// before it begins), 3 later than both or undated, left out. The signs are applied here.
QHash<int, TFundSums> FundSums(const TPartnerSide& side, const QDate& begin, const QDate& end)
{
    TDatabase& db = Database();
    // The cut-off is the later of end and the day before begin. For a one-month period, a bill
    // before the first day is part 0, one inside the month is part 1, and one after it is part 3.
    // When begin is after end, a bill dated between them is part 2 and counts only in the opening,
    // and part 1 stays empty.
    const QString part = QStringLiteral("case when BizDate<=%1 then case when BizDate>=%2 then 1 when BizDate<=%3 then 0 else 2 end else 3 end")
                             .arg(db.DateLiteral(std::max(end, begin.addDays(-1))), db.DateLiteral(begin), db.DateLiteral(end));
    // The side's names are filled in after the dialect builds the text. Each result row is
    // ClientId, key, part, then the sums in the order given.
    auto sql = [&](const QString& key, const QStringList& sums, const QString& from) {
        return side.Sql(db.Dialect().PartialSums({QStringLiteral("ClientId"), key, part}, sums, from));
    };
    // Signs of the trade types, read once. A trading bill whose type is not listed still counts in
    // trade or returns, but not in the dues or in settled.
    QHash<int, int> signs;
    {
        TQueryRows q = db.Select(side.Sql(QStringLiteral("select Id, Sign from {TradeType}")));
        while (q.next())
            signs.insert(q.value(0).toInt(), q.value(1).toInt());
    }
    QHash<int, TFundSums> out;
    {
        // Column 3 is ShldFund and column 4 the cash taken; the cash is null where there is none,
        // so such a row adds no cash.
        TQueryRows q = db.Select(sql(QStringLiteral("TypeId"), {QStringLiteral("ShldFund"), QStringLiteral("case when RecpFund>0 then RecpFund end")},
                                     QStringLiteral("{Trade}")));
        while (q.next()) {
            const int part = q.value(2).toInt();
            if (part == 3)
                continue;
            TFundSums& f = out[q.value(0).toInt()];
            const int type = q.value(1).toInt();
            const double fund = q.value(3).toDouble();
            // Trade and returns stay unsigned and count only types 1 and 2 inside the period,
            // matching kinds 0 and 1 of the period calculator.
            if (part == 1 && type == 1)
                f.Trade += fund;
            if (part == 1 && type == 2)
                f.Returns += fund;
            const auto sign = signs.constFind(type);
            if (sign == signs.constEnd())
                continue;
            const double cash = q.value(4).toDouble();
            // For example, sign 1, ShldFund 500 and cash 200 raise the due by 300; a return with
            // sign -1 and ShldFund 100 lowers it by 100.
            const double due = *sign * fund - *sign * cash;
            if (part != 1)
                f.DueBefore += due;
            if (part != 2)
                f.DueEnd += due;
            if (part == 1)
                f.Settled += *sign * cash;
        }
    }
    {
        TQueryRows q = db.Select(sql(QStringLiteral("Sign"), {QStringLiteral("Fund")}, QStringLiteral("{Should}")));
        while (q.next()) {
            const int part = q.value(2).toInt();
            // Rows without a sign are left out, matching the calculators, where Sign*Fund is null
            // for them.
            if (part == 3 || q.isNull(1))
                continue;
            TFundSums& f = out[q.value(0).toInt()];
            const double v = q.value(1).toInt() * q.value(3).toDouble();
            if (part != 1)
                f.DueBefore += v;
            if (part != 2)
                f.DueEnd += v;
            if (part == 1)
                f.Other += v;
        }
    }
    {
        // Column 3 is the due lowered, 4 the advance, 5 the money settled and 6 the discount. With
        // sign 1, 100 received, a discount of 5 and an advance of 30, the due falls by 105 and the
        // advance rises by 30.
        TQueryRows q = db.Select(sql(QStringLiteral("Sign"),
                                     {QStringLiteral("{MoneyFund}+OtherFund+DisFund"), QStringLiteral("Prefund"), QStringLiteral("{MoneyFund}+OtherFund"),
                                      QStringLiteral("DisFund")},
                                     QStringLiteral("{Money}")));
        while (q.next()) {
            const int part = q.value(2).toInt();
            if (part == 3 || q.isNull(1))
                continue;
            TFundSums& f = out[q.value(0).toInt()];
            const int sign = q.value(1).toInt();
            const double due = -sign * q.value(3).toDouble();
            const double advance = sign * q.value(4).toDouble();
            if (part != 1) {
                f.DueBefore += due;
                f.AdvanceBefore += advance;
            }
            if (part != 2) {
                f.DueEnd += due;
                f.AdvanceEnd += advance;
            }
            if (part == 1) {
                f.Settled += sign * q.value(5).toDouble();
                f.Discount += sign * q.value(6).toDouble();
                f.Advance += advance;
            }
        }
    }
    return out;
}
} // namespace

// Reads every partner's sums first, then the partners that match the keywords in id order, and
// writes one row per partner. A partner without bills still gets a row, with every figure empty.
void TPartnerFundSet::Build(const QString& lookId, const QString& name, const QString& tel, const QDate& begin, const QDate& end)
{
    QElapsedTimer timer;
    timer.start();
    // The old rows go before the new read; Load below fills the set again.
    m_ds->EmptyDataSet();
    // One read of each bill table instead of the three queries of the calculators: the same sums.
    const QHash<int, TFundSums> sums = FundSums(m_side, begin, end);

    // The keywords are matched literally (bound as parameters), wherever they occur.
    TCustomWhere keys;
    TField* kLook = keys.AddFieldDef(TFieldKind::WideString, QStringLiteral("LookId"), 50, true, QString());
    TField* kName = keys.AddFieldDef(TFieldKind::WideString, QStringLiteral("Name"), 50, true, QString());
    TField* kTel = keys.AddFieldDef(TFieldKind::WideString, QStringLiteral("Tel"), 50, true, QString());
    keys.CreateDataSet();
    keys.Clear();
    kLook->SetValue(lookId);
    kName->SetValue(name);
    kTel->SetValue(tel);
    TConditionText t;
    t.Contains(kLook, {QStringLiteral("LookId")});
    t.Contains(kName, {QStringLiteral("Name")});
    t.Contains(kTel, {QStringLiteral("Tel")});
    TQueryRows q = Database().Select(
        QStringLiteral("select Id, Name, Addr, Tel, TaxId, Linkman from %1").arg(m_side.Partner) + TCustomWhere::MakeWhere(t.Value()) +
            QStringLiteral(" order by Id"),
        t.Params());
    struct TPartner {
        int Id;
        QVariant Name, Addr, Tel, TaxId, Linkman;
    };
    QVector<TPartner> partners;
    while (q.next())
        partners.append({q.value(0).toInt(), q.value(1), q.value(2), q.value(3), q.value(4), q.value(5)});
    q.finish();

    const int n = m_ds->FieldCount();
    std::vector<QVector<QVariant>> rows;
    rows.reserve(size_t(partners.size()));
    // Shared zeros for partners that have no sums.
    const TFundSums none;
    for (int i = 0; i < partners.size(); ++i) {
        const TPartner& p = partners[i];
        const auto found = sums.constFind(p.Id);
        const TFundSums& a = found == sums.constEnd() ? none : *found;
        auto r = [](double v) { return RoundByFormat(v, 2); };
        // Rounded as the calculators round: the due and advance totals, then their difference.
        const double opening = r(r(a.DueBefore) - r(a.AdvanceBefore));
        const double closingBalance = r(r(a.DueEnd) - r(a.AdvanceEnd));
        QVector<QVariant> row(n);
        row[PartnerIdFld->Index()] = p.Id;
        row[NameFld->Index()] = p.Name;
        // AddrFld is set only on the client side, and the three other contact fields are set with
        // it.
        if (AddrFld) {
            row[AddrFld->Index()] = p.Addr;
            row[TelFld->Index()] = p.Tel;
            row[TaxIdFld->Index()] = p.TaxId;
            row[LinkmanFld->Index()] = p.Linkman;
        }
        row[BalanceAFld->Index()] = MoneyOrEmpty(opening);
        row[TradeFundFld->Index()] = MoneyOrEmpty(r(a.Trade));
        row[ReturnFundFld->Index()] = MoneyOrEmpty(r(a.Returns));
        row[SettledFundFld->Index()] = MoneyOrEmpty(r(a.Settled));
        row[OtherFundFld->Index()] = MoneyOrEmpty(r(a.Other));
        row[DiscountFundFld->Index()] = MoneyOrEmpty(r(a.Discount));
        row[AdvanceFundFld->Index()] = MoneyOrEmpty(r(a.Advance));
        row[BalanceFundFld->Index()] = MoneyOrEmpty(closingBalance);
        rows.push_back(std::move(row));
        // After each row, Progress gets the partner count and the number of rows done.
        Progress(partners.size(), i + 1);
    }
    m_ds->Load(std::move(rows));
    if (!m_ds->IsEmpty())
        m_ds->First();
    LostTime = double(timer.nsecsElapsed()) / 1e6;
}

// Runs four reads of every partner's bills: the period sums, then the balance up to the day before
// begin, up to end and up to now. Each Compute picks out this partner. The net trade takes returns
// and discounts off the sales, so 1000, 100 and 20 give 880.
TPartnerFundSummary PartnerFundSummary(const TPartnerSide& side, int partnerId, const QDate& begin, const QDate& end)
{
    TPartnerFundSummary s;
    TPartnerPeriodCalc period(side);
    period.Prepare(begin, end);
    period.Compute(partnerId);
    std::unique_ptr<TPartnerBalanceCalc> calc = side.MakeBalanceCalc();
    calc->Prepare(begin.addDays(-1));
    calc->Compute(partnerId);
    s.BalanceA = calc->Balance;
    calc->Prepare(end);
    calc->Compute(partnerId);
    s.BalanceEnd = calc->Balance;
    calc->PrepareNow();
    calc->Compute(partnerId);
    s.BalanceNow = calc->Balance;
    s.TradeNet = RoundByFormat(period.TradeFund - period.ReturnFund - period.DiscountFund, 2);
    s.Settled = period.SettledFund;
    s.Advance = period.AdvanceFund;
    s.Other = period.OtherFund;
    return s;
}

// dayOfWeek runs from 1 for Monday to 7 for Sunday, so day is 2 on a Monday and 1 on a Sunday. A
// Wednesday gives day 4, and begin lands two days back. A Sunday gives day 1, and begin lands one
// day ahead.
void FundPeriodDates(TFundPeriod period, const QDate& today, QDate& begin, QDate& end)
{
    switch (period) {
    case TFundPeriod::ThisWeek: {
        // Counting Sunday as day 1 of the week: Monday to Sunday, and on a Sunday the coming week.
        const int day = today.dayOfWeek() % 7 + 1;
        begin = today.addDays(2 - day);
        end = begin.addDays(6);
        break;
    }
    case TFundPeriod::ThisMonth:
        // Runs from the 1st to the day before next month's 1st, so QDate supplies the month
        // lengths and leap years.
        begin = QDate(today.year(), today.month(), 1);
        end = begin.addMonths(1).addDays(-1);
        break;
    case TFundPeriod::LastMonth:
        // One month back from this month's 1st. In the first month of a year, that is the last
        // month of the year before.
        begin = QDate(today.year(), today.month(), 1).addMonths(-1);
        end = begin.addMonths(1).addDays(-1);
        break;
    }
}

// ---- aging ------------------------------------------------------------------------------------

TPartnerAging::TPartnerAging(const TPartnerSide& side, QObject* owner) : TQdClientDataSet(owner), m_side(side)
{
    // PartnerCode holds the partner's LookId, Open holds the balance on the date, and the four
    // bucket fields hold its split by age.
    PartnerIdFld = AddField(TFieldKind::Integer, QStringLiteral("PartnerId"), false, QStringLiteral("PartnerId"));
    PartnerCodeFld = AddFieldDef(TFieldKind::WideString, QStringLiteral("PartnerCode"), 20, true, QStringLiteral("助查码"));
    PartnerNameFld =
        AddFieldDef(TFieldKind::WideString, QStringLiteral("PartnerName"), 50, true, side.IsClient ? QStringLiteral("客户名称") : QStringLiteral("供应商"));
    OpenFld = Money(m_ds, QStringLiteral("Open"), side.IsClient ? QStringLiteral("应收余额") : QStringLiteral("应付余额"));
    Days0_30Fld = Money(m_ds, QStringLiteral("Days0_30"), QStringLiteral("账龄|0-30天"));
    Days31_60Fld = Money(m_ds, QStringLiteral("Days31_60"), QStringLiteral("账龄|31-60天"));
    Days61_90Fld = Money(m_ds, QStringLiteral("Days61_90"), QStringLiteral("账龄|61-90天"));
    Over90Fld = Money(m_ds, QStringLiteral("Over90"), QStringLiteral("账龄|90天以上"));
    CreateDataSet();
}

// Reads, once for all partners, every bill that moved the balance up to the date and what
// settlements allocated to each trading bill. It prepares the balance calculator for the date and
// then walks the partners in id order. For each partner, credit not allocated to a listed bill
// pays off the oldest bills first, and what is left of each bill goes to a bucket by its age in
// days.
void TPartnerAging::Build(const QDate& date, bool onlyOpen)
{
    QElapsedTimer timer;
    timer.start();
    const QString d = Database().DateLiteral(date);
    TDatabase& db = Database();

    // What each bill raised or lowered the balance by: a trading bill its signed amount less
    // the cash taken on it, an other bill its signed amount.
    struct TItem {
        int Kind; // 0 trading bill, 1 other bill
        int Id;
        QDate BizDate;
        double Amount;
    };
    std::map<int, QVector<TItem>> items;
    {
        // Ordered by partner, date, kind and id, so each partner's list runs oldest first; the
        // pool below is spent in that order.
        TQueryRows q = db.Select(m_side.Sql(QStringLiteral(
                                                "select m.ClientId, 0, m.Id, m.BizDate, t.Sign*m.ShldFund - (case when m.RecpFund>0 then "
                                                "t.Sign*m.RecpFund else 0 end) from {Trade} m, {TradeType} t where m.TypeId=t.Id and "
                                                "m.BizDate<=%D union all select ClientId, 1, Id, BizDate, Sign*Fund from {Should} where "
                                                "BizDate<=%D order by 1, 4, 2, 3"))
                                     .replace(QStringLiteral("%D"), d));
        while (q.next())
            items[q.value(0).toInt()].append(
                {q.value(1).toInt(), q.value(2).toInt(), VariantToDateTime(q.value(3)).date(), q.value(4).toDouble()});
    }
    // What settlements up to the date allocated to each trading bill.
    QHash<int, double> allocated;
    {
        // Allocations include line discounts and carry the settlement's sign. Only settlements
        // dated up to the date count, whatever the date of the bill they settle.
        TQueryRows q = db.Select(m_side.Sql(QStringLiteral("select d.{LineBill}, sum(m.Sign*(coalesce(d.{LineFund}, 0)+coalesce(d.dlDisFund, 0))) "
                                                           "from {MoneyLines} d, {Money} m where d.MastId=m.Id and m.BizDate<=%D "
                                                           "group by d.{LineBill}"))
                                     .replace(QStringLiteral("%D"), d));
        while (q.next())
            allocated.insert(q.value(0).toInt(), q.value(1).toDouble());
    }
    std::unique_ptr<TPartnerBalanceCalc> balance = m_side.MakeBalanceCalc();
    // Prepared once for every partner; Compute in the loop only filters.
    balance->Prepare(date);

    const int n = m_ds->FieldCount();
    std::vector<QVector<QVariant>> rows;
    TQueryRows p = db.Select(QStringLiteral("select Id, LookId, Name from %1 order by Id").arg(m_side.Partner));
    while (p.next()) {
        const int id = p.value(0).toInt();
        balance->Compute(id);
        const double open = balance->Balance;
        double buckets[4] = {0, 0, 0, 0};
        const auto it = items.find(id);
        if (it != items.end()) {
            // Everything that lowered the balance without being allocated to a listed bill.
            QVector<double> left;
            double sumItems = 0;
            double pool = 0;
            for (const TItem& item : it->second) {
                sumItems += item.Amount;
                // For example, a bill of 500 with 200 allocated leaves 300. A return of -100
                // leaves 0 and adds 100 to the pool, credit to spread over the other bills.
                double rest = item.Amount;
                if (item.Kind == 0)
                    rest -= allocated.value(item.Id);
                if (rest < 0) {
                    pool += -rest;
                    rest = 0;
                }
                left.append(rest);
            }
            double allocatedHere = 0;
            for (const TItem& item : it->second)
                if (item.Kind == 0)
                    allocatedHere += allocated.value(item.Id);
            // sumItems - open is every credit up to the date; the part not allocated to one of
            // these bills joins the pool (negative when credits were allocated to bills after
            // the date, which raise what is owed on these).
            pool += (sumItems - open) - allocatedHere;
            // Spent oldest first. With an open balance of 300, bills of 100 (100 days old) and 400
            // (10 days old) and no allocations, the pool is 500-300=200. It clears the 100 and
            // takes 100 from the 400, which leaves 300 in 0-30 days.
            for (int i = 0; i < left.size() && pool > 0; ++i) {
                const double take = std::min(pool, left[i]);
                left[i] -= take;
                pool -= take;
            }
            for (int i = 0; i < left.size(); ++i) {
                const int days = int(it->second[i].BizDate.daysTo(date));
                // daysTo counts from the bill's date to the date. Up to 30 days goes to the first
                // bucket, 31 to 60 to the second, 61 to 90 to the third, and more than 90 to the
                // last.
                buckets[days <= 30 ? 0 : days <= 60 ? 1 : days <= 90 ? 2 : 3] += left[i];
            }
            // Credit left over (or owed beyond the bills) is current.
            buckets[0] -= pool;
        } else {
            // A partner with no bills up to the date, for example one with only settlements, has
            // the whole balance current.
            buckets[0] = open;
        }
        double b[4];
        for (int k = 0; k < 4; ++k)
            b[k] = RoundByFormat(buckets[k], 2);
        // The buckets add up to the balance exactly: the rounding remainder stays current.
        b[0] = RoundByFormat(open - b[1] - b[2] - b[3], 2);
        // With onlyOpen, a partner is left out only when the balance and every bucket are zero.
        if (onlyOpen && open == 0 && b[0] == 0 && b[1] == 0 && b[2] == 0 && b[3] == 0)
            continue;
        QVector<QVariant> row(n);
        row[PartnerIdFld->Index()] = id;
        // A null LookId stays null rather than becoming empty text.
        row[PartnerCodeFld->Index()] = p.value(1).isNull() ? QVariant() : QVariant(p.value(1).toString());
        row[PartnerNameFld->Index()] = p.value(2).toString();
        row[OpenFld->Index()] = open;
        row[Days0_30Fld->Index()] = b[0];
        row[Days31_60Fld->Index()] = b[1];
        row[Days61_90Fld->Index()] = b[2];
        row[Over90Fld->Index()] = b[3];
        rows.push_back(std::move(row));
    }
    m_ds->Load(std::move(rows));
    // First is called only on a set that has rows.
    if (!m_ds->IsEmpty())
        m_ds->First();
    LostTime = double(timer.nsecsElapsed()) / 1e6;
}
