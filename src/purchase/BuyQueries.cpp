#include "BuyQueries.h"

#include "bills/BillConditions.h"
#include "masterdata/MasterConsts.h"

TBuyDetails::TBuyDetails(QObject* owner) : TTradeDetails(BuySide(), new TBuyCondition, owner) {}

TBuyBillSums::TBuyBillSums(QObject* owner) : TTradeBillSums(BuySide(), new TBuyCondition, owner) {}

TBuyGathering::TBuyGathering(QObject* owner) : TTradeGathering(BuySide(), new TBuyCondition, owner) {}

TBuyDaySums::TBuyDaySums(QObject* owner) : TTradeDaySums(BuySide(), new TBuyCondition, owner) {}

TBuyMonthSums::TBuyMonthSums(QObject* owner) : TTradeMonthSums(BuySide(), new TBuyCondition, owner) {}

// ---------------------------------------------------------------- pivots

namespace {
const QString kLineFrom = QStringLiteral(" from buy m inner join buydl d on m.Id=d.MastId inner join buytype t on m.TypeId=t.Id ");
const QString kFundQty = QStringLiteral(", m.BizDate, t.Sign*d.Qty*d.Price as Fund, t.Sign*d.Qty as Qty");
} // namespace

TBuySumView::TBuySumView(QObject* owner) : TTradeSumView(BuySide(), new TBuyCondition, owner) {}

std::vector<TSumLine> TBuySumView::RunLines(const QString& select, bool withQty, bool categoryView, int keyColumn) const
{
    const TConditionText t = TradeConditions(
        m_side, *m_condition,
        {TTradeClause::BeginDate, TTradeClause::EndDate, TTradeClause::Partner, TTradeClause::House, TTradeClause::Man, TTradeClause::Type,
         TTradeClause::LineNote, TTradeClause::LineWare, categoryView ? TTradeClause::JoinedWareClass : TTradeClause::GoodsInClass,
         TTradeClause::JoinedWareTexts});
    std::vector<TSumLine> lines;
    QSqlQuery q = Database().Select(select + QStringLiteral(" where 1=1") + t.Value(), t.Params());
    while (q.next()) {
        TSumLine l;
        l.Key = q.value(keyColumn);
        l.Date = VariantToDateTime(q.value(keyColumn + 1)).date();
        l.Fund = q.value(keyColumn + 2).toDouble();
        if (withQty)
            l.Qty = q.value(keyColumn + 3).toDouble();
        lines.push_back(l);
    }
    return lines;
}

TBuySumSupplier::TBuySumSupplier(QObject* owner) : TBuySumView(owner)
{
    SplrIdFld = AddObjectField(TFieldKind::Integer, QStringLiteral("SplrId"), false, QStringLiteral("SplrId"));
    SplrNameFld = AddObjectField(TFieldKind::WideString, QStringLiteral("SplrName"), true, QStringLiteral("供应商名称"), 100);
    SplrLinkmanFld = AddObjectField(TFieldKind::WideString, QStringLiteral("SplrLinkman"), true, QStringLiteral("联系人"), 50);
    SplrLinktelFld = AddObjectField(TFieldKind::WideString, QStringLiteral("SplrLinktel"), true, QStringLiteral("联系电话"), 50);
    AddAmountFields(false);
}

void TBuySumSupplier::LoadObjects()
{
    LoadById(QStringLiteral("select Id, Name, Linkman, Tel from supplier where 1=1%1 order by Id"), m_condition->PartnerIdFld,
             {SplrIdFld, SplrNameFld, SplrLinkmanFld, SplrLinktelFld});
}

std::vector<TSumLine> TBuySumSupplier::ReadLines()
{
    return RunLines(QStringLiteral("select m.ClientId") + kFundQty + kLineFrom + QStringLiteral("inner join ware w on w.Id=d.WareId"), false,
                    false);
}

QString TBuySumSupplier::MissingName(const QVariant& key) const { return QStringLiteral("没找到相应的供货商资料Id=%1").arg(key.toInt()); }

TBuySumBuyman::TBuySumBuyman(QObject* owner) : TBuySumView(owner)
{
    BuymanIdFld = AddObjectField(TFieldKind::Integer, QStringLiteral("BuymanId"), false, QStringLiteral("BuymanId"));
    BuymanNameFld = AddObjectField(TFieldKind::WideString, QStringLiteral("BuymanName"), true, QStringLiteral("采购员"), 50);
    AddAmountFields(false);
}

void TBuySumBuyman::LoadObjects()
{
    LoadById(QStringLiteral("select Id, Name from employee where 1=1%1 order by Id"), m_condition->ManIdFld, {BuymanIdFld, BuymanNameFld});
}

std::vector<TSumLine> TBuySumBuyman::ReadLines()
{
    return RunLines(QStringLiteral("select m.BuymanId") + kFundQty + kLineFrom + QStringLiteral("inner join ware w on w.Id=d.WareId"), false,
                    false);
}

QString TBuySumBuyman::MissingName(const QVariant& key) const { return QStringLiteral("没找到相应的职员资料Id=%1").arg(key.toInt()); }

TBuySumWare::TBuySumWare(QObject* owner) : TBuySumView(owner)
{
    const TWareLabels labels = WareLabels();
    WareIdFld = AddObjectField(TFieldKind::Integer, QStringLiteral("WareId"), false, QStringLiteral("WareId"));
    WareCodeFld = AddObjectField(TFieldKind::WideString, QStringLiteral("WareCode"), true, QStringLiteral("货号"), 30);
    WareNameFld = AddObjectField(TFieldKind::WideString, QStringLiteral("WareName"), true, labels.Name, 50);
    WarePartNoFld = AddObjectField(TFieldKind::WideString, QStringLiteral("WarePartNo"), true, labels.PartNo, 140);
    WareBrandFld = AddObjectField(TFieldKind::WideString, QStringLiteral("WareBrand"), true, labels.Brand, 30);
    WarePackageFld = AddObjectField(TFieldKind::WideString, QStringLiteral("WarePackage"), true, labels.Package, 30);
    WareUnitFld = AddObjectField(TFieldKind::WideString, QStringLiteral("WareUnit"), true, QStringLiteral("单位"));
    AddAmountFields(true);
}

void TBuySumWare::LoadObjects()
{
    LoadWares({WareIdFld, WareCodeFld, WareNameFld, WarePartNoFld, WareBrandFld, WarePackageFld, WareUnitFld});
}

std::vector<TSumLine> TBuySumWare::ReadLines()
{
    return RunLines(QStringLiteral("select d.WareId") + kFundQty + kLineFrom + QStringLiteral("left join ware w on w.Id=d.WareId"), true,
                    false);
}

QString TBuySumWare::MissingName(const QVariant& key) const { return QStringLiteral("没找到相应的货物资料Id=%1").arg(key.toInt()); }

TBuySumWarecata::TBuySumWarecata(QObject* owner) : TBuySumView(owner)
{
    WarecataIdFld = AddObjectField(TFieldKind::Integer, QStringLiteral("WarecataId"), false, QStringLiteral("WarecataId"));
    WarecataCodeFld = AddObjectField(TFieldKind::WideString, QStringLiteral("WarecataCode"), false, QStringLiteral("WarecataCode"), 50);
    WarecataNameFld = AddObjectField(TFieldKind::WideString, QStringLiteral("WarecataName"), true, QStringLiteral("类别"), 50);
    AddAmountFields(false);
}

void TBuySumWarecata::LoadObjects()
{
    LoadTree(QStringLiteral("wareclass"), m_condition->WareClassIdFld, {WarecataIdFld, WarecataCodeFld, WarecataNameFld});
}

std::vector<TSumLine> TBuySumWarecata::ReadLines()
{
    // The first column is a constant 0: lines of goods without a category share one row, named
    // with the Id 0.
    std::vector<TSumLine> lines =
        RunLines(QStringLiteral("select 0, l.Code as WarecataCode") + kFundQty + kLineFrom +
                     QStringLiteral("inner join ware w on d.WareId=w.Id left join wareclass l on l.Id=w.ClassId"),
                 true, true, 1);
    for (TSumLine& l : lines)
        if (l.Key.isNull())
            l.Key = QString();
    return lines;
}

QString TBuySumWarecata::MissingName(const QVariant&) const { return QStringLiteral("没找到相应的类别Id=%1").arg(0); }

TBuySumYear::TBuySumYear(QObject* owner) : TBuySumView(owner)
{
    YearFld = AddObjectField(TFieldKind::Integer, QStringLiteral("Year"), true, QStringLiteral("年份"));
    AddAmountFields(false);
}

std::vector<TSumLine> TBuySumYear::ReadLines()
{
    std::vector<TSumLine> lines =
        RunLines(QStringLiteral("select m.BizDate as YearKey") + kFundQty + kLineFrom + QStringLiteral("inner join ware w on w.Id=d.WareId"),
                 false, false);
    for (TSumLine& l : lines)
        l.Key = l.Date.year();
    return lines;
}

// ---------------------------------------------------------------- window descriptions

const QList<TTradeReport>& BuyReports()
{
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
    static const QList<TSumObject> objects{
        {QStringLiteral("供应商"), {217, 267, 271}, {60, 64, 68}, [](QObject* o) -> TTradeSumView* { return new TBuySumSupplier(o); }},
        {QStringLiteral("采购员"), {218, 268, 272}, {61, 65, 69}, [](QObject* o) -> TTradeSumView* { return new TBuySumBuyman(o); }},
        {QStringLiteral("货物"), {216, 270, 274}, {59, 63, 67}, [](QObject* o) -> TTradeSumView* { return new TBuySumWare(o); }},
        {QStringLiteral("货物类别"), {238, 269, 273}, {62, 66, 70}, [](QObject* o) -> TTradeSumView* { return new TBuySumWarecata(o); }},
        {QStringLiteral("年度"), {297, 298, 299}, {89, 90, 91}, [](QObject* o) -> TTradeSumView* { return new TBuySumYear(o); }},
    };
    return objects;
}
