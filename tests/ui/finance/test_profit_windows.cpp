// The profit summary and the cost-rate windows on both engines: opened from the façade with
// their rights, conditions, footers, the missing-cost fill with its progress, printing to PDF.
#include "../../bills/BillFixture.h"
#include "PrintPdf.h"
#include "Shots.h"

#include "core/Mall.h"
#include "core/QdControls.h"
#include "data/Errors.h"
#include "finance/CostRateFrm.h"
#include "finance/ProfitReport.h"
#include "finance/ProfitReportsFrm.h"
#include "masterdata/PickWidgets.h"
#include "reports/QdDBGrid.h"
#include "ui/bills/TradeFinderFrm.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QProgressBar>

namespace {
// The fixture seeds a ware class holding ware 1, a purchase of 100 at 3 and a sale of 100 at 12.
// It also adds one income of 50 and one expense of 80, all in March 2024.
class ProfitWindows : public BillTest {
protected:
    void SetUp() override
    {
        BillTest::SetUp();
        if (HasFatalFailure())
            return;
        m_print = PrintSetsHook();
        // Printing data sets builds a TProjRep from them and keeps both the PDF's text and its
        // byte count.
        PrintSetsHook() = [this](const QList<TDataSet*>& sets, int group) {
            TProjRep job;
            job.AddDataSets(sets);
            PrintedGroup = group;
            PrintedText = PrintedPdfText(job, group, &PdfBytes);
        };
        m_book = PrintJobHook();
        // Variables is never cleared, so a key from an earlier print stays until a later print
        // sets it again.
        PrintJobHook() = [this](TRep& job, int group, bool) {
            PrintedGroup = group;
            for (int i = 0; i < job.VariableNames().size(); ++i)
                Variables.insert(job.VariableNames()[i], job.VariableValues()[i]);
            PrintedText = PrintedPdfText(job, group, &PdfBytes);
        };
        Db().Execute(QStringLiteral("insert into fn_income_item(Id, Name) values (1, '利息收入')"));
        Db().Execute(QStringLiteral("insert into fn_outlay_item(Id, Name) values (1, '房租')"));
        Db().Execute(QStringLiteral("insert into wareclass(Id, Code, Name, SlfId, PrtId) values (1, '1.', '五金', 1, 0)"));
        Db().Execute(QStringLiteral("update ware set ClassId=1 where Id=1"));
        // The purchase costs 300 and the sale brings 1200, giving the 25% cost rate the second
        // test expects.
        Buy(D(2024, 3, 1), 1, {{1, 100, 3}});
        Sell(D(2024, 3, 5), 1, {{1, 100, 12}}); // 1200, cost still missing
        Db().Execute(QStringLiteral("insert into fn_income(Id, Code, BizDate, ItemId, Fund, Fund1) values (1, 'QS1', '2024-03-06', 1, 50, 50)"));
        Db().Execute(QStringLiteral("insert into fn_outlay(Id, Code, BizDate, ItemId, Fund, Fund1) values (1, 'FY1', '2024-03-07', 1, 80, 80)"));
    }
    void TearDown() override
    {
        PrintSetsHook() = m_print;
        PrintJobHook() = m_book;
        // Deleting a window takes its own top-level children along.
        QList<QPointer<QWidget>> windows;
        // The windows are collected as QPointers so that a window deleted along with another reads
        // null and is not deleted twice.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<TProfitReportsFrm*>(w) || qobject_cast<TBWCCRateFrm*>(w))
                windows << w;
        for (const QPointer<QWidget>& w : windows)
            delete w.data();
        BillTest::TearDown();
    }
    // Unlike the money fixture, this returns the first visible window of type T.
    template <class T>
    static T* Open()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<T*>(w); f && f->isVisible())
                return f;
        return nullptr;
    }
    static void Shot(QWidget* w, const QString& name)
    {
        w->show();
        w->resize(1280, 800);
        w->grab().save(QDir(ShotsDirectory()).filePath(name + QStringLiteral(".png")));
    }
    // Both dates are also checked, so the period applies to the search.
    static void SetPeriod(TTradeConditionBoxes* b, const QDate& from, const QDate& to)
    {
        b->BeginDate()->SetAsDate(from);
        b->BeginDate()->SetChecked(true);
        b->EndDate()->SetAsDate(to);
        b->EndDate()->SetChecked(true);
    }

    // This stays -1 until something prints.
    int PrintedGroup = -1;
    QString PrintedText;
    qint64 PdfBytes = 0;
    QMap<QString, QString> Variables;

private:
    TPrintSetsHook m_print;
    TPrintJobHook m_book;
};
} // namespace

TEST_P(ProfitWindows, ProfitSummaryFromTheFacadeFillsCostsAndPrints)
{
    LoginAs(QStringLiteral("li"), QStringLiteral("51"));
    // As li the façade throws EAbort, and no profit window is left visible.
    EXPECT_THROW(Mall().ShowProfit(), EAbort);
    EXPECT_FALSE(Open<TProfitReportsFrm>());
    LoginAs(QStringLiteral("sa"));
    Mall().ShowProfit();
    TProfitReportsFrm* f = Open<TProfitReportsFrm>();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->Grid()->LayoutId(), 237);
    SetPeriod(f->Boxes(), D(2024, 3, 1), D(2024, 3, 31));
    ASSERT_EQ(f->Find(), 3);
    EXPECT_TRUE(f->StatusLabel()->text().startsWith(QStringLiteral("用时 ")));
    // Without costs the sale counts in full.
    EXPECT_DOUBLE_EQ(f->Sums()->TotalProfit(), 1200 + 50 - 80);
    EXPECT_EQ(f->Grid()->FindColumn(QStringLiteral("Profit"))->FooterDisplay(), QStringLiteral("1,170.00"));

    // The queued true answers the confirmation of the cost fill. Afterwards the progress bar sits
    // at its maximum.
    prompter.Answers.enqueue(true);
    f->FillCosts();
    EXPECT_EQ(prompter.Last(), QStringLiteral("销售发货成本计算完成!"));
    EXPECT_EQ(f->Progress()->value(), f->Progress()->maximum());
    // After the fill, the sale carries its 300 cost, so profit is 1200 - 300 + 50 - 80 = 870.
    EXPECT_DOUBLE_EQ(f->Sums()->TotalCost(), 300 + 80);
    EXPECT_DOUBLE_EQ(f->Sums()->TotalProfit(), 900 + 50 - 80);
    EXPECT_EQ(f->Grid()->FindColumn(QStringLiteral("Profit"))->FooterDisplay(), QStringLiteral("870.00"));
    Shot(f, QStringLiteral("profit-reports"));

    // The type condition: returns only.
    f->Boxes()->Combo(TCondBox::Type)->SelectById(2);
    f->Find();
    EXPECT_TRUE(f->Sums()->DataSet()->ValueAt(0, f->Sums()->FundFld->Index()).isNull());
    EXPECT_DOUBLE_EQ(f->Sums()->TotalProfit(), -30);

    f->Print();
    EXPECT_EQ(PrintedGroup, 34);
    EXPECT_GT(PdfBytes, 1000);
    EXPECT_TRUE(PrintedText.contains(QStringLiteral("经营利润汇总表"))) << PrintedText.toStdString();
    EXPECT_TRUE(PrintedText.contains(QStringLiteral("利息收入"))) << PrintedText.toStdString();
    // The printed text has to contain the chosen condition as well as the data.
    EXPECT_TRUE(PrintedText.contains(QStringLiteral("退货"))) << "the condition prints";

    f->ResetBoxes();
    EXPECT_FALSE(f->Boxes()->BeginDate()->AsDate().isValid());
    // Escape hides the window.
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(f, &esc);
    EXPECT_FALSE(f->isVisible());
}

TEST_P(ProfitWindows, CostRatesByCategoryAndByGoods)
{
    Mall().ShowCostRates();
    TBWCCRateFrm* f = Open<TBWCCRateFrm>();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("成本率报表"));
    SetPeriod(f->Boxes(), D(2024, 3, 1), D(2024, 3, 31));
    // The comment names the two expected rows.
    ASSERT_EQ(f->Find(), 2); // 五金 and 未归类
    // This label shows no thousands separator, unlike the profit footer.
    EXPECT_EQ(f->SaleFundLabel()->text(), QStringLiteral("销售额 1200.00"));
    // The cost rate is 300 / 1200 = 25%, and the first class holds 100% of sales.
    EXPECT_EQ(f->Grid(0)->FindColumn(QStringLiteral("CostRateCalc"))->FooterDisplay(), QStringLiteral("25.00%"));
    EXPECT_EQ(f->Grid(0)->FindColumn(QStringLiteral("BuyFund"))->FooterDisplay(), QStringLiteral("300.00"));
    EXPECT_EQ(f->Grid(0)->ValueAt(0, QStringLiteral("CostRateCalc")).toString(), QStringLiteral("25.00%"));
    EXPECT_EQ(f->Grid(0)->ValueAt(0, QStringLiteral("Percent")).toString(), QStringLiteral("100.00%"));
    // Amounts and rates stand against the right edge, names against the left, as in every report.
    const auto aligned = [f](int report, const QString& nameColumn) {
        const QList<std::pair<QString, bool>> columns{
            {QStringLiteral("BuyFund"), true}, {QStringLiteral("CostRateCalc"), true}, {QStringLiteral("Percent"), true}, {nameColumn, false}};
        for (const auto& [name, right] : columns) {
            const TqdColumn* c = f->Grid(report)->FindColumn(name);
            // An ASSERT inside the lambda returns only from the lambda, so the test carries on
            // with the remaining checks.
            ASSERT_TRUE(c) << name.toStdString();
            const int align = f->Grid(report)->model()->index(0, c->LogicalIndex()).data(Qt::TextAlignmentRole).toInt();
            EXPECT_EQ((align & Qt::AlignRight) != 0, right) << name.toStdString();
            EXPECT_EQ(c->Field()->AlignsRight(), right) << name.toStdString() << ": its footer too";
        }
    };
    aligned(0, QStringLiteral("WareClassPath"));
    Shot(f, QStringLiteral("cost-rates"));
    f->Print();
    EXPECT_EQ(PrintedGroup, 43);
    EXPECT_EQ(Variables.value(QStringLiteral("TotalCostRate")), QStringLiteral("25.00%"));
    EXPECT_EQ(Variables.value(QStringLiteral("SaleFund")), QStringLiteral("1200.00"));
    EXPECT_GT(PdfBytes, 1000);
    EXPECT_TRUE(PrintedText.contains(QStringLiteral("25.00%"))) << PrintedText.toStdString();

    // Selecting by goods moves the report list to row 1, and the next search runs against grid 1.
    f->SelectReport(TBWCCRateFrm::ByGoods);
    EXPECT_EQ(f->ReportList()->currentRow(), 1);
    EXPECT_EQ(f->Grid(1)->LayoutId(), 247);
    ASSERT_EQ(f->Find(), 4);
    EXPECT_EQ(f->Grid(1)->ValueAt(0, QStringLiteral("CostRateCalc")).toString(), QStringLiteral("25.00%"));
    aligned(1, QStringLiteral("WareName"));
    // Another salesman: no sales, no rates.
    f->SalemanBox()->SelectById(1);
    f->Find();
    EXPECT_EQ(f->SaleFundLabel()->text(), QStringLiteral("销售额 1200.00"));
    Db().Execute(QStringLiteral("insert into employee(Id, Name) values (2, '李四')"));
    // ResetBoxes clears the period as well, so the dates are set again before searching.
    f->ResetBoxes();
    SetPeriod(f->Boxes(), D(2024, 3, 1), D(2024, 3, 31));
    f->SalemanBox()->SelectById(2);
    f->Find();
    EXPECT_EQ(f->SaleFundLabel()->text(), QStringLiteral("销售额 0.00"));
    // With no sales, the rate footer is left empty.
    EXPECT_TRUE(f->Grid(1)->FindColumn(QStringLiteral("CostRateCalc"))->FooterDisplay().isEmpty());
    Shot(f, QStringLiteral("cost-rates-goods"));
    f->Print();
    EXPECT_EQ(PrintedGroup, 44);
    // The salesman's name is passed to the print job as a variable.
    EXPECT_EQ(Variables.value(QStringLiteral("SalemanName")), QStringLiteral("李四"));
}

INSTANTIATE_DB_TEST(ProfitWindows);
