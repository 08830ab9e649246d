// Income, expense and transfer bills: saving, loading, approval, neighbours and their lists.
#include "../bills/BillFixture.h"

#include "finance/FnBills.h"

namespace {
// Adds to the BillTest database two banks (cash with a balance of 500, and a bank at 0), one
// income item, two expense items and a second employee. Handman 1, whose name loads back as 张三,
// and client 1 (客户一) are not inserted here, so they come from BillTest.
class FnBillTest : public BillTest {
protected:
    void SetUp() override
    {
        BillTest::SetUp();
        // If the base setup failed fatally, stop here so the inserts below do not pile further
        // errors onto a broken database.
        if (HasFatalFailure())
            return;
        // Bank 1 is the paying account in every bill and the "out" side of transfers; bank 2 is
        // the "in" side, so loads can check both names.
        Db().Execute(QStringLiteral("insert into fn_bank(Id, Name, Balance) values (1, '现金', 500)"));
        Db().Execute(QStringLiteral("insert into fn_bank(Id, Name, Balance) values (2, '工行', 0)"));
        Db().Execute(QStringLiteral("insert into fn_income_item(Id, Name) values (1, '利息收入')"));
        Db().Execute(QStringLiteral("insert into fn_outlay_item(Id, Name) values (1, '房租')"));
        Db().Execute(QStringLiteral("insert into fn_outlay_item(Id, Name) values (2, '水电')"));
        // Employee 2 is the handman that the HandmanIdFld condition in ExpenseListConditions
        // filters on.
        Db().Execute(QStringLiteral("insert into employee(Id, Name) values (2, '李四')"));
    }

    // Defaults are item 1, bank 1, no related party (0), handman 1 and rate 1.
    static RFnBill Bill(const QDate& date, double fund, int item = 1, int bank = 1, int client = 0, int handman = 1)
    {
        RFnBill b;
        b.BizDate = date;
        b.ItemId = item;
        b.BankId = bank;
        b.ClientId = client;
        b.HandmanId = handman;
        b.Fund1 = fund;
        b.BizhongRate = 1;
        // The quote, percent and underscore check that the note is stored and read back literally,
        // and is not taken as SQL text or LIKE wildcards.
        b.Note = QStringLiteral("备注'%_");
        return b;
    }
};

// Each case runs for income and for expense: one implementation, two descriptions.
const TFnBillKind* const kKinds[] = {&FnKinds::Income, &FnKinds::Outlay};
} // namespace

// Each kind has its own master table, so ids start at 1 again on the second pass of the loop and
// the expectations hold for both kinds.
TEST_P(FnBillTest, SaveLoadUpdateDeleteForBothKinds)
{
    for (const TFnBillKind* k : kKinds) {
        SCOPED_TRACE(k->Tables.Master.toStdString());
        RFnBill b = Bill(D(2024, 5, 6), 123.45);
        b.BizhongRate = 2; // Fund in the local currency is the typed amount times the rate
        QString msg;
        ASSERT_TRUE(TFnBillStore::Save(*k, b, msg)) << msg.toStdString();
        // Save fills in the new Id, the prefixed Code, the Billman (the logged-in sa) and the
        // BillTime on the record it was given.
        EXPECT_EQ(b.Id, 1);
        EXPECT_TRUE(b.Code.startsWith(k->Tables.Prefix)) << b.Code.toStdString();
        EXPECT_EQ(b.Billman, QStringLiteral("sa"));
        EXPECT_TRUE(b.BillTime.isValid());
        // Fund is Fund1 times BizhongRate: 123.45 * 2 = 246.9.
        EXPECT_DOUBLE_EQ(b.Fund, 246.9);

        RFnBill l;
        l.Id = b.Id;
        ASSERT_TRUE(TFnBillStore::Load(*k, l));
        EXPECT_EQ(l.Code, b.Code);
        EXPECT_EQ(l.BizDate, D(2024, 5, 6));
        EXPECT_DOUBLE_EQ(l.Fund1, 123.45);
        EXPECT_DOUBLE_EQ(l.Fund, 246.9);
        EXPECT_EQ(l.BankName, QStringLiteral("现金"));
        EXPECT_EQ(l.HandmanName, QStringLiteral("张三"));
        EXPECT_EQ(l.Note, QStringLiteral("备注'%_"));
        // Without a related party the column is null and the name empty.
        EXPECT_EQ(l.ClientId, 0);
        EXPECT_TRUE(l.ClientName.isEmpty());
        // ClientId 0 is written as SQL null, not as 0.
        EXPECT_TRUE(Db().Scalar(QStringLiteral("select ClientId from %1 where Id=1").arg(k->Tables.Master)).isNull());

        l.Fund1 = -10; // a negative amount is kept as typed
        l.ClientId = 1;
        // With the rate back at 1, Fund comes out equal to the typed -10.
        l.BizhongRate = 1;
        ASSERT_TRUE(TFnBillStore::Save(*k, l, msg));
        RFnBill r;
        r.Id = 1;
        ASSERT_TRUE(TFnBillStore::Load(*k, r));
        EXPECT_DOUBLE_EQ(r.Fund, -10);
        EXPECT_EQ(r.ClientName, QStringLiteral("客户一"));
        EXPECT_EQ(r.Code, b.Code) << "an update keeps the code";

        // The second bill gets Id 2 and a code different from the first, which the neighbour
        // checks below rely on.
        RFnBill second = Bill(D(2024, 5, 7), 1);
        ASSERT_TRUE(TFnBillStore::Save(*k, second, msg));
        EXPECT_EQ(second.Id, 2);
        EXPECT_NE(second.Code, b.Code);
        int last = 0;
        EXPECT_TRUE(TFnBillStore::LastId(*k, last));
        EXPECT_EQ(last, 2);
        // PriorId and NextId go by Id order. NextId returns 0 when no later bill exists.
        EXPECT_EQ(TFnBillStore::PriorId(*k, second), 1);
        EXPECT_EQ(TFnBillStore::NextId(*k, r), 2);
        EXPECT_EQ(TFnBillStore::NextId(*k, second), 0);

        ASSERT_TRUE(TFnBillStore::Delete(*k, second, msg));
        // Deleting a row that is already gone reports failure.
        EXPECT_FALSE(TFnBillStore::Delete(*k, second, msg)) << "already gone";
        EXPECT_FALSE(TFnBillStore::Load(*k, second));
        RFnBill gone = r;
        gone.Id = 99;
        // A nonzero Id makes Save an update. Id 99 matches no row, so the test expects a failure
        // with a message, not a silent insert.
        EXPECT_FALSE(TFnBillStore::Save(*k, gone, msg)) << "an update of a deleted bill is no success";
        EXPECT_FALSE(msg.isEmpty());
    }
}

TEST_P(FnBillTest, ApprovalAndCopyOfAnApprovedBill)
{
    for (const TFnBillKind* k : kKinds) {
        SCOPED_TRACE(k->Tables.Master.toStdString());
        RFnBill b = Bill(D(2024, 5, 6), 50);
        QString msg;
        ASSERT_TRUE(TFnBillStore::Save(*k, b, msg));
        // On an unapproved bill ToggleCheck approves it, setting Checkman to the current operator
        // and setting CheckTime.
        ASSERT_TRUE(TFnBillStore::ToggleCheck(*k, b));
        EXPECT_EQ(b.Checkman, QStringLiteral("sa"));
        EXPECT_TRUE(b.CheckTime.isValid());

        // Another operator may not withdraw sa's approval.
        LoginAs(QStringLiteral("op2"), QStringLiteral(",59,60,"));
        EXPECT_FALSE(TFnBillStore::ToggleCheck(*k, b));
        EXPECT_EQ(b.Checkman, QStringLiteral("sa"));
        EXPECT_TRUE(prompter.Last().contains(QStringLiteral("不能反审核该单据")));

        // A copy of the approved bill is saved as a new, unapproved bill with its own code.
        RFnBill copy = b;
        // Clearing Id, Code, Billman and BillTime makes Save treat the copy as new. Checkman and
        // CheckTime stay copied, yet the stored row must come out unapproved.
        copy.Id = 0;
        copy.Code.clear();
        copy.Billman.clear();
        copy.BillTime = QDateTime();
        ASSERT_TRUE(TFnBillStore::Save(*k, copy, msg));
        EXPECT_NE(copy.Id, b.Id);
        EXPECT_NE(copy.Code, b.Code);
        // The billman of the copy is whoever is logged in at save time, here op2.
        EXPECT_EQ(copy.Billman, QStringLiteral("op2"));
        RFnBill stored;
        stored.Id = copy.Id;
        ASSERT_TRUE(TFnBillStore::Load(*k, stored));
        EXPECT_TRUE(stored.Checkman.isEmpty());
        EXPECT_FALSE(stored.CheckTime.isValid());

        LoginAs(QStringLiteral("sa"));
        // Back as sa, the same call withdraws the approval and clears both the checkman and the
        // time.
        ASSERT_TRUE(TFnBillStore::ToggleCheck(*k, b));
        EXPECT_TRUE(b.Checkman.isEmpty());
        EXPECT_FALSE(b.CheckTime.isValid());
    }
}

TEST_P(FnBillTest, ApprovalNeedsTheKindsRight)
{
    // Right 59 approves income only, 60 expenses only, 58 transfers only.
    struct {
        QString rights;
        bool income, outlay, transfer;
    } const cases[] = {{QStringLiteral(",59,"), true, false, false},
                       {QStringLiteral(",60,"), false, true, false},
                       {QStringLiteral(",58,"), false, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rights.toStdString());
        // Log in as sa again because the previous row left op logged in with a single right. This
        // way the saves run as sa, like in the other tests.
        LoginAs(QStringLiteral("sa"));
        RFnBill in = Bill(D(2024, 1, 1), 1), out = Bill(D(2024, 1, 1), 1);
        RBnkTransfer t;
        t.BizDate = D(2024, 1, 1);
        t.OutId = 1;
        t.InId = 2;
        t.HandmanId = 1;
        QString msg;
        // A transfer from bank 1 to bank 2. Its amounts keep their default values.
        ASSERT_TRUE(TIncomeBill::Save(in, msg) && TOutlayBill::Save(out, msg) && TBnkTransferBill::Save(t, msg));
        // op holds exactly one of the three rights, so ToggleCheck must return true for one kind
        // only.
        LoginAs(QStringLiteral("op"), c.rights);
        EXPECT_EQ(TIncomeBill::ToggleCheck(in), c.income);
        EXPECT_EQ(TOutlayBill::ToggleCheck(out), c.outlay);
        EXPECT_EQ(TBnkTransferBill::ToggleCheck(t), c.transfer);
    }
}

TEST_P(FnBillTest, ListPeriodIncludesItsEndDate)
{
    QString msg;
    for (int day : {1, 2, 3}) {
        RFnBill in = Bill(D(2024, 6, day), day), out = Bill(D(2024, 6, day), day);
        ASSERT_TRUE(TIncomeBill::Save(in, msg) && TOutlayBill::Save(out, msg));
    }
    TIncomeSet income;
    TOutlaySet outlay;
    // Search returns the number of rows. Days 2 and 3 give 2, so the end date is inclusive.
    EXPECT_EQ(income.Search(D(2024, 6, 2), D(2024, 6, 3)), 2) << "income: bills of the end date are listed";
    EXPECT_EQ(outlay.Search(D(2024, 6, 2), D(2024, 6, 3)), 2) << "expense: so are they";
    EXPECT_EQ(outlay.Search(D(2024, 6, 3), D(2024, 6, 3)), 1) << "a one-day period";
    // A null date leaves that end of the period open. Both null lists all three days, and a begin
    // date alone (June 3) lists 1.
    EXPECT_EQ(outlay.Search(QDate(), QDate()), 3);
    EXPECT_EQ(income.Search(D(2024, 6, 3), QDate()), 1);
}

TEST_P(FnBillTest, ExpenseListConditions)
{
    QString msg;
    // item, bank, client, handman, amount
    const std::tuple<int, int, int, int, double> bills[] = {
        {1, 1, 0, 1, 100}, {2, 1, 1, 1, 200}, {1, 2, 1, 2, 300}, {2, 2, 0, 2, 400}};
    for (const auto& [item, bank, client, man, fund] : bills) {
        RFnBill b = Bill(D(2024, 7, 1), fund, item, bank, client, man);
        ASSERT_TRUE(TOutlayBill::Save(b, msg));
    }
    TOutlaySet set;
    // Where() belongs to the set, and the case lambdas capture the pointer w by reference.
    TFnBillWhere* w = set.Where();
    struct {
        const char* name;
        std::function<void()> set;
        int rows;
    } const cases[] = {
        {"item", [&] { w->ItemIdFld->SetValue(2); }, 2},
        {"bank", [&] { w->BankIdFld->SetValue(2); }, 2},
        {"client", [&] { w->ClientIdFld->SetValue(1); }, 2},
        {"handman", [&] { w->HandmanIdFld->SetValue(2); }, 2},
        {"amount from, inclusive", [&] { w->Fund1Fld->SetValue(200.0); }, 3},
        {"amount up to, inclusive", [&] { w->Fund2Fld->SetValue(300.0); }, 3},
        {"amount range", [&] { w->Fund1Fld->SetValue(150.0); w->Fund2Fld->SetValue(350.0); }, 2},
        {"code taken literally", [&] { w->CodeFld->SetValue(QStringLiteral("%' or 1=1 --")); }, 0},
        {"code part", [&] { w->CodeFld->SetValue(QStringLiteral("0002")); }, 1},
        {"item and bank", [&] { w->ItemIdFld->SetValue(1); w->BankIdFld->SetValue(2); }, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clear before each case, otherwise conditions from earlier cases would still narrow the
        // result.
        w->Clear();
        c.set();
        // OpenWhere applies the current conditions and returns the row count.
        EXPECT_EQ(set.OpenWhere(), c.rows);
    }
    w->Clear();
    w->ClientIdFld->SetValue(1);
    set.OpenWhere();
    // The joined client name and the computed FundCn text are read from the current row after
    // opening.
    EXPECT_EQ(set.ClientNameFld->AsString(), QStringLiteral("客户一"));
    EXPECT_FALSE(set.FundCnCalcFld->AsString().isEmpty());
}

TEST_P(FnBillTest, TransferSavesBothAmountsAndListsThroughTheEndDate)
{
    struct {
        const char* name;
        double out, in;
        bool exchange;
        double storedIn;
    } const cases[] = {
        {"plain transfer: put in what was taken out", 100, 0, false, 100},
        {"plain transfer ignores a different amount", 100, 70, false, 100},
        {"exchange keeps both amounts", 100, 720, true, 720},
    };
    QString msg;
    int day = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RBnkTransfer t;
        // Days 1, 2 and 3 of August, one per case, so the date search below has something to cut.
        t.BizDate = D(2024, 8, day++);
        t.OutId = 1;
        t.InId = 2;
        t.HandmanId = 1;
        t.OutFund = c.out;
        t.InFund = c.in;
        t.Exchange = c.exchange;
        ASSERT_TRUE(TBnkTransferBill::Save(t, msg)) << msg.toStdString();
        EXPECT_TRUE(t.Code.startsWith(QStringLiteral("BT")));
        RBnkTransfer l;
        l.Id = t.Id;
        ASSERT_TRUE(TBnkTransferBill::Load(l));
        EXPECT_DOUBLE_EQ(l.OutFund, c.out);
        EXPECT_DOUBLE_EQ(l.InFund, c.storedIn);
        EXPECT_EQ(l.Exchange, c.exchange);
        EXPECT_EQ(l.OutName, QStringLiteral("现金"));
        EXPECT_EQ(l.InName, QStringLiteral("工行"));
    }
    TBnkTransferSet set;
    // August 1 to 2 lists 2 of the 3 transfers, so the end date is inclusive here too.
    EXPECT_EQ(set.Search(D(2024, 8, 1), D(2024, 8, 2)), 2) << "the end date is included";
    EXPECT_EQ(set.Search(QDate(), QDate()), 3);
    // AsData reads the current row, so First selects which transfer it returns.
    set.DataSet()->First();
    EXPECT_EQ(set.AsData().OutName, QStringLiteral("现金"));

    RBnkTransfer first;
    first.Id = 1;
    ASSERT_TRUE(TBnkTransferBill::Load(first));
    EXPECT_EQ(TBnkTransferBill::NextId(first), 2);
    // After Delete, Load of the same Id fails.
    ASSERT_TRUE(TBnkTransferBill::Delete(first, msg));
    EXPECT_FALSE(TBnkTransferBill::Load(first));
}

// Runs every TEST_P of this fixture once per database parameter the macro supplies.
INSTANTIATE_DB_TEST(FnBillTest);
