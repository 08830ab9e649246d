#include "PreparedSelect.h"

#include "Errors.h"

#include <QSqlError>
#include <QSqlField>

#include <algorithm>

namespace {
// sql with each :Name outside quotes replaced by what put(Name) gives.
QString EachPlaceholder(const QString& sql, const std::function<QString(QStringView)>& put)
{
    QString out;
    out.reserve(sql.size() + 64);
    bool inString = false;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        if (c == u'\'')
            inString = !inString;
        if (inString || c != u':' || i + 1 >= sql.size() || !sql.at(i + 1).isLetter()) {
            out += c;
            continue;
        }
        qsizetype j = i + 1;
        while (j < sql.size() && (sql.at(j).isLetterOrNumber() || sql.at(j) == u'_'))
            ++j;
        out += put(QStringView(sql).mid(i + 1, j - i - 1));
        i = j - 1;
    }
    return out;
}

const TDBParameter& Param(const TDBParameters& params, QStringView name, const QString& sql)
{
    const auto p = std::find_if(params.cbegin(), params.cend(), [&](const TDBParameter& x) { return x.Name == name; });
    if (p == params.cend())
        throw EDatabaseError(QStringLiteral("缺少参数 %1\r\n").arg(name) + sql);
    return *p;
}

[[noreturn]] void Fail(const QSqlError& e, const QString& sql) { throw EDatabaseError(SqlErrorText(e) + QStringLiteral("\r\n") + sql, e.nativeErrorCode()); }
} // namespace

TPreparedSelect::TPreparedSelect(QString sql) : m_sql(std::move(sql)) {}

TPreparedSelect::~TPreparedSelect() = default;

void TPreparedSelect::Each(const TDBParameters& params, const std::function<void(const QSqlQuery&)>& row)
{
    TDatabase& db = Database();
    if (!db.Connected())
        db.Open(db.ConnectionString());
    CheckStorableText(params);
    QSqlQuery once(db.Handle());
    QSqlQuery* q = &once;
    if (db.Engine() == TDbEngine::PostgreSQL) {
        // A statement kept on the server is planned once for any value after a few runs, and
        // that plan may scan a whole table by date where the values pick a partner's few rows.
        const QSqlDriver* driver = db.Handle().driver();
        const QString text = EachPlaceholder(m_sql, [&](QStringView name) {
            const QVariant v = db.Dialect().ToDb(Param(params, name, m_sql).Value);
            QSqlField f(QString(), v.metaType());
            f.setValue(v);
            return driver->formatValue(f);
        });
        once.setForwardOnly(true);
        if (!once.exec(db.Dialect().Translate(text)))
            Fail(once.lastError(), m_sql);
    } else {
        // A statement of a connection since closed or replaced is prepared afresh.
        if (!m_query || m_driver.isNull() || m_driver != db.Handle().driver()) {
            m_query.reset();
            auto made = std::make_unique<QSqlQuery>(db.Handle());
            made->setForwardOnly(true);
            if (!made->prepare(db.Dialect().Translate(m_sql)))
                Fail(made->lastError(), m_sql);
            m_query = std::move(made);
            m_driver = db.Handle().driver();
        }
        q = m_query.get();
        // A kept statement still holds the last run's values: every placeholder is bound anew.
        EachPlaceholder(m_sql, [&](QStringView name) {
            q->bindValue(u':' + name.toString(), db.Dialect().ToDb(Param(params, name, m_sql).Value));
            return QString();
        });
        if (!q->exec()) {
            const QSqlError e = q->lastError();
            m_query.reset(); // prepared afresh next time
            Fail(e, m_sql);
        }
    }
    struct TReset {
        QSqlQuery* Q;
        ~TReset() { Q->finish(); }
    } reset{q};
    while (q->next())
        row(*q);
    ThrowIfStepFailed(*q, m_sql);
}
