// The purchase query windows driven as the operator would, on both engines: the finder and the
// bill window's prior/next over its list, the reports window with its five reports, printing
// and "调出单据", and the summary window with hide-empty, periods and its chart.
#include "../../bills/BillFixture.h"
#include "Shots.h"

#include "data/Errors.h"
#include "data/Helpers.h"
#include "purchase/BuyQueries.h"
#include "ui/bills/BillFinder.h"
#include "ui/core/Mall.h"
#include "ui/core/QdControls.h"
#include "ui/masterdata/PickWidgets.h"
#include "ui/purchase/BuyBillFrm.h"
#include "ui/purchase/BuyFinderFrm.h"
#include "ui/purchase/BuyReportsFrm.h"
#include "ui/purchase/BuySumFrm.h"
#include "ui/reports/QdDBGrid.h"

#include <QApplication>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QRadioButton>
#include <QPushButton>

#include <functional>

namespace {

// Records the bills the windows ask the façade to open instead of opening them.
class TRecordingMall : public Tmall {
public:
    TRecordingMall() : m_saved(&Mall()) { SetMall(this); }
    ~TRecordingMall() override { SetMall(m_saved); }
    bool OpenBuyBill(QWidget*, int id) override
    {
        Opened.append({BillKind::Buy, id});
        return true;
    }
    bool OpenSaleBill(QWidget*, int id) override
    {
        Opened.append({BillKind::Sale, id});
        return true;
    }
    QList<QPair<int, int>> Opened;

private:
    Tmall* m_saved;
};

// Catches the print requests (sets and report group) of the query windows.
class TPrintCatcher {
public:
    TPrintCatcher() : m_saved(PrintSetsHook())
    {
        PrintSetsHook() = [this](const QList<TDataSet*>& sets, int group) {
            Sets = sets;
            Groups.append(group);
        };
    }
    ~TPrintCatcher() { PrintSetsHook() = m_saved; }
    QList<TDataSet*> Sets;
    QList<int> Groups;

private:
    TPrintSetsHook m_saved;
};

// Plays the operator on the finder instead of running it modally.
class TFinderDriver {
public:
    explicit TFinderDriver(std::function<void(TTradeFinderFrm&)> play) : m_saved(TradeFinderRunner())
    {
        TradeFinderRunner() = [this, play](TTradeFinderFrm& f) {
            ++Runs;
            f.setResult(QDialog::Rejected);
            play(f);
            return f.result() == QDialog::Accepted;
        };
    }
    ~TFinderDriver() { TradeFinderRunner() = m_saved; }
    int Runs = 0;

private:
    std::function<bool(TTradeFinderFrm&)> m_saved;
};

QVariantMap Row(int id, const QString& name) { return {{QStringLiteral("Id"), id}, {QStringLiteral("Name"), name}}; }

int VisibleWindows(const QString& objectName)
{
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == objectName && w->isVisible())
            ++n;
    return n;
}

class BuyQueryWindows : public BillTest {
protected:
    void SetUp() override
    {
        BillTest::SetUp();
        if (HasFatalFailure())
            return;
        Db().Execute(QStringLiteral("insert into supplier(Id, Name, Linkman, Tel) values (2, '华东五金', '王经理', '021-5551234')"));
        Db().Execute(QStringLiteral("insert into supplier(Id, Name) values (3, '南方电子')"));
        Db().Execute(QStringLiteral("insert into employee(Id, Name) values (2, '李四')"));
        m_first = FirstDayOfMonth();
    }

    // A bill of supplier on a date; returns its Id.
    int BuyFrom(int supplier, const QDate& date, const QVector<TLine>& lines, const QString& note = QString(), int type = 1)
    {
        RBuy b = BuyBill(date, 1, lines, type);
        b.SupplierId = supplier;
        b.Note = note;
        return Saved<RBuy, TBuyBill>(b).Id;
    }

    // Last month's bill of supplier 1 (50) and three of this month: supplier 1 (18), supplier 2
    // (30) and supplier 1 with a note (10).
    void FourBills()
    {
        m_old = BuyFrom(1, m_first.addMonths(-1), {{1, 10, 5}});
        m_a = BuyFrom(1, m_first, {{1, 2, 5}, {2, 1, 8}});
        m_b = BuyFrom(2, m_first.addDays(1), {{2, 3, 10}});
        m_c = BuyFrom(1, m_first.addDays(1), {{3, 4, 2.5}}, QStringLiteral("加急"));
    }

    QDate m_first;
    int m_old = 0, m_a = 0, m_b = 0, m_c = 0;
};

} // namespace

TEST_P(BuyQueryWindows, FinderListsBillsByItsBoxes)
{
    FourBills();
    TBuyFinderFrm f;
    EXPECT_EQ(f.windowTitle(), QStringLiteral("采购查找"));
    EXPECT_EQ(f.Grid()->LayoutId(), 212);
    // It opens on this month's bills, by date and Id.
    EXPECT_EQ(f.ResultIds(), (QVector<int>{m_a, m_b, m_c}));

    struct Case {
        const char* what;
        std::function<void(TTradeConditionBoxes&)> set;
        QVector<int> ids;
    };
    const QList<Case> cases{
        {"supplier", [](TTradeConditionBoxes& b) { b.SetRecord(TCondBox::Partner, Row(2, QStringLiteral("华东五金"))); }, {m_b}},
        {"note", [](TTradeConditionBoxes& b) { b.TextBox(TCondBox::Note)->setText(QStringLiteral("急")); }, {m_c}},
        {"goods code", [](TTradeConditionBoxes& b) { b.TextBox(TCondBox::WareCode)->setText(QStringLiteral("W2")); }, {m_a, m_b}},
        {"goods name with a quote", [](TTradeConditionBoxes& b) { b.TextBox(TCondBox::WareName)->setText(QStringLiteral("品'")); }, {}},
        {"no begin date", [](TTradeConditionBoxes& b) { b.BeginDate()->SetAsDate(QDate()); }, {m_old, m_a, m_b, m_c}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        f.ResetBoxes();
        f.Boxes()->BeginDate()->SetAsDate(m_first);
        c.set(*f.Boxes());
        f.SearchButton()->click();
        EXPECT_EQ(f.ResultIds(), c.ids);
    }

    // 重置 empties every box, the dates too.
    f.ResetButton()->click();
    EXPECT_FALSE(f.Boxes()->BeginDate()->AsDate().isValid());
    EXPECT_TRUE(f.Boxes()->RecordEdit(TCondBox::Partner)->IsEmpty());
    EXPECT_TRUE(f.Boxes()->TextBox(TCondBox::WareName)->text().isEmpty());
    f.SearchButton()->click();
    EXPECT_EQ(f.ResultIds().size(), 4);

    // 打开 hands over the bill of the current row; on an empty list it stays open.
    ASSERT_TRUE(f.List()->Locate(QStringLiteral("Id"), m_b));
    f.OkButton()->click();
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_EQ(f.OpenedId(), m_b);
    f.setResult(QDialog::Rejected);
    f.Boxes()->TextBox(TCondBox::BillCode)->setText(QStringLiteral("不存在"));
    f.SearchButton()->click();
    EXPECT_TRUE(f.ResultIds().isEmpty());
    f.OkButton()->click();
    EXPECT_EQ(f.result(), QDialog::Rejected);
}

// 查找 in the purchase bill window runs the registered finder; 上一单 / 下一单 then walk the
// finder's list, not the bill table.
TEST_P(BuyQueryWindows, BillWindowStepsThroughTheFindersList)
{
    FourBills();
    ASSERT_TRUE(bool(BillFinderMaker(BillKind::Buy)));
    TFinderDriver driver([this](TTradeFinderFrm& f) {
        f.Boxes()->SetRecord(TCondBox::Partner, Row(1, QStringLiteral("供应商一")));
        f.SearchButton()->click();
        ASSERT_EQ(f.ResultIds(), (QVector<int>{m_a, m_c}));
        f.List()->Locate(QStringLiteral("Id"), m_a);
        f.OkButton()->click();
    });

    TBuyBillFrm w;
    ASSERT_TRUE(w.OpenBill(m_b));
    w.Find();
    EXPECT_EQ(driver.Runs, 1);
    EXPECT_EQ(w.ShownStamp().Id, m_a);
    w.Next(); // the table's next bill would be m_b
    EXPECT_EQ(w.ShownStamp().Id, m_c);
    w.Next(); // the list's end holds
    EXPECT_EQ(w.ShownStamp().Id, m_c);
    w.Prior();
    EXPECT_EQ(w.ShownStamp().Id, m_a);
    w.Prior();
    EXPECT_EQ(w.ShownStamp().Id, m_a);

    // The finder lives with the window: its boxes keep what was typed.
    w.Find();
    EXPECT_EQ(driver.Runs, 2);
    w.close();
}

TEST_P(BuyQueryWindows, ReportsWindowRunsPrintsAndOpensEachReport)
{
    FourBills();
    TRecordingMall mall;
    TPrintCatcher prints;
    TBuyReportsFrm w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("采购报表"));
    EXPECT_EQ(w.CurrentReport(), 0);
    EXPECT_EQ(w.Boxes()->BeginDate()->AsDate(), m_first);
    ASSERT_EQ(w.ReportList()->count(), 5);

    struct Case {
        int rows; // this month: 4 lines of 3 bills on 2 days in 1 month
        double fund; // the footer's sum
        const char* sumField;
        bool opensBill;
    };
    const Case cases[] = {{4, 58, "Fund", true}, {3, 58, "Fund", true}, {3, 58, "ShldFund", true}, {2, 58, "Fund", false}, {1, 58, "Fund", false}};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(BuyReports()[i].Name.toStdString());
        w.ReportList()->setCurrentRow(i);
        EXPECT_EQ(w.CurrentReport(), i);
        w.FindButton()->click();
        ASSERT_NE(w.Grid(i), nullptr);
        EXPECT_EQ(w.Grid(i)->LayoutId(), BuyReports()[i].Grid);
        EXPECT_EQ(w.Data(i)->RecordCount(), cases[i].rows);
        EXPECT_DOUBLE_EQ(w.Grid(i)->FooterSum(QString::fromLatin1(cases[i].sumField)), cases[i].fund);

        w.Print();
        ASSERT_EQ(prints.Sets.size(), 2);
        EXPECT_EQ(prints.Sets[0], w.Data(i));
        EXPECT_EQ(prints.Sets[1], w.ReportCondition(i)->DataSet());
        EXPECT_EQ(prints.Groups.last(), BuyReports()[i].Group);

        // 调出单据 on the row of bill m_b, where the report has such rows.
        mall.Opened.clear();
        if (cases[i].opensBill) {
            ASSERT_TRUE(w.Data(i)->Locate(i == 2 ? QStringLiteral("BillId") : QStringLiteral("Id"), m_b));
        }
        w.OpenBill();
        if (cases[i].opensBill) {
            ASSERT_EQ(mall.Opened.size(), 1);
            EXPECT_EQ(mall.Opened[0], qMakePair(BillKind::Buy, m_b));
        } else {
            EXPECT_TRUE(mall.Opened.isEmpty());
        }
    }
    // A report keeps its own condition: the detail is not run again by choosing it.
    w.SelectReport(0);
    EXPECT_EQ(w.Data(0)->RecordCount(), 4);

    // The payment report narrows to unsettled bills from its menu.
    Db().Execute(QStringLiteral("insert into payment (Id, Code, BizDate, ClientId, Prefund, OtherFund, PayFund, DisFund, Sign) "
                                "values (1, 'FK1', '2024-05-01', 2, 0, 0, 28, 2, 1)"));
    Db().Execute(QStringLiteral("insert into paymentdl (dlId, MastId, BuyId, dlPayFund, dlDisFund) values (1, 1, %1, 28, 2)").arg(m_b));
    w.SelectReport(2);
    w.Find();
    QAction* onlyOpen = nullptr;
    for (QAction* a : w.Grid(2)->PopupMenuQd()->actions())
        if (a->text() == QStringLiteral("只显示未结清单据"))
            onlyOpen = a;
    ASSERT_NE(onlyOpen, nullptr);
    onlyOpen->setChecked(true);
    EXPECT_EQ(w.Data(2)->RecordCount(), 2);
    EXPECT_DOUBLE_EQ(w.Grid(2)->FooterSum(QStringLiteral("BalanceFund")), 28);
}

TEST_P(BuyQueryWindows, ReportsOpenOnAGivenConditionAndNeedTheirRight)
{
    FourBills();
    TBuyCondition condition;
    condition.SupplierIdFld->SetValue(2);
    condition.SupplierNameFld->SetValue(QStringLiteral("华东五金"));
    QPointer<TBuyReportsFrm> w = OpenBuyReports(&condition);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->CurrentReport(), 0);
    EXPECT_EQ(w->Data(0)->RecordCount(), 1);
    EXPECT_EQ(w->ReportCondition(0)->PartnerIdFld->AsInteger(), 2);
    EXPECT_EQ(w->Boxes()->RecordEdit(TCondBox::Partner)->Text(), QStringLiteral("华东五金"));
    // The given condition has no dates: the box shows none, so 查找 asks the same again.
    EXPECT_FALSE(w->Boxes()->BeginDate()->AsDate().isValid());
    w->Find();
    EXPECT_EQ(w->Data(0)->RecordCount(), 1);
    w->close();

    // Without right 36 nothing opens.
    const int before = VisibleWindows(QStringLiteral("BuyReportsFrm"));
    LoginAs(QStringLiteral("clerk"), QStringLiteral(""));
    EXPECT_THROW(Mall().ShowBuyReports(), EAbort);
    EXPECT_TRUE(prompter.Last().contains(QStringLiteral("(36)")));
    EXPECT_EQ(VisibleWindows(QStringLiteral("BuyReportsFrm")), before);
}

TEST_P(BuyQueryWindows, SummaryComputesAViewWithItsGridGroupAndCaption)
{
    FourBills();
    BuyFrom(2, m_first.addDays(2), {{1, 1, 4}}, QString(), 2); // a return lowers supplier 2
    TPrintCatcher prints;
    TBuySumFrm w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("采购汇总"));

    // Before 汇总 the menu and the periods do nothing but ask for it.
    w.MenuButton()->click();
    EXPECT_EQ(prompter.Last(), SumNotCalculatedText);
    w.PeriodButton(TSumPeriod::Quarter)->click();
    EXPECT_EQ(w.View(), nullptr);
    w.PeriodButton(TSumPeriod::Month)->click();

    w.ObjectBox()->setCurrentIndex(0); // 供应商
    w.SumButton()->click();
    ASSERT_NE(w.View(), nullptr);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("供应商月表"));
    EXPECT_EQ(w.Grid()->LayoutId(), 217);
    EXPECT_TRUE(w.StatusLabel()->text().startsWith(QStringLiteral("用时 ")));
    TDataSet* ds = w.View()->DataSet();
    EXPECT_EQ(ds->RecordCount(), 3); // every supplier, 南方电子 without purchases
    // All months (no date limit): 50 + 58 - 4.
    EXPECT_DOUBLE_EQ(w.Grid()->FooterSum(QStringLiteral("Total")), 104);
    EXPECT_NE(w.Grid()->FindColumn(QStringLiteral("Total"))->FooterKind(), TFooterKind::None);

    // The chart: the largest totals first, rows no line reached left out.
    EXPECT_EQ(w.ChartRowNames(), (QStringList{QStringLiteral("供应商一"), QStringLiteral("华东五金")}));
    EXPECT_EQ(w.ChartSeriesNames(), QStringList{QStringLiteral("合计")});
    EXPECT_EQ(w.ChartValues(0), (QList<double>{78, 26}));

    // 隐藏为零的记录 drops 南方电子.
    w.HideZeroBox()->setChecked(true);
    EXPECT_EQ(ds->RecordCount(), 2);
    EXPECT_FALSE(ds->Locate(QStringLiteral("SplrName"), QStringLiteral("南方电子")));

    // The period switch: its own grid number, caption, columns and print group.
    w.PeriodButton(TSumPeriod::Quarter)->click();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("供应商季表"));
    EXPECT_EQ(w.Grid()->LayoutId(), 267);
    EXPECT_TRUE(w.Grid()->FindColumn(QStringLiteral("Spring")) && w.Grid()->FindColumn(QStringLiteral("Spring"))->Visible());
    EXPECT_TRUE(!w.Grid()->FindColumn(QStringLiteral("Jan")) || !w.Grid()->FindColumn(QStringLiteral("Jan"))->Visible());
    w.Print();
    EXPECT_EQ(prints.Groups.last(), 64);
    EXPECT_EQ(prints.Sets[1], w.View()->TradeCondition()->DataSet());

    // A new 汇总 on another object and the weekdays.
    w.ObjectBox()->setCurrentIndex(2); // 货物
    w.PeriodButton(TSumPeriod::Week)->click();
    w.SumButton()->click();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("货物周表"));
    EXPECT_EQ(w.Grid()->LayoutId(), 274);
    w.Print();
    EXPECT_EQ(prints.Groups.last(), 67);
    // The average price has no footer sum; the quantity has.
    EXPECT_EQ(w.Grid()->FindColumn(QStringLiteral("PriceAvg"))->FooterKind(), TFooterKind::None);
    EXPECT_EQ(w.Grid()->FindColumn(QStringLiteral("QtyTot"))->FooterKind(), TFooterKind::Sum);
    // Goods 4 has no purchases and stays hidden; the others have a row each.
    EXPECT_EQ(w.View()->DataSet()->RecordCount(), 3);

    // The conditions reach the view: only this month's purchases of supplier 2.
    w.Boxes()->SetRecord(TCondBox::Partner, Row(2, QStringLiteral("华东五金")));
    w.Boxes()->BeginDate()->SetAsDate(m_first);
    w.SumButton()->click();
    EXPECT_DOUBLE_EQ(w.Grid()->FooterSum(QStringLiteral("Total")), 26);
}

TEST_P(BuyQueryWindows, ChartFollowsTheGrid)
{
    FourBills();
    TBuySumFrm w;
    w.SumButton()->click(); // 供应商, 月
    ASSERT_NE(w.View(), nullptr);
    EXPECT_EQ(w.ChartRowNames(), (QStringList{QStringLiteral("供应商一"), QStringLiteral("华东五金")}));

    // Sorted by the grid's title, the chart takes the grid's order.
    w.Grid()->TitleClick(w.Grid()->FindColumn(QStringLiteral("SplrName")));
    w.Grid()->TitleClick(w.Grid()->FindColumn(QStringLiteral("SplrName"))); // descending
    QCoreApplication::processEvents();
    const QStringList sorted = w.ChartRowNames();
    ASSERT_EQ(sorted.size(), 2);
    EXPECT_EQ(w.View()->DataSet()->RecordCount(), 3);
    QStringList gridOrder;
    for (int r = 0; r < 3; ++r)
        if (!w.View()->DataSet()->ValueAt(r, w.View()->TotalFld->Index()).isNull())
            gridOrder << w.View()->DataSet()->ValueAt(r, w.View()->DataSet()->FieldByName(QStringLiteral("SplrName"))->Index()).toString();
    EXPECT_EQ(sorted, gridOrder);

    // The keyword filter narrows the chart with the grid.
    w.Grid()->KeywordFilter(QStringLiteral("五金"));
    QCoreApplication::processEvents();
    EXPECT_EQ(w.ChartRowNames(), QStringList{QStringLiteral("华东五金")});
    w.Grid()->KeywordFilter(QString());
    QCoreApplication::processEvents();

    // By period: one series per quarter, the amounts stacked per supplier.
    w.ChartMeasureBox()->setCurrentIndex(int(TSumChartMeasure::Periods));
    w.PeriodButton(TSumPeriod::Quarter)->click();
    EXPECT_EQ(w.ChartSeriesNames(), (QStringList{QStringLiteral("一季度"), QStringLiteral("二季度"), QStringLiteral("三季度"), QStringLiteral("四季度")}));
    double sum = 0;
    for (int s = 0; s < 4; ++s)
        for (double v : w.ChartValues(s))
            sum += v;
    EXPECT_DOUBLE_EQ(sum, 108);

    // Switched off, the chart leaves the grid the whole width.
    w.show();
    w.ChartBox()->setChecked(false);
    EXPECT_FALSE(w.ChartView()->isVisibleTo(&w));
    w.ChartBox()->setChecked(true);
    EXPECT_TRUE(w.ChartView()->isVisibleTo(&w));
    w.close();
}

TEST_P(BuyQueryWindows, Shots)
{
    if (IsPg())
        GTEST_SKIP() << "one set of pictures is enough";
    const QStringList names{QStringLiteral("永信五金工具"), QStringLiteral("利华电子元件"), QStringLiteral("新兴建材有限公司"), QStringLiteral("宏达贸易"),
                            QStringLiteral("联合包装材料厂")};
    for (int s = 0; s < names.size(); ++s)
        Db().Execute(QStringLiteral("insert into supplier(Id, Name, Linkman, Tel) values (%1, '%2', '陈先生', '0571-8800%1')").arg(s + 10).arg(names[s]));
    const QDate jan(m_first.year(), 1, 1);
    for (int i = 0; i < 30; ++i)
        BuyFrom(10 + i % 5, jan.addDays(i * 11), {{1 + i % 4, double(5 + i % 7), 3.5 + i % 5}, {1 + (i + 1) % 4, double(2 + i % 3), 12}});
    FourBills();

    TBuyReportsFrm reports;
    reports.resize(reports.sizeHint());
    reports.Boxes()->BeginDate()->SetAsDate(QDate());
    reports.Find();
    SaveShot(&reports, QStringLiteral("buy-reports"));

    TBuySumFrm sum;
    sum.resize(1280, 720);
    sum.SumButton()->click();
    sum.HideZeroBox()->setChecked(true);
    SaveShot(&sum, QStringLiteral("buy-sum-chart"));
    sum.ChartMeasureBox()->setCurrentIndex(int(TSumChartMeasure::Periods));
    sum.PeriodButton(TSumPeriod::Quarter)->click();
    SaveShot(&sum, QStringLiteral("buy-sum-chart-quarters"));

    TBuyFinderFrm finder;
    finder.Boxes()->BeginDate()->SetAsDate(QDate());
    finder.Search();
    SaveShot(&finder, QStringLiteral("buy-finder"));
}

INSTANTIATE_DB_TEST(BuyQueryWindows);
