// Transfer and stock-count bills: their records, size rows, line sets and lists.
#include "../bills/BillFixture.h"

#include "inventory/CostCalc.h"
#include "inventory/StockBillSets.h"

namespace {
class StockBillTest : public BillTest {};
} // namespace

// Count bill round trip with size rows, plus its effect on stock.
TEST_P(StockBillTest, CountBillKeepsItsFiguresAndSizeRows)
{
    // The fixture's count lines take (goods, difference, price): goods 1 is 2 short at 4.5, giving
    // fund -9, and goods 2 has no difference. The loaded book quantity of 100 comes from the
    // fixture.
    RRegulate c = CountBill(D(2024, 3, 4), 2, {{1, -2, 4.5}, {2, 0, 1}});
    c.Note = QStringLiteral("月末盘点");
    RRegudlSize counted;
    counted.SizeId = 1;
    counted.BookQty = 5;
    counted.ReguQty = 3;
    counted.Qty = -2;
    // This size row has a book quantity but no counted one, so Save drops it.
    RRegudlSize notCounted;
    notCounted.SizeId = 2;
    notCounted.BookQty = 1;
    c.Lines[0].Sizes = {counted, notCounted};
    QString m;
    ASSERT_TRUE(TRegulateBill::Save(c, m)) << m.toStdString();
    // Saving assigns the bill code, and count codes start with PD.
    EXPECT_TRUE(c.Code.startsWith(QStringLiteral("PD")));
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from regulatedlsizes")), 1) << "an entry without a counted quantity is not kept";

    RRegulate b;
    b.Id = c.Id;
    ASSERT_TRUE(TRegulateBill::Load(b));
    EXPECT_EQ(b.HouseName, QStringLiteral("仓库2"));
    EXPECT_EQ(b.HandmanName, QStringLiteral("张三"));
    // The bill fund is the sum of its line funds: -9 + 0.
    EXPECT_DOUBLE_EQ(b.Fund, -9);
    ASSERT_EQ(b.Lines.size(), 2);
    EXPECT_EQ(b.Lines[0].BookQty, 100);
    EXPECT_EQ(b.Lines[0].ReguQty, 98);
    EXPECT_EQ(b.Lines[0].Qty, -2);
    EXPECT_DOUBLE_EQ(b.Lines[0].Fund, -9);
    EXPECT_EQ(b.Lines[1].Qty, 0) << "a count equal to the book moves nothing but is kept";
    ASSERT_EQ(b.Lines[0].Sizes.size(), 1);
    EXPECT_EQ(b.Lines[0].Sizes[0].ReguQty, 3);
    EXPECT_EQ(b.Lines[0].Sizes[0].BookQty, 5);

    // A loss is an outgoing movement of the warehouse.
    TCostCalc calc;
    // Goods 1 has no other movement in warehouse 2, so the 2-unit loss leaves -2.
    calc.LoadWareMoves(2, 1);
    calc.CalcWare(2, 1, 0);
    EXPECT_EQ(calc.FinalQty(), -2);
}

TEST_P(StockBillTest, CountLineIsRecomputedWhenPosted)
{
    // Warehouse 1, goods 3: 10 plain units on 2 January, 4 red on 3 January, and 3 plain sold on 1
    // February.
    Buy(D(2024, 1, 2), 1, {{3, 10, 10}});
    RBuy coloured = BuyBill(D(2024, 1, 3), 1, {{3, 4, 10}});
    coloured.Lines[0].Color = QStringLiteral("红");
    QString m;
    ASSERT_TRUE(TBuyBill::Save(coloured, m));
    Sell(D(2024, 2, 1), 1, {{3, 3, 20}});

    // Each Post recomputes the line from HouseId, BizDate and the line's goods and colour.
    TRegulatedlSet set;
    set.HouseId = 1;
    set.BizDate = D(2024, 1, 31);
    TDataSet* ds = set.DataSet();
    ds->Append();
    set.Ware.WareId->SetValue(3);
    set.ReguQtyFld->SetValue(7.0);
    set.PriceFld->SetValue(10.456);
    // On 31 January only the plain purchase of 10 counts. A count of 7 gives a difference of -3,
    // the price 10.456 is rounded to 10.46, and the fund is -3 × 10.46 = -31.38.
    ds->Post();
    // Book quantity of the plain pair up to the bill date; the difference and its amount.
    EXPECT_EQ(set.BookQtyFld->AsFloat(), 10);
    EXPECT_EQ(set.QtyFld->AsFloat(), -3);
    EXPECT_DOUBLE_EQ(set.PriceFld->AsFloat(), 10.46);
    EXPECT_DOUBLE_EQ(set.FundFld->AsFloat(), -31.38);
    // Another colour, then a later date that sees the sale.
    ds->Edit();
    set.ColorFld->SetValue(QStringLiteral("红"));
    ds->Post();
    // The red colour sees only the 4 red units bought.
    EXPECT_EQ(set.BookQtyFld->AsFloat(), 4);
    set.BizDate = D(2024, 2, 1);
    ds->Edit();
    set.ColorFld->SetValue(QString());
    ds->Post();
    // The 1 February sale counts on its own date: 10 - 3 = 7, so the count of 7 now differs by 0.
    EXPECT_EQ(set.BookQtyFld->AsFloat(), 7);
    EXPECT_EQ(set.QtyFld->AsFloat(), 0);

    // Stored lines are loaded with their own figures, not recomputed.
    RRegulate c = CountBill(D(2024, 1, 31), 1, {{3, 5, 1}});
    // SetAsDatas keeps the given BookQty of 100 and difference of 5 instead of recomputing them.
    set.SetAsDatas(c.Lines);
    const RRegulatedls back = set.AsDatas();
    ASSERT_EQ(back.size(), 1);
    EXPECT_EQ(back[0].BookQty, 100);
    EXPECT_EQ(back[0].Qty, 5);
}

TEST_P(StockBillTest, TransferBillAndLineSet)
{
    // Transfer from warehouse 1 to warehouse 3: goods 2, 3 units at 1.5.
    RMove t = MoveBill(D(2024, 3, 4), 1, 3, {{2, 3, 1.5}});
    t.Lines[0].Sizes = {{0, 2, 3}};
    QString m;
    ASSERT_TRUE(TMoveBill::Save(t, m)) << m.toStdString();
    RMove b;
    b.Id = t.Id;
    ASSERT_TRUE(TMoveBill::Load(b));
    EXPECT_EQ(b.OutName, QStringLiteral("仓库1"));
    EXPECT_EQ(b.InName, QStringLiteral("仓库3"));
    EXPECT_FALSE(b.WareFund.has_value()) << "the window never fills it";
    ASSERT_EQ(b.Lines.size(), 1);
    EXPECT_EQ(b.Lines[0].Sizes.size(), 1);
    // The code stays when the bill is saved again.
    b.WareFund = 12.5;
    b.Code = QStringLiteral("XX");
    ASSERT_TRUE(TMoveBill::Save(b, m)) << m.toStdString();
    RMove again;
    again.Id = t.Id;
    ASSERT_TRUE(TMoveBill::Load(again));
    EXPECT_EQ(again.Code, t.Code);
    EXPECT_EQ(again.WareFund.value_or(0), 12.5);

    TMovedlSet set;
    set.SetAsDatas(again.Lines);
    set.DataSet()->Edit();
    // Posting the new quantity recomputes the fund as 4 × 1.5 = 6, and the size row stays with the
    // line.
    set.QtyFld->SetValue(4.0);
    set.DataSet()->Post();
    const RMovedls lines = set.AsDatas();
    EXPECT_DOUBLE_EQ(lines[0].Fund, 6);
    EXPECT_EQ(lines[0].Sizes.size(), 1);

    // A line note longer than the column holds is cut to it, so the save goes through on
    // both engines.
    set.DataSet()->Edit();
    // The line note gets 60 characters; after save and load it holds 50.
    set.dlNoteFld->SetValue(QString(60, QChar(u'注')));
    set.DataSet()->Post();
    again.Lines = set.AsDatas();
    ASSERT_TRUE(TMoveBill::Save(again, m)) << m.toStdString();
    RMove noted;
    noted.Id = t.Id;
    ASSERT_TRUE(TMoveBill::Load(noted));
    EXPECT_EQ(noted.Lines[0].dlNote, QString(50, QChar(u'注')));
}

TEST_P(StockBillTest, ListsFollowTheirConditions)
{
    // Two transfers (1→2 on 1 March, 2→3 on 5 March) and two counts (warehouse 1 on 2 March,
    // warehouse 2 on 6 March), one line each.
    Transfer(D(2024, 3, 1), 1, 2, {{1, 1, 1}});
    Transfer(D(2024, 3, 5), 2, 3, {{2, 1, 1}});
    Count(D(2024, 3, 2), 1, {{1, 1, 1}});
    Count(D(2024, 3, 6), 2, {{3, 1, 1}});

    TMoveSet moves;
    // With no condition both transfers open, and the current row is the 1 March one, whose
    // destination is warehouse 2.
    EXPECT_EQ(moves.OpenWhere(), 2);
    EXPECT_EQ(moves.InHouseNameFld->AsString(), QStringLiteral("仓库2"));
    moves.Condition()->OutHouseIdFld->SetValue(2);
    ASSERT_EQ(moves.OpenWhere(), 1);
    EXPECT_EQ(moves.OutHouseNameFld->AsString(), QStringLiteral("仓库2"));
    // Clear resets every condition, so each check narrows on one field alone.
    moves.Condition()->Clear();
    // Only the first transfer holds goods W1, and the end date of 4 March likewise keeps only it.
    moves.Condition()->WareCodeFld->SetValue(QStringLiteral("W1"));
    EXPECT_EQ(moves.OpenWhere(), 1);
    moves.Condition()->Clear();
    moves.Condition()->EndDateFld->SetValue(D(2024, 3, 4));
    EXPECT_EQ(moves.OpenWhere(), 1);

    TRegulateSet counts;
    EXPECT_EQ(counts.OpenWhere(), 2);
    counts.Condition()->HouseIdFld->SetValue(2);
    ASSERT_EQ(counts.OpenWhere(), 1);
    EXPECT_EQ(counts.HouseNameFld->AsString(), QStringLiteral("仓库2"));
    EXPECT_EQ(counts.HandmanNameFld->AsString(), QStringLiteral("张三"));
    counts.Condition()->Clear();
    counts.Condition()->BillIdFld->SetValue(1);
    // Bill id 1 matches exactly one count.
    EXPECT_EQ(counts.OpenWhere(), 1);
    counts.Condition()->Clear();
    counts.Condition()->WareNameFld->SetValue(QStringLiteral("货品3"));
    EXPECT_EQ(counts.OpenWhere(), 1);

    // Typed text is looked for literally: wildcards neither widen the match nor does a quote
    // break the statement.
    for (const QString& text : {QStringLiteral("%"), QStringLiteral("_"), QStringLiteral("'")}) {
        // Each of the three texts must match nothing as a goods name, a bill code or a transfer
        // note.
        counts.Condition()->Clear();
        counts.Condition()->WareNameFld->SetValue(text);
        EXPECT_EQ(counts.OpenWhere(), 0) << text.toStdString();
        counts.Condition()->Clear();
        counts.Condition()->BillCodeFld->SetValue(text);
        EXPECT_EQ(counts.OpenWhere(), 0) << text.toStdString();
        moves.Condition()->Clear();
        moves.Condition()->NoteXFld->SetValue(text);
        EXPECT_EQ(moves.OpenWhere(), 0) << text.toStdString();
    }
}

INSTANTIATE_DB_TEST(StockBillTest);
