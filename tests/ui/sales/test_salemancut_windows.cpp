// The commission window and the scheme window on both engines: opened from the façade, bills
// picked, totals, "计提" with a good and a bad scheme, saved, approved, found and printed.
#include "../bills/BillWindowFixture.h"
#include "PrintPdf.h"
#include "Shots.h"

#include "data/Errors.h"
#include "purchase/BuyBill.h"
#include "sales/SaleBill.h"
#include "sales/SaleQueries.h"
#include "sales/SalemancutBill.h"
#include "ui/bills/BillChoice.h"
#include "ui/core/Mall.h"
#include "ui/reports/QdDBGrid.h"
#include "ui/sales/SalecutFormulaFrm.h"
#include "ui/sales/SalemancutBillFrm.h"
#include "ui/bills/FnBillFinderFrm.h"

#include <QAction>
#include <QFrame>
#include <QPushButton>
#include <QGroupBox>

namespace {
// Each test starts from the same stock and sales, with two commission schemes. Print output is
// captured as PDF text, and every bill window left open is closed in TearDown.
class SalemancutWindows : public BillWindowTest {
protected:
    void SetUp() override
    {
        BillWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        // The saved hook is restored in TearDown. The replacement renders each print job to PDF,
        // keeping its group, extracted text and byte size for the checks.
        m_print = PrintSetsHook();
        PrintSetsHook() = [this](const QList<TDataSet*>& sets, int group) {
            TProjRep job;
            job.AddDataSets(sets);
            PrintedGroup = group;
            PrintedText = PrintedPdfText(job, group, &PdfBytes);
        };
        QString message;
        // A purchase of 1000 of ware 1, dated ten days back, before the sales dated five days
        // back.
        RBuy b;
        b.BizDate = QDate::currentDate().addDays(-10);
        b.HouseId = 1;
        b.SupplierId = 1;
        b.BuymanId = 1;
        b.TypeId = 1;
        RBuydl d;
        d.WareId = 1;
        d.Qty = 1000;
        d.Price1 = 1;
        d.Fund1 = 1000;
        b.Lines << d;
        b.ShldFund1 = 1000;
        TBuyBill::ApplyRate(b, 1);
        ASSERT_TRUE(TBuyBill::Save(b, message)) << message.toStdString();
        // 张三 sold 6000 and 4000 and took back 500; 李四 sold 300.
        m_sales << Sale(1, 60, 100, 1) << Sale(1, 40, 100, 1) << Sale(1, 5, 100, 2) << Sale(2, 3, 100, 1);
        // The schemes are chosen later by ids 1 and 2. The bad one divides by 销售单数−2, which
        // becomes zero once the bill holds two sales.
        RSalecutFormula f{0, QStringLiteral("五个点"), QStringLiteral("总销售额*0.05"), QString()};
        TSalecutFormulaSet schemes;
        ASSERT_TRUE(schemes.SaveFormula(f));
        RSalecutFormula bad{0, QStringLiteral("坏方案"), QStringLiteral("总销售额/(销售单数-2)"), QString()};
        ASSERT_TRUE(schemes.SaveFormula(bad));
    }
    void TearDown() override
    {
        PrintSetsHook() = m_print;
        // The windows are gathered into QPointers first. Deleting one window may destroy others,
        // and those pointers then read null and are skipped.
        QList<QPointer<QWidget>> windows;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<TBillFrm*>(w))
                windows << w;
        for (const QPointer<QWidget>& w : windows)
            if (w) {
                w->hide();
                delete w.data();
            }
        BillWindowTest::TearDown();
    }

    // Saves a sale of ware 1 for the given salesman and type. The returned record is later used
    // for its Id and Code, and it uses EXPECT because a value must be returned.
    RSale Sale(int man, double qty, double price, int type)
    {
        RSale s;
        s.BizDate = QDate::currentDate().addDays(-5);
        s.HouseId = 1;
        s.ClientId = 1;
        s.SalemanId = man;
        s.TypeId = type;
        RSaledl d;
        d.WareId = 1;
        d.Qty = qty;
        d.Price1 = price;
        d.Fund1 = qty * price;
        s.Lines << d;
        s.ShldFund1 = d.Fund1;
        TSaleBill::ApplyRate(s, 1);
        QString message;
        EXPECT_TRUE(TSaleBill::Save(s, message)) << message.toStdString();
        return s;
    }

    // Finds the visible commission window that the façade opened, or returns null when there is
    // none.
    static TSalemancutBillFrm* Shown()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<TSalemancutBillFrm*>(w); f && f->isVisible())
                return f;
        return nullptr;
    }

    // Takes every offered bill, then the first one again (which must not add a line).
    static void TakeAll(TSalemancutBillFrm* f)
    {
        // Takes the picker's rows one at a time by moving the current record.
        TDataSet* rows = f->PickerRows()->DataSet();
        for (int r = 0; r < rows->RecordCount(); ++r) {
            rows->SetRecNo(r);
            f->TakeSale();
        }
        rows->SetRecNo(0);
        f->TakeSale();
    }

    QVector<RSale> m_sales;
    // Stays at -1 until something is printed.
    int PrintedGroup = -1;
    QString PrintedText;
    qint64 PdfBytes = 0;

private:
    TPrintSetsHook m_print;
};
} // namespace

TEST_P(SalemancutWindows, NewBillFromTheFacadeSavedApprovedAndPrinted)
{
    // No commission bill yet: the window starts a new one.
    Mall().OpenSalemancutBill(nullptr, 0);
    // The façade is asked for bill 0, and the window it shows must be in New mode.
    TSalemancutBillFrm* f = Shown();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->Mode(), TBillMode::New);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("销售提成 - 新建"));
    EXPECT_FALSE(f->KeywordEdit()->isVisible());

    // The picker needs a salesman first.
    f->ShowPicker();
    EXPECT_FALSE(f->PickerPanel()->isVisible());
    EXPECT_TRUE(prompter.Last().contains(QStringLiteral("请先选择业务员")));

    // With salesman 1 chosen, the picker offers his three bills, including the return.
    f->SalemanBox()->ChooseById(1);
    f->ShowPicker();
    ASSERT_TRUE(f->PickerPanel()->isVisible());
    ASSERT_EQ(f->PickerRows()->DataSet()->RecordCount(), 3) << "李四's bill is not offered";
    // The keyword narrows the rows.
    f->PickerKeyword()->setText(m_sales[2].Code);
    EXPECT_EQ(f->PickerRows()->DataSet()->RecordCount(), 1);
    f->PickerKeyword()->clear();
    ASSERT_EQ(f->PickerRows()->DataSet()->RecordCount(), 3);
    TakeAll(f);
    // The amount is 6000+4000−500=9500, while the quantity adds all three as 60+40+5=105.
    ASSERT_EQ(f->LineSet()->DataSet()->RecordCount(), 3) << "a bill taken twice is one line";
    EXPECT_EQ(f->FundtEdit()->text(), QStringLiteral("9500.00"));
    EXPECT_EQ(f->BilltEdit()->text(), QStringLiteral("3"));
    EXPECT_EQ(f->QtytEdit()->text(), QStringLiteral("105"));

    // Removing the return raises the total to 10000.
    f->LineSet()->DataSet()->Locate(QStringLiteral("SaleId"), m_sales[2].Id);
    f->ActDeleteLine->trigger();
    EXPECT_EQ(f->FundtEdit()->text(), QStringLiteral("10000.00"));
    EXPECT_EQ(f->BilltEdit()->text(), QStringLiteral("2"));

    // "计提" with the failing scheme keeps the box and says where the formula fails.
    f->CutfundEdit()->setText(QStringLiteral("12.00"));
    ASSERT_TRUE(f->FormulaBox()->ChooseById(2));
    prompter.ClearShown();
    EXPECT_FALSE(f->Calculate());
    EXPECT_EQ(f->CutfundEdit()->text(), QStringLiteral("12.00"));
    ASSERT_FALSE(prompter.All.isEmpty());
    EXPECT_TRUE(prompter.Last().contains(QStringLiteral("除数为零"))) << prompter.Last().toStdString();
    EXPECT_TRUE(prompter.Last().contains(QStringLiteral("第 5 个字符"))) << prompter.Last().toStdString();
    // The hints' example: 10000 x 0.05.
    ASSERT_TRUE(f->FormulaBox()->ChooseById(1));
    // 10000×0.05 gives 500.00.
    ASSERT_TRUE(f->Calculate());
    EXPECT_EQ(f->CutfundEdit()->text(), QStringLiteral("500.00"));
    f->NoteEdit()->setText(QStringLiteral("本月提成"));
    f->resize(1280, 800);
    f->grab().save(QDir(ShotsDirectory()).filePath(QStringLiteral("salemancut-bill.png")));

    // Saving switches the window to Browse and stores a code starting with ST, the 500 commission,
    // the 10000 total and the two remaining lines.
    ASSERT_TRUE(f->Save()) << prompter.Last().toStdString();
    EXPECT_EQ(f->Mode(), TBillMode::Browse);
    const RSalemancut saved = f->Current();
    EXPECT_TRUE(saved.Code.startsWith(QStringLiteral("ST")));
    EXPECT_DOUBLE_EQ(saved.Cutfund, 500);
    EXPECT_DOUBLE_EQ(saved.Fundt, 10000);
    EXPECT_EQ(saved.Lines.size(), 2);
    EXPECT_EQ(Db().Scalar(QStringLiteral("select Cutfund from salemancut")).toDouble(), 500);

    // Saved bills leave the picker: only the return is offered now.
    f->ShowPicker();
    // The two saved sales are no longer offered, so only the removed return is left.
    EXPECT_EQ(f->PickerRows()->DataSet()->RecordCount(), 1);
    f->ClosePicker();

    // Approving locks saving. Printing uses group 96 and yields a PDF with the title, the code and
    // the amount, and Withdraw returns the bill to Browse.
    f->Approve();
    EXPECT_EQ(f->Mode(), TBillMode::Checked);
    EXPECT_FALSE(f->ActSave->isEnabled());
    f->Print();
    EXPECT_EQ(PrintedGroup, 96);
    EXPECT_GT(PdfBytes, 1000);
    EXPECT_TRUE(PrintedText.contains(QStringLiteral("销售提成单"))) << PrintedText.toStdString();
    EXPECT_TRUE(PrintedText.contains(saved.Code)) << PrintedText.toStdString();
    EXPECT_TRUE(PrintedText.contains(QStringLiteral("500.00"))) << PrintedText.toStdString();
    f->Withdraw();
    EXPECT_EQ(f->Mode(), TBillMode::Browse);
}

TEST_P(SalemancutWindows, RequiredItemsRepeatedBillsAndTheFinder)
{
    Mall().OpenSalemancutBill(nullptr, 0);
    TSalemancutBillFrm* f = Shown();
    ASSERT_TRUE(f);
    // An empty bill is refused with the missing salesman and scheme, listed in that order.
    EXPECT_FALSE(f->Save());
    EXPECT_EQ(f->MissingItems(), (QStringList{QStringLiteral("业务员"), QStringLiteral("提成方案")}));
    EXPECT_TRUE(prompter.Last().contains(QStringLiteral("必须填写以下项目: 业务员, 提成方案")));

    f->SalemanBox()->ChooseById(1);
    f->FormulaBox()->ChooseById(1);
    // The same sales bill twice (typed around the picker): every ordered pair is named.
    RSalemancutdl line;
    // Setting the same line twice goes around the picker's own check. Save reports both ordered
    // pairs and writes nothing.
    ASSERT_TRUE(TSalemancutBill::LineOfSale(m_sales[0].Id, line));
    f->LineSet()->SetAsDatas({line, line});
    EXPECT_FALSE(f->Save());
    EXPECT_TRUE(prompter.Last().contains(QStringLiteral("明细第 1 行与第 2 行的记录重复")));
    EXPECT_TRUE(prompter.Last().contains(QStringLiteral("明细第 2 行与第 1 行的记录重复")));
    EXPECT_EQ(Db().Scalar(QStringLiteral("select count(*) from salemancut")).toInt(), 0);
    // SumLines recomputes the totals for the single remaining line before it is saved.
    f->LineSet()->SetAsDatas({line});
    f->SumLines();
    ASSERT_TRUE(f->Save()) << prompter.Last().toStdString();
    const int first = f->Current().Id;

    // A second bill; the finder lists both and opens the first.
    f->New();
    // The second bill is for salesman 2, and TakeSale takes the picker's current row.
    f->SalemanBox()->ChooseById(2);
    f->FormulaBox()->ChooseById(1);
    f->ShowPicker();
    f->TakeSale();
    ASSERT_TRUE(f->Save()) << prompter.Last().toStdString();
    // The runner is kept so it can be put back at the end of the test.
    const auto runner = FnFinderRunner();
    // The played finder must find both bills, then picks the first and accepts.
    FnFinderRunner() = [&](TFnBillFinderFrm& finder) {
        EXPECT_EQ(finder.windowTitle(), QStringLiteral("销售提成查找"));
        EXPECT_EQ(finder.Search(), 2);
        SaveShot(&finder, QStringLiteral("salemancut-finder"));
        finder.List()->Locate(QStringLiteral("Id"), first);
        finder.OkButton()->click();
        return finder.result() == QDialog::Accepted;
    };
    // Find opens the first bill; Next moves to the other one and Prior comes back.
    f->Find();
    EXPECT_EQ(f->Current().Id, first);
    f->Next();
    EXPECT_NE(f->Current().Id, first);
    f->Prior();
    EXPECT_EQ(f->Current().Id, first);
    FnFinderRunner() = runner;
}

TEST_P(SalemancutWindows, ATotalThatIsNoNumberIsRefusedInTheWindowAndTheBoxKeepsItsValue)
{
    Mall().OpenSalemancutBill(nullptr, 0);
    TSalemancutBillFrm* f = Shown();
    ASSERT_TRUE(f);
    f->SalemanBox()->ChooseById(1);
    f->FormulaBox()->ChooseById(1);
    f->ShowPicker();
    f->TakeSale();
    // One 6000 sale has been taken, which sets the starting values checked below.
    ASSERT_EQ(f->FundtEdit()->text(), QStringLiteral("6000.00"));

    // 销售单数 takes only whole numbers, so 1.5 is refused there, while the other boxes take any
    // number.
    const struct {
        TqdEdit* Box;
        QString Caption;
        QString Typed;
        QString Kind;
    } cases[] = {{f->FundtEdit(), QStringLiteral("总销售额"), QStringLiteral("六千"), QStringLiteral("数字")},
                 {f->QtytEdit(), QStringLiteral("总销售量"), QStringLiteral("60件"), QStringLiteral("数字")},
                 {f->BilltEdit(), QStringLiteral("销售单数"), QStringLiteral("1.5"), QStringLiteral("整数")},
                 {f->CutfundEdit(), QStringLiteral("销售提成"), QStringLiteral("1,2"), QStringLiteral("数字")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Caption.toStdString());
        // The box value and the commission are read before typing, so a refusal can be checked
        // against them.
        const QString before = c.Box->text();
        const QString cut = f->CutfundEdit()->text();
        const auto refused = [&] {
            EXPECT_EQ(c.Box->text(), before) << "the box gets back its value";
            EXPECT_TRUE(prompter.Last().contains(QStringLiteral("“%1”不是有效的%2").arg(c.Typed, c.Kind))) << prompter.Last().toStdString();
            EXPECT_TRUE(prompter.Last().contains(c.Caption)) << prompter.Last().toStdString();
        };

        // Saving: nothing reaches the error display, nothing is written, the bill stays new.
        c.Box->setText(c.Typed);
        // A refusal must come as false plus a prompt, never as an exception reaching the caller.
        EXPECT_NO_THROW(EXPECT_FALSE(f->Save()));
        refused();
        EXPECT_EQ(f->Mode(), TBillMode::New);
        EXPECT_EQ(Db().Scalar(QStringLiteral("select count(*) from salemancut")).toInt(), 0);

        // "计提": the commission stays as it was.
        c.Box->setText(c.Typed);
        EXPECT_NO_THROW(EXPECT_FALSE(f->Calculate()));
        refused();
        EXPECT_EQ(f->CutfundEdit()->text(), cut);

        // Leaving the box.
        c.Box->setText(c.Typed);
        // Emitting editingFinished stands for the user leaving the box.
        Q_EMIT c.Box->editingFinished();
        refused();
    }

    // A number typed by hand is taken as it stands.
    f->QtytEdit()->setText(QStringLiteral("-5"));
    Q_EMIT f->QtytEdit()->editingFinished();
    ASSERT_TRUE(f->Calculate());
    EXPECT_EQ(f->CutfundEdit()->text(), QStringLiteral("300.00"));
    ASSERT_TRUE(f->Save()) << prompter.Last().toStdString();
    EXPECT_DOUBLE_EQ(f->Current().Qtyt, -5);
}

TEST_P(SalemancutWindows, SchemeWindowTestsSavesAndRefusesToDeleteAUsedScheme)
{
    TSalecutFormulaFrm w;
    // The list starts with the two schemes from SetUp.
    ASSERT_EQ(w.List()->RecordCount(), 2);
    w.NewScheme();
    EXPECT_TRUE(w.Editor()->isEnabled());
    w.NameEdit()->setText(QStringLiteral("阶梯"));
    // What the old window ran on the database is refused here, with the place of the fault.
    w.ExpressionEdit()->setPlainText(QStringLiteral("1; delete from sale"));
    prompter.ClearShown();
    EXPECT_FALSE(w.TestScheme());
    EXPECT_TRUE(prompter.Last().contains(QStringLiteral("第 2 个字符"))) << prompter.Last().toStdString();
    w.ExpressionEdit()->setPlainText(QStringLiteral("iif(总销售额>10000, 总销售额*0.05, 总销售额*0.03)"));
    EXPECT_TRUE(w.TestScheme());
    EXPECT_EQ(prompter.Last(), QStringLiteral("\r\n表达式计算成功, 可以保存"));
    w.show();
    SaveShot(&w, QStringLiteral("salecut-formula"));
    // Saving closes the editor and adds the scheme as id 3.
    ASSERT_TRUE(w.SaveScheme());
    EXPECT_FALSE(w.Editor()->isEnabled());
    EXPECT_EQ(w.List()->RecordCount(), 3);
    RSalecutFormula found;
    ASSERT_TRUE(TSalecutFormulaSet::FindFormula(3, found));
    EXPECT_EQ(found.Name, QStringLiteral("阶梯"));

    // Changing the first scheme.
    w.List()->DataSet()->Locate(QStringLiteral("Id"), 1);
    w.EditScheme();
    EXPECT_EQ(w.NameEdit()->text(), QStringLiteral("五个点"));
    w.NotexEdit()->setText(QStringLiteral("按销售额"));
    ASSERT_TRUE(w.SaveScheme());
    ASSERT_TRUE(TSalecutFormulaSet::FindFormula(1, found));
    EXPECT_EQ(found.Notex, QStringLiteral("按销售额"));

    // A scheme a commission bill uses stays.
    RSalemancut b;
    b.BizDate = QDate::currentDate();
    b.SalemanId = 1;
    b.FormulaId = 1;
    QString message;
    ASSERT_TRUE(TSalemancutBill::Save(b, message));
    w.List()->DataSet()->Locate(QStringLiteral("Id"), 1);
    prompter.Answers.enqueue(true);
    // Scheme 1 is in use, so it is refused; the unused scheme 3 is deleted, leaving two.
    EXPECT_FALSE(w.DeleteScheme());
    EXPECT_TRUE(prompter.Last().contains(QStringLiteral("不能删除")));
    w.List()->DataSet()->Locate(QStringLiteral("Id"), 3);
    prompter.Answers.enqueue(true);
    EXPECT_TRUE(w.DeleteScheme());
    EXPECT_EQ(w.List()->RecordCount(), 2);
}

INSTANTIATE_DB_TEST(SalemancutWindows);
