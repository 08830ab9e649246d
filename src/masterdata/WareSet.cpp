/*
 * Searches, loads, saves and deletes goods, and reports their purchase prices. TWareSet owns a
 * one-row TWareWhere dataset whose fields hold the search values. OpenWhere turns the filled
 * fields into a where clause for the joined goods query; OpenAll, OpenEmpty and LoadById only
 * reset that row before calling it. Saving, deleting, moving goods between categories and the
 * price lookups go straight to the database. TWareList adds keyword resolution and editor rules,
 * and CataCache holds one category set opened on first use.
 */
#include "WareSet.h"

#include "core/AppInfo.h"
#include "data/Numbers.h"
#include "data/Prompter.h"

#include <QSqlQuery>

namespace {
// %1 receives the where clause built by OpenWhere, ahead of the order by. The left joins keep
// goods with no category or costing method. CataName and CataPath are both filled from the
// category's Name.
const QString kWareSelect = QStringLiteral(
    "select w.*, c.Code as CataCode, c.Name as CataName, c.Name as CataPath, o.Name as CostName "
    " from ((Ware w left join wareclass c on w.ClassId=c.Id) "
    " left join costing o on o.Id=w.CostId) "
    " %1 order by ClassId,w.Name,PartNo,Brand,Package,[Unit]");

// A category code as a prefix: every stored code ends with a dot, so "1.2." selects 1.2.
// and 1.2.7. but never 1.20.; a code given without its dot gets it.
QString CodePrefix(const QString& code) { return code.endsWith(u'.') ? code : code + u'.'; }

// Null, as from min or max over no purchase lines, becomes 0. Any other value is rounded
// half-to-even at four decimals.
double Money4(const QVariant& v) { return v.isNull() ? 0.0 : RoundHalfEven(v.toDouble(), 4); }
} // namespace

// ---------------------------------------------------------------- where

TWareWhere::TWareWhere(QObject* owner) : TCustomWhere(owner)
{
    // The search fields live in an in-memory dataset that is created only after all fields are
    // added. Clear then runs on that new dataset.
    IdFld = m_ds->AddField(TFieldKind::Integer, QStringLiteral("Id"), 0, true, QStringLiteral("ID"));
    ClassIdFld = m_ds->AddField(TFieldKind::Integer, QStringLiteral("ClassId"), 0, true, QStringLiteral("ClassId"));
    CataCodeFld = m_ds->AddField(TFieldKind::String, QStringLiteral("CataCode"), 50, true, QStringLiteral("CataCode"));
    LookIdFld = m_ds->AddField(TFieldKind::String, QStringLiteral("LookId"), 50, true, QStringLiteral("助查码"));
    WareCodeFld = m_ds->AddField(TFieldKind::String, QStringLiteral("WareCode"), 50, true, QStringLiteral("货号"));
    const TWareLabels labels = WareLabels();
    WareNameFld = m_ds->AddField(TFieldKind::String, QStringLiteral("WareName"), 50, true, labels.Name);
    WarePartNoFld = m_ds->AddField(TFieldKind::String, QStringLiteral("WarePartNo"), 200, true, labels.PartNo);
    WarePackageFld = m_ds->AddField(TFieldKind::String, QStringLiteral("WarePackage"), 50, true, labels.Package);
    WareBarcodeFld = m_ds->AddField(TFieldKind::String, QStringLiteral("WareBarcode"), 50, true, QStringLiteral("条形码"));
    WareLocationFld = m_ds->AddField(TFieldKind::String, QStringLiteral("WareLocation"), 50, true, QStringLiteral("WareLocation"));
    m_ds->CreateDataSet();
    Clear();
}

// ---------------------------------------------------------------- goods set

TWareSet::TWareSet(QObject* owner) : TMasterSet(owner), m_where(new TWareWhere(this))
{
    // Labels and display formats are read once at construction. Changing the global options later
    // does not alter an existing set.
    const TWareLabels labels = WareLabels();
    const TGlobalOptions& o = GlobalOptions();
    IdFld = AddField(TFieldKind::Integer, QStringLiteral("Id"), -1, true, QStringLiteral("ID"));
    ClassIdFld = AddField(TFieldKind::Integer, QStringLiteral("ClassId"), -1, false, QStringLiteral("类别ID"));
    CataCodeFld = AddField(TFieldKind::String, QStringLiteral("CataCode"), 50, false, QStringLiteral("CataCode"));
    CataNameFld = AddField(TFieldKind::String, QStringLiteral("CataName"), 50, true, QStringLiteral("类别"));
    CodeFld = AddField(TFieldKind::String, QStringLiteral("Code"), 30, true, QStringLiteral("货号"));
    NameFld = AddField(TFieldKind::String, QStringLiteral("Name"), 30, true, labels.Name);
    LookIdFld = AddField(TFieldKind::String, QStringLiteral("LookId"), 20, true, QStringLiteral("助查码"));
    PartNoFld = AddField(TFieldKind::String, QStringLiteral("PartNo"), 200, true, labels.PartNo);
    BrandFld = AddField(TFieldKind::String, QStringLiteral("Brand"), 30, true, labels.Brand);
    PackageFld = AddField(TFieldKind::String, QStringLiteral("Package"), 20, true, labels.Package);
    BarcodeFld = AddField(TFieldKind::String, QStringLiteral("Barcode"), 20, true, QStringLiteral("条形码"));
    UnitFld = AddField(TFieldKind::String, QStringLiteral("Unit"), 10, true, QStringLiteral("单位"));
    InPriceFld = AddField(TFieldKind::Float, QStringLiteral("InPrice"), -1, true, QStringLiteral("入库价"));
    OutPriceFld = AddField(TFieldKind::Float, QStringLiteral("OutPrice"), -1, true, QStringLiteral("出库价"));
    MinQtyFld = AddField(TFieldKind::Float, QStringLiteral("MinQty"), -1, true, QStringLiteral("库存下限"));
    MaxQtyFld = AddField(TFieldKind::Float, QStringLiteral("MaxQty"), -1, true, QStringLiteral("库存上限"));
    CostIdFld = AddField(TFieldKind::Integer, QStringLiteral("CostId"), -1, false, QStringLiteral("成本编码"));
    CostNameFld = AddField(TFieldKind::String, QStringLiteral("CostName"), 20, true, QStringLiteral("成本核算法"));
    NoteFld = AddField(TFieldKind::String, QStringLiteral("Note"), 50, true, QStringLiteral("备注"));
    InPriceFld->DisplayFormat = o.PriceFormat;
    OutPriceFld->DisplayFormat = o.PriceFormat;
    MinQtyFld->DisplayFormat = o.QtyFormat;
    MaxQtyFld->DisplayFormat = o.QtyFormat;
}

int TWareSet::OpenWhere()
{
    // Posting first commits whatever was typed into the search row, so the values read below are
    // current. After the open the row is put back into edit mode so the search fields stay
    // editable.
    m_where->DataSet()->Post();
    QStringList clauses;
    TDBParameters params;
    const QString cata = m_where->CataCodeFld->AsString();
    // The category code selects one of four cases. The null marker finds goods without a category,
    // and the classed marker finds goods with one. An empty code or the all marker adds no clause.
    // Any other code matches the category and those below it by prefix: for "1.2" the parameter
    // starts with "1.2.", so 1.2.7. matches and 1.20. does not.
    if (cata == TreeCode::Nulled) {
        clauses << QStringLiteral("w.ClassId is null");
    } else if (cata == TreeCode::Classed) {
        clauses << QStringLiteral("w.ClassId is not null");
    } else if (!cata.isEmpty() && cata != TreeCode::All) {
        clauses << QStringLiteral("c.Code like :CataCode") + LikeEscape;
        params.append({QStringLiteral("CataCode"), LikePrefix(CodePrefix(cata))});
    }
    // A null Id field adds no clause. OpenEmpty's -1 and LoadById's Id both take effect here.
    if (!m_where->IdFld->IsNull()) {
        clauses << QStringLiteral("w.Id=:Id");
        params.append({QStringLiteral("Id"), m_where->IdFld->AsInteger()});
    }
    // Each text field maps to a Ware column, and the column name doubles as the parameter name.
    const struct {
        TField* field;
        const char* column;
    } texts[] = {{m_where->LookIdFld, "LookId"},       {m_where->WareCodeFld, "Code"},        {m_where->WareNameFld, "Name"},
                 {m_where->WarePartNoFld, "PartNo"},   {m_where->WarePackageFld, "Package"}, {m_where->WareBarcodeFld, "BarCode"}};
    for (const auto& t : texts) {
        const QString text = t.field->AsString();
        if (text.isEmpty())
            continue;
        const QString column = QString::fromLatin1(t.column);
        // The column and the search text are both lowercased, so the match ignores case.
        clauses << QStringLiteral("lower(w.%1) like :%1").arg(column) + LikeEscape;
        params.append({column, LikeContains(text.toLower())});
    }
    // With no filled field the query has no where clause and returns every good, in category then
    // name order.
    const QString where = clauses.isEmpty() ? QString() : QStringLiteral(" where ") + clauses.join(QStringLiteral(" and "));
    // Open's result is passed back to callers; LoadById treats 1 as found.
    const int n = Open(kWareSelect.arg(where), params);
    m_where->DataSet()->Edit();
    return n;
}

void TWareSet::OpenAll()
{
    // Clearing the search row first drops any earlier criteria.
    m_where->Clear();
    OpenWhere();
}

void TWareSet::OpenEmpty()
{
    m_where->Clear();
    // No good has Id -1, so the set opens empty with all its columns.
    m_where->IdFld->SetValue(-1);
    OpenWhere();
}

void TWareSet::NarrowBy(int slot, const QString& text)
{
    // When the category slot gets an empty code or the all marker, cond stays default-constructed.
    TNarrowCond cond;
    switch (slot) {
    case SlotClassId:
        if (text == TreeCode::Nulled)
            cond = TNarrowCond::Null(QStringLiteral("ClassId"));
        else if (text == TreeCode::Classed)
            cond = TNarrowCond::NotNullValue(QStringLiteral("ClassId"));
        else if (!text.isEmpty() && text != TreeCode::All)
            cond = TNarrowCond::StartingWith(QStringLiteral("CataCode"), CodePrefix(text));
        break;
    case SlotLookId:
        // The text slots each narrow one column by containment.
        cond = TNarrowCond::Containing({QStringLiteral("LookId")}, text);
        break;
    case SlotWareName:
        cond = TNarrowCond::Containing({QStringLiteral("Name")}, text);
        break;
    case SlotPartNo:
        cond = TNarrowCond::Containing({QStringLiteral("PartNo")}, text);
        break;
    case SlotWareCode:
        cond = TNarrowCond::Containing({QStringLiteral("Code")}, text);
        break;
    default:
        // An unknown slot returns without touching any narrowing.
        return;
    }
    SetNarrow(slot, cond);
}

QStringList TWareSet::QuickFields() const
{
    return {QStringLiteral("Name"), QStringLiteral("Code"), QStringLiteral("LookId"), QStringLiteral("PartNo"), QStringLiteral("Barcode")};
}

bool TWareSet::LoadById(int id)
{
    // The other criteria are cleared so that only the Id decides. The result is true only when
    // exactly one row comes back.
    m_where->Clear();
    m_where->IdFld->SetValue(id);
    return OpenWhere() == 1;
}

bool TWareSet::FindWare(int id, RWare& ware)
{
    // A temporary set leaves the caller's sets untouched; ware is unchanged when the good is not
    // found.
    TWareSet set;
    if (!set.LoadById(id))
        return false;
    ware = set.AsData();
    return true;
}

RWare TWareSet::AsData() const { return RWare::Read(TDataSetRow(m_ds)); }

void TWareSet::SetAsData(const RWare& ware)
{
    m_ds->Edit();
    WriteRowValues(m_ds, ware.Values());
    m_ds->Post();
}

bool TWareSet::SaveWare(RWare& ware)
{
    TDatabase& db = Database();
    // NullableId turns a ClassId of 0 or less into NULL. CostId is bound as it stands.
    TDBParameters params{{QStringLiteral("ClassId"), NullableId(ware.ClassId)},
                         {QStringLiteral("Code"), ware.Code},
                         {QStringLiteral("Name"), ware.Name},
                         {QStringLiteral("PartNo"), ware.PartNo},
                         {QStringLiteral("Brand"), ware.Brand},
                         {QStringLiteral("Package"), ware.Package},
                         {QStringLiteral("Barcode"), ware.Barcode},
                         {QStringLiteral("LookId"), ware.LookId},
                         {QStringLiteral("Unit"), ware.Unit},
                         {QStringLiteral("InPrice"), ware.InPrice},
                         {QStringLiteral("OutPrice"), ware.OutPrice},
                         {QStringLiteral("MinQty"), ware.MinQty},
                         {QStringLiteral("MaxQty"), ware.MaxQty},
                         {QStringLiteral("Note"), ware.Note},
                         {QStringLiteral("CostId"), ware.CostId}};
    // An Id above zero updates, and success means exactly one row changed. Otherwise a new Id from
    // NewId is inserted, and it is written back only when exactly one row went in.
    if (ware.Id > 0) {
        params.append({QStringLiteral("Id"), ware.Id});
        return db.ExecSql(QStringLiteral("update Ware set ClassId=:ClassId,Code=:Code,Name=:Name,PartNo=:PartNo,Brand=:Brand,"
                                         "Package=:Package,Barcode=:Barcode,LookId=:LookId,[Unit]=:Unit,InPrice=:InPrice,"
                                         "OutPrice=:OutPrice,MinQty=:MinQty,MaxQty=:MaxQty,[Note]=:Note,CostId=:CostId where Id=:Id"),
                          params) == 1;
    }
    const int id = db.NewId(QStringLiteral("Ware"));
    params.append({QStringLiteral("Id"), id});
    // The column list and value list must stay in matching order. Unit and Note are bracketed in
    // the SQL text.
    const bool ok = db.ExecSql(QStringLiteral("insert into Ware(Id,ClassId,Code,Name,PartNo,Brand,Package,Barcode,LookId,[Unit],"
                                              "InPrice,OutPrice,MinQty,MaxQty,[Note],CostId)values(:Id,:ClassId,:Code,:Name,"
                                              ":PartNo,:Brand,:Package,:Barcode,:LookId,:Unit,:InPrice,:OutPrice,:MinQty,"
                                              ":MaxQty,:Note,:CostId)"),
                               params) == 1;
    if (ok)
        ware.Id = id;
    return ok;
}

bool TWareSet::DeleteWare(int id)
{
    // Returns false when no good has this Id.
    return Database().ExecSql(QStringLiteral("delete from Ware where Id=:Id"), {{QStringLiteral("Id"), id}}) == 1;
}

int TWareSet::PriorWareId(int id)
{
    // With no smaller Id the max is NULL, which toInt() turns into 0, so 0 means there is no
    // earlier good. With Ids 3, 8 and 12, PriorWareId(8) is 3 and PriorWareId(3) is 0.
    return Database().Scalar(QStringLiteral("select max(Id) from ware where Id<:Id"), {{QStringLiteral("Id"), id}}).toInt();
}

int TWareSet::NextWareId(int id)
{
    // Likewise 0 when there is no later good; with the same Ids, NextWareId(8) is 12 and
    // NextWareId(12) is 0.
    return Database().Scalar(QStringLiteral("select min(Id) from ware where Id>:Id"), {{QStringLiteral("Id"), id}}).toInt();
}

void TWareSet::MoveClass(int fromId, int toId)
{
    TDBParameters params;
    // An Id of 0 or less on either side means no category. A toId of 0 or less sets ClassId to
    // null, and a fromId of 0 or less selects goods whose ClassId is null. So MoveClass(0, 5)
    // files uncategorized goods under category 5.
    QString sql = toId > 0 ? QStringLiteral("update ware set ClassId=:ToId") : QStringLiteral("update ware set ClassId=null");
    if (toId > 0)
        params.append({QStringLiteral("ToId"), toId});
    if (fromId > 0) {
        sql += QStringLiteral(" where ClassId=:FromId");
        params.append({QStringLiteral("FromId"), fromId});
    } else {
        sql += QStringLiteral(" where ClassId is null");
    }
    Database().Execute(sql, params);
    // Refresh runs only while the set is open, so loaded rows show their new category.
    if (Active())
        Refresh();
}

bool TWareSet::ReassignClass(int fromId, int toId)
{
    // Two Ids of 0 or less both mean uncategorized, so -1 and 0 count as the same category, just
    // like equal Ids. The user is told and nothing is changed.
    if (fromId == toId || (fromId <= 0 && toId <= 0)) {
        Prompter().Info(QStringLiteral("两个分类相同, 请重新指定."));
        return false;
    }
    MoveClass(fromId, toId);
    return true;
}

double TWareSet::GetLowestInPrice(int wareId)
{
    // Lowest and highest look at every purchase line of the good, whatever its bill.
    return Money4(Database().Scalar(QStringLiteral("select min(Price) from buydl where WareId=:WareId"), {{QStringLiteral("WareId"), wareId}}));
}

double TWareSet::GetHighestInPrice(int wareId)
{
    return Money4(Database().Scalar(QStringLiteral("select max(Price) from buydl where WareId=:WareId"), {{QStringLiteral("WareId"), wareId}}));
}

double TWareSet::GetLastInPrice(int wareId)
{
    // The last price comes from the purchase with the latest BizDate; on the same date, the larger
    // bill Id wins.
    return Money4(Database().Scalar(QStringLiteral("select d.Price from buydl d, buy m where d.MastId=m.Id and d.WareId=:WareId "
                                                   "order by m.BizDate desc, m.Id desc limit 1"),
                                    {{QStringLiteral("WareId"), wareId}}));
}

double TWareSet::GetAvgInPrice(int wareId)
{
    // A good with no purchase lines gets 0. The average is returned without Money4 rounding.
    const QVariant v = Database().Scalar(QStringLiteral("select avg(Price) from buydl where WareId=:WareId"), {{QStringLiteral("WareId"), wareId}});
    return v.isNull() ? 0.0 : v.toDouble();
}

TWareSet::TPriceStats TWareSet::PriceStats(int wareId)
{
    // Runs four separate queries, in the order the struct fields are initialized.
    return {GetLowestInPrice(wareId), GetHighestInPrice(wareId), GetLastInPrice(wareId), GetAvgInPrice(wareId)};
}

QStringList TWareSet::TPriceStats::Texts() const
{
    // Each value is shown with four decimals.
    return {QString::asprintf("最低进价 %.4f", Lowest), QString::asprintf("最高进价 %.4f", Highest),
            QString::asprintf("最后进价 %.4f", Last), QString::asprintf("平均进价 %.4f", Avg)};
}

// ---------------------------------------------------------------- goods list

TWareList::TWareList(QObject* owner)
    : TRecordList(TListInfo{MasterRight::Ware, MasterReport::Ware, MasterGrid::WareList, MasterGrid::WarePicker,
                            QStringLiteral("货物资料"), true},
                  true, owner)
{
}

int TWareList::ResolveKeyword(const QString& keyword)
{
    // The keyword filter is applied first. An empty keyword, a closed set or no remaining rows
    // returns 0 without moving the cursor.
    KeywordFilter(keyword);
    if (keyword.isEmpty() || !Active() || m_ds->IsEmpty())
        return 0;
    const int code = m_ds->FieldByName(QStringLiteral("Code"))->Index();
    const int barcode = m_ds->FieldByName(QStringLiteral("Barcode"))->Index();
    // Null cells never match; otherwise the code or the barcode must equal the keyword, ignoring
    // case. For keyword "ab12", a row with Code "AB12" counts and one with "AB123" does not.
    auto same = [&keyword](const QVariant& v) { return !v.isNull() && v.toString().compare(keyword, Qt::CaseInsensitive) == 0; };
    int exact = 0, first = -1;
    for (int r = 0; r < m_ds->RecordCount(); ++r)
        if (same(m_ds->ValueAt(r, code)) || same(m_ds->ValueAt(r, barcode))) {
            if (first < 0)
                first = r;
            ++exact;
        }
    // Without an exact hit the first row, not wherever the cursor happened to be.
    m_ds->SetRecNo(first >= 0 ? first : 0);
    // The count of exact hits lets the caller tell apart no match, one match and several.
    return exact;
}

QStringList TWareList::FixedFields() const
{
    // The category and the costing method are chosen from lists in the editor, never typed.
    return {QStringLiteral("ClassId"), QStringLiteral("CataCode"), QStringLiteral("CataName"), QStringLiteral("CostId"),
            QStringLiteral("CostName")};
}

QString TWareList::BatchProblem(const RWare& ware) const
{
    // A name that is empty or only whitespace is a problem. The message ends with a tab, and an
    // empty string means the record passes.
    return ware.Name.trimmed().isEmpty() ? QStringLiteral("品名必须填写\t") : QString();
}

RWare TWareList::NewRecord()
{
    RWare w;
    // The new record inherits the category only when m_newCata has a positive Id and a code that
    // IsPseudo rejects.
    if (m_newCata.Id > 0 && !TreeCode::IsPseudo(m_newCata.Code)) {
        w.ClassId = m_newCata.Id;
        w.CataCode = m_newCata.Code;
        w.CataName = m_newCata.Name;
    }
    return w;
}

QVariantMap TWareList::MirrorValues(const RWare& ware)
{
    // The row shows what the database now joins to it, whatever the editor passed along.
    QVariantMap values = ware.Values();
    // CostName is always replaced from CostingName. The category columns are replaced only when
    // ClassId is positive and a wareclass row is found.
    values.insert(QStringLiteral("CostName"), CostingName(ware.CostId));
    if (ware.ClassId > 0) {
        TQueryRows q = Database().Select(QStringLiteral("select Code, Name from wareclass where Id=:Id"), {{QStringLiteral("Id"), ware.ClassId}});
        if (q.next()) {
            values.insert(QStringLiteral("CataCode"), q.value(0));
            values.insert(QStringLiteral("CataName"), q.value(1));
        }
        // finish releases the query's result before the map is returned.
        q.finish();
    }
    return values;
}

// ---------------------------------------------------------------- categories

TWareCataSet& CataCache()
{
    // The set is built and opened on the first call, then reused for the program's lifetime.
    // Nothing here reopens it, so later category changes appear only if a caller refreshes it.
    static std::unique_ptr<TWareCataSet> cache;
    if (!cache) {
        cache = std::make_unique<TWareCataSet>();
        cache->OpenAll();
    }
    return *cache;
}
