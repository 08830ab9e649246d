#pragma once
// The one place that knows how SQLite and PostgreSQL differ. Business SQL is written once,
// with [bracketed] reserved words, date literals from DateLiteral, LIMIT for row limits,
// || for concatenation and the functions year(), month(), day() and iif() that both engines offer.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QPair>
#include <QVector>

class QSqlDatabase;

enum class TDbEngine { SQLite, PostgreSQL };

class TSqlDialect {
public:
    explicit TSqlDialect(TDbEngine engine) : m_engine(engine) {}
    TDbEngine Engine() const { return m_engine; }

    // The statement as the engine wants it: [Name] becomes "name" on PostgreSQL (its columns
    // are lower case); text inside string literals is left alone.
    QString Translate(const QString& sql) const;
    // A quoted 'yyyy-mm-dd' on both engines; the time of day is dropped.
    QString DateLiteral(const QDate& date) const;
    QString DateTimeLiteral(const QDateTime& dt) const;
    QString ServerNowSql() const;
    QString BeginSql() const;
    // Statement that serialises key and code allocation for table inside the current
    // transaction, or empty when the engine's write lock already does.
    QString LockSql(const QString& table) const;
    // Statement that takes, until the transaction ends, one lock per (a, b) pair in the order
    // given; empty when the engine's single writer already serialises (SQLite). The two-number
    // lock space is kept for these pairs (warehouse, goods item).
    QString PairLocksSql(const QVector<QPair<int, int>>& pairs) const;
    // Statement that takes the named gate shared (many holders) or exclusive (one holder, no
    // shared ones) until the transaction ends; empty where the single writer serialises.
    QString GateSql(const QString& name, bool exclusive) const;
    // A select of the sums of `sums` per group of `keys` over `from` (a table, or a FROM
    // clause with its conditions), for a caller that adds its rows up further in memory: it
    // may hand over several rows of one group. The server groups (it hashes); on the file,
    // whose GROUP BY sorts every row or walks an index into the table, the bare rows come in
    // one sequential pass, which costs less than the sorting.
    QString PartialSums(const QStringList& keys, const QStringList& sums, const QString& from) const;
    // A parameter value as the engine stores it (SQLite keeps dates as text).
    QVariant ToDb(const QVariant& v) const;
    // Engine-specific set-up of a new connection (functions, pragmas).
    void Prepare(QSqlDatabase& db) const;
    // A text expression compared byte by byte, whatever the database's collation; used where a
    // range over codes must match exactly the codes with a given prefix.
    QString BinaryText(const QString& expr) const;
    // A quoted identifier for generated DDL (lower case on PostgreSQL).
    QString IdentifierQuote(const QString& name) const;
    // The clause after CREATE TABLE's column list that leaves (100 - percent) of each page free
    // for later versions of its rows (empty where the engine updates rows in place).
    QString FillFactorClause(int percent) const;
    // Statements that give an existing table that free space, its present rows included.
    QStringList FillFactorSql(const QString& table, int percent) const;
    // The statement that refreshes the planner's statistics of a table after a large batch of
    // rows, whose values the last statistics do not know (empty where the engine keeps none).
    QString AnalyzeSql(const QString& table) const;
    // A select whose rows describe damage ("ok" alone meaning none): SQLite's page and index
    // checks (quick leaves out the index-against-table comparison); on PostgreSQL, whose
    // storage checks itself, the catalog's indexes left invalid by a failed build.
    QString IntegrityCheckSql(bool quick) const;
    // True when a statement failed only because another connection holds the write lock
    // (SQLite's "database is locked"); waiting and trying again can succeed.
    bool IsBusy(const QString& message, const QString& nativeCode) const;
    // How long the engine itself waits for a busy file before failing a statement (SQLite).
    void SetBusyTimeout(QSqlDatabase& db, int ms) const;
    // Engine settings of a newly opened file: write-ahead logging, so that readers never
    // wait for a writer and a writer never waits for readers. Left as is where the file or
    // its folder cannot be written (the log lives beside the file).
    void PrepareFile(QSqlDatabase& db, const QString& file) const;
    // True when a failed statement was refused because other rows refer to the row.
    bool IsForeignKeyViolation(const QString& message, const QString& nativeCode) const;

private:
    TDbEngine m_engine;
};

// Dates and date-times in the text form SQLite keeps and both engines compare correctly.
QString DateToText(const QDate& d);
QString DateTimeToText(const QDateTime& dt);
// Reads 'yyyy-mm-dd', 'yyyy-mm-dd hh:mm:ss', ISO forms and date/time variants.
QDateTime VariantToDateTime(const QVariant& v);
