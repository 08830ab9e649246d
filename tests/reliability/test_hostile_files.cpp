// Hostile files: every reader of outside files is fed truncated and randomly changed copies of
// good files. Each must answer with a message or a result: no crash, no hang.
#include "DbTest.h"
#include "Mutator.h"
#include "SourceDir.h"
#include "TableDigest.h"

#include "core/Backup.h"
#include "data/Configer.h"
#include "data/Errors.h"
#include "data/Schema.h"
#include "masterdata/Workbook.h"
#include "reports/DefaultTemplates.h"
#include "reports/GridServices.h"
#include "reports/ReportModel.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

namespace {
// Gives an empty array when the file cannot be opened, so a missing sample fails the
// ASSERT_FALSE(good.isEmpty()) checks of the callers instead of feeding empty mutants.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Truncate makes each mutant replace the previous one completely, so no tail of an earlier, longer
// mutant is left behind; if the open fails, nothing is written and the old content stays.
void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

// Outcome counts of one reader, printed for the suite's figures.
struct TTally {
    // Only a pointer is kept, so the caller must keep the characters alive until the tally is
    // destroyed, as the QByteArray label does in the workbook loop.
    const char* What;
    int Trials = 0;
    int Refused = 0;
    int Accepted = 0;
    qint64 SlowestMs = 0;
    // Printing from the destructor reports each reader once, after all of its trials, when the
    // tally leaves scope.
    ~TTally()
    {
        std::printf("hostile files: %s trials=%d refused=%d accepted=%d slowest_ms=%lld\n", What, Trials, Refused, Accepted,
                    static_cast<long long>(SlowestMs));
    }
    // Runs one trial: refused means an EqdError with a message.
    void Run(const std::function<void()>& trial)
    {
        QElapsedTimer t;
        t.start();
        ++Trials;
        // Only EqdError counts as a refusal; any other exception leaves Run unhandled and fails
        // the test, and neither counter is raised for that trial.
        try {
            trial();
            ++Accepted;
        } catch (const EqdError& e) {
            ++Refused;
            EXPECT_FALSE(e.Message().trimmed().isEmpty()) << What << ": refused without a message";
        }
        // Time is taken on both outcomes, so a slow refusal weighs as much as a slow acceptance;
        // the callers compare this maximum with kSlowMs.
        SlowestMs = std::max(SlowestMs, t.elapsed());
    }
};

constexpr qint64 kSlowMs = 10000; // far beyond any of these readers on a good file
} // namespace

TEST(HostileFiles, Workbooks)
{
    QTemporaryDir dir;
    const QString data = SourceDir() + QStringLiteral("/tests/masterdata/data/");
    // Each of the three formats gets its own mutants, its own output file and its own tally, which
    // prints when the pass of the loop ends.
    for (const QString& name : {QStringLiteral("goods.xlsx"), QStringLiteral("goods.xls"), QStringLiteral("goods.csv")}) {
        const QByteArray good = ReadAll(data + name);
        ASSERT_FALSE(good.isEmpty()) << name.toStdString();
        const QByteArray label = ("workbook " + name).toUtf8();
        TTally tally{label.constData()};
        TMutator m(16);
        // The mutant keeps the good file's suffix, so m.xlsx, m.xls or m.csv is offered under the
        // same type as its sample.
        const QString path = dir.filePath(QStringLiteral("m.") + QFileInfo(name).suffix());
        RunTrials(150, [&](int n) {
            WriteAll(path, m.Mutant(good, n));
            tally.Run([&] {
                TWorkbook wb;
                wb.Load(path);
                // For an accepted workbook every sheet is read, and no row may hold more cells
                // than its sheet's column count.
                for (int s = 0; s < wb.SheetNames().size(); ++s) {
                    const TSheet sheet = wb.Sheet(s);
                    for (const auto& row : sheet.Rows)
                        ASSERT_LE(row.size(), sheet.ColumnCount());
                }
            });
        });
        EXPECT_LT(tally.SlowestMs, kSlowMs);
        EXPECT_GT(tally.Refused, 0) << "no mutant was refused: the mutations do not reach the reader";
    }
}

TEST(HostileFiles, ReportTemplates)
{
    const QByteArray good = DefaultTemplate(ReportGroups().first().Group).ToBytes();
    ASSERT_FALSE(good.isEmpty());
    TTally tally{"report template"};
    TMutator m(17);
    RunTrials(300, [&](int n) {
        // The mutant is made before Run starts its timer, so only parsing and writing back are
        // timed.
        const QByteArray bad = m.Mutant(good, n);
        tally.Run([&] {
            // Writing an accepted template back out makes sure the parsed result can be used, not
            // only that parsing returned.
            TReport r = TReport::Parse(bad);
            (void)r.ToBytes();
        });
    });
    EXPECT_LT(tally.SlowestMs, kSlowMs);
    EXPECT_GT(tally.Refused, 0);
}

TEST(HostileFiles, SettingsFile)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("cfg.ini"));
    {
        TConfiger c(ini);
        c.providerIdx = TConfiger::ProviderServer;
        c.mssqlServer = QStringLiteral("192.168.1.10");
        c.mssqlDb = QStringLiteral("jxc");
        c.mssqlUser = QStringLiteral("操作员");
        // The password holds =, #, a double quote, a space and non-Latin text, so the good file
        // already needs quoting and escaping that the mutants can break.
        c.mssqlPw = QStringLiteral("p@ss=#\"word 密码");
        c.Save();
    }
    const QByteArray good = ReadAll(ini);
    TTally tally{"cfg.ini"};
    TMutator m(18);
    RunTrials(300, [&](int n) {
        WriteAll(ini, m.Mutant(good, n));
        tally.Run([&] {
            TConfiger c(ini);
            (void)c.GetConnectionString();
        });
    });
    // Unlike the other readers, no refusal count is required here, so a reader that accepts every
    // damaged settings file still passes.
    EXPECT_LT(tally.SlowestMs, kSlowMs);
}

TEST(HostileFiles, GridLayoutTexts)
{
    QVector<TGridColumnState> columns;
    for (const char* f : {"Code", "Name", "PartNo", "Brand", "Unit", "InPrice", "OutPrice", "Note"})
        columns.append({QString::fromLatin1(f), true, 80});
    const QByteArray good = GridLayoutText(columns).toUtf8();
    TTally tally{"grid layout text"};
    TMutator m(19);
    RunTrials(300, [&](int n) {
        // Mutated bytes are often invalid UTF-8; fromUtf8 turns them into replacement characters,
        // so the layout parser always receives text.
        const QString bad = QString::fromUtf8(m.Mutant(good, n));
        tally.Run([&] {
            // A fresh copy for each trial, so a layout half applied by one mutant cannot carry
            // into the next.
            QVector<TGridColumnState> cols = columns;
            const bool applied = ApplyGridLayout(cols, bad);
            ASSERT_EQ(cols.size(), columns.size());
            QStringList names;
            for (const TGridColumnState& c : cols)
                names << c.FieldName;
            names.sort();
            // Together with the size check above, comparing the name count with the set size finds
            // a column that was doubled, and so also one that was lost.
            ASSERT_EQ(names.size(), QSet<QString>(names.begin(), names.end()).size()) << "a column was lost or doubled";
            // A layout that ApplyGridLayout rejects is turned into an EqdError, so the tally
            // counts it as refused.
            if (!applied)
                throw EqdError(QStringLiteral("样式文本有误"));
        });
    });
    EXPECT_LT(tally.SlowestMs, kSlowMs);
}

// A damaged database file: opened as the program opens its database, and offered to restore.
TEST(HostileFiles, DamagedDatabaseFiles)
{
    QTemporaryDir dir;
    const QString goodPath = dir.filePath(QStringLiteral("good.db"));
    {
        TDatabase db;
        // Three hundred wares, each with a 40-character note, make a file large enough to pass the
        // 50000-byte check below.
        db.Create(QStringLiteral("Provider=SQLite;Data Source=%1;").arg(goodPath));
        CreateSchema(db);
        for (int i = 1; i <= 300; ++i)
            db.Execute(QStringLiteral("insert into ware(Id, Code, Name, CostId, Note) values (%1, 'W%1', '货品%1', 0, '%2')").arg(i).arg(QString(40, u'注')));
    }
    const QByteArray good = ReadAll(goodPath);
    // A file this large spans many database pages, so mutations can land in data pages as well as
    // in the header.
    ASSERT_GT(good.size(), 50000);

    const QString livePath = dir.filePath(QStringLiteral("live.db"));
    TDatabase live;
    live.Create(QStringLiteral("Provider=SQLite;Data Source=%1;").arg(livePath));
    CreateSchema(live);
    live.Execute(QStringLiteral("insert into ware(Id, Code, Name, CostId) values (1, 'L1', '现有货品', 0)"));
    TDatabaseScope scope(&live);
    const auto liveDigest = TableDigests(live);
    const QString liveBackup = dir.filePath(QStringLiteral("live.bak"));
    // The backup holds the live contents, so a restore that accepts a damaged file can be undone
    // at the end of the trial.
    BackupTo(liveBackup);

    TTally opened{"damaged database opened"};
    TTally restored{"damaged database restored"};
    TMutator m(20);
    const QString bad = dir.filePath(QStringLiteral("bad.db"));
    RunTrials(60, [&](int n) {
        // A fresh mutant replaces whatever the opening trial left in bad.db before the restore
        // reads it.
        WriteAll(bad, m.Mutant(good, n));
        opened.Run([&] {
            TDatabase db;
            db.Open(QStringLiteral("Provider=SQLite;Data Source=%1;").arg(bad));
            // The version check, the schema check and a count over every table may each throw; an
            // incomplete schema is turned into a refusal, so every way of failing is counted by
            // the tally.
            CheckDatabaseVersion(db);
            if (!CheckSchema(db).isEmpty())
                throw EqdError(QStringLiteral("不完整"));
            for (const TTableDef& t : SchemaTables())
                db.Scalar(QStringLiteral("select count(*) from ") + t.Name);
        });
        WriteAll(bad, m.Mutant(good, n));
        // After each restore, accepted or refused, none of the side files named after the live
        // database may remain.
        restored.Run([&] {
            try {
                // On refusal the live tables must still match their digests, and the error is
                // rethrown so the tally counts it.
                RestoreFrom(bad);
            } catch (const EqdError&) {
                EXPECT_EQ(TableDigests(live), liveDigest) << "a refused restore changed the database";
                throw;
            }
            // Accepted: the file passed every check, so the database is whole; put ours back.
            EXPECT_EQ(live.Scalar(QStringLiteral("pragma integrity_check")).toString(), QStringLiteral("ok"));
            // Putting the backup back gives every trial the same starting contents, checked by the
            // digests.
            RestoreFrom(liveBackup);
            ASSERT_EQ(TableDigests(live), liveDigest);
        });
        // The open database's own write-ahead log (-wal) belongs to it while it is open.
        for (const char* leftover : {".restoring", ".before-restore", "-journal", ".restoring-wal", ".before-restore-wal"})
            EXPECT_FALSE(QFileInfo::exists(livePath + QLatin1String(leftover))) << leftover;
    });
    EXPECT_LT(opened.SlowestMs, kSlowMs);
    EXPECT_LT(restored.SlowestMs, kSlowMs);
    // At least one damaged file must be refused by the restore, otherwise the mutations never
    // reached its checks.
    EXPECT_GT(restored.Refused, 0);
}
