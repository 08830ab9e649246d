#include "SaleQueries.h"

#include "bills/BillConditions.h"
#include "masterdata/MasterConsts.h"

TSaleDetails::TSaleDetails(QObject* owner) : TTradeDetails(SaleSide(), new TSaleCondition, owner) {}

TSaleBillSums::TSaleBillSums(QObject* owner) : TTradeBillSums(SaleSide(), new TSaleCondition, owner) {}

TSaleGathering::TSaleGathering(QObject* owner) : TTradeGathering(SaleSide(), new TSaleCondition, owner) {}

TSaleDaySums::TSaleDaySums(QObject* owner) : TTradeDaySums(SaleSide(), new TSaleCondition, owner) {}

TSaleMonthSums::TSaleMonthSums(QObject* owner) : TTradeMonthSums(SaleSide(), new TSaleCondition, owner) {}

// ---------------------------------------------------------------- line rows

TSaleCords::TSaleCords(QObject* owner) : TQuerySet(owner), m_condition(new TSaleCondition(this))
{
    auto add = [this](TFieldKind kind, const QString& name) { return AddField(kind, name, -1, true, name); };
    BizDateFld = add(TFieldKind::Date, QStringLiteral("BizDate"));
    Qty1Fld = add(TFieldKind::Float, QStringLiteral("Qty1"));
    FundFld = add(TFieldKind::Float, QStringLiteral("Fund"));
    CostFld = add(TFieldKind::Float, QStringLiteral("Cost"));
    MonthXFld = add(TFieldKind::Integer, QStringLiteral("MonthX"));
    WareIdFld = add(TFieldKind::Integer, QStringLiteral("WareId"));
    HouseIdFld = add(TFieldKind::Integer, QStringLiteral("HouseId"));
    ClientIdFld = add(TFieldKind::Integer, QStringLiteral("ClientId"));
    SalemanIdFld = add(TFieldKind::Integer, QStringLiteral("SalemanId"));
    WarecataCodeFld = add(TFieldKind::WideString, QStringLiteral("WarecataCode"));
    DistCodeFld = add(TFieldKind::WideString, QStringLiteral("DistCode"));
}

int TSaleCords::OpenWhere()
{
    m_condition->PostEdits();
    const TConditionText t = TradeConditions(
        SaleSide(), *m_condition,
        {TTradeClause::BeginDate, TTradeClause::EndDate, TTradeClause::Partner, TTradeClause::CordsDistrict, TTradeClause::House,
         TTradeClause::Man, TTradeClause::Type, TTradeClause::LineNote, TTradeClause::LineWare, TTradeClause::JoinedWareClass,
         TTradeClause::JoinedWareTexts});
    return Open(QStringLiteral("select m.BizDate, t.Sign*d.Qty as Qty1, t.Sign*d.Qty*d.Price as Fund, d.Cost, month(m.BizDate) as MonthX, "
                               "d.WareId, m.HouseId, m.ClientId, m.SalemanId, l.Code as WarecataCode, i.Code as DistCode "
                               "from sale m inner join saledl d on m.Id=d.MastId inner join saletype t on t.Id=m.TypeId "
                               "inner join ware w on w.Id=d.WareId left join client c on c.Id=m.ClientId "
                               "left join districts i on i.Id=c.DistrictId left join wareclass l on l.Id=w.ClassId where 1=1") +
                    t.Value() + QStringLiteral(" order by m.BizDate, d.dlId"),
                t.Params());
}

// ---------------------------------------------------------------- pivots

TSaleSumView::TSaleSumView(QObject* owner) : TTradeSumView(SaleSide(), new TSaleCondition, owner), m_cords(new TSaleCords(this))
{
    // A goods row keeps its last average when its quantity comes back to 0.
    m_keepAvgAtZero = true;
}

std::vector<TSumLine> TSaleSumView::ReadLines()
{
    m_cords->Condition()->Assign(*m_condition);
    m_cords->OpenWhere();
    std::vector<TSumLine> lines;
    lines.reserve(size_t(m_cords->RecordCount()));
    TDataSet* ds = m_cords->DataSet();
    TField* key = CordsKey();
    for (ds->First(); !ds->Eof(); ds->Next()) {
        TSumLine l;
        l.Key = key->Value();
        l.Date = m_cords->BizDateFld->AsDate();
        l.Fund = m_cords->FundFld->AsFloat();
        l.Qty = m_cords->Qty1Fld->AsFloat();
        lines.push_back(l);
    }
    ds->Close();
    return lines;
}

QString TSaleSumView::MissingName(const QVariant& key) const
{
    const bool codeKey = KeyField()->Kind() == TFieldKind::WideString || KeyField()->Kind() == TFieldKind::String;
    return codeKey ? QStringLiteral("其他Id=%1").arg(key.toString()) : QStringLiteral("其他Id=%1").arg(key.toInt());
}

TSaleSumClient::TSaleSumClient(QObject* owner) : TSaleSumView(owner)
{
    ClientIdFld = AddObjectField(TFieldKind::Integer, QStringLiteral("ClientId"), false, QStringLiteral("ClientId"));
    ClientNameFld = AddObjectField(TFieldKind::WideString, QStringLiteral("ClientName"), true, QStringLiteral("客户名称"), 100);
    ClientLinkmanFld = AddObjectField(TFieldKind::WideString, QStringLiteral("ClientLinkman"), true, QStringLiteral("联系人"), 50);
    ClientLinktelFld = AddObjectField(TFieldKind::WideString, QStringLiteral("ClientLinktel"), true, QStringLiteral("联系电话"), 50);
    AddAmountFields(false);
}

void TSaleSumClient::LoadObjects()
{
    LoadById(QStringLiteral("select Id, Name, Linkman, Tel from client where 1=1%1 order by Id"), m_condition->PartnerIdFld,
             {ClientIdFld, ClientNameFld, ClientLinkmanFld, ClientLinktelFld});
}

TSaleSumSaleman::TSaleSumSaleman(QObject* owner) : TSaleSumView(owner)
{
    SalemanIdFld = AddObjectField(TFieldKind::Integer, QStringLiteral("SalemanId"), false, QStringLiteral("SalemanId"));
    SalemanNameFld = AddObjectField(TFieldKind::WideString, QStringLiteral("SalemanName"), true, QStringLiteral("业务员"), 50);
    AddAmountFields(false);
}

void TSaleSumSaleman::LoadObjects()
{
    LoadById(QStringLiteral("select Id, Name from employee where 1=1%1 order by Id"), m_condition->ManIdFld, {SalemanIdFld, SalemanNameFld});
}

TSaleSumHouse::TSaleSumHouse(QObject* owner) : TSaleSumView(owner)
{
    HouseIdFld = AddObjectField(TFieldKind::Integer, QStringLiteral("HouseId"), false, QStringLiteral("HouseId"));
    HouseNameFld = AddObjectField(TFieldKind::WideString, QStringLiteral("HouseName"), true, QStringLiteral("仓库"), 50);
    AddAmountFields(false);
}

void TSaleSumHouse::LoadObjects()
{
    LoadById(QStringLiteral("select Id, Name from warehouse where 1=1%1 order by Id"), m_condition->HouseIdFld, {HouseIdFld, HouseNameFld});
}

TSaleSumWare::TSaleSumWare(QObject* owner) : TSaleSumView(owner)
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

void TSaleSumWare::LoadObjects()
{
    LoadWares({WareIdFld, WareCodeFld, WareNameFld, WarePartNoFld, WareBrandFld, WarePackageFld, WareUnitFld});
}

TSaleSumWarecata::TSaleSumWarecata(QObject* owner) : TSaleSumView(owner)
{
    WarecataIdFld = AddObjectField(TFieldKind::Integer, QStringLiteral("WarecataId"), false, QStringLiteral("WarecataId"));
    WarecataCodeFld = AddObjectField(TFieldKind::WideString, QStringLiteral("WarecataCode"), false, QStringLiteral("WarecataCode"), 50);
    WarecataNameFld = AddObjectField(TFieldKind::WideString, QStringLiteral("WarecataName"), true, QStringLiteral("类别"), 50);
    AddAmountFields(false);
}

void TSaleSumWarecata::LoadObjects()
{
    LoadTree(QStringLiteral("wareclass"), m_condition->WareClassIdFld, {WarecataIdFld, WarecataCodeFld, WarecataNameFld});
}

TSaleSumDistrict::TSaleSumDistrict(QObject* owner) : TSaleSumView(owner)
{
    DistIdFld = AddObjectField(TFieldKind::Integer, QStringLiteral("DistId"), false, QStringLiteral("DistId"));
    DistCodeFld = AddObjectField(TFieldKind::WideString, QStringLiteral("DistCode"), false, QStringLiteral("DistCode"), 50);
    DistNameFld = AddObjectField(TFieldKind::WideString, QStringLiteral("DistName"), true, QStringLiteral("地区"), 50);
    AddAmountFields(false);
}

void TSaleSumDistrict::LoadObjects()
{
    LoadTree(QStringLiteral("districts"), m_condition->DistCodeFld, {DistIdFld, DistCodeFld, DistNameFld});
}

TSaleSumYear::TSaleSumYear(QObject* owner) : TSaleSumView(owner)
{
    YearFld = AddObjectField(TFieldKind::Integer, QStringLiteral("Year"), true, QStringLiteral("年份"));
    AddAmountFields(false);
}

std::vector<TSumLine> TSaleSumYear::ReadLines()
{
    std::vector<TSumLine> lines = TSaleSumView::ReadLines();
    for (TSumLine& l : lines)
        l.Key = l.Date.year();
    return lines;
}

// ---------------------------------------------------------------- window descriptions

const QList<TTradeReport>& SaleReports()
{
    static const QList<TTradeReport> reports{
        {QStringLiteral("销售明细表"), SaleGrids::Details, SaleGroups::Details, true},
        {QStringLiteral("单据汇总表"), SaleGrids::BillSums, SaleGroups::BillSums, true},
        {QStringLiteral("收款汇总表"), SaleGrids::Gathering, SaleGroups::Gathering, true},
        {QStringLiteral("日销售汇总表"), SaleGrids::DaySums, SaleGroups::DaySums, false},
        {QStringLiteral("月销售汇总表"), SaleGrids::MonthSums, SaleGroups::MonthSums, false},
    };
    return reports;
}

const QList<TSumObject>& SaleSumObjects()
{
    static const QList<TSumObject> objects{
        {QStringLiteral("客户"), {223, 275, 279}, {72, 76, 80}, [](QObject* o) -> TTradeSumView* { return new TSaleSumClient(o); }},
        {QStringLiteral("业务员"), {224, 276, 280}, {73, 77, 81}, [](QObject* o) -> TTradeSumView* { return new TSaleSumSaleman(o); }},
        {QStringLiteral("货物"), {222, 278, 282}, {71, 75, 79}, [](QObject* o) -> TTradeSumView* { return new TSaleSumWare(o); }},
        {QStringLiteral("货物类别"), {239, 277, 281}, {74, 78, 82}, [](QObject* o) -> TTradeSumView* { return new TSaleSumWarecata(o); }},
        {QStringLiteral("销售区域"), {265, 283, 284}, {83, 84, 85}, [](QObject* o) -> TTradeSumView* { return new TSaleSumDistrict(o); }},
        {QStringLiteral("仓库"), {286, 287, 288}, {86, 87, 88}, [](QObject* o) -> TTradeSumView* { return new TSaleSumHouse(o); }},
        {QStringLiteral("年份"), {300, 301, 302}, {92, 93, 94}, [](QObject* o) -> TTradeSumView* { return new TSaleSumYear(o); }},
    };
    return objects;
}
