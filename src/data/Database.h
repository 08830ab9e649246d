#pragma once
// The shared connection. One per thread (the program has one thread; tests may open a second
// workstation on another thread). Every statement of the program runs through it.
#include "Dialect.h"

#include <QByteArray>
#include <QSqlError>
#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

struct TDBParameter {
    QString Name;
    QVariant Value;
};
using TDBParameters = QList<TDBParameter>;

struct TxDBParameter {
    QString Name;
    QByteArray Data;
};
using TxDBParameters = QList<TxDBParameter>;

// The rows of a select. Stepping past a row the engine cannot read (a damaged page, a lost
// server) throws EDatabaseError instead of ending the rows: a loop over rows never reports a
// part of them as the whole. It cannot be copied into a plain QSqlQuery, which would lose that.
class TQueryRows : private QSqlQuery {
public:
    TQueryRows() = default;
    TQueryRows(QSqlQuery q, QString sql) : QSqlQuery(std::move(q)), m_sql(std::move(sql)) {}
    TQueryRows(TQueryRows&&) = default;
    TQueryRows& operator=(TQueryRows&&) = default;
    TQueryRows(const TQueryRows&) = delete;
    TQueryRows& operator=(const TQueryRows&) = delete;

    bool next();
    using QSqlQuery::finish;
    using QSqlQuery::isNull;
    using QSqlQuery::isValid;
    using QSqlQuery::record;
    using QSqlQuery::value;
    // The statement itself, for what needs the driver's handle.
    const QSqlQuery& Query() const { return *this; }

private:
    QString m_sql;
};

// Refuses (EqdError naming the field) a text parameter the database cannot keep as typed: a
// NUL character (the server refuses it, the file would cut the text there) or half of a
// surrogate pair (no UTF-8 form: it would be changed silently). Runs before every statement.
void CheckStorableText(const TDBParameters& params);

// Throws EDatabaseError when q's last step failed rather than reached the end; sql is named in
// the message.
void ThrowIfStepFailed(const QSqlQuery& q, const QString& sql);

class TDatabase {
public:
    TDatabase();
    ~TDatabase();
    TDatabase(const TDatabase&) = delete;
    TDatabase& operator=(const TDatabase&) = delete;

    // Whether opening a SQLite file may make it. Only the code that builds a new database
    // creates one: a missing or empty file is otherwise refused ("no database"), so that a
    // mistyped name or a read-only command never leaves an empty file that a later start
    // would take for a damaged database.
    enum class TOpenMode { Existing, Create };

    // Closes, then opens on connStr ("Provider=SQLite;Data Source=...;" or
    // "Provider=PostgreSQL;Data Source=host;Port=...;Initial Catalog=...;User ID=...;Password=...;").
    // A failure is shown as "连接时失败,提示如下:..." and gives false; never throws.
    bool Connect(const QString& connStr);
    // The same, but a failure throws EDatabaseError with the engine's message.
    void Open(const QString& connStr, TOpenMode mode = TOpenMode::Existing);
    // Open with TOpenMode::Create.
    void Create(const QString& connStr) { Open(connStr, TOpenMode::Create); }
    bool Connected() const;
    void SetConnected(bool on);
    void Close();

    // Runs a statement and returns the rows affected. Errors throw EDatabaseError whose
    // message is the engine's, "\r\n" and the SQL text.
    int ExecSql(const QString& sql, const TDBParameters& params = {}, const TxDBParameters& blobs = {});
    void Execute(const QString& sql, const TDBParameters& params = {}, const TxDBParameters& blobs = {});
    // Runs a select and returns its rows, forward only.
    TQueryRows Select(const QString& sql, const TDBParameters& params = {});
    // First column of the first row, or a null variant when there is no row.
    QVariant Scalar(const QString& sql, const TDBParameters& params = {});

    // Transactions nest: an inner level is a savepoint. The outer level waits for a file that
    // another connection is writing; after BusyWaitMs it asks the operator (Prompter) whether
    // to wait on, and a "no" throws EDatabaseError with nothing changed.
    void BeginTrans();
    void SetBusyWaitMs(int ms) { m_busyWaitMs = ms; }
    int BusyWaitMs() const { return m_busyWaitMs; }
    // How long one statement waits for a busy file before failing.
    static constexpr int kBusyTimeoutMs = 10000;
    void CommitTrans();
    void RollbackTrans();
    bool InTransaction() const { return m_depth > 0; }

    // True for the server database (PostgreSQL), false for the file database.
    bool IsSqlServer() const;
    TDbEngine Engine() const { return m_dialect.Engine(); }
    const TSqlDialect& Dialect() const { return m_dialect; }
    QString DateLiteral(const QDate& date) const { return m_dialect.DateLiteral(date); }
    QDateTime ServerNow();
    // One value of the connection string, e.g. "Provider" or "Data Source".
    QString ConnProperty(const QString& key) const;
    QString ConnectionString() const { return m_connStr; }

    // Damage found by the engine's own checks, one text per finding; empty when the database
    // is sound. A check that cannot even run (the file is too damaged to read) is a finding.
    QStringList IntegrityProblems(bool quick);

    // Serialises key and bill-code allocation of table until the current transaction ends,
    // so that several workstations never hand out the same key or code.
    void LockTable(const QString& table);
    // Locks each (a, b) pair (warehouse, goods item) until the current transaction ends, in
    // ascending order whatever the order given, so that two transactions locking overlapping
    // sets never wait for each other in a circle. Nothing outside a transaction.
    void LockPairs(QVector<QPair<int, int>> pairs);
    // Takes the named gate shared or exclusive until the current transaction ends: work that
    // must not overlap another kind (carry-forward against bill saves) takes it exclusive, the
    // many that may overlap each other take it shared. Nothing outside a transaction.
    void LockGate(const QString& name, bool exclusive);
    // Largest value of keyField in table plus 1 (1 for an empty table), taken under LockTable.
    int NewId(const QString& table, const QString& keyField = QStringLiteral("Id"));

    QSqlDatabase& Handle() { return m_db; }

private:
    QSqlQuery Run(const QString& sql, const TDBParameters& params, const TxDBParameters& blobs, bool forwardOnly);
    void OpenOrThrow(const QString& connStr, TOpenMode mode);
    void BeginOuter();

    QString m_name;
    QString m_connStr;
    QSqlDatabase m_db;
    TSqlDialect m_dialect{TDbEngine::SQLite};
    int m_depth = 0;
    int m_busyWaitMs = 15000;
};

// The current thread's connection. Throws EDatabaseError when none is installed.
TDatabase& Database();
bool HasDatabase();
// Installs db as the current thread's connection (nullptr removes it); returns the previous one.
TDatabase* SetDatabase(TDatabase* db);

class TDatabaseScope {
public:
    explicit TDatabaseScope(TDatabase* db) : m_prev(SetDatabase(db)) {}
    ~TDatabaseScope() { SetDatabase(m_prev); }
    TDatabaseScope(const TDatabaseScope&) = delete;
    TDatabaseScope& operator=(const TDatabaseScope&) = delete;

private:
    TDatabase* m_prev;
};

// A transaction of the current connection that rolls back unless committed.
class TTransaction {
public:
    explicit TTransaction(TDatabase& db = Database()) : m_db(db) { m_db.BeginTrans(); }
    ~TTransaction();
    void Commit();
    TTransaction(const TTransaction&) = delete;
    TTransaction& operator=(const TTransaction&) = delete;

private:
    TDatabase& m_db;
    bool m_done = false;
};

// Turns a libpq-style "host=… port=… dbname=… user=… password=…" into a connection string;
// a non-empty dbName replaces the dbname given.
QString PgConnectionStringFromConninfo(const QString& conninfo, const QString& dbName = QString());
// Parses "Key=Value;Key=Value;" the way ConnProperty reads it.
QString ConnStringValue(const QString& connStr, const QString& key);

// The most telling text of a driver error: the server's own words first.
QString SqlErrorText(const QSqlError& e);
