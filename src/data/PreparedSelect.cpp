#include "PreparedSelect.h"

#include "Errors.h"

#include <QSqlError>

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

// The value for the placeholder at position `at`; callers mostly give the values in the
// placeholders' order, so that position is looked at first.
const TDBParameter& Param(const TDBParameters& params, qsizetype at, QStringView name, const QString& sql)
{
    if (at < params.size() && params[at].Name == name)
        return params[at];
    const auto p = std::find_if(params.cbegin(), params.cend(), [&](const TDBParameter& x) { return x.Name == name; });
    if (p == params.cend())
        throw EDatabaseError(QStringLiteral("缺少参数 %1\r\n").arg(name) + sql);
    return *p;
}

[[noreturn]] void Fail(const QSqlError& e, const QString& sql) { throw EDatabaseError(SqlErrorText(e) + QStringLiteral("\r\n") + sql, e.nativeErrorCode()); }
} // namespace

TPreparedSelect::TPreparedSelect(QString sql) : m_sql(std::move(sql))
{
    EachPlaceholder(m_sql, [&](QStringView name) {
        m_names << u':' + name.toString();
        return QString();
    });
}

TPreparedSelect::~TPreparedSelect() = default;

void TPreparedSelect::Each(const TDBParameters& params, const std::function<void(const QSqlQuery&)>& row)
{
    TDatabase& db = Database();
    if (!db.Connected())
        db.Open(db.ConnectionString());
    CheckStorableText(params);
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
    QSqlQuery* q = m_query.get();
    // A kept statement still holds the last run's values: every placeholder is bound anew.
    for (qsizetype i = 0; i < m_names.size(); ++i)
        q->bindValue(m_names[i], db.Dialect().ToDb(Param(params, i, QStringView(m_names[i]).mid(1), m_sql).Value));
    if (!q->exec()) {
        const QSqlError e = q->lastError();
        m_query.reset(); // prepared afresh next time
        Fail(e, m_sql);
    }
    struct TReset {
        QSqlQuery* Q;
        ~TReset() { Q->finish(); }
    } reset{q};
    while (q->next())
        row(*q);
    ThrowIfStepFailed(*q, m_sql);
}
