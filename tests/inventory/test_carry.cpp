// Carry-forward, its undoing and the sales-cost fill.
#include "../bills/BillFixture.h"

#include "data/Errors.h"
#include "inventory/StockCarrier.h"

namespace {
class CarryTest : public BillTest {
protected:
    struct Figures {
        double Qty, Price, Fund;
        bool operator==(const Figures& o) const { return Qty == o.Qty && Price == o.Price && Fund == o.Fund; }
    };
    Figures At(int house, int ware, const QDate& date)
    {
        TCostCalc calc;
        calc.LoadHouseMoves(house, date);
        calc.CalcWare(house, ware, ware - 1);
        return {calc.FinalQty(), calc.FinalPrice(), calc.FinalFund()};
    }
    Figures Now(int house, int ware)
    {
        TCostCalc calc;
        calc.LoadWareMoves(house, ware);
        calc.CalcWare(house, ware, ware - 1);
        return {calc.FinalQty(), calc.FinalPrice(), calc.FinalFund()};
    }
};
} // namespace

TEST_P(CarryTest, CarryPointsOnlyGrow)
{
    Buy(D(2024, 1, 5), 1, {{1, 5, 10}});
    TStockCarrier carrier;
    QVector<std::pair<int, int>> progress;
    carrier.OnProgress = [&](int count, int position) { progress.append({count, position}); };
    carrier.CarryForward(D(2024, 1, 31));
    // 4 goods items in each of 3 warehouses.
    ASSERT_EQ(progress.size(), 12);
    EXPECT_EQ(progress.first(), std::make_pair(4, 1));
    EXPECT_EQ(progress.last(), std::make_pair(4, 4));
    EXPECT_EQ(TStockCarrier::LastCarryDate(), D(2024, 1, 31));
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from carrystock")), 1) << "only goods with movements leave layers";

    // The same date again is accepted and supersedes the first point.
    carrier.CarryForward(D(2024, 1, 31));
    const TCarryPoint last = TStockCarrier::FindLastCarry(QDate());
    EXPECT_TRUE(last.Found);
    EXPECT_EQ(last.CarryId, 2);
    EXPECT_EQ(last.EndDate, D(2024, 1, 31));
    EXPECT_EQ(TStockCarrier::FindLastCarry(D(2024, 1, 30)).CarryId, 0);
    EXPECT_FALSE(TStockCarrier::FindLastCarry(D(2024, 1, 30)).Found);

    // An earlier date is refused and changes nothing.
    try {
        carrier.CarryForward(D(2024, 1, 30));
        ADD_FAILURE() << "no error";
    } catch (const EqdError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("本次结转日期必须在上次结转之后，否则请反结转."));
    }
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from carry")), 2);

    // Undoing from a date after the last point removes nothing; from its date removes it and
    // every later one.
    carrier.UndoCarry(D(2024, 2, 1));
    EXPECT_EQ(carrier.Removed(), 0);
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from carry")), 2);
    carrier.UndoCarry(D(2024, 1, 31));
    EXPECT_EQ(carrier.Removed(), 2);
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from carry")), 0);
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from carrystock")), 0);
    EXPECT_FALSE(TStockCarrier::LastCarryDate().isValid());
}

TEST_P(CarryTest, ReplayFromTheCarryPointEqualsReplayFromTheStart)
{
    // Layers whose order a sort by quantity would turn round, a FIFO item below zero, and
    // average items whose balance is zero at the carry date.
    Buy(D(2024, 1, 2), 1, {{3, 3, 10}, {4, 3, 10}, {1, 2, 8}, {2, 2, 8}});
    Buy(D(2024, 1, 3), 1, {{3, 7, 12}, {4, 7, 12}});
    Sell(D(2024, 1, 4), 1, {{1, 2, 20}, {2, 2, 20}});
    Buy(D(2024, 1, 5), 2, {{3, 10, 10}});
    Sell(D(2024, 1, 6), 2, {{3, 12, 20}});
    // After the carry date.
    Sell(D(2024, 2, 5), 1, {{3, 4, 20}, {4, 4, 20}});
    Sell(D(2024, 2, 6), 1, {{1, 1, 20}, {2, 1, 20}}, 2);
    Buy(D(2024, 2, 7), 2, {{3, 5, 11}});

    QVector<Figures> before;
    for (int house : {1, 2})
        for (int ware = 1; ware <= 4; ++ware)
            before.append(At(house, ware, D(2024, 3, 1)));
    EXPECT_EQ(before[2].Fund, 6 * 12) << "FIFO: 3 at 10 went first";
    EXPECT_EQ(before[3].Fund, 3 * 10 + 3 * 12) << "LIFO: 4 of the 7 at 12 went first";
    EXPECT_EQ(before[6].Qty, 3) << "the shortage of 2 was refilled first";

    TStockCarrier().CarryForward(D(2024, 1, 31));
    QVector<Figures> after;
    for (int house : {1, 2})
        for (int ware = 1; ware <= 4; ++ware)
            after.append(At(house, ware, D(2024, 3, 1)));
    EXPECT_EQ(after, before);
    for (int house : {1, 2})
        for (int ware = 1; ware <= 4; ++ware)
            EXPECT_EQ(Now(house, ware), before[(house - 1) * 4 + ware - 1]) << house << "/" << ware;
    // The carried rows themselves: FIFO/LIFO lots oldest first, the open shortage, the
    // average balances with their unit cost.
    QStringList rows;
    TQueryRows q = Db().Select(QStringLiteral("select HouseId, WareId, Qty, Price from carrystock order by HouseId, WareId, Price"));
    while (q.next())
        rows << QStringLiteral("%1/%2:%3@%4").arg(q.value(0).toInt()).arg(q.value(1).toInt()).arg(q.value(2).toDouble()).arg(q.value(3).toDouble());
    EXPECT_EQ(rows, (QStringList{QStringLiteral("1/1:0@8"), QStringLiteral("1/2:0@8"), QStringLiteral("1/3:3@10"), QStringLiteral("1/3:7@12"),
                                 QStringLiteral("1/4:3@10"), QStringLiteral("1/4:7@12"), QStringLiteral("2/3:-2@0")}));
}

TEST_P(CarryTest, CarryWritesSalesCostsAndFillCompletesThem)
{
    Buy(D(2024, 1, 2), 1, {{2, 10, 10}, {3, 10, 10}});
    const RSale early = Sell(D(2024, 1, 10), 1, {{2, 4, 20}, {3, 4, 20}});
    const RSale late = Sell(D(2024, 2, 10), 1, {{2, 1, 20}});
    TStockCarrier().CarryForward(D(2024, 1, 31));
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from saledl where Cost=40")), 2);
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from saledl where Cost is null")), 1) << "after the carry date";

    QVector<std::pair<int, int>> progress;
    FillMissingSaleCosts([&](int count, int position) { progress.append({count, position}); });
    EXPECT_EQ(progress, (QVector<std::pair<int, int>>{{1, 1}}));
    EXPECT_EQ(Rows(QStringLiteral("select Cost from saledl where dlId=%1").arg(late.Lines[0].dlId)), 10);

    // Nothing left without a cost: nothing to do and no progress.
    progress.clear();
    FillMissingSaleCosts([&](int count, int position) { progress.append({count, position}); });
    EXPECT_TRUE(progress.isEmpty());
    Q_UNUSED(early);
}

TEST_P(CarryTest, CostsAndLayersBeyondOneWrittenBatch)
{
    // More sales costs and layers than one statement carries: every row lands once, in order.
    AddWare(90, 2); // first in, first out: every purchase line stays a layer of its own
    QVector<TLine> buys;
    for (int i = 1; i <= 1203; ++i)
        buys.append({90, 2, double(i)});
    Buy(D(2024, 1, 2), 1, buys);
    QVector<TLine> sales;
    for (int i = 0; i < 1203; ++i)
        sales.append({90, 1, 5000});
    Sell(D(2024, 1, 10), 1, sales);
    TStockCarrier().CarryForward(D(2024, 1, 31));
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from saledl where Cost is not null")), 1203);
    // The first 601 layers are sold whole, the 602nd halfway: 1 + 1 + 2 + 2 + ... by price.
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from carrystock where WareId=90")), 602);
    EXPECT_EQ(Rows(QStringLiteral("select min(Price) from carrystock where WareId=90")), 602);
    EXPECT_EQ(Rows(QStringLiteral("select Qty from carrystock where WareId=90 and Price=602")), 1);
    EXPECT_EQ(Rows(QStringLiteral("select Price from carrystock where WareId=90 order by LayerNo desc limit 1")), 1203);
}

TEST_P(CarryTest, EachSalesLineGetsItsOwnCostWhateverTheWritingOrder)
{
    // Two goods items sold in turn on long bills of two warehouses: the replay finds the costs
    // goods item by goods item, the writer puts them in key order over several statements.
    AddWare(91, 1);
    AddWare(92, 2);
    for (int house : {1, 2}) {
        Buy(D(2024, 1, 2), house, {{91, 1000, 2.0 + house}, {92, 1000, 6.0 + house}});
        QVector<TLine> sales;
        for (int i = 0; i < 350; ++i)
            sales.append({i % 2 ? 92 : 91, 1, 50});
        Sell(D(2024, 1, 10), house, sales);
    }
    TStockCarrier().CarryForward(D(2024, 1, 31));
    const QString right = QStringLiteral("select count(*) from saledl d, sale m where d.MastId=m.Id and d.Cost=m.HouseId+%1");
    EXPECT_EQ(Rows(right.arg(QStringLiteral("case d.WareId when 91 then 2 else 6 end"))), 700);
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from saledl where Cost is null or Cost=0")), 0);
}

TEST_P(CarryTest, PurchaseOnTheCarryDateNeedsTheCarryUndone)
{
    Buy(D(2024, 1, 5), 1, {{3, 5, 10}});
    TStockCarrier carrier;
    carrier.CarryForward(D(2024, 1, 31));
    // Entered after the carry: it would lie inside the carried stock, so it is refused.
    RBuy late = BuyBill(D(2024, 1, 31), 1, {{3, 2, 10}});
    QString m;
    EXPECT_FALSE(TBuyBill::Save(late, m));
    EXPECT_TRUE(m.contains(QStringLiteral("请先反结转")));
    // Undo, enter, carry again: the stock takes it in.
    carrier.UndoCarry(D(2024, 1, 31));
    ASSERT_TRUE(TBuyBill::Save(late, m)) << m.toStdString();
    carrier.CarryForward(D(2024, 1, 31));
    EXPECT_EQ(Now(1, 3).Qty, 7);
}

TEST_P(CarryTest, ReadsAfterTheCarryPointCountBillsEnteredOutOfDateOrder)
{
    // Bills dated after the carry date entered first, so that their keys are smaller than those
    // of the bills the carry freezes; then the older bills; then more after the date.
    Sell(D(2024, 2, 10), 1, {{1, 2, 20}, {2, 1, 20}});
    Buy(D(2024, 2, 12), 1, {{1, 3, 9}});
    Transfer(D(2024, 2, 15), 1, 2, {{1, 1, 10}});
    Count(D(2024, 2, 20), 1, {{1, 1, 10}});
    Buy(D(2024, 1, 5), 1, {{1, 10, 10}, {2, 10, 10}});
    Sell(D(2024, 1, 20), 1, {{1, 4, 20}});
    Transfer(D(2024, 1, 25), 1, 2, {{1, 2, 10}, {2, 3, 10}});
    Count(D(2024, 1, 26), 1, {{1, -1, 10}});
    Sell(D(2024, 2, 25), 2, {{2, 1, 20}});

    const QVector<int> wares{1, 2};
    auto figures = [&] {
        QVector<double> out;
        for (int house : {1, 2}) {
            const QHash<int, double> net = TCostCalc::NetQuantities(house, D(2024, 3, 1), wares);
            TCostCalc narrowed;
            narrowed.LoadHouseMoves(house, D(2024, 3, 1), wares);
            for (int ware : wares) {
                out << net.value(ware);
                narrowed.CalcWare(house, ware, ware - 1);
                out << narrowed.FinalQty() << narrowed.FinalFund();
                const Figures now = Now(house, ware);
                out << now.Qty << now.Fund;
            }
        }
        return out;
    };
    const QVector<double> before = figures();
    // House 1, goods 1: -2 +3 -1 +1 +10 -4 -2 -1; house 2, goods 2: +3 -1.
    EXPECT_EQ(before[0], 4);
    EXPECT_EQ(before[15], 2);
    TStockCarrier().CarryForward(D(2024, 1, 31));
    EXPECT_EQ(figures(), before);
    // A point of an older version, which kept first keys, reads the same.
    Db().Execute(QStringLiteral("update carry set FirstSaleId=9, FirstBuyId=9, FirstMoveId=9, FirstRegulateId=9"));
    EXPECT_EQ(figures(), before);
}

// On the server, the planner learns of a new point's layers at once: without statistics it
// took a warehouse's layers of the point for a handful and read all of them in every save's
// shortage check, until its own analysis came round some carry points later.
TEST_P(CarryTest, TheServerKnowsTheCarriedLayersRightAfterTheCarry)
{
    if (!IsPg())
        GTEST_SKIP() << "SQLite plans without statistics";
    auto known = [&] {
        return Db().Scalar(QStringLiteral("select count(*) from pg_stats where tablename='carrystock' and attname='mastid'")).toInt();
    };
    Buy(D(2024, 1, 5), 1, {{1, 10, 10}, {2, 5, 10}});
    ASSERT_EQ(known(), 0);
    TStockCarrier().CarryForward(D(2024, 1, 31));
    EXPECT_EQ(known(), 1);
}

// Sales dated after the carry date are deleted around the point, so that a bill saved after it
// takes a key below every one the point saw dated after it: the quantities still count it, since
// they go by the lines' dates, and so for a point of an older version that kept first keys.
TEST_P(CarryTest, ReadsAfterTheCarryPointCountBillsKeyedBelowTheFirstOneItSaw)
{
    QString message;
    Buy(D(2024, 1, 5), 1, {{1, 10, 10}});
    Sell(D(2024, 1, 20), 1, {{1, 1, 20}});
    const RSale gone = Sell(D(2024, 2, 10), 1, {{1, 1, 20}});
    const RSale seen = Sell(D(2024, 2, 11), 1, {{1, 1, 20}});
    ASSERT_TRUE(TSaleBill::Delete(gone, message)) << message.toStdString();
    TStockCarrier().CarryForward(D(2024, 1, 31));
    ASSERT_TRUE(TSaleBill::Delete(seen, message)) << message.toStdString();
    const RSale later = Sell(D(2024, 2, 15), 1, {{1, 2, 20}});
    ASSERT_LT(later.Id, seen.Id);

    auto quantities = [&] {
        TCostCalc narrowed;
        narrowed.LoadHouseMoves(1, D(2024, 3, 1), {1});
        narrowed.CalcWare(1, 1, 0);
        return QVector<double>{TCostCalc::NetQuantities(1, D(2024, 3, 1), {1}).value(1), narrowed.FinalQty(), Now(1, 1).Qty};
    };
    EXPECT_EQ(quantities(), (QVector<double>{7, 7, 7}));
    Db().Execute(QStringLiteral("update carry set FirstSaleId=%1, FirstBuyId=1, FirstMoveId=1, FirstRegulateId=1").arg(seen.Id));
    EXPECT_EQ(quantities(), (QVector<double>{7, 7, 7}));
}

INSTANTIATE_DB_TEST(CarryTest);
