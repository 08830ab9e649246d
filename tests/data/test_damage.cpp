// A damaged database file and a missing one: reads fail loudly, nothing is taken for a shorter
// result, and only the code that builds a database makes a file.
#include "DbTest.h"

#include "data/Errors.h"
#include "data/RecordSet.h"
#include "data/Schema.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

namespace {
QString LiteConn(const QString& path) { return QStringLiteral("Provider=SQLite;Data Source=%1;").arg(path); }

// A file holding table t of 3000 rows, spread over some hundred pages.
void MakeFile(const QString& path)
{
    TDatabase db;
    db.Create(LiteConn(path));
    db.Execute(QStringLiteral("create table t (Id integer primary key, Note varchar(300))"));
    TTransaction tr(db);
    for (int i = 1; i <= 3000; ++i)
        db.Execute(QStringLiteral("insert into t values (%1, '%2')").arg(i).arg(QString(200, QChar(u'a' + i % 26))));
    tr.Commit();
}

// Overwrites count leaf pages of table with noise, the way a failed disk or copy leaves them.
void Damage(const QString& path, const QString& table, int count)
{
    QList<qint64> pages;
    qint64 pageSize = 0;
    {
        TDatabase db;
        db.Open(LiteConn(path));
        pageSize = db.Scalar(QStringLiteral("pragma page_size")).toLongLong();
        TQueryRows q = db.Select(QStringLiteral("select pageno from dbstat where name='%1' and pagetype='leaf' order by pageno").arg(table));
        while (q.next())
            pages << q.value(0).toLongLong();
    }
    ASSERT_GT(pages.size(), count);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QRandomGenerator noise(7);
    const qint64 first = pages.size() / 3;
    for (qint64 i = first; i < first + count; ++i) {
        QByteArray bytes(pageSize, Qt::Uninitialized);
        for (char& c : bytes)
            c = char(noise.bounded(256));
        f.seek((pages[i] - 1) * pageSize);
        f.write(bytes);
    }
}
} // namespace

TEST(DamagedFile, EveryWayOfReadingRowsFailsInsteadOfStoppingShort)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("d.db"));
    MakeFile(path);
    Damage(path, QStringLiteral("t"), 20);

    TScriptedPrompter prompter;
    TPrompterScope prompts(&prompter);
    TDatabase db;
    TDatabaseScope scope(&db);
    db.Open(LiteConn(path));

    // A loop over the rows: before, it ended at the damaged page as if the table ended there.
    EXPECT_THROW(
        {
            TQueryRows q = db.Select(QStringLiteral("select Id, Note from t order by Id"));
            while (q.next()) {
            }
        },
        EDatabaseError);
    // A record set holds nothing and tells the operator.
    TRecordSet rs;
    EXPECT_ANY_THROW(rs.Open(QStringLiteral("select Id, Note from t order by Id")));
    EXPECT_EQ(rs.DataSet()->RecordCount(), 0);
    // A single value read past the damage.
    EXPECT_THROW(db.Scalar(QStringLiteral("select max(length(Note)) from t")), EDatabaseError);

    EXPECT_FALSE(db.IntegrityProblems(true).isEmpty());
    EXPECT_FALSE(db.IntegrityProblems(false).isEmpty());
}

TEST(DamagedFile, SoundFilePassesBothChecks)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("s.db"));
    MakeFile(path);
    TDatabase db;
    db.Open(LiteConn(path));
    EXPECT_EQ(db.IntegrityProblems(true), QStringList());
    EXPECT_EQ(db.IntegrityProblems(false), QStringList());
}

class IntegrityTest : public DbTest {};

TEST_P(IntegrityTest, FreshDatabaseHasNoFindings)
{
    EXPECT_EQ(Db().IntegrityProblems(true), QStringList());
    EXPECT_EQ(Db().IntegrityProblems(false), QStringList());
}

INSTANTIATE_DB_TEST(IntegrityTest);

TEST(MissingFile, OpeningNeverCreatesOneAndAnEmptyFileIsNoDatabase)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("missing.db"));
    const QString empty = dir.filePath(QStringLiteral("empty.db"));
    {
        QFile f(empty);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    TDatabase db;
    try {
        db.Open(LiteConn(missing));
        ADD_FAILURE() << "opened a missing file";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("不存在"))) << e.Message().toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(missing));
    try {
        db.Open(LiteConn(empty));
        ADD_FAILURE() << "opened an empty file";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("空文件"))) << e.Message().toStdString();
    }
    TScriptedPrompter prompter;
    TPrompterScope prompts(&prompter);
    EXPECT_FALSE(db.Connect(LiteConn(missing)));
    EXPECT_FALSE(QFileInfo::exists(missing));

    // The first start's default database is made in place of an empty file.
    EXPECT_TRUE(EnsureDatabaseFile(empty));
    db.Open(LiteConn(empty));
    EXPECT_EQ(CheckSchema(db), QStringList());
}
