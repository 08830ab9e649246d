// Commission bills and schemes on both engines: saving and reloading with signed lines, a sales
// bill in one commission bill only, the maker and approval rules, the scheme list and the
// commission worked out from a scheme.
#include "../bills/BillFixture.h"

#include "sales/SaleQueries.h"
#include "sales/SalemancutBill.h"

namespace {
class SalemancutTest : public BillTest {
protected:
    // The base setup runs first and may fail fatally, for instance when the test database cannot
    // be made; stopping then avoids touching it. Otherwise one purchase dated 2024-01-01, before
    // every sale here, brings in 1000 each of goods 1 and 2 at price 1.
    void SetUp() override
    {
        BillTest::SetUp();
        if (HasFatalFailure())
            return;
        Buy(D(2024, 1, 1), 1, {{1, 1000, 1}, {2, 1000, 1}});
    }

    // SaveFormula takes the scheme by reference and gives it its new Id, so the returned copy can
    // be used as a FormulaId. EXPECT rather than ASSERT lets a failed save still return a value.
    RSalecutFormula Scheme(const QString& expression)
    {
        RSalecutFormula f;
        f.Name = QStringLiteral("方案") + expression;
        f.Expression = expression;
        TSalecutFormulaSet set;
        EXPECT_TRUE(set.SaveFormula(f));
        return f;
    }

    // Builds an unsaved commission bill for saleman 1, dated 2024-08-31, after every sale in these
    // tests. LineOfSale turns each sales bill into one line, and SumLines then fills Fundt, Qtyt
    // and Billt from those lines. An empty list gives a bill with no lines, which is enough where
    // only the bill's link to its scheme matters.
    RSalemancut Commission(const QVector<int>& saleIds, int formulaId)
    {
        RSalemancut b;
        b.BizDate = D(2024, 8, 31);
        b.SalemanId = 1;
        b.FormulaId = formulaId;
        for (int id : saleIds) {
            RSalemancutdl l;
            EXPECT_TRUE(TSalemancutBill::LineOfSale(id, l));
            b.Lines.append(l);
        }
        TSalemancutBill::SumLines(b);
        return b;
    }
};
} // namespace

// Sale lines are (good, quantity, price), so 100 at 100 gives a total of 10000, and the scheme
// multiplies it by 0.05 to get 500. The scheme is reread with FindFormula so that the stored
// expression is what gets evaluated.
TEST_P(SalemancutTest, TheHintsExampleGivesFiveHundred)
{
    const RSalecutFormula f = Scheme(QStringLiteral("总销售额*0.05"));
    const RSale sale = Sell(D(2024, 8, 1), 1, {{1, 100, 100}}); // 10000
    RSalemancut b = Commission({sale.Id}, f.Id);
    ASSERT_DOUBLE_EQ(b.Fundt, 10000);
    RSalecutFormula found;
    ASSERT_TRUE(TSalecutFormulaSet::FindFormula(f.Id, found));
    QString message;
    double cut = 0;
    ASSERT_TRUE(TSalemancutBill::EvalCommission(found, b, cut, message)) << message.toStdString();
    EXPECT_EQ(cut, 500.00);
    // Rounded to cents as stored.
    ASSERT_TRUE(TSalemancutBill::EvalCommission({0, QString(), QStringLiteral("总销售额/3"), QString()}, b, cut, message));
    EXPECT_EQ(cut, 3333.33);
    // A failing scheme leaves the amount as it was, with the reason.
    cut = 42;
    // The bill holds one sales bill, so 销售单数-1 is 0 and the evaluation must report a division by
    // zero.
    EXPECT_FALSE(TSalemancutBill::EvalCommission({0, QString(), QStringLiteral("总销售额/(销售单数-1)"), QString()}, b, cut, message));
    EXPECT_EQ(cut, 42);
    EXPECT_TRUE(message.contains(QStringLiteral("除数为零")));
    // Nothing the scheme says reaches the database.
    const int sales = Rows(QStringLiteral("select count(*) from sale"));
    // The trailing statement makes the evaluation fail, and the sale row count read before and
    // after must match.
    EXPECT_FALSE(TSalemancutBill::EvalCommission({0, QString(), QStringLiteral("1; delete from sale"), QString()}, b, cut, message));
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from sale")), sales);
}

// The totals are signed by bill kind: the sale adds 250, the return subtracts 60, and both
// quantities add up. Cutfund is set by hand here as 10% of 190, not worked out from the scheme.
TEST_P(SalemancutTest, SavedBillReloadsWithSignedLinesAndFreesItsBillsWhenDeleted)
{
    const RSalecutFormula f = Scheme(QStringLiteral("总销售额*0.1"));
    const RSale sale = Sell(D(2024, 8, 1), 1, {{1, 10, 20}, {2, 5, 10}}); // 250, qty 15
    // The last argument marks the bill as a return. Its 60 is subtracted from Fundt while its 3
    // units are added to Qtyt, so the totals become 250-60=190 and 15+3=18.
    const RSale back = Sell(D(2024, 8, 2), 1, {{1, 3, 20}}, 2);           // return of 60, qty 3
    // The note is written straight into the sale table, so seeing it again as the reloaded line's
    // dlNote shows the line takes its note from the sales bill.
    Db().Execute(QStringLiteral("update sale set [Note]='老客户' where Id=%1").arg(sale.Id));
    RSalemancut b = Commission({sale.Id, back.Id}, f.Id);
    EXPECT_DOUBLE_EQ(b.Fundt, 190);
    EXPECT_DOUBLE_EQ(b.Qtyt, 18);
    EXPECT_EQ(b.Billt, 2);
    b.Cutfund = 19;
    b.Notex = QStringLiteral("八月");
    QString message;
    ASSERT_TRUE(TSalemancutBill::Save(b, message)) << message.toStdString();
    EXPECT_TRUE(b.Code.startsWith(QStringLiteral("ST")));
    EXPECT_EQ(b.Billman, QStringLiteral("sa"));

    // Load needs only the Id. It fills in the names of the saleman and the scheme as well as the
    // bill's own fields and lines.
    RSalemancut loaded;
    loaded.Id = b.Id;
    ASSERT_TRUE(TSalemancutBill::Load(loaded));
    EXPECT_EQ(loaded.Code, b.Code);
    EXPECT_EQ(loaded.SalemanName, QStringLiteral("张三"));
    EXPECT_EQ(loaded.FormulaName, f.Name);
    EXPECT_DOUBLE_EQ(loaded.Fundt, 190);
    EXPECT_DOUBLE_EQ(loaded.Cutfund, 19);
    EXPECT_EQ(loaded.Notex, QStringLiteral("八月"));
    ASSERT_EQ(loaded.Lines.size(), 2);
    EXPECT_EQ(loaded.Lines[0].SaleCode, sale.Code);
    EXPECT_EQ(loaded.Lines[0].dlNote, QStringLiteral("老客户"));
    EXPECT_DOUBLE_EQ(loaded.Lines[0].Qty, 15);
    // The return stays a return: summing the reloaded lines gives the saved total again.
    EXPECT_DOUBLE_EQ(loaded.Lines[1].ShldFund, -60);
    RSalemancut again = loaded;
    TSalemancutBill::SumLines(again);
    EXPECT_DOUBLE_EQ(again.Fundt, 190);

    // Changing: one line dropped, the rest kept.
    loaded.Lines.removeLast();
    // Without the return the totals go back to 250, and saving a changed bill rewrites its lines
    // so only one detail row is left.
    TSalemancutBill::SumLines(loaded);
    ASSERT_TRUE(TSalemancutBill::Save(loaded, message)) << message.toStdString();
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from salemancutdl")), 1);
    EXPECT_EQ(Db().Scalar(QStringLiteral("select Fundt from salemancut")).toDouble(), 250);

    // The picker offers what no commission bill holds.
    TSaleGathering open;
    // With SalemancutIfFld false, the gathering lists only sales bills held by no commission bill.
    // The first sale is still held, so exactly one row comes back, and the return keeps its
    // negative amount there.
    open.Condition()->SalemancutIfFld->SetValue(false);
    ASSERT_EQ(open.OpenWhere(), 1); // the return is free again
    EXPECT_TRUE(open.DataSet()->Locate(QStringLiteral("BillId"), back.Id));
    EXPECT_DOUBLE_EQ(open.ShldFundFld->AsFloat(), -60);

    // Deleting removes the bill's lines as well as its header.
    ASSERT_TRUE(TSalemancutBill::Delete(loaded, message)) << message.toStdString();
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from salemancutdl")), 0);
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from salemancut")), 0);
}

TEST_P(SalemancutTest, ASalesBillIsCommissionedOnce)
{
    const RSalecutFormula f = Scheme(QStringLiteral("总销售额*0.1"));
    const RSale a = Sell(D(2024, 8, 1), 1, {{1, 10, 20}});
    const RSale c = Sell(D(2024, 8, 2), 1, {{1, 1, 20}});
    RSalemancut first = Commission({a.Id}, f.Id);
    QString message;
    ASSERT_TRUE(TSalemancutBill::Save(first, message));

    // A second bill taking the same sales bill (two windows picked it before either saved).
    RSalemancut second = Commission({c.Id, a.Id}, f.Id);
    const RSalemancut before = second;
    // The whole save is refused. The message names both the clashing sales bill and the commission
    // bill already holding it. Nothing is written: the Id and the line dlIds stay as they were,
    // and the row counts stay at one bill and one line.
    EXPECT_FALSE(TSalemancutBill::Save(second, message));
    EXPECT_TRUE(message.contains(a.Code)) << message.toStdString();
    EXPECT_TRUE(message.contains(first.Code)) << message.toStdString();
    EXPECT_EQ(second.Id, before.Id);
    EXPECT_EQ(second.Lines[0].dlId, 0);
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from salemancut")), 1);
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from salemancutdl")), 1);
    // Saving the first again keeps its own lines.
    first.Cutfund = 20;
    // The first bill's own sales bill is held by itself, not by another bill, so resaving it must
    // not count as a clash.
    EXPECT_TRUE(TSalemancutBill::Save(first, message)) << message.toStdString();
}

TEST_P(SalemancutTest, MakerAndApprovalRules)
{
    const RSalecutFormula f = Scheme(QStringLiteral("总销售额*0.1"));
    const RSale a = Sell(D(2024, 8, 1), 1, {{1, 10, 20}});
    RSalemancut b = Commission({a.Id}, f.Id);
    QString message;
    ASSERT_TRUE(TSalemancutBill::Save(b, message));

    // Another user, not the maker of the bill, may neither change it nor delete it.
    LoginAs(QStringLiteral("li"), QStringLiteral("66"));
    RSalemancut other = b;
    other.Cutfund = 99;
    EXPECT_FALSE(TSalemancutBill::Save(other, message));
    EXPECT_TRUE(message.contains(QStringLiteral("不是单据的编制人"))) << message.toStdString();
    EXPECT_FALSE(TSalemancutBill::Delete(b, message));
    EXPECT_TRUE(message.contains(QStringLiteral("不允许删除"))) << message.toStdString();
    // Approval needs right 65.
    EXPECT_FALSE(TSalemancutBill::ToggleCheck(other));
    EXPECT_TRUE(other.Checkman.isEmpty());

    // Back as the maker, approving stamps Checkman and CheckTime. While a bill is approved it can
    // be neither changed nor deleted. A second ToggleCheck withdraws the approval and clears
    // CheckTime, after which deletion succeeds again.
    LoginAs(QStringLiteral("sa"));
    ASSERT_TRUE(TSalemancutBill::ToggleCheck(b));
    EXPECT_EQ(b.Checkman, QStringLiteral("sa"));
    EXPECT_TRUE(b.CheckTime.isValid());
    b.Cutfund = 1;
    EXPECT_FALSE(TSalemancutBill::Save(b, message));
    EXPECT_TRUE(message.contains(QStringLiteral("审核"))) << message.toStdString();
    EXPECT_FALSE(TSalemancutBill::Delete(b, message));
    ASSERT_TRUE(TSalemancutBill::ToggleCheck(b));
    EXPECT_FALSE(b.CheckTime.isValid());
    EXPECT_TRUE(TSalemancutBill::Delete(b, message)) << message.toStdString();
}

TEST_P(SalemancutTest, NeighboursAndTheListByDate)
{
    // The expression 1 is constant, since only the dates and the links to the bills matter here.
    const RSalecutFormula f = Scheme(QStringLiteral("1"));
    QVector<int> ids;
    for (int d : {5, 10, 20}) {
        RSalemancut b = Commission({}, f.Id);
        b.BizDate = D(2024, 9, d);
        QString message;
        ASSERT_TRUE(TSalemancutBill::Save(b, message));
        ids << b.Id;
    }
    RSalemancut mid;
    mid.Id = ids[1];
    // PriorId and NextId are checked around the middle bill, and LastId gives the newest.
    EXPECT_EQ(TSalemancutBill::PriorId(mid), ids[0]);
    EXPECT_EQ(TSalemancutBill::NextId(mid), ids[2]);
    int last = 0;
    ASSERT_TRUE(TSalemancutBill::LastId(last));
    EXPECT_EQ(last, ids[2]);

    TSalemancutSet list;
    // Both ends of the date range are included, so the bills of 10 and 20 September are listed and
    // the one of the 5th is not. Each row carries the scheme and saleman names.
    list.Where()->BizDate1Fld->SetValue(D(2024, 9, 10));
    list.Where()->BizDate2Fld->SetValue(D(2024, 9, 20)); // the end date counts
    ASSERT_EQ(list.OpenWhere(), 2);
    EXPECT_EQ(list.FormulaNameFld->AsString(), f.Name);
    EXPECT_EQ(list.SalemanNameFld->AsString(), QStringLiteral("张三"));
    // Clear drops the date range, so the BillId filter alone picks out one bill.
    list.Where()->Clear();
    list.Where()->BillIdFld->SetValue(ids[0]);
    EXPECT_EQ(list.OpenWhere(), 1);
}

TEST_P(SalemancutTest, SchemesAreSavedChangedAndDeletedUnlessUsed)
{
    TSalecutFormulaSet set;
    set.OpenAll();
    RSalecutFormula f{0, QStringLiteral("五个点"), QStringLiteral("总销售额*0.05"), QStringLiteral("按销售额的5%")};
    ASSERT_TRUE(set.SaveFormula(f));
    // On a fresh database the first scheme gets Id 1. Saving again with that Id changes the row in
    // place, so the open set still holds one record and shows the new expression.
    EXPECT_EQ(f.Id, 1);
    EXPECT_EQ(set.RecordCount(), 1);
    f.Expression = QStringLiteral("总销售额*0.06");
    ASSERT_TRUE(set.SaveFormula(f));
    EXPECT_EQ(set.RecordCount(), 1);
    EXPECT_EQ(set.ExpressionFld->AsString(), f.Expression);
    RSalecutFormula found;
    ASSERT_TRUE(TSalecutFormulaSet::FindFormula(1, found));
    EXPECT_EQ(found.Notex, QStringLiteral("按销售额的5%"));
    EXPECT_FALSE(TSalecutFormulaSet::FindFormula(2, found));

    RSalemancut b = Commission({}, f.Id);
    QString message;
    ASSERT_TRUE(TSalemancutBill::Save(b, message));
    // A scheme is refused deletion while a commission bill uses it, and can be deleted once that
    // bill is gone.
    EXPECT_FALSE(set.DeleteFormula(f.Id, message));
    EXPECT_TRUE(message.contains(QStringLiteral("不能删除")));
    ASSERT_TRUE(TSalemancutBill::Delete(b, message));
    EXPECT_TRUE(set.DeleteFormula(f.Id, message)) << message.toStdString();
    EXPECT_EQ(set.RecordCount(), 0);
}

// Each test runs once on SQLite and once on PostgreSQL, named by its engine.
INSTANTIATE_DB_TEST(SalemancutTest);
