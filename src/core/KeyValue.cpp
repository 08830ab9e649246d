/*
 * Reads and writes settings in two tables: keyvalue, with a loosely typed Value column and typed
 * Vint, Vstr, Vfloat and Vbool columns, and options, with numbered multi-line lists. The free
 * functions query the database on every call, converting Value through ToBool and ToInt and
 * writing it through StoredValue. TKeyValue2 mirrors keyvalue in a record set and updates table
 * and copy together; TPickListSet edits options rows by position and stores them with SaveCurrent
 * or SaveAll; TOptions reads the lists as trimmed lines. Writes update first and insert when no
 * row matched.
 */
#include "KeyValue.h"

#include "data/Database.h"

#include <cmath>
#include <limits>

namespace {
const QString kKeyValueSql = QStringLiteral("select * from keyvalue");
const QString kOptionsSql = QStringLiteral("select * from options order by [Key]");

// The Value column keeps what was stored on SQLite (integer, real or text) and text on
// PostgreSQL, so a stored boolean may come back as 1, "1", "true" or "t".
bool ToBool(const QVariant& v, bool& out)
{
    // Returning false means the value is not a recognised boolean; callers then keep their
    // default.
    if (v.isNull() || !v.isValid())
        return false;
    switch (v.typeId()) {
    case QMetaType::Bool:
        out = v.toBool();
        return true;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        // Any nonzero number is true: 2 gives true, 0.0 gives false.
        out = v.toDouble() != 0;
        return true;
    default:
        break;
    }
    const QString s = v.toString().trimmed().toLower();
    if (s == u"true" || s == u"t" || s == u"yes" || s == u"y") {
        out = true;
        return true;
    }
    if (s == u"false" || s == u"f" || s == u"no" || s == u"n") {
        out = false;
        return true;
    }
    // Numeric text is the last resort: "0" is false, "1.5" is true, and text such as "on" is not
    // recognised.
    bool ok = false;
    const double d = s.toDouble(&ok);
    if (!ok)
        return false;
    out = d != 0;
    return true;
}

bool ToInt(const QVariant& v, int& out)
{
    if (v.isNull() || !v.isValid())
        return false;
    // Traced: "12.0" passes as 12, while "12.5" and "1e10" are rejected and the caller's default
    // is kept.
    double d = 0;
    bool ok = true;
    switch (v.typeId()) {
    case QMetaType::Bool:
        d = v.toBool() ? 1 : 0;
        break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        d = v.toDouble();
        break;
    default:
        d = v.toString().trimmed().toDouble(&ok); // "12", " 12 " and "12.0"
        break;
    }
    // Fractions and numbers beyond int are not settings this program wrote.
    if (!ok || !std::isfinite(d) || d != std::trunc(d) || d < std::numeric_limits<int>::min() || d > std::numeric_limits<int>::max())
        return false;
    out = int(d);
    return true;
}

// What goes into the Value column: booleans as 1/0 so both engines read them back the same
// way; on PostgreSQL the column is text, so everything is bound as text.
QVariant StoredValue(const QVariant& value)
{
    // A null value is stored as NULL, which GetText later returns as an empty text.
    if (value.isNull() || !value.isValid())
        return QVariant();
    QVariant v = value.typeId() == QMetaType::Bool ? QVariant(value.toBool() ? 1 : 0) : value;
    // For example, the integer 5 is bound as "5" on PostgreSQL and as 5 on SQLite.
    if (Database().Engine() == TDbEngine::PostgreSQL && v.typeId() != QMetaType::QString)
        v = v.toString();
    return v;
}
} // namespace

QVariant GetValue(int key)
{
    return Database().Scalar(QStringLiteral("select [Value] from [keyvalue] where [KeyId]=:KeyId1"), {{QStringLiteral("KeyId1"), key}});
}

// A missing or unrecognised value gives def.
bool GetBool(int key, bool def)
{
    bool b = def;
    return ToBool(GetValue(key), b) ? b : def;
}

int GetInt(int key, int def)
{
    int n = def;
    return ToInt(GetValue(key), n) ? n : def;
}

// A null Value gives an empty text rather than the text of a null variant.
QString GetText(int key)
{
    const QVariant v = GetValue(key);
    return v.isNull() ? QString() : v.toString();
}

// Both statements bind the same parameters; StoredValue converts the value once for either path.
void SetValue(int key, const QVariant& value)
{
    TDatabase& db = Database();
    const TDBParameters params{{QStringLiteral("Value"), StoredValue(value)}, {QStringLiteral("KeyId"), key}};
    const bool exists = !db.Scalar(QStringLiteral("select KeyId from keyvalue where KeyId=:KeyId"), {{QStringLiteral("KeyId"), key}}).isNull();
    if (exists)
        db.Execute(QStringLiteral("update keyvalue set [Value]=:Value where KeyId=:KeyId"), params);
    else
        db.Execute(QStringLiteral("insert into keyvalue(KeyId, [Value]) values (:KeyId, :Value)"), params);
}

// Reads the Vint column, which is separate from the Value column used by GetValue and SetValue.
int GetVint(int key, int def)
{
    const QVariant v = Database().Scalar(QStringLiteral("select Vint from keyvalue where KeyId=:Id"), {{QStringLiteral("Id"), key}});
    int n = def;
    return ToInt(v, n) ? n : def;
}

bool SetVint(int key, int value)
{
    TDatabase& db = Database();
    const TDBParameters params{{QStringLiteral("Vint"), value}, {QStringLiteral("KeyId"), key}};
    int n = db.ExecSql(QStringLiteral("update keyvalue set Vint=:Vint where KeyId=:KeyId"), params);
    if (n == 0)
        n = db.ExecSql(QStringLiteral("insert into keyvalue(Vint,KeyId)values(:Vint,:KeyId)"), params);
    // True only when exactly one row changed; several rows with the same KeyId also give false.
    return n == 1;
}

// ---------------------------------------------------------------------------------------------

TKeyValue2::TKeyValue2(QObject* owner) : TRecordSet(owner)
{
    KeyIdFld = AddField(TFieldKind::Integer, QStringLiteral("KeyId"), -1, true, QStringLiteral("KeyId"));
    VintFld = AddField(TFieldKind::Integer, QStringLiteral("Vint"), -1, true, QStringLiteral("Vint"));
    VstrFld = AddField(TFieldKind::Memo, QStringLiteral("Vstr"), -1, true, QStringLiteral("Vstr"));
    VfloatFld = AddField(TFieldKind::Float, QStringLiteral("Vfloat"), -1, true, QStringLiteral("Vfloat"));
    VboolFld = AddField(TFieldKind::Boolean, QStringLiteral("Vbool"), -1, true, QStringLiteral("Vbool"));
}

void TKeyValue2::Reopen() { Open(kKeyValueSql); }

// Leaves the record set's cursor on the row for key, creating a row with only KeyId set when the
// table has none.
void TKeyValue2::Ensure(int key)
{
    if (Active() && m_ds->Locate(QStringLiteral("KeyId"), key))
        return;
    // The local copy may be older than the table (another window or workstation added the row).
    Reopen();
    if (m_ds->Locate(QStringLiteral("KeyId"), key))
        return;
    // Closed before the insert, then reopened so the new row is in the local copy.
    Close();
    Database().Execute(QStringLiteral("insert into keyvalue(KeyId) values (:KeyId)"), {{QStringLiteral("KeyId"), key}});
    Reopen();
    m_ds->Locate(QStringLiteral("KeyId"), key);
}

int TKeyValue2::GetInt(int key)
{
    Ensure(key);
    return VintFld->AsInteger();
}

bool TKeyValue2::GetBool(int key)
{
    Ensure(key);
    return VboolFld->AsBoolean();
}

// Every typed column is written, so setting a boolean also resets Vstr, Vint and Vfloat.
bool TKeyValue2::SetBool(int key, bool value) { return WriteTyped(key, QStringLiteral(""), 0, 0.0, value); }

// Setting an int also stores Vbool as true and clears Vstr and Vfloat.
bool TKeyValue2::SetInt(int key, int value) { return WriteTyped(key, QStringLiteral(""), value, 0.0, true); }

// The table is written first; the local copy is changed only after exactly one row was affected,
// so a failed write leaves the copy untouched.
bool TKeyValue2::WriteTyped(int key, const QString& vstr, int vint, double vfloat, bool vbool)
{
    TDatabase& db = Database();
    const TDBParameters params{{QStringLiteral("Vstr"), vstr},
                               {QStringLiteral("Vint"), vint},
                               {QStringLiteral("Vfloat"), vfloat},
                               {QStringLiteral("Vbool"), vbool},
                               {QStringLiteral("KeyId"), key}};
    int n = db.ExecSql(QStringLiteral("update keyvalue set Vstr=:Vstr, Vint=:Vint, Vfloat=:Vfloat, Vbool=:Vbool where KeyId=:KeyId"), params);
    if (n == 0)
        n = db.ExecSql(QStringLiteral("insert into keyvalue(Vstr, Vint, Vfloat, Vbool, KeyId)values(:Vstr, :Vint, :Vfloat, :Vbool, :KeyId)"),
                       params);
    if (n != 1)
        return false;
    // An unposted edit is cancelled first so EditOrAppend starts from Browse.
    if (m_ds->State() != TDataSetState::Browse && m_ds->Active())
        m_ds->Cancel();
    EditOrAppend(QStringLiteral("KeyId"), key);
    VstrFld->SetValue(vstr);
    VintFld->SetValue(vint);
    VfloatFld->SetValue(vfloat);
    VboolFld->SetValue(vbool);
    m_ds->Post();
    return true;
}

// ---------------------------------------------------------------------------------------------

TPickListSet::TPickListSet(QObject* owner) : TRecordSet(owner)
{
    KeyFld = AddField(TFieldKind::Integer, QStringLiteral("Key"), -1, false, QStringLiteral("Key"));
    LabelFld = AddField(TFieldKind::String, QStringLiteral("Label"), 50, false, QStringLiteral("Label"));
    ListFld = AddField(TFieldKind::Memo, QStringLiteral("List"), -1, true, QStringLiteral("List"));
}

void TPickListSet::OpenAll() { Open(kOptionsSql); }

// index is a position in Key order, not a Key value; an index outside the rows gives an empty
// text.
QString TPickListSet::GetList(int index)
{
    if (!Active())
        OpenAll();
    if (index < 0 || index >= RecordCount())
        return {};
    m_ds->SetRecNo(index);
    return ListFld->AsString();
}

// Negative indexes are ignored; an index past the end grows the table first. Without saveNow the
// text stays in the local copy until SaveCurrent or SaveAll.
void TPickListSet::SetList(int index, const QString& text, bool saveNow)
{
    if (index < 0)
        return;
    if (!Active())
        OpenAll();
    if (index >= RecordCount())
        SetCount(index + 1);
    m_ds->SetRecNo(index);
    m_ds->Edit();
    ListFld->SetValue(text);
    m_ds->Post();
    if (saveNow)
        SaveCurrent();
}

// Stores the current record by its Key; Label is written as a single space in both the table and
// the local copy.
void TPickListSet::SaveCurrent()
{
    TDatabase& db = Database();
    const TDBParameters params{{QStringLiteral("Label"), QStringLiteral(" ")},
                               {QStringLiteral("List"), ListFld->AsString()},
                               {QStringLiteral("Key"), KeyFld->AsInteger()}};
    if (db.ExecSql(QStringLiteral("update options set [Label]=:Label, [List]=:List where [Key]=:Key"), params) == 0)
        db.Execute(QStringLiteral("insert into options([Label], [List], [Key])values(:Label, :List, :Key)"), params);
    m_ds->Edit();
    LabelFld->SetValue(QStringLiteral(" "));
    m_ds->Post();
}

// Does nothing when not open; all rows are stored in one transaction.
void TPickListSet::SaveAll()
{
    if (!Active())
        return;
    TTransaction tr;
    for (int i = 0; i < RecordCount(); ++i) {
        m_ds->SetRecNo(i);
        SaveCurrent();
    }
    tr.Commit();
}

// Only adds rows, never removes them: with keys 0 to 2 and n = 5, keys 3 and 4 are inserted with
// empty lists.
void TPickListSet::SetCount(int n)
{
    if (!Active())
        OpenAll();
    const int missing = n - RecordCount();
    if (missing <= 0)
        return;
    // Lists edited here but not stored yet survive the reopen.
    QHash<int, QVariant> edited;
    for (int i = 0; i < RecordCount(); ++i)
        edited.insert(m_ds->ValueAt(i, KeyFld->Index()).toInt(), m_ds->ValueAt(i, ListFld->Index()));

    TDatabase& db = Database();
    {
        TTransaction tr;
        // An empty table starts at key 0 so that positions and keys agree.
        const QVariant max = db.Scalar(QStringLiteral("select max([Key]) from options"));
        // A non-empty table continues after its highest key, even if earlier keys have gaps.
        int key = max.isNull() ? 0 : max.toInt() + 1;
        for (int i = 0; i < missing; ++i, ++key)
            db.Execute(QStringLiteral("insert into options([Key], [List]) values (:Key, :List)"),
                       {{QStringLiteral("Key"), key}, {QStringLiteral("List"), QStringLiteral("")}});
        tr.Commit();
    }
    OpenAll();
    // Unsaved texts are matched back by Key, not position, since the reopen may reorder or add
    // rows.
    for (int i = 0; i < RecordCount(); ++i) {
        const auto it = edited.constFind(m_ds->ValueAt(i, KeyFld->Index()).toInt());
        if (it != edited.constEnd() && m_ds->ValueAt(i, ListFld->Index()) != it.value())
            m_ds->SetValueAt(i, ListFld->Index(), it.value());
    }
}

// ---------------------------------------------------------------------------------------------

TOptions::TOptions(QObject* owner) : TRecordSet(owner)
{
    KeyFld = AddField(TFieldKind::Integer, QStringLiteral("Key"), -1, false, QStringLiteral("Key"));
    ListFld = AddField(TFieldKind::Memo, QStringLiteral("List"), -1, true, QStringLiteral("List"));
    // Both fields are read-only; this set only reads options.
    KeyFld->ReadOnly = true;
    ListFld->ReadOnly = true;
}

void TOptions::OpenAll() { Open(kOptionsSql); }

// Splits the list at line feeds, trims each line and drops blank ones: "a\r\n\r\n b" gives "a" and
// "b". An index outside the rows gives an empty list.
QStringList TOptions::Lines(int index)
{
    if (!Active())
        OpenAll();
    if (index < 0 || index >= RecordCount())
        return {};
    const QString text = m_ds->ValueAt(index, ListFld->Index()).toString();
    QStringList lines;
    for (const QString& line : text.split(u'\n')) {
        const QString t = line.trimmed(); // also drops the CR of CR LF
        if (!t.isEmpty())
            lines << t;
    }
    return lines;
}
