/*
 * Loads, edits, saves and deletes supplier and client rows, and wraps them in record lists.
 * TPartnerSet declares the columns both kinds share. TSupplierSet reads the Supplier table
 * directly, while TClientSet reads client rows left-joined to districts, so each row also carries
 * its district's code and name. The static Save methods build one shared parameter list and send
 * it through SavePartner, which picks update or insert by the record's Id. The list classes adjust
 * a record before it is saved and rebuild its joined columns afterwards.
 */
#include "PartnerSet.h"

#include <QSqlQuery>

namespace {
// The left join keeps clients without a district, whose DistCode and DistName then come back null.
// DistId repeats c.DistrictId under a second name. Callers append their where clause directly
// after the join.
const QString kClientSelect = QStringLiteral(
    "select c.*, d.Code as DistCode, d.Name as DistName, c.DistrictId as DistId from client c "
    "left join districts d on d.Id=c.DistrictId");

// The parameters both partner tables share.
TDBParameters PartnerParams(const RSupplier& s)
{
    // The parameter names must match the placeholders in kPartnerUpdate and kPartnerInsertValues,
    // because SavePartner binds by name. The Lawman parameter is taken from the LawMan member.
    return {{QStringLiteral("Name"), s.Name},   {QStringLiteral("LookId"), s.LookId},   {QStringLiteral("TaxId"), s.TaxId},
            {QStringLiteral("Lawman"), s.LawMan}, {QStringLiteral("Bank"), s.Bank},    {QStringLiteral("BankId"), s.BankId},
            {QStringLiteral("Linkman"), s.Linkman}, {QStringLiteral("Tel"), s.Tel},    {QStringLiteral("Fax"), s.Fax},
            {QStringLiteral("Addr"), s.Addr},     {QStringLiteral("Zip"), s.Zip},      {QStringLiteral("Url"), s.Url},
            {QStringLiteral("Email"), s.Email},   {QStringLiteral("Note"), s.Note}};
}

// The columns here and the values below must stay in the same order, because the insert pairs them
// by position. Note is bracketed in the SQL text.
const QString kPartnerInsertColumns = QStringLiteral("Name,LookId,TaxId,Lawman,Bank,BankId,Linkman,Tel,Fax,Addr,Zip,Url,Email,[Note]");
const QString kPartnerInsertValues = QStringLiteral(":Name,:LookId,:TaxId,:Lawman,:Bank,:BankId,:Linkman,:Tel,:Fax,:Addr,:Zip,:Url,:Email,:Note");
// Any extra assignment a caller adds must begin with a comma, as SaveClient's
// ",DistrictId=:DistrictId" does, because it is appended after the last assignment here.
const QString kPartnerUpdate = QStringLiteral(
    "Name=:Name,LookId=:LookId,TaxId=:TaxId,Lawman=:Lawman,Bank=:Bank,BankId=:BankId,Linkman=:Linkman,Tel=:Tel,"
    "Fax=:Fax,Addr=:Addr,Zip=:Zip,Url=:Url,Email=:Email,[Note]=:Note");

// Update by Id, or insert with max(Id)+1; the new Id reaches the record only on success.
bool SavePartner(const QString& table, int& id, TDBParameters params, const QString& extraUpdate = {},
                 const QString& extraColumns = {}, const QString& extraValues = {})
{
    TDatabase& db = Database();
    // An Id above zero means a stored row. Success needs exactly one row changed, so an Id with no
    // row returns false instead of inserting.
    if (id > 0) {
        params.append({QStringLiteral("Id"), id});
        return db.ExecSql(QStringLiteral("update %1 set %2%3 where Id=:Id").arg(table, kPartnerUpdate, extraUpdate), params) == 1;
    }
    const int newId = db.NewId(table);
    params.append({QStringLiteral("Id"), newId});
    const bool ok = db.ExecSql(QStringLiteral("insert into %1(Id,%2%3)values(:Id,%4%5)")
                                   .arg(table, kPartnerInsertColumns, extraColumns, kPartnerInsertValues, extraValues),
                               params) == 1;
    // The id is written only when the insert hits one row. A failed record keeps its Id of 0 or
    // less, so saving it again retries an insert rather than updating a row that was never
    // written.
    if (ok)
        id = newId;
    return ok;
}

// Every stored district code ends with a dot, so "1.2." takes in 1.2.7. but never 1.20.
QString CodePrefix(const QString& code) { return code.isEmpty() || code.endsWith(u'.') ? code : code + u'.'; }
} // namespace

// ---------------------------------------------------------------- shared columns

TPartnerSet::TPartnerSet(const QString& nameLabel, QObject* owner) : TMasterSet(owner)
{
    // Each field name matches a column of both tables, so either query fills the same field
    // objects. Only the Name caption differs, and it comes from nameLabel.
    IdFld = AddField(TFieldKind::Integer, QStringLiteral("Id"), -1, true, QStringLiteral("ID"));
    LookIdFld = AddField(TFieldKind::String, QStringLiteral("LookId"), 20, true, QStringLiteral("助查码"));
    NameFld = AddField(TFieldKind::String, QStringLiteral("Name"), 50, true, nameLabel);
    LinkmanFld = AddField(TFieldKind::String, QStringLiteral("Linkman"), 30, true, QStringLiteral("联系人"));
    TelFld = AddField(TFieldKind::String, QStringLiteral("Tel"), 50, true, QStringLiteral("联系电话"));
    FaxFld = AddField(TFieldKind::String, QStringLiteral("Fax"), 50, true, QStringLiteral("传真号码"));
    AddrFld = AddField(TFieldKind::String, QStringLiteral("Addr"), 50, true, QStringLiteral("联系地址"));
    ZipFld = AddField(TFieldKind::String, QStringLiteral("Zip"), 6, true, QStringLiteral("邮编"));
    UrlFld = AddField(TFieldKind::String, QStringLiteral("Url"), 50, true, QStringLiteral("网址"));
    EmailFld = AddField(TFieldKind::String, QStringLiteral("Email"), 50, true, QStringLiteral("电子信箱"));
    LawmanFld = AddField(TFieldKind::String, QStringLiteral("Lawman"), 20, true, QStringLiteral("法人代表"));
    TaxIdFld = AddField(TFieldKind::String, QStringLiteral("TaxId"), 30, true, QStringLiteral("税号"));
    BankFld = AddField(TFieldKind::String, QStringLiteral("Bank"), 50, true, QStringLiteral("开户银行"));
    BankIdFld = AddField(TFieldKind::String, QStringLiteral("BankId"), 30, true, QStringLiteral("银行帐号"));
    NoteFld = AddField(TFieldKind::Memo, QStringLiteral("Note"), -1, false, QStringLiteral("备注"));
}

QStringList TPartnerSet::QuickFields() const
{
    return {QStringLiteral("Name"),   QStringLiteral("Tel"),     QStringLiteral("LookId"), QStringLiteral("TaxId"),
            QStringLiteral("BankId"), QStringLiteral("Linkman"), QStringLiteral("Fax")};
}

// ---------------------------------------------------------------- suppliers

TSupplierSet::TSupplierSet(QObject* owner) : TPartnerSet(QStringLiteral("供应商名称"), owner) {}

void TSupplierSet::OpenAll() { Open(QStringLiteral("select * from Supplier")); }

// No row has Id -1, so the set opens with its columns but no rows.
void TSupplierSet::OpenEmpty() { Open(QStringLiteral("select * from Supplier where Id=-1")); }

bool TSupplierSet::LoadById(int id)
{
    // Returns true only for exactly one row; a missing Id opens an empty set and returns false.
    return Open(QStringLiteral("select * from Supplier where Id=:Id"), {{QStringLiteral("Id"), id}}) == 1;
}

// Reads the row at the dataset's cursor, so the caller must have positioned it first.
RSupplier TSupplierSet::AsData() const { return RSupplier::Read(TDataSetRow(m_ds)); }

void TSupplierSet::SetAsData(const RSupplier& s)
{
    // The current row is put in edit mode, overwritten from the record's values by column name,
    // and posted.
    m_ds->Edit();
    WriteRowValues(m_ds, s.Values());
    m_ds->Post();
}

bool TSupplierSet::FindSupplier(int id, RSupplier& s)
{
    // A throwaway set leaves the caller's sets and their cursors untouched. On failure s is left
    // as it was.
    TSupplierSet set;
    if (!set.LoadById(id))
        return false;
    s = set.AsData();
    return true;
}

// Suppliers need no column beyond the shared ones, so no extra SQL fragments are passed.
bool TSupplierSet::SaveSupplier(RSupplier& s) { return SavePartner(QStringLiteral("Supplier"), s.Id, PartnerParams(s)); }

bool TSupplierSet::DeleteSupplier(int id)
{
    // Returns false when no row has this Id, as well as when the statement fails.
    return Database().ExecSql(QStringLiteral("delete from Supplier where Id=:Id"), {{QStringLiteral("Id"), id}}) == 1;
}

// ---------------------------------------------------------------- clients

TClientSet::TClientSet(QObject* owner) : TPartnerSet(QStringLiteral("客户名称"), owner)
{
    // DistrictId is the stored column and DistId the same value through the join alias. DistCode
    // is what NarrowByDistrict filters on, and DistName is the column shown.
    DistrictIdFld = AddField(TFieldKind::Integer, QStringLiteral("DistrictId"), -1, false, QStringLiteral("DistrictId"));
    DistIdFld = AddField(TFieldKind::Integer, QStringLiteral("DistId"), -1, false, QStringLiteral("DistId"));
    DistCodeFld = AddField(TFieldKind::String, QStringLiteral("DistCode"), 50, false, QStringLiteral("DistCode"));
    DistNameFld = AddField(TFieldKind::String, QStringLiteral("DistName"), 50, true, QStringLiteral("区域"));
}

void TClientSet::OpenAll() { Open(kClientSelect); }

// No client has Id -1, which gives an empty set that still has the joined columns.
void TClientSet::OpenEmpty() { Open(kClientSelect + QStringLiteral("  where c.Id=-1")); }

bool TClientSet::LoadById(int id)
{
    // The c. prefix is needed because the districts table in the join has its own Id column.
    return Open(kClientSelect + QStringLiteral("  where c.Id=:Id"), {{QStringLiteral("Id"), id}}) == 1;
}

RClient TClientSet::AsData() const { return RClient::Read(TDataSetRow(m_ds)); }

void TClientSet::SetAsData(const RClient& c)
{
    m_ds->Edit();
    WriteRowValues(m_ds, c.Values());
    m_ds->Post();
}

// Narrowing uses slot 0 and compares DistCode by prefix. For code "1.2", CodePrefix gives "1.2.",
// which keeps 1.2. and 1.2.7. but not 1.20. An empty code is passed through unchanged.
void TClientSet::NarrowByDistrict(const QString& code) { SetNarrow(0, TNarrowCond::StartingWith(QStringLiteral("DistCode"), CodePrefix(code))); }

bool TClientSet::FindClient(int id, RClient& c)
{
    TClientSet set;
    if (!set.LoadById(id))
        return false;
    c = set.AsData();
    return true;
}

bool TClientSet::SaveClient(RClient& c)
{
    // The client's DistrictId is added to the shared parameters. NullableId turns an Id of 0 or
    // less into NULL.
    TDBParameters params = PartnerParams(c);
    params.append({QStringLiteral("DistrictId"), NullableId(c.DistrictId)});
    // The three fragments add DistrictId to the update assignments, the insert columns and the
    // insert values respectively, each led by a comma.
    return SavePartner(QStringLiteral("client"), c.Id, params, QStringLiteral(",DistrictId=:DistrictId"), QStringLiteral(",DistrictId"),
                       QStringLiteral(",:DistrictId"));
}

bool TClientSet::DeleteClient(int id)
{
    // As with suppliers, returns false when no client row has this Id.
    return Database().ExecSql(QStringLiteral("delete from client where Id=:Id"), {{QStringLiteral("Id"), id}}) == 1;
}

// ---------------------------------------------------------------- lists

TSupplierList::TSupplierList(QObject* owner)
    : TRecordList(TListInfo{MasterRight::Supplier, MasterReport::Supplier, MasterGrid::SupplierList, MasterGrid::SupplierPicker,
                            QStringLiteral("供货商"), true},
                  true, owner)
{
}

// Applies only to an existing record saved under its own Id. There a blank LawMan takes the
// original's value, so Id 7 saved with an empty value keeps what record 7 held. A new record (Id 0
// or less) keeps its blank.
void TSupplierList::BeforeSave(RSupplier& s, const RSupplier& original)
{
    if (s.Id > 0 && s.Id == original.Id && s.LawMan.isEmpty())
        s.LawMan = original.LawMan;
}

TClientList::TClientList(QObject* owner)
    : TRecordList(TListInfo{MasterRight::Client, MasterReport::Client, MasterGrid::ClientList, MasterGrid::ClientPicker,
                            QStringLiteral("客户资料"), true},
                  true, owner)
{
}

void TClientList::BeforeSave(RClient& c, const RClient& original)
{
    // The same rule as for suppliers, under the same Id conditions.
    if (c.Id > 0 && c.Id == original.Id && c.LawMan.isEmpty())
        c.LawMan = original.LawMan;
}

// Rebuilds DistCode and DistName from the districts table, because the saved record holds only
// DistrictId. With a DistrictId of 0 or less, or one with no district row, whatever c.Values()
// held for those columns stays.
QVariantMap TClientList::MirrorValues(const RClient& c)
{
    QVariantMap values = c.Values();
    if (c.DistrictId > 0) {
        TQueryRows q = Database().Select(QStringLiteral("select Code, Name from districts where Id=:Id"), {{QStringLiteral("Id"), c.DistrictId}});
        if (q.next()) {
            values.insert(QStringLiteral("DistCode"), q.value(0));
            values.insert(QStringLiteral("DistName"), q.value(1));
        }
        // finish releases the query's result before the map is returned.
        q.finish();
    }
    return values;
}
