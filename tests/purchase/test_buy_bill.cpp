// The purchase bill model: loading what was saved, line diffing with size rows, the line set
// and the bill list.
#include "../bills/BillFixture.h"

#include "data/Dialect.h"
#include "purchase/BuySet.h"

namespace {
// Adds to BillTest a builder for a bill with size rows and a reader for the buydlsizes table,
// which the bill, line set and list tests below share.
class BuyBillTest : public BillTest {
protected:
    // Builds an unsaved three-line bill: the first line has a color, a size and two size rows, the
    // second has one size row, and the third has none but carries a line note. Its amounts are 4 ×
    // 2.5 = 10, 6 × 3.333 = 19.998 and 1 × 100 = 100, which gives the loaded total of 130.
    RBuy WithSizes()
    {
        RBuy b = BuyBill(D(2024, 2, 10), 2, {{1, 4, 2.5}, {2, 6, 3.333}, {3, 1, 100}}, 1);
        b.Lines[0].Color = QStringLiteral("红");
        b.Lines[0].Size = QStringLiteral("L");
        b.Lines[0].Sizes = {{0, 1, 3}, {0, 2, 1}};
        b.Lines[1].Sizes = {{0, 2, 6}};
        b.Lines[2].dlNote = QStringLiteral("赠品");
        b.Note = QStringLiteral("首单");
        b.TaxRate = 17;
        b.RecpFund1 = 10;
        b.RecpBankId = 0;
        TBuyBill::ApplyRate(b, 1);
        return b;
    }
    // Reads every size row ordered by line key and then size, so a test can compare the whole
    // table with one exact list whatever order the save wrote the rows in.
    QVector<std::tuple<int, int, int>> SizeRows()
    {
        QVector<std::tuple<int, int, int>> out;
        TQueryRows q = Db().Select(QStringLiteral("select BilldlId, SizeId, Qty from buydlsizes order by BilldlId, SizeId"));
        while (q.next())
            out.append({q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt()});
        return out;
    }
};
} // namespace

TEST_P(BuyBillTest, LoadGivesBackWhatWasSaved)
{
    Db().Execute(QStringLiteral("insert into fn_bank(Id, Name) values (1, '现金')"));
    RBuy saved = WithSizes();
    // Bank 1 exists from the insert above, so the load can resolve its name.
    saved.RecpBankId = 1;
    QString m;
    ASSERT_TRUE(TBuyBill::Save(saved, m)) << m.toStdString();

    RBuy b;
    // Only the key is set, so every field checked below must come from the database.
    b.Id = saved.Id;
    ASSERT_TRUE(TBuyBill::Load(b));
    EXPECT_EQ(b.Code, saved.Code);
    EXPECT_EQ(b.BizDate, D(2024, 2, 10));
    EXPECT_EQ(b.HouseName, QStringLiteral("仓库2"));
    EXPECT_EQ(b.SupplierName, QStringLiteral("供应商一"));
    EXPECT_EQ(b.BuymanName, QStringLiteral("张三"));
    EXPECT_EQ(b.TypeName, QStringLiteral("进货"));
    EXPECT_EQ(b.RecpBankName, QStringLiteral("现金"));
    EXPECT_EQ(b.BizhongId, 0) << "no currency is stored as null and read as 0";
    EXPECT_EQ(b.TaxRate, 17);
    EXPECT_EQ(b.Note, QStringLiteral("首单"));
    EXPECT_EQ(b.Billman, QStringLiteral("sa"));
    EXPECT_EQ(b.BillTime, saved.BillTime);
    // The bill was never checked, so its check time reads back invalid.
    EXPECT_FALSE(b.CheckTime.isValid());
    // This is 10 + 20 + 100, with the second line's 19.998 stored as 20.00 by the money format.
    EXPECT_DOUBLE_EQ(b.ShldFund1, 10 + 20 + 100);
    EXPECT_DOUBLE_EQ(b.RecpFund, 10);
    ASSERT_EQ(b.Lines.size(), 3);
    EXPECT_EQ(b.Lines[0].WareName, QStringLiteral("货品1"));
    EXPECT_EQ(b.Lines[0].WareCostId, 0);
    EXPECT_EQ(b.Lines[0].Color, QStringLiteral("红"));
    EXPECT_EQ(b.Lines[0].Size, QStringLiteral("L"));
    EXPECT_EQ(b.Lines[0].Sizes.size(), 2);
    // Amounts by format: 6 * 3.333 = 19.998 -> 20.00; the price by the price decimals -> 3.33.
    EXPECT_DOUBLE_EQ(b.Lines[1].Price1, 3.333);
    EXPECT_DOUBLE_EQ(b.Lines[1].Fund1, 20.00);
    EXPECT_DOUBLE_EQ(b.Lines[1].Price, 3.33);
    // This is 6 × 3.33, the product of the already rounded price, unlike Fund1, which rounds
    // 19.998.
    EXPECT_DOUBLE_EQ(b.Lines[1].Fund, 19.98);
    EXPECT_EQ(b.Lines[2].dlNote, QStringLiteral("赠品"));
    EXPECT_TRUE(b.Lines[2].Sizes.isEmpty());
    // The keys Save wrote into the saved lines must match the loaded ones, line for line.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(b.Lines[i].dlId, saved.Lines[i].dlId);

    RBuy missing;
    missing.Id = 99;
    // Id 99 has no bill, so Load reports false.
    EXPECT_FALSE(TBuyBill::Load(missing));
}

TEST_P(BuyBillTest, ResavingDiffsLinesAndKeepsTheirKeys)
{
    RBuy b = WithSizes();
    QString m;
    ASSERT_TRUE(TBuyBill::Save(b, m)) << m.toStdString();
    // The keys are taken before the edits so the resave can be checked to keep them.
    const int first = b.Lines[0].dlId, second = b.Lines[1].dlId, third = b.Lines[2].dlId;
    EXPECT_EQ(SizeRows(), (QVector<std::tuple<int, int, int>>{{first, 1, 3}, {first, 2, 1}, {second, 2, 6}}));

    // Drop the second line (its size row goes too), change the first, zero one of its sizes,
    // and add a new line.
    b.Lines.removeAt(1);
    b.Lines[0].Qty = 9;
    // Size 1 is set to 0, and the size table read below no longer has that row; size 2 is updated
    // to 9.
    b.Lines[0].Sizes = {{0, 1, 0}, {0, 2, 9}};
    RBuydl extra;
    extra.WareId = 4;
    extra.Qty = 2;
    extra.Price = extra.Price1 = 7;
    extra.Sizes = {{0, 1, 2}};
    // The new line has no key yet. The save gives it third + 1, the key after the highest one, not
    // the freed key of the removed line.
    b.Lines.append(extra);
    ASSERT_TRUE(TBuyBill::Save(b, m)) << m.toStdString();
    EXPECT_EQ(b.Lines[0].dlId, first);
    EXPECT_EQ(b.Lines[1].dlId, third);
    EXPECT_EQ(b.Lines[2].dlId, third + 1);

    RBuy again;
    again.Id = b.Id;
    ASSERT_TRUE(TBuyBill::Load(again));
    ASSERT_EQ(again.Lines.size(), 3);
    EXPECT_EQ(again.Lines[0].Qty, 9);
    EXPECT_EQ(again.Lines[2].WareId, 4);
    // The removed line's size row and the zero-quantity size row are both gone.
    EXPECT_EQ(SizeRows(), (QVector<std::tuple<int, int, int>>{{first, 2, 9}, {third + 1, 1, 2}}));

    // A bill saved without lines keeps its header and loses every line and size row.
    b.Lines.clear();
    ASSERT_TRUE(TBuyBill::Save(b, m)) << m.toStdString();
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from buy")), 1);
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from buydl")), 0);
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from buydlsizes")), 0);
}

TEST_P(BuyBillTest, DeleteRemovesLinesAndSizes)
{
    RBuy b = WithSizes();
    QString m;
    ASSERT_TRUE(TBuyBill::Save(b, m));
    // A second bill with one line and no sizes shows that Delete touches only its own bill: one
    // header and one line remain, and no size rows.
    Buy(D(2024, 2, 11), 1, {{1, 1, 1}});
    ASSERT_TRUE(TBuyBill::Delete(b, m)) << m.toStdString();
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from buy")), 1);
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from buydl")), 1);
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from buydlsizes")), 0);
}

TEST_P(BuyBillTest, LineSetComputesAmountsAndCarriesSizes)
{
    TBuydlSet set;
    RBuy b = WithSizes();
    // Loads the built lines into the set's dataset, one record per line.
    set.SetAsDatas(b.Lines);
    EXPECT_EQ(set.DataSet()->RecordCount(), 3);
    EXPECT_EQ(set.Ware.WareName->DisplayLabel, QStringLiteral("品名"));
    // Posting a line recomputes both amounts by the money format.
    set.DataSet()->SetRecNo(1);
    set.DataSet()->Edit();
    set.QtyFld->SetValue(3.0);
    set.Price1Fld->SetValue(1.005);
    set.PriceFld->SetValue(1.005);
    set.DataSet()->Post();
    // Reading the lines keeps the current line.
    set.DataSet()->SetRecNo(2);
    const RBuydls lines = set.AsDatas();
    EXPECT_EQ(set.DataSet()->RecNo(), 2);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_DOUBLE_EQ(lines[1].Fund1, 3.02);
    EXPECT_DOUBLE_EQ(lines[1].Fund, 3.02);
    EXPECT_EQ(lines[0].Sizes.size(), 2);
    EXPECT_EQ(lines[1].Sizes.size(), 1);
    EXPECT_TRUE(lines[2].Sizes.isEmpty());
    EXPECT_EQ(lines[2].dlNote, QStringLiteral("赠品"));
    // A pending edit is posted first.
    set.DataSet()->Edit();
    set.QtyFld->SetValue(8.0);
    EXPECT_EQ(set.AsDatas()[2].Qty, 8);
}

TEST_P(BuyBillTest, BillListFollowsTheCondition)
{
    Buy(D(2024, 1, 5), 1, {{1, 1, 10}});
    // This bill's amount is 2 × 10 + 1 × 1 = 21, the value the second row shows written out in
    // words.
    RBuy second = Buy(D(2024, 2, 5), 2, {{2, 2, 10}, {3, 1, 1}});
    Buy(D(2024, 3, 5), 1, {{3, 1, 10}}, 2);

    TBuySet set;
    EXPECT_EQ(set.OpenWhere(), 3);
    EXPECT_EQ(set.DataSet()->ValueAt(1, set.ShldFundCnFld->Index()).toString(), QStringLiteral("贰拾壹元整"));

    // With this begin date only the February and March bills remain.
    set.Condition()->BeginDateFld->SetValue(D(2024, 2, 1));
    EXPECT_EQ(set.OpenWhere(), 2);
    // Only the March bill was made with a last argument of 2.
    set.Condition()->TypeIdFld->SetValue(2);
    EXPECT_EQ(set.OpenWhere(), 1);
    set.Condition()->Clear();
    // Ware code W3 is on the February and March bills; house 2 then leaves only the February bill.
    set.Condition()->WareCodeXFld->SetValue(QStringLiteral("W3"));
    EXPECT_EQ(set.OpenWhere(), 2);
    set.Condition()->HouseIdFld->SetValue(2);
    EXPECT_EQ(set.OpenWhere(), 1);
    EXPECT_EQ(set.IdFld->AsInteger(), second.Id);
    EXPECT_EQ(set.SupplierNameFld->AsString(), QStringLiteral("供应商一"));
    set.Condition()->Clear();
    // A quote in a search text is text, not the end of the statement.
    set.Condition()->BillCodeFld->SetValue(QStringLiteral("x'y"));
    EXPECT_EQ(set.OpenWhere(), 0);
    EXPECT_TRUE(prompter.All.isEmpty());
}

// Runs each test of the fixture for every parameter the macro instantiates.
INSTANTIATE_DB_TEST(BuyBillTest);
