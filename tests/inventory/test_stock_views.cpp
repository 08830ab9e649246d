// Stock per warehouse, per colour and size, the stock list, the warnings and the quick totals.
#include "../bills/BillFixture.h"

#include "inventory/StockByHouse.h"
#include "inventory/StockSet.h"
#include "inventory/WareQtyCalc.h"

namespace {
// The fixture adds nothing; it uses BillTest's database and bill helpers as they are.
class StockViewTest : public BillTest {};
} // namespace

TEST_P(StockViewTest, StockByHouseListsEveryWarehouse)
{
    // Goods 2: 10 bought into warehouse 1; 4 bought at 12.5 into warehouse 3, of which 1 is sold,
    // leaving 3 worth 3 × 12.5 = 37.5.
    Buy(D(2024, 1, 2), 1, {{2, 10, 10}});
    Buy(D(2024, 1, 2), 3, {{2, 4, 12.5}});
    Sell(D(2024, 1, 3), 3, {{2, 1, 20}});
    TStockByHouse s;
    LoginAs(QStringLiteral("li"), QStringLiteral(",48,"));
    s.LoadStock(2);
    TDataSet* ds = s.DataSet();
    // One row per warehouse, including warehouse 2, which has no movements and shows 0. The cursor
    // starts on the first row, so HouseNameFld reads warehouse 1.
    ASSERT_EQ(ds->RecordCount(), 3);
    EXPECT_EQ(ds->RecNo(), 0);
    EXPECT_EQ(s.HouseNameFld->AsString(), QStringLiteral("仓库1"));
    EXPECT_EQ(ds->ValueAt(0, s.StockQtyFld->Index()).toDouble(), 10);
    EXPECT_EQ(ds->ValueAt(1, s.StockQtyFld->Index()).toDouble(), 0);
    EXPECT_EQ(ds->ValueAt(2, s.StockQtyFld->Index()).toDouble(), 3);
    EXPECT_EQ(ds->ValueAt(2, s.AvgPriceFld->Index()).toDouble(), 12.5);
    EXPECT_EQ(ds->ValueAt(2, s.StockFundFld->Index()).toDouble(), 37.5);
    EXPECT_TRUE(s.AvgPriceFld->Visible);
    // Without the cost-price right the cost columns are hidden.
    LoginAs(QStringLiteral("li"), QStringLiteral(",1,"));
    s.LoadStock(2);
    EXPECT_FALSE(s.AvgPriceFld->Visible);
    EXPECT_FALSE(s.StockFundFld->Visible);
}

TEST_P(StockViewTest, QuantitiesByColourAndSize)
{
    // Goods 1 in warehouse 1: 5 of L and 3 of M in one colour, plus 2 with neither colour nor
    // size.
    RBuy b = BuyBill(D(2024, 1, 2), 1, {{1, 5, 10}, {1, 3, 10}, {1, 2, 10}});
    b.Lines[0].Color = QStringLiteral("红");
    b.Lines[0].Size = QStringLiteral("L");
    b.Lines[1].Color = QStringLiteral("红");
    b.Lines[1].Size = QStringLiteral("M");
    QString m;
    ASSERT_TRUE(TBuyBill::Save(b, m));
    RSale s = SaleBill(D(2024, 2, 2), 1, {{1, 1, 20}});
    s.Lines[0].Color = QStringLiteral("红");
    s.Lines[0].Size = QStringLiteral("L");
    ASSERT_TRUE(TSaleBill::Save(s, m));
    RMove t = MoveBill(D(2024, 2, 3), 1, 2, {{1, 2, 10}});
    t.Lines[0].Color = QStringLiteral("红");
    t.Lines[0].Size = QStringLiteral("M");
    ASSERT_TRUE(TMoveBill::Save(t, m));

    // LoadQty takes the goods id, and QtyOf takes a warehouse, colour and size. Selling 1 of L
    // leaves 4; moving 2 of M leaves 1 in warehouse 1 and 2 in warehouse 2.
    TWareQtyCalc q;
    q.LoadQty(1);
    EXPECT_EQ(q.QtyOf(1, QStringLiteral("红"), QStringLiteral("L")), 4);
    EXPECT_EQ(q.QtyOf(1, QStringLiteral("红"), QStringLiteral("M")), 1);
    EXPECT_EQ(q.QtyOf(1, QString(), QString()), 2) << "no colour and no size is a pair of its own";
    EXPECT_EQ(q.QtyOf(2, QStringLiteral("红"), QStringLiteral("M")), 2);
    EXPECT_EQ(q.QtyOf(2, QStringLiteral("红"), QStringLiteral("L")), 0) << "never moved there";
    EXPECT_EQ(q.QtyOf(1, QStringLiteral("蓝"), QStringLiteral("L")), 0);
    // Warehouse 1 has three colour and size pairs, counting the empty pair.
    q.SelectHouse(1);
    EXPECT_EQ(q.DataSet()->RecordCount(), 3);
    // Up to a date.
    q.LoadQty(1, D(2024, 2, 2));
    EXPECT_EQ(q.QtyOf(1, QStringLiteral("红"), QStringLiteral("M")), 3);
    EXPECT_EQ(q.QtyOf(1, QStringLiteral("红"), QStringLiteral("L")), 4);
}

TEST_P(StockViewTest, StockListOfAWarehouseAtADate)
{
    // Category 1. has a sub-category 1.2., and goods 2 and 3 are placed in it; the category filter
    // below relies on this.
    Db().Execute(QStringLiteral("insert into wareclass(Id, Code, Name, SlfId, PrtId) values (1, '1.', '甲类', 1, 0)"));
    Db().Execute(QStringLiteral("insert into wareclass(Id, Code, Name, SlfId, PrtId) values (2, '1.2.', '甲类子类', 2, 1)"));
    Db().Execute(QStringLiteral("update ware set ClassId=2 where Id in (2, 3)"));
    Buy(D(2024, 1, 2), 1, {{1, 10, 10}, {2, 4, 2.5}, {3, 1, 7}});
    Sell(D(2024, 2, 1), 1, {{1, 10, 20}, {3, 3, 9}});

    // With 10 of W1 sold, W1 ends at 0. W2 keeps 4 at 2.5, giving CostFund 10. W3 has 1 bought and
    // 3 sold, giving -2. W4 was never moved.
    TStockSet s;
    QVector<std::pair<int, int>> progress;
    s.OnProgress = [&](int count, int position) { progress.append({count, position}); };
    s.Where()->HouseIdFld->SetValue(1);
    s.Where()->SortStringFld->SetValue(QStringLiteral("WareCode DESC"));
    s.Calculate();
    TDataSet* ds = s.DataSet();
    ASSERT_EQ(ds->RecordCount(), 4);
    // Progress is reported once per goods item, and the last report is (count 4, position 4).
    EXPECT_EQ(progress.size(), 4);
    EXPECT_EQ(progress.last(), std::make_pair(4, 4));
    EXPECT_GE(s.ElapsedSeconds(), 0);
    QStringList codes;
    for (int r = 0; r < ds->RecordCount(); ++r)
        codes << ds->ValueAt(r, s.WareCodeFld->Index()).toString() + u'=' + ds->ValueAt(r, s.StockQtyFld->Index()).toString();
    EXPECT_EQ(codes, (QStringList{QStringLiteral("W4=0"), QStringLiteral("W3=-2"), QStringLiteral("W2=4"), QStringLiteral("W1=0")}));
    EXPECT_EQ(ds->ValueAt(2, s.CostFundFld->Index()).toDouble(), 10);

    // Hiding zeros removes W4 and W1 and keeps W3 at -2 as well as W2.
    s.HideZero(true);
    EXPECT_EQ(ds->RecordCount(), 2) << "zero rows hidden, the negative one stays";
    s.HideZero(false);
    EXPECT_EQ(ds->RecordCount(), 4);

    // At a date before the sale, narrowed to a category and its sub-categories.
    s.Where()->EndDateFld->SetValue(D(2024, 1, 31));
    s.Where()->WarecataCodeFld->SetValue(QStringLiteral("1."));
    s.Calculate();
    ASSERT_EQ(ds->RecordCount(), 2);
    EXPECT_EQ(s.WareCodeFld->AsString(), QStringLiteral("W3"));
    EXPECT_EQ(s.StockQtyFld->AsFloat(), 1);

    // A wildcard typed into a goods text is looked for literally.
    s.Where()->WarecataCodeFld->Clear();
    // Both % in the name and _ in the category code are matched as plain characters, so nothing
    // qualifies.
    s.Where()->WareNameFld->SetValue(QStringLiteral("%"));
    s.Calculate();
    EXPECT_EQ(ds->RecordCount(), 0);
    s.Where()->WareNameFld->Clear();
    s.Where()->WarecataCodeFld->SetValue(QStringLiteral("_."));
    s.Calculate();
    EXPECT_EQ(ds->RecordCount(), 0);

    // No warehouse: every goods item with 0.
    s.Where()->Clear();
    s.Calculate();
    EXPECT_EQ(ds->RecordCount(), 4);
    for (int r = 0; r < 4; ++r)
        EXPECT_EQ(ds->ValueAt(r, s.StockQtyFld->Index()).toDouble(), 0);
}

TEST_P(StockViewTest, StockListSortTakesBothNamesAndLeavesOutStrangers)
{
    // Stored sorts come from the sort window (the list's names), older programs (the goods
    // table's names) or damaged settings.
    TStockSet s;
    // Stored sorts are mapped to the list's column names. Goods-table names are accepted with a
    // table prefix, brackets or any letter case, and directions are written in upper case. Unknown
    // columns are dropped while the rest stay. A column already used is not taken again. Text that
    // yields no column gives an empty sort.
    const struct {
        QString Stored;
        QString Sort;
    } cases[] = {
        {QString(), QString()},
        {QStringLiteral("WareCode DESC"), QStringLiteral("WareCode DESC")},
        {QStringLiteral("Code desc, Name"), QStringLiteral("WareCode DESC,WareName")},
        {QStringLiteral("w.PartNo ASC"), QStringLiteral("WarePartNo ASC")},
        {QStringLiteral("[Unit],barcode"), QStringLiteral("WareUnit,WareBarCode")},
        {QStringLiteral("Nonsense DESC, WareId"), QStringLiteral("WareId")},
        {QStringLiteral("WareCode, Code DESC"), QStringLiteral("WareCode")},
        {QStringLiteral("StockQty DESC"), QStringLiteral("StockQty DESC")},
        {QStringLiteral("';drop table ware;--"), QString()},
        {QStringLiteral(",, DESC ,"), QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(s.SortText(c.Stored), c.Sort) << c.Stored.toStdString();

    Buy(D(2024, 1, 2), 1, {{1, 1, 1}, {2, 2, 1}});
    s.Where()->HouseIdFld->SetValue(1);
    // Nonsense is dropped and Code DESC becomes WareCode DESC, so W4 comes first among the four
    // goods items.
    s.Where()->SortStringFld->SetValue(QStringLiteral("Nonsense, Code DESC"));
    s.Calculate();
    ASSERT_EQ(s.DataSet()->RecordCount(), 4);
    EXPECT_EQ(s.WareCodeFld->AsString(), QStringLiteral("W4"));
}

TEST_P(StockViewTest, WarningsJudgeAllWarehousesTogether)
{
    // Judging by the comments on these lines, the third and fourth arguments of AddWare are the
    // lower and upper limits.
    AddWare(5, 1, 5, 0);   // lower limit 5
    AddWare(6, 1, 5, 0);
    AddWare(7, 1, 0, 10);  // upper limit 10
    AddWare(8, 1, 0, 0);   // never examined
    // Totals over both warehouses: W5 is 3+2=5, W6 is 2+2=4 and W7 is 6+5=11. Each warehouse alone
    // would give a different result.
    Buy(D(2024, 1, 2), 1, {{5, 3, 1}, {6, 2, 1}, {7, 6, 1}});
    Buy(D(2024, 1, 2), 2, {{5, 2, 1}, {6, 2, 1}, {7, 5, 1}});
    TStockWarning w;
    w.Calculate();
    QStringList listed;
    for (int r = 0; r < w.DataSet()->RecordCount(); ++r)
        listed << w.DataSet()->ValueAt(r, w.WareCodeFld->Index()).toString() + u'=' +
                      w.DataSet()->ValueAt(r, w.StockQtyFld->Index()).toString();
    listed.sort();
    // 5 at limit 5 is fine; 4 below 5 and 11 above 10 are listed.
    EXPECT_EQ(listed, (QStringList{QStringLiteral("W6=4"), QStringLiteral("W7=11")}));
}

TEST_P(StockViewTest, QuickTotalsWithoutCosting)
{
    // Warehouse 1, goods 2: 10 bought at 3 (fund 30), 4 sold with their Cost forced to 12, 2 moved
    // out at 3 (fund 6). That leaves 4 worth 12, so the price is 3.
    Buy(D(2024, 1, 2), 1, {{2, 10, 3}});
    Sell(D(2024, 1, 3), 1, {{2, 4, 5}});
    Transfer(D(2024, 1, 4), 1, 2, {{2, 2, 3}});
    Count(D(2024, 1, 5), 2, {{2, -1, 3}});
    Db().Execute(QStringLiteral("update saledl set Cost=12"));
    TWareCalc_ c;
    c.Load(1, QDate());
    TWareCalc_::TTotals t = c.Totals(2);
    EXPECT_EQ(t.Qty, 4);
    EXPECT_EQ(t.Fund, 30 - 12 - 6);
    EXPECT_EQ(t.Price, 3);
    // With -1, all warehouses are summed: the transfer cancels out and the count of -1 in
    // warehouse 2 applies, giving 10 - 4 - 1 = 5.
    c.Load(-1, QDate());
    t = c.Totals(2);
    EXPECT_EQ(t.Qty, 5) << "transfers cancel out over all warehouses";
    // Warehouse 2 up to 2024-01-04 holds the 2 moved in; the count dated the 5th is left out.
    // Goods 1 has no movements and gets quantity 0 and price 0.
    c.Load(2, D(2024, 1, 4));
    EXPECT_EQ(c.Totals(2).Qty, 2);
    EXPECT_EQ(c.Totals(1).Qty, 0);
    EXPECT_EQ(c.Totals(1).Price, 0);
}

// Instantiates the parameterised StockViewTest tests declared above.
INSTANTIATE_DB_TEST(StockViewTest);
