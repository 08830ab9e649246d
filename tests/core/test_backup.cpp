// Backup, restore and data clearing on both engines: what a restore brings back, which files
// it refuses, the automatic plans, and what clearing keeps.
#include "../bills/BillFixture.h"
#include "TableDigest.h"

#include "core/Backup.h"
#include "data/DataDir.h"
#include "data/DbCopy.h"
#include "data/Errors.h"
#include "data/Schema.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <csignal>
#include <thread>

#include <sys/resource.h>

namespace {
// Runs f and returns the EqdError message it throws, or an empty string if nothing is thrown; an
// error with an empty message becomes a placeholder, so that a throw is never mistaken for
// success; any other exception type passes through.
QString Message(const std::function<void()>& f)
{
    try {
        f();
    } catch (const EqdError& e) {
        return e.Message().isEmpty() ? QStringLiteral("(empty message)") : e.Message();
    }
    return {};
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened reads as an empty array, so a missing file and an empty one
    // compare alike.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Sets an environment variable for the scope.
class TEnvScope {
public:
    // Records whether the variable was set and its old value before overriding, so the destructor
    // can tell unset from set-to-empty; the name pointer is kept, so it must outlive the scope, as
    // the string literals passed here do.
    TEnvScope(const char* name, const QByteArray& value) : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~TEnvScope()
    {
        // Puts back the earlier value, or unsets the variable if it had none before.
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};
} // namespace

// Each test starts with a purchase of two wares, a sale, a transfer between warehouses and one
// bank account, so buy, saledl, movedl and fn_bank all hold rows to back up, restore and clear.
class BackupTest : public BillTest {
protected:
    void SetUp() override
    {
        BillTest::SetUp();
        if (HasFatalFailure())
            return;
        Buy(D(2013, 9, 2), 1, {{1, 10, 3.5}, {2, 4, 7}});
        Sell(D(2013, 9, 3), 1, {{1, 2, 9}});
        Transfer(D(2013, 9, 4), 1, 2, {{2, 1, 7}});
        Db().Execute(QStringLiteral("insert into fn_bank(Id, Name, Balance) values (1, '现金', 100)"));
    }
    QString File(const QString& name) const { return m_dir.filePath(name); }
    // The files beside the SQLite database (nothing of a restore may stay there).
    QStringList DbFolder()
    {
        if (IsPg())
            return {};
        // Lists plain and hidden files in the SQLite database's folder, so that journal or part
        // files left by a restore would show up; a server database has no such folder and gives an
        // empty list.
        return QFileInfo(Db().ConnProperty(QStringLiteral("Data Source"))).absoluteDir().entryList(QDir::Files | QDir::Hidden);
    }

    // Some megabytes of suppliers' notes in the SQLite file, so that its copy runs in several
    // slices and its file in several blocks.
    void GrowSqliteFile(int megabytes)
    {
        // Each row's note is hex of 1000 random bytes, 2000 characters, so 500 rows are about one
        // megabyte: GrowSqliteFile(8) adds 4000 suppliers with Ids 1001 to 5000.
        Db().Execute(QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) "
                                    "insert into supplier(Id, Name, Note) select 1000 + i, '供应商' || i, hex(randomblob(1000)) from n")
                         .arg(megabytes * 500));
    }
    int SqlitePages() { return Db().Scalar(QStringLiteral("pragma page_count")).toInt(); }

    QTemporaryDir m_dir;
};

TEST_P(BackupTest, RestoreBringsBackEveryRowAndTheDatabaseWorksOn)
{
    const auto before = TableDigests(Db());
    BackupTo(File(QStringLiteral("a.bak")));
    Sell(D(2013, 9, 5), 1, {{1, 1, 9}});
    AddWare(9, 0);
    // Wipes the data after the backup, so only the restore can bring back the rows and the
    // digests.
    ClearData(true);

    RestoreFrom(File(QStringLiteral("a.bak")));
    EXPECT_EQ(TableDigests(Db()), before);
    // The connection is usable at once: a bill saves and gets the next key.
    const RSale s = Sell(D(2013, 9, 6), 1, {{1, 1, 9}});
    // The SetUp sale has Id 1 and the sale made after the backup is gone, so the restored database
    // must hand out 2 next.
    EXPECT_EQ(s.Id, 2);
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from sale")), 2);
}

TEST_P(BackupTest, BackupIsConsistentWhileAnotherWorkstationWrites)
{
    const auto committed = TableDigests(Db());
    // A second connection holds an uncommitted insert while the backup runs; the backup must carry
    // only committed rows, which the restore then proves by matching the digests taken before the
    // insert.
    TDatabase other;
    other.Open(TestDb().ConnectionString());
    other.BeginTrans();
    other.Execute(QStringLiteral("insert into ware(Id, Code, Name, CostId) values (77, 'W77', '未提交', 0)"));
    BackupTo(File(QStringLiteral("b.bak")));
    other.CommitTrans();
    ASSERT_EQ(Rows(QStringLiteral("select count(*) from ware where Id=77")), 1);

    RestoreFrom(File(QStringLiteral("b.bak")));
    EXPECT_EQ(TableDigests(Db()), committed);
}

// The live SQLite database runs with a write-ahead log; its backup is one file on its own that
// any SQLite opens with the rollback journal and nothing beside it.
TEST_P(BackupTest, SqliteBackupIsAStandaloneFile)
{
    if (IsPg())
        GTEST_SKIP() << "a server backup is a dump";
    ASSERT_EQ(Db().Scalar(QStringLiteral("pragma journal_mode")).toString(), QStringLiteral("wal"));
    const QString bak = File(QStringLiteral("c.bak"));
    BackupTo(bak);
    const QByteArray head = ReadFile(bak).left(100);
    ASSERT_EQ(head.size(), 100);
    // Bytes 18 and 19 of an SQLite header are the write and read format versions; 1 means rollback
    // journal, 2 would mean WAL, so the copy needs no -wal file beside it.
    EXPECT_EQ(int(head[18]), 1);
    EXPECT_EQ(int(head[19]), 1);
    {
        TDatabase copy;
        copy.Open(QStringLiteral("Provider=SQLite;Data Source=%1;").arg(bak));
        EXPECT_EQ(copy.Scalar(QStringLiteral("pragma integrity_check")).toString(), QStringLiteral("ok"));
        EXPECT_EQ(copy.Scalar(QStringLiteral("select count(*) from sale")).toInt(), 1);
    }
    // Nothing but the backup is left in the target folder: no journal, WAL or part file.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("c.bak")});
}

// The copy with progress reads one committed state from start to end: another workstation that
// saves at every step neither gets into the copy nor starts it over (which, with a steady writer,
// would keep it from ever ending).
TEST_P(BackupTest, SqliteBackupWithProgressKeepsTheStateItStartedFrom)
{
    if (IsPg())
        GTEST_SKIP() << "a server backup is one pg_dump run";
    GrowSqliteFile(8);
    const auto before = TableDigests(Db());
    const int pages = SqlitePages();
    TDatabase other;
    other.Open(TestDb().ConnectionString());
    int calls = 0, saved = 0, last = 0, total = 0;
    // The callback gets the total page count and the position reached; every call also commits one
    // more ware through the other connection, up to 100, so the copy runs against a steady writer.
    BackupTo(File(QStringLiteral("p.bak")), [&](int count, int position) {
        ++calls;
        // A position that ever falls back means the copy restarted after seeing a write.
        EXPECT_GE(position, last) << "the copy started over";
        last = position;
        total = count;
        if (saved < 100) {
            other.Execute(QStringLiteral("insert into ware(Id, Code, Name, CostId) values (%1, 'S%1', '保存', 0)").arg(500 + saved));
            ++saved;
        }
    });
    EXPECT_GT(calls, 2);
    // At least 1024 pages are copied per call, plus up to two extra calls; with 4100 pages that
    // allows at most 6 calls.
    EXPECT_LE(calls, pages / 1024 + 2);
    EXPECT_EQ(total, pages);
    EXPECT_EQ(last, total);
    // Every write committed during the copy reached the live database, yet the restore below
    // yields the state before any of them.
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from ware where Id >= 500")), saved);

    RestoreFrom(File(QStringLiteral("p.bak")));
    EXPECT_EQ(TableDigests(Db()), before);
}

// With the rollback journal a save cannot commit while the copy reads: it waits for the copy and
// then goes through, and the copy holds the state before it.
TEST_P(BackupTest, SqliteBackupInRollbackModeMakesASaveWaitNotFail)
{
    if (IsPg())
        GTEST_SKIP() << "a server backup is one pg_dump run";
    // Switches this database to the rollback journal, where a writer must wait for the reader's
    // lock instead of writing beside it.
    ASSERT_EQ(Db().Scalar(QStringLiteral("pragma journal_mode = delete")).toString(), QStringLiteral("delete"));
    GrowSqliteFile(8);
    const auto before = TableDigests(Db());
    std::thread writer;
    std::atomic<bool> saved{false};
    bool savedDuringCopy = false;
    QString error;
    const QString backupError = Message([&] {
        BackupTo(File(QStringLiteral("r.bak")), [&](int, int) {
        // Only the first progress call starts the writer thread; later calls return at once.
        if (writer.joinable())
            return;
        // The thread opens its own connection, since the test's connection stays busy with the
        // copy; the connection string is captured by value for that.
        writer = std::thread([&, conn = TestDb().ConnectionString()] {
            try {
                TDatabase other;
                other.Open(conn);
                other.Execute(QStringLiteral("insert into ware(Id, Code, Name, CostId) values (77, 'W77', '等待', 0)"));
                saved = true;
            } catch (const EqdError& e) {
                error = e.Message();
            }
        });
        // Gives the save time to reach the lock the copy holds.
        QThread::msleep(200);
        // Sampled after the 200 ms wait: the insert must still be blocked by the copy's lock at
        // this point.
        savedDuringCopy = saved;
        });
    });
    // The thread is joined before the other assertions, since a std::thread still joinable when
    // destroyed calls std::terminate.
    ASSERT_TRUE(writer.joinable()) << backupError.toStdString();
    writer.join();
    ASSERT_TRUE(backupError.isEmpty()) << backupError.toStdString();
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    // The insert waited rather than failing: no error, not saved during the copy, but present
    // afterwards, while the restored backup holds the state before it.
    EXPECT_FALSE(savedDuringCopy);
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from ware where Id=77")), 1);

    RestoreFrom(File(QStringLiteral("r.bak")));
    EXPECT_EQ(TableDigests(Db()), before);
}

// The copy's file is written in large blocks straight to the disk where the disk takes them;
// blocks of a size it does not take go through the page cache. Whatever the page size, the
// copy holds every row.
TEST_P(BackupTest, SqliteBackupIsWholeWhateverThePageSize)
{
    if (IsPg())
        GTEST_SKIP() << "a server backup is a dump";
    GrowSqliteFile(5);
    for (const int pageSize : {512, 1024, 4096, 65536}) {
        SCOPED_TRACE(pageSize);
        // SQLite changes the page size only outside WAL mode and only when vacuum rebuilds the
        // file, so each pass sets delete mode, then the size, then vacuums.
        Db().Execute(QStringLiteral("pragma journal_mode = delete"));
        Db().Execute(QStringLiteral("pragma page_size = %1").arg(pageSize));
        Db().Execute(QStringLiteral("vacuum"));
        ASSERT_EQ(Db().Scalar(QStringLiteral("pragma page_size")).toInt(), pageSize);
        // An odd number of pages, so that the last block is no whole number of disk sectors.
        if (SqlitePages() % 2 == 0)
            Db().Execute(QStringLiteral("insert into supplier(Id, Name, Note) values (%1, '奇', hex(randomblob(%2)))").arg(90000 + pageSize).arg(pageSize));
        const auto before = TableDigests(Db());
        const QString bak = File(QStringLiteral("page.bak"));
        BackupTo(bak);
        // The backup is exactly pages times page size, e.g. 1001 pages of 512 bytes give 512512
        // bytes, so the block writes add no padding and drop no tail.
        EXPECT_EQ(QFileInfo(bak).size(), qint64(SqlitePages()) * pageSize);
        // Removes the grown rows, so only the restore can bring them back.
        Db().Execute(QStringLiteral("delete from supplier where Id >= 1000"));
        RestoreFrom(bak);
        EXPECT_EQ(TableDigests(Db()), before);
    }
}

// A copy that cannot be written to its end (here the process's file size limit; a full disk
// alike) is reported, and neither the backup nor a part of it stays behind.
TEST_P(BackupTest, SqliteBackupThatCannotBeWrittenIsReportedAndLeavesNoFile)
{
    if (IsPg())
        GTEST_SKIP() << "a server backup is written by pg_dump";
    struct Case {
        const char* name;
        int growMegabytes; // 0: fits one block, written when the copy is complete
    };
    const Case cases[] = {{"one block", 0}, {"several blocks", 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.growMegabytes > 0)
            GrowSqliteFile(c.growMegabytes);
        // Database size in bytes, the limit below being half of it so that the write always stops
        // part way.
        const qint64 size = qint64(SqlitePages()) * Db().Scalar(QStringLiteral("pragma page_size")).toLongLong();
        const QString bak = File(QStringLiteral("full.bak"));
        rlimit old{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
        // SIGXFSZ is ignored so that a write past the file size limit returns an error instead of
        // ending the test process; both the limit and the handler are restored right after the
        // call.
        const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = old;
        small.rlim_cur = rlim_t(size / 2);
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        const QString message = Message([&] { BackupTo(bak); });
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldSignal);
        EXPECT_TRUE(message.startsWith(QStringLiteral("备份时,复制文件失败"))) << message.toStdString();
        // The failed copy left neither the target nor a hidden part file in the folder.
        EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{});
        // With the limit lifted, the same name backs up fully, so the failure left nothing in the
        // way.
        BackupTo(bak);
        EXPECT_TRUE(QFileInfo(bak).size() >= size);
        QFile::remove(bak);
    }
}

TEST_P(BackupTest, RestoreRefusesBadFilesAndKeepsTheDatabase)
{
    BackupTo(File(QStringLiteral("good.bak")));
    const QByteArray good = ReadFile(File(QStringLiteral("good.bak")));
    ASSERT_GT(good.size(), 1000);
    // A backup made by a newer program.
    Db().Execute(QStringLiteral("update dbversion set Version=%1").arg(kSchemaVersion + 1));
    BackupTo(File(QStringLiteral("newer.bak")));
    Db().Execute(QStringLiteral("update dbversion set Version=%1").arg(kSchemaVersion));

    QByteArray header = good;
    // Keeps the first 16 bytes, so the file still begins like the good backup, and fills the 40
    // bytes after them with 0xff.
    header.replace(16, 40, QByteArray(40, '\xff'));
    QByteArray scrambled = good;
    QRandomGenerator rng(16);
    // 400 random bytes are overwritten in the last three quarters of the file, leaving its start
    // intact; the fixed seed makes the damage the same on each run.
    for (int i = 0; i < 400; ++i)
        scrambled[int(rng.bounded(quint32(scrambled.size() / 4), quint32(scrambled.size())))] = char(rng.bounded(256));
    WriteFile(File(QStringLiteral("empty.bak")), {});
    WriteFile(File(QStringLiteral("text.bak")), "这不是备份文件\n");
    WriteFile(File(QStringLiteral("half.bak")), good.left(good.size() / 2));
    WriteFile(File(QStringLiteral("header.bak")), header);
    WriteFile(File(QStringLiteral("scrambled.bak")), scrambled);
    {
        // A database file of some other program.
        TDatabase foreign;
        // A valid SQLite file of some other program: one table and none of this schema's.
        foreign.Create(QStringLiteral("Provider=SQLite;Data Source=%1;").arg(File(QStringLiteral("foreign.bak"))));
        foreign.Execute(QStringLiteral("create table t (x integer)"));
    }

    const auto before = TableDigests(Db());
    const QStringList folder = DbFolder();
    struct Case {
        const char* file;
        const char* says;
    };
    // An empty expected text accepts any non-empty message, since every string contains the empty
    // string.
    const Case cases[] = {{"missing.bak", "不存在"},      {"empty.bak", ""},          {"text.bak", "不是本系统的备份文件"},
                          {"half.bak", ""},               {"header.bak", ""},         {"scrambled.bak", ""},
                          {"foreign.bak", "不是本系统的备份文件"}, {"newer.bak", "比本程序"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QString message = Message([&] { RestoreFrom(File(QString::fromLatin1(c.file))); });
        EXPECT_FALSE(message.isEmpty()) << "restored from a bad file";
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.says))) << message.toStdString();
        EXPECT_EQ(TableDigests(Db()), before);
        // A refused restore leaves the database's folder with the same files and the good backup
        // still readable at the current schema version.
        EXPECT_EQ(DbFolder(), folder);
        EXPECT_EQ(CheckBackupFile(Db(), File(QStringLiteral("good.bak"))), kSchemaVersion);
    }
}

TEST_P(BackupTest, BackupFailureIsReportedNotSuccess)
{
    // The directory does not exist, so the copy must fail with the path hint and leave no file.
    const QString nowhere = File(QStringLiteral("no/such/dir/x.bak"));
    const QString message = Message([&] { BackupTo(nowhere); });
    EXPECT_TRUE(message.startsWith(QStringLiteral("备份时,复制文件失败,请检查备份路径是否正确,或者目标文件已存在."))) << message.toStdString();
    EXPECT_FALSE(QFileInfo::exists(nowhere));
    if (!IsPg()) {
        // Backing up onto the open database file would destroy it.
        const QString live = Db().ConnProperty(QStringLiteral("Data Source"));
        // A backup onto the open database file is refused, and the database stays intact with its
        // rows.
        EXPECT_FALSE(Message([&] { BackupTo(live); }).isEmpty());
        EXPECT_EQ(Db().Scalar(QStringLiteral("pragma integrity_check")).toString(), QStringLiteral("ok"));
        EXPECT_EQ(Rows(QStringLiteral("select count(*) from buy")), 1);
    }
}

TEST_P(BackupTest, AutoBackupFollowsThePlan)
{
    struct Case {
        int plan;
        QDate day;
        bool due;
    };
    // 2013-09-01 is a Sunday and the first of the month.
    const Case cases[] = {{0, D(2013, 9, 2), false}, {1, D(2013, 9, 3), true},  {2, D(2013, 9, 8), false},
                          {2, D(2013, 9, 9), true},  {3, D(2013, 9, 1), true},  {3, D(2013, 9, 2), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.day.toString(Qt::ISODate).toStdString() + " plan " + std::to_string(c.plan));
        SaveBackupSettings({c.plan, m_dir.path()});
        const QString file = AutoBackup(c.day);
        // A due backup is named after its day, e.g. bak20130903.bak in the chosen folder; it is
        // removed after each case so the next finds none.
        const QString expected = m_dir.path() + QDir::separator() + QStringLiteral("bak%1.bak").arg(c.day.toString(QStringLiteral("yyyyMMdd")));
        EXPECT_EQ(file, c.due ? expected : QString());
        EXPECT_EQ(QFileInfo::exists(expected), c.due);
        QFile::remove(expected);
    }
    // Neither due nor skipped backups show any message.
    EXPECT_TRUE(prompter.All.isEmpty()) << prompter.Last().toStdString();
}

TEST_P(BackupTest, SecondAutoBackupOfTheDayReplacesTheFirst)
{
    SaveBackupSettings({BackupPlan::EveryExit, m_dir.path()});
    QList<QPair<int, int>> progress;
    const QString first = AutoBackup(D(2013, 9, 3), [&](int n, int i) { progress.append({n, i}); });
    if (!IsPg()) { // pg_dump reports no pages
        ASSERT_FALSE(progress.isEmpty());
        // The last progress call reports position equal to the count, the copy complete.
        EXPECT_EQ(progress.last().first, progress.last().second);
    }
    Sell(D(2013, 9, 5), 1, {{1, 1, 9}});
    const auto later = TableDigests(Db());
    // The same day gives the same file name, so the second backup overwrites the first and holds
    // the later sale, which the restore below proves.
    EXPECT_EQ(AutoBackup(D(2013, 9, 3)), first);
    ClearData(false);
    RestoreFrom(first);
    EXPECT_EQ(TableDigests(Db()), later);
}

TEST_P(BackupTest, FailedAutoBackupIsShownAndDoesNotThrow)
{
    // The folder does not exist, so AutoBackup returns no file name and shows exactly one message
    // rather than throwing.
    SaveBackupSettings({BackupPlan::EveryExit, File(QStringLiteral("gone"))});
    EXPECT_EQ(AutoBackup(D(2013, 9, 3)), QString());
    ASSERT_EQ(prompter.All.size(), 1);
    EXPECT_TRUE(prompter.Last().contains(QStringLiteral("备份时,复制文件失败"))) << prompter.Last().toStdString();
}

TEST_P(BackupTest, BackupDirectoryGetsTheTrailingSeparator)
{
    SaveBackupSettings({BackupPlan::Monday, QStringLiteral("/srv/备份")});
    // A missing trailing separator is added and an existing one is not doubled; saving twice keeps
    // a single row in the [backup] table.
    EXPECT_EQ(LoadBackupSettings().BackDir, QStringLiteral("/srv/备份") + QDir::separator());
    EXPECT_EQ(LoadBackupSettings().TypeId, BackupPlan::Monday);
    SaveBackupSettings({BackupPlan::Never, QStringLiteral("/srv/备份/")});
    EXPECT_EQ(LoadBackupSettings().BackDir, QStringLiteral("/srv/备份/"));
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from [backup]")), 1);
}

TEST_P(BackupTest, ClearingKeepsWhatItShould)
{
    Db().Execute(QStringLiteral("insert into bizhong(Id, Name, Rate) values (1, '美元', 6.1)"));
    Db().Execute(QStringLiteral("insert into districts(Id, Code, Name, SlfId, PrtId) values (1, '1.', '华东', 1, 0)"));
    // Tables that even a full clear leaves alone; their row counts are taken now and compared
    // after both clears.
    const QStringList kept{"sizes", "bizhong", "districts", "operator", "Company", "buytype", "costing", "[backup]", "dbversion", "report"};
    QMap<QString, int> keptRows;
    for (const QString& t : kept)
        keptRows[t] = Rows(QStringLiteral("select count(*) from ") + t);

    ClearData(false);
    // A clear with false empties its listed tables but keeps master data such as wares, clients,
    // suppliers, warehouses, bank accounts and employees.
    for (const QString& t : ClearedTables(false))
        EXPECT_EQ(Rows(QStringLiteral("select count(*) from ") + t), 0) << t.toStdString();
    for (const char* t : {"ware", "client", "supplier", "warehouse", "fn_bank", "employee"})
        EXPECT_GT(Rows(QStringLiteral("select count(*) from ") + QLatin1String(t)), 0) << t;

    ClearData(true);
    for (const QString& t : ClearedTables(true))
        EXPECT_EQ(Rows(QStringLiteral("select count(*) from ") + t), 0) << t.toStdString();
    for (const QString& t : kept)
        EXPECT_EQ(Rows(QStringLiteral("select count(*) from ") + t), keptRows[t]) << t.toStdString();
}

TEST_P(BackupTest, FailedClearingRollsEverythingBack)
{
    // Dropping a table that clearing touches makes it fail part way; the tables cleared before
    // that failure must come back, so the clear runs as one transaction.
    Db().Execute(QStringLiteral("drop table fn_bnktransfer"));
    EXPECT_FALSE(Message([] { ClearData(false); }).isEmpty());
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from buy")), 1);
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from saledl")), 1);
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from movedl")), 1);
}

TEST_P(BackupTest, ClearingAsksFirst)
{
    // No scope chosen: a message is shown, nothing is asked and false is returned.
    EXPECT_FALSE(ConfirmClearData(-1));
    EXPECT_EQ(prompter.Last(), QStringLiteral("\r\n必须选择要清除的数据范围!\t"));
    // The queued answers feed the confirmation prompt: declining deletes nothing, accepting clears
    // business data but keeps the wares.
    prompter.Answers.enqueue(false);
    EXPECT_FALSE(ConfirmClearData(0));
    EXPECT_EQ(prompter.Last(), QStringLiteral("\r您确定要删除 所选中的数据 吗?\t\t"));
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from buy")), 1);
    prompter.Answers.enqueue(true);
    EXPECT_TRUE(ConfirmClearData(0));
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from buy")), 0);
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from ware")), 4);
}

INSTANTIATE_DB_TEST(BackupTest);

// The PostgreSQL tools: found by version, refused clearly, given the password in the environment.
class PgToolsTest : public ::testing::Test {
protected:
    // Always uses a PostgreSQL test database, whatever engines the parameterised tests run on;
    // scope is declared after pg, so it is destroyed first.
    void SetUp() override
    {
        pg = std::make_unique<TTestDatabase>(TDbEngine::PostgreSQL);
        scope = std::make_unique<TDatabaseScope>(&pg->Db());
    }
    void FakeTool(const QString& name, const QString& body)
    {
        const QString path = bin.filePath(name);
        WriteFile(path, ("#!/bin/sh\n" + body + "\n").toUtf8());
        // The fake tool is a shell script, so it needs the owner's execute bit before it can be
        // run.
        QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner);
    }
    std::unique_ptr<TTestDatabase> pg;
    std::unique_ptr<TDatabaseScope> scope;
    QTemporaryDir bin;
    QTemporaryDir out;
};

TEST_F(PgToolsTest, MissingOrOldToolsAreNamed)
{
    // Points the tool lookup at an empty folder, so pg_dump is not found at first; the next step
    // puts a fake whose version output reports major 9.
    TEnvScope env("LZJXC_PG_BIN", bin.path().toUtf8());
    QString message = Message([&] { BackupTo(out.filePath(QStringLiteral("x.bak"))); });
    EXPECT_TRUE(message.contains(QStringLiteral("找不到 PostgreSQL 工具 pg_dump"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("postgresql-client")));

    FakeTool(QStringLiteral("pg_dump"), QStringLiteral("echo 'pg_dump (PostgreSQL) 9.6.24'"));
    message = Message([&] { BackupTo(out.filePath(QStringLiteral("x.bak"))); });
    EXPECT_TRUE(message.contains(QStringLiteral("pg_dump 的版本(9)低于数据库服务器的版本"))) << message.toStdString();
    EXPECT_FALSE(QFileInfo::exists(out.filePath(QStringLiteral("x.bak"))));
}

TEST_F(PgToolsTest, PasswordTravelsInTheEnvironmentOnly)
{
    TEnvScope env("LZJXC_PG_BIN", bin.path().toUtf8());
    // The fake answers --version with a high version, so the version check passes, then writes its
    // arguments and PGPASSWORD to files in out and fails with exit code 3 and a line on stderr.
    FakeTool(QStringLiteral("pg_dump"), QStringLiteral("if [ \"$1\" = --version ]; then echo 'pg_dump (PostgreSQL) 99.1'; exit 0; fi\n"
                                                       "printf '%s\\n' \"$@\" > '%1/args'\nprintf '%s' \"$PGPASSWORD\" > '%1/pw'\n"
                                                       "echo 'fake failure' >&2\nexit 3")
                                            .arg(out.path()));
    // The test server trusts local connections, so a password is accepted and ignored.
    TDatabase db;
    db.Open(QString(pg->ConnectionString()).replace(QStringLiteral("Password=;"), QStringLiteral("Password=s3cret-pw;")));
    ASSERT_EQ(db.ConnProperty(QStringLiteral("Password")), QStringLiteral("s3cret-pw"));
    TDatabaseScope use(&db);
    const QString message = Message([&] { BackupTo(out.filePath(QStringLiteral("x.bak"))); });
    EXPECT_TRUE(message.contains(QStringLiteral("fake failure"))) << message.toStdString();
    // The password must not appear in the tool's arguments but must arrive whole in PGPASSWORD;
    // the failing dump leaves no backup file.
    EXPECT_FALSE(ReadFile(out.filePath(QStringLiteral("args"))).contains("s3cret"));
    EXPECT_EQ(ReadFile(out.filePath(QStringLiteral("pw"))), QByteArray("s3cret-pw"));
    EXPECT_FALSE(QFileInfo::exists(out.filePath(QStringLiteral("x.bak"))));
}

// A database of an earlier build: backed up beside itself, then carried to the new version.
TEST_P(BackupTest, OlderDatabaseIsBackedUpBesideItThenUpgraded)
{
    // Sends the server database's pre-upgrade copy to the scratch folder; the override is cleared
    // right after each call.
    SetDataDirectoryOverride(m_dir.path()); // where the server database's copy goes
    const TSchemaStep step{kSchemaVersion, QStringLiteral("货品加上字段 Extra"), [](TDatabase& db) {
                               db.Execute(QStringLiteral("alter table ware add column Extra integer"));
                           }};
    // One step from the current version to the next, adding a column; the returned path is the
    // backup taken before the step ran, whose name carries the old version.
    const QString file = UpgradeOldDatabase(Db(), {}, {step}, kSchemaVersion + 1);
    SetDataDirectoryOverride(QString());
    EXPECT_EQ(DatabaseVersion(Db()), kSchemaVersion + 1);
    ASSERT_TRUE(QFileInfo::exists(file)) << file.toStdString();
    EXPECT_TRUE(QFileInfo(file).fileName().contains(QStringLiteral(".v%1-").arg(kSchemaVersion))) << file.toStdString();
    // The SQLite copy lies beside the database file; the server copy goes to the overridden data
    // folder.
    const QString beside = IsPg() ? m_dir.path() : QFileInfo(Db().ConnProperty(QStringLiteral("Data Source"))).absolutePath();
    EXPECT_EQ(QFileInfo(file).absolutePath(), beside);
    EXPECT_EQ(CheckBackupFile(Db(), file), kSchemaVersion);

    // A failing step leaves the version and rows, with the backup made all the same.
    const TSchemaStep bad{kSchemaVersion + 1, QStringLiteral("坏步骤"), [](TDatabase& db) { db.Execute(QStringLiteral("bogus")); }};
    SetDataDirectoryOverride(m_dir.path());
    // The failing step throws, and the version and rows stay as they were before it.
    EXPECT_THROW(UpgradeOldDatabase(Db(), {}, {bad}, kSchemaVersion + 2), EqdError);
    SetDataDirectoryOverride(QString());
    EXPECT_EQ(DatabaseVersion(Db()), kSchemaVersion + 1);
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from buy")), 1);
}

TEST_F(PgToolsTest, DumpOfANewerPgDumpIsNamedAsSuch)
{
    const QString file = out.filePath(QStringLiteral("x.bak"));
    BackupTo(file);
    QByteArray bytes = ReadFile(file);
    ASSERT_TRUE(bytes.startsWith("PGDMP"));
    // The byte after the five-byte PGDMP magic is raised, so the restore must read it and refuse
    // the dump, naming a newer pg_dump as its author.
    bytes[5] = char(9); // the archive format's major version
    WriteFile(file, bytes);
    const QString message = Message([&] { RestoreFrom(file); });
    EXPECT_TRUE(message.contains(QStringLiteral("由较新版本的 pg_dump 写成"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("postgresql-client")));
}

// A copy killed half way leaves its hidden part file; the next backup to the same name removes
// the ones nobody writes to any more and keeps a part still being written and other names'.
TEST_P(BackupTest, BackupRemovesThePartsOfCopiesKilledHalfWay)
{
    const QString bak = File(QStringLiteral("full[1].bak"));
    struct Part {
        const char* Name;
        int AgeSeconds;
        bool Kept;
    };
    // Part files of full[1].bak two hours and three days old go; one written a minute ago counts
    // as still being written and stays, as do parts of other names, full1.bak among them, so the
    // brackets in the name are matched as plain characters.
    const Part parts[] = {
        {".full[1].bak.part-0123456789ab", 2 * 3600, false},
        {".full[1].bak.part-ba9876543210", 3 * 86400, false},
        {".full[1].bak.part-fffffffffff0", 60, true},
        {".other.bak.part-0123456789ab", 2 * 3600, true},
        {".full1.bak.part-0123456789ab", 2 * 3600, true},
    };
    for (const Part& p : parts) {
        const QString path = File(QString::fromLatin1(p.Name));
        WriteFile(path, QByteArray(1000, 'x'));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // Backdates each part's modification time by its age, the value the backup judges part
        // files by.
        ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-p.AgeSeconds), QFileDevice::FileModificationTime));
    }
    BackupTo(bak);
    EXPECT_TRUE(QFileInfo::exists(bak));
    for (const Part& p : parts)
        EXPECT_EQ(QFileInfo::exists(File(QString::fromLatin1(p.Name))), p.Kept) << p.Name;
}
