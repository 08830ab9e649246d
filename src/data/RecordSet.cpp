#include "RecordSet.h"

#include "Errors.h"
#include "Prompter.h"

#include <QSqlRecord>
#include <QSqlField>
#include <QHash>

namespace {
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
} // namespace

double SumDataSetField(TDataSet* ds, TField* field)
{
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
    QSqlQuery q;
    try {
        q = db.Select(sql, params);
    } catch (const EDatabaseError& e) {
        QString message = e.Message();
        const qsizetype cut = message.lastIndexOf(QStringLiteral("\r\n") + sql);
        if (cut >= 0)
            message.truncate(cut);
        Prompter().Info(QStringLiteral("SQL语句错误,原文如下:\r\n") + sql + QStringLiteral("\r\n\r\n错误提示:\r\n") + message);
        throw EAbort(message);
    }

    // Map result columns to declared fields by name; undeclared columns become hidden fields
    // on the first open so that FieldByName finds them.
    const QSqlRecord rec = q.record();
    const int n = rec.count();
    QVector<int> target(n, -1);
    for (int i = 0; i < n; ++i) {
        const QString name = rec.fieldName(i);
        TField* f = m_ds->FindField(name);
        if (!f) {
            const TFieldKind kind = KindOf(QMetaType::Type(rec.field(i).metaType().id()));
            f = m_ds->AddField(kind, name, 0, false, name);
        }
        if (target.contains(f->Index()))
            continue; // the same name twice: the first column wins
        target[i] = f->Index();
    }
    for (TField* f : m_ds->Fields())
        if (!f->Calculated && !target.contains(f->Index()))
            throw EDatabaseError(QStringLiteral("查询结果中没有字段 %1\r\n%2").arg(f->FieldName(), sql));

    const int width = m_ds->FieldCount();
    QVector<TField*> fields(n, nullptr);
    for (int i = 0; i < n; ++i)
        if (target[i] >= 0)
            fields[i] = m_ds->Field(target[i]);
    std::vector<QVector<QVariant>> rows;
    while (q.next()) {
        QVector<QVariant> row(width);
        for (int i = 0; i < n; ++i)
            if (fields[i])
                row[fields[i]->Index()] = fields[i]->Normalize(q.value(i));
        rows.push_back(std::move(row));
    }
    q.finish();
    m_ds->Load(std::move(rows));
    return m_ds->RecordCount();
}

int TRecordSet::Open(const QString& sql, const TDBParameters& params) { return Load(sql, params); }

void TRecordSet::Refresh()
{
    if (!m_ds->Active())
        return;
    const TField* key = m_ds->FieldCount() > 0 ? m_ds->Field(0) : nullptr;
    const QVariant keep = key && !m_ds->IsEmpty() ? key->Value() : QVariant();
    const int recNo = m_ds->RecNo();
    m_ds->DisableControls();
    try {
        Load(m_sql, m_params);
    } catch (...) {
        m_ds->EnableControls();
        throw;
    }
    if (!keep.isNull() && !m_ds->Locate(key->FieldName(), keep) && recNo >= 0)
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
        parts.append(v.typeId() == QMetaType::QDate ? DateToText(v.toDate()) : v.toString());
    }
    return parts.join(separator);
}

void TRecordSet::EditOrAppend(const QString& keyField, const QVariant& key)
{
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
    return m_ds->AddField(kind, name, isString ? 20 : 0, visible, label);
}

TField* TQdClientDataSet::AddFieldDef(TFieldKind kind, const QString& name, int size, bool visible, const QString& label)
{
    TField* f = AddField(kind, name, visible, label);
    const bool isString = kind == TFieldKind::String || kind == TFieldKind::WideString;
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
    m_ds->Cancel();
    m_ds->EmptyDataSet();
    m_ds->Append();
    m_ds->Post();
    m_ds->Edit();
}

QString TCustomWhere::MakeWhere(const QString& conditions)
{
    QString text = conditions;
    const qsizetype at = text.indexOf(QStringLiteral(" and "));
    if (at >= 0)
        text.replace(at, 5, QStringLiteral(" where "));
    return text;
}

QString TCustomWhere::ApplyWhere(const QString& sqlTemplate, const QString& conditions)
{
    QString sql = sqlTemplate;
    return sql.replace(QStringLiteral("%where"), MakeWhere(conditions));
}

namespace {
thread_local std::unique_ptr<TRecordSet> sharedSet;
}

TRecordSet& SharedSet()
{
    if (!sharedSet)
        sharedSet = std::make_unique<TRecordSet>();
    return *sharedSet;
}
