// The other receivable/payable bill windows and the book windows, opened through the façade:
// save, approve, print to PDF through the default templates, the drill-downs between them.
#include "../bills/BillWindowFixture.h"
#include "Shots.h"

#include "accounts/PartnerBooks.h"
#include "reports/DefaultTemplates.h"
#include "reports/Rep.h"
#include "reports/ReportRender.h"
#include "ui/accounts/PartnerBookFrms.h"
#include "ui/accounts/ShldBillFrm.h"
#include "ui/core/Mall.h"
#include "ui/reports/QdDBGrid.h"

#include <QComboBox>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {
// Catches what the windows print, renders it with the group's default template to a PDF and
// keeps the PDF's text.
class TPdfPrints {
public:
    // The constructor saves the current global print hook before replacing it, and the destructor
    // puts it back. A TPdfPrints that lives for one loop pass therefore leaves the hook as it
    // found it.
    TPdfPrints() : m_saved(PrintJobHook())
    {
        // Every print job a window raises while this object lives comes here instead of the normal
        // print path. The lambda captures this, so the object must outlive any print made while
        // its hook is installed.
        PrintJobHook() = [this](TRep& job, int group, bool book) {
            Groups << group;
            Books << book;
            // The job's report is replaced by the group's default template, which SetUp created
            // through CreateDefaultTemplates, so the PDF always uses the default layout.
            job.Report() = DefaultTemplate(group);
            // Files are numbered by the count of groups caught so far: the first print goes to
            // p1.pdf and the second to p2.pdf. This keeps Texts[i] matched to Groups[i] and
            // Books[i].
            const QString path = m_dir.filePath(QStringLiteral("p%1.pdf").arg(Groups.size()));
            QString error;
            // A failed export records a nonfatal failure with its error text, but Texts still gets
            // an entry, so the three lists stay the same length.
            EXPECT_TRUE(ExportPdf(job.Render(), path, QString(), &error)) << error.toStdString();
            Texts << PdfText(path);
        };
    }
    ~TPdfPrints() { PrintJobHook() = m_saved; }
    // Returns an empty string when pdftotext is not on the path. Callers treat empty text as "not
    // checked" and skip their content assertions instead of failing.
    static QString PdfText(const QString& path)
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            return QString();
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
        // Waits at most 30 seconds, then reads whatever standard output has arrived, even if the
        // process has not finished.
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    QList<int> Groups;
    QList<bool> Books;
    QStringList Texts;

private:
    // The temporary directory and the PDFs in it are removed when this object is destroyed.
    QTemporaryDir m_dir;
    TPrintJobHook m_saved;
};

// Keeps the last visible widget of type W in the order QApplication::topLevelWidgets lists them,
// or null when there is none. With several visible windows of one type, the list order decides
// which one is returned.
template <class W>
W* Newest()
{
    W* found = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* x = qobject_cast<W*>(w); x && x->isVisible())
            found = x;
    return found;
}

// A report window as an operator sees it on a 1280x800 screen.
void WideShot(QWidget* w, const QString& name)
{
    w->show();
    // The window is shown before it is resized, so the grab below captures it at 1280x800 rather
    // than at its size hint.
    w->resize(1280, 800);
    w->grab().save(QDir(ShotsDirectory()).filePath(name + QStringLiteral(".png")));
}

// Closes every top-level TaFrm, then processes events so their close handling runs before the base
// fixture restores options, hooks and the database.
void CloseAll()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<TaFrm*>(w))
            w->close();
    QApplication::processEvents();
}

class BookWindows : public BillWindowTest {
protected:
    void SetUp() override
    {
        BillWindowTest::SetUp();
        // When the base setup failed fatally there is no usable database, so the inserts below are
        // skipped.
        if (HasFatalFailure())
            return;
        // Item Id 1 is added to each item table because the other-bill test picks item 1 with
        // ItemBox()->ChooseById(1) for both sides.
        Db().Execute(QStringLiteral("insert into fn_shouldin_item(Id, Name) values (1, '期初余额')"));
        Db().Execute(QStringLiteral("insert into fn_shouldout_item(Id, Name) values (1, '运费')"));
        CreateDefaultTemplates(Db());
    }
    void TearDown() override
    {
        CloseAll();
        BillWindowTest::TearDown();
    }
};
} // namespace

TEST_P(BookWindows, OtherBillWindowsSaveApproveAndPrint)
{
    // Client chooses the client or supplier side, Kind is passed to ShowBill, Group is the print
    // group expected, and Partner is the fixture's partner with Id 1 on that side.
    struct Case {
        bool Client;
        int Kind;
        int Group;
        QString Title;
        QString Partner;
    } cases[] = {{true, BillKind::Shldin, 14, QStringLiteral("其他应收"), QStringLiteral("北城商行")},
                 {false, BillKind::Shldout, 6, QStringLiteral("其他应付"), QStringLiteral("华南五金")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Title.toStdString());
        // A fresh catcher for each case means Groups holds only this case's print.
        TPdfPrints prints;
        // An Id of 0 is passed while no bill of this kind exists, and the window is expected to
        // start a new bill.
        Mall().ShowBill(c.Kind, nullptr, 0);
        TShldBillFrm* w = Newest<TShldBillFrm>();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->Mode(), TBillMode::New) << "an empty table starts a new bill";
        EXPECT_TRUE(w->Grid()->isHidden()) << "no goods lines";
        EXPECT_EQ(w->SignBox()->currentText(), QStringLiteral("增加"));

        // The header check names the missing items in order.
        w->FundEdit()->setText(QStringLiteral("500"));
        EXPECT_FALSE(w->Save());
        EXPECT_TRUE(prompter.Last().contains(QStringLiteral("必须填写以下项目: 项目, 单位, 经手人"))) << prompter.Last().toStdString();

        w->ItemBox()->ChooseById(1);
        w->PartnerBox()->ChooseById(1);
        w->HandmanBox()->ChooseById(1);
        // A text that is no number keeps the window and the database as they were.
        w->FundEdit()->setText(QStringLiteral("5OO"));
        // "5OO" is written with letter O's. Save throws instead of returning false, and the mode
        // stays New.
        EXPECT_ANY_THROW(w->Save());
        EXPECT_EQ(w->Mode(), TBillMode::New);
        w->FundEdit()->setText(QStringLiteral("500"));
        ASSERT_TRUE(w->Save());
        EXPECT_EQ(w->Mode(), TBillMode::Browse);
        EXPECT_TRUE(w->CodeLabel()->text().contains(c.Client ? QStringLiteral("YS") : QStringLiteral("YF")));
        EXPECT_EQ(w->Current().Fund, 500);
        const TPartnerSide& side = c.Client ? PartnerSide::Client : PartnerSide::Supplier;
        // The balance calculator reads the saved bills for partner 1. With the one 500 bill, its
        // balance is 500.
        auto calc = side.MakeBalanceCalc();
        calc->PrepareNow();
        calc->Compute(1);
        EXPECT_EQ(calc->Balance, 500);

        // 减少 turns it round.
        w->SignBox()->setCurrentIndex(1);
        // setCurrentIndex does not emit activated, so the signal is sent by hand to run the
        // window's handler, which moves the bill into Edit.
        Q_EMIT w->SignBox()->activated(1);
        EXPECT_EQ(w->Mode(), TBillMode::Edit);
        ASSERT_TRUE(w->Save());
        calc->PrepareNow();
        calc->Compute(1);
        // The balance is -500 and not 0, which shows the save replaced the bill's amount rather
        // than adding a second bill.
        EXPECT_EQ(calc->Balance, -500);

        w->Approve();
        EXPECT_EQ(w->Mode(), TBillMode::Checked);
        EXPECT_FALSE(w->FundEdit()->isEnabled()) << "an approved bill is read-only";
        SaveShot(w, c.Client ? QStringLiteral("shldin-bill") : QStringLiteral("shldout-bill"));

        w->Print();
        // Exactly one job is expected, carrying the case's group: 14 for the receivable bill, 6
        // for the payable one.
        ASSERT_EQ(prints.Groups, QList<int>{c.Group});
        if (!prints.Texts.last().isEmpty()) {
            EXPECT_TRUE(prints.Texts.last().contains(c.Partner)) << prints.Texts.last().toStdString();
            EXPECT_TRUE(prints.Texts.last().contains(QStringLiteral("500"))) << prints.Texts.last().toStdString();
        }
        w->Withdraw();
        EXPECT_EQ(w->Mode(), TBillMode::Browse);
        w->close();
    }
}

TEST_P(BookWindows, SummaryBooksAgingAndThePartnerDialogAgree)
{
    // The open amount for client 1 is 1000 minus 200 paid on the sale, minus 300 received, 50
    // discount and 100 prefund on the receipt, which gives 350. The sale is 40 days old.
    Db().Execute(QStringLiteral("insert into sale (Id, Code, BizDate, ClientId, HouseId, TypeId, ShldFund, RecpFund) values "
                                "(1, 'XS1', %1, 1, 1, 1, 1000, 200)")
                     .arg(Db().DateLiteral(QDate::currentDate().addDays(-40))));
    Db().Execute(QStringLiteral("insert into receipt (Id, Code, BizDate, ClientId, Prefund, OtherFund, RecFund, DisFund, Sign) values "
                                "(1, 'SK1', %1, 1, 100, 0, 300, 50, 1)")
                     .arg(Db().DateLiteral(QDate::currentDate())));
    TPdfPrints prints;

    Mall().ShowShldinFund();
    TPartnerFundFrm* fund = Newest<TPartnerFundFrm>();
    ASSERT_NE(fund, nullptr);
    // The begin date is set 60 days back so the 40-day-old sale falls inside the period.
    fund->BeginBox()->SetAsDate(QDate::currentDate().addDays(-60));
    EXPECT_EQ(fund->Find(), 2) << "every client";
    EXPECT_TRUE(fund->StatusLabel()->text().startsWith(QStringLiteral("用时")));
    ASSERT_TRUE(fund->Set()->DataSet()->Locate(QStringLiteral("ClientId"), 1));
    EXPECT_EQ(fund->Set()->BalanceFundFld->AsFloat(), 350);
    WideShot(fund, QStringLiteral("shldin-fund"));
    fund->Print();

    // ShowDetails opens the book for the current client. It starts on report 0; report 1 is the
    // statement, whose last row must close at the summary's 350.
    TPartnerBookFrm* book = fund->ShowDetails();
    ASSERT_NE(book, nullptr);
    EXPECT_EQ(book->Report(), 0);
    WideShot(book, QStringLiteral("shldin-bookdl"));
    book->ChooseReport(1);
    EXPECT_GT(book->Find(), 1);
    TPartnerBook* st = book->CurrentBook();
    st->DataSet()->Last();
    EXPECT_EQ(st->BalanceFld->AsFloat(), 350) << "statement closing = summary closing";
    WideShot(book, QStringLiteral("shldin-book"));
    book->Print();

    fund->ShowAging();
    TPartnerAgingFrm* aging = Newest<TPartnerAgingFrm>();
    ASSERT_NE(aging, nullptr);
    // Client 2 has no bills, so only client 1 appears. Its 350 sits in the 31 to 60 days band
    // because the sale is 40 days old.
    EXPECT_EQ(aging->Set()->DataSet()->RecordCount(), 1) << "only clients with a balance";
    EXPECT_EQ(aging->Set()->OpenFld->AsFloat(), 350);
    EXPECT_EQ(aging->Set()->Days31_60Fld->AsFloat(), 350);
    WideShot(aging, QStringLiteral("shldin-aging"));
    aging->Print();

    // The three prints come in call order (summary, book, aging), so Texts[1] is the book's PDF.
    ASSERT_EQ(prints.Groups, (QList<int>{19, 20, 120}));
    EXPECT_EQ(prints.Books, (QList<bool>{false, true, true}));
    if (!prints.Texts[1].isEmpty()) {
        EXPECT_TRUE(prints.Texts[1].contains(QStringLiteral("北城商行"))) << prints.Texts[1].toStdString();
        EXPECT_TRUE(prints.Texts[1].contains(QStringLiteral("350.00"))) << prints.Texts[1].toStdString();
    }

    // The partner dialog: 本月 at once; 对账 opens the book over the same period.
    TShldfundFrm dlg(PartnerSide::Client, 1);
    EXPECT_EQ(dlg.PartnerLabel()->text(), QStringLiteral("北城商行"));
    EXPECT_EQ(dlg.PeriodBox()->currentText(), QStringLiteral("本月"));
    EXPECT_EQ(dlg.ValueText(6), QStringLiteral("350.00")) << "截止今天";
    // The reference day is a Sunday, and the week is expected to begin the following day, a
    // Monday.
    dlg.ChoosePeriod(TFundPeriod::ThisWeek, QDate(2026, 12, 13)); // a Sunday
    EXPECT_EQ(dlg.Begin(), QDate(2026, 12, 14));
    // Without a reference day the period is this month again. Reconcile opens the book, whose
    // begin date must match the dialog's.
    dlg.ChoosePeriod(TFundPeriod::ThisMonth);
    TPartnerBookFrm* reconciled = dlg.Reconcile();
    ASSERT_NE(reconciled, nullptr);
    EXPECT_EQ(reconciled->BeginBox()->AsDate(), dlg.Begin());
    SaveShot(&dlg, QStringLiteral("shldfund-dialog"));

    // Rights: without 30 the façade refuses.
    LoginAs(QStringLiteral("clerk"), QStringLiteral("29"));
    EXPECT_ANY_THROW(Mall().ShowShldinBook());
    EXPECT_ANY_THROW(Mall().ShowShldinAging());
}

// Registers the parameterised tests through the DbTest macro, so each TEST_P above runs for every
// database parameter it supplies.
INSTANTIATE_DB_TEST(BookWindows);
