/*
 * Turns engine-neutral SQL, values and lock requests into what SQLite or PostgreSQL accepts. Each
 * TSqlDialect method branches on m_engine, usually passing SQLite input through or returning an
 * empty string where SQLite needs no statement. The free date helpers give the text form that ToDb
 * stores and VariantToDateTime reads back. Prepare, PrepareFile and SetBusyTimeout act on a SQLite
 * connection through its driver handle, so they need a connection that is already open.
 */
#include "Dialect.h"

#include "Errors.h"

#include <QSqlDatabase>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QStringList>

#include <sqlite3.h>

QString DateToText(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

QString DateTimeToText(const QDateTime& dt) { return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

// Reads back what ToDb stored. A null or invalid variant gives an invalid QDateTime, and a QDate
// becomes its midnight.
QDateTime VariantToDateTime(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return {};
    switch (v.typeId()) {
    case QMetaType::QDateTime:
        return v.toDateTime();
    case QMetaType::QDate:
        return QDateTime(v.toDate(), QTime(0, 0));
    default:
        break;
    }
    const QString s = v.toString().trimmed();
    if (s.isEmpty())
        return {};
    // A text of exactly ten characters is read as a bare yyyy-MM-dd date at midnight. Longer text
    // is cut to 19 characters, which drops fractions and zone suffixes. Only when that fails is
    // the whole text tried as ISO with milliseconds.
    if (s.size() == 10)
        return QDateTime(QDate::fromString(s, QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
    QDateTime dt = QDateTime::fromString(s.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!dt.isValid())
        dt = QDateTime::fromString(s, Qt::ISODateWithMs);
    return dt;
}

// Bracketed names outside single-quoted strings become lower-case double-quoted names. For
// example, select [Name] from [Goods] where x='[a]' gives select "name" from "goods" where
// x='[a]'. A '[' with no closing ']' is copied unchanged.
QString TSqlDialect::Translate(const QString& sql) const
{
    if (m_engine == TDbEngine::SQLite)
        return sql; // SQLite reads [Name] itself
    QString out;
    out.reserve(sql.size());
    bool inString = false;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        if (inString) {
            out += c;
            if (c == u'\'')
                inString = false; // a doubled quote re-enters on the next character
            continue;
        }
        if (c == u'\'') {
            inString = true;
            out += c;
        } else if (c == u'[') {
            const qsizetype end = sql.indexOf(u']', i + 1);
            if (end < 0) {
                out += c;
                continue;
            }
            out += u'"' + sql.mid(i + 1, end - i - 1).toLower() + u'"';
            i = end;
        } else {
            out += c;
        }
    }
    return out;
}

QString TSqlDialect::DateLiteral(const QDate& date) const { return u'\'' + DateToText(date) + u'\''; }

QString TSqlDialect::DateTimeLiteral(const QDateTime& dt) const { return u'\'' + DateTimeToText(dt) + u'\''; }

// On PostgreSQL, keys {a,b} with sums {q} over T give "select a, b, sum(q) from T group by 1, 2".
// On SQLite the same call gives "select a, b, q from T", with no sum and no grouping. With no
// keys, PostgreSQL sums the whole source without a group by.
QString TSqlDialect::PartialSums(const QStringList& keys, const QStringList& sums, const QString& from) const
{
    QStringList columns = keys;
    QStringList groups;
    for (int i = 0; i < keys.size(); ++i)
        groups << QString::number(i + 1);
    for (const QString& s : sums)
        columns << (m_engine == TDbEngine::SQLite ? s : QStringLiteral("sum(%1)").arg(s));
    QString sql = QStringLiteral("select ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" from ") + from;
    if (m_engine != TDbEngine::SQLite && !keys.isEmpty())
        sql += QStringLiteral(" group by ") + groups.join(QStringLiteral(", "));
    return sql;
}

QString TSqlDialect::ServerNowSql() const
{
    if (m_engine == TDbEngine::SQLite)
        return QStringLiteral("select datetime('now','localtime')");
    return QStringLiteral("select localtimestamp(0)");
}

QString TSqlDialect::BeginSql() const
{
    // IMMEDIATE takes SQLite's write lock at once, which serialises writers from the start
    // instead of failing one of them when both upgrade a read lock.
    if (m_engine == TDbEngine::SQLite)
        return QStringLiteral("begin immediate");
    return QStringLiteral("begin");
}

// The table name is lower-cased before hashing, so [Goods] and goods wait on the same lock. SQLite
// gets an empty string, and its write lock from BeginSql is what serialises writers there.
QString TSqlDialect::LockSql(const QString& table) const
{
    if (m_engine == TDbEngine::SQLite)
        return {};
    // Advisory locks are released with the transaction; one per table name.
    return QStringLiteral("select pg_advisory_xact_lock(hashtext('lzjxc.%1'))").arg(table.toLower());
}

// For {(1,2),(3,4)} this gives "select pg_advisory_xact_lock(1,2),pg_advisory_xact_lock(3,4)".
// Callers that give pairs in the same order take them in the same order.
QString TSqlDialect::PairLocksSql(const QVector<QPair<int, int>>& pairs) const
{
    if (m_engine == TDbEngine::SQLite || pairs.isEmpty())
        return {};
    // The select list is evaluated left to right: the locks are taken in the order given.
    QStringList calls;
    calls.reserve(pairs.size());
    for (const auto& [a, b] : pairs)
        calls << QStringLiteral("pg_advisory_xact_lock(%1,%2)").arg(a).arg(b);
    return QStringLiteral("select ") + calls.join(u',');
}

// Holders of the shared form do not block each other, but each of them blocks the exclusive form
// on the same gate name. Both are released when the transaction ends.
QString TSqlDialect::GateSql(const QString& name, bool exclusive) const
{
    if (m_engine == TDbEngine::SQLite)
        return {};
    return QStringLiteral("select %1(hashtext('lzjxc.gate.%2'))")
        .arg(exclusive ? QStringLiteral("pg_advisory_xact_lock") : QStringLiteral("pg_advisory_xact_lock_shared"), name.toLower());
}

// SQLite keeps dates as text and booleans as 1 or 0. An invalid QDateTime becomes a null QVariant
// on either engine rather than an empty string. On PostgreSQL only QDateTime is turned into text,
// which drops milliseconds and zone.
QVariant TSqlDialect::ToDb(const QVariant& v) const
{
    if (v.isNull())
        return v;
    if (m_engine == TDbEngine::SQLite) {
        switch (v.typeId()) {
        case QMetaType::QDate:
            return DateToText(v.toDate());
        case QMetaType::QDateTime: {
            const QDateTime dt = v.toDateTime();
            return dt.isValid() ? QVariant(DateTimeToText(dt)) : QVariant();
        }
        case QMetaType::Bool:
            return v.toBool() ? 1 : 0;
        default:
            return v;
        }
    }
    if (v.typeId() == QMetaType::QDateTime) {
        const QDateTime dt = v.toDateTime();
        return dt.isValid() ? QVariant(DateTimeToText(dt)) : QVariant();
    }
    return v;
}

// PostgreSQL names are lower-cased to match the names Translate produces from brackets. SQLite
// keeps the case it is given.
QString TSqlDialect::IdentifierQuote(const QString& name) const
{
    if (m_engine == TDbEngine::SQLite)
        return u'"' + name + u'"';
    return u'"' + name.toLower() + u'"';
}

QString TSqlDialect::BinaryText(const QString& expr) const
{
    // SQLite compares text with BINARY unless told otherwise.
    if (m_engine == TDbEngine::SQLite)
        return expr;
    return expr + QStringLiteral(" COLLATE \"C\"");
}

// Only percentages from 1 to 99 give a clause. Zero, 100, anything outside that range, or SQLite
// give an empty string, which FillFactorSql also uses as its own test.
QString TSqlDialect::FillFactorClause(int percent) const
{
    if (m_engine == TDbEngine::SQLite || percent <= 0 || percent >= 100)
        return {};
    return QStringLiteral(" WITH (fillfactor=%1)").arg(percent);
}

// The CLUSTER statement names the primary key index as the lower-case table name followed by
// _pkey. That is the name PostgreSQL gives a primary key by default.
QStringList TSqlDialect::FillFactorSql(const QString& table, int percent) const
{
    if (FillFactorClause(percent).isEmpty())
        return {};
    // CLUSTER rewrites the rows into pages filled to the new factor (inside a transaction,
    // unlike VACUUM FULL); by the key, the order they were written in.
    return {QStringLiteral("ALTER TABLE %1 SET (fillfactor=%2)").arg(IdentifierQuote(table)).arg(percent),
            QStringLiteral("CLUSTER %1 USING %2").arg(IdentifierQuote(table), IdentifierQuote(table.toLower() + QStringLiteral("_pkey")))};
}

QString TSqlDialect::AnalyzeSql(const QString& table) const
{
    // SQLite plans without statistics unless asked to keep them, which this program never does.
    if (m_engine != TDbEngine::PostgreSQL)
        return {};
    return QStringLiteral("ANALYZE %1").arg(IdentifierQuote(table));
}

// On PostgreSQL the query returns one message row for each index in the current schema that is not
// valid or not ready.
QString TSqlDialect::IntegrityCheckSql(bool quick) const
{
    if (m_engine == TDbEngine::SQLite)
        return quick ? QStringLiteral("pragma quick_check") : QStringLiteral("pragma integrity_check");
    return QStringLiteral("select '索引 ' || c.relname || ' 无效(需要重建)' from pg_index i join pg_class c on c.oid=i.indexrelid "
                          "join pg_namespace n on n.oid=c.relnamespace where n.nspname=current_schema() and "
                          "(not i.indisvalid or not i.indisready)");
}

// On PostgreSQL, 23503 is the SQLSTATE for a foreign key violation. The message text is checked
// too, for when no code is given.
bool TSqlDialect::IsForeignKeyViolation(const QString& message, const QString& nativeCode) const
{
    if (m_engine == TDbEngine::PostgreSQL)
        return nativeCode == u"23503" || message.contains(QStringLiteral("foreign key constraint"));
    return message.contains(QStringLiteral("FOREIGN KEY constraint failed"), Qt::CaseInsensitive);
}

namespace {
// year(), month(), day() on SQLite over the text dates it keeps.
void DatePartFunc(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    // A NULL argument or a wrong argument count gives NULL. The user data chosen in Prepare
    // selects the part: 0 for year, 1 for month, anything else for day.
    if (argc != 1 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const int part = *static_cast<int*>(sqlite3_user_data(ctx));
    int y = 0, m = 0, d = 0;
    // sscanf needs three integers separated by dashes and ignores what follows. A "yyyy-MM-dd
    // HH:mm:ss" value therefore gives its date parts as well, while text that is not a date gives
    // NULL.
    if (!text || std::sscanf(text, "%d-%d-%d", &y, &m, &d) != 3) {
        sqlite3_result_null(ctx);
        return;
    }
    sqlite3_result_int(ctx, part == 0 ? y : part == 1 ? m : d);
}

// SQLite keeps the addresses of these variables as user data for as long as the functions stay
// registered, so they need static storage.
int datePartYear = 0, datePartMonth = 1, datePartDay = 2;
} // namespace

namespace {
// The driver handle's QVariant holds a sqlite3 pointer. It is null or invalid when the connection
// is not open, and then this throws instead of returning null.
sqlite3* SqliteHandle(QSqlDatabase& db)
{
    const QVariant handle = db.driver()->handle();
    sqlite3* h = handle.isValid() ? *static_cast<sqlite3* const*>(handle.data()) : nullptr;
    if (!h)
        throw EDatabaseError(QStringLiteral("无法取得SQLite连接句柄"));
    return h;
}
} // namespace

// When the native code is not a number, the message text decides instead.
bool TSqlDialect::IsBusy(const QString& message, const QString& nativeCode) const
{
    if (m_engine != TDbEngine::SQLite)
        return false; // the server queues writers itself
    // Extended codes keep the primary one in the low byte (SQLITE_BUSY_SNAPSHOT is 517).
    bool ok = false;
    const int code = nativeCode.toInt(&ok);
    if (ok && (code & 0xff) == SQLITE_BUSY)
        return true;
    return message.contains(QStringLiteral("database is locked"), Qt::CaseInsensitive);
}

void TSqlDialect::SetBusyTimeout(QSqlDatabase& db, int ms) const
{
    if (m_engine == TDbEngine::SQLite)
        sqlite3_busy_timeout(SqliteHandle(db), ms);
}

// WAL creates the -wal and -shm files beside the database, so it is only switched on when both the
// file and its folder are writable. Otherwise the journal mode is left as it is.
void TSqlDialect::PrepareFile(QSqlDatabase& db, const QString& file) const
{
    if (m_engine != TDbEngine::SQLite)
        return;
    const QFileInfo info(file);
    if (!info.isWritable() || !QFileInfo(info.absolutePath()).isWritable())
        return;
    QSqlQuery q(db);
    q.exec(QStringLiteral("pragma journal_mode=wal"));
}

// SQLITE_DETERMINISTIC tells SQLite that the same argument always gives the same result. That lets
// these functions appear in indexes and lets the planner factor them out of loops.
void TSqlDialect::Prepare(QSqlDatabase& db) const
{
    if (m_engine != TDbEngine::SQLite)
        return; // PostgreSQL gets its functions with the schema
    sqlite3* h = SqliteHandle(db);
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_function(h, "year", 1, flags, &datePartYear, DatePartFunc, nullptr, nullptr);
    sqlite3_create_function(h, "month", 1, flags, &datePartMonth, DatePartFunc, nullptr, nullptr);
    sqlite3_create_function(h, "day", 1, flags, &datePartDay, DatePartFunc, nullptr, nullptr);
}
