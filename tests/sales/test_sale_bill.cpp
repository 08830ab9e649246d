// The sales bill model: records, size rows, the line set, the bill list; returns are stored
// with positive quantities.
#include "../bills/BillFixture.h"

#include "sales/SaleSet.h"

namespace {
class SaleBillTest : public BillTest {};
} // namespace

TEST_P(SaleBillTest, SavedBillLoadsWithNamesSizesAndNoCost)
{
    // Lines are written as {ware, qty, price}. The last argument 2 makes the bill a return, which
    // the loaded TypeName confirms.
    RSale s = SaleBill(D(2024, 4, 2), 3, {{2, 5, 9.99}, {4, 1, 0.5}}, 2);
    // A size entry is written as {?, size id, qty}: the later check finds qty 5 under SizeId 2.
    s.Lines[0].Sizes = {{0, 1, 2}, {0, 2, 3}};
    s.TaxRate = 4;
    QString m;
    ASSERT_TRUE(TSaleBill::Save(s, m)) << m.toStdString();
    EXPECT_TRUE(s.Code.startsWith(QStringLiteral("XS")));

    RSale b;
    b.Id = s.Id;
    ASSERT_TRUE(TSaleBill::Load(b));
    EXPECT_EQ(b.ClientName, QStringLiteral("客户一"));
    EXPECT_EQ(b.SalemanName, QStringLiteral("张三"));
    EXPECT_EQ(b.TypeName, QStringLiteral("退货"));
    EXPECT_EQ(b.HouseName, QStringLiteral("仓库3"));
    EXPECT_EQ(b.TaxRate, 4);
    ASSERT_EQ(b.Lines.size(), 2);
    EXPECT_EQ(b.Lines[0].Qty, 5) << "a return keeps a positive quantity";
    // 5 × 9.99 = 49.95, positive although the bill is a return.
    EXPECT_DOUBLE_EQ(b.Lines[0].Fund1, 49.95);
    EXPECT_EQ(b.Lines[0].Sizes.size(), 2);
    EXPECT_EQ(b.Lines[1].WareCostId, 3);
    // Save leaves Cost null on every line.
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from saledl where Cost is null")), 2) << "saving never writes the cost";

    // A size entry set to 0 loses its row.
    b.Lines[0].Sizes = {{0, 1, 0}, {0, 2, 5}};
    ASSERT_TRUE(TSaleBill::Save(b, m)) << m.toStdString();
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from saledlsizes")), 1);
    EXPECT_EQ(Rows(QStringLiteral("select Qty from saledlsizes where SizeId=2")), 5);

    // Every line removed: the header stays.
    b.Lines.clear();
    // Removing all lines deletes every line and size row but keeps the bill header.
    ASSERT_TRUE(TSaleBill::Save(b, m)) << m.toStdString();
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from saledl")), 0);
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from saledlsizes")), 0);
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from sale")), 1);
}

TEST_P(SaleBillTest, LineSetRoundTrip)
{
    TSaledlSet set;
    EXPECT_EQ(set.FundFld->DisplayLabel, QStringLiteral("本币额"));
    EXPECT_EQ(set.ColorFld->DisplayLabel, QStringLiteral("颜色"));
    EXPECT_FALSE(set.Ware.WareId->Visible);
    RSale s = SaleBill(D(2024, 4, 2), 1, {{1, 2, 2.675}});
    // 150 characters go in and 140 come back, far beyond the 20 the name might suggest.
    s.Lines[0].WarePartNo = QString(150, u'x'); // longer than 20 characters survives
    set.SetAsDatas(s.Lines);
    const RSaledls back = set.AsDatas();
    ASSERT_EQ(back.size(), 1);
    EXPECT_EQ(back[0].WarePartNo.size(), 140);
    // The amount is 2 × 2.675 = 5.35.
    EXPECT_DOUBLE_EQ(back[0].Fund1, 5.35);
}

TEST_P(SaleBillTest, BillListFollowsTheCondition)
{
    Db().Execute(QStringLiteral("insert into client(Id, Name, Linkman, Tel) values (2, '客户二', '李四', '123')"));
    Sell(D(2024, 1, 5), 1, {{1, 1, 10}});
    RSale other = SaleBill(D(2024, 1, 6), 2, {{2, 1, 10}});
    other.ClientId = 2;
    other.Note = QStringLiteral("加急");
    QString m;
    ASSERT_TRUE(TSaleBill::Save(other, m));

    TSaleSet set;
    // OpenWhere returns the number of rows. With an empty condition both bills are listed.
    EXPECT_EQ(set.OpenWhere(), 2);
    set.Condition()->ClientIdFld->SetValue(2);
    ASSERT_EQ(set.OpenWhere(), 1);
    EXPECT_EQ(set.ClientLinkmanFld->AsString(), QStringLiteral("李四"));
    EXPECT_EQ(set.ShldFundCnFld->AsString(), QStringLiteral("壹拾元整"));
    // Clear resets the condition between filters, so each filter is tested on its own.
    set.Condition()->Clear();
    set.Condition()->xNoteFld->SetValue(QStringLiteral("加急"));
    EXPECT_EQ(set.OpenWhere(), 1);
    set.Condition()->Clear();
    set.Condition()->BillIdFld->SetValue(1);
    EXPECT_EQ(set.OpenWhere(), 1);
    set.Condition()->Clear();
    set.Condition()->WareNameXFld->SetValue(QStringLiteral("货品2"));
    EXPECT_EQ(set.OpenWhere(), 1);
    // A filter on a line's ware name still finds the bill that contains that ware.
    EXPECT_EQ(set.IdFld->AsInteger(), other.Id);
}

INSTANTIATE_DB_TEST(SaleBillTest);
