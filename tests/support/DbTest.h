#pragma once
// Every database test runs on SQLite and on PostgreSQL from this one fixture. Each test gets
// a fresh database holding the whole schema and the fixed rows.
#include "ScriptedPrompter.h"
#include "data/Database.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>

// A fresh database of the given engine; dropped (PostgreSQL) or deleted (SQLite) at the end.
class TTestDatabase {
public:
    explicit TTestDatabase(TDbEngine engine, bool withSchema = true);
    ~TTestDatabase();
    TDatabase& Db() { return *m_db; }
    // For a second connection to the same database (another workstation).
    const QString& ConnectionString() const { return m_connStr; }

private:
    TDbEngine m_engine;
    QString m_connStr;
    QString m_pgName;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TDatabase> m_db;
};

// Connection string of the test PostgreSQL server's admin database (from LZJXC_TEST_PG);
// a test fails when the variable is missing.
QString PgAdminConnectionString();

class DbTest : public ::testing::TestWithParam<TDbEngine> {
protected:
    void SetUp() override;
    void TearDown() override;
    TDatabase& Db() { return m_testDb->Db(); }
    TTestDatabase& TestDb() { return *m_testDb; }
    bool IsPg() const { return GetParam() == TDbEngine::PostgreSQL; }

    TScriptedPrompter prompter;

private:
    std::unique_ptr<TTestDatabase> m_testDb;
    std::unique_ptr<TDatabaseScope> m_scope;
    std::unique_ptr<TPrompterScope> m_prompterScope;
};

std::string EngineName(const ::testing::TestParamInfo<TDbEngine>& info);

#define INSTANTIATE_DB_TEST(Suite)                                                                                  \
    INSTANTIATE_TEST_SUITE_P(Engines, Suite, ::testing::Values(TDbEngine::SQLite, TDbEngine::PostgreSQL), EngineName)

// gtest printing of Qt strings.
#include <ostream>
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(TDbEngine e, std::ostream* os) { *os << (e == TDbEngine::SQLite ? "SQLite" : "PostgreSQL"); }
