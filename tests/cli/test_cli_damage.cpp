// lzjxc-cli on a missing, empty or damaged database file: a message, exit status 1, no figures,
// and no file left behind.
#include "CliRun.h"
#include "DbTest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

namespace {
TCliRun Cli(const QStringList& args, const QString& workDir = QString()) { return RunCliProgram(args, workDir); }
} // namespace

TEST(CliDamage, ReadingCommandsNeverCreateTheDatabase)
{
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("data"));
    QDir().mkpath(data);
    const QString file = data + QStringLiteral("/qdjxc32.db");
    // With cfg.ini absent the commands use the default database of the data folder.
    for (const QStringList& args : {QStringList{QStringLiteral("check")}, QStringList{QStringLiteral("stock"), QStringLiteral("--house"), QStringLiteral("1")},
                                    QStringList{QStringLiteral("carry"), QStringLiteral("--date"), QStringLiteral("2023-01-31")}}) {
        const TCliRun r = Cli(args + QStringList{QStringLiteral("--data-dir"), data});
        EXPECT_EQ(r.Code, 1) << args.join(u' ').toStdString();
        EXPECT_TRUE(r.Err.contains(QStringLiteral("不存在"))) << r.Err.toStdString();
        EXPECT_TRUE(r.Out.isEmpty());
        EXPECT_FALSE(QFileInfo::exists(file)) << args.join(u' ').toStdString();
    }
    // An empty file (left by an older version) is no database either, and stays as it is.
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const TCliRun r = Cli({QStringLiteral("check"), QStringLiteral("--db"), file});
    EXPECT_EQ(r.Code, 1);
    EXPECT_TRUE(r.Err.contains(QStringLiteral("空文件"))) << r.Err.toStdString();
    EXPECT_EQ(QFileInfo(file).size(), 0);
    // init makes a database of it.
    const TCliRun init = Cli({QStringLiteral("init"), QStringLiteral("--db"), file});
    EXPECT_EQ(init.Code, 0) << init.Err.toStdString();
    EXPECT_EQ(Cli({QStringLiteral("check"), QStringLiteral("--db"), file}).Code, 0);
}

// A demo file with twenty pages of its sales lines overwritten: before, check said "数据库完整"
// and the stock list came out with most rows wrong and exit status 0.
TEST(CliDamage, DamagedFileGivesNoFigures)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("demo.db"));
    const QStringList db{QStringLiteral("--db"), file};
    const TCliRun demo = Cli(QStringList{QStringLiteral("demo"), QStringLiteral("--lines"), QStringLiteral("6000"), QStringLiteral("--seed"), QStringLiteral("3")} + db);
    ASSERT_EQ(demo.Code, 0) << demo.Err.toStdString();
    int houses = 0;
    QList<qint64> pages;
    qint64 pageSize = 0;
    {
        TDatabase lite;
        lite.Open(QStringLiteral("Provider=SQLite;Data Source=%1;").arg(file));
        houses = lite.Scalar(QStringLiteral("select count(*) from warehouse")).toInt();
        pageSize = lite.Scalar(QStringLiteral("pragma page_size")).toLongLong();
        TQueryRows q = lite.Select(QStringLiteral("select pageno from dbstat where name in ('saledl', 'buydl') and pagetype='leaf' order by pageno"));
        while (q.next())
            pages << q.value(0).toLongLong();
    }
    ASSERT_GT(houses, 0);
    ASSERT_GT(pages.size(), 40);
    QStringList sound;
    for (int h = 1; h <= houses; ++h) {
        const TCliRun r = Cli(QStringList{QStringLiteral("stock"), QStringLiteral("--house"), QString::number(h)} + db);
        ASSERT_EQ(r.Code, 0) << r.Err.toStdString();
        sound << r.Out;
    }
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        QRandomGenerator noise(11);
        for (int i = 0; i < 20; ++i) {
            QByteArray bytes(pageSize, Qt::Uninitialized);
            for (char& c : bytes)
                c = char(noise.bounded(256));
            f.seek((pages[pages.size() / 4 + i] - 1) * pageSize);
            f.write(bytes);
        }
    }

    const TCliRun check = Cli(QStringList{QStringLiteral("check")} + db);
    EXPECT_EQ(check.Code, 1);
    EXPECT_TRUE(check.Err.contains(QStringLiteral("损坏"))) << check.Err.toStdString();
    EXPECT_FALSE(check.Out.contains(QStringLiteral("数据库完整")));

    // Each warehouse's list is either refused or right; at least one meets the damage.
    int refused = 0;
    for (int h = 1; h <= houses; ++h) {
        const TCliRun r = Cli(QStringList{QStringLiteral("stock"), QStringLiteral("--house"), QString::number(h)} + db);
        if (r.Code == 0) {
            EXPECT_EQ(r.Out, sound[h - 1]) << "house " << h << " gave wrong figures with exit status 0";
        } else {
            ++refused;
            EXPECT_EQ(r.Code, 1);
            EXPECT_TRUE(r.Out.isEmpty()) << "house " << h;
            EXPECT_FALSE(r.Err.isEmpty());
        }
    }
    EXPECT_GT(refused, 0);
}
