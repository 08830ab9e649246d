/*
 * Collects sale lines for the reports and pivots them by a chosen object. TSaleCords opens one
 * joined query of sale lines filtered by its own condition. TSaleSumView copies its condition into
 * those cords, opens them and turns each row into a TSumLine keyed by the field that Key()
 * selects. Its subclasses declare the key and the object fields they show. SaleReports and
 * SaleSumObjects are static tables describing the windows, with a factory for each pivot view.
 */
#include "SaleQueries.h"

#include "bills/BillConditions.h"

// ---------------------------------------------------------------- line rows

TSaleCords::TSaleCords(QObject* owner) : TQuerySet(owner), m_condition(new TSaleCondition(this))
{
    // Every field is added the same way, with the column name given both as its name and as the
    // last argument.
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
    // Posts pending edits first, so that a value still being typed in the condition is part of the
    // clauses built below.
    m_condition->PostEdits();
    const TConditionText t = TradeConditions(
        SaleSide(), *m_condition,
        {TTradeClause::BeginDate, TTradeClause::EndDate, TTradeClause::Partner, TTradeClause::CordsDistrict, TTradeClause::House,
         TTradeClause::Man, TTradeClause::Type, TTradeClause::LineNote, TTradeClause::LineWare, TTradeClause::JoinedWareClass,
         TTradeClause::JoinedWareTexts});
    // Qty1 and Fund carry the sale type's Sign, so returns subtract in any sum: Sign -1, Qty 3 and
    // Price 10 give Qty1 -3 and Fund -30. The "where 1=1" gives the appended condition text a
    // where clause to follow. The left joins keep lines whose client has no district or whose
    // goods have no class, with null codes.
    return Open(QStringLiteral("select m.BizDate, t.Sign*d.Qty as Qty1, t.Sign*d.Qty*d.Price as Fund, d.Cost, month(m.BizDate) as MonthX, "
                               "d.WareId, m.HouseId, m.ClientId, m.SalemanId, l.Code as WarecataCode, i.Code as DistCode "
                               "from sale m inner join saledl d on m.Id=d.MastId inner join saletype t on t.Id=m.TypeId "
                               "inner join ware w on w.Id=d.WareId left join client c on c.Id=m.ClientId "
                               "left join districts i on i.Id=c.DistrictId left join wareclass l on l.Id=w.ClassId where 1=1") +
                    t.Value() + QStringLiteral(" order by m.BizDate, d.dlId"),
                t.Params());
}

// ---------------------------------------------------------------- pivots

TSaleSumView::TSaleSumView(QObject* owner) : TSided(owner), m_cords(new TSaleCords(this))
{
    // A goods row keeps its last average when its quantity comes back to 0.
    m_keepAvgAtZero = true;
}

std::vector<TSumLine> TSaleSumView::ReadLines()
{
    // Year uses the business date itself as the key value.
    TField* key = nullptr;
    switch (Key()) {
    case TSumKey::Partner:
        key = m_cords->ClientIdFld;
        break;
    case TSumKey::Man:
        key = m_cords->SalemanIdFld;
        break;
    case TSumKey::House:
        key = m_cords->HouseIdFld;
        break;
    case TSumKey::Ware:
        key = m_cords->WareIdFld;
        break;
    case TSumKey::WareClass:
        key = m_cords->WarecataCodeFld;
        break;
    case TSumKey::District:
        key = m_cords->DistCodeFld;
        break;
    case TSumKey::Year:
        key = m_cords->BizDateFld;
        break;
    }
    // The cords filter by their own condition, so the view's condition is copied in before
    // opening.
    m_cords->Condition()->Assign(*m_condition);
    m_cords->OpenWhere();
    std::vector<TSumLine> lines;
    // Reserves one TSumLine per record that the opened query reports.
    lines.reserve(size_t(m_cords->RecordCount()));
    TDataSet* ds = m_cords->DataSet();
    // Walks the data set's own cursor from the first row to the end. It is closed afterwards, so
    // nothing else sees its position.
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
    // Code keys (string fields) are shown as text, and the other keys as integers. A missing key
    // of 5 gives "其他Id=5".
    const bool codeKey = KeyField()->Kind() == TFieldKind::WideString || KeyField()->Kind() == TFieldKind::String;
    return codeKey ? QStringLiteral("其他Id=%1").arg(key.toString()) : QStringLiteral("其他Id=%1").arg(key.toInt());
}

TSaleSumClient::TSaleSumClient(QObject* owner) : TSaleSumView(owner)
{
    // Declares the Partner key and the fields that describe each client row.
    DeclareObject(TSumKey::Partner, {&ClientIdFld, &ClientNameFld, &ClientLinkmanFld, &ClientLinktelFld});
}

TSaleSumSaleman::TSaleSumSaleman(QObject* owner) : TSaleSumView(owner) { DeclareObject(TSumKey::Man, {&SalemanIdFld, &SalemanNameFld}); }

TSaleSumHouse::TSaleSumHouse(QObject* owner) : TSaleSumView(owner) { DeclareObject(TSumKey::House, {&HouseIdFld, &HouseNameFld}); }

TSaleSumDistrict::TSaleSumDistrict(QObject* owner) : TSaleSumView(owner)
{
    DeclareObject(TSumKey::District, {&DistIdFld, &DistCodeFld, &DistNameFld});
}

// ---------------------------------------------------------------- window descriptions

const QList<TTradeReport>& SaleReports()
{
    // The order of the entries is the order of the report descriptions returned to callers.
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
    // Each entry pairs a caption and two triples of numbers with a factory that creates its pivot
    // view, owned by the QObject passed in.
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
