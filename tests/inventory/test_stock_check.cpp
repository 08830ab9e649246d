// The shortage check inside the savers under the three negative-stock settings; the window is
// reached through the view seam.
#include "../bills/BillFixture.h"

#include "inventory/CostCalc.h"
#include "inventory/StockCheck.h"

#include <functional>

namespace {
class StockCheckTest : public BillTest {
protected:
    struct Shown {
        QString Code;
        double Stock;
    };
    QVector<QVector<Shown>> windows;
    std::unique_ptr<TStockShortageViewScope> view;

    void SetUp() override
    {
        BillTest::SetUp();
        view = std::make_unique<TStockShortageViewScope>([this](TStockCheckSet& set) {
            QVector<Shown> rows;
            TDataSet* ds = set.DataSet();
            for (int r = 0; r < ds->RecordCount(); ++r)
                rows.append({ds->ValueAt(r, set.WareCodeFld->Index()).toString(), ds->ValueAt(r, set.StockQtyFld->Index()).toDouble()});
            windows.append(rows);
        });
    }
    void TearDown() override
    {
        view.reset();
        BillTest::TearDown();
    }
    bool SaveSale(RSale& s)
    {
        QString m;
        const bool ok = TSaleBill::Save(s, m, [](const RSale& b) { return CheckStock(b); });
        EXPECT_TRUE(m.isEmpty()) << m.toStdString();
        return ok;
    }
};
} // namespace

TEST_P(StockCheckTest, ThreeSettings)
{
    Buy(D(2024, 1, 2), 1, {{1, 5, 10}, {2, 3, 10}});
    struct Case {
        int Mode;
        bool Saved;
        int Windows;
    };
    for (const Case& c : {Case{0, true, 0}, Case{1, true, 1}, Case{2, false, 1}}) {
        SCOPED_TRACE(c.Mode);
        GlobalOptions().MinusStockMode = c.Mode;
        windows.clear();
        const int bills = Rows(QStringLiteral("select count(*) from sale"));
        RSale s = SaleBill(D(2024, 1, 3), 1, {{1, 8, 20}, {2, 1, 20}});
        EXPECT_EQ(SaveSale(s), c.Saved);
        EXPECT_EQ(Rows(QStringLiteral("select count(*) from sale")), bills + (c.Saved ? 1 : 0));
        ASSERT_EQ(windows.size(), c.Windows);
        if (c.Windows) {
            // Only the goods item that goes short, with the stock the bill would leave: 5 bought,
            // 8 sold under setting 0, 8 more now.
            ASSERT_EQ(windows[0].size(), 1);
            EXPECT_EQ(windows[0][0].Code, QStringLiteral("W1"));
            EXPECT_EQ(windows[0][0].Stock, -11);
        }
        if (c.Saved && c.Mode == 1) {
            // Setting 1 saved a short bill: undo it for the next case.
            QString m;
            ASSERT_TRUE(TSaleBill::Delete(s, m)) << m.toStdString();
        }
    }
}

TEST_P(StockCheckTest, RefusedBillCanBeCorrectedAndSaved)
{
    GlobalOptions().MinusStockMode = 2;
    Buy(D(2024, 1, 2), 1, {{1, 5, 10}});
    RSale s = SaleBill(D(2024, 1, 3), 1, {{1, 6, 20}});
    EXPECT_FALSE(SaveSale(s));
    EXPECT_EQ(s.Id, 0);
    s.Lines[0].Qty = 5;
    EXPECT_TRUE(SaveSale(s));
    EXPECT_EQ(windows.size(), 1);
}

TEST_P(StockCheckTest, EveryBillKindIsChecked)
{
    GlobalOptions().MinusStockMode = 2;
    Buy(D(2024, 1, 2), 1, {{1, 5, 10}});
    QString m;
    // A purchase return that drives stock below zero.
    RBuy ret = BuyBill(D(2024, 1, 3), 1, {{1, 6, 10}}, 2);
    EXPECT_FALSE(TBuyBill::Save(ret, m, [](const RBuy& b) { return CheckStock(b); }));
    // A transfer is examined in the issuing warehouse only: the receiving one has nothing and
    // the bill is saved.
    RMove move = MoveBill(D(2024, 1, 3), 1, 2, {{1, 5, 10}});
    EXPECT_TRUE(TMoveBill::Save(move, m, [](const RMove& b) { return CheckStock(b); })) << m.toStdString();
    RMove back = MoveBill(D(2024, 1, 4), 3, 1, {{1, 1, 10}});
    EXPECT_FALSE(TMoveBill::Save(back, m, [](const RMove& b) { return CheckStock(b); }));
    // A count that loses more than there is.
    RRegulate count = CountBill(D(2024, 1, 4), 2, {{1, -6, 10}});
    EXPECT_FALSE(TRegulateBill::Save(count, m, [](const RRegulate& b) { return CheckStock(b); }));
    ASSERT_EQ(windows.size(), 3);
    EXPECT_EQ(windows[1][0].Stock, -1);
    EXPECT_EQ(windows[2][0].Stock, -1);
}

TEST_P(StockCheckTest, WholeStockOfTheBillsGoodsIsJudged)
{
    GlobalOptions().MinusStockMode = 1;
    // Goods 1 is already short; goods 3 is short too but not on the bill.
    Sell(D(2024, 1, 2), 1, {{1, 4, 20}, {3, 9, 20}});
    RSale s = SaleBill(D(2024, 1, 3), 1, {{1, 1, 20}, {2, 0, 20}, {1, 1, 20}}, 2);
    EXPECT_TRUE(SaveSale(s));
    // Even a return that adds to it reports the item; two lines of it give two rows with the
    // same stock; goods 3 stays out.
    ASSERT_EQ(windows.size(), 1);
    ASSERT_EQ(windows[0].size(), 2);
    EXPECT_EQ(windows[0][0].Code, QStringLiteral("W1"));
    EXPECT_EQ(windows[0][0].Stock, -2);
    EXPECT_EQ(windows[0][1].Stock, -2);
}

TEST_P(StockCheckTest, BillDatedAfterTodayDoesNotCount)
{
    GlobalOptions().MinusStockMode = 2;
    RSale s = SaleBill(QDate::currentDate().addDays(3), 1, {{1, 5, 20}});
    EXPECT_TRUE(SaveSale(s));
    EXPECT_TRUE(windows.isEmpty());
}

TEST_P(StockCheckTest, WithoutAWindowTheShortageIsAWarning)
{
    view.reset();
    GlobalOptions().MinusStockMode = 2;
    RSale s = SaleBill(D(2024, 1, 3), 1, {{2, 3, 20}});
    EXPECT_FALSE(SaveSale(s));
    ASSERT_EQ(prompter.All.size(), 1);
    EXPECT_EQ(prompter.All[0].Kind, QStringLiteral("warning"));
    EXPECT_EQ(prompter.All[0].Text, QStringLiteral("操作将产生以下负库存：\r\nW2 货品2 库存 -3\r\n\r\n") + StockRefusedText());
    EXPECT_TRUE(StockRefusedText().contains(QStringLiteral("没有保存")));

    // Under the warning setting the bill is saved, and the text does not say otherwise.
    prompter.ClearShown();
    GlobalOptions().MinusStockMode = 1;
    RSale kept = SaleBill(D(2024, 1, 3), 1, {{2, 3, 20}});
    EXPECT_TRUE(SaveSale(kept));
    ASSERT_EQ(prompter.All.size(), 1);
    EXPECT_EQ(prompter.All[0].Text, QStringLiteral("操作将产生以下负库存：\r\nW2 货品2 库存 -3"));
}

INSTANTIATE_DB_TEST(StockCheckTest);

// The check reads the warehouse, date and type from each line's copy of them; a replay of the
// whole warehouse reads them from the bills. After every way a bill can be written, the two
// agree for every warehouse, so no save, edit or deletion leaves a line behind its bill.
TEST_P(StockCheckTest, LinesFollowTheirBillThroughEveryEdit)
{
    const QDate today = QDate::currentDate();
    const QDate day = today.addDays(-10);
    const QVector<int> goods{1, 2};
    auto stockOf = [&](int house, int ware) -> std::pair<double, double> {
        const double checked = TCostCalc::NetQuantities(house, today, goods).value(ware);
        TCostCalc calc;
        calc.LoadHouseMoves(house, today);
        calc.CalcWare(house, ware, 1);
        return {checked, calc.FinalQty()};
    };
    QString m;
    RBuy buy = Buy(day, 1, {{1, 10, 5}, {2, 6, 5}});
    RSale sale = Sell(day, 1, {{1, 4, 9}});
    RMove move = Transfer(day, 1, 2, {{2, 3, 5}});
    RRegulate count = Count(day, 1, {{1, -1, 5}});

    struct Step {
        const char* What;
        std::function<bool()> Edit;
        // Goods 1 and 2 in warehouses 1, 2 and 3.
        double Qty[2][3];
    };
    const Step steps[] = {
        {"as saved", [] { return true; }, {{5, 0, 0}, {3, 3, 0}}},
        {"sale moved to warehouse 2",
         [&] {
             sale.HouseId = 2;
             return TSaleBill::Save(sale, m);
         },
         {{9, -4, 0}, {3, 3, 0}}},
        {"sale turned into a return",
         [&] {
             sale.TypeId = 2;
             return TSaleBill::Save(sale, m);
         },
         {{9, 4, 0}, {3, 3, 0}}},
        {"sale dated after today",
         [&] {
             sale.BizDate = today.addDays(2);
             return TSaleBill::Save(sale, m);
         },
         {{9, 0, 0}, {3, 3, 0}}},
        {"purchase moved to warehouse 3 and a line added",
         [&] {
             buy.HouseId = 3;
             buy.Lines.append(BuyBill(day, 3, {{1, 2, 5}}).Lines[0]);
             return TBuyBill::Save(buy, m);
         },
         {{-1, 0, 12}, {-3, 3, 6}}},
        {"transfer between other warehouses",
         [&] {
             move.OutId = 3;
             move.InId = 1;
             return TMoveBill::Save(move, m);
         },
         {{-1, 0, 12}, {3, 0, 3}}},
        {"count moved to warehouse 3 and redated",
         [&] {
             count.HouseId = 3;
             count.BizDate = day.addDays(1);
             return TRegulateBill::Save(count, m);
         },
         {{0, 0, 11}, {3, 0, 3}}},
        {"purchase deleted", [&] { return TBuyBill::Delete(buy, m); }, {{0, 0, -1}, {3, 0, -3}}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.What);
        ASSERT_TRUE(s.Edit()) << m.toStdString();
        for (int w = 1; w <= 2; ++w)
            for (int h = 1; h <= 3; ++h) {
                const auto [checked, replayed] = stockOf(h, w);
                EXPECT_EQ(checked, s.Qty[w - 1][h - 1]) << "goods " << w << ", warehouse " << h;
                EXPECT_EQ(replayed, checked) << "goods " << w << ", warehouse " << h;
            }
    }
}
