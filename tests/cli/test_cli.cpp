// lzjxc-cli as an operator runs it: exit codes, messages and the databases it makes.
#include "CliRun.h"
#include "DbTest.h"

#include "data/Schema.h"

#include <QProcess>
#include <QSqlRecord>
#include <QTemporaryDir>

namespace {
using Result = TCliRun;

// Runs the program with no working directory given.
Result RunCli(const QStringList& args) { return RunCliProgram(args); }

// Every table with its columns (lower case) and the fixed rows, as one comparable text.
QStringList Describe(TDatabase& db)
{
    QStringList out;
    for (const TTableDef& t : SchemaTables()) {
        // PostgreSQL is asked for the lower-cased name, since it folds unquoted names to lower
        // case. Column names are lower-cased on both engines, so only spelling is compared.
        const QSqlRecord rec = db.Handle().record(db.Engine() == TDbEngine::PostgreSQL ? t.Name.toLower() : t.Name);
        QStringList cols;
        for (int i = 0; i < rec.count(); ++i)
            cols << rec.fieldName(i).toLower();
        out << t.Name + u':' + cols.join(u',');
    }
    // The fixed rows of these tables join the comparison, each row as its values joined with '|'.
    // The order by clauses keep row order equal on both engines.
    for (const char* sql : {"select Id, Name, Sign from buytype order by Id", "select Id, Name, Sign from saletype order by Id",
                            "select Id, Name from costing order by Id", "select LoginId, Name from operator",
                            "select Id, CompanyName from Company", "select TypeId, BackDir from [backup]", "select Version from dbversion",
                            "select GrpId, Title from report order by GrpId, Title"}) {
        TQueryRows q = db.Select(QString::fromUtf8(sql));
        while (q.next()) {
            QStringList row;
            for (int i = 0; i < q.record().count(); ++i)
                row << q.value(i).toString();
            out << row.join(u'|');
        }
    }
    return out;
}
} // namespace

TEST(Cli, HelpAndBadUsage)
{
    // Help exits 0 and mentions init. No command, an unknown command, and --db together with --pg
    // each exit 1.
    const Result help = RunCli({QStringLiteral("--help")});
    EXPECT_EQ(help.Code, 0);
    EXPECT_TRUE(help.Out.contains(QStringLiteral("init")));
    const Result none = RunCli({});
    EXPECT_EQ(none.Code, 1);
    const Result unknown = RunCli({QStringLiteral("frobnicate")});
    EXPECT_EQ(unknown.Code, 1);
    EXPECT_TRUE(unknown.Err.contains(QStringLiteral("未知命令")));
    const Result both = RunCli({QStringLiteral("init"), QStringLiteral("--db"), QStringLiteral("a"), QStringLiteral("--pg"), QStringLiteral("b")});
    EXPECT_EQ(both.Code, 1);
}

TEST(Cli, InitMakesTheSameDatabaseOnBothEngines)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("new.db"));
    // init is given a path where no file exists yet.
    const Result lite = RunCli({QStringLiteral("init"), QStringLiteral("--db"), file});
    ASSERT_EQ(lite.Code, 0) << lite.Err.toStdString();

    // An empty PostgreSQL database made by hand, as an administrator would.
    TTestDatabase pg(TDbEngine::PostgreSQL, false);
    const QString catalog = pg.Db().ConnProperty(QStringLiteral("Initial Catalog"));
    const QString conninfo = QStringLiteral("host=%1 port=%2 dbname=%3 user=%4")
                                 .arg(pg.Db().ConnProperty(QStringLiteral("Data Source")), pg.Db().ConnProperty(QStringLiteral("Port")), catalog,
                                      pg.Db().ConnProperty(QStringLiteral("User ID")));
    const Result server = RunCli({QStringLiteral("init"), QStringLiteral("--pg"), conninfo});
    ASSERT_EQ(server.Code, 0) << server.Err.toStdString();

    TDatabase liteDb;
    liteDb.Open(QStringLiteral("Provider=SQLite;Data Source=%1;").arg(file));
    // Both databases must hold the same tables, columns and fixed rows, in the same order.
    EXPECT_EQ(Describe(liteDb), Describe(pg.Db()));

    // check agrees; a second init refuses to touch a database that has tables.
    EXPECT_EQ(RunCli({QStringLiteral("check"), QStringLiteral("--db"), file}).Code, 0);
    EXPECT_EQ(RunCli({QStringLiteral("check"), QStringLiteral("--pg"), conninfo}).Code, 0);
    // Every report group got its default print template; asking again adds none.
    EXPECT_GT(liteDb.Scalar(QStringLiteral("select count(distinct GrpId) from report")).toInt(), 50);
    const Result templates = RunCli({QStringLiteral("templates"), QStringLiteral("--db"), file});
    EXPECT_EQ(templates.Code, 0) << templates.Err.toStdString();
    EXPECT_TRUE(templates.Out.contains(QStringLiteral("已添加 0 个"))) << templates.Out.toStdString();
    // The file now has tables, so init refuses with exit 1 and a message.
    const Result again = RunCli({QStringLiteral("init"), QStringLiteral("--db"), file});
    EXPECT_EQ(again.Code, 1);
    EXPECT_TRUE(again.Err.contains(QStringLiteral("只能初始化空数据库")));
}

TEST(Cli, CheckReportsWhatIsMissing)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("partial.db"));
    {
        TDatabase db;
        db.Create(QStringLiteral("Provider=SQLite;Data Source=%1;").arg(file));
        // A ware table with only Id and Name, so check reports buy as absent and Barcode as
        // missing from ware.
        db.Execute(QStringLiteral("create table ware (Id integer primary key, Name varchar(30))"));
    }
    const Result r = RunCli({QStringLiteral("check"), QStringLiteral("--db"), file});
    EXPECT_EQ(r.Code, 1);
    EXPECT_TRUE(r.Out.contains(QStringLiteral("表 buy 不存在")));
    EXPECT_TRUE(r.Out.contains(QStringLiteral("表 ware 缺少字段 Barcode")));
}

TEST(Cli, UnreachableServerFailsWithAMessage)
{
    // Nothing is expected to listen on port 1 of the local host, so the connection fails.
    const Result r = RunCli({QStringLiteral("check"), QStringLiteral("--pg"), QStringLiteral("host=127.0.0.1 port=1 dbname=x user=x")});
    EXPECT_EQ(r.Code, 1);
    EXPECT_FALSE(r.Err.trimmed().isEmpty());
}
