// The stock ledger and the receipt/issue summaries against the stock list they must agree with.
#include "../bills/BillFixture.h"

#include "inventory/StockBook.h"
#include "inventory/StockCarrier.h"
#include "inventory/StockSet.h"

#include <QHash>

namespace {
// Quantity and cost fund of one goods item as the stock list reports them.
struct TBalance {
    double Qty = 0;
    double Fund = 0;
};

class StockBookTest : public BillTest {
protected:
    // A few months of every kind of movement in warehouses 1 and 2, goods 1..4 (one per
    // costing method).
    void History()
    {
        // Goods 1..4 get identical movements, so only their costing method tells them apart.
        Buy(D(2024, 1, 5), 1, {{1, 10, 10}, {2, 10, 10}, {3, 10, 10}, {4, 10, 10}});
        Buy(D(2024, 1, 20), 1, {{1, 5, 13}, {2, 5, 13}, {3, 5, 13}, {4, 5, 13}});
        Sell(D(2024, 1, 25), 1, {{1, 4, 20}, {2, 4, 20}, {3, 4, 20}, {4, 4, 20}});
        Transfer(D(2024, 2, 3), 1, 2, {{1, 2, 11}, {2, 2, 11}, {3, 2, 11}, {4, 2, 11}});
        Sell(D(2024, 2, 10), 1, {{1, 3, 21}, {2, 3, 21}, {3, 3, 21}, {4, 3, 21}});
        Buy(D(2024, 2, 20), 1, {{1, 6, 9}, {2, 6, 9}, {3, 6, 9}, {4, 6, 9}});
        Sell(D(2024, 2, 22), 1, {{1, 1, 20}, {2, 1, 20}, {3, 1, 20}, {4, 1, 20}}, 2); // return
        // Count differences: goods 1 and 3 one short, goods 2 two over, goods 4 one over, all
        // priced at 10.
        Count(D(2024, 2, 28), 1, {{1, -1, 10}, {2, 2, 10}, {3, -1, 10}, {4, 1, 10}});
        Buy(D(2024, 3, 8), 1, {{1, 2, 12}, {2, 2, 12}, {3, 2, 12}, {4, 2, 12}}, 2); // purchase return
        // Sends one of the two units that went to warehouse 2 on 3 February back to warehouse 1.
        Transfer(D(2024, 3, 12), 2, 1, {{1, 1, 11}, {2, 1, 11}, {3, 1, 11}, {4, 1, 11}});
        Sell(D(2024, 3, 30), 1, {{1, 5, 22}, {2, 5, 22}, {3, 5, 22}, {4, 5, 22}});
    }

    // Stock list of one warehouse at the date, keyed by goods id. Goods missing from it read as a
    // zero TBalance through QHash::value.
    static QHash<int, TBalance> StockList(int house, const QDate& date)
    {
        TStockSet s;
        s.Where()->HouseIdFld->SetValue(house);
        s.Where()->EndDateFld->SetValue(date);
        s.Calculate();
        QHash<int, TBalance> out;
        TDataSet* ds = s.DataSet();
        for (int r = 0; r < ds->RecordCount(); ++r)
            out.insert(ds->ValueAt(r, s.WareIdFld->Index()).toInt(),
                       {ds->ValueAt(r, s.StockQtyFld->Index()).toDouble(), ds->ValueAt(r, s.CostFundFld->Index()).toDouble()});
        return out;
    }

    static double Cell(TDataSet* ds, int row, const TField* f) { return ds->ValueAt(row, f->Index()).toDouble(); }

    // The brief text of each ledger row, in row order.
    static QStringList Briefs(const TStockBook& b)
    {
        QStringList out;
        for (int r = 0; r < b.DataSet()->RecordCount(); ++r)
            out << b.DataSet()->ValueAt(r, b.BriefFld->Index()).toString();
        return out;
    }
};
} // namespace

TEST_P(StockBookTest, LedgerRowsOfAPeriod)
{
    // Goods 2, the moving-average one, in warehouse 1 for February. The figures below are traced
    // from its January balance.
    History();
    TStockBook b;
    b.Build(1, 2, D(2024, 2, 29), D(2024, 2, 1)); // moving average
    TDataSet* ds = b.DataSet();
    EXPECT_EQ(Briefs(b), (QStringList{QStringLiteral("期初结存"), QStringLiteral("调出"), QStringLiteral("销售销货"), QStringLiteral("采购进货"),
                                      QStringLiteral("销售退货"), QStringLiteral("盘点")}));
    // Opening: 15 in at 11 (165/15), 4 out: 11 at 11.
    EXPECT_EQ(ds->ValueAt(0, b.TypeIdFld->Index()).toInt(), -1);
    EXPECT_EQ(Cell(ds, 0, b.StockQtyFld), 11);
    EXPECT_EQ(Cell(ds, 0, b.StockPriceFld), 11);
    EXPECT_EQ(Cell(ds, 0, b.StockFundFld), 121);
    // The opening row carries balances only; its movement, cost and bill cells are null.
    for (const TField* f : {b.InQtyFld, b.InFundFld, b.OutQtyFld, b.OutFundFld, b.CostFundFld, b.BillCodeFld, b.BillIdFld})
        EXPECT_TRUE(ds->ValueAt(0, f->Index()).isNull()) << f->FieldName().toStdString();
    // The transfer out: an issue at its line price, no cost shown (not a sale).
    EXPECT_EQ(ds->ValueAt(1, b.TypeIdFld->Index()).toInt(), 4);
    EXPECT_EQ(Cell(ds, 1, b.OutQtyFld), 2);
    // 2 × 11 = 22 at the line price, leaving 9 units worth 99.
    EXPECT_EQ(Cell(ds, 1, b.OutFundFld), 22);
    EXPECT_TRUE(ds->ValueAt(1, b.InQtyFld->Index()).isNull());
    EXPECT_TRUE(ds->ValueAt(1, b.CostFundFld->Index()).isNull());
    EXPECT_FALSE(ds->ValueAt(1, b.BillCodeFld->Index()).toString().isEmpty());
    EXPECT_GT(ds->ValueAt(1, b.BillIdFld->Index()).toInt(), 0);
    // The sale: issue at its selling amount, cost at the running unit cost.
    EXPECT_EQ(ds->ValueAt(2, b.TypeIdFld->Index()).toInt(), 1);
    // 3 sold at 21 = 63. Cost at 11 is 33, leaving 6 units worth 66.
    EXPECT_EQ(Cell(ds, 2, b.OutFundFld), 63);
    EXPECT_EQ(Cell(ds, 2, b.CostFundFld), 33);
    EXPECT_EQ(Cell(ds, 2, b.CostPriceFld), 11);
    EXPECT_EQ(Cell(ds, 2, b.StockQtyFld), 6);
    // The purchase comes in with its own price.
    EXPECT_EQ(Cell(ds, 3, b.InQtyFld), 6);
    // 6 at 9 = 54 brings the stock to 12 units worth 120.
    EXPECT_EQ(Cell(ds, 3, b.InPriceFld), 9);
    EXPECT_EQ(ds->ValueAt(3, b.TypeIdFld->Index()).toInt(), 0);
    // A sales return comes in at the running unit cost ((66+54)/12 = 10).
    EXPECT_EQ(Cell(ds, 4, b.InQtyFld), 1);
    EXPECT_EQ(Cell(ds, 4, b.CostFundFld), 10);
    // 120 + 10 = 130 for 13 units.
    EXPECT_EQ(Cell(ds, 4, b.StockFundFld), 130);
    // Type 5 is the count: 2 over at 10 enters as 20.
    EXPECT_EQ(ds->ValueAt(5, b.TypeIdFld->Index()).toInt(), 5);
    EXPECT_EQ(Cell(ds, 5, b.InQtyFld), 2);
    EXPECT_EQ(Cell(ds, 5, b.InFundFld), 20);

    // A count loss issues its size, as any other issue does.
    TStockBook loss;
    // Goods 1 on 28 February alone, when its count was 1 short at 10.
    loss.Build(1, 1, D(2024, 2, 29), D(2024, 2, 28));
    TDataSet* l = loss.DataSet();
    ASSERT_EQ(Briefs(loss), (QStringList{QStringLiteral("期初结存"), QStringLiteral("盘点")}));
    EXPECT_EQ(Cell(l, 1, loss.OutQtyFld), 1);
    EXPECT_EQ(Cell(l, 1, loss.OutFundFld), 10);
}

TEST_P(StockBookTest, LedgerEdges)
{
    History();
    struct Case {
        const char* Name;
        QDate Begin, End;
        int Rows;
        bool Opening;
    };
    // Goods 1 in warehouse 1. January holds three movements (5, 20 and 25 January), April holds
    // none, and 10 February holds one sale, shown after the opening row.
    const Case cases[] = {
        {"begin before the first movement: no opening row", D(2023, 12, 1), D(2024, 1, 31), 3, false},
        {"no begin date: the whole history", QDate(), D(2024, 1, 31), 3, false},
        {"a period without movements: the opening row alone", D(2024, 4, 1), D(2024, 4, 30), 1, true},
        {"a period ending before the first movement: nothing", D(2023, 1, 1), D(2023, 12, 31), 0, false},
        {"one day", D(2024, 2, 10), D(2024, 2, 10), 2, true},
    };
    for (const Case& c : cases) {
        TStockBook b;
        // Build takes the end date before the begin date.
        b.Build(1, 1, c.End, c.Begin);
        EXPECT_EQ(b.DataSet()->RecordCount(), c.Rows) << c.Name;
        if (c.Rows > 0) {
            EXPECT_EQ(b.DataSet()->ValueAt(0, b.BriefFld->Index()).toString() == QStringLiteral("期初结存"), c.Opening) << c.Name;
        }
    }
    TStockBook unknown;
    // Goods 99 has no movements and yields no rows, not even an opening one.
    unknown.Build(1, 99, D(2024, 12, 31), D(2024, 1, 1));
    EXPECT_EQ(unknown.DataSet()->RecordCount(), 0);
}

// For every goods item and costing method, the last running balance must equal the stock list.
TEST_P(StockBookTest, LedgerClosingRowIsTheStockListAtItsEnd)
{
    History();
    // 25 January precedes the ledger's begin date of 1 February, yet the ledger must still give a
    // last row that matches the list at that date.
    for (const QDate& end : {D(2024, 1, 25), D(2024, 2, 15), D(2024, 2, 29), D(2024, 3, 31)}) {
        const QHash<int, TBalance> list = StockList(1, end);
        for (int ware = 1; ware <= 4; ++ware) {
            TStockBook b;
            b.Build(1, ware, end, D(2024, 2, 1));
            TDataSet* ds = b.DataSet();
            ASSERT_GT(ds->RecordCount(), 0);
            const int last = ds->RecordCount() - 1;
            EXPECT_EQ(Cell(ds, last, b.StockQtyFld), list.value(ware).Qty) << ware << ' ' << end.toString().toStdString();
            EXPECT_NEAR(Cell(ds, last, b.StockFundFld), list.value(ware).Fund, 1e-9) << ware << ' ' << end.toString().toStdString();
        }
    }
}

TEST_P(StockBookTest, LedgerOfAPeriodBeforeTheLastCarryPointShowsItsMovements)
{
    History();
    // Renders each row as brief, stock quantity, stock fund and cost fund, so whole ledgers
    // compare as string lists. A null cost reads as 0.
    auto balances = [](int ware, const QDate& begin, const QDate& end) {
        TStockBook b;
        b.Build(1, ware, end, begin);
        QStringList out;
        TDataSet* ds = b.DataSet();
        for (int r = 0; r < ds->RecordCount(); ++r)
            out << QStringLiteral("%1 %2 %3 %4")
                       .arg(ds->ValueAt(r, b.BriefFld->Index()).toString())
                       .arg(Cell(ds, r, b.StockQtyFld))
                       .arg(Cell(ds, r, b.StockFundFld))
                       .arg(Cell(ds, r, b.CostFundFld));
        return out;
    };
    QHash<int, QStringList> february, march, april;
    for (int ware = 1; ware <= 4; ++ware) {
        // February and March are recorded from a full replay before any carry point exists.
        february[ware] = balances(ware, D(2024, 2, 1), D(2024, 2, 29));
        march[ware] = balances(ware, D(2024, 3, 1), D(2024, 3, 31));
    }
    // Carry points at all three month ends, then a purchase on 2 April after the last one.
    TStockCarrier().CarryForward(D(2024, 1, 31));
    TStockCarrier().CarryForward(D(2024, 2, 29));
    TStockCarrier().CarryForward(D(2024, 3, 31));
    Buy(D(2024, 4, 2), 1, {{1, 3, 10}, {2, 3, 10}, {3, 3, 10}, {4, 3, 10}});
    for (int ware = 1; ware <= 4; ++ware) {
        // Sales costs written by the carry are what the replay computes: the figures stand.
        EXPECT_EQ(balances(ware, D(2024, 2, 1), D(2024, 2, 29)), february[ware]) << ware;
        EXPECT_EQ(balances(ware, D(2024, 3, 1), D(2024, 3, 31)), march[ware]) << ware;
        // February has the opening row plus five movements, so the comparison above cannot pass on
        // empty lists.
        EXPECT_GT(february[ware].size(), 4);
        // After the last carry point the opening row comes from the carried layers.
        const QStringList a = balances(ware, D(2024, 4, 1), D(2024, 4, 30));
        // The opening row plus the 2 April purchase.
        ASSERT_EQ(a.size(), 2) << ware;
        const QStringList last = march[ware].last().split(u' ');
        // The opening quantity and fund equal March's closing balance; the opening row has no
        // cost, which shows as 0.
        EXPECT_EQ(a[0], QStringLiteral("期初结存 %1 %2 0").arg(last[1], last[2])) << ware;
    }
}

TEST_P(StockBookTest, SummaryBalancesAreTheStockListsAtBothEnds)
{
    History();
    // The 31 January carry point lies before or inside each case's period.
    TStockCarrier().CarryForward(D(2024, 1, 31));
    struct Case {
        QDate Begin, End;
    };
    // Mid-month begins matter for the monthly average: its opening is the month so far.
    const Case cases[] = {{D(2024, 2, 1), D(2024, 2, 29)}, {D(2024, 2, 15), D(2024, 3, 20)}, {D(2024, 1, 10), D(2024, 3, 31)}};
    for (int house = 1; house <= 2; ++house)
        for (const Case& c : cases) {
            // The opening figures must be the stock list on the day before Begin, and the closing
            // ones the list at End.
            const QHash<int, TBalance> before = StockList(house, c.Begin.addDays(-1));
            const QHash<int, TBalance> after = StockList(house, c.End);
            TStockIoSums s;
            s.Where()->HouseIdFld->SetValue(house);
            s.Where()->BeginDateFld->SetValue(c.Begin);
            s.Where()->EndDateFld->SetValue(c.End);
            s.Calculate();
            TDataSet* ds = s.DataSet();
            ASSERT_EQ(ds->RecordCount(), 4);
            for (int r = 0; r < 4; ++r) {
                const int ware = ds->ValueAt(r, s.WareIdFld->Index()).toInt();
                EXPECT_EQ(ware, r + 1) << "Id order";
                const std::string at = std::to_string(house) + " " + c.Begin.toString(Qt::ISODate).toStdString() + " W" + std::to_string(ware);
                EXPECT_EQ(Cell(ds, r, s.StockAFld), before.value(ware).Qty) << at;
                EXPECT_NEAR(Cell(ds, r, s.FundAFld), before.value(ware).Fund, 1e-9) << at;
                EXPECT_EQ(Cell(ds, r, s.StockZFld), after.value(ware).Qty) << at;
                EXPECT_NEAR(Cell(ds, r, s.FundZFld), after.value(ware).Fund, 1e-9) << at;
                // Quantities always balance.
                EXPECT_EQ(Cell(ds, r, s.StockAFld) + Cell(ds, r, s.InQtyFld) - Cell(ds, r, s.OutQtyFld), Cell(ds, r, s.StockZFld)) << at;
            }
        }
}

// For both warehouses, each by-type column set must add up to the plain summary column it splits.
TEST_P(StockBookTest, ByTypeColumnsAddUpToThePlainSummary)
{
    History();
    for (int house = 1; house <= 2; ++house) {
        TStockIoSums plain;
        TStockIoTypeSums byType;
        for (TStockIoSums* s : {&plain, static_cast<TStockIoSums*>(&byType)}) {
            s->Where()->HouseIdFld->SetValue(house);
            s->Where()->BeginDateFld->SetValue(D(2024, 2, 1));
            s->Where()->EndDateFld->SetValue(D(2024, 3, 31));
            s->Calculate();
        }
        TDataSet* p = plain.DataSet();
        TDataSet* t = byType.DataSet();
        ASSERT_EQ(p->RecordCount(), t->RecordCount());
        for (int r = 0; r < p->RecordCount(); ++r) {
            auto sum = [&](std::initializer_list<TField*> fields) {
                double v = 0;
                for (TField* f : fields)
                    v += Cell(t, r, f);
                return v;
            };
            // Each plain column is the sum of three by-type parts: bills, transfers and counts.
            EXPECT_NEAR(Cell(p, r, plain.InQtyFld), sum({byType.InQtyFld, byType.MoveInQtyFld, byType.RegulatedInQtyFld}), 1e-9);
            EXPECT_NEAR(Cell(p, r, plain.InFundFld), sum({byType.InFundFld, byType.MoveInFundFld, byType.RegulatedInFundFld}), 1e-9);
            EXPECT_NEAR(Cell(p, r, plain.OutQtyFld), sum({byType.OutQtyFld, byType.MoveOutQtyFld, byType.RegulatedOutQtyFld}), 1e-9);
            EXPECT_NEAR(Cell(p, r, plain.OutFundFld), sum({byType.OutFundFld, byType.MoveOutFundFld, byType.RegulatedOutFundFld}), 1e-9);
            // Opening figures, closing figures and PingHengFld must match cell for cell, nulls
            // included.
            for (auto [a, b] : {std::pair{plain.StockAFld, byType.StockAFld}, {plain.FundAFld, byType.FundAFld}, {plain.StockZFld, byType.StockZFld},
                                {plain.FundZFld, byType.FundZFld}, {plain.PingHengFld, byType.PingHengFld}})
                EXPECT_EQ(p->ValueAt(r, a->Index()), t->ValueAt(r, b->Index())) << a->FieldName().toStdString();
        }
        if (house == 1) {
            // Goods 1: bought 6 at 9, 2 returned to the supplier at 12; counted 1 short at 10.
            EXPECT_EQ(Cell(t, 0, byType.InQtyFld), 4);
            EXPECT_EQ(Cell(t, 0, byType.InFundFld), 30);
            EXPECT_EQ(Cell(t, 0, byType.RegulatedOutQtyFld), 1);
            EXPECT_EQ(Cell(t, 0, byType.RegulatedOutFundFld), 10);
            EXPECT_EQ(Cell(t, 0, byType.MoveInQtyFld), 1);
            EXPECT_EQ(Cell(t, 0, byType.MoveOutFundFld), 22);
            // Sold 3 + 5, 1 returned by a client.
            EXPECT_EQ(Cell(t, 0, byType.OutQtyFld), 7);
            EXPECT_EQ(Cell(t, 0, byType.OutFundFld), 63 + 110 - 20);
            // Row 1 is goods 2, counted 2 over at 10.
            EXPECT_EQ(Cell(t, 1, byType.RegulatedInQtyFld), 2);
            EXPECT_EQ(Cell(t, 1, byType.RegulatedInFundFld), 20);
        }
        if (house == 2) {
            // Warehouse 2, goods 2: 2 in on Feb 3, 1 out on Mar 12.
            EXPECT_EQ(Cell(t, 1, byType.MoveInQtyFld), 2);
            EXPECT_EQ(Cell(t, 1, byType.MoveOutQtyFld), 1);
            // One unit remains in warehouse 2 at the end.
            EXPECT_EQ(Cell(p, 1, plain.StockZFld), 1);
        }
    }
}

TEST_P(StockBookTest, ByTypeShowsANetAgainstItsDirectionAsPositive)
{
    // The opening stock of 10 for goods 1..3 lies before the February period.
    Buy(D(2024, 1, 5), 1, {{1, 10, 10}, {2, 10, 10}, {3, 10, 10}});
    // Goods 1: returns beyond the sales; goods 2: purchase returns beyond the purchases;
    // goods 3: sales beyond the returns.
    Sell(D(2024, 2, 3), 1, {{1, 2, 20}, {3, 5, 20}});
    Sell(D(2024, 2, 10), 1, {{1, 5, 20}, {3, 2, 20}}, 2);
    Buy(D(2024, 2, 3), 1, {{2, 1, 10}});
    Buy(D(2024, 2, 10), 1, {{2, 4, 10}}, 2);
    TStockIoSums plain;
    TStockIoTypeSums byType;
    for (TStockIoSums* s : {&plain, static_cast<TStockIoSums*>(&byType)}) {
        s->Where()->HouseIdFld->SetValue(1);
        s->Where()->BeginDateFld->SetValue(D(2024, 2, 1));
        s->Where()->EndDateFld->SetValue(D(2024, 2, 29));
        s->Calculate();
    }
    struct Case {
        const char* name;
        int row;
        TField* plainQty;
        TField* plainFund;
        TField* typeQty;
        TField* typeFund;
        double plainNet, plainMoney, shown, shownMoney;
    };
    // Goods 1 has 2 sold and 5 returned at 20: the plain summary nets -3 and -60, while the
    // by-type one shows 3 and 60. Goods 2 has 1 bought and 4 returned at 10, netting -3 and -30 on
    // the incoming side.
    const Case cases[] = {
        {"returns beyond sales", 0, plain.OutQtyFld, plain.OutFundFld, byType.OutQtyFld, byType.OutFundFld, -3, -60, 3, 60},
        {"purchase returns beyond purchases", 1, plain.InQtyFld, plain.InFundFld, byType.InQtyFld, byType.InFundFld, -3, -30, 3, 30},
        {"sales beyond returns", 2, plain.OutQtyFld, plain.OutFundFld, byType.OutQtyFld, byType.OutFundFld, 3, 60, 3, 60},
    };
    TDataSet* p = plain.DataSet();
    TDataSet* t = byType.DataSet();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Cell(p, c.row, c.plainQty), c.plainNet);
        EXPECT_EQ(Cell(p, c.row, c.plainFund), c.plainMoney);
        EXPECT_EQ(Cell(t, c.row, c.typeQty), c.shown);
        EXPECT_EQ(Cell(t, c.row, c.typeFund), c.shownMoney);
        // The balance is that of the signed nets: the same in both summaries.
        EXPECT_EQ(p->ValueAt(c.row, plain.PingHengFld->Index()), t->ValueAt(c.row, byType.PingHengFld->Index()));
        EXPECT_EQ(Cell(p, c.row, plain.StockZFld), Cell(t, c.row, byType.StockZFld));
    }
    // Goods 2 bought and returned at cost: nothing to explain.
    EXPECT_TRUE(t->ValueAt(1, byType.PingHengFld->Index()).isNull());
}

// Goods without period movement keep null cells, and HideIdle filters such rows out.
TEST_P(StockBookTest, SummaryCellsAndHideIdle)
{
    // Goods 1: 10 at 10 in January only. Goods 2: 4 at 2.5 in January and 2 at 2.5 in February.
    Buy(D(2024, 1, 5), 1, {{1, 10, 10}, {2, 4, 2.5}});
    Buy(D(2024, 2, 5), 1, {{2, 2, 2.5}});
    TStockIoSums s;
    s.Where()->HouseIdFld->SetValue(1);
    s.Where()->BeginDateFld->SetValue(D(2024, 2, 1));
    s.Where()->EndDateFld->SetValue(D(2024, 2, 29));
    s.Calculate();
    TDataSet* ds = s.DataSet();
    ASSERT_EQ(ds->RecordCount(), 4);
    // Goods 1: stock but no movement; goods 3: nothing at all; both keep empty period cells.
    EXPECT_EQ(Cell(ds, 0, s.StockAFld), 10);
    EXPECT_EQ(Cell(ds, 0, s.FundZFld), 100);
    for (const TField* f : {s.InQtyFld, s.InFundFld, s.OutQtyFld, s.OutFundFld, s.PingHengFld})
        EXPECT_TRUE(ds->ValueAt(0, f->Index()).isNull()) << f->FieldName().toStdString();
    // For goods 3, every cell from StockAFld to the last field is null, opening figures included.
    for (int c = s.StockAFld->Index(); c < ds->FieldCount(); ++c)
        EXPECT_TRUE(ds->ValueAt(2, c).isNull()) << c;
    EXPECT_EQ(Cell(ds, 1, s.InQtyFld), 2);
    EXPECT_EQ(Cell(ds, 1, s.InFundFld), 5);
    EXPECT_TRUE(ds->ValueAt(1, s.PingHengFld->Index()).isNull()) << "purchases only: balanced";

    // Goods 1 has stock but no movement and counts as idle too. Only goods 2 remains and becomes
    // the current row, which the code check reads.
    s.HideIdle(true);
    ASSERT_EQ(ds->RecordCount(), 1) << "empty cells are idle";
    EXPECT_EQ(s.WareCodeFld->AsString(), QStringLiteral("W2"));
    s.HideIdle(false);
    EXPECT_EQ(ds->RecordCount(), 4);

    TStockIoTypeSums t;
    t.Where()->HouseIdFld->SetValue(1);
    t.Where()->BeginDateFld->SetValue(D(2024, 2, 1));
    t.Where()->EndDateFld->SetValue(D(2024, 2, 29));
    // The goods code condition narrows the query itself, and hiding idle rows then keeps the
    // single moving one.
    t.Where()->WareCodeFld->SetValue(QStringLiteral("W2"));
    t.Calculate();
    ASSERT_EQ(t.DataSet()->RecordCount(), 1) << "narrowed by goods code";
    t.HideIdle(true);
    EXPECT_EQ(t.DataSet()->RecordCount(), 1);
}

INSTANTIATE_DB_TEST(StockBookTest);
