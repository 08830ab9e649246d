/*
 * Reads select results into local TDataSet copies. Load runs the statement and copies every row
 * raw. It then matches result columns to the fields declared by AddField, by name. Columns with no
 * field become hidden fields, whose kind comes from the driver type, SQLite's declared column type
 * or the values themselves. m_declared marks where the declared fields end, so each load first
 * drops the previous query's hidden fields. Refresh reloads on the stored text and parameters.
 * In-memory client sets, condition rows and a per-thread scratch set are built on the same
 * TDataSet.
 */
#include "RecordSet.h"

#include "Errors.h"
#include "Prompter.h"

#include <QSqlRecord>
#include <QSqlField>
#include <QSqlResult>
#include <QHash>
#include <QRegularExpression>

#include <sqlite3.h>

namespace {
// Integer types not listed here, and times, become Variant.
TFieldKind KindOf(QMetaType::Type t)
{
    switch (t) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::Long:
        return TFieldKind::Integer;
    case QMetaType::Double:
    case QMetaType::Float:
        return TFieldKind::Float;
    case QMetaType::Bool:
        return TFieldKind::Boolean;
    case QMetaType::QDate:
        return TFieldKind::Date;
    case QMetaType::QDateTime:
        return TFieldKind::DateTime;
    case QMetaType::QByteArray:
        return TFieldKind::Blob;
    case QMetaType::QString:
        return TFieldKind::WideString;
    default:
        return TFieldKind::Variant;
    }
}

// SQLite reports only its storage classes: dates come as text and a computed column takes
// the type of its first row's value. The declared column types say what is meant; they are
// empty for computed columns.
QStringList SqliteDeclaredTypes(const QSqlQuery& q, int columns)
{
    const QSqlResult* result = q.result();
    const QVariant h = result ? result->handle() : QVariant();
    // Only the SQLite driver exposes a handle of this type name; for any other driver the list is
    // empty and Load keeps the driver-reported kind.
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3_stmt*") != 0)
        return {};
    sqlite3_stmt* stmt = *static_cast<sqlite3_stmt* const*>(h.constData());
    if (!stmt)
        return {};
    QStringList out;
    for (int i = 0; i < columns; ++i)
        out << QString::fromUtf8(sqlite3_column_decltype(stmt, i)).trimmed().toLower();
    return out;
}

// The kind that holds every value of a computed column. Text that is all dates (SQLite's
// max(BizDate)) is read as dates, as PostgreSQL hands them over.
TFieldKind KindOfValues(const std::vector<QVector<QVariant>>& rows, int column)
{
    static const QRegularExpression dateText(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    static const QRegularExpression dateTimeText(QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}$"));
    // Each flag starts true and is cleared by any non-null value that does not fit; nulls are
    // skipped. Example: the values 3 and 2.5 clear ints but keep numbers, giving Float; an
    // all-null column gives Variant.
    bool any = false, ints = true, numbers = true, texts = true, dates = true, dateTimes = true;
    for (const auto& row : rows) {
        const QVariant& v = row[column];
        if (v.isNull())
            continue;
        any = true;
        const int t = v.typeId();
        const bool isInt = t == QMetaType::LongLong || t == QMetaType::Int || t == QMetaType::ULongLong || t == QMetaType::UInt;
        ints = ints && isInt;
        numbers = numbers && (isInt || t == QMetaType::Double);
        texts = texts && t == QMetaType::QString;
        // The date checks run only while every value so far was text; once a non-text value is
        // seen the result is Variant unless all values were numbers.
        if (texts) {
            const QString s = v.toString();
            const bool valid = VariantToDateTime(s).isValid();
            dates = dates && valid && dateText.match(s).hasMatch();
            dateTimes = dateTimes && valid && dateTimeText.match(s).hasMatch();
        }
    }
    if (!any)
        return TFieldKind::Variant;
    if (ints)
        return TFieldKind::Integer;
    if (numbers)
        return TFieldKind::Float;
    if (!texts)
        return TFieldKind::Variant;
    // A column mixing date-only and date-time text clears both flags and stays WideString.
    return dates ? TFieldKind::Date : dateTimes ? TFieldKind::DateTime : TFieldKind::WideString;
}
} // namespace

double SumDataSetField(TDataSet* ds, TField* field)
{
    // Nulls add nothing; an inactive or empty set sums to 0.
    if (!ds->Active() || ds->IsEmpty())
        return 0;
    double sum = 0;
    const int col = field->Index();
    for (int r = 0; r < ds->RecordCount(); ++r) {
        const QVariant v = ds->ValueAt(r, col);
        if (!v.isNull())
            sum += v.toDouble();
    }
    return sum;
}

TRecordSet::TRecordSet(QObject* owner) : QObject(owner), m_ds(new TDataSet(this)) {}

TRecordSet::~TRecordSet() = default;

TField* TRecordSet::AddField(TFieldKind kind, const QString& name, int size, bool visible, const QString& label)
{
    // Dropping the hidden fields first puts the new field right after the declared ones;
    // m_declared then counts it.
    m_ds->TruncateFields(m_declared);
    TField* f = m_ds->AddField(kind, name, size >= 0 ? size : 0, visible, label);
    m_declared = m_ds->FieldCount();
    if (m_defaultWidth > 0)
        f->DisplayWidth = m_defaultWidth;
    return f;
}

int TRecordSet::Load(const QString& sql, const TDBParameters& params)
{
    TDatabase& db = Database();
    m_ds->Close();
    m_ds->TruncateFields(m_declared);
    m_sql = sql;
    m_params = params;
    TQueryRows q;
    try {
        q = db.Select(sql, params);
    } catch (const EDatabaseError& e) {
        QString message = e.Message();
        // The text from the last "\r\n" plus the statement onward is cut, so the box does not show
        // the SQL twice; the caller gets EAbort with that message.
        const qsizetype cut = message.lastIndexOf(QStringLiteral("\r\n") + sql);
        if (cut >= 0)
            message.truncate(cut);
        Prompter().Info(QStringLiteral("SQL语句错误,原文如下:\r\n") + sql + QStringLiteral("\r\n\r\n错误提示:\r\n") + message);
        throw EAbort(message);
    }

    const QSqlRecord rec = q.record();
    const int n = rec.count();
    const QStringList declared = SqliteDeclaredTypes(q.Query(), n);
    std::vector<QVector<QVariant>> raw;
    // Every row is copied before any field is added, because a computed column's kind depends on
    // all of its values.
    while (q.next()) {
        QVector<QVariant> row(n);
        for (int i = 0; i < n; ++i)
            row[i] = q.value(i);
        raw.push_back(std::move(row));
    }
    q.finish();

    // Map result columns to declared fields by name; undeclared columns become hidden fields
    // so that FieldByName finds them.
    QVector<int> target(n, -1);
    for (int i = 0; i < n; ++i) {
        const QString name = rec.fieldName(i);
        TField* f = m_ds->FindField(name);
        if (!f) {
            // The driver's kind is the default; SQLite's declared types override it, and an empty
            // declared type falls back to scanning the values.
            TFieldKind kind = KindOf(QMetaType::Type(rec.field(i).metaType().id()));
            if (!declared.isEmpty()) {
                const QString& type = declared[i];
                if (type.isEmpty())
                    kind = KindOfValues(raw, i);
                else if (type == u"date")
                    kind = TFieldKind::Date;
                else if (type == u"datetime" || type.startsWith(u"timestamp"))
                    kind = TFieldKind::DateTime;
            }
            f = m_ds->AddField(kind, name, 0, false, name);
        }
        // A repeated column name maps to a field already taken, so that column keeps -1 and its
        // values are dropped.
        if (target.contains(f->Index()))
            continue; // the same name twice: the first column wins
        target[i] = f->Index();
    }
    // Hidden fields always match here; only a declared, non-calculated field missing from the
    // result throws, and that error is not turned into EAbort.
    for (TField* f : m_ds->Fields())
        if (!f->Calculated && !target.contains(f->Index()))
            throw EDatabaseError(QStringLiteral("查询结果中没有字段 %1\r\n%2").arg(f->FieldName(), sql));

    // The row width includes the hidden fields just added; calculated fields get no column and
    // stay null.
    const int width = m_ds->FieldCount();
    QVector<TField*> fields(n, nullptr);
    for (int i = 0; i < n; ++i)
        if (target[i] >= 0)
            fields[i] = m_ds->Field(target[i]);
    std::vector<QVector<QVariant>> rows;
    rows.reserve(raw.size());
    for (const auto& values : raw) {
        QVector<QVariant> row(width);
        for (int i = 0; i < n; ++i)
            if (fields[i])
                row[fields[i]->Index()] = fields[i]->Normalize(values[i]);
        rows.push_back(std::move(row));
    }
    raw.clear();
    m_ds->Load(std::move(rows));
    return m_ds->RecordCount();
}

int TRecordSet::Open(const QString& sql, const TDBParameters& params) { return Load(sql, params); }

void TRecordSet::Refresh()
{
    if (!m_ds->Active())
        return;
    // By name: the reload rebuilds the hidden fields, and the first field may be one of them.
    const QString key = m_ds->FieldCount() > 0 ? m_ds->Field(0)->FieldName() : QString();
    // keep stays null when there are no fields or no rows, and then no repositioning is tried
    // after the reload.
    const QVariant keep = !key.isEmpty() && !m_ds->IsEmpty() ? m_ds->Field(0)->Value() : QVariant();
    const int recNo = m_ds->RecNo();
    // Controls are disabled during the reload, and the catch re-enables them before rethrowing, so
    // a failed load does not leave them switched off.
    m_ds->DisableControls();
    try {
        Load(m_sql, m_params);
    } catch (...) {
        m_ds->EnableControls();
        throw;
    }
    // The row is found again by its first field's value; only when that value is gone does the old
    // record number decide.
    if (!keep.isNull() && !m_ds->Locate(key, keep) && recNo >= 0)
        m_ds->SetRecNo(recNo);
    m_ds->EnableControls();
}

void TRecordSet::DeleteCurrent()
{
    if (m_ds->Active() && !m_ds->IsEmpty())
        m_ds->Delete();
}

void TRecordSet::DeleteAll()
{
    if (!m_ds->Active())
        return;
    // Loops on the count, so each Delete must remove exactly one row or the loop would not end.
    while (m_ds->RecordCount() > 0)
        m_ds->Delete();
}

double TRecordSet::SumField(TField* field) const { return SumDataSetField(m_ds, field); }

QString TRecordSet::JoinValues(TField* field, const QString& separator) const
{
    if (!m_ds->Active() || m_ds->IsEmpty())
        return {};
    QStringList parts;
    const int col = field->Index();
    for (int r = 0; r < m_ds->RecordCount(); ++r) {
        const QVariant v = m_ds->ValueAt(r, col);
        // Dates go through DateToText; null values become empty parts and still get separators.
        parts.append(v.typeId() == QMetaType::QDate ? DateToText(v.toDate()) : v.toString());
    }
    return parts.join(separator);
}

void TRecordSet::EditOrAppend(const QString& keyField, const QVariant& key)
{
    // The key is written only on append; an existing row is left as it is, in edit state.
    if (!m_ds->Active())
        m_ds->CreateDataSet();
    if (m_ds->Locate(keyField, key)) {
        m_ds->Edit();
    } else {
        m_ds->Append();
        m_ds->FieldByName(keyField)->SetValue(key);
    }
}

void TRecordSet::DeleteLocal(const QString& keyField, const QVariant& key)
{
    if (m_ds->Active() && m_ds->Locate(keyField, key))
        m_ds->Delete();
}

TQuerySet::TQuerySet(QObject* owner) : TRecordSet(owner) { m_defaultWidth = 75; }

TQdClientDataSet::TQdClientDataSet(QObject* owner) : QObject(owner), m_ds(new TDataSet(this)) {}

TQdClientDataSet::~TQdClientDataSet() = default;

TField* TQdClientDataSet::AddField(TFieldKind kind, const QString& name, bool visible, const QString& label)
{
    const bool isString = kind == TFieldKind::String || kind == TFieldKind::WideString;
    // String fields get 20 characters; other kinds get size 0.
    return m_ds->AddField(kind, name, isString ? 20 : 0, visible, label);
}

TField* TQdClientDataSet::AddFieldDef(TFieldKind kind, const QString& name, int size, bool visible, const QString& label)
{
    TField* f = AddField(kind, name, visible, label);
    const bool isString = kind == TFieldKind::String || kind == TFieldKind::WideString;
    // Example: size 50 gives 50, 200 is capped to 140, and 10 keeps the 20 from AddField.
    if (isString && size > 20)
        f->Size = std::min(size, 140);
    return f;
}

double TQdClientDataSet::SumField(TField* field) const { return SumDataSetField(m_ds, field); }

TCustomWhere::TCustomWhere(QObject* owner) : TQdClientDataSet(owner) {}

void TCustomWhere::Clear()
{
    if (!m_ds->Active())
        m_ds->CreateDataSet();
    // Cancel drops any pending edit, then one empty row is posted and reopened for editing, so the
    // set always holds exactly one condition row.
    m_ds->Cancel();
    m_ds->EmptyDataSet();
    m_ds->Append();
    m_ds->Post();
    m_ds->Edit();
}

QString TCustomWhere::MakeWhere(const QString& conditions)
{
    QString text = conditions;
    // Conditions are expected as " and ..." pieces: " and A=1 and B=2" becomes " where A=1 and
    // B=2". The match is case-sensitive, and empty conditions stay empty, so "%where" simply
    // disappears from the template.
    const qsizetype at = text.indexOf(QStringLiteral(" and "));
    if (at >= 0)
        text.replace(at, 5, QStringLiteral(" where "));
    return text;
}

QString TCustomWhere::ApplyWhere(const QString& sqlTemplate, const QString& conditions)
{
    QString sql = sqlTemplate;
    // QString::replace changes every "%where" in the template, not only the first.
    return sql.replace(QStringLiteral("%where"), MakeWhere(conditions));
}

namespace {
// One set per thread, created on first use with no owner and destroyed when the thread ends.
thread_local std::unique_ptr<TRecordSet> sharedSet;
}

TRecordSet& SharedSet()
{
    if (!sharedSet)
        sharedSet = std::make_unique<TRecordSet>();
    return *sharedSet;
}
