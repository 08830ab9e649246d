// The costing engine on bills written through the bill classes: the four methods with their
// rounding, the replay order, and what a goods item without movements gives.
#include "../bills/BillFixture.h"

#include "inventory/CostCalc.h"
#include "inventory/StockCarrier.h"

#include <functional>

namespace {
struct Row {
    QString Brief;
    double Qty;
    double Cost;
    double BalQty;
};

// One costing scenario: the bills to post, the rows the replay must report in order with their
// quantities and costs, the figures left at the end and the layers still held, each layer as a
// quantity with its unit cost.
struct CostCase {
    const char* Name;
    int Ware; // goods 1..4 cost by methods 0..3
    std::function<void(BillTest&)> Bills;
    QVector<double> Qtys;  // replayed rows in order
    QVector<double> Costs; // cost of each replayed row
    // Final figures after the last row; the fund is the quantity times the rounded price, as 4 *
    // 11.38 = 45.52 in the monthly average case.
    double FinalQty, FinalPrice, FinalFund;
    QVector<std::pair<double, double>> Layers; // quantity, unit cost
};

// The using-declarations make the fixture's bill helpers public so that the free lambdas in Cases
// can call them through the fixture they are handed.
class CostCalcTest : public BillTest {
public:
    using BillTest::Buy;
    using BillTest::Count;
    using BillTest::Sell;
    using BillTest::Transfer;
};

// Each lambda gets a BillTest& and casts it to CostCalcTest; that holds because EdgeCases passes
// the running fixture itself.
QVector<CostCase> Cases()
{
    using T = CostCalcTest;
    return {
        {"moving average: purchase 10 for 100, sale of 4, return of 1",
         2,
         [](BillTest& b) {
             auto& t = static_cast<T&>(b);
             t.Buy(D(2024, 1, 2), 1, {{2, 10, 10}});
             t.Sell(D(2024, 1, 3), 1, {{2, 4, 15}});
             // The trailing 2 posts this sale as a return: it comes back in as +1 at the running
             // average of 10, so it costs 10 and leaves 7 at 10.
             t.Sell(D(2024, 1, 4), 1, {{2, 1, 15}}, 2);
         },
         {10, -4, 1},
         {100, 40, 10},
         7, 10, 70,
         {{7, 10}}},
        {"moving average: a purchase that leaves the balance at or below zero costs nothing",
         2,
         [](BillTest& b) {
             auto& t = static_cast<T&>(b);
             // Selling from nothing takes the balance to -5 at cost 0; the purchase of 3 only
             // lifts it to -2, so it too costs 0 and the price stays 0.
             t.Sell(D(2024, 1, 2), 1, {{2, 5, 15}});
             t.Buy(D(2024, 1, 3), 1, {{2, 3, 10}});
         },
         {-5, 3},
         {0, 0},
         -2, 0, 0,
         {{-2, 0}}},
        {"monthly average: 3 for 30 and 1 for 13 around a sale of 2, then next month",
         1,
         [](BillTest& b) {
             auto& t = static_cast<T&>(b);
             t.Buy(D(2024, 1, 1), 1, {{1, 3, 10}});
             t.Sell(D(2024, 1, 5), 1, {{1, 2, 20}});
             // January's average (30 + 13) / 4 = 10.75 prices every January row: the purchase of 3
             // reports 32.25, the sale of 2 reports 21.50 and the purchase of 1 reports 10.75.
             t.Buy(D(2024, 1, 20), 1, {{1, 1, 13}});
             // February opens with 2 at 10.75; (21.50 + 24) / 4 = 11.375 -> 11.38.
             t.Buy(D(2024, 2, 1), 1, {{1, 2, 12}});
         },
         {3, -2, 1, 2},
         {32.25, 21.50, 10.75, 22.76},
         4, 11.38, 45.52,
         {{4, 11.38}}},
        {"monthly average: a sales return enters at its selling amount",
         1,
         [](BillTest& b) {
             auto& t = static_cast<T&>(b);
             t.Buy(D(2024, 1, 1), 1, {{1, 2, 10}});
             // The return of 1 at 16 joins 2 at 10: (20 + 16) / 3 = 12, so the rows report 24 and
             // 12.
             t.Sell(D(2024, 1, 10), 1, {{1, 1, 16}}, 2);
         },
         {2, 1},
         {24, 12},
         3, 12, 36,
         {{3, 12}}},
        {"first in first out: 5 at 10, 5 at 12, sale of 7",
         3,
         [](BillTest& b) {
             auto& t = static_cast<T&>(b);
             t.Buy(D(2024, 1, 1), 1, {{3, 5, 10}});
             t.Buy(D(2024, 1, 2), 1, {{3, 5, 12}});
             // The sale takes the older lots first: 5 * 10 + 2 * 12 = 74, leaving 3 at 12; in this
             // table the purchase rows of these cases report 0.
             t.Sell(D(2024, 1, 3), 1, {{3, 7, 20}});
         },
         {5, 5, -7},
         {0, 0, 74.0},
         3, 12, 36,
         {{3, 12}}},
        {"last in first out: the same bills",
         4,
         [](BillTest& b) {
             auto& t = static_cast<T&>(b);
             t.Buy(D(2024, 1, 1), 1, {{4, 5, 10}});
             t.Buy(D(2024, 1, 2), 1, {{4, 5, 12}});
             // The newest lot goes first: 5 * 12 + 2 * 10 = 80, leaving 3 at 10.
             t.Sell(D(2024, 1, 3), 1, {{4, 7, 20}});
         },
         {5, 5, -7},
         {0, 0, 80},
         3, 10, 30,
         {{3, 10}}},
        {"first in first out: a shortage is costed at the average and refilled first",
         3,
         [](BillTest& b) {
             auto& t = static_cast<T&>(b);
             t.Buy(D(2024, 1, 1), 1, {{3, 5, 10}});
             t.Buy(D(2024, 1, 2), 1, {{3, 5, 12}});
             // The 10 in stock cost 5 * 10 + 5 * 12 = 110, and the missing 2 go at the average 11
             // for 22, making 132; the later 5 at 13 first fill the shortage of 2, leaving 3 at
             // 13.
             t.Sell(D(2024, 1, 3), 1, {{3, 12, 20}});
             t.Buy(D(2024, 1, 4), 1, {{3, 5, 13}});
         },
         {5, 5, -12, 5},
         {0, 0, 132, 0},
         3, 13, 39,
         {{3, 13}}},
        {"same day: the purchase goes first whatever the order of entry",
         3,
         [](BillTest& b) {
             auto& t = static_cast<T&>(b);
             // Entered before the purchase, yet the expected rows show the purchase of 10 replayed
             // first, so the sale of 4 costs 40.
             t.Sell(D(2024, 1, 5), 1, {{3, 4, 20}});
             t.Buy(D(2024, 1, 5), 1, {{3, 10, 10}});
         },
         {10, -4},
         {0, 40},
         6, 10, 60,
         {{6, 10}}},
        {"equal date, order and quantity: the line key decides, on every engine",
         3,
         [](BillTest& b) {
             auto& t = static_cast<T&>(b);
             t.Buy(D(2024, 1, 5), 1, {{3, 5, 10}});
             t.Buy(D(2024, 1, 5), 1, {{3, 5, 20}});
             // The two purchases tie on everything but their line key, so the lot at 10 entered
             // first is consumed, costing 50 and leaving 5 at 20.
             t.Sell(D(2024, 1, 6), 1, {{3, 5, 30}});
         },
         {5, 5, -5},
         {0, 0, 50},
         5, 20, 100,
         {{5, 20}}},
        {"two issues on one day: the smaller first; a loss by count goes out too",
         3,
         [](BillTest& b) {
             auto& t = static_cast<T&>(b);
             t.Buy(D(2024, 1, 1), 1, {{3, 10, 10}});
             t.Transfer(D(2024, 1, 2), 1, 2, {{3, 6, 10}});
             // Both transfers fall on one day and the 2 is replayed before the 6; the count's -1
             // is an issue too, so 10 - 2 - 6 - 1 leaves 1 at 10.
             t.Transfer(D(2024, 1, 2), 1, 3, {{3, 2, 10}});
             t.Count(D(2024, 1, 3), 1, {{3, -1, 10}});
         },
         {10, -2, -6, -1},
         {0, 0, 0, 0},
         1, 10, 10,
         {{1, 10}}},
        {"a goods item without movements", 3, [](BillTest&) {}, {}, {}, 0, 0, 0, {}},
    };
}
} // namespace

TEST_P(CostCalcTest, EdgeCases)
{
    // Every case starts from empty bill tables, so no case's bills leak into the next one's
    // replay.
    for (const CostCase& c : Cases()) {
        SCOPED_TRACE(c.Name);
        Db().Execute(QStringLiteral("delete from saledl"));
        Db().Execute(QStringLiteral("delete from sale"));
        Db().Execute(QStringLiteral("delete from buydl"));
        Db().Execute(QStringLiteral("delete from buy"));
        Db().Execute(QStringLiteral("delete from movedl"));
        Db().Execute(QStringLiteral("delete from move"));
        Db().Execute(QStringLiteral("delete from regulatedl"));
        Db().Execute(QStringLiteral("delete from regulate"));
        c.Bills(*this);

        TCostCalc calc;
        QVector<double> qtys, costs;
        // Collects each reported row and checks that it belongs to the goods item of the case.
        calc.OnCostOut = [&](const RWareInout& r) {
            EXPECT_EQ(r.WareId, c.Ware);
            qtys.append(r.Qty);
            costs.append(r.Cost);
            return true;
        };
        // With an invalid date the whole history of warehouse 1 is loaded; CalcWare then replays
        // one goods item from that load.
        calc.LoadHouseMoves(1, QDate());
        // Goods 1..4 map to costing methods 0..3, as the table states.
        const int costId = c.Ware - 1;
        calc.CalcWare(1, c.Ware, costId);
        EXPECT_EQ(qtys, c.Qtys);
        ASSERT_EQ(costs.size(), c.Costs.size());
        for (int i = 0; i < costs.size(); ++i)
            EXPECT_NEAR(costs[i], c.Costs[i], 1e-9) << "row " << i;
        EXPECT_NEAR(calc.FinalQty(), c.FinalQty, 1e-9);
        EXPECT_NEAR(calc.FinalPrice(), c.FinalPrice, 1e-9);
        EXPECT_NEAR(calc.FinalFund(), c.FinalFund, 1e-9);
        ASSERT_EQ(int(calc.Layers().size()), c.Layers.size());
        for (int i = 0; i < c.Layers.size(); ++i) {
            EXPECT_NEAR(calc.Layers()[size_t(i)].StockQty, c.Layers[i].first, 1e-9);
            EXPECT_NEAR(calc.Layers()[size_t(i)].InPrice, c.Layers[i].second, 1e-9);
        }
        // The same replay through the per-item load gives the same figures.
        TCostCalc one;
        one.LoadWareMoves(1, c.Ware);
        one.CalcWare(1, c.Ware, costId);
        EXPECT_EQ(one.FinalQty(), calc.FinalQty());
        EXPECT_EQ(one.FinalFund(), calc.FinalFund());
        EXPECT_EQ(TCostCalc::WareCostPrice(1, c.Ware), calc.FinalPrice());
    }
}

TEST_P(CostCalcTest, RowsCarryTheirBillsAndBalances)
{
    const RBuy buy = Buy(D(2024, 1, 2), 1, {{2, 10, 10}});
    const RSale sale = Sell(D(2024, 1, 3), 1, {{2, 4, 15}});
    TCostCalc calc;
    // Asks the row set for bill codes, so that BillCode can be checked on the purchase row.
    calc.InoutSet().WithBillCodes = true;
    QVector<RWareInout> rows;
    calc.OnCostOut = [&](const RWareInout& r) {
        rows.append(r);
        return true;
    };
    QVector<std::pair<int, double>> updates;
    calc.OnCostUpdate = [&](int dlId, double cost) {
        updates.append({dlId, cost});
        return true;
    };
    calc.LoadHouseMoves(1, QDate());
    calc.CalcWare(1, 2, 1);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].Brief, QStringLiteral("采购进货"));
    EXPECT_EQ(rows[0].BillCode, buy.Code);
    EXPECT_EQ(rows[0].BillType, 0);
    EXPECT_EQ(rows[0].BizDate, D(2024, 1, 2));
    EXPECT_FALSE(rows[0].IsSale);
    EXPECT_EQ(rows[1].Brief, QStringLiteral("销售销货"));
    EXPECT_EQ(rows[1].BillId, sale.Id);
    EXPECT_EQ(rows[1].DetailId, sale.Lines[0].dlId);
    EXPECT_EQ(rows[1].BillType, 1);
    EXPECT_TRUE(rows[1].IsSale);
    // After the sale, 10 - 4 leave 6 at 10, so a fund of 60.
    EXPECT_EQ(rows[1].BalQty, 6);
    EXPECT_EQ(rows[1].BalPrice, 10);
    EXPECT_EQ(rows[1].BalFund, 60);
    // Only the sale row with a cost that differs from the stored one (none yet).
    EXPECT_EQ(updates, (QVector<std::pair<int, double>>{{sale.Lines[0].dlId, 40}}));
    Db().Execute(QStringLiteral("update saledl set Cost=40"));
    updates.clear();
    calc.LoadHouseMoves(1, QDate());
    calc.CalcWare(1, 2, 1);
    EXPECT_TRUE(updates.isEmpty());

    // A costing method the engine does not know runs nothing.
    rows.clear();
    // Method 9 is unknown: no rows are reported, and the 6 left by the previous run are gone from
    // the figures and layers.
    calc.CalcWare(1, 2, 9);
    EXPECT_TRUE(rows.isEmpty());
    EXPECT_EQ(calc.FinalQty(), 0);
    EXPECT_TRUE(calc.Layers().empty());
    EXPECT_EQ(TCostCalc::WareCostPrice(1, 999), 0) << "an unknown goods item";
}

TEST_P(CostCalcTest, EndDateLimitsTheReplay)
{
    Buy(D(2024, 1, 2), 1, {{3, 10, 10}});
    Sell(D(2024, 1, 10), 1, {{3, 4, 15}});
    Buy(D(2024, 2, 1), 1, {{3, 1, 12}});
    TCostCalc calc;
    // The end date is inclusive: up to the 9th the sale of the 10th is left out (10 held); up to
    // the 10th it counts (6).
    calc.LoadHouseMoves(1, D(2024, 1, 9));
    calc.CalcWare(1, 3, 2);
    EXPECT_EQ(calc.FinalQty(), 10);
    calc.LoadHouseMoves(1, D(2024, 1, 10));
    calc.CalcWare(1, 3, 2);
    EXPECT_EQ(calc.FinalQty(), 6);
    // Another warehouse sees nothing of it.
    calc.LoadHouseMoves(2, QDate());
    calc.CalcWare(2, 3, 2);
    EXPECT_EQ(calc.FinalQty(), 0);
}

TEST_P(CostCalcTest, EveryMovementCountsBeyondTwoThousandRows)
{
    // 2,100 purchase lines and 2,100 sales lines in one warehouse.
    TStatementCacheScope cache(Db());
    // 21 days, each with a purchase bill and a sale bill of 100 lines, give 4,200 rows; each goods
    // item gets 25 lines of +3 and 25 of -1 a day, so 21 * 25 * 2 = 1,050.
    for (int bill = 0; bill < 21; ++bill) {
        QVector<TLine> in, out;
        for (int i = 0; i < 100; ++i) {
            in.append({1 + i % 4, 3, 10});
            out.append({1 + i % 4, 1, 20});
        }
        RBuy b = BuyBill(D(2024, 1, 1).addDays(bill), 1, in);
        RSale s = SaleBill(D(2024, 1, 1).addDays(bill), 1, out);
        QString m;
        ASSERT_TRUE(TBuyBill::Save(b, m)) << m.toStdString();
        ASSERT_TRUE(TSaleBill::Save(s, m)) << m.toStdString();
    }
    TCostCalc calc;
    calc.LoadHouseMoves(1, QDate());
    EXPECT_EQ(calc.InoutSet().RecordCount(), 4200);
    for (int w = 1; w <= 4; ++w) {
        calc.CalcWare(1, w, w - 1);
        EXPECT_EQ(calc.FinalQty(), 21 * 25 * 2) << "goods " << w;
    }
}

TEST_P(CostCalcTest, FewGoodsAfterACarryPointWhicheverTableLeads)
{
    // Goods 3 sells often before the carry point and once after it (its lines outnumber the
    // bills since the point), goods 2 rarely: the narrowed replay starts from the bills for the
    // one and from the lines for the other, with the figures of the whole warehouse.
    Buy(D(2024, 1, 1), 1, {{2, 50, 10}, {3, 50, 10}});
    for (int i = 0; i < 30; ++i)
        Sell(D(2024, 1, 2).addDays(i % 20), 1, {{3, 1, 20}});
    TStockCarrier().CarryForward(D(2024, 1, 31));
    Sell(D(2024, 2, 3), 1, {{3, 2, 20}, {2, 1, 20}});
    Buy(D(2024, 2, 4), 1, {{3, 4, 12}});
    // For each set of goods, a load narrowed to those goods, the full load and NetQuantities must
    // agree on every item, whichever table the narrowed load starts from.
    for (const QVector<int>& goods : {QVector<int>{3}, QVector<int>{2}, QVector<int>{2, 3}}) {
        TCostCalc all, few;
        all.LoadHouseMoves(1, D(2024, 3, 1));
        few.LoadHouseMoves(1, D(2024, 3, 1), goods);
        const QHash<int, double> net = TCostCalc::NetQuantities(1, D(2024, 3, 1), goods);
        for (int w : goods) {
            // Both goods are replayed with method 2 here.
            all.CalcWare(1, w, 2);
            few.CalcWare(1, w, 2);
            EXPECT_EQ(few.FinalQty(), all.FinalQty()) << w;
            EXPECT_EQ(few.FinalFund(), all.FinalFund()) << w;
            EXPECT_EQ(net.value(w), all.FinalQty()) << w;
        }
    }
    TCostCalc now;
    now.LoadWareMoves(1, 3);
    now.CalcWare(1, 3, 2);
    // Goods 3: 50 bought, 30 sold before the point, then 2 sold and 4 bought after it.
    EXPECT_EQ(now.FinalQty(), 50 - 30 - 2 + 4);
}

INSTANTIATE_DB_TEST(CostCalcTest);
