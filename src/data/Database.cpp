/*
 * Wraps one Qt SQL connection per TDatabase, opened from a Key=Value connection string for SQLite
 * or PostgreSQL, with engine-specific SQL taken from TSqlDialect. Every statement goes through
 * Run, which reopens a closed connection, checks text parameters, translates the SQL, and turns a
 * failure into EDatabaseError carrying the SQL text. A thread-local pointer holds the connection
 * that Database() returns. Transactions nest through a depth counter: the outer level begins in a
 * busy-polling loop, inner levels are numbered savepoints, and the lock helpers act only while a
 * transaction is open.
 */
#include "Database.h"

#include "Errors.h"
#include "Prompter.h"

#include <QAtomicInt>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QThread>
#include <algorithm>
#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>

namespace {
// Each thread has its own current connection, installed by SetDatabase or TDatabaseScope.
thread_local TDatabase* current = nullptr;
// Gives each TDatabase a distinct Qt connection name. It is atomic because instances may be made
// on different threads.
QAtomicInt connectionCounter;


// Key=Value; pairs with case-insensitive keys, for opening the connection.
QString Item(const QString& connStr, const QString& key)
{
    // Returns the trimmed value of the first part whose trimmed key matches. Parts without '=' are
    // skipped, and a missing key gives empty text. Example: "Provider = SQLite; Data Source=a.db"
    // with key "data source" gives "a.db".
    for (const QString& part : connStr.split(u';')) {
        const qsizetype eq = part.indexOf(u'=');
        if (eq < 0)
            continue;
        if (part.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0)
            return part.mid(eq + 1).trimmed();
    }
    return {};
}
} // namespace

QString ConnStringValue(const QString& connStr, const QString& key)
{
    // Takes the first case-sensitive occurrence of key anywhere in the string, skips key plus one
    // character (the '='), and reads up to the next ';'. Example: "Provider=SQLite;Data
    // Source=x.db;" with "Provider" gives "SQLite".
    const qsizetype at = connStr.indexOf(key);
    if (at < 0)
        return {};
    const QString rest = connStr.mid(at + key.size() + 1);
    const qsizetype end = rest.indexOf(u';');
    return end < 0 ? rest : rest.left(end);
}

QString PgConnectionStringFromConninfo(const QString& conninfo, const QString& dbName)
{
    QMap<QString, QString> kv;
    // Parts are separated by spaces, so each value runs only to the next space. Keys are lowered.
    // A part with no '=', or one starting with '=', is dropped.
    for (const QString& part : conninfo.split(u' ', Qt::SkipEmptyParts)) {
        const qsizetype eq = part.indexOf(u'=');
        if (eq > 0)
            kv.insert(part.left(eq).trimmed().toLower(), part.mid(eq + 1).trimmed());
    }
    return QStringLiteral("Provider=PostgreSQL;Data Source=%1;Port=%2;Initial Catalog=%3;User ID=%4;Password=%5;")
        .arg(kv.value(QStringLiteral("host"), QStringLiteral("127.0.0.1")), kv.value(QStringLiteral("port"), QStringLiteral("5432")),
             dbName.isEmpty() ? kv.value(QStringLiteral("dbname"), QStringLiteral("postgres")) : dbName,
             kv.value(QStringLiteral("user")), kv.value(QStringLiteral("password")));
}

TDatabase& Database()
{
    if (!current)
        throw EDatabaseError(QStringLiteral("数据库尚未连接"));
    return *current;
}

bool HasDatabase() { return current != nullptr; }

TDatabase* SetDatabase(TDatabase* db)
{
    TDatabase* prev = current;
    // The previous connection is returned so that TDatabaseScope can put it back.
    current = db;
    return prev;
}

TDatabase::TDatabase()
    : m_name(QStringLiteral("lzjxc-%1").arg(connectionCounter.fetchAndAddRelaxed(1)))
{
}

TDatabase::~TDatabase()
{
    // The m_db copy is released before removeDatabase, because Qt keeps a named connection that a
    // QSqlDatabase still refers to.
    Close();
    m_db = QSqlDatabase();
    if (QSqlDatabase::contains(m_name))
        QSqlDatabase::removeDatabase(m_name);
    // Clears the thread's pointer so that Database() does not hand out a destroyed connection.
    if (current == this)
        current = nullptr;
}

void TDatabase::Close()
{
    if (m_db.isValid() && m_db.isOpen())
        m_db.close();
    // Closing ends any open transaction, so the nesting count starts again from zero.
    m_depth = 0;
}

void TDatabase::OpenOrThrow(const QString& connStr, TOpenMode mode)
{
    // Same teardown as the destructor, so the same connection name can be registered again below.
    Close();
    m_db = QSqlDatabase();
    if (QSqlDatabase::contains(m_name))
        QSqlDatabase::removeDatabase(m_name);
    m_connStr = connStr;

    const QString provider = Item(connStr, QStringLiteral("Provider"));
    if (provider.compare(QStringLiteral("SQLite"), Qt::CaseInsensitive) == 0) {
        const QString file = Item(connStr, QStringLiteral("Data Source"));
        if (file.isEmpty())
            throw EDatabaseError(QStringLiteral("没有指定数据库文件"));
        // Existing mode refuses a missing or zero-size file before the SQLite driver opens it,
        // since opening would otherwise create it.
        if (mode == TOpenMode::Existing) {
            const QFileInfo info(file);
            if (!info.exists())
                throw EDatabaseError(QStringLiteral("数据库文件 %1 不存在.").arg(QDir::toNativeSeparators(file)));
            if (info.size() == 0)
                throw EDatabaseError(QStringLiteral("数据库文件 %1 是空文件,其中没有数据库.").arg(QDir::toNativeSeparators(file)));
        }
        m_dialect = TSqlDialect(TDbEngine::SQLite);
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        m_db.setDatabaseName(file);
        m_db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs));
    } else if (provider.compare(QStringLiteral("PostgreSQL"), Qt::CaseInsensitive) == 0) {
        m_dialect = TSqlDialect(TDbEngine::PostgreSQL);
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
        m_db.setHostName(Item(connStr, QStringLiteral("Data Source")));
        const QString port = Item(connStr, QStringLiteral("Port"));
        // An absent port means 5432. Text that is not a number gives 0.
        m_db.setPort(port.isEmpty() ? 5432 : port.toInt());
        m_db.setDatabaseName(Item(connStr, QStringLiteral("Initial Catalog")));
        m_db.setUserName(Item(connStr, QStringLiteral("User ID")));
        m_db.setPassword(Item(connStr, QStringLiteral("Password")));
        m_db.setConnectOptions(QStringLiteral("connect_timeout=30"));
    } else {
        // An empty provider and an unknown one get different messages.
        throw EDatabaseError(provider.isEmpty() ? QStringLiteral("连接参数为空")
                                                : QStringLiteral("不支持的数据库类型: %1").arg(provider));
    }
    // The handle is invalid when the named Qt driver plugin could not be loaded.
    if (!m_db.isValid())
        throw EDatabaseError(QStringLiteral("缺少数据库驱动: %1").arg(provider));
    if (!m_db.open())
        throw EDatabaseError(SqlErrorText(m_db.lastError()));

    if (m_dialect.Engine() == TDbEngine::SQLite) {
        m_dialect.Prepare(m_db);
        m_dialect.PrepareFile(m_db, Item(connStr, QStringLiteral("Data Source")));
        Execute(QStringLiteral("pragma foreign_keys = on"));
        // Years of bills make a file of some hundred megabytes, and the stock replays and the
        // shortage check read the same goods' rows again and again: keep up to 64 MB of pages
        // in memory instead of the default 2 MB.
        Execute(QStringLiteral("pragma cache_size = -65536"));
        // Maps up to 256 MB of the file (268435456 = 256 × 1024 × 1024).
        Execute(QStringLiteral("pragma mmap_size = 268435456"));
    } else {
        Execute(QStringLiteral("set client_min_messages to warning"));
        Execute(QStringLiteral("set datestyle to iso, ymd"));
        // The bills' working set lives in memory or on solid-state disks: with the default cost
        // of a random page the planner hashes a warehouse's whole bill table to join a few
        // hundred lines of a bill's goods, instead of looking each bill up by its key.
        Execute(QStringLiteral("set random_page_cost to 1.1"));
    }
}

bool TDatabase::Connect(const QString& connStr)
{
    try {
        OpenOrThrow(connStr, TOpenMode::Existing);
    } catch (const EqdError& e) {
        Close();
        Prompter().Info(QStringLiteral("连接时失败,提示如下:\r\n%1").arg(e.Message()));
    }
    return Connected();
}

void TDatabase::Open(const QString& connStr, TOpenMode mode)
{
    try {
        OpenOrThrow(connStr, mode);
    } catch (...) {
        // Whatever the failure, a half-opened handle is closed before the exception goes on.
        Close();
        throw;
    }
}

bool TDatabase::Connected() const { return m_db.isValid() && m_db.isOpen(); }

void TDatabase::SetConnected(bool on)
{
    if (on == Connected())
        return;
    if (on)
        Open(m_connStr);
    else
        Close();
}

QSqlQuery TDatabase::Run(const QString& sql, const TDBParameters& params, const TxDBParameters& blobs, bool forwardOnly)
{
    // A closed connection is reopened with the last string, so statements after Close still run.
    if (!Connected())
        Open(m_connStr);
    // Bad text is refused before anything reaches the engine.
    CheckStorableText(params);
    QSqlQuery q(m_db);
    q.setForwardOnly(forwardOnly);
    const QString text = m_dialect.Translate(sql);
    bool ok;
    // Without parameters the text is executed directly, with no prepare step.
    if (params.isEmpty() && blobs.isEmpty()) {
        ok = q.exec(text);
    } else {
        ok = q.prepare(text);
        if (ok) {
            for (const TDBParameter& p : params)
                q.bindValue(u':' + p.Name, m_dialect.ToDb(p.Value));
            for (const TxDBParameter& b : blobs)
                q.bindValue(u':' + b.Name, b.Data);
            ok = q.exec();
        }
    }
    if (!ok)
        throw EDatabaseError(SqlErrorText(q.lastError()) + QStringLiteral("\r\n") + sql, q.lastError().nativeErrorCode());
    return q;
}

int TDatabase::ExecSql(const QString& sql, const TDBParameters& params, const TxDBParameters& blobs)
{
    QSqlQuery q = Run(sql, params, blobs, true);
    // The count is read before finish frees the statement.
    const int n = q.numRowsAffected();
    q.finish();
    return n;
}

void TDatabase::Execute(const QString& sql, const TDBParameters& params, const TxDBParameters& blobs)
{
    Run(sql, params, blobs, true).finish();
}

TQueryRows TDatabase::Select(const QString& sql, const TDBParameters& params) { return TQueryRows(Run(sql, params, {}, true), sql); }

QVariant TDatabase::Scalar(const QString& sql, const TDBParameters& params)
{
    QSqlQuery q = Run(sql, params, {}, true);
    QVariant v;
    if (q.next())
        v = q.value(0);
    else
        ThrowIfStepFailed(q, sql);
    q.finish();
    return v;
}

void CheckStorableText(const TDBParameters& params)
{
    for (const TDBParameter& p : params) {
        // Only QString parameters are examined.
        if (p.Value.typeId() != QMetaType::QString)
            continue;
        const QString text = p.Value.toString();
        QString bad;
        // Stops at the first bad character. Example: a lone high surrogate D800 with nothing after
        // it is reported as "U+D800" (4 hex digits, zero-padded, upper case).
        for (qsizetype i = 0; i < text.size() && bad.isEmpty(); ++i) {
            const QChar c = text.at(i);
            if (c.unicode() == 0)
                bad = QStringLiteral("空字符(NUL)");
            else if (c.isHighSurrogate() && !(i + 1 < text.size() && text.at(i + 1).isLowSurrogate()))
                bad = QStringLiteral("不成对的代理字符(U+%1)").arg(c.unicode(), 4, 16, QChar(u'0')).toUpper();
            else if (c.isLowSurrogate() && !(i > 0 && text.at(i - 1).isHighSurrogate()))
                bad = QStringLiteral("不成对的代理字符(U+%1)").arg(c.unicode(), 4, 16, QChar(u'0')).toUpper();
        }
        if (!bad.isEmpty())
            throw EqdError(QStringLiteral("\r\n字段 %1 中含有数据库不能保存的字符: %2.\r\n请删除这个字符后再保存.\t").arg(p.Name, bad));
    }
}

void ThrowIfStepFailed(const QSqlQuery& q, const QString& sql)
{
    const QSqlError e = q.lastError();
    // NoError here means the rows simply ended.
    if (e.type() != QSqlError::NoError)
        throw EDatabaseError(QStringLiteral("读取数据时出错: ") + SqlErrorText(e) + QStringLiteral("\r\n") + sql, e.nativeErrorCode());
}

bool TQueryRows::next()
{
    if (QSqlQuery::next())
        return true;
    ThrowIfStepFailed(Query(), m_sql);
    return false;
}

void TDatabase::BeginTrans()
{
    // Depth 0 starts the real transaction; depth n opens savepoint lz n. Example: three calls give
    // begin, lz1, lz2, and depth 3.
    if (m_depth == 0)
        BeginOuter();
    else
        Execute(QStringLiteral("savepoint lz%1").arg(m_depth));
    // The depth rises only after the statement succeeds, so a failed begin leaves it unchanged.
    ++m_depth;
}

void TDatabase::BeginOuter()
{
    // A file has one writer at a time. The engine's own waiting backs off to long sleeps, so a
    // workstation that saves without pause kept the file from another for good: here the write
    // lock is asked for every millisecond or two, which finds the gaps between the other's
    // transactions, and when the file stays busy the operator decides whether to wait on.
    if (!Connected())
        Open(m_connStr);
    // Puts back the normal statement timeout on every exit, including a thrown error or the
    // operator's refusal.
    struct TRestore {
        TDatabase& Db;
        ~TRestore() { Db.m_dialect.SetBusyTimeout(Db.m_db, kBusyTimeoutMs); }
    } restore{*this};
    // With a zero engine timeout each attempt fails at once, so this loop controls the pacing.
    m_dialect.SetBusyTimeout(m_db, 0);
    for (;;) {
        QElapsedTimer waited;
        waited.start();
        for (;;) {
            try {
                Execute(m_dialect.BeginSql());
                return;
            } catch (const EDatabaseError& e) {
                if (!m_dialect.IsBusy(e.Message(), e.NativeCode()))
                    throw;
            }
            if (waited.elapsed() >= m_busyWaitMs)
                break;
            // Sleeps 500 to 1999 microseconds, because bounded(1500) yields 0 to 1499.
            QThread::usleep(500 + QRandomGenerator::global()->bounded(1500));
        }
        // After m_busyWaitMs (15000 by default), yes restarts the timer and keeps polling; no
        // throws.
        if (!Prompter().YesNo(QStringLiteral("\r\n数据库正被另一个工作站或程序写入,已等待 %1 秒仍未轮到本机.\r\n\r\n"
                                             "选“是”继续等待,选“否”放弃这一次操作(窗口中的内容保留,可以稍后再做).\t")
                                  .arg(waited.elapsed() / 1000)))
            throw EDatabaseError(QStringLiteral("数据库正忙(另一个工作站或程序正在写入),这次操作没有完成,请稍后再试."));
    }
}

void TDatabase::CommitTrans()
{
    if (m_depth <= 0)
        throw EDatabaseError(QStringLiteral("没有进行中的事务"));
    if (m_depth == 1)
        Execute(QStringLiteral("commit"));
    else
        Execute(QStringLiteral("release savepoint lz%1").arg(m_depth - 1));
    --m_depth;
}

void TDatabase::RollbackTrans()
{
    // Rollback with nothing open is a no-op, so error paths and TTransaction's destructor can call
    // it without checking.
    if (m_depth <= 0)
        return;
    // Decrementing first makes the name match BeginTrans: depth 3 becomes 2 and rolls back lz2.
    --m_depth;
    if (m_depth == 0) {
        Execute(QStringLiteral("rollback"));
    } else {
        Execute(QStringLiteral("rollback to savepoint lz%1").arg(m_depth));
        // Rolling back to a savepoint keeps it, so it is released too, and the next BeginTrans can
        // reuse the name.
        Execute(QStringLiteral("release savepoint lz%1").arg(m_depth));
    }
}

bool TDatabase::IsSqlServer() const
{
    // Any provider other than exactly "SQLite" counts as the server.
    return ConnStringValue(m_connStr, QStringLiteral("Provider")) != QStringLiteral("SQLite");
}

QDateTime TDatabase::ServerNow() { return VariantToDateTime(Scalar(m_dialect.ServerNowSql())); }

QString TDatabase::ConnProperty(const QString& key) const { return ConnStringValue(m_connStr, key); }

QStringList TDatabase::IntegrityProblems(bool quick)
{
    QStringList problems;
    try {
        TQueryRows q = Select(m_dialect.IntegrityCheckSql(quick));
        while (q.next()) {
            const QString text = q.value(0).toString();
            // Each row that is not "ok" is one finding.
            if (text != u"ok")
                problems << text;
        }
    } catch (const EDatabaseError& e) {
        // Only the first line is kept, dropping the SQL text that Run appends.
        problems << e.Message().section(QStringLiteral("\r\n"), 0, 0);
    }
    return problems;
}

void TDatabase::LockTable(const QString& table)
{
    const QString sql = m_dialect.LockSql(table);
    // Empty SQL means the dialect has no such lock. Outside a transaction the lock would end at
    // once, so nothing runs.
    if (!sql.isEmpty() && InTransaction())
        Scalar(sql);
}

void TDatabase::LockPairs(QVector<QPair<int, int>> pairs)
{
    if (!InTransaction() || pairs.isEmpty())
        return;
    // Sorting fixes the ascending lock order, and unique drops duplicates. The pairs then go in
    // batches of 200 per statement.
    std::sort(pairs.begin(), pairs.end());
    pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
    constexpr qsizetype kPerStatement = 200;
    for (qsizetype at = 0; at < pairs.size(); at += kPerStatement) {
        const QString sql = m_dialect.PairLocksSql(pairs.mid(at, kPerStatement));
        // Empty SQL means the dialect has no pair locks, so the remaining batches are skipped as
        // well.
        if (sql.isEmpty())
            return;
        Execute(sql);
    }
}

void TDatabase::LockGate(const QString& name, bool exclusive)
{
    const QString sql = m_dialect.GateSql(name, exclusive);
    if (!sql.isEmpty() && InTransaction())
        Execute(sql);
}

int TDatabase::NewId(const QString& table, const QString& keyField)
{
    LockTable(table);
    // An empty table gives a null max, which toInt turns into 0, so the first key is 1.
    return Scalar(QStringLiteral("select max(%1) from %2").arg(keyField, table)).toInt() + 1;
}

TTransaction::~TTransaction()
{
    // An uncommitted transaction is rolled back. Rollback errors are swallowed because the
    // destructor may be running while another exception unwinds.
    if (!m_done) {
        try {
            m_db.RollbackTrans();
        } catch (...) {
            // the original error is the one that matters
        }
    }
}

void TTransaction::Commit()
{
    m_db.CommitTrans();
    // Set only after the commit succeeds, so a failed commit is still rolled back by the
    // destructor.
    m_done = true;
}

QString SqlErrorText(const QSqlError& e)
{
    // Prefers the server's own text, then the combined text, then the driver's.
    QString t = e.databaseText().trimmed();
    if (t.isEmpty())
        t = e.text().trimmed();
    if (t.isEmpty())
        t = e.driverText().trimmed();
    return t;
}
