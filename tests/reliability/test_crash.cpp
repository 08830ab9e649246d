// Crashes: a restore or a backup killed (SIGKILL) at random moments leaves the database whole,
// either as it was or as restored, and never a partial backup file under the backup's name.
#include "DbTest.h"
#include "TableDigest.h"

#include "data/Errors.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>

namespace {
// Runs the command-line tool with args, waits up to ten minutes, and fails the test on a nonzero
// exit, printing the tool's error output.
void Cli(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral(LZJXC_CLI), args);
    ASSERT_TRUE(p.waitForFinished(600000));
    ASSERT_EQ(p.exitCode(), 0) << QString::fromLocal8Bit(p.readAllStandardError()).toStdString();
}

QString SqliteConn(const QString& path) { return QStringLiteral("Provider=SQLite;Data Source=%1;").arg(path); }

// Opens the file, expects SQLite's integrity check to answer ok, and returns a digest per table so
// that whole databases can be compared.
QMap<QString, QString> DigestOf(const QString& path)
{
    TDatabase db;
    db.Open(SqliteConn(path));
    EXPECT_EQ(db.Scalar(QStringLiteral("pragma integrity_check")).toString(), QStringLiteral("ok")) << path.toStdString();
    return TableDigests(db);
}

// Removes the target's journal, WAL and shared-memory files before copying, so leftovers from a
// killed run cannot be applied to the fresh copy.
void CopyOver(const QString& from, const QString& to)
{
    for (const char* s : {"", "-journal", "-wal", "-shm"})
        QFile::remove(to + QLatin1String(s));
    ASSERT_TRUE(QFile::copy(from, to));
}

// Starts the command and kills it after delayMs (it may have finished by then).
bool KillAfter(const QStringList& args, int delayMs)
{
    QProcess p;
    p.start(QStringLiteral(LZJXC_CLI), args);
    p.waitForStarted();
    const bool finished = p.waitForFinished(delayMs);
    if (!finished) {
        p.kill();
        p.waitForFinished();
    }
    // Returns true when the process was killed or ended abnormally. A run that finished normally
    // within the delay counts as not killed.
    return !finished || p.exitStatus() != QProcess::NormalExit;
}

// Times one complete run so that random kill delays can fall anywhere from 0 to its length.
int TimedRun(const QStringList& args)
{
    QElapsedTimer t;
    t.start();
    Cli(args);
    return int(t.elapsed());
}

class CrashTest : public ::testing::Test {
protected:
    // Two demo databases from seeds 1 and 2. Their digests must differ so that every outcome below
    // can be told apart.
    void SetUp() override
    {
        a = dir.filePath(QStringLiteral("a.db"));
        b = dir.filePath(QStringLiteral("b.db"));
        Cli({QStringLiteral("demo"), QStringLiteral("--lines"), QStringLiteral("3000"), QStringLiteral("--seed"), QStringLiteral("1"), QStringLiteral("--db"), a});
        Cli({QStringLiteral("demo"), QStringLiteral("--lines"), QStringLiteral("3000"), QStringLiteral("--seed"), QStringLiteral("2"), QStringLiteral("--db"), b});
        digestA = DigestOf(a);
        digestB = DigestOf(b);
        ASSERT_NE(digestA, digestB);
    }
    QTemporaryDir dir;
    QString a, b;
    QMap<QString, QString> digestA, digestB;
};
} // namespace

TEST_F(CrashTest, RestoreKilledAtRandomLeavesTheOldOrTheRestoredDatabase)
{
    const QString bak = dir.filePath(QStringLiteral("b.bak"));
    const QString live = dir.filePath(QStringLiteral("live.db"));
    Cli({QStringLiteral("backup"), QStringLiteral("--to"), bak, QStringLiteral("--db"), b});
    const QStringList restore{QStringLiteral("restore"), QStringLiteral("--from"), bak, QStringLiteral("--db"), live};
    CopyOver(a, live);
    // A full, uninterrupted restore must turn the copy of a into b.
    const int full = TimedRun(restore);
    ASSERT_EQ(DigestOf(live), digestB);

    QRandomGenerator rng(2026);
    int killed = 0, old = 0, restored = 0, mixed = 0, leftovers = 0;
    for (int trial = 0; trial < 20; ++trial) {
        CopyOver(a, live);
        // Each trial kills a fresh copy at a random point within the full run time. The generator
        // is seeded, so the delays repeat.
        killed += KillAfter(restore, int(rng.bounded(quint32(full + 1))));
        const auto d = DigestOf(live);
        // Any digest that is neither a nor b counts as mixed, which must never happen.
        if (d == digestA)
            ++old;
        else if (d == digestB)
            ++restored;
        else
            ++mixed;
        // Leftover helper files are counted and printed, not asserted.
        for (const char* s : {".restoring", ".before-restore"})
            leftovers += QFileInfo::exists(live + QLatin1String(s));
    }
    std::printf("crash during restore: trials=20 killed=%d old=%d restored=%d mixed=%d leftover_files=%d (full run %d ms)\n", killed, old,
                restored, mixed, leftovers, full);
    EXPECT_EQ(mixed, 0);
    // At least one trial must have been cut short, or no crash was exercised.
    EXPECT_GT(killed, 0);

    // The next restore runs over whatever a killed one left.
    CopyOver(a, live);
    // Kills a restore halfway, then runs a full restore over what remains. It must finish as b and
    // leave no helper or journal file.
    KillAfter(restore, full / 2);
    Cli(restore);
    EXPECT_EQ(DigestOf(live), digestB);
    for (const char* s : {".restoring", ".before-restore", "-journal"})
        EXPECT_FALSE(QFileInfo::exists(live + QLatin1String(s))) << s;
}

TEST_F(CrashTest, BackupKilledAtRandomNeverLeavesAPartialBackup)
{
    const QString bak = dir.filePath(QStringLiteral("a.bak"));
    const QStringList backup{QStringLiteral("backup"), QStringLiteral("--to"), bak, QStringLiteral("--db"), a};
    // A timed full backup, which must digest as a.
    const int full = TimedRun(backup);
    ASSERT_EQ(DigestOf(bak), digestA);

    QRandomGenerator rng(2027);
    int killed = 0, absent = 0, complete = 0, broken = 0;
    for (int trial = 0; trial < 20; ++trial) {
        QFile::remove(bak);
        killed += KillAfter(backup, int(rng.bounded(quint32(full + 1))));
        // A missing backup file is allowed. One that exists must pass the integrity check and
        // match a, or it counts as broken.
        if (!QFileInfo::exists(bak)) {
            ++absent;
            continue;
        }
        TDatabase db;
        db.Open(SqliteConn(bak));
        if (db.Scalar(QStringLiteral("pragma integrity_check")).toString() == u"ok" && TableDigests(db) == digestA)
            ++complete;
        else
            ++broken;
    }
    std::printf("crash during backup: trials=20 killed=%d no_file=%d complete=%d broken=%d (full run %d ms)\n", killed, absent, complete,
                broken, full);
    EXPECT_EQ(broken, 0);
    // The source database must be unchanged by all the killed backups.
    EXPECT_EQ(DigestOf(a), digestA);
}

namespace {
// Picks the three tables the carry-forward changes. A table absent from the digests gives an empty
// string.
QMap<QString, QString> CarryTables(const QMap<QString, QString>& all)
{
    QMap<QString, QString> out;
    for (const char* t : {"carry", "carrystock", "saledl"})
        out.insert(QLatin1String(t), all.value(QLatin1String(t)));
    return out;
}
} // namespace

TEST_F(CrashTest, CarryForwardKilledAtRandomIsWholeOrAbsent)
{
    const QString live = dir.filePath(QStringLiteral("carry.db"));
    const QStringList carry{QStringLiteral("carry"), QStringLiteral("--date"), QStringLiteral("2022-06-30"), QStringLiteral("--db"), live};
    CopyOver(a, live);
    // A full carry-forward must change those tables, or the checks below could not tell a whole
    // carry-forward from an absent one.
    const int full = TimedRun(carry);
    const auto carried = CarryTables(DigestOf(live));
    const auto before = CarryTables(digestA);
    ASSERT_NE(carried, before);

    QRandomGenerator rng(2028);
    int killed = 0, none = 0, whole = 0, partial = 0;
    for (int trial = 0; trial < 20; ++trial) {
        CopyOver(a, live);
        killed += KillAfter(carry, int(rng.bounded(quint32(full + 1))));
        const auto d = CarryTables(DigestOf(live));
        // Each killed carry-forward must leave the tables either as before or as after a full run;
        // anything else counts as partial.
        if (d == before)
            ++none;
        else if (d == carried)
            ++whole;
        else
            ++partial;
    }
    std::printf("crash during carry-forward: trials=20 killed=%d absent=%d whole=%d partial=%d (full run %d ms)\n", killed, none, whole,
                partial, full);
    EXPECT_EQ(partial, 0);
}
