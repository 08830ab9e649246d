// lzjxc-cli backup, restore, clear and upgrade-script, against a database another connection
// (the test's own, standing for the open program) holds open.
#include "CliRun.h"
#include "../bills/BillFixture.h"
#include "TableDigest.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {
using Result = TCliRun;

Result RunCliTool(const QStringList& args) { return RunCliProgram(args); }
} // namespace

class SafetyCliTest : public BillTest {
protected:
    void SetUp() override
    {
        BillTest::SetUp();
        if (HasFatalFailure())
            return;
        Buy(D(2013, 9, 2), 1, {{1, 10, 3.5}});
        Sell(D(2013, 9, 3), 1, {{1, 2, 9}});
    }
    // --db FILE or --pg CONNINFO for the test database.
    QStringList Target()
    {
        if (!IsPg())
            return {QStringLiteral("--db"), Db().ConnProperty(QStringLiteral("Data Source"))};
        return {QStringLiteral("--pg"), QStringLiteral("host=%1 port=%2 dbname=%3 user=%4")
                                            .arg(Db().ConnProperty(QStringLiteral("Data Source")), Db().ConnProperty(QStringLiteral("Port")),
                                                 Db().ConnProperty(QStringLiteral("Initial Catalog")), Db().ConnProperty(QStringLiteral("User ID")))};
    }
    Result Cli(const QStringList& args) { return RunCliTool(args + Target()); }
    QTemporaryDir dir;
};

TEST_P(SafetyCliTest, BackupAndRestoreWhileTheProgramHoldsTheDatabase)
{
    const QString file = dir.filePath(QStringLiteral("cli.bak"));
    const auto before = TableDigests(Db());
    const Result backup = Cli({QStringLiteral("backup"), QStringLiteral("--to"), file});
    ASSERT_EQ(backup.Code, 0) << backup.Err.toStdString();
    EXPECT_TRUE(backup.Out.startsWith(QStringLiteral("File,Bytes\n") + file + u',')) << backup.Out.toStdString();

    Sell(D(2013, 9, 4), 1, {{1, 1, 9}});
    const Result restore = Cli({QStringLiteral("restore"), QStringLiteral("--from"), file});
    ASSERT_EQ(restore.Code, 0) << restore.Err.toStdString();
    EXPECT_EQ(restore.Out, QStringLiteral("File,Version\n%1,%2\n").arg(file).arg(kSchemaVersion));
    if (IsPg())
        Db().Close(); // the restore replaced the tables under the old session
    EXPECT_EQ(TableDigests(Db()), before);
}

// A report on a database of the previous build: carried forward first, as the program does,
// with its backup named on stderr, and the report reads the upgraded database.
TEST_P(SafetyCliTest, AReportOnAnOlderDatabaseUpgradesItFirst)
{
    Db().Execute(QStringLiteral("update dbversion set Version=%1").arg(kSchemaVersion - 1));
    const Result r = Cli({QStringLiteral("balances"), QStringLiteral("--side"), QStringLiteral("client")});
    ASSERT_EQ(r.Code, 0) << r.Err.toStdString();
    EXPECT_TRUE(r.Out.startsWith(QStringLiteral("PartnerId,PartnerCode,Balance\n"))) << r.Out.toStdString();
    EXPECT_EQ(DatabaseVersion(Db()), kSchemaVersion);
    const QString said = QStringLiteral("升级前的备份: ");
    const int at = r.Err.indexOf(said);
    ASSERT_GE(at, 0) << r.Err.toStdString();
    const QString backup = r.Err.mid(at + said.size()).section(u'\n', 0, 0).trimmed();
    EXPECT_TRUE(QFile::exists(backup)) << backup.toStdString();
    QFile::remove(backup);

    // Once current, nothing more is said.
    const Result again = Cli({QStringLiteral("balances"), QStringLiteral("--side"), QStringLiteral("client")});
    EXPECT_EQ(again.Code, 0);
    EXPECT_FALSE(again.Err.contains(said)) << again.Err.toStdString();
}

TEST_P(SafetyCliTest, RestoreRefusesABadFile)
{
    const QString file = dir.filePath(QStringLiteral("bad.bak"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("SQLite format 3\0 but nothing else", 34);
    f.close();
    const auto before = TableDigests(Db());
    const Result r = Cli({QStringLiteral("restore"), QStringLiteral("--from"), file});
    EXPECT_EQ(r.Code, 1);
    EXPECT_TRUE(r.Err.contains(QStringLiteral("bad.bak"))) << r.Err.toStdString();
    EXPECT_TRUE(r.Out.isEmpty());
    EXPECT_EQ(TableDigests(Db()), before);
    const Result missing = Cli({QStringLiteral("restore")});
    EXPECT_EQ(missing.Code, 1);
    EXPECT_TRUE(missing.Err.contains(QStringLiteral("--from")));
}

TEST_P(SafetyCliTest, ClearNeedsAScopeAndYes)
{
    struct Case {
        QStringList args;
        const char* says;
    };
    const Case refused[] = {{{QStringLiteral("--business")}, "--yes"},
                            {{QStringLiteral("--yes")}, "--business"},
                            {{QStringLiteral("--business"), QStringLiteral("--all"), QStringLiteral("--yes")}, "--business"}};
    for (const Case& c : refused) {
        const Result r = Cli(QStringList{QStringLiteral("clear")} + c.args);
        EXPECT_EQ(r.Code, 1);
        EXPECT_TRUE(r.Err.contains(QString::fromUtf8(c.says))) << r.Err.toStdString();
    }
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from buy")), 1);

    const Result r = Cli({QStringLiteral("clear"), QStringLiteral("--business"), QStringLiteral("--yes")});
    ASSERT_EQ(r.Code, 0) << r.Err.toStdString();
    EXPECT_TRUE(r.Out.startsWith(QStringLiteral("Table,Rows\ncarrystock,0\n")));
    EXPECT_TRUE(r.Out.contains(QStringLiteral("\nbuy,1\n")));
    EXPECT_TRUE(r.Out.contains(QStringLiteral("\nsaledl,1\n")));
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from buy")), 0);
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from ware")), 4);
}

TEST_P(SafetyCliTest, UpgradeScriptRunsWholeOrNotAtAll)
{
    const QString good = dir.filePath(QStringLiteral("good.sql"));
    const QString bad = dir.filePath(QStringLiteral("bad.sql"));
    for (const auto& [path, text] : {std::pair{good, QStringLiteral("v2\n// 尺码\ninsert into sizes(Id, Name) values (7, 'XL')\n")},
                                     std::pair{bad, QStringLiteral("v2\ninsert into sizes(Id, Name) values (8, 'XXL')\nbogus statement\n")}}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
    }
    const Result ok = Cli({QStringLiteral("upgrade-script"), QStringLiteral("--file"), good});
    ASSERT_EQ(ok.Code, 0) << ok.Err.toStdString();
    EXPECT_EQ(ok.Out, QStringLiteral("File,Lines\n%1,4\n").arg(good));
    const Result failed = Cli({QStringLiteral("upgrade-script"), QStringLiteral("--file"), bad});
    EXPECT_EQ(failed.Code, 1);
    EXPECT_TRUE(failed.Err.contains(QStringLiteral("附当时语句是:bogus statement"))) << failed.Err.toStdString();
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from sizes where Id in (7, 8)")), 1);
}

INSTANTIATE_DB_TEST(SafetyCliTest);
