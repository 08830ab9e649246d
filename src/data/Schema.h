#pragma once
// One description of every table and column; the DDL of both engines is generated from it.
#include "Dialect.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class TDatabase;

enum class TColKind { Integer, Float, Text, Memo, Date, DateTime, Boolean, Blob, Variant };

struct TColumnDef {
    QString Name;
    TColKind Kind = TColKind::Integer;
    int Width = 0;         // text(n)
    bool Key = false;      // primary key
    bool Auto = false;     // key assigned by the database (only link.Id)
    QString RefTable;      // referenced table ("" = none)
    QString RefColumn;     // referenced column (default Id)
    bool Enforced = false; // reference enforced by the database
};

struct TTableDef {
    QString Name;
    std::vector<TColumnDef> Columns;
    QStringList Indexes;     // "Col", "Col1,Col2", or "Col binary" for byte-wise text order
    QStringList Unique;      // unique indexes
    int FillFactor = 0;      // percent of each page filled on insert (0: the engine's default)
    const TColumnDef* Column(const QString& name) const;
};

// Pages of sales lines are filled to this percent (PostgreSQL).
constexpr int kSaleLineFillFactor = 50;

// The columns of `carry` that held, per bill table that moves stock (sale, buy, move, regulate),
// the smallest key a bill dated after the carry point could have; no longer written.
QStringList CarryFirstBillColumns();

// The schema version this program writes and reads.
constexpr int kSchemaVersion = 7;

// The bills of one partner are read by partner and date (balances, books): the trading,
// settlement and other receivable/payable headers carry this index.
inline constexpr const char* kPartnerDateIndex = "ClientId,BizDate";
QStringList PartnerBillTables();

const std::vector<TTableDef>& SchemaTables();
const TTableDef* SchemaTable(const QString& name);

// Statements that create every table, index and helper function on the engine.
QStringList SchemaDdl(TDbEngine engine);
// The name and the statement of an index over columns written as in TTableDef::Indexes.
QString IndexName(const QString& table, const QString& columns);
QString IndexSql(const QString& table, const QString& columns, bool unique, const TSqlDialect& d);
// The column's type in the engine's DDL (empty: SQLite's untyped column).
QString ColumnType(const TColumnDef& c, TDbEngine engine);
// Statements that insert the fixed rows.
QStringList FixedRowsSql();

// Creates the whole schema with its fixed rows and version in one transaction.
void CreateSchema(TDatabase& db);
// Tables or columns the database lacks ("表 x 不存在", "表 x 缺少字段 y"); empty when complete.
QStringList CheckSchema(TDatabase& db);
// The version recorded in the database (0 when none is recorded).
int DatabaseVersion(TDatabase& db);
// Refuses (EDatabaseError) a database made by a newer program or one without this schema.
void CheckDatabaseVersion(TDatabase& db);
// Creates the SQLite file when it does not exist yet, filling it with create (the schema and
// whatever a new database starts with); true when created. A failure leaves no file behind.
bool EnsureDatabaseFile(const QString& path, const std::function<void(TDatabase&)>& create = CreateSchema);
