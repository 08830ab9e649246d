// What transfers and counts do to stock: a count moves the stock list by exactly its differences
// (and leaves the counted quantities in stock), a transfer moves value from one warehouse to the
// other without making or losing any under moving average.
#include "../bills/BillFixture.h"

#include "data/DataSet.h"
#include "inventory/CostCalc.h"
#include "inventory/StockSet.h"

namespace {

class MoveCountStock : public BillTest {
protected:
    void SetUp() override
    {
        BillTest::SetUp();
        // Goods sold by weight: quantities to two places.
        GlobalOptions().QtyDecimals = 2;
        GlobalOptions().QtyFormat = QStringLiteral("0.00");
    }
    // goods item -> (quantity, value) of the stock list of a warehouse at a date.
    QHash<int, std::pair<double, double>> StockList(int house, const QDate& at)
    {
        TStockSet s;
        s.Where()->HouseIdFld->SetValue(house);
        s.Where()->EndDateFld->SetValue(at);
        s.Calculate();
        QHash<int, std::pair<double, double>> out;
        TDataSet* ds = s.DataSet();
        for (int r = 0; r < ds->RecordCount(); ++r)
            out.insert(ds->ValueAt(r, s.WareIdFld->Index()).toInt(),
                       {ds->ValueAt(r, s.StockQtyFld->Index()).toDouble(), ds->ValueAt(r, s.CostFundFld->Index()).toDouble()});
        return out;
    }
    static double Value(int house, int ware)
    {
        TCostCalc calc;
        calc.LoadWareMoves(house, ware);
        calc.CalcWare(house, ware, 1);
        return calc.FinalFund();
    }
};

} // namespace

TEST_P(MoveCountStock, CountMovesTheStockListByExactlyItsDifferences)
{
    // Every costing method (goods 1..4), stock in two warehouses, some sold and moved.
    Buy(D(2024, 3, 1), 1, {{1, 20, 5}, {2, 20, 6}, {3, 20, 7}, {4, 20, 8}});
    Buy(D(2024, 3, 1), 2, {{1, 5, 5}, {2, 5, 6}});
    Sell(D(2024, 3, 5), 1, {{1, 4, 9}, {3, 1.5, 9}});
    Transfer(D(2024, 3, 8), 1, 2, {{2, 3, 6}});

    struct TCase {
        int Ware;
        double Counted;
    };
    // A gain, a loss, a count equal to the book, a fractional loss.
    const QVector<TCase> cases{{1, 19}, {2, 12}, {3, 18.5}, {4, 17.25}};

    const QHash<int, std::pair<double, double>> before = StockList(1, D(2024, 3, 31));
    const QHash<int, std::pair<double, double>> otherBefore = StockList(2, D(2024, 3, 31));

    // The count as the window builds it: each posted line reads its book quantity.
    TRegulatedlSet set;
    set.HouseId = 1;
    set.BizDate = D(2024, 3, 15);
    for (const TCase& c : cases) {
        set.DataSet()->Append();
        set.Ware.WareId->SetValue(c.Ware);
        set.ReguQtyFld->SetValue(c.Counted);
        set.PriceFld->SetValue(TCostCalc::WareCostPrice(1, c.Ware));
        set.DataSet()->Post();
    }
    RRegulate bill;
    bill.BizDate = D(2024, 3, 15);
    bill.HouseId = 1;
    bill.HandmanId = 1;
    bill.Lines = set.AsDatas();
    QString message;
    ASSERT_TRUE(TRegulateBill::Save(bill, message)) << message.toStdString();

    const QHash<int, std::pair<double, double>> after = StockList(1, D(2024, 3, 31));
    for (int i = 0; i < cases.size(); ++i) {
        const TCase& c = cases[i];
        const RRegulatedl& line = bill.Lines[i];
        SCOPED_TRACE(c.Ware);
        EXPECT_DOUBLE_EQ(line.ReguQty - line.BookQty, line.Qty);
        EXPECT_DOUBLE_EQ(after[c.Ware].first - before[c.Ware].first, line.Qty);
        EXPECT_DOUBLE_EQ(after[c.Ware].first, c.Counted) << "the warehouse now holds what was counted";
    }
    EXPECT_EQ(bill.Lines[2].Qty, 0) << "goods 3: counted as booked";
    // The other warehouse and the days before the count do not move.
    EXPECT_EQ(StockList(2, D(2024, 3, 31)), otherBefore);
    const QHash<int, std::pair<double, double>> dayBefore = StockList(1, D(2024, 3, 14));
    for (const TCase& c : cases)
        EXPECT_DOUBLE_EQ(dayBefore[c.Ware].first, before[c.Ware].first) << c.Ware;
}

TEST_P(MoveCountStock, ASavedCountIsNoPartOfItsOwnBook)
{
    Buy(D(2024, 4, 1), 1, {{1, 10, 5}, {2, 6, 5}});
    TRegulatedlSet set;
    set.HouseId = 1;
    set.BizDate = D(2024, 4, 10);
    for (const auto& [ware, counted] : {std::pair{1, 7.0}, std::pair{2, 8.0}}) {
        set.DataSet()->Append();
        set.Ware.WareId->SetValue(ware);
        set.ReguQtyFld->SetValue(counted);
        set.PriceFld->SetValue(5.0);
        set.DataSet()->Post();
    }
    RRegulate bill;
    bill.BizDate = D(2024, 4, 10);
    bill.HouseId = 1;
    bill.HandmanId = 1;
    bill.Lines = set.AsDatas();
    QString message;
    ASSERT_TRUE(TRegulateBill::Save(bill, message)) << message.toStdString();

    // Reopened for a correction: posting its lines again (a note typed) keeps the book of the
    // other bills, so saving again leaves the counted quantities in stock.
    TRegulatedlSet again;
    again.HouseId = 1;
    again.BizDate = D(2024, 4, 10);
    again.BillId = bill.Id;
    again.SetAsDatas(bill.Lines);
    for (int r = 0; r < 2; ++r) {
        again.DataSet()->SetRecNo(r);
        again.DataSet()->Edit();
        again.dlNoteFld->SetValue(QStringLiteral("复盘"));
        again.DataSet()->Post();
    }
    const RRegulatedls lines = again.AsDatas();
    EXPECT_EQ(lines[0].BookQty, 10);
    EXPECT_EQ(lines[0].Qty, -3);
    EXPECT_EQ(lines[1].BookQty, 6);
    EXPECT_EQ(lines[1].Qty, 2);
    bill.Lines = lines;
    ASSERT_TRUE(TRegulateBill::Save(bill, message)) << message.toStdString();
    const QHash<int, std::pair<double, double>> stock = StockList(1, D(2024, 4, 30));
    EXPECT_EQ(stock[1].first, 7);
    EXPECT_EQ(stock[2].first, 8);
}

TEST_P(MoveCountStock, TransferKeepsTheValueOverBothWarehousesUnderMovingAverage)
{
    // Goods 2 costs by moving average.
    struct TCase {
        const char* Name;
        QVector<TLine> IssuingBuys;
        QVector<TLine> ReceivingBuys;
        double Qty;
    };
    const QVector<TCase> cases{
        {"to an empty warehouse", {{2, 10, 10}, {2, 5, 13}}, {}, 5},
        {"to a warehouse at another cost", {{2, 10, 10}, {2, 5, 13}}, {{2, 4, 8}}, 4},
        {"the whole stock", {{2, 10, 10}, {2, 5, 13}}, {{2, 3, 9}}, 12},
        {"a cost that does not divide evenly", {{2, 3, 3.33}, {2, 2, 3.34}}, {}, 2},
        {"a fraction of a unit", {{2, 7, 2.5}}, {{2, 1, 4}}, 0.5},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Db().Execute(QStringLiteral("delete from movedl"));
        Db().Execute(QStringLiteral("delete from move"));
        Db().Execute(QStringLiteral("delete from saledl"));
        Db().Execute(QStringLiteral("delete from sale"));
        Db().Execute(QStringLiteral("delete from buydl"));
        Db().Execute(QStringLiteral("delete from buy"));
        for (const TLine& l : c.IssuingBuys)
            Buy(D(2024, 5, 1), 1, {l});
        if (!c.ReceivingBuys.isEmpty())
            Buy(D(2024, 5, 1), 2, c.ReceivingBuys);
        Sell(D(2024, 5, 2), 1, {{2, 3, 20}});
        const double total = Value(1, 2) + Value(2, 2);

        // Priced as the window prices a new line: the issuing warehouse's unit cost now.
        const double price = TCostCalc::WareCostPrice(1, 2);
        Transfer(D(2024, 5, 3), 1, 2, {{2, c.Qty, price}});
        EXPECT_NEAR(Value(1, 2) + Value(2, 2), total, 0.005);
        EXPECT_NEAR(Value(2, 2) - (c.ReceivingBuys.isEmpty() ? 0 : RoundMoney(c.ReceivingBuys[0].Qty * c.ReceivingBuys[0].Price)),
                    RoundMoney(c.Qty * price), 0.005)
            << "the receiving warehouse gains the value the issuing one gave";
    }
}

INSTANTIATE_DB_TEST(MoveCountStock);
