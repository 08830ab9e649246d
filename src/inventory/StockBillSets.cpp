/*
 * Builds the lists of transfer and count bills, each filtered by its own condition record. A list
 * set owns its condition record. OpenWhere first posts pending edits, then fills the %where of a
 * joined header query with the condition text and binds its parameters. ConditionText and
 * ConditionParams each rebuild the conditions from the current fields, so the text and the
 * parameters always come from the same state. Transfers filter on an incoming and an outgoing
 * warehouse, counts on one warehouse, and both then share the clauses for dates, handler, code,
 * note and goods.
 */
#include "StockBillSets.h"

#include "bills/BillConditions.h"

namespace {
// The clauses transfers and counts share, after their own warehouse clauses: dates, handler,
// number, note, and the goods of their lines.
template <class Condition>
void StockBillConditions(TConditionText& t, const Condition* c, const QString& lines)
{
    // The begin and end dates bound the bill date.
    t.DateFrom(c->BeginDateFld, QStringLiteral("m.BizDate"));
    t.DateTo(c->EndDateFld, QStringLiteral("m.BizDate"));
    t.Id(c->HandmanIdFld, QStringLiteral("m.HandmanId=%1"));
    t.Contains(c->BillCodeFld, {QStringLiteral("m.Code")});
    t.Contains(c->NoteXFld, {QStringLiteral("m.[Note]")});
    // Each goods field, matched against its ware column, keeps the bills with at least one line of
    // matching goods. The lines table is substituted for %2 here, and %1 is left for Contains to
    // fill. For "movedl" the template becomes m.Id in (select MastId from movedl where WareId in
    // (select Id from ware where %1) group by MastId).
    for (const auto& [f, column] : {std::pair{c->WareCodeFld, QStringLiteral("Code")}, std::pair{c->WareLookIdFld, QStringLiteral("LookId")},
                                    std::pair{c->WareNameFld, QStringLiteral("Name")}})
        t.Contains(f, {column},
                   QStringLiteral("m.Id in (select MastId from %2 where WareId in (select Id from ware where %1) group by MastId)")
                       .replace(QStringLiteral("%2"), lines));
}
} // namespace

TMoveCondition::TMoveCondition(QObject* owner) : TCustomWhere(owner)
{
    InHouseIdFld = AddField(TFieldKind::Integer, QStringLiteral("InHouseId"), true, QStringLiteral("调入仓"));
    OutHouseIdFld = AddField(TFieldKind::Integer, QStringLiteral("OutHouseId"), true, QStringLiteral("调出仓"));
    HandmanIdFld = AddField(TFieldKind::Integer, QStringLiteral("HandmanId"), true, QStringLiteral("经手人"));
    BeginDateFld = AddField(TFieldKind::Date, QStringLiteral("BeginDate"), true, QStringLiteral("开始日期"));
    EndDateFld = AddField(TFieldKind::Date, QStringLiteral("EndDate"), true, QStringLiteral("截止日期"));
    BillCodeFld = AddFieldDef(TFieldKind::WideString, QStringLiteral("BillCode"), 30, true, QStringLiteral("单号"));
    WareCodeFld = AddFieldDef(TFieldKind::WideString, QStringLiteral("WareCode"), 30, true, QStringLiteral("货号"));
    WareLookIdFld = AddFieldDef(TFieldKind::WideString, QStringLiteral("WareLookId"), 30, true, QStringLiteral("助查码"));
    WareNameFld = AddFieldDef(TFieldKind::WideString, QStringLiteral("WareName"), 30, true, QStringLiteral("品名"));
    NoteXFld = AddFieldDef(TFieldKind::WideString, QStringLiteral("NoteX"), 50, true, QStringLiteral("备注"));
    BillIdFld = AddField(TFieldKind::Integer, QStringLiteral("BillId"), true, QStringLiteral("BillId"));
    // Clear runs once the dataset exists, so the conditions start empty.
    CreateDataSet();
    Clear();
}

TMoveSet::TMoveSet(QObject* owner) : TQuerySet(owner), m_condition(new TMoveCondition(this))
{
    IdFld = AddField(TFieldKind::Integer, QStringLiteral("Id"), -1, true, QStringLiteral("编号"));
    CodeFld = AddField(TFieldKind::WideString, QStringLiteral("Code"), -1, true, QStringLiteral("单号"));
    BizDateFld = AddField(TFieldKind::Date, QStringLiteral("BizDate"), -1, true, QStringLiteral("日期"));
    // The warehouse and handler ids are hidden, and the joined names are shown beside them.
    InIdFld = AddField(TFieldKind::Integer, QStringLiteral("InId"), -1, false, QStringLiteral("InId"));
    InHouseNameFld = AddField(TFieldKind::WideString, QStringLiteral("InHouseName"), -1, true, QStringLiteral("调入仓库"));
    OutIdFld = AddField(TFieldKind::Integer, QStringLiteral("OutId"), -1, false, QStringLiteral("OutId"));
    OutHouseNameFld = AddField(TFieldKind::WideString, QStringLiteral("OutHouseName"), -1, true, QStringLiteral("调出仓库"));
    HandmanIdFld = AddField(TFieldKind::Integer, QStringLiteral("HandmanId"), -1, false, QStringLiteral("HandmanId"));
    HandmanNameFld = AddField(TFieldKind::WideString, QStringLiteral("HandmanName"), -1, true, QStringLiteral("经手人"));
    BillmanFld = AddField(TFieldKind::WideString, QStringLiteral("Billman"), -1, true, QStringLiteral("制单人"));
    BillTimeFld = AddField(TFieldKind::DateTime, QStringLiteral("BillTime"), -1, true, QStringLiteral("制单时间"));
    CheckmanFld = AddField(TFieldKind::WideString, QStringLiteral("Checkman"), -1, true, QStringLiteral("审核人"));
    CheckTimeFld = AddField(TFieldKind::DateTime, QStringLiteral("CheckTime"), -1, true, QStringLiteral("审核时间"));
    NoteFld = AddField(TFieldKind::WideString, QStringLiteral("Note"), -1, true, QStringLiteral("备注"));
}

namespace {
TConditionText MoveConditions(const TMoveCondition* c)
{
    TConditionText t;
    // A bill id narrows the list to that one transfer.
    t.NullableId(c->BillIdFld, QStringLiteral("m.Id=%1"));
    // The incoming and outgoing warehouses are separate conditions and may both be set.
    t.Id(c->InHouseIdFld, QStringLiteral("m.InId=%1"));
    t.Id(c->OutHouseIdFld, QStringLiteral("m.OutId=%1"));
    // Goods conditions search the transfer lines.
    StockBillConditions(t, c, QStringLiteral("movedl"));
    return t;
}
} // namespace

QString TMoveSet::ConditionText() const { return MoveConditions(m_condition).Value(); }

TDBParameters TMoveSet::ConditionParams() const { return MoveConditions(m_condition).Params(); }

// Returns the result of Open on the filtered query.
int TMoveSet::OpenWhere()
{
    // Posts any edit still open in the condition record, so that a value being typed takes part in
    // the filter.
    m_condition->PostEdits();
    // ApplyWhere puts the condition text where %where stands. Rows come ordered by bill date, then
    // by Id for bills of the same date.
    return Open(TCustomWhere::ApplyWhere(
        QStringLiteral("select m.*, h1.Name as InHouseName, h2.Name as OutHouseName, e.Name as HandmanName  from (((move m left join "
                       "warehouse h1 on h1.Id=m.InId)  left join warehouse h2 on h2.Id=m.OutId)  left join employee e on e.Id=m.HandmanId)  "
                       "%where order by m.Bizdate, m.Id "),
        ConditionText()),
        ConditionParams());
}

TReguCondition::TReguCondition(QObject* owner) : TCustomWhere(owner)
{
    BillIdFld = AddField(TFieldKind::Integer, QStringLiteral("BillId"), true, QStringLiteral("BillId"));
    HouseIdFld = AddField(TFieldKind::Integer, QStringLiteral("HouseId"), true, QStringLiteral("仓库"));
    HandmanIdFld = AddField(TFieldKind::Integer, QStringLiteral("HandmanId"), true, QStringLiteral("经手人"));
    BeginDateFld = AddField(TFieldKind::Date, QStringLiteral("BeginDate"), true, QStringLiteral("开始日期"));
    EndDateFld = AddField(TFieldKind::Date, QStringLiteral("EndDate"), true, QStringLiteral("截止日期"));
    BillCodeFld = AddFieldDef(TFieldKind::WideString, QStringLiteral("BillCode"), 30, true, QStringLiteral("单号"));
    NoteXFld = AddFieldDef(TFieldKind::WideString, QStringLiteral("NoteX"), 50, true, QStringLiteral("备注"));
    WareCodeFld = AddFieldDef(TFieldKind::WideString, QStringLiteral("WareCode"), 30, true, QStringLiteral("货号"));
    WareLookIdFld = AddFieldDef(TFieldKind::WideString, QStringLiteral("WareLookId"), 30, true, QStringLiteral("助查码"));
    WareNameFld = AddFieldDef(TFieldKind::WideString, QStringLiteral("WareName"), 30, true, QStringLiteral("品名"));
    CreateDataSet();
    Clear();
}

// Unlike the transfer list, this one shows the count's amount and no warehouse or handler ids.
TRegulateSet::TRegulateSet(QObject* owner) : TQuerySet(owner), m_condition(new TReguCondition(this))
{
    IdFld = AddField(TFieldKind::Integer, QStringLiteral("Id"), -1, true, QStringLiteral("编号"));
    CodeFld = AddField(TFieldKind::WideString, QStringLiteral("Code"), -1, true, QStringLiteral("单号"));
    BizDateFld = AddField(TFieldKind::Date, QStringLiteral("BizDate"), -1, true, QStringLiteral("日期"));
    HouseNameFld = AddField(TFieldKind::WideString, QStringLiteral("HouseName"), -1, true, QStringLiteral("仓库"));
    HandmanNameFld = AddField(TFieldKind::WideString, QStringLiteral("HandmanName"), -1, true, QStringLiteral("经办人"));
    FundFld = AddField(TFieldKind::Currency, QStringLiteral("Fund"), -1, true, QStringLiteral("金额"));
    BillmanFld = AddField(TFieldKind::WideString, QStringLiteral("Billman"), -1, true, QStringLiteral("制单人"));
    BillTimeFld = AddField(TFieldKind::DateTime, QStringLiteral("BillTime"), -1, true, QStringLiteral("制单时间"));
    CheckmanFld = AddField(TFieldKind::WideString, QStringLiteral("Checkman"), -1, true, QStringLiteral("审核人"));
    CheckTimeFld = AddField(TFieldKind::DateTime, QStringLiteral("CheckTime"), -1, true, QStringLiteral("审核时间"));
    NoteFld = AddField(TFieldKind::WideString, QStringLiteral("Note"), -1, true, QStringLiteral("备注"));
}

namespace {
TConditionText RegulateConditions(const TReguCondition* c)
{
    TConditionText t;
    t.NullableId(c->BillIdFld, QStringLiteral("m.Id=%1"));
    // A count has a single warehouse, matched against m.HouseId.
    t.Id(c->HouseIdFld, QStringLiteral("m.HouseId=%1"));
    // Goods conditions search the count lines.
    StockBillConditions(t, c, QStringLiteral("regulatedl"));
    return t;
}
} // namespace

QString TRegulateSet::ConditionText() const { return RegulateConditions(m_condition).Value(); }

TDBParameters TRegulateSet::ConditionParams() const { return RegulateConditions(m_condition).Params(); }

// Same steps as the transfer list, over the count header joined to its warehouse and handler
// names.
int TRegulateSet::OpenWhere()
{
    m_condition->PostEdits();
    return Open(TCustomWhere::ApplyWhere(
        QStringLiteral("select m.*, e.Name as HandmanName, h.Name as HouseName  from ((regulate m left join warehouse h on h.Id=m.HouseId)  "
                       "left join employee e on e.Id=m.HandmanId)  %where order by m.Bizdate, m.Id "),
        ConditionText()),
        ConditionParams());
}
