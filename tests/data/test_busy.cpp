// A SQLite file shared by two programs: readers never wait for the writer, a writer gets its
// turn between another's saves, and a file that stays busy is the operator's decision.
#include "DbTest.h"

#include "../bills/BillFixture.h"
#include "data/Errors.h"

#include <QElapsedTimer>
#include <atomic>
#include <thread>

namespace {
QString LiteConn(const QString& path) { return QStringLiteral("Provider=SQLite;Data Source=%1;").arg(path); }
} // namespace

class BusyFileTest : public BillTest {
protected:
    bool Lite() const { return GetParam() == TDbEngine::SQLite; }
};

TEST_P(BusyFileTest, FileUsesWriteAheadLogging)
{
    if (!Lite())
        GTEST_SKIP() << "a server has no file to log";
    EXPECT_EQ(Db().Scalar(QStringLiteral("pragma journal_mode")).toString(), QStringLiteral("wal"));
    // A reader is not held up by a writer in the middle of its transaction.
    TDatabase writer;
    writer.Open(TestDb().ConnectionString());
    writer.BeginTrans();
    writer.Execute(QStringLiteral("insert into warehouse(Id, Name) values (9, '新仓')"));
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(Db().Scalar(QStringLiteral("select count(*) from warehouse")).toInt(), 3);
    EXPECT_LT(t.elapsed(), 1000);
    writer.RollbackTrans();
}

// Before, the second program waited 30 s and failed with "database is locked" while the first
// saved bills without pause.
TEST_P(BusyFileTest, WriterGetsItsTurnBetweenAnothersSaves)
{
    std::atomic<bool> stop{false};
    std::atomic<int> otherSaved{0};
    QString otherError;
    std::thread other([&] {
        TDatabase db;
        TDatabaseScope scope(&db);
        TScriptedPrompter quiet;
        quiet.DefaultAnswer = false;
        TPrompterScope prompts(&quiet);
        try {
            db.Open(TestDb().ConnectionString());
            while (!stop) {
                RBuy b = BuyBill(QDate(2023, 3, 1), 2, {{1, 1, 1}, {2, 1, 1}});
                QString message;
                if (!TBuyBill::Save(b, message))
                    throw EqdError(message);
                ++otherSaved;
            }
        } catch (const EqdError& e) {
            otherError = e.Message();
        }
    });
    while (otherSaved < 5 && otherError.isEmpty())
        std::this_thread::yield();
    Db().SetBusyWaitMs(5000);
    prompter.DefaultAnswer = false;
    QElapsedTimer t;
    t.start();
    int saved = 0;
    for (int i = 0; i < 20; ++i) {
        RBuy b = BuyBill(QDate(2023, 3, 2), 1, {{3, 1, 1}});
        QString message;
        try {
            if (TBuyBill::Save(b, message))
                ++saved;
        } catch (const EqdError& e) {
            ADD_FAILURE() << e.Message().toStdString();
        }
    }
    const qint64 elapsed = t.elapsed();
    stop = true;
    other.join();
    EXPECT_EQ(otherError, QString());
    EXPECT_EQ(saved, 20);
    EXPECT_EQ(prompter.All.size(), 0) << prompter.Last().toStdString();
    EXPECT_LT(elapsed, 20000);
    EXPECT_GT(otherSaved, 5);
}

TEST_P(BusyFileTest, BusyFileAsksAndNoLeavesTheBillAsTyped)
{
    if (!Lite())
        GTEST_SKIP() << "a server queues its writers";
    TDatabase other;
    other.Open(TestDb().ConnectionString());
    other.BeginTrans(); // holds the file's write lock
    other.Execute(QStringLiteral("insert into warehouse(Id, Name) values (9, '新仓')"));

    Db().SetBusyWaitMs(200);
    prompter.Answers << true << false; // wait once more, then give up
    RBuy b = BuyBill(QDate(2023, 3, 2), 1, {{3, 2, 5}});
    const RBuy typed = b;
    QString message;
    try {
        TBuyBill::Save(b, message);
        ADD_FAILURE() << "saved into a busy file";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("数据库正忙"))) << e.Message().toStdString();
    }
    ASSERT_EQ(prompter.All.size(), 2);
    EXPECT_EQ(prompter.All[0].Kind, QStringLiteral("yesno"));
    EXPECT_TRUE(prompter.All[0].Text.contains(QStringLiteral("另一个工作站")));
    EXPECT_EQ(b.Id, 0);
    EXPECT_EQ(b.Lines.size(), typed.Lines.size());
    EXPECT_EQ(b.Lines[0].Qty, 2);
    EXPECT_FALSE(Db().InTransaction());

    other.RollbackTrans();
    prompter.ClearShown();
    EXPECT_TRUE(TBuyBill::Save(b, message)) << message.toStdString();
    EXPECT_EQ(prompter.All.size(), 0);
    EXPECT_EQ(Db().Scalar(QStringLiteral("select count(*) from buy")).toInt(), 1);
}

INSTANTIATE_DB_TEST(BusyFileTest);
