/*
 * Reads the lines behind the purchase pivot summaries and holds the fixed lists of purchase
 * reports and summary objects. ReadLines builds one select per pivot key from shared fragments
 * that join each bill header to its lines and bill type, appends the trade condition clauses, and
 * copies each row into a TSumLine by column position. MissingName supplies the row label for keys
 * that match no object. Both lists are function-local statics, built once on first use.
 */
#include "BuyQueries.h"

#include "bills/BillConditions.h"

// ---------------------------------------------------------------- pivots

namespace {
const QString kLineFrom = QStringLiteral(" from buy m inner join buydl d on m.Id=d.MastId inner join buytype t on m.TypeId=t.Id ");
// Fund and Qty are multiplied by the bill type's Sign. Columns come in the order key, BizDate,
// Fund, Qty, and ReadLines reads them by position, so this order must hold.
const QString kFundQty = QStringLiteral(", m.BizDate, t.Sign*d.Qty*d.Price as Fund, t.Sign*d.Qty as Qty");
const QString kWareJoin = QStringLiteral("inner join ware w on w.Id=d.WareId");
} // namespace

std::vector<TSumLine> TBuySumView::ReadLines()
{
    // The line query of the key: key, date, amount[, quantity]; the category view's first column
    // is a constant 0, so that lines of goods without a category share one row named with the Id 0.
    QString select;
    bool withQty = false;
    // Column of the key; the date, amount and quantity follow it. For WareClass it is 1, so these
    // shift to columns 2, 3 and 4.
    int keyColumn = 0;
    switch (Key()) {
    case TSumKey::Partner:
        select = QStringLiteral("select m.ClientId") + kFundQty + kLineFrom + kWareJoin;
        break;
    case TSumKey::Man:
        select = QStringLiteral("select m.BuymanId") + kFundQty + kLineFrom + kWareJoin;
        break;
    case TSumKey::Ware:
        // A left join keeps lines whose goods row is missing; the other keys use an inner join,
        // which drops them.
        select = QStringLiteral("select d.WareId") + kFundQty + kLineFrom + QStringLiteral("left join ware w on w.Id=d.WareId");
        withQty = true;
        break;
    case TSumKey::WareClass:
        // Column 0 is the constant and column 1 (the category code) is the key; goods without a
        // category get a null code here.
        select = QStringLiteral("select 0, l.Code as WarecataCode") + kFundQty + kLineFrom +
                 QStringLiteral("inner join ware w on d.WareId=w.Id left join wareclass l on l.Id=w.ClassId");
        withQty = true;
        keyColumn = 1;
        break;
    case TSumKey::Year:
        select = QStringLiteral("select m.BizDate as YearKey") + kFundQty + kLineFrom + kWareJoin;
        break;
    case TSumKey::House:
    case TSumKey::District:
        // No query runs, and the pivot gets no lines.
        return {}; // no purchase pivot of these
    }
    const bool categoryView = Key() == TSumKey::WareClass;
    // The category view filters on the wareclass it joins itself, while the others filter with
    // GoodsInClass.
    const TConditionText t = TradeConditions(
        m_side, *m_condition,
        {TTradeClause::BeginDate, TTradeClause::EndDate, TTradeClause::Partner, TTradeClause::House, TTradeClause::Man, TTradeClause::Type,
         TTradeClause::LineNote, TTradeClause::LineWare, categoryView ? TTradeClause::JoinedWareClass : TTradeClause::GoodsInClass,
         TTradeClause::JoinedWareTexts});
    std::vector<TSumLine> lines;
    // " where 1=1" gives the condition text a where clause it can always append to, even when it
    // adds nothing.
    TQueryRows q = Database().Select(select + QStringLiteral(" where 1=1") + t.Value(), t.Params());
    while (q.next()) {
        TSumLine l;
        l.Key = q.value(keyColumn);
        // A null category code becomes an empty string, so every uncategorised line shares one
        // key.
        if (categoryView && l.Key.isNull())
            l.Key = QString();
        // Year reads BizDate both as its key and as the date.
        l.Date = VariantToDateTime(q.value(keyColumn + 1)).date();
        l.Fund = q.value(keyColumn + 2).toDouble();
        // Only Ware and WareClass select a quantity; the other keys leave Qty at its default.
        if (withQty)
            l.Qty = q.value(keyColumn + 3).toDouble();
        lines.push_back(l);
    }
    return lines;
}

QString TBuySumView::MissingName(const QVariant& key) const
{
    switch (Key()) {
    case TSumKey::Partner:
        return QStringLiteral("没找到相应的供货商资料Id=%1").arg(key.toInt());
    case TSumKey::Man:
        return QStringLiteral("没找到相应的职员资料Id=%1").arg(key.toInt());
    case TSumKey::Ware:
        return QStringLiteral("没找到相应的货物资料Id=%1").arg(key.toInt());
    case TSumKey::WareClass:
        // Always Id=0, whatever the key, matching the single row of uncategorised goods.
        return QStringLiteral("没找到相应的类别Id=%1").arg(0);
    default:
        return QString();
    }
}

TBuySumSupplier::TBuySumSupplier(QObject* owner) : TBuySumView(owner)
{
    DeclareObject(TSumKey::Partner, {&SplrIdFld, &SplrNameFld, &SplrLinkmanFld, &SplrLinktelFld});
}

TBuySumBuyman::TBuySumBuyman(QObject* owner) : TBuySumView(owner) { DeclareObject(TSumKey::Man, {&BuymanIdFld, &BuymanNameFld}); }

// ---------------------------------------------------------------- window descriptions

const QList<TTradeReport>& BuyReports()
{
    // The window lists these reports in this order.
    static const QList<TTradeReport> reports{
        {QStringLiteral("采购明细表"), BuyGrids::Details, BuyGroups::Details, true},
        {QStringLiteral("单据汇总表"), BuyGrids::BillSums, BuyGroups::BillSums, true},
        {QStringLiteral("付款汇总表"), BuyGrids::Gathering, BuyGroups::Gathering, true},
        {QStringLiteral("日采购汇总表"), BuyGrids::DaySums, BuyGroups::DaySums, false},
        {QStringLiteral("月采购汇总表"), BuyGrids::MonthSums, BuyGroups::MonthSums, false},
    };
    return reports;
}

const QList<TSumObject>& BuySumObjects()
{
    // Each entry pairs a caption with two triples of numbers and a factory that creates its view
    // under the owner o.
    static const QList<TSumObject> objects{
        {QStringLiteral("供应商"), {217, 267, 271}, {60, 64, 68}, [](QObject* o) -> TTradeSumView* { return new TBuySumSupplier(o); }},
        {QStringLiteral("采购员"), {218, 268, 272}, {61, 65, 69}, [](QObject* o) -> TTradeSumView* { return new TBuySumBuyman(o); }},
        {QStringLiteral("货物"), {216, 270, 274}, {59, 63, 67}, [](QObject* o) -> TTradeSumView* { return new TBuySumWare(o); }},
        {QStringLiteral("货物类别"), {238, 269, 273}, {62, 66, 70}, [](QObject* o) -> TTradeSumView* { return new TBuySumWarecata(o); }},
        {QStringLiteral("年度"), {297, 298, 299}, {89, 90, 91}, [](QObject* o) -> TTradeSumView* { return new TBuySumYear(o); }},
    };
    return objects;
}
