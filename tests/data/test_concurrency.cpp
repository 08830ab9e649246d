// Several workstations saving at the same moment get distinct keys and bill codes.
#include "DbTest.h"

#include "data/Errors.h"
#include "data/Helpers.h"

#include <QSet>
#include <atomic>
#include <thread>

class ConcurrencyTest : public DbTest {};

TEST_P(ConcurrencyTest, TwoWorkstationsSavingBillsAtOnce)
{
    constexpr int kBills = 25;
    // Each thread bumps ready once its connection is open and then spins until both have, so the
    // two runs of 25 saves overlap instead of one finishing before the other connects.
    std::atomic<int> ready{0};
    QStringList errors[2];
    auto workstation = [&](int n) {
        TDatabase db;
        TDatabaseScope scope(&db);
        try {
            db.Open(TestDb().ConnectionString());
            ++ready;
            while (ready < 2)
                std::this_thread::yield();
            for (int i = 0; i < kBills; ++i) {
                // The bill's key, its code and its detail row are all taken and inserted under one
                // transaction per bill, which is where the two workstations compete.
                TTransaction tr(db);
                const int id = db.NewId(QStringLiteral("buy"));
                const QString code = NewBillCode(QStringLiteral("CG"), QStringLiteral("buy"));
                db.ExecSql(QStringLiteral("insert into buy (Id, Code, Billman) values (:Id, :Code, :Billman)"),
                           {{QStringLiteral("Id"), id}, {QStringLiteral("Code"), code}, {QStringLiteral("Billman"), QStringLiteral("w%1").arg(n)}});
                const int dl = db.NewId(QStringLiteral("buydl"), QStringLiteral("dlId"));
                db.ExecSql(QStringLiteral("insert into buydl (dlId, MastId, Qty) values (:dlId, :MastId, 1)"),
                           {{QStringLiteral("dlId"), dl}, {QStringLiteral("MastId"), id}});
                tr.Commit();
            }
        } catch (const EqdError& e) {
            // Counting a failed thread as ready keeps the other one from spinning forever when
            // this one could not open its connection.
            ++ready;
            errors[n] << e.Message();
        }
    };
    std::thread a(workstation, 0), b(workstation, 1);
    a.join();
    b.join();
    EXPECT_EQ(errors[0], QStringList());
    EXPECT_EQ(errors[1], QStringList());

    EXPECT_EQ(Db().Scalar(QStringLiteral("select count(*) from buy")).toInt(), 2 * kBills);
    // Fifty distinct codes for fifty rows (2 × kBills) prove NewBillCode never gave the same code
    // to both workstations.
    EXPECT_EQ(Db().Scalar(QStringLiteral("select count(distinct Code) from buy")).toInt(), 2 * kBills);
    EXPECT_EQ(Db().Scalar(QStringLiteral("select count(*) from buydl")).toInt(), 2 * kBills);
    EXPECT_EQ(Db().Scalar(QStringLiteral("select count(*) from buy where Billman='w0'")).toInt(), kBills);
    EXPECT_EQ(Db().Scalar(QStringLiteral("select count(*) from buy where Billman='w1'")).toInt(), kBills);
}

INSTANTIATE_DB_TEST(ConcurrencyTest);
