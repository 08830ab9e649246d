// Client and supplier balances from bills, other receivables/payables and receipts/payments.
#include "../bills/BillFixture.h"

#include "accounts/BalanceCalc.h"

namespace {
// Each check prepares the calculator at a date, which fixes the last day whose rows count, and
// then calls Compute for one partner, which fills AdvanceTotal, DueTotal and Balance for that
// partner.
class BalanceTest : public BillTest {
protected:
    // One trading bill (sale or purchase) of 1000 with 200 taken in cash, one settlement of 300
    // with a discount of 50 and an advance of 100, and a return of 30 on a later day.
    void Example(const QString& bill, const QString& settle, const QString& fund)
    {
        Db().Execute(QStringLiteral("insert into %1 (Id, Code, BizDate, ClientId, HouseId, TypeId, ShldFund, RecpFund) values "
                                    "(1, 'A1', '2024-03-10', 1, 1, 1, 1000, 200)")
                         .arg(bill));
        Db().Execute(QStringLiteral("insert into %1 (Id, Code, BizDate, ClientId, HouseId, TypeId, ShldFund, RecpFund) values "
                                    "(2, 'A2', '2024-03-11', 1, 1, 2, 30, 0)")
                         .arg(bill));
        Db().Execute(QStringLiteral("insert into %1 (Id, Code, BizDate, ClientId, Prefund, OtherFund, %2, DisFund, Sign) values "
                                    "(1, 'S1', '2024-03-10', 1, 100, 0, 300, 50, 1)")
                         .arg(settle, fund));
    }
    void Check(TPartnerBalanceCalc& calc)
    {
        // At 3-10 the return dated 3-11 is not counted yet, so the balance is 1000 − 200 cash −
        // 300 settled − 100 advance − 50 discount = 350.
        calc.Prepare(D(2024, 3, 10));
        calc.Compute(1);
        EXPECT_DOUBLE_EQ(calc.AdvanceTotal, 100);
        EXPECT_DOUBLE_EQ(calc.DueTotal, 450);
        EXPECT_DOUBLE_EQ(calc.Balance, 350);
        calc.Compute(2);
        EXPECT_EQ(calc.DueTotal, 0) << "a partner without rows";
        EXPECT_EQ(calc.Balance, 0);

        calc.Prepare(D(2024, 3, 9));
        calc.Compute(1);
        EXPECT_EQ(calc.Balance, 0) << "the day before the bills";

        // Moving the date to 3-11 brings in the return of 30, so the balance becomes 350 − 30 =
        // 320.
        calc.Prepare(D(2024, 3, 11));
        calc.Compute(1);
        EXPECT_DOUBLE_EQ(calc.Balance, 320) << "the return on its own date lowers the balance";
    }
};
} // namespace

TEST_P(BalanceTest, ClientExample)
{
    Example(QStringLiteral("sale"), QStringLiteral("receipt"), QStringLiteral("RecFund"));
    TShldinBalanceCalc calc;
    Check(calc);

    // Other receivables add with their direction; a reversed receipt raises the balance.
    Db().Execute(QStringLiteral("insert into fn_shouldin (Id, Code, BizDate, ClientId, Fund, Sign) values (1, 'YS1', '2024-03-12', 1, 80, 1)"));
    Db().Execute(QStringLiteral("insert into receipt (Id, Code, BizDate, ClientId, Prefund, OtherFund, RecFund, DisFund, Sign) values "
                                "(2, 'S2', '2024-03-12', 1, 0, 5, 10, 0, -1)"));
    // The calculator is prepared again, this time without a date, after the rows of 3-12 were
    // added. The new receivable adds 80. The reversed receipt has sign −1, so its other 5 and
    // received 10 are added back rather than taken off.
    calc.PrepareNow();
    calc.Compute(1);
    EXPECT_DOUBLE_EQ(calc.Balance, 320 + 80 + 15);
}

TEST_P(BalanceTest, SupplierExample)
{
    Example(QStringLiteral("buy"), QStringLiteral("payment"), QStringLiteral("PayFund"));
    TShldoutBalanceCalc calc;
    Check(calc);

    // On the supplier side a payable with direction −1 lowers the balance, so 320 − 80 = 240.
    Db().Execute(QStringLiteral("insert into fn_shouldout (Id, Code, BizDate, ClientId, Fund, Sign) values (1, 'YF1', '2024-03-12', 1, 80, -1)"));
    calc.PrepareNow();
    calc.Compute(1);
    EXPECT_DOUBLE_EQ(calc.Balance, 240);
}

TEST(BalanceText, ShowsBothBalancesWithoutTrailingZeros)
{
    // Both amounts are rounded to two decimals, so 120.456 becomes 120.46. They are printed
    // without trailing zeros, and a negative amount keeps its sign.
    EXPECT_EQ(BalanceText(1200, 1500.5), QStringLiteral("上欠1200, 累欠1500.5"));
    EXPECT_EQ(BalanceText(120.456, -3), QStringLiteral("上欠120.46, 累欠-3"));
    EXPECT_EQ(BalanceText(0, 0), QStringLiteral("上欠0, 累欠0"));
}

INSTANTIATE_DB_TEST(BalanceTest);
