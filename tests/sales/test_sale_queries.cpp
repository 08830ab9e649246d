// Sales queries and summaries: returns in every sum, cost, profit and the truncated margin,
// the pivots (unknown clients, dates), the newest line, settlement and commission filters.
#include "../bills/BillFixture.h"

#include "sales/SaleQueries.h"

#include <memory>

namespace {
class SaleQueryTest : public BillTest {
protected:
    void SetUp() override
    {
        BillTest::SetUp();
        // Skips the stock purchase when the base setup already failed.
        if (HasFatalFailure())
            return;
        // Stock enough for every sale below.
        Buy(D(2020, 1, 1), 1, {{1, 1000, 1}, {2, 1000, 1}, {3, 1000, 1}});
    }
    // Overwrites the Cost of every line of one sale, because saving never writes a cost.
    void SetCost(int saleId, double cost) { Db().Execute(QStringLiteral("update saledl set Cost=%1 where MastId=%2").arg(cost).arg(saleId)); }
};
} // namespace

TEST_P(SaleQueryTest, ReturnsReduceQuantitiesAmountsAndCosts)
{
    // A sale of 10 at 8 makes 80, and the return of 4 at 8 makes 32. The costs are 50 and 20.
    const RSale sale = Sell(D(2024, 5, 6), 1, {{1, 10, 8}});
    const RSale back = Sell(D(2024, 5, 6), 1, {{1, 4, 8}}, 2);
    SetCost(sale.Id, 50);
    SetCost(back.Id, 20);

    TSaleDetails details;
    ASSERT_EQ(details.OpenWhere(), 2);
    // Detail lines sum with sign: qty 10 − 4 = 6 and amount 80 − 32 = 48.
    EXPECT_DOUBLE_EQ(SumDataSetField(details.DataSet(), details.QtyFld), 6);
    EXPECT_DOUBLE_EQ(SumDataSetField(details.DataSet(), details.FundFld), 48);

    TSaleBillSums bills;
    ASSERT_EQ(bills.OpenWhere(), 2);
    ASSERT_TRUE(bills.DataSet()->Locate(QStringLiteral("Id"), back.Id));
    // A return bill's sums are negative: profit −32 − (−20) = −12. The margin −12 / −32 = 37.5% is
    // truncated to 37.
    EXPECT_DOUBLE_EQ(bills.QtyFld->AsFloat(), -4);
    EXPECT_DOUBLE_EQ(bills.FundFld->AsFloat(), -32);
    EXPECT_DOUBLE_EQ(bills.CostFld->AsFloat(), -20);
    EXPECT_DOUBLE_EQ(bills.ProfitFld->AsFloat(), -12);
    EXPECT_EQ(bills.ProfitRateFld->AsInteger(), 37);
    EXPECT_DOUBLE_EQ(bills.BillFundFld->AsFloat(), -32) << "实收 is signed too";

    TSaleDaySums days;
    ASSERT_EQ(days.OpenWhere(), 1);
    EXPECT_DOUBLE_EQ(days.QtyFld->AsFloat(), 6);
    EXPECT_DOUBLE_EQ(days.FundFld->AsFloat(), 48);
    // For the day, the cost is 50 − 20 = 30 and the profit 48 − 30 = 18. The margin 18/48 = 37.5%
    // truncates to 37.
    EXPECT_DOUBLE_EQ(days.CostFld->AsFloat(), 30);
    EXPECT_DOUBLE_EQ(days.ProfitFld->AsFloat(), 18);
    EXPECT_EQ(days.ProfitRateFld->AsInteger(), 37);

    TSaleMonthSums months;
    ASSERT_EQ(months.OpenWhere(), 1);
    EXPECT_EQ(months.MonthXFld->AsInteger(), 5);
    EXPECT_DOUBLE_EQ(months.CostFld->AsFloat(), 30);

    TSaleSumWare ware;
    ware.Calculate();
    ASSERT_TRUE(ware.DataSet()->Locate(QStringLiteral("WareId"), 1));
    EXPECT_DOUBLE_EQ(ware.QtyTotFld->AsFloat(), 6);
    EXPECT_DOUBLE_EQ(ware.TotalFld->AsFloat(), 48);
    // The average price is 48 / 6 = 8.
    EXPECT_DOUBLE_EQ(ware.PriceAvgFld->AsFloat(), 8);
    EXPECT_EQ(ware.TotalFld->FieldName(), QStringLiteral("TotFund"));
}

TEST_P(SaleQueryTest, MarginIsTruncatedTowardZeroAndEmptyWithoutAmount)
{
    const struct {
        double profit;
        double fund;
        int margin;
    } margins[] = {{33.9, 100, 33}, {-12.7, 100, -12}, {34, 100, 34}, {1, 3, 33}, {-0.5, 100, 0}, {12, -32, -37}};
    for (const auto& m : margins)
        EXPECT_EQ(TruncatedMargin(m.profit, m.fund), m.margin) << m.profit << "/" << m.fund;

    const RSale a = Sell(D(2024, 6, 1), 1, {{1, 1, 100}});
    const RSale b = Sell(D(2024, 6, 2), 1, {{2, 1, 100}});
    // A sale at price 0 has no amount, so its profit and margin must be null rather than a
    // division result.
    const RSale free = Sell(D(2024, 6, 3), 1, {{3, 1, 0}});
    SetCost(a.Id, 66.1);
    SetCost(b.Id, 112.7);
    SetCost(free.Id, 5);

    TSaleBillSums bills;
    ASSERT_EQ(bills.OpenWhere(), 3);
    const struct {
        int id;
        int rate;
        double profit;
    } rows[] = {{a.Id, 33, 33.9}, {b.Id, -12, -12.7}};
    for (const auto& r : rows) {
        ASSERT_TRUE(bills.DataSet()->Locate(QStringLiteral("Id"), r.id));
        EXPECT_EQ(bills.ProfitRateFld->AsInteger(), r.rate);
        EXPECT_DOUBLE_EQ(bills.ProfitFld->AsFloat(), r.profit);
    }
    ASSERT_TRUE(bills.DataSet()->Locate(QStringLiteral("Id"), free.Id));
    EXPECT_TRUE(bills.ProfitFld->IsNull());
    EXPECT_TRUE(bills.ProfitRateFld->IsNull());
    EXPECT_EQ(bills.ProfitRateFld->DisplayLabel, QStringLiteral("毛利率(%)"));
}

// Every pivot puts a line of Sunday 31 December into December, the fourth quarter and Sunday.
TEST_P(SaleQueryTest, PivotsSpreadADateOverMonthQuarterAndWeekday)
{
    Db().Execute(QStringLiteral("insert into wareclass (Id, Code, Name) values (1, '1.', '五金')"));
    Db().Execute(QStringLiteral("insert into districts (Id, Code, Name) values (1, '3.', '华东')"));
    Db().Execute(QStringLiteral("update ware set ClassId=1 where Id=2"));
    Db().Execute(QStringLiteral("update client set DistrictId=1 where Id=1"));
    // One line of 3 at 2.5 makes 7.5, dated a Sunday.
    Sell(D(2023, 12, 31), 2, {{2, 3, 2.5}});

    const struct {
        QString keyField;
        QVariant key;
    } keys[] = {{QStringLiteral("ClientId"), 1},          {QStringLiteral("SalemanId"), 1}, {QStringLiteral("WareId"), 2},
                {QStringLiteral("WarecataCode"), QStringLiteral("1.")}, {QStringLiteral("DistCode"), QStringLiteral("3.")},
                {QStringLiteral("HouseId"), 2},           {QStringLiteral("Year"), 2023}};
    // The key table matches SaleSumObjects index by index, so the order of the sum objects
    // matters.
    ASSERT_EQ(SaleSumObjects().size(), 7);
    for (int i = 0; i < 7; ++i) {
        const TSumObject& object = SaleSumObjects()[i];
        SCOPED_TRACE(object.Name.toStdString());
        std::unique_ptr<TTradeSumView> view(object.Create(nullptr));
        view->Calculate();
        ASSERT_TRUE(view->DataSet()->Locate(keys[i].keyField, keys[i].key));
        // The arrays are indexed from 0: month 11 is December, quarter 3 is the fourth quarter and
        // weekday 6 is Sunday. The neighbouring month and weekday stay null.
        EXPECT_DOUBLE_EQ(view->MonthFld[11]->AsFloat(), 7.5);
        EXPECT_DOUBLE_EQ(view->QuarterFld[3]->AsFloat(), 7.5);
        EXPECT_DOUBLE_EQ(view->WeekdayFld[6]->AsFloat(), 7.5);
        EXPECT_DOUBLE_EQ(view->TotalFld->AsFloat(), 7.5);
        EXPECT_TRUE(view->MonthFld[10]->IsNull());
        EXPECT_TRUE(view->WeekdayFld[5]->IsNull());
    }
    // Checks the grid and group numbers that two sum objects point at.
    EXPECT_EQ(SaleSumObjects()[4].Grid[0], 265);
    EXPECT_EQ(SaleSumObjects()[6].Group[2], 94);
}

TEST_P(SaleQueryTest, SalesOfADeletedClientShowAsOther)
{
    Db().Execute(QStringLiteral("insert into client (Id, Name) values (7, '老客户')"));
    RSale s = SaleBill(D(2024, 2, 1), 1, {{1, 2, 10}});
    s.ClientId = 7;
    Saved<RSale, TSaleBill>(s);
    Sell(D(2024, 2, 1), 1, {{1, 1, 10}});
    // The client is gone although its bills stay (an older database without the reference).
    if (IsPg())
        Db().Execute(QStringLiteral("set session_replication_role = replica"));
    else
        Db().Execute(QStringLiteral("pragma foreign_keys = off"));
    Db().Execute(QStringLiteral("delete from client where Id=7"));
    // Checks are switched back on before any view runs.
    if (IsPg())
        Db().Execute(QStringLiteral("set session_replication_role = origin"));
    else
        Db().Execute(QStringLiteral("pragma foreign_keys = on"));

    TSaleSumClient view;
    view.Calculate();
    ASSERT_EQ(view.DataSet()->RecordCount(), 2);
    ASSERT_TRUE(view.DataSet()->Locate(QStringLiteral("ClientId"), 7));
    // The client without a row is named by a prefix plus its id. Its total is 2 × 10 = 20.
    EXPECT_EQ(view.ClientNameFld->AsString(), QStringLiteral("其他Id=7"));
    EXPECT_DOUBLE_EQ(view.TotalFld->AsFloat(), 20);
    ASSERT_TRUE(view.DataSet()->Locate(QStringLiteral("ClientId"), 1));
    EXPECT_EQ(view.ClientNameFld->AsString(), QStringLiteral("客户一"));

    // A district missing from the tree is named by its code.
    TSaleSumDistrict districts;
    districts.Calculate();
    ASSERT_EQ(districts.DataSet()->RecordCount(), 1);
    // Both sales land in a single district row, named by the prefix with nothing after it.
    EXPECT_EQ(districts.DistNameFld->AsString(), QStringLiteral("其他Id="));
}

TEST_P(SaleQueryTest, TopOneNewestFirstGivesTheLastPrice)
{
    Db().Execute(QStringLiteral("insert into client (Id, Name) values (2, '客户二')"));
    Sell(D(2024, 1, 5), 1, {{1, 1, 11}});
    RSale other = SaleBill(D(2024, 4, 5), 1, {{1, 1, 14}});
    other.ClientId = 2;
    Saved<RSale, TSaleBill>(other);
    // Two lines share one bill dated 5 March, with prices 12 and 13.
    Sell(D(2024, 3, 5), 1, {{1, 1, 12}, {1, 1, 13}});

    TSaleDetails d;
    d.Condition()->WareIdFld->SetValue(1);
    d.Condition()->OrderByDateDescFld->SetValue(true);
    d.Condition()->TopFld->SetValue(1);
    ASSERT_EQ(d.OpenWhere(), 1);
    // Newest first with a top of 1 gives the April price 14 while no client is chosen.
    EXPECT_DOUBLE_EQ(d.PriceFld->AsFloat(), 14) << "any client's last price while none is chosen";
    d.Condition()->ClientIdFld->SetValue(1);
    ASSERT_EQ(d.OpenWhere(), 1);
    // For client 1 the March bill wins, and within it the line at 13 comes before the line at 12.
    EXPECT_DOUBLE_EQ(d.PriceFld->AsFloat(), 13) << "the chosen client's last line";
    EXPECT_EQ(d.PartnerNameFld->AsString(), QStringLiteral("客户一"));

    // The client's district narrows the lines by its path code.
    Db().Execute(QStringLiteral("insert into districts (Id, Code, Name) values (1, '3.', '华东'), (2, '3.1.', '上海')"));
    Db().Execute(QStringLiteral("update client set DistrictId=2 where Id=2"));
    TSaleDetails byDistrict;
    // The filter on '3.' also matches the child code '3.1.', so only the sale to client 2 at 14 is
    // found.
    byDistrict.Condition()->DistCodeFld->SetValue(QStringLiteral("3."));
    ASSERT_EQ(byDistrict.OpenWhere(), 1);
    EXPECT_DOUBLE_EQ(byDistrict.PriceFld->AsFloat(), 14);
}

TEST_P(SaleQueryTest, SettlementListFiltersOpenAndCommissionedBills)
{
    const RSale paid = Sell(D(2024, 7, 1), 1, {{1, 10, 10}});
    const RSale open = Sell(D(2024, 7, 2), 1, {{1, 5, 10}});
    // The paid bill totals 10 × 10 = 100: 30 was received on the bill, and a receipt of 60 with a
    // 10 discount leaves 100 − 30 − 60 − 10 = 0.
    Db().Execute(QStringLiteral("update sale set RecpFund=30, RecpFund1=30 where Id=%1").arg(paid.Id));
    Db().Execute(QStringLiteral("insert into receipt (Id, Code, BizDate, ClientId, Prefund, OtherFund, RecFund, DisFund, Sign) "
                                "values (1, 'SK1', '2024-07-03', 1, 0, 0, 60, 10, 1)"));
    Db().Execute(QStringLiteral("insert into receiptdl (dlId, MastId, SaleId, dlRecFund, dlDisFund) values (1, 1, %1, 60, 10)").arg(paid.Id));
    Db().Execute(QStringLiteral("insert into salemancut (Id, Code, BizDate, SalemanId) values (1, 'TC1', '2024-07-31', 1)"));
    Db().Execute(QStringLiteral("insert into salemancutdl (dlId, MastId, SaleId) values (1, 1, %1)").arg(open.Id));

    TSaleGathering g;
    ASSERT_EQ(g.OpenWhere(), 2);
    ASSERT_TRUE(g.DataSet()->Locate(QStringLiteral("BillId"), paid.Id));
    EXPECT_DOUBLE_EQ(g.QtytFld->AsFloat(), 10);
    EXPECT_DOUBLE_EQ(g.XianJieFundFld->AsFloat(), 30);
    EXPECT_DOUBLE_EQ(g.SettledFundFld->AsFloat(), 60);
    EXPECT_DOUBLE_EQ(g.DiscountFundFld->AsFloat(), 10);
    EXPECT_DOUBLE_EQ(g.BalanceFundFld->AsFloat(), 0);
    // OnlyOpen narrows the rows already loaded without calling OpenWhere, leaving the bill with a
    // balance.
    g.OnlyOpen(true);
    ASSERT_EQ(g.DataSet()->RecordCount(), 1);
    EXPECT_EQ(g.BillIdFld->AsInteger(), open.Id);
    g.OnlyOpen(false);

    // True keeps only bills on a commission sheet, and false keeps only those not on one.
    g.Condition()->SalemancutIfFld->SetValue(true);
    ASSERT_EQ(g.OpenWhere(), 1);
    EXPECT_EQ(g.BillIdFld->AsInteger(), open.Id);
    g.Condition()->SalemancutIfFld->SetValue(false);
    ASSERT_EQ(g.OpenWhere(), 1);
    EXPECT_EQ(g.BillIdFld->AsInteger(), paid.Id);
    g.Condition()->Clear();
    g.Condition()->WareIdFld->SetValue(2);
    // Neither bill has ware 2, so the ware filter leaves nothing.
    EXPECT_EQ(g.OpenWhere(), 0);
}

TEST_P(SaleQueryTest, ReportsAndConditionCopy)
{
    ASSERT_EQ(SaleReports().size(), 5);
    EXPECT_EQ(SaleReports()[0].Grid, 221);
    EXPECT_EQ(SaleReports()[2].Group, 46);
    EXPECT_FALSE(SaleReports()[3].OpensBill);

    // A condition handed to the reports window reaches a report's own condition.
    Sell(D(2024, 1, 2), 1, {{1, 1, 1}});
    Sell(D(2024, 1, 3), 3, {{1, 1, 1}});
    TSaleCondition given;
    given.HouseIdFld->SetValue(3);
    TSaleDetails details;
    details.Condition()->xNoteFld->SetValue(QStringLiteral("旧"));
    // Assign copies the whole condition, so the note set earlier becomes null, and house 3 narrows
    // the list to the second sale.
    details.Condition()->Assign(given);
    EXPECT_TRUE(details.Condition()->xNoteFld->IsNull());
    ASSERT_EQ(details.OpenWhere(), 1);
    EXPECT_EQ(details.HouseIdFld->AsInteger(), 3);
}

INSTANTIATE_DB_TEST(SaleQueryTest);
