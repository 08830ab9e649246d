/*
 * Makes and removes the throwaway database each test runs on. SQLite gets a file in a temporary
 * folder, and its schema is created there directly. PostgreSQL gets a database named by process
 * and counter, copied from a template built once per schema text under an advisory lock shared by
 * parallel test processes. DbTest::SetUp installs the scripted prompter and then the database as
 * current through scope objects, and TearDown releases them in reverse order.
 */
#include "DbTest.h"

#include "data/Errors.h"
#include "data/Schema.h"

#include <QCryptographicHash>
#include <QCoreApplication>

namespace {
// Throws when LZJXC_TEST_PG is unset. An empty dbName gives the admin connection.
QString PgConnectionString(const QString& dbName)
{
    const QString admin = qEnvironmentVariable("LZJXC_TEST_PG");
    if (admin.isEmpty())
        throw EDatabaseError(QStringLiteral("LZJXC_TEST_PG is not set: run the tests through ./dev test"));
    return PgConnectionStringFromConninfo(admin, dbName);
}

// One template database per schema text, shared by all test processes of the cluster.
QString TemplateName()
{
    // Both the DDL and the fixed rows feed the MD5, so changing either gives a new template name
    // made of the first 12 hex digits.
    const QByteArray ddl = SchemaDdl(TDbEngine::PostgreSQL).join(u';').toUtf8() + FixedRowsSql().join(u';').toUtf8();
    return QStringLiteral("lzjxc_tpl_") + QString::fromLatin1(QCryptographicHash::hash(ddl, QCryptographicHash::Md5).toHex().left(12));
}

// Counts the databases made in this process. Together with the process id it keeps names apart
// within a process and between processes.
int counter = 0;
} // namespace

QString PgAdminConnectionString() { return PgConnectionString(QString()); }

TTestDatabase::TTestDatabase(TDbEngine engine, bool withSchema) : m_engine(engine), m_db(std::make_unique<TDatabase>())
{
    if (engine == TDbEngine::SQLite) {
        m_dir = std::make_unique<QTemporaryDir>();
        m_connStr = QStringLiteral("Provider=SQLite;Data Source=%1;").arg(m_dir->filePath(QStringLiteral("test.db")));
        m_db->Create(m_connStr);
        if (withSchema)
            CreateSchema(*m_db);
        return;
    }
    m_pgName = QStringLiteral("lzjxc_t_%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter);
    TDatabase admin;
    admin.Open(PgAdminConnectionString());
    // Serialise template creation and copying between parallel test processes.
    admin.Scalar(QStringLiteral("select pg_advisory_lock(4711)"));
    try {
        // Removes any database of the same name left by an earlier process with the same pid.
        admin.Execute(QStringLiteral("drop database if exists %1").arg(m_pgName));
        if (withSchema) {
            const QString tpl = TemplateName();
            if (admin.Scalar(QStringLiteral("select count(*) from pg_database where datname='%1'").arg(tpl)).toInt() == 0) {
                // The template is built under a _tmp name and renamed only once its schema is
                // complete. Other processes look for the final name, so they only ever copy a
                // finished template.
                admin.Execute(QStringLiteral("create database %1_tmp").arg(tpl));
                {
                    TDatabase t;
                    t.Open(PgConnectionString(tpl + QStringLiteral("_tmp")));
                    CreateSchema(t);
                }
                admin.Execute(QStringLiteral("alter database %1_tmp rename to %1").arg(tpl));
            }
            admin.Execute(QStringLiteral("create database %1 template %2").arg(m_pgName, tpl));
        } else {
            admin.Execute(QStringLiteral("create database %1").arg(m_pgName));
        }
    } catch (...) {
        // The lock is released before rethrowing so that other test processes are not left waiting
        // on it.
        admin.Scalar(QStringLiteral("select pg_advisory_unlock(4711)"));
        throw;
    }
    admin.Scalar(QStringLiteral("select pg_advisory_unlock(4711)"));
    m_connStr = PgConnectionString(m_pgName);
    m_db->Open(m_connStr);
}

TTestDatabase::~TTestDatabase()
{
    // This connection is closed first. with (force) then drops the database even if a second
    // connection made through ConnectionString is still open.
    m_db.reset();
    if (m_engine == TDbEngine::PostgreSQL && !m_pgName.isEmpty()) {
        try {
            TDatabase admin;
            admin.Open(PgAdminConnectionString());
            admin.Execute(QStringLiteral("drop database if exists %1 with (force)").arg(m_pgName));
        } catch (...) {
            // a leftover database in the throwaway cluster harms nothing
        }
    }
}

void DbTest::SetUp()
{
    m_prompterScope = std::make_unique<TPrompterScope>(&prompter);
    try {
        // FAIL returns from SetUp, so the database scope is not installed after a failed creation.
        m_testDb = std::make_unique<TTestDatabase>(GetParam());
    } catch (const EqdError& e) {
        FAIL() << "cannot create the test database: " << e.Message().toStdString();
    }
    m_scope = std::make_unique<TDatabaseScope>(&m_testDb->Db());
}

void DbTest::TearDown()
{
    m_scope.reset();
    m_testDb.reset();
    m_prompterScope.reset();
}

std::string EngineName(const ::testing::TestParamInfo<TDbEngine>& info)
{
    return info.param == TDbEngine::SQLite ? "SQLite" : "PostgreSQL";
}
