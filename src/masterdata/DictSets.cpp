/*
 * Describes the simple dictionary tables (employees, warehouses, currencies, bank accounts, sizes
 * and four finance-item tables), provides a generic set that builds its fields from such a
 * description and reads, saves and deletes rows by Id, configures the matching record lists with
 * their batch checks, and provides a bill-type set that looks up signs. Each Definition() builds a
 * function-local static TDictTable on its first call, and each constructor hands that table to
 * TDictSet. SaveValues picks the update or insert statement of a table, and ParamsFor binds only
 * the names that statement mentions.
 */
#include "DictSets.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {
// The Id column is an integer with size -1; sizes passes false to hide it.
TDictColumn IdColumn(bool visible = true) { return {QStringLiteral("Id"), TFieldKind::Integer, -1, visible, QStringLiteral("ID")}; }
// A string column whose field name is the Latin-1 text of name.
TDictColumn Text(const char* name, int size, const QString& label, bool visible = true)
{
    return {QString::fromLatin1(name), TFieldKind::String, size, visible, label};
}
const QString kNoteLabel = QStringLiteral("备注");

// The four finance-item tables share one shape: Id, Name (30) and Note (50), no entries in the
// fifth member, and an unordered select.
TDictTable ItemTable(const QString& table, const QString& label)
{
    return {table,
            QStringLiteral("select * from %1").arg(table),
            QStringLiteral("update %1 set Name=:Name,[Note]=:Note where Id=:Id").arg(table),
            QStringLiteral("insert into %1(Id,Name,[Note])values(:Id,:Name,:Note)").arg(table),
            {},
            {IdColumn(), Text("Name", 30, label), Text("Note", 50, kNoteLabel)}};
}

// Only the parameters a statement names are bound.
TDBParameters ParamsFor(const QString& sql, const QVariantMap& values)
{
    // A colon followed by an identifier; the bracketed [Note] column is not matched, only its
    // :Note placeholder is. The static expression is compiled once.
    static const QRegularExpression placeholder(QStringLiteral(":([A-Za-z_][A-Za-z0-9_]*)"));
    TDBParameters params;
    QStringList seen;
    // Example: "update x set Name=:Name,[Note]=:Note where Id=:Id" yields Name, Note, Id in that
    // order, so the bound order follows the statement text, not the map. A name that repeats, even
    // in another case, is bound once, and map keys the statement does not name are dropped.
    for (auto it = placeholder.globalMatch(sql); it.hasNext();) {
        const QString name = it.next().captured(1);
        if (seen.contains(name, Qt::CaseInsensitive))
            continue;
        seen << name;
        // Stays a null QVariant when no key matches, so a missing value is bound as null. When
        // several keys differ only in case, the last one in the map's key order wins.
        QVariant value;
        for (auto v = values.constBegin(); v != values.constEnd(); ++v)
            if (v.key().compare(name, Qt::CaseInsensitive) == 0)
                value = v.value();
        params.append({name, value});
    }
    return params;
}
} // namespace

// ---------------------------------------------------------------- definitions

const TDictTable& TEmployeeSet::Definition()
{
    // Listed by Name; Note is a hidden Memo column, unlike the 50-character Note of the other
    // tables.
    static const TDictTable t{QStringLiteral("employee"),
                              QStringLiteral("select * from employee order by Name"),
                              QStringLiteral("update employee set Name=:Name,Sex=:Sex,Tel=:Tel,Addr=:Addr,[Note]=:Note where Id=:Id"),
                              QStringLiteral("insert into employee(Id,Name,Sex,Tel,Addr,[Note])values(:Id,:Name,:Sex,:Tel,:Addr,:Note)"),
                              {},
                              {IdColumn(), Text("Name", 30, QStringLiteral("姓名")), Text("Sex", 2, QStringLiteral("性别")),
                               Text("Tel", 30, QStringLiteral("联系电话")), Text("Addr", 50, QStringLiteral("联系地址")),
                               {QStringLiteral("Note"), TFieldKind::Memo, -1, false, kNoteLabel}}};
    return t;
}

const TDictTable& THouseSetBase::Definition()
{
    static const TDictTable t{QStringLiteral("warehouse"),
                              QStringLiteral("select * from warehouse"),
                              QStringLiteral("update warehouse set Name=:Name,Mgr=:Mgr,Tel=:Tel,Addr=:Addr,[Note]=:Note where Id=:Id"),
                              QStringLiteral("insert into warehouse(Id,Name,Mgr,Tel,Addr,[Note])values(:Id,:Name,:Mgr,:Tel,:Addr,:Note)"),
                              {QStringLiteral("Name"), QStringLiteral("Tel")},
                              {IdColumn(), Text("Name", 20, QStringLiteral("名称")), Text("Mgr", 30, QStringLiteral("负责人")),
                               Text("Tel", 50, QStringLiteral("电话")), Text("Addr", 50, QStringLiteral("地址")),
                               Text("Note", 50, kNoteLabel)}};
    return t;
}

const TDictTable& TBizhongSet::Definition()
{
    // The insert names Id last; because ParamsFor follows the statement, Id is also bound last.
    static const TDictTable t{QStringLiteral("bizhong"),
                              QStringLiteral("select * from bizhong"),
                              QStringLiteral("update bizhong set Name=:Name,Rate=:Rate where Id=:Id"),
                              QStringLiteral("insert into bizhong(Name,Rate,Id)values(:Name,:Rate,:Id)"),
                              {QStringLiteral("Name")},
                              {IdColumn(), Text("Name", 30, QStringLiteral("币种")),
                               {QStringLiteral("Rate"), TFieldKind::Float, -1, true, QStringLiteral("汇率")}}};
    return t;
}

const TDictTable& TBankSet::Definition()
{
    static const TDictTable t{QStringLiteral("fn_bank"),
                              QStringLiteral("select * from fn_bank"),
                              QStringLiteral("update fn_bank set Name=:Name,Balance=:Balance,[Note]=:Note where Id=:Id"),
                              QStringLiteral("insert into fn_bank(Id,Name,Balance,[Note])values(:Id,:Name,:Balance,:Note)"),
                              {},
                              {IdColumn(), Text("Name", 30, QStringLiteral("帐户名称")),
                               {QStringLiteral("Balance"), TFieldKind::Currency, -1, true, QStringLiteral("初始余额")},
                               Text("Note", 50, kNoteLabel)}};
    return t;
}

const TDictTable& TSizeSet::Definition()
{
    // Listed by Id, with the Id column hidden.
    static const TDictTable t{QStringLiteral("sizes"),
                              QStringLiteral("select * from sizes order by Id"),
                              QStringLiteral("update sizes set Name=:Name,[Note]=:Note where Id=:Id"),
                              QStringLiteral("insert into sizes(Name,[Note],Id)values(:Name,:Note,:Id)"),
                              {},
                              {IdColumn(false), Text("Name", 30, QStringLiteral("名称")), Text("Note", 50, kNoteLabel)}};
    return t;
}

const TDictTable& TShldinItemSet::Definition()
{
    // Built once on first use, then the same object is returned on every call.
    static const TDictTable t = ItemTable(QStringLiteral("fn_shouldin_item"), QStringLiteral("应收项目"));
    return t;
}

const TDictTable& TShldoutItemSet::Definition()
{
    static const TDictTable t = ItemTable(QStringLiteral("fn_shouldout_item"), QStringLiteral("应付项目"));
    return t;
}

const TDictTable& TIncomeItemSet::Definition()
{
    static const TDictTable t = ItemTable(QStringLiteral("fn_income_item"), QStringLiteral("其它收入项目"));
    return t;
}

const TDictTable& TOutlayItemSet::Definition()
{
    static const TDictTable t = ItemTable(QStringLiteral("fn_outlay_item"), QStringLiteral("其它支出项目"));
    return t;
}

TEmployeeSet::TEmployeeSet(QObject* owner) : TDictSet(Definition(), owner) {}
THouseSetBase::THouseSetBase(QObject* owner) : TDictSet(Definition(), owner) {}
TBizhongSet::TBizhongSet(QObject* owner) : TDictSet(Definition(), owner) {}
TBankSet::TBankSet(QObject* owner) : TDictSet(Definition(), owner) {}
TSizeSet::TSizeSet(QObject* owner) : TDictSet(Definition(), owner) {}
TShldinItemSet::TShldinItemSet(QObject* owner) : TDictSet(Definition(), owner) {}
TShldoutItemSet::TShldoutItemSet(QObject* owner) : TDictSet(Definition(), owner) {}
TIncomeItemSet::TIncomeItemSet(QObject* owner) : TDictSet(Definition(), owner) {}
TOutlayItemSet::TOutlayItemSet(QObject* owner) : TDictSet(Definition(), owner) {}

// ---------------------------------------------------------------- the generic set

TDictSet::TDictSet(const TDictTable& table, QObject* owner) : TMasterSet(owner), m_table(table)
{
    // Fields are added in Columns order, so field indexes follow the definition.
    for (const TDictColumn& c : table.Columns)
        AddField(c.Kind, c.Name, c.Size, c.Visible, c.Label);
}

void TDictSet::OpenAll() { Open(m_table.OpenSql); }

// The condition Id=-1 opens the set with its fields and, as long as no row has Id -1, without
// rows.
void TDictSet::OpenEmpty() { Open(QStringLiteral("select * from %1 where Id=-1").arg(m_table.Table)); }

bool TDictSet::LoadById(int id)
{
    // True only when Open reports exactly 1.
    return Open(QStringLiteral("select * from %1 where Id=:Id").arg(m_table.Table), {{QStringLiteral("Id"), id}}) == 1;
}

bool TDictSet::FindOpenRow(int id, QVariantMap& values) const
{
    // A closed dataset leaves values untouched and returns false.
    if (!m_ds->Active())
        return false;
    const int idCol = m_ds->FieldByName(QStringLiteral("Id"))->Index();
    for (int r = 0; r < m_ds->RecordCount(); ++r) {
        // A null Id is skipped so it cannot match id 0, since toInt() of null gives 0. The scan is
        // linear and does not move the cursor.
        if (m_ds->ValueAt(r, idCol).isNull() || m_ds->ValueAt(r, idCol).toInt() != id)
            continue;
        // Cleared only on a hit, so on a miss the caller's map keeps what it had.
        values.clear();
        for (const TField* f : m_ds->Fields())
            values.insert(f->FieldName(), m_ds->ValueAt(r, f->Index()));
        return true;
    }
    return false;
}

void TDictSet::WriteCurrent(const QVariantMap& values)
{
    // The values are written between Edit and Post on the current row; without Edit the writes
    // would not belong to an edit of that row.
    m_ds->Edit();
    WriteRowValues(m_ds, values);
    m_ds->Post();
}

bool TDictSet::SaveValues(const TDictTable& table, int& id, const QVariantMap& values)
{
    TDatabase& db = Database();
    // A copy, so inserting Id does not change the caller's map.
    QVariantMap v = values;
    // An id above 0 updates and succeeds only when exactly one row is touched, so an Id that is
    // absent from the table returns false. An id of 0 or below inserts: with NewId giving 12, Id
    // is bound as 12 and id becomes 12 only if the insert touches one row; otherwise id keeps its
    // old value.
    if (id > 0) {
        v.insert(QStringLiteral("Id"), id);
        return db.ExecSql(table.UpdateSql, ParamsFor(table.UpdateSql, v)) == 1;
    }
    const int newId = db.NewId(table.Table);
    v.insert(QStringLiteral("Id"), newId);
    const bool ok = db.ExecSql(table.InsertSql, ParamsFor(table.InsertSql, v)) == 1;
    if (ok)
        id = newId;
    return ok;
}

bool TDictSet::DeleteId(const TDictTable& table, int id)
{
    // True only when exactly one row is deleted.
    return Database().ExecSql(QStringLiteral("delete from %1 where Id=:Id").arg(table.Table), {{QStringLiteral("Id"), id}}) == 1;
}

bool TDictSet::FindValues(const TDictTable& table, int id, QVariantMap& values)
{
    TQueryRows q = Database().Select(QStringLiteral("select * from %1 where Id=:Id").arg(table.Table), {{QStringLiteral("Id"), id}});
    int rows = 0;
    QVariantMap found;
    // The loop stops at the second row, so zero or several matches return false and leave values
    // as they were; found holds the first row's columns only.
    while (q.next()) {
        if (++rows > 1)
            break;
        const QSqlRecord rec = q.record();
        for (int i = 0; i < rec.count(); ++i)
            found.insert(rec.fieldName(i), q.value(i));
    }
    // The query is finished before returning on either path.
    q.finish();
    if (rows != 1)
        return false;
    values = found;
    return true;
}

bool THouseSet::FindHouse(int id, RHouse& house) const
{
    QVariantMap values;
    if (!FindOpenRow(id, values))
        return false;
    // The row map is wrapped in TMapRow so RHouse::Read can take the fields by name.
    house = RHouse::Read(TMapRow(values));
    return true;
}

// ---------------------------------------------------------------- lists

TEmployeeList::TEmployeeList(QObject* owner)
    : TRecordList(TListInfo{MasterRight::Employee, MasterReport::Employee, MasterGrid::EmpList, MasterGrid::EmployeePicker,
                            QStringLiteral("员工"), false},
                  true, owner)
{
}

// An empty string means the row passes. The name is checked after trimming, while Sex must equal 男
// or 女 exactly, without trimming.
QString TEmployeeList::BatchProblem(const REmployee& e) const
{
    if (e.Name.trimmed().isEmpty())
        return QStringLiteral("姓名不能为空");
    if (e.Sex != QStringLiteral("男") && e.Sex != QStringLiteral("女"))
        return QStringLiteral("性别只能是\"男\"或\"女\".");
    return QString();
}

THouseList::THouseList(QObject* owner)
    : TRecordList(TListInfo{MasterRight::House, MasterReport::House, MasterGrid::HouseList, MasterGrid::HouseList,
                            QStringLiteral("仓库或店铺"), true},
                  true, owner)
{
}

// The House right is checked again before every save; both records are ignored.
void THouseList::BeforeSave(RHouse&, const RHouse&) { CheckRight(MasterRight::House); }

TBizhongList::TBizhongList(QObject* owner)
    : TRecordList(TListInfo{MasterRight::Bizhong, MasterReport::Bizhong, MasterGrid::BizhongList, MasterGrid::BizhongList,
                            QStringLiteral("币种"), true},
                  false, owner)
{
}

// Written as !(Rate > 0), the test rejects zero, negative values and NaN.
QString TBizhongList::BatchProblem(const RBizhong& b) const
{
    if (b.Name.trimmed().isEmpty())
        return QStringLiteral("名称不能为空");
    // Every amount in this currency is multiplied by the rate.
    if (!(b.Rate > 0))
        return QStringLiteral("汇率必须大于0.");
    return QString();
}

TBankList::TBankList(QObject* owner)
    : TRecordList(TListInfo{MasterRight::Bank, MasterReport::Bank, MasterGrid::BankList, MasterGrid::BankPicker,
                            QStringLiteral("现金银行"), false},
                  false, owner)
{
}

TSizeList::TSizeList(QObject* owner)
    : TRecordList(TListInfo{MasterRight::Size, MasterReport::Size, MasterGrid::SizeList, MasterGrid::SizeList,
                            QStringLiteral("尺码"), false},
                  false, owner)
{
}

namespace {
// The four finance-item lists share rights, report and grids; only the caption differs.
TListInfo FnItemInfo(const QString& caption)
{
    return {MasterRight::FnItem, MasterReport::FnItem, MasterGrid::FnItemList, MasterGrid::FnItemPicker, caption, false};
}
} // namespace

TShldinItemList::TShldinItemList(QObject* owner) : TRecordList(FnItemInfo(QStringLiteral("应收项目")), false, owner) {}
TShldoutItemList::TShldoutItemList(QObject* owner) : TRecordList(FnItemInfo(QStringLiteral("应付项目")), false, owner) {}
TIncomeItemList::TIncomeItemList(QObject* owner) : TRecordList(FnItemInfo(QStringLiteral("其他收入项目")), false, owner) {}
TOutlayItemList::TOutlayItemList(QObject* owner) : TRecordList(FnItemInfo(QStringLiteral("其他支出项目")), false, owner) {}

// ---------------------------------------------------------------- bill types

TBillSignSet::TBillSignSet(const QString& table, QObject* owner) : TQuerySet(owner), m_table(table)
{
    // Id and Sign are hidden; only Name, captioned 入库类别, is visible.
    IdFld = AddField(TFieldKind::Integer, QStringLiteral("Id"), -1, false, QStringLiteral("ID"));
    NameFld = AddField(TFieldKind::String, QStringLiteral("Name"), 20, true, QStringLiteral("入库类别"));
    SignFld = AddField(TFieldKind::Integer, QStringLiteral("Sign"), -1, false, QStringLiteral("Sign"));
}

void TBillSignSet::OpenAll() { Open(QStringLiteral("select * from %1 order by Id").arg(m_table)); }

// The Sign of the first row whose Id equals typeId, and 1 when the set is not open or no row
// matches. Example: with rows (1, -1) and (2, 1), SignOf(1) is -1 and SignOf(9) is 1. A null Id
// reads as 0 and can match typeId 0.
int TBillSignSet::SignOf(int typeId) const
{
    if (!m_ds->Active())
        return 1;
    for (int r = 0; r < m_ds->RecordCount(); ++r)
        if (m_ds->ValueAt(r, IdFld->Index()).toInt() == typeId)
            return m_ds->ValueAt(r, SignFld->Index()).toInt();
    return 1;
}
