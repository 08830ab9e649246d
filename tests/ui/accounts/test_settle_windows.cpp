// The receipt and payment windows on both engines: opened from the façade, bills picked from
// the open sales or purchase bills, saved, approved and printed; the required items, the list
// behind 查找, the settlement history and the sales window's refusal to delete a settled bill.
#include "../bills/BillWindowFixture.h"
#include "Shots.h"

#include "accounts/SettleBill.h"
#include "purchase/BuyBill.h"
#include "reports/DefaultTemplates.h"
#include "reports/Rep.h"
#include "sales/SaleBill.h"
#include "ui/accounts/SettleBillFrm.h"
#include "ui/core/Mall.h"
#include "ui/reports/QdDBGrid.h"
#include "ui/reports/RepPreviewFrm.h"
#include "ui/sales/SaleBillFrm.h"

#include <QComboBox>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// A picture at the size given (SaveShot would shrink the window to its size hint).
void ShotAt(QWidget* w, int width, int height, const QString& name)
{
    w->show();
    w->resize(width, height);
    // Events are processed after the resize so the layout settles at the requested size before the
    // grab.
    QApplication::processEvents();
    w->grab().save(QDir(ShotsDirectory()).filePath(name + QStringLiteral(".png")));
}

// Returns the first visible match in top-level order, or null. Unlike a search for the newest
// window, with two visible windows of one type this picks whichever is listed first.
template <class W>
W* FindWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<W*>(w); f && f->isVisible())
            return f;
    return nullptr;
}

class SettleWindows : public BillWindowTest {
protected:
    void SetUp() override
    {
        BillWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        m_print = PrintJobHook();
        // The book flag is ignored. Each print appends its group, adds the u_Company variable,
        // swaps in the default template and exports through the preview window. The PDF path is
        // fixed, so each print overwrites the last, and PdfText holds only the latest print's
        // text. PdfText stays empty when pdftotext is absent.
        PrintJobHook() = [this](TRep& job, int group, bool) {
            Printed.append(group);
            job.AddVariable(QStringLiteral("u_Company"), QStringLiteral("岚舟商贸有限公司"));
            job.Report() = DefaultTemplate(group);
            TRepPreviewFrm preview(job.Render(), QStringLiteral("单据"), nullptr);
            PdfOk = preview.ExportPdfTo(m_dir.filePath(QStringLiteral("bill.pdf")));
            if (!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) {
                QProcess p;
                p.start(QStringLiteral("pdftotext"), {m_dir.filePath(QStringLiteral("bill.pdf")), QStringLiteral("-")});
                p.waitForFinished(30000);
                PdfText = QString::fromUtf8(p.readAllStandardOutput());
            }
        };
        m_finder = SettleFinderRunner();
        // Client 1 gets two open sales bills: 500 with 100 paid in cash (400 open) and 300. Client
        // 2 gets one of 800. The pick-list counts of 3 and 2 in the tests rest on this split.
        Sales[0] = Sale(1, 500, 100);
        Sales[1] = Sale(1, 300, 0);
        Sales[2] = Sale(2, 800, 0);
        Buys[0] = Buy(1, 700);
    }
    void TearDown() override
    {
        // Windows own their dialogs: deleting one may delete others of the list.
        QList<QPointer<QWidget>> windows;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<TSettleBillFrm*>(w) || qobject_cast<TSaleBillFrm*>(w) || qobject_cast<TSettleHistoryFrm*>(w))
                windows << w;
        for (const QPointer<QWidget>& w : windows)
            if (w) {
                w->hide();
                delete w.data();
            }
        // The hooks are restored only after the windows are gone, so no window is left able to
        // print through the lambda that captures this fixture.
        PrintJobHook() = m_print;
        SettleFinderRunner() = m_finder;
        BillWindowTest::TearDown();
    }
    // Saves through TSaleBill::Save, dated 40 days back. A bank account is set only when cash was
    // paid. A failed save records a nonfatal failure but still returns the record.
    RSale Sale(int client, double amount, double cash)
    {
        RSale s;
        s.BizDate = QDate::currentDate().addDays(-40);
        s.HouseId = 1;
        s.ClientId = client;
        s.SalemanId = 1;
        s.TypeId = 1;
        s.ShldFund1 = amount;
        s.RecpFund1 = cash;
        s.RecpBankId = cash > 0 ? 1 : 0;
        TSaleBill::ApplyRate(s, 1);
        QString m;
        EXPECT_TRUE(TSaleBill::Save(s, m)) << m.toStdString();
        return s;
    }
    // One line of quantity 1 at the given price, so the line amount and the header amount are
    // equal. The bill is dated 20 days back.
    RBuy Buy(int supplier, double amount)
    {
        RBuy b;
        b.BizDate = QDate::currentDate().addDays(-20);
        b.HouseId = 1;
        b.SupplierId = supplier;
        b.BuymanId = 1;
        b.TypeId = 1;
        RBuydl d;
        d.WareId = 1;
        d.Qty = 1;
        d.Price1 = amount;
        d.Fund1 = amount;
        b.Lines << d;
        b.ShldFund1 = amount;
        TBuyBill::ApplyRate(b, 1);
        QString m;
        EXPECT_TRUE(TBuyBill::Save(b, m)) << m.toStdString();
        return b;
    }
    // Picks the open bill with this code in the window's pick dialog.
    static bool Pick(TSettleBillFrm* f, const QString& code)
    {
        TSettlePickFrm* p = f->PickDialog();
        if (!p || !p->Gathering()->DataSet()->Locate(QStringLiteral("Code"), code))
            return false;
        p->PickButton()->click();
        return true;
    }
    int Rows(const QString& sql) { return Db().Scalar(sql).toInt(); }

    RSale Sales[3];
    RBuy Buys[1];
    QList<int> Printed;
    bool PdfOk = false;
    QString PdfText;

private:
    QTemporaryDir m_dir;
    TPrintJobHook m_print;
    std::function<bool(TSettleFinderFrm&)> m_finder;
};

} // namespace

TEST_P(SettleWindows, AReceiptIsPickedSavedApprovedAndPrinted)
{
    // No receipt yet: the façade opens a new one.
    Mall().OpenReceiptBill(nullptr, 0);
    auto* f = FindWindow<TReceiptBillFrm>();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Mode(), TBillMode::New);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("收款单 - 新建"));
    EXPECT_FALSE(f->KeywordEdit()->isVisible()) << "bills are picked, not typed";
    EXPECT_EQ(f->ActAddLine->text(), QStringLiteral("选择单据"));

    // Saving without the required items names them.
    prompter.ClearShown();
    EXPECT_FALSE(f->Save());
    EXPECT_EQ(prompter.Last(), QStringLiteral("\r\n必须填写以下项目: 单位, 帐户, 经手人"));
    EXPECT_EQ(f->Mode(), TBillMode::New);

    // Picking before a client is chosen lists every client's open bills and takes the bill's client.
    f->AddLine();
    ASSERT_NE(f->PickDialog(), nullptr);
    EXPECT_EQ(f->PickDialog()->Gathering()->DataSet()->RecordCount(), 3);
    ASSERT_TRUE(Pick(f, Sales[0].Code));
    EXPECT_EQ(f->PartnerBox()->SelectedId(), 1);
    EXPECT_DOUBLE_EQ(f->LineSet().LineFundFld->AsFloat(), 400) << "the whole open rest: 500 - 100 in cash";
    // With the client chosen only its bills are offered; a bill already there is refused.
    f->AddLine();
    EXPECT_EQ(f->PickDialog()->Gathering()->DataSet()->RecordCount(), 2);
    prompter.ClearShown();
    // Pick still returns true because the click happened. The refusal shows only as the prompt,
    // and the line count stays 1.
    EXPECT_TRUE(Pick(f, Sales[0].Code));
    EXPECT_EQ(prompter.Last(), QStringLiteral("\r\n所添加的结算单据已存在!\t"));
    EXPECT_EQ(f->Lines()->RecordCount(), 1);
    ASSERT_TRUE(Pick(f, Sales[1].Code));
    EXPECT_EQ(f->Lines()->RecordCount(), 2);
    // A keyword narrows the list.
    f->PickDialog()->KeywordEdit()->setText(Sales[1].Code);
    EXPECT_EQ(f->PickDialog()->Gathering()->DataSet()->RecordCount(), 1);
    f->PickDialog()->close();

    // A partial settlement with a discount, an advance; the total follows.
    TypeCell(f->Grid(), 1, QStringLiteral("dlRecFund"), QStringLiteral("250"));
    TypeCell(f->Grid(), 1, QStringLiteral("dlDisFund"), QStringLiteral("20"));
    f->PrefundEdit()->setText(QStringLiteral("50"));
    EXPECT_EQ(f->TotalEdit()->text(), QStringLiteral("700.00")) << "400 + 250 + 50; the discount is not in the total";
    f->BankBox()->ChooseById(1);
    f->HandmanBox()->ChooseById(2);
    ASSERT_TRUE(f->Save()) << prompter.Last().toStdString();
    EXPECT_EQ(f->Mode(), TBillMode::Browse);
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from receiptdl")), 2);
    // RecFund is the lines' received sum, 400 + 250 = 650. The discount and the prefund are stored
    // in their own columns.
    EXPECT_DOUBLE_EQ(Db().Scalar(QStringLiteral("select RecFund from receipt")).toDouble(), 650);
    EXPECT_DOUBLE_EQ(Db().Scalar(QStringLiteral("select DisFund from receipt")).toDouble(), 20);
    EXPECT_DOUBLE_EQ(Db().Scalar(QStringLiteral("select Prefund from receipt")).toDouble(), 50);
    EXPECT_EQ(Db().Scalar(QStringLiteral("select Sign from receipt")).toInt(), 1);
    const QString code = Db().Scalar(QStringLiteral("select Code from receipt")).toString();
    EXPECT_TRUE(f->CodeLabel()->text().contains(code));

    // Settled bills drop out of the pick list: the first fully, the second has 30 left.
    f->AddLine();
    EXPECT_EQ(f->PickDialog()->Gathering()->DataSet()->RecordCount(), 1);
    EXPECT_DOUBLE_EQ(f->PickDialog()->Gathering()->BalanceFundFld->AsFloat(), 30);
    f->PickDialog()->close();

    // Approved: locked; printed through group 13 with its lines.
    f->Approve();
    EXPECT_EQ(f->Mode(), TBillMode::Checked);
    // Approval disables saving and adding lines, and the database records a CheckTime.
    EXPECT_FALSE(f->ActSave->isEnabled());
    EXPECT_FALSE(f->ActAddLine->isEnabled());
    EXPECT_FALSE(Db().Scalar(QStringLiteral("select CheckTime from receipt")).isNull());
    f->Print();
    // This is the only print so far, so the list must hold exactly group 13.
    EXPECT_EQ(Printed, QList<int>{13});
    EXPECT_TRUE(PdfOk);
    if (!PdfText.isEmpty()) {
        EXPECT_TRUE(PdfText.contains(code)) << PdfText.toStdString();
        EXPECT_TRUE(PdfText.contains(Sales[1].Code)) << PdfText.toStdString();
        EXPECT_TRUE(PdfText.contains(QStringLiteral("北城商行"))) << PdfText.toStdString();
    }
    f->Withdraw();
    EXPECT_EQ(f->Mode(), TBillMode::Browse);
}

TEST_P(SettleWindows, ARefundAndAChangeAreSavedOverTheLoadedBill)
{
    // The receipt is saved directly through TReceiptBill::Save, outside any window, with one 100
    // line against Sales[0].
    RReceipt r;
    r.BizDate = QDate::currentDate();
    r.ClientId = 1;
    r.BankId = 1;
    r.HandmanId = 1;
    RReceiptdl l;
    l.SaleId = Sales[0].Id;
    l.SaleCode = Sales[0].Code;
    l.dlRecFund = 100;
    r.Lines << l;
    QString m;
    ASSERT_TRUE(TReceiptBill::Save(r, m)) << m.toStdString();

    Mall().ShowBill(BillKind::Receipt, nullptr, r.Id);
    auto* f = FindWindow<TReceiptBillFrm>();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Mode(), TBillMode::Browse);
    EXPECT_EQ(f->Lines()->RecordCount(), 1);
    EXPECT_EQ(f->TotalEdit()->text(), QStringLiteral("100.00"));
    // Any edit turns browse into change; direction 退回 stores Sign -1 with positive amounts.
    f->DirectionBox()->setCurrentIndex(1);
    // setCurrentIndex does not emit activated, so the signal is sent by hand to make the window
    // leave Browse.
    Q_EMIT f->DirectionBox()->activated(1);
    EXPECT_EQ(f->Mode(), TBillMode::Edit);
    f->OtherEdit()->setText(QStringLiteral("5"));
    ASSERT_TRUE(f->Save()) << prompter.Last().toStdString();
    // The count is still 1 after saving, so the save updated the loaded receipt instead of
    // inserting a new one.
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from receipt")), 1);
    EXPECT_EQ(Db().Scalar(QStringLiteral("select Sign from receipt")).toInt(), -1);
    EXPECT_DOUBLE_EQ(Db().Scalar(QStringLiteral("select OtherFund from receipt")).toDouble(), 5);

    // Another operator's change is refused by the database and the input stays.
    LoginAs(QStringLiteral("li"), QStringLiteral(",25,57,"));
    f->NoteEdit()->setText(QStringLiteral("改"));
    // setText does not emit textEdited, so it is sent by hand for the window to register an edit.
    Q_EMIT f->NoteEdit()->textEdited(QStringLiteral("改"));
    prompter.ClearShown();
    EXPECT_FALSE(f->Save());
    EXPECT_TRUE(prompter.Last().contains(QStringLiteral("操作员li不是单据的编制人sa,不允许修改."))) << prompter.Last().toStdString();
    EXPECT_EQ(f->Mode(), TBillMode::Edit);
    EXPECT_EQ(f->NoteEdit()->text(), QStringLiteral("改"));
}

TEST_P(SettleWindows, APaymentIsFoundThroughItsFinderAndPrinted)
{
    // Two payments, each with only a 10 prefund, are saved in order. p[1] is the later one.
    RPayment p[2];
    for (RPayment& x : p) {
        x.BizDate = QDate::currentDate();
        x.SupplierId = 1;
        x.BankId = 1;
        x.HandmanId = 1;
        x.Prefund1 = 10;
        QString m;
        ASSERT_TRUE(TPaymentBill::Save(x, m)) << m.toStdString();
    }
    // With -1 as the Id, the window is expected to show the later payment, p[1].
    Mall().OpenPaymentBill(nullptr, -1);
    auto* f = FindWindow<TPaymentBillFrm>();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->ShownStamp().Id, p[1].Id) << "the latest payment";
    EXPECT_EQ(f->windowTitle(), QStringLiteral("付款单 - 浏览"));

    // The finder opens on this month, with the begin date set; opening the first row.
    SettleFinderRunner() = [](TSettleFinderFrm& finder) {
        EXPECT_EQ(finder.windowTitle(), QStringLiteral("查找"));
        EXPECT_EQ(finder.BeginDate()->AsDate(), FirstDayOfMonth());
        EXPECT_FALSE(finder.EndDate()->AsDate().isValid());
        EXPECT_EQ(finder.List()->DataSet()->RecordCount(), 2);
        finder.List()->DataSet()->First();
        finder.OkButton()->click();
        return finder.result() == QDialog::Accepted;
    };
    f->Find();
    EXPECT_EQ(f->ShownStamp().Id, p[0].Id);
    // Prior and Next step through the finder's list: Prior at its top stays on p[0], and Next
    // moves to p[1].
    f->Prior();
    EXPECT_EQ(f->ShownStamp().Id, p[0].Id) << "at the list's top the first bill stays";
    f->Next();
    EXPECT_EQ(f->ShownStamp().Id, p[1].Id);

    // A purchase bill picked and paid.
    f->New();
    f->PartnerBox()->ChooseById(1);
    f->BankBox()->ChooseById(1);
    f->HandmanBox()->ChooseById(1);
    f->AddLine();
    ASSERT_TRUE(Pick(f, Buys[0].Code));
    f->PickDialog()->close();
    ASSERT_TRUE(f->Save()) << prompter.Last().toStdString();
    // The picked line is the whole 700 of the purchase bill, so PayFund is 700.
    EXPECT_DOUBLE_EQ(Db().Scalar(QStringLiteral("select PayFund from payment where Id=%1").arg(f->ShownStamp().Id)).toDouble(), 700);
    f->Print();
    // The earlier steps of this test printed nothing, so only the payment's group 5 is expected.
    EXPECT_EQ(Printed, QList<int>{5});
    EXPECT_TRUE(PdfOk);
    if (!PdfText.isEmpty())
        EXPECT_TRUE(PdfText.contains(Buys[0].Code)) << PdfText.toStdString();

    // The purchase bill is now paid: deleting it is refused with the payment named.
    QString m;
    // Delete returns false and puts into m a message naming the payment that settled the bill.
    EXPECT_FALSE(TBuyBill::Delete(Buys[0], m));
    EXPECT_TRUE(m.contains(f->ShownStamp().Code)) << m.toStdString();
}

TEST_P(SettleWindows, HistoryFromTheSalesWindowAndTheSettledBillIsNotDeleted)
{
    // Sales[0] had 100 paid on the bill. This receipt adds 150 with a 10 discount, so 250 is
    // received and 500 − 250 − 10 = 240 remains open.
    RReceipt r;
    r.BizDate = QDate::currentDate();
    r.ClientId = 1;
    r.BankId = 1;
    r.HandmanId = 1;
    RReceiptdl l;
    l.SaleId = Sales[0].Id;
    l.SaleCode = Sales[0].Code;
    l.dlRecFund = 150;
    l.dlDisFund = 10;
    r.Lines << l;
    QString m;
    ASSERT_TRUE(TReceiptBill::Save(r, m)) << m.toStdString();

    Mall().ShowReceiptHistory(nullptr, Sales[0].Id);
    auto* h = FindWindow<TSettleHistoryFrm>();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->windowTitle(), QStringLiteral("收款过程"));
    EXPECT_EQ(h->HeadValue(QStringLiteral("客户名称:")), QStringLiteral("北城商行"));
    EXPECT_EQ(h->HeadValue(QStringLiteral("本单应收:")), QStringLiteral("500.00"));
    EXPECT_EQ(h->HeadValue(QStringLiteral("本单已收:")), QStringLiteral("250.00"));
    EXPECT_EQ(h->HeadValue(QStringLiteral("本单未收:")), QStringLiteral("240.00"));
    EXPECT_EQ(h->History()->DataSet()->RecordCount(), 2) << "the cash on the bill and the receipt";
    // The last history row is the receipt, and OpenCurrent shows it in a receipt window.
    h->History()->DataSet()->Last();
    h->OpenCurrent();
    auto* f = FindWindow<TReceiptBillFrm>();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->ShownStamp().Id, r.Id);

    // The sales window cannot delete the settled bill and says which receipt holds it.
    Mall().OpenSaleBill(nullptr, Sales[0].Id);
    auto* s = FindWindow<TSaleBillFrm>();
    ASSERT_NE(s, nullptr);
    prompter.ClearShown();
    // A queued true answers the deletion question. The refusal must come from the settlement
    // check, not from the operator declining.
    prompter.Answers.enqueue(true);
    s->Drop();
    EXPECT_TRUE(prompter.Last().contains(QStringLiteral("已经由收款单%1结算,不允许删除").arg(r.Code))) << prompter.Last().toStdString();
    EXPECT_EQ(s->Mode(), TBillMode::Browse);
    // All three sales bills from SetUp remain.
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from sale")), 3);
}

TEST_P(SettleWindows, Screenshots)
{
    Mall().OpenReceiptBill(nullptr, 0);
    auto* f = FindWindow<TReceiptBillFrm>();
    ASSERT_NE(f, nullptr);
    f->resize(1280, 800);
    f->AddLine();
    ASSERT_TRUE(Pick(f, Sales[0].Code));
    ASSERT_TRUE(Pick(f, Sales[1].Code));
    ShotAt(f->PickDialog(), 1000, 420, QStringLiteral("receipt_pick"));
    f->PickDialog()->close();
    f->PrefundEdit()->setText(QStringLiteral("50"));
    f->BankBox()->ChooseById(1);
    f->HandmanBox()->ChooseById(1);
    ASSERT_TRUE(f->Save()) << prompter.Last().toStdString();
    ShotAt(f, 1280, 800, QStringLiteral("receipt_bill_browse"));
    Mall().ShowReceiptHistory(nullptr, Sales[0].Id);
    auto* h = FindWindow<TSettleHistoryFrm>();
    ASSERT_NE(h, nullptr);
    ShotAt(h, 900, 440, QStringLiteral("receipt_history"));
    // No payment exists in this test, so Id 0 opens a new payment window.
    Mall().OpenPaymentBill(nullptr, 0);
    auto* p = FindWindow<TPaymentBillFrm>();
    ASSERT_NE(p, nullptr);
    ShotAt(p, 1280, 800, QStringLiteral("payment_bill_new"));
    // The runner only takes the shot and returns false, so Find opens no bill.
    SettleFinderRunner() = [](TSettleFinderFrm& finder) {
        ShotAt(&finder, 1000, 500, QStringLiteral("receipt_open"));
        return false;
    };
    f->Find();
}

INSTANTIATE_DB_TEST(SettleWindows);
