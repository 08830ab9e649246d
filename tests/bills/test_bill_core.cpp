// Prepared statements and bill stamping: bulk writers go through the same savers.
#include "BillFixture.h"

#include "bills/BillCore.h"
#include "data/Errors.h"

namespace {
// Uses the BillTest shop unchanged.
class BillCore : public BillTest {};
} // namespace

TEST_P(BillCore, CachedStatementsSaveTheSameBills)
{
    {
        // Inside this block the savers run on cached prepared statements. The rows are checked
        // after the scope ends.
        TStatementCacheScope cache(Db());
        // Three purchase bills of two lines each, giving ids 1–3 and line keys up to 6. The third
        // bill's first line has a quantity of 3.
        for (int i = 0; i < 3; ++i)
            Buy(D(2024, 1, 1 + i), 1, {{1, double(1 + i), 10}, {2, 2, 5}});
        // The same statement text again with other values: still right.
        EXPECT_EQ(BillScalar(QStringLiteral("select count(*) from buydl where MastId=:Id"), {{QStringLiteral("Id"), 3}}).toInt(), 2);
        EXPECT_EQ(BillScalar(QStringLiteral("select count(*) from buydl where MastId=:Id"), {{QStringLiteral("Id"), 4}}).toInt(), 0);
        try {
            // The statement fails and throws EDatabaseError, whose message ends with the statement
            // text.
            BillExec(QStringLiteral("update nosuchtable set x=:X"), {{QStringLiteral("X"), 1}});
            ADD_FAILURE() << "no error";
        } catch (const EDatabaseError& e) {
            EXPECT_TRUE(e.Message().endsWith(QStringLiteral("update nosuchtable set x=:X")));
        }
    }
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from buy")), 3);
    EXPECT_EQ(Rows(QStringLiteral("select max(dlId) from buydl")), 6);
    RBuy b;
    b.Id = 3;
    ASSERT_TRUE(TBuyBill::Load(b));
    EXPECT_EQ(b.Lines[0].Qty, 3);
    EXPECT_EQ(b.Lines[1].dlId, 6);
}

TEST_P(BillCore, StampDecidesCodeAndTimeOfNewBillsOnly)
{
    int asked = 0;
    {
        // A stamp with two functions: the first builds the code from the prefix, table and date,
        // the second gives the bill time. Only new bills use it, so asked stays at 1 after the
        // resave.
        TBillStampScope stamp(TBillStamp{[&](const QString& prefix, const QString& table, const QDate& d) -> QString {
                                             ++asked;
                                             EXPECT_EQ(table, QStringLiteral("sale"));
                                             return prefix + d.toString(QStringLiteral("yyMM")) + QStringLiteral("0042");
                                         },
                                         [](const QDate& d) { return QDateTime(d, QTime(9, 30)); }});
        RSale s = Sell(D(2021, 7, 3), 1, {{1, 1, 3}});
        EXPECT_EQ(s.Code, QStringLiteral("XS21070042"));
        EXPECT_EQ(s.BillTime, QDateTime(D(2021, 7, 3), QTime(9, 30)));
        // Saving again keeps both.
        QString m;
        s.Note = QStringLiteral("再存");
        ASSERT_TRUE(TSaleBill::Save(s, m)) << m.toStdString();
        EXPECT_EQ(s.Code, QStringLiteral("XS21070042"));
    }
    EXPECT_EQ(asked, 1);
    RSale after = Sell(D(2021, 7, 3), 1, {{1, 1, 3}});
    // Once the scope has ended, a new bill's code again uses the server's current month.
    EXPECT_TRUE(after.Code.startsWith(QStringLiteral("XS") + Db().ServerNow().toString(QStringLiteral("yyMM"))));
}

INSTANTIATE_DB_TEST(BillCore);
