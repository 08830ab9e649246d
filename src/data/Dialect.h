#pragma once
// The one place that knows how SQLite and PostgreSQL differ. Business SQL is written once,
// with [bracketed] reserved words, date literals from DateLiteral, LIMIT for row limits,
// || for concatenation and the functions year(), month(), day() and iif() that both engines offer.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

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
    // A parameter value as the engine stores it (SQLite keeps dates as text).
    QVariant ToDb(const QVariant& v) const;
    // Engine-specific set-up of a new connection (functions, pragmas).
    void Prepare(QSqlDatabase& db) const;
    // A text expression compared byte by byte, whatever the database's collation; used where a
    // range over codes must match exactly the codes with a given prefix.
    QString BinaryText(const QString& expr) const;
    // A quoted identifier for generated DDL (lower case on PostgreSQL).
    QString IdentifierQuote(const QString& name) const;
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
