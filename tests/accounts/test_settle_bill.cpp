// Receipts and payments: saving and loading with their lines, the refusals, approval, the
// list and history sets, and what they do to the partner's balance. A sales or purchase bill
// that a settlement refers to cannot be deleted or moved to another partner.
#include "../bills/BillFixture.h"

#include "accounts/BalanceCalc.h"
#include "accounts/SettleSets.h"
#include "bills/TradeBill.h"
#include "sales/SaleQueries.h"

namespace {
// Adds client 2 and supplier 2, which are used to try moving a bill to another partner, and bank
// account 1, which the receipt and payment builders and SaleOf1000 refer to.
class SettleTest : public BillTest {
protected:
    void SetUp() override
    {
        BillTest::SetUp();
        // A fatal failure in the base setup means the database may not be ready, so the inserts
        // are skipped.
        if (HasFatalFailure())
            return;
        Db().Execute(QStringLiteral("insert into client(Id, Name) values (2, '客户二')"));
        Db().Execute(QStringLiteral("insert into supplier(Id, Name) values (2, '供应商二')"));
        Db().Execute(QStringLiteral("insert into fn_bank(Id, Name) values (1, '现金')"));
    }

    // Settles the given sales bill with fund, with any discount kept apart. The bill code is
    // copied because the refusal messages name the line's bill by it.
    static RReceiptdl ReceiptLine(const RSale& s, double fund, double discount = 0)
    {
        RReceiptdl l;
        l.SaleId = s.Id;
        l.SaleCode = s.Code;
        l.dlRecFund = fund;
        l.dlDisFund = discount;
        return l;
    }
    static RPaymentdl PaymentLine(const RBuy& b, double fund, double discount = 0)
    {
        RPaymentdl l;
        l.BuyId = b.Id;
        l.BuyCode = b.Code;
        l.dlPayFund = fund;
        l.dlDisFund = discount;
        return l;
    }
    // Builds a receipt for client 1, account 1 and handler 1, with amounts in the bill currency.
    // Save later fills the totals and the local amounts. The sign argument sets the direction: 1
    // records money in, -1 is a refund, and 0 is refused.
    static RReceipt Receipt(const QDate& date, const RReceiptdls& lines, double advance = 0, double other = 0, int sign = 1)
    {
        RReceipt r;
        r.BizDate = date;
        r.ClientId = 1;
        r.BankId = 1;
        r.HandmanId = 1;
        r.Sign = sign;
        r.Prefund1 = advance;
        r.OtherFund1 = other;
        r.Lines = lines;
        return r;
    }
    // Same shape as Receipt, but for supplier 1, filling the payment's own fields.
    static RPayment Payment(const QDate& date, const RPaymentdls& lines, double advance = 0, double other = 0, int sign = 1)
    {
        RPayment p;
        p.BizDate = date;
        p.SupplierId = 1;
        p.BankId = 1;
        p.HandmanId = 1;
        p.Sign = sign;
        p.Prefund1 = advance;
        p.OtherFund1 = other;
        p.Lines = lines;
        return p;
    }
    // A sales bill of 1000 with 200 taken in cash.
    RSale SaleOf1000(const QDate& date = D(2024, 3, 10), int client = 1, int type = 1)
    {
        // One line of 10 items at 100 gives a due amount of 1000.
        RSale s = SaleBill(date, 1, {{1, 10, 100}}, type);
        s.ClientId = client;
        // The 200 in cash paid to account 1 appears as the first row of the sales bill's history
        // and lowers its open balance.
        s.RecpFund1 = 200;
        s.RecpBankId = 1;
        TSaleBill::ApplyRate(s, 1);
        return Saved<RSale, TSaleBill>(s);
    }
    // Unlike SaleOf1000, this sets no account for the 200.
    RBuy BuyOf1000(const QDate& date = D(2024, 3, 10), int supplier = 1)
    {
        RBuy b = BuyBill(date, 1, {{1, 10, 100}});
        b.SupplierId = supplier;
        b.RecpFund1 = 200;
        TBuyBill::ApplyRate(b, 1);
        return Saved<RBuy, TBuyBill>(b);
    }
};
} // namespace

TEST_P(SettleTest, ReceiptLoadGivesBackWhatWasSaved)
{
    const RSale sale = SaleOf1000();
    // A sales bill of type 2 for one item at 30. Its receipt line settles -30, and the bill's due
    // amount loads as -30.
    const RSale back = Sell(D(2024, 3, 11), 1, {{1, 1, 30}}, 2);
    RReceipt r = Receipt(D(2024, 3, 12), {ReceiptLine(sale, 300, 50), ReceiptLine(back, -30)}, 100, 5);
    r.Note = QStringLiteral("三月货款");
    r.Lines[0].dlNote = QStringLiteral("部分");
    QString m;
    ASSERT_TRUE(TReceiptBill::Save(r, m)) << m.toStdString();
    // A new receipt gets an SK code and has the logged-in operator as Billman.
    EXPECT_TRUE(r.Code.startsWith(QStringLiteral("SK"))) << r.Code.toStdString();
    EXPECT_EQ(r.Billman, QStringLiteral("sa"));
    // Totals come from the lines; the discount is not part of the total.
    EXPECT_DOUBLE_EQ(r.RecFund1, 270);
    EXPECT_DOUBLE_EQ(r.DisFund1, 50);
    // 375 is the line sum of 270 (300 - 30) plus the advance of 100 and the other amount of 5.
    EXPECT_DOUBLE_EQ(r.Total1, 375);

    RReceipt b;
    b.Id = r.Id;
    // Load needs only the Id. It fills in the names of the client, account and handler, and the
    // fields of each line's sales bill.
    ASSERT_TRUE(TReceiptBill::Load(b));
    EXPECT_EQ(b.Code, r.Code);
    EXPECT_EQ(b.BizDate, D(2024, 3, 12));
    EXPECT_EQ(b.ClientName, QStringLiteral("客户一"));
    EXPECT_EQ(b.BankName, QStringLiteral("现金"));
    EXPECT_EQ(b.HandmanName, QStringLiteral("张三"));
    EXPECT_EQ(b.BillTime, r.BillTime);
    // An invalid CheckTime means the receipt is not approved.
    EXPECT_FALSE(b.CheckTime.isValid());
    EXPECT_EQ(b.Sign, 1);
    EXPECT_EQ(b.Note, QStringLiteral("三月货款"));
    EXPECT_DOUBLE_EQ(b.RecFund, 270);
    EXPECT_DOUBLE_EQ(b.Prefund, 100);
    EXPECT_DOUBLE_EQ(b.OtherFund, 5);
    EXPECT_DOUBLE_EQ(b.DisFund, 50);
    EXPECT_DOUBLE_EQ(b.Total, 375);
    ASSERT_EQ(b.Lines.size(), 2);
    EXPECT_EQ(b.Lines[0].SaleCode, sale.Code);
    EXPECT_EQ(b.Lines[0].SaleDate.toDate(), D(2024, 3, 10));
    EXPECT_EQ(b.Lines[0].SaleType, QStringLiteral("销货"));
    EXPECT_EQ(b.Lines[0].Saleman, QStringLiteral("张三"));
    EXPECT_DOUBLE_EQ(b.Lines[0].ShldFund.toDouble(), 1000);
    EXPECT_DOUBLE_EQ(b.Lines[0].RecpFund.toDouble(), 200);
    EXPECT_DOUBLE_EQ(b.Lines[0].dlRecFund, 300);
    EXPECT_DOUBLE_EQ(b.Lines[0].dlDisFund, 50);
    EXPECT_EQ(b.Lines[0].dlNote, QStringLiteral("部分"));
    EXPECT_DOUBLE_EQ(b.Lines[1].ShldFund.toDouble(), -30) << "a return is signed by its type";
    EXPECT_DOUBLE_EQ(b.Lines[1].dlRecFund, -30);

    RReceipt missing;
    missing.Id = 99;
    // No receipt has Id 99, so Load returns false.
    EXPECT_FALSE(TReceiptBill::Load(missing));
}

TEST_P(SettleTest, ForeignCurrencyLocalAmountsAreRateTimesBillAmountsUnrounded)
{
    // Adds currency 1 with a rate of 7.1234, which the receipt below selects.
    Db().Execute(QStringLiteral("insert into bizhong(Id, Name, Rate) values (1, '美元', 7.1234)"));
    const RSale sale = SaleOf1000();
    RReceipt r = Receipt(D(2024, 3, 12), {ReceiptLine(sale, 10.01, 0.5)}, 1.11, 0.33);
    r.BizhongId = 1;
    r.BizhongRate = 7.1234;
    QString m;
    ASSERT_TRUE(TReceiptBill::Save(r, m)) << m.toStdString();
    RReceipt b;
    b.Id = r.Id;
    ASSERT_TRUE(TReceiptBill::Load(b));
    EXPECT_EQ(b.BizhongId, 1);
    // Local amounts are the bill amounts times the rate, kept unrounded. For example, 10.01 ×
    // 7.1234 = 71.305234.
    EXPECT_NEAR(b.RecFund, 10.01 * 7.1234, 1e-9);
    EXPECT_NEAR(b.DisFund, 0.5 * 7.1234, 1e-9);
    EXPECT_NEAR(b.Prefund, 1.11 * 7.1234, 1e-9);
    EXPECT_NEAR(b.OtherFund, 0.33 * 7.1234, 1e-9);
    EXPECT_DOUBLE_EQ(b.RecFund1, 10.01);

    RReceipt bad = Receipt(D(2024, 3, 12), {});
    bad.BizhongRate = 0;
    // A rate of 0 is refused, and the receipt table still holds only the receipt saved above.
    EXPECT_FALSE(TReceiptBill::Save(bad, m));
    EXPECT_EQ(m, QStringLiteral("汇率必须大于0."));
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from receipt")), 1);
}

TEST_P(SettleTest, ResavingRewritesLinesAndKeepsTheirKeys)
{
    const RSale a = SaleOf1000(), b = SaleOf1000(D(2024, 3, 11)), c = SaleOf1000(D(2024, 3, 12));
    RReceipt r = Receipt(D(2024, 3, 20), {ReceiptLine(a, 100), ReceiptLine(b, 200)});
    QString m;
    ASSERT_TRUE(TReceiptBill::Save(r, m)) << m.toStdString();
    // The line keys handed out by the first save.
    const int first = r.Lines[0].dlId, second = r.Lines[1].dlId;
    const QString code = r.Code;

    // Drops the first line, changes the remaining line to 250 and adds a new line of 300 for bill
    // c.
    r.Lines.removeAt(0);
    r.Lines[0].dlRecFund = 250;
    r.Lines.append(ReceiptLine(c, 300));
    ASSERT_TRUE(TReceiptBill::Save(r, m)) << m.toStdString();
    EXPECT_EQ(r.Code, code);
    // The kept line keeps its key, the new line gets the next key, and the removed line's row is
    // deleted. RecFund becomes 250 + 300 = 550.
    EXPECT_EQ(r.Lines[0].dlId, second);
    EXPECT_EQ(r.Lines[1].dlId, second + 1);
    EXPECT_DOUBLE_EQ(Db().Scalar(QStringLiteral("select RecFund from receipt")).toDouble(), 550);
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from receiptdl where dlId=%1").arg(first)), 0);

    // A receipt without lines saves; its old lines go.
    r.Lines.clear();
    // With no lines the line total becomes 0, while the advance is still saved.
    r.Prefund1 = 80;
    ASSERT_TRUE(TReceiptBill::Save(r, m)) << m.toStdString();
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from receiptdl")), 0);
    EXPECT_DOUBLE_EQ(Db().Scalar(QStringLiteral("select RecFund from receipt")).toDouble(), 0);
    EXPECT_DOUBLE_EQ(Db().Scalar(QStringLiteral("select Prefund from receipt")).toDouble(), 80);
}

TEST_P(SettleTest, RefusedSavesChangeNothing)
{
    const RSale a = SaleOf1000();
    // This bill belongs to client 2, but Receipt always uses client 1.
    const RSale other = SaleOf1000(D(2024, 3, 10), 2);
    struct Case {
        const char* name;
        RReceiptdls lines;
        int sign;
        QString message;
    };
    // Points at a sales bill id that is not in the database.
    RReceiptdl gone = ReceiptLine(a, 10);
    gone.SaleId = 999;
    gone.SaleCode = QStringLiteral("XS-gone");
    // Each line message starts with CRLF. Two equal lines produce both ordered pairs, (1,2) and
    // (2,1).
    const QVector<Case> cases{
        {"same sales bill twice: each ordered pair is named",
         {ReceiptLine(a, 1), ReceiptLine(a, 2)},
         1,
         QStringLiteral("\r\n明细第 1 行与第 2 行的记录重复\r\n明细第 2 行与第 1 行的记录重复")},
        {"another client's bill", {ReceiptLine(a, 1), ReceiptLine(other, 2)}, 1,
         QStringLiteral("\r\n明细第 2 行的销货单%1不是本单单位的单据.").arg(other.Code)},
        {"a sales bill that no longer exists", {gone}, 1, QStringLiteral("\r\n明细第 1 行的销货单XS-gone已经不存在.")},
        {"no direction", {}, 0, QStringLiteral("方向只能是\"收入\"或\"退回\".")},
    };
    for (const Case& c : cases) {
        RReceipt r = Receipt(D(2024, 3, 12), c.lines, 5, 0, c.sign);
        const RReceipt before = r;
        QString m;
        EXPECT_FALSE(TReceiptBill::Save(r, m)) << c.name;
        EXPECT_EQ(m, c.message) << c.name;
        // After a refusal the receipt still has no Id, its code is unchanged, and neither table
        // has any rows.
        EXPECT_EQ(r.Id, 0) << c.name;
        EXPECT_EQ(r.Code, before.Code) << c.name;
        EXPECT_EQ(Rows(QStringLiteral("select count(*) from receipt")), 0) << c.name;
        EXPECT_EQ(Rows(QStringLiteral("select count(*) from receiptdl")), 0) << c.name;
    }
}

TEST_P(SettleTest, ChangesAndDeletesOnlyByTheMakerBeforeApproval)
{
    const RSale a = SaleOf1000();
    RReceipt r = Receipt(D(2024, 3, 12), {ReceiptLine(a, 100)});
    QString m;
    ASSERT_TRUE(TReceiptBill::Save(r, m)) << m.toStdString();

    // Another operator may open it but not change or delete it.
    LoginAs(QStringLiteral("li"));
    // A copy of the saved receipt, used for the edits that are expected to be refused.
    RReceipt edit = r;
    edit.Prefund1 = 9;
    EXPECT_FALSE(TReceiptBill::Save(edit, m));
    EXPECT_EQ(m, QStringLiteral("操作员li不是单据的编制人sa,不允许修改."));
    EXPECT_DOUBLE_EQ(edit.Prefund1, 9) << "the operator's input stays";
    EXPECT_FALSE(TReceiptBill::Delete(r, m));
    EXPECT_EQ(m, QStringLiteral("操作员li不是单据的编制人sa,不允许删除."));

    // Approved: no change, no delete; only the approver withdraws.
    LoginAs(QStringLiteral("sa"));
    // The first ToggleCheck approves the receipt, setting Checkman and CheckTime. The next one
    // withdraws the approval.
    ASSERT_TRUE(TReceiptBill::ToggleCheck(r));
    EXPECT_EQ(r.Checkman, QStringLiteral("sa"));
    EXPECT_TRUE(r.CheckTime.isValid());
    EXPECT_FALSE(TReceiptBill::Save(edit, m));
    // Only the start of the message is checked, because the rest contains the approval time.
    EXPECT_TRUE(m.startsWith(QStringLiteral("单据已经被用户sa在"))) << m.toStdString();
    EXPECT_FALSE(TReceiptBill::Delete(r, m));
    EXPECT_EQ(m, QStringLiteral("单据已经被其他用户sa审核,不允许删除."));
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from receiptdl")), 1) << "the lines stay with a refused delete";

    // Even with a rights string, li cannot withdraw the approval. This refusal is shown through
    // the prompter rather than returned in m.
    LoginAs(QStringLiteral("li"), QStringLiteral(",57,"));
    // Clearing the shown messages makes Last refer to this call only.
    prompter.ClearShown();
    EXPECT_FALSE(TReceiptBill::ToggleCheck(r));
    EXPECT_TRUE(prompter.Last().contains(QStringLiteral("不能反审核该单据,因为您不是该单据的审核人."))) << prompter.Last().toStdString();
    LoginAs(QStringLiteral("sa"));
    ASSERT_TRUE(TReceiptBill::ToggleCheck(r));
    EXPECT_FALSE(r.CheckTime.isValid());

    // Once the approval is withdrawn, the maker can delete the receipt, and its lines are removed
    // with it.
    ASSERT_TRUE(TReceiptBill::Delete(r, m)) << m.toStdString();
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from receipt")), 0);
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from receiptdl")), 0);
    // The stale copies then fail: Delete reports the record as deleted by another user, and Save
    // reports the bill as deleted.
    EXPECT_FALSE(TReceiptBill::Delete(r, m));
    EXPECT_EQ(m, QStringLiteral("记录已经被其他用户删除."));
    edit.Prefund1 = 1;
    EXPECT_FALSE(TReceiptBill::Save(edit, m));
    EXPECT_EQ(m, QStringLiteral("单据已经被删除."));
}

TEST_P(SettleTest, NeighboursAndLastBill)
{
    int id = -1;
    // With no payments saved, LastId returns false.
    EXPECT_FALSE(TPaymentBill::LastId(id));
    QString m;
    RPayment p[3];
    for (RPayment& x : p) {
        // Three payments on the same date with only an advance of 10 each. Each gets an FK code.
        x = Payment(D(2024, 3, 12), {}, 10);
        ASSERT_TRUE(TPaymentBill::Save(x, m)) << m.toStdString();
        EXPECT_TRUE(x.Code.startsWith(QStringLiteral("FK")));
    }
    ASSERT_TRUE(TPaymentBill::LastId(id));
    EXPECT_EQ(id, p[2].Id);
    // PriorId and NextId give the neighbouring payment's id, and 0 past either end.
    EXPECT_EQ(TPaymentBill::PriorId(p[1]), p[0].Id);
    EXPECT_EQ(TPaymentBill::NextId(p[1]), p[2].Id);
    EXPECT_EQ(TPaymentBill::PriorId(p[0]), 0);
    EXPECT_EQ(TPaymentBill::NextId(p[2]), 0);
}

TEST_P(SettleTest, SettlementsAreNotFrozenByAStockCarry)
{
    // A stock carry that ends after the receipt's date. It blocks neither saving, resaving nor
    // deleting the receipt.
    Db().Execute(QStringLiteral("insert into carry(Id, EndDate) values (1, '2024-06-30')"));
    RReceipt r = Receipt(D(2024, 3, 12), {}, 10);
    QString m;
    ASSERT_TRUE(TReceiptBill::Save(r, m)) << m.toStdString();
    r.Prefund1 = 20;
    ASSERT_TRUE(TReceiptBill::Save(r, m)) << m.toStdString();
    ASSERT_TRUE(TReceiptBill::Delete(r, m)) << m.toStdString();
}

// The receivable example: a sales bill of 1000 with 200 in cash, a receipt settling 300 with a
// discount of 50 and an advance of 100; a refund receipt raises the balance again.
TEST_P(SettleTest, ReceiptsLowerTheClientsBalanceAndRefundsRaiseIt)
{
    const RSale sale = SaleOf1000();
    QString m;
    // The receipt is dated on the sale's day, so the balance computed on that day includes both.
    RReceipt r = Receipt(D(2024, 3, 10), {ReceiptLine(sale, 300, 50)}, 100);
    ASSERT_TRUE(TReceiptBill::Save(r, m)) << m.toStdString();
    TShldinBalanceCalc calc;
    // Prepare takes the date and Compute takes the partner. Due: 1000 - 200 cash - 300 settled -
    // 50 discount = 450. Balance: 450 - 100 advance = 350.
    calc.Prepare(D(2024, 3, 10));
    calc.Compute(1);
    EXPECT_DOUBLE_EQ(calc.AdvanceTotal, 100);
    EXPECT_DOUBLE_EQ(calc.DueTotal, 450);
    EXPECT_DOUBLE_EQ(calc.Balance, 350);

    // A refund of 40 against the same sales bill, with sign -1.
    RReceipt back = Receipt(D(2024, 3, 11), {ReceiptLine(sale, 40)}, 0, 0, -1);
    ASSERT_TRUE(TReceiptBill::Save(back, m)) << m.toStdString();
    EXPECT_EQ(Db().Scalar(QStringLiteral("select Sign from receipt where Id=%1").arg(back.Id)).toInt(), -1);
    EXPECT_DOUBLE_EQ(Db().Scalar(QStringLiteral("select RecFund from receipt where Id=%1").arg(back.Id)).toDouble(), 40)
        << "amounts stay positive; the direction is in Sign";
    calc.Prepare(D(2024, 3, 11));
    calc.Compute(1);
    // The refund raises the balance to 350 + 40 = 390.
    EXPECT_DOUBLE_EQ(calc.Balance, 390);

    // The open balance the pick dialog offers: 1000 - 200 - (300 - 40) - 50.
    TSaleGathering g;
    g.Condition()->PartnerIdFld->SetValue(1);
    // Only bills of partner 1 that still have an open balance are listed.
    g.OnlyOpen(true);
    ASSERT_EQ(g.OpenWhere(), 1);
    // The advance of 100 is not taken off this bill's open balance.
    EXPECT_DOUBLE_EQ(g.BalanceFundFld->AsFloat(), 490);
}

TEST_P(SettleTest, PaymentsLowerTheSuppliersBalance)
{
    const RBuy buy = BuyOf1000();
    QString m;
    // The same figures as the receipt example, so the supplier's balance is also 350.
    RPayment p = Payment(D(2024, 3, 10), {PaymentLine(buy, 300, 50)}, 100);
    ASSERT_TRUE(TPaymentBill::Save(p, m)) << m.toStdString();
    RPayment b;
    b.Id = p.Id;
    ASSERT_TRUE(TPaymentBill::Load(b));
    EXPECT_EQ(b.SupplierName, QStringLiteral("供应商一"));
    EXPECT_DOUBLE_EQ(b.PayFund, 300);
    ASSERT_EQ(b.Lines.size(), 1);
    EXPECT_EQ(b.Lines[0].BuyCode, buy.Code);
    // Loaded lines carry the purchase bill's type name and buyer.
    EXPECT_EQ(b.Lines[0].TypeName, QStringLiteral("进货"));
    EXPECT_EQ(b.Lines[0].Buyman, QStringLiteral("张三"));
    EXPECT_DOUBLE_EQ(b.Lines[0].dlPayFund, 300);
    TShldoutBalanceCalc calc;
    calc.Prepare(D(2024, 3, 10));
    calc.Compute(1);
    EXPECT_DOUBLE_EQ(calc.Balance, 350);
}

TEST_P(SettleTest, HistoryShowsCashAndEverySettlementSigned)
{
    const RSale sale = SaleOf1000();
    QString m;
    RReceipt r1 = Receipt(D(2024, 3, 12), {ReceiptLine(sale, 300, 50)});
    // This refund is dated before r1 but saved after it. The expected rows below list it second,
    // after the sale's cash row and before r1.
    RReceipt r2 = Receipt(D(2024, 3, 11), {ReceiptLine(sale, 20)}, 0, 0, -1);
    ASSERT_TRUE(TReceiptBill::Save(r1, m)) << m.toStdString();
    ASSERT_TRUE(TReceiptBill::Save(r2, m)) << m.toStdString();
    TRecetailSet h;
    // Three rows: the sale's cash of 200 and one row for each settlement line.
    ASSERT_EQ(h.OpenFor(sale.Id), 3);
    TDataSet* ds = h.DataSet();
    struct Row {
        int type;
        QString code;
        double fund;
        double discount;
    };
    // Refund amounts appear negative. Each discount stays on its own row.
    const QVector<Row> want{{1, sale.Code, 200, 0}, {8, r2.Code, -20, 0}, {8, r1.Code, 300, 50}};
    ds->First();
    for (const Row& w : want) {
        EXPECT_EQ(h.BillTypeFld->AsInteger(), w.type);
        EXPECT_EQ(h.BillCodeFld->AsString(), w.code);
        EXPECT_DOUBLE_EQ(h.RecfundFld->AsFloat(), w.fund);
        EXPECT_DOUBLE_EQ(h.DisfundFld->AsFloat(), w.discount);
        ds->Next();
    }

    // The purchase side: no account on the bill, so no cash row.
    const RBuy buy = BuyOf1000();
    RPayment p = Payment(D(2024, 3, 12), {PaymentLine(buy, 100)});
    ASSERT_TRUE(TPaymentBill::Save(p, m)) << m.toStdString();
    TPaycordSet ph;
    ASSERT_EQ(ph.OpenFor(buy.Id), 1);
    // The only row is the payment, with BillId set to the payment's id.
    EXPECT_EQ(ph.BillTypeFld->AsInteger(), 9);
    EXPECT_EQ(ph.BillIdFld->AsInteger(), p.Id);
}

TEST_P(SettleTest, ListTakesBothEndDatesAndWritesNegativeTotalsInWords)
{
    QString m;
    const RSale back = Sell(D(2024, 3, 1), 1, {{1, 1, 30}}, 2);
    // Receipts fall on the first day, the middle and the last day of the period. The middle one
    // settles only the return line of -30, so its total is negative.
    RReceipt r[3] = {Receipt(D(2024, 3, 1), {}, 10), Receipt(D(2024, 3, 15), {ReceiptLine(back, -30)}), Receipt(D(2024, 3, 31), {}, 12.5)};
    for (RReceipt& x : r)
        ASSERT_TRUE(TReceiptBill::Save(x, m)) << m.toStdString();
    RPayment p[2] = {Payment(D(2024, 3, 1), {}, 10), Payment(D(2024, 3, 31), {}, 1)};
    for (RPayment& x : p)
        ASSERT_TRUE(TPaymentBill::Save(x, m)) << m.toStdString();

    TReceiptSet rl;
    TPaymentSet pl;
    // Both list sets share TSettleSet's conditions, so the same date checks run on receipts and on
    // payments.
    for (TSettleSet* set : {static_cast<TSettleSet*>(&rl), static_cast<TSettleSet*>(&pl)}) {
        set->Where()->BizDate1Fld->SetValue(D(2024, 3, 1));
        set->Where()->BizDate2Fld->SetValue(D(2024, 3, 31));
        EXPECT_EQ(set->OpenWhere(), set == &rl ? 3 : 2) << "the first and the last day are part of the period";
        set->Where()->BizDate1Fld->SetValue(D(2024, 3, 2));
        set->Where()->BizDate2Fld->SetValue(D(2024, 3, 30));
        // Narrowing the period by a day at each end leaves only the middle receipt, and no
        // payments at all.
        EXPECT_EQ(set->OpenWhere(), set == &rl ? 1 : 0);
    }
    // Clearing the conditions drops the date range, so only the bill id filters the list.
    rl.Where()->Clear();
    rl.Where()->BillIdFld->SetValue(r[1].Id);
    ASSERT_EQ(rl.OpenWhere(), 1);
    EXPECT_DOUBLE_EQ(rl.TotalFundCalcFld->AsFloat(), -30);
    EXPECT_EQ(rl.TotalFundCnCalcFld->AsString(), QStringLiteral("负叁拾元整"));
    EXPECT_EQ(rl.PartnerNameFld->AsString(), QStringLiteral("客户一"));
    rl.Where()->BillIdFld->SetValue(r[2].Id);
    ASSERT_EQ(rl.OpenWhere(), 1);
    // A total of 12.5 is written as yuan and jiao.
    EXPECT_EQ(rl.TotalFundCnCalcFld->AsString(), QStringLiteral("壹拾贰元伍角"));
}

TEST_P(SettleTest, LineSetKeepsEveryColumn)
{
    TReceiptdlSet set;
    RReceiptdl l;
    l.dlId = 4;
    l.MastId = 2;
    l.SaleId = 7;
    l.SaleCode = QStringLiteral("XS24030001");
    l.SaleDate = D(2024, 3, 1);
    l.SaleType = QStringLiteral("销货");
    l.Saleman = QStringLiteral("张三");
    l.ShldFund = 1000.0;
    l.RecpFund = 200.0;
    l.dlRecFund = 12.34;
    l.dlDisFund = 1.5;
    l.dlNote = QStringLiteral("注");
    // Two identical lines are written and then read back through AsDatas.
    set.SetAsDatas({l, l});
    const RReceiptdls back = set.AsDatas();
    ASSERT_EQ(back.size(), 2);
    EXPECT_EQ(back[1].SaleId, 7);
    EXPECT_EQ(back[1].SaleCode, l.SaleCode);
    EXPECT_EQ(back[1].SaleDate.toDate(), D(2024, 3, 1));
    EXPECT_EQ(back[1].Saleman, l.Saleman);
    EXPECT_DOUBLE_EQ(back[1].ShldFund.toDouble(), 1000);
    EXPECT_DOUBLE_EQ(back[1].dlRecFund, 12.34);
    EXPECT_DOUBLE_EQ(back[1].dlDisFund, 1.5);
    EXPECT_EQ(back[1].dlNote, l.dlNote);
    // DuplicateText gives the same text that Save uses when it refuses a receipt.
    EXPECT_EQ(TReceiptBill::DuplicateText(back), QStringLiteral("\r\n明细第 1 行与第 2 行的记录重复\r\n明细第 2 行与第 1 行的记录重复"));
    // The column for the settled bill's code is read-only, while the settled amount stays
    // editable.
    EXPECT_TRUE(set.TradeCodeFld->ReadOnly);
    EXPECT_FALSE(set.LineFundFld->ReadOnly);
}

// A settled sales or purchase bill keeps existing and keeps its partner until the settlement
// line is removed.
TEST_P(SettleTest, SettledTradeBillsCannotBeDeletedOrMovedToAnotherPartner)
{
    QString m;
    // Sales side.
    RSale sale = SaleOf1000();
    // The receipt settles 300 of the sale, and the payment below settles 300 of the purchase.
    RReceipt r = Receipt(D(2024, 3, 12), {ReceiptLine(sale, 300)});
    ASSERT_TRUE(TReceiptBill::Save(r, m)) << m.toStdString();
    // Purchase side.
    RBuy buy = BuyOf1000();
    RPayment p = Payment(D(2024, 3, 12), {PaymentLine(buy, 300)});
    ASSERT_TRUE(TPaymentBill::Save(p, m)) << m.toStdString();

    struct Case {
        const char* name;
        std::function<bool(QString&)> act;
        QString message;
    };
    // Each message names both the trade bill and the settlement that refers to it.
    const QVector<Case> cases{
        {"delete a settled sales bill", [&](QString& msg) { return TSaleBill::Delete(sale, msg); },
         QStringLiteral("销货单%1已经由收款单%2结算,不允许删除.\r\n请先在收款单中删除这张销货单的结算明细.").arg(sale.Code, r.Code)},
        {"move a settled sales bill to another client",
         [&](QString& msg) {
             RSale s = sale;
             s.ClientId = 2;
             return TSaleBill::Save(s, msg);
         },
         QStringLiteral("销货单%1已经由收款单%2结算,不允许更改客户.\r\n请先在收款单中删除这张销货单的结算明细.").arg(sale.Code, r.Code)},
        {"delete a paid purchase bill", [&](QString& msg) { return TBuyBill::Delete(buy, msg); },
         QStringLiteral("进货单%1已经由付款单%2结算,不允许删除.\r\n请先在付款单中删除这张进货单的结算明细.").arg(buy.Code, p.Code)},
        {"move a paid purchase bill to another supplier",
         [&](QString& msg) {
             RBuy b = buy;
             b.SupplierId = 2;
             return TBuyBill::Save(b, msg);
         },
         QStringLiteral("进货单%1已经由付款单%2结算,不允许更改供货商.\r\n请先在付款单中删除这张进货单的结算明细.").arg(buy.Code, p.Code)},
    };
    for (const Case& c : cases) {
        QString msg;
        EXPECT_FALSE(c.act(msg)) << c.name;
        EXPECT_EQ(msg, c.message) << c.name;
    }
    // After the refusals, both bills still belong to partner 1, and the sale's line still exists.
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from sale where ClientId=1")), 1);
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from saledl")), 1);
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from buy where ClientId=1")), 1);

    // Other changes of a settled bill are fine.
    sale.Note = QStringLiteral("改备注");
    ASSERT_TRUE(TSaleBill::Save(sale, m)) << m.toStdString();
    buy.Note = QStringLiteral("改备注");
    ASSERT_TRUE(TBuyBill::Save(buy, m)) << m.toStdString();

    // Once the settlement lines are gone, so is the refusal.
    r.Lines.clear();
    ASSERT_TRUE(TReceiptBill::Save(r, m)) << m.toStdString();
    ASSERT_TRUE(TSaleBill::Delete(sale, m)) << m.toStdString();
    ASSERT_TRUE(TPaymentBill::Delete(p, m)) << m.toStdString();
    ASSERT_TRUE(TBuyBill::Delete(buy, m)) << m.toStdString();
}

INSTANTIATE_DB_TEST(SettleTest);
