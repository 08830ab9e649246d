// The income, expense and transfer windows, the account book, the balance table and the
// expense query, opened from the façade as the menus open them.
#include "../bills/BillWindowFixture.h"
#include "Shots.h"

#include "data/Errors.h"
#include "finance/BankFund.h"
#include "finance/FnBills.h"
#include "reports/DefaultTemplates.h"
#include "reports/Rep.h"
#include "reports/ReportRender.h"
#include "ui/core/Mall.h"
#include "ui/finance/BankBookFrm.h"
#include "ui/finance/FinanceUi.h"
#include "ui/finance/FnBillFrm.h"
#include "ui/finance/OutlayListFrm.h"
#include "ui/reports/QdDBGrid.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {
struct TPrinted {
    int Group = -1;
    bool Book = false;
    int Rows = -1;
    int Sets = 0;
    QMap<QString, QString> Variables;
    qint64 PdfSize = 0;
};

class MoneyWindows : public BillWindowTest {
protected:
    void SetUp() override
    {
        BillWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        // Account 2 starts at 1000. The book test later expects 790 from it: 1000 less the 250
        // expense plus the 40 transferred in.
        Db().Execute(QStringLiteral("insert into fn_bank(Id, Name, Balance) values (2, '工商银行', 1000)"));
        Db().Execute(QStringLiteral("insert into fn_income_item(Id, Name) values (1, '利息收入')"));
        Db().Execute(QStringLiteral("insert into fn_outlay_item(Id, Name) values (1, '房租')"));
        Db().Execute(QStringLiteral("insert into fn_outlay_item(Id, Name) values (2, '水电费')"));
        // The previous hook is kept so TearDown can put it back; later tests still see the hook
        // they had before this fixture.
        m_hook = PrintJobHook();
        // Only the last job is recorded. Each print replaces everything the tests read from
        // `printed`.
        PrintJobHook() = [this](TRep& job, int group, bool book) {
            // Resetting first keeps a field set by an earlier job from surviving into a job that
            // does not set it.
            printed = TPrinted();
            printed.Group = group;
            printed.Book = book;
            // Only the names d0 and d1 are probed, so Sets lies between 0 and 2.
            for (const QString& n : {QStringLiteral("d0"), QStringLiteral("d1")})
                if (job.Data().FindDataSet(n))
                    ++printed.Sets;
            // Rows stays -1 when the job has no d0.
            if (TDataSet* d0 = job.Data().FindDataSet(QStringLiteral("d0")))
                printed.Rows = d0->RecordCount();
            // Names and values are paired by position in the two lists.
            for (int i = 0; i < job.VariableNames().size(); ++i)
                printed.Variables.insert(job.VariableNames()[i], job.VariableValues()[i]);
            // The group's own template, rendered to PDF as the preview would export it.
            QTemporaryDir dir;
            const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
            QString error;
            // When the export fails, PdfSize stays 0 and every "greater than 1000" check in the
            // tests fails.
            if (ExportPdf(RenderReport(DefaultTemplate(group), job.Data()), pdf, QString(), &error))
                printed.PdfSize = QFileInfo(pdf).size();
        };
        // The finder runner is only saved here. Tests that replace it get the old one back in
        // TearDown.
        m_runner = FnFinderRunner();
    }
    void TearDown() override
    {
        PrintJobHook() = m_hook;
        FnFinderRunner() = m_runner;
        // The windows are collected as QPointers first. Deleting one window can take others with
        // it; their pointers then read null and are skipped instead of being deleted twice.
        QList<QPointer<QWidget>> windows;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<TBillFrm*>(w) || qobject_cast<TWinFrm*>(w))
                windows << w;
        for (const QPointer<QWidget>& w : windows)
            if (w) {
                // Delete-on-close is switched off before hiding, so this explicit delete is the
                // only thing that frees the window.
                w->setAttribute(Qt::WA_DeleteOnClose, false);
                w->hide();
                delete w.data();
            }
        BillWindowTest::TearDown();
    }

    // Returns the last visible top-level window of type T, or nullptr. Hidden windows are skipped,
    // so a window closed earlier in a test is not picked up again.
    template <class T>
    static T* Open()
    {
        T* found = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<T*>(w); f && f->isVisible())
                found = f;
        return found;
    }
    // Lists the titles of visible columns only, in column order. This lets tests check that
    // internal columns stay hidden.
    static QStringList Titles(const TqdDBGrid* g)
    {
        QStringList out;
        for (int i = 0; i < g->ColumnCount(); ++i)
            if (g->Column(i)->Visible())
                out << g->Column(i)->Title();
        return out;
    }
    // Pending events are processed before grabbing so the new size has been laid out. The PNG goes
    // to the shots directory under the given name.
    static void Shot(QWidget* w, const QString& name, QSize size = QSize(1280, 800))
    {
        w->show();
        w->resize(size);
        QApplication::processEvents();
        w->grab().save(QDir(ShotsDirectory()).filePath(name + QStringLiteral(".png")));
    }

    TPrinted printed;

private:
    TPrintJobHook m_hook;
    std::function<bool(TFnBillFinderFrm&)> m_runner;
};
} // namespace

TEST_P(MoneyWindows, IncomeAndExpenseWindowsSaveApproveCopyAndPrint)
{
    // Each entry gives how the menu opens the window, the expected title, the table the bill lands
    // in, the code prefix and the print group.
    struct {
        const char* name;
        std::function<void()> open;
        QString title, table, prefix;
        int group;
    } const kinds[] = {
        {"income", [] { Mall().OpenIncomeBill(nullptr, 0); }, QStringLiteral("其他收入"), QStringLiteral("fn_income"), QStringLiteral("SL"), 32},
        {"expense", [] { Mall().OpenOutlayBill(nullptr, 0); }, QStringLiteral("费用开支"), QStringLiteral("fn_outlay"), QStringLiteral("FY"), 33},
    };
    for (const auto& k : kinds) {
        // Failures inside the loop are tagged with the kind's name.
        SCOPED_TRACE(k.name);
        k.open();
        TFnBillFrm* f = Open<TFnBillFrm>();
        ASSERT_TRUE(f);
        // An empty table starts the first bill.
        EXPECT_EQ(f->windowTitle(), k.title + QStringLiteral(" - 新建"));
        EXPECT_EQ(f->DateBox()->AsDate(), Db().ServerNow().date());
        EXPECT_FALSE(f->Grid()->isVisible()) << "a bill without lines shows no line grid";

        // Missing items are named in order; nothing is saved and the typed amount stays.
        f->FundEdit()->setText(QStringLiteral("120.5"));
        // All three required fields are missing, and the prompt lists them in that order after a
        // leading CRLF.
        EXPECT_FALSE(f->Save());
        EXPECT_EQ(prompter.Last(), QStringLiteral("\r\n必须填写以下项目: 项目, 帐户, 经手人"));
        EXPECT_EQ(f->MissingItems().size(), 3);
        f->ItemBox()->ChooseById(1);
        f->BankBox()->ChooseById(1);
        EXPECT_FALSE(f->Save());
        EXPECT_EQ(prompter.Last(), QStringLiteral("\r\n必须填写以下项目: 经手人"));
        f->HandmanBox()->ChooseById(2);
        // A text that is no number keeps the window as it was.
        f->FundEdit()->setText(QStringLiteral("12x"));
        // An amount that does not parse throws EqdError instead of returning false. The next lines
        // check that no row was written, the mode is still New and the typed text is kept.
        EXPECT_THROW(f->Save(), EqdError);
        EXPECT_EQ(Db().Scalar(QStringLiteral("select count(*) from %1").arg(k.table)).toInt(), 0);
        EXPECT_EQ(f->Mode(), TBillMode::New);
        EXPECT_EQ(f->FundEdit()->text(), QStringLiteral("12x"));
        f->FundEdit()->setText(QStringLiteral("120.5"));
        // The first successful save moves the window from New to Browse.
        ASSERT_TRUE(f->Save());
        EXPECT_EQ(f->Mode(), TBillMode::Browse);
        const RFnBill saved = f->Current();
        EXPECT_TRUE(saved.Code.startsWith(k.prefix));
        // A ClientId of 0 in the record is stored as NULL in the table, as the next check shows.
        EXPECT_EQ(saved.ClientId, 0);
        EXPECT_DOUBLE_EQ(Db().Scalar(QStringLiteral("select Fund from %1 where Id=%2").arg(k.table).arg(saved.Id)).toDouble(), 120.5);
        EXPECT_TRUE(Db().Scalar(QStringLiteral("select ClientId from %1 where Id=%2").arg(k.table).arg(saved.Id)).isNull());
        Shot(f, QStringLiteral("money-%1-browse").arg(QLatin1String(k.name)), f->sizeHint());

        // Changing a field turns 浏览 into 修改; saving keeps the code.
        f->ClientBox()->ChooseById(1);
        EXPECT_EQ(f->Mode(), TBillMode::Edit);
        ASSERT_TRUE(f->Save());
        EXPECT_EQ(f->Current().Code, saved.Code);
        EXPECT_EQ(Db().Scalar(QStringLiteral("select ClientId from %1").arg(k.table)).toInt(), 1);

        // Approved: read-only; printed through its group with the list row as d0.
        f->Approve();
        EXPECT_EQ(f->Mode(), TBillMode::Checked);
        EXPECT_FALSE(f->FundEdit()->isEnabled());
        EXPECT_FALSE(f->ActDrop->isEnabled());
        // The approved bill prints through its kind's group with d0 holding the single bill row.
        f->Print();
        EXPECT_EQ(printed.Group, k.group);
        EXPECT_EQ(printed.Rows, 1);
        EXPECT_GT(printed.PdfSize, 1000);

        // A copy of the approved bill saves as a new unapproved bill with a new code.
        f->Copy();
        EXPECT_EQ(f->Mode(), TBillMode::New);
        ASSERT_TRUE(f->Save());
        EXPECT_NE(f->Current().Id, saved.Id);
        EXPECT_NE(f->Current().Code, saved.Code);
        EXPECT_FALSE(f->Current().CheckTime.isValid());
        EXPECT_EQ(f->Mode(), TBillMode::Browse);
        EXPECT_EQ(Db().Scalar(QStringLiteral("select count(*) from %1 where CheckTime is null").arg(k.table)).toInt(), 1);

        // Another operator may not delete it.
        LoginAs(QStringLiteral("op"));
        f->Drop();
        EXPECT_TRUE(prompter.Last().contains(QStringLiteral("不允许删除")));
        LoginAs(QStringLiteral("sa"));
        prompter.Answers.enqueue(true);
        f->Drop();
        EXPECT_EQ(f->Mode(), TBillMode::Closed);
        EXPECT_EQ(Db().Scalar(QStringLiteral("select count(*) from %1").arg(k.table)).toInt(), 1);
        // Closing hides the window, so the next kind's Open finds only its own window.
        f->close();
    }
}

TEST_P(MoneyWindows, FinderOpensABillAndPriorNextWalkItsList)
{
    QString msg;
    // Three expense bills, all dated on the first of this month, are saved in order. The test then
    // expects their ids to be 1, 2 and 3.
    for (int day : {3, 4, 5}) {
        RFnBill b;
        // addDays(1 - day) lands on the first of the month; on the 17th, for example, it adds -16.
        b.BizDate = QDate::currentDate().addDays(1 - QDate::currentDate().day());
        b.ItemId = 1;
        b.BankId = 1;
        b.HandmanId = 1;
        b.Fund1 = day;
        ASSERT_TRUE(TOutlayBill::Save(b, msg));
    }
    Mall().OpenOutlayBill(nullptr, 0);
    TFnBillFrm* f = Open<TFnBillFrm>();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->Current().Id, 3) << "opens on the latest bill";
    int listed = 0;
    // The runner stands in for the modal finder. It records how many rows the finder listed, moves
    // to the first row and opens that bill in the window.
    FnFinderRunner() = [&listed](TFnBillFinderFrm& finder) {
        listed = finder.List()->RecordCount();
        Shot(&finder, QStringLiteral("money-finder"), finder.size());
        finder.List()->First();
        return finder.OpenCurrent();
    };
    f->Find();
    EXPECT_EQ(listed, 3) << "the finder opens on this month's bills";
    EXPECT_EQ(f->Current().Id, 1);
    // Prior on the first row leaves the window where it is. Two Next calls from id 1 reach id 3.
    f->Prior();
    EXPECT_EQ(f->Current().Id, 1) << "stays on the first row";
    f->Next();
    f->Next();
    EXPECT_EQ(f->Current().Id, 3);
}

TEST_P(MoneyWindows, TransferWindowCopiesTheAmountAndMovesBothAccounts)
{
    Mall().OpenBnkTransferBill(nullptr, 0);
    TBnkTransferBillFrm* f = Open<TBnkTransferBillFrm>();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("存取款单 - 新建"));
    EXPECT_FALSE(f->ExchangeBox()->isVisible()) << "no exchange without several currencies";
    // With nothing chosen, all three required fields are named.
    EXPECT_FALSE(f->Save());
    EXPECT_EQ(prompter.Last(), QStringLiteral("\r\n必须填写以下项目: 存入帐户, 支出帐户, 经手人"));
    f->OutFundEdit()->setText(QStringLiteral("300"));
    // QLineEdit::setText does not emit textEdited, so the signal is emitted by hand to trigger
    // copying the amount into the incoming field.
    Q_EMIT f->OutFundEdit()->textEdited(QStringLiteral("300"));
    EXPECT_EQ(f->InFundEdit()->text(), QStringLiteral("300"));
    EXPECT_TRUE(f->InFundEdit()->isReadOnly());
    f->OutBox()->ChooseById(1);
    f->InBox()->ChooseById(2);
    f->HandmanBox()->ChooseById(1);
    ASSERT_TRUE(f->Save());
    EXPECT_TRUE(f->Current().Code.startsWith(QStringLiteral("BT")));
    // A fresh calculation sees the saved transfer: account 1 drops by 300, and account 2 rises
    // from 1000 to 1300.
    TBankFundCalc calc;
    calc.Prepare();
    EXPECT_DOUBLE_EQ(calc.Compute(1), -300);
    EXPECT_DOUBLE_EQ(calc.Compute(2), 1300);
    f->Print();
    EXPECT_EQ(printed.Group, 51);
    EXPECT_EQ(printed.Rows, 1);
    EXPECT_GT(printed.PdfSize, 1000);
    f->Approve();
    EXPECT_EQ(f->Mode(), TBillMode::Checked);
    Shot(f, QStringLiteral("money-transfer-checked"), f->sizeHint());
}

TEST_P(MoneyWindows, BookAndBalanceTableAgreeAndOpenTheirBills)
{
    QString msg;
    const QDate today = QDate::currentDate();
    // The expense takes 250 from account 2, and the transfer moves 40 from account 1 into account
    // 2.
    RFnBill rent;
    rent.BizDate = today;
    rent.ItemId = 1;
    rent.BankId = 2;
    rent.HandmanId = 1;
    rent.Fund1 = 250;
    ASSERT_TRUE(TOutlayBill::Save(rent, msg));
    RBnkTransfer t;
    t.BizDate = today;
    t.OutId = 1;
    t.InId = 2;
    t.HandmanId = 1;
    t.OutFund = 40;
    ASSERT_TRUE(TBnkTransferBill::Save(t, msg));

    Mall().ShowBankFund();
    TBankFundSetFrm* table = Open<TBankFundSetFrm>();
    ASSERT_TRUE(table);
    ASSERT_EQ(table->Grid()->DataSet()->RecordCount(), 2) << "opens with every account";
    EXPECT_EQ(table->Grid()->LayoutId(), 257);
    EXPECT_EQ(Titles(table->Grid()), (QStringList{QStringLiteral("账户"), QStringLiteral("余额")}));
    // Row 1 is account 2, whose balance is 1000 - 250 + 40 = 790.
    EXPECT_DOUBLE_EQ(table->Grid()->ValueAt(1, QStringLiteral("BalanceFund")).toDouble(), 790);
    EXPECT_TRUE(table->StatusLabel()->text().startsWith(QStringLiteral("用时 ")));
    table->KeywordEdit()->setText(QStringLiteral("工商"));
    // The keyword narrows the table to the one account matching it, and Print then sends only that
    // row.
    EXPECT_EQ(table->Find(), 1);
    table->Print();
    EXPECT_EQ(printed.Group, 52);
    EXPECT_EQ(printed.Rows, 1);
    EXPECT_GT(printed.PdfSize, 1000);
    Shot(table, QStringLiteral("money-balance-table"));

    // The book opens on account 2, and its closing balance must match the 790 in the balance
    // table.
    TBankBookFrm* book = table->ShowDetail();
    ASSERT_TRUE(book);
    EXPECT_EQ(book->AccountBox()->SelectedId().toInt(), 2);
    EXPECT_EQ(book->Grid()->LayoutId(), 258);
    const int rows = book->Grid()->DataSet()->RecordCount();
    ASSERT_EQ(rows, 3);
    EXPECT_DOUBLE_EQ(book->Book()->ClosingBalance(), 790) << "the book ends on the table's balance";
    const QStringList titles = Titles(book->Grid());
    EXPECT_TRUE(titles.contains(QStringLiteral("余额|增加")));
    EXPECT_FALSE(titles.contains(QStringLiteral("TypeId")));
    Shot(book, QStringLiteral("money-bank-book"));

    // "调出单据" on the expense line opens the expense window on that bill.
    book->Grid()->DataSet()->SetRecNo(1);
    book->OpenBill();
    TOutlayBillFrm* bill = Open<TOutlayBillFrm>();
    ASSERT_TRUE(bill);
    EXPECT_EQ(bill->Current().Id, rent.Id);
    // The book prints with the Book flag set and passes the account name and today's date in
    // yyyy-MM-dd form as variables.
    book->Print();
    EXPECT_EQ(printed.Group, 53);
    EXPECT_TRUE(printed.Book);
    EXPECT_EQ(printed.Variables.value(QStringLiteral("BankName")), QStringLiteral("工商银行"));
    EXPECT_EQ(printed.Variables.value(QStringLiteral("EndDate")), today.toString(QStringLiteral("yyyy-MM-dd")));
    EXPECT_GT(printed.PdfSize, 1000);

    // From the menu: the last account of the drop-down, run at once.
    Mall().ShowBankBook();
    TBankBookFrm* fromMenu = Open<TBankBookFrm>();
    ASSERT_TRUE(fromMenu);
    EXPECT_EQ(fromMenu->AccountBox()->SelectedId().toInt(), 2);
    EXPECT_GE(fromMenu->Grid()->DataSet()->RecordCount(), 1);

    // Without right 31 neither opens.
    LoginAs(QStringLiteral("op"));
    EXPECT_THROW(Mall().ShowBankFund(), EAbort);
    EXPECT_TRUE(prompter.Last().contains(QStringLiteral("(31)")));
}

TEST_P(MoneyWindows, ExpenseQueryFiltersSumsOpensAndPrints)
{
    QString msg;
    const QDate first = QDate::currentDate().addDays(1 - QDate::currentDate().day());
    // The amounts sum to 100 + 30.5 + 20 = 150.5. Item 1 matches two bills, and item 1 with
    // handman 2 matches one.
    for (const auto& [item, fund, man] : {std::tuple{1, 100.0, 1}, std::tuple{2, 30.5, 2}, std::tuple{1, 20.0, 2}}) {
        RFnBill b;
        b.BizDate = first;
        b.ItemId = item;
        b.BankId = 1;
        b.HandmanId = man;
        b.Fund1 = fund;
        ASSERT_TRUE(TOutlayBill::Save(b, msg));
    }
    Mall().ShowOutlayList();
    TOutlayListFrm* f = Open<TOutlayListFrm>();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("费用查询"));
    EXPECT_EQ(f->Grid()->DataSet()->RecordCount(), 3) << "opens on this month";
    EXPECT_EQ(f->Grid()->LayoutId(), 264);
    EXPECT_DOUBLE_EQ(f->Grid()->FooterSum(QStringLiteral("Fund")), 150.5);
    // No visible title may end in "Id", which keeps the key columns out of sight.
    for (const QString& t : Titles(f->Grid()))
        EXPECT_FALSE(t.endsWith(QStringLiteral("Id"))) << t.toStdString();
    f->ItemBox()->SelectById(1);
    EXPECT_EQ(f->Find(), 2);
    f->HandmanBox()->SelectById(2);
    EXPECT_EQ(f->Find(), 1);
    // Reset clears both filters, so the search returns all three bills again.
    f->Reset();
    EXPECT_EQ(f->Find(), 3);
    Shot(f, QStringLiteral("money-outlay-list"));
    f->Print();
    EXPECT_EQ(printed.Group, 56);
    // The query prints with both d0 and d1 present.
    EXPECT_EQ(printed.Sets, 2);
    EXPECT_GT(printed.PdfSize, 1000);
    // Opening the first row brings up an expense window.
    f->Grid()->DataSet()->First();
    f->OpenBill();
    ASSERT_TRUE(Open<TOutlayBillFrm>());
}

INSTANTIATE_DB_TEST(MoneyWindows);
