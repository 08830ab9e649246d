#pragma once
// The shared connection. One per thread (the program has one thread; tests may open a second
// workstation on another thread). Every statement of the program runs through it.
#include "Dialect.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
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

class TDatabase {
public:
    TDatabase();
    ~TDatabase();
    TDatabase(const TDatabase&) = delete;
    TDatabase& operator=(const TDatabase&) = delete;

    // Closes, then opens on connStr ("Provider=SQLite;Data Source=...;" or
    // "Provider=PostgreSQL;Data Source=host;Port=...;Initial Catalog=...;User ID=...;Password=...;").
    // A failure is shown as "连接时失败,提示如下:..." and gives false; never throws.
    bool Connect(const QString& connStr);
    // The same, but a failure throws EDatabaseError with the engine's message.
    void Open(const QString& connStr);
    bool Connected() const;
    void SetConnected(bool on);
    void Close();

    // Runs a statement and returns the rows affected. Errors throw EDatabaseError whose
    // message is the engine's, "\r\n" and the SQL text.
    int ExecSql(const QString& sql, const TDBParameters& params = {}, const TxDBParameters& blobs = {});
    void Execute(const QString& sql, const TDBParameters& params = {}, const TxDBParameters& blobs = {});
    // Runs a select and returns the active, forward-only query.
    QSqlQuery Select(const QString& sql, const TDBParameters& params = {});
    // First column of the first row, or a null variant when there is no row.
    QVariant Scalar(const QString& sql, const TDBParameters& params = {});

    // Transactions nest: an inner level is a savepoint.
    void BeginTrans();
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

    // Serialises key and bill-code allocation of table until the current transaction ends,
    // so that several workstations never hand out the same key or code.
    void LockTable(const QString& table);
    // Largest value of keyField in table plus 1 (1 for an empty table), taken under LockTable.
    int NewId(const QString& table, const QString& keyField = QStringLiteral("Id"));

    QSqlDatabase& Handle() { return m_db; }

private:
    QSqlQuery Run(const QString& sql, const TDBParameters& params, const TxDBParameters& blobs, bool forwardOnly);
    void OpenOrThrow(const QString& connStr);

    QString m_name;
    QString m_connStr;
    QSqlDatabase m_db;
    TSqlDialect m_dialect{TDbEngine::SQLite};
    int m_depth = 0;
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
