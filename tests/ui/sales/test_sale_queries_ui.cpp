// The sales query windows on both engines: the sales finder behind the sales bill window, the
// sales reports window (grid numbers, print groups, "调出单据", the district box) and the sales
// summary over its seven objects with hide-empty and the chart.
#include "../../bills/BillFixture.h"
#include "Shots.h"

#include "data/Helpers.h"
#include "sales/SaleQueries.h"
#include "ui/bills/BillFinder.h"
#include "ui/core/Mall.h"
#include "ui/core/QdControls.h"
#include "ui/masterdata/PickWidgets.h"
#include "ui/reports/QdDBGrid.h"
#include "ui/sales/SaleBillFrm.h"
#include "ui/sales/SaleFinderFrm.h"
#include "ui/sales/SaleReportsFrm.h"
#include "ui/sales/SaleSumFrm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QRadioButton>
#include <QPushButton>

#include <functional>

namespace {

// Records the bills the windows ask the façade for, and the print requests.
class TSalesSeams : public Tmall {
public:
    // Keeps the current mall, print hook and finder runner before replacing them. The initializer
    // list reads them before SetMall(this) runs, so the destructor can put back exactly what was
    // there before.
    TSalesSeams() : m_savedMall(&Mall()), m_savedPrint(PrintSetsHook()), m_savedRunner(TradeFinderRunner())
    {
        SetMall(this);
        // Each print request is kept as a pair of its data sets and its group, so the tests can
        // read the group of the latest print from Printed.last().second.
        PrintSetsHook() = [this](const QList<TDataSet*>& sets, int group) { Printed.append({sets, group}); };
    }
    // Restores all three globals, including the finder runner, even when PlayFinder was never
    // called. A test that lets the seams go out of scope therefore leaves the next test with its
    // own globals.
    ~TSalesSeams() override
    {
        SetMall(m_savedMall);
        PrintSetsHook() = m_savedPrint;
        TradeFinderRunner() = m_savedRunner;
    }
    // Records the requested id instead of opening a window and reports success, so a test can
    // check which bill a report asked for.
    bool OpenSaleBill(QWidget*, int id) override
    {
        Opened.append(id);
        return true;
    }
    // The finder plays this instead of running modally.
    void PlayFinder(std::function<void(TTradeFinderFrm&)> play)
    {
        // The result is set to Rejected before the play runs. A play that never clicks OK
        // therefore counts as cancelled, and the runner returns true only when the play accepted
        // the dialog.
        TradeFinderRunner() = [play](TTradeFinderFrm& f) {
            f.setResult(QDialog::Rejected);
            play(f);
            return f.result() == QDialog::Accepted;
        };
    }
    QList<int> Opened;
    QList<QPair<QList<TDataSet*>, int>> Printed;

private:
    Tmall* m_savedMall;
    TPrintSetsHook m_savedPrint;
    std::function<bool(TTradeFinderFrm&)> m_savedRunner;
};

// Code is added only when it is given. Row(2, "上海百货") carries just Id and Name, while Row(1, "华东",
// "1.") also carries Code "1.", which the district box needs.
QVariantMap Row(int id, const QString& name, const QString& code = QString())
{
    QVariantMap m{{QStringLiteral("Id"), id}, {QStringLiteral("Name"), name}};
    if (!code.isEmpty())
        m.insert(QStringLiteral("Code"), code);
    return m;
}

class SaleQueryWindows : public BillTest {
protected:
    void SetUp() override
    {
        BillTest::SetUp();
        // Stops here if the base setup already failed fatally, so no rows are inserted into a
        // database that isn't ready.
        if (HasFatalFailure())
            return;
        // District codes nest by prefix: '1.1.' (上海) lies under '1.' (华东). Client 2 sits in
        // district 2, and client 3 gets no district.
        Db().Execute(QStringLiteral("insert into districts (Id, Code, Name) values (1, '1.', '华东')"));
        Db().Execute(QStringLiteral("insert into districts (Id, Code, Name) values (2, '1.1.', '上海')"));
        Db().Execute(QStringLiteral("insert into client(Id, Name, DistrictId) values (2, '上海百货', 2)"));
        Db().Execute(QStringLiteral("insert into client(Id, Name) values (3, '杭州商行')"));
        // Every sale date below is counted from the first day of the current month.
        m_first = FirstDayOfMonth();
    }

    // Builds a sale through SaleBill, sets the client and saves it, then returns the new id. The
    // type defaults to 1, and the summary test passes 2 for a return.
    int SellTo(int client, const QDate& date, const QVector<TLine>& lines, int house = 1, int type = 1)
    {
        RSale b = SaleBill(date, house, lines, type);
        b.ClientId = client;
        return Saved<RSale, TSaleBill>(b).Id;
    }

    // Last month to client 1 (40); this month to client 1 (20), client 2 from warehouse 2 (36)
    // and client 1 again (9).
    void FourSales()
    {
        // Each line reads as ware, quantity and price, matching the amounts named above: 4×10=40,
        // 2×10=20, 3×12=36 and 3×3=9. Only m_old falls in the previous month, so this month totals
        // 20+36+9=65.
        m_old = SellTo(1, m_first.addMonths(-1), {{1, 4, 10}});
        m_a = SellTo(1, m_first, {{1, 2, 10}});
        m_b = SellTo(2, m_first.addDays(1), {{2, 3, 12}}, 2);
        m_c = SellTo(1, m_first.addDays(1), {{3, 3, 3}});
    }

    QDate m_first;
    // The ids stay zero until FourSales runs.
    int m_old = 0, m_a = 0, m_b = 0, m_c = 0;
};

} // namespace

TEST_P(SaleQueryWindows, FinderDrivesTheSalesBillWindow)
{
    FourSales();
    TSalesSeams seams;
    {
        // The inner scope destroys this finder before the bill window part starts.
        TSaleFinderFrm f;
        EXPECT_EQ(f.windowTitle(), QStringLiteral("销售查找"));
        EXPECT_EQ(f.Grid()->LayoutId(), 220);
        // The default search covers only this month, so m_old is left out and the three bills come
        // in order.
        EXPECT_EQ(f.ResultIds(), (QVector<int>{m_a, m_b, m_c}));
        // Setting the partner to client 2 leaves only m_b, the sale from warehouse 2.
        f.Boxes()->SetRecord(TCondBox::Partner, Row(2, QStringLiteral("上海百货")));
        f.SearchButton()->click();
        EXPECT_EQ(f.ResultIds(), QVector<int>{m_b});
    }

    // Find on the bill window depends on a finder maker being registered for sales.
    ASSERT_TRUE(bool(BillFinderMaker(BillKind::Sale)));
    // Clearing the begin date widens the search to last month, so client 1 yields m_old, m_a and
    // m_c. The play then picks m_a and accepts.
    seams.PlayFinder([this](TTradeFinderFrm& f) {
        f.Boxes()->SetRecord(TCondBox::Partner, Row(1, QStringLiteral("客户一")));
        f.Boxes()->BeginDate()->SetAsDate(QDate());
        f.SearchButton()->click();
        ASSERT_EQ(f.ResultIds(), (QVector<int>{m_old, m_a, m_c}));
        f.List()->Locate(QStringLiteral("Id"), m_a);
        f.OkButton()->click();
    });
    TSaleBillFrm w;
    // Find replaces m_b with the picked m_a. Next and Prior then walk the finder's result list:
    // m_a goes to m_c, and two steps back from m_c land on m_old.
    ASSERT_TRUE(w.OpenBill(m_b));
    w.Find();
    EXPECT_EQ(w.ShownStamp().Id, m_a);
    w.Next();
    EXPECT_EQ(w.ShownStamp().Id, m_c);
    w.Prior();
    w.Prior();
    EXPECT_EQ(w.ShownStamp().Id, m_old);
    w.close();
}

TEST_P(SaleQueryWindows, ReportsWindowRunsPrintsAndOpensSalesBills)
{
    FourSales();
    TSalesSeams seams;
    TSaleReportsFrm w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("销售报表"));
    ASSERT_EQ(w.ReportList()->count(), 5);
    // Expected row counts per report, in the order of SaleReports().
    const int rows[] = {3, 3, 3, 2, 1};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(SaleReports()[i].Name.toStdString());
        w.ReportList()->setCurrentRow(i);
        w.FindButton()->click();
        EXPECT_EQ(w.Grid(i)->LayoutId(), SaleReports()[i].Grid);
        EXPECT_EQ(w.Data(i)->RecordCount(), rows[i]);
        w.Print();
        EXPECT_EQ(seams.Printed.last().second, SaleReports()[i].Group);
        // Cleared on each round, so the check below sees only this report's request.
        seams.Opened.clear();
        if (SaleReports()[i].OpensBill) {
            // Report 2 keys its rows to the sales bill by BillId, and the others by Id. The locate
            // has to succeed for every report that opens bills.
            ASSERT_TRUE(w.Data(i)->Locate(i == 2 ? QStringLiteral("BillId") : QStringLiteral("Id"), m_b));
        }
        // Called for every report; reports without OpensBill must request nothing.
        w.OpenBill();
        EXPECT_EQ(seams.Opened, SaleReports()[i].OpensBill ? QList<int>{m_b} : QList<int>{});
    }
    // The bill sums add up amounts and the stored costs with their profit.
    EXPECT_DOUBLE_EQ(w.Grid(1)->FooterSum(QStringLiteral("Fund")), 65);
    // The profit column must exist and be summed in the footer like the amount, whose 65 covers
    // only this month's three bills.
    EXPECT_NE(w.Grid(1)->FindColumn(QStringLiteral("Profit")), nullptr);
    EXPECT_EQ(w.Grid(1)->FindColumn(QStringLiteral("Profit"))->FooterKind(), TFooterKind::Sum);

    // The district box narrows the detail to the clients of that district and below.
    w.SelectReport(0);
    // Choosing 华东 (code "1.") also takes in its child district "1.1.". The detail is expected to
    // narrow to one row, and the condition keeps the code string.
    w.Boxes()->SetRecord(TCondBox::District, Row(1, QStringLiteral("华东"), QStringLiteral("1.")));
    w.Find();
    EXPECT_EQ(w.Data(0)->RecordCount(), 1);
    EXPECT_EQ(w.ReportCondition(0)->DistCodeFld->AsString(), QStringLiteral("1."));
}

TEST_P(SaleQueryWindows, SummaryOverItsSevenObjects)
{
    FourSales();
    // A return of 1×12 from client 2 out of warehouse 2, which takes 12 off the totals.
    SellTo(2, m_first.addDays(2), {{2, 1, 12}}, 2, 2); // a return from client 2
    TSalesSeams seams;
    TSaleSumFrm w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("销售汇总"));
    ASSERT_EQ(w.ObjectBox()->count(), 7);
    // Printing before any sum only shows the not-calculated prompt and sends nothing to the print
    // hook.
    w.Print();
    EXPECT_EQ(prompter.Last(), SumNotCalculatedText);
    EXPECT_TRUE(seams.Printed.isEmpty());

    // The grids and groups are indexed by TSumPeriod from 0 to 2. A rows value of -1 skips the row
    // count check for the year object.
    struct Case {
        const char* caption; // with the month period
        int grids[3];
        int groups[3];
        int rows;            // after hiding the empty ones
    };
    const Case cases[] = {
        {"客户月表", {223, 275, 279}, {72, 76, 80}, 2},     {"业务员月表", {224, 276, 280}, {73, 77, 81}, 1},
        {"货物月表", {222, 278, 282}, {71, 75, 79}, 3},     {"货物类别月表", {239, 277, 281}, {74, 78, 82}, 1},
        {"销售区域月表", {265, 283, 284}, {83, 84, 85}, 2}, {"仓库月表", {286, 287, 288}, {86, 87, 88}, 2},
        {"年份月表", {300, 301, 302}, {92, 93, 94}, -1},
    };
    // Hide-empty is ticked once before the loop and stays on for all seven objects.
    w.HideZeroBox()->setChecked(true);
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(cases[i].caption);
        w.ObjectBox()->setCurrentIndex(i);
        // The period is set before summing, because the window title checked below carries the
        // month caption.
        w.PeriodButton(TSumPeriod::Month)->click();
        w.SumButton()->click();
        ASSERT_NE(w.View(), nullptr);
        EXPECT_EQ(w.windowTitle(), QString::fromUtf8(cases[i].caption));
        if (cases[i].rows >= 0) {
            EXPECT_EQ(w.View()->DataSet()->RecordCount(), cases[i].rows);
        }
        // Every object spreads the same amount: 40 + 65 - 12.
        EXPECT_DOUBLE_EQ(w.Grid()->FooterSum(QStringLiteral("TotFund")), 93);
        // Switching the period swaps the grid layout and the print group on the sum already made.
        for (int p = 0; p < 3; ++p) {
            w.PeriodButton(TSumPeriod(p))->click();
            EXPECT_EQ(w.Grid()->LayoutId(), cases[i].grids[p]);
            w.Print();
            EXPECT_EQ(seams.Printed.last().second, cases[i].groups[p]);
        }
    }

    // By client: 杭州商行 bought nothing and stays hidden; the chart leads with the biggest.
    w.ObjectBox()->setCurrentIndex(0);
    // Client 1 has 40+20+9=69 and client 2 has 36−12=24, so the chart leads with client 1. 杭州商行
    // stays hidden with nothing sold.
    w.PeriodButton(TSumPeriod::Month)->click();
    w.SumButton()->click();
    EXPECT_EQ(w.ChartRowNames(), (QStringList{QStringLiteral("客户一"), QStringLiteral("上海百货")}));
    EXPECT_EQ(w.ChartValues(0), (QList<double>{69, 24}));
    // By period the series are the months, named by the upper part of their titles.
    w.ChartMeasureBox()->setCurrentIndex(int(TSumChartMeasure::Periods));
    ASSERT_EQ(w.ChartSeriesNames().size(), 12);
    EXPECT_EQ(w.ChartSeriesNames().first(), QStringLiteral("一月份"));
    double thisMonth = 0;
    // ChartValues takes a zero-based index, so month()−1 selects this month. Its values over all
    // rows add up to 65−12=53.
    for (double v : w.ChartValues(m_first.month() - 1))
        thisMonth += v;
    EXPECT_DOUBLE_EQ(thisMonth, 65 - 12);
    // The measure goes back to Total before hide-empty is unticked.
    w.ChartMeasureBox()->setCurrentIndex(int(TSumChartMeasure::Total));
    // Unticking brings the empty rows back by calculating again.
    w.HideZeroBox()->setChecked(false);
    // Recalculating brings back 杭州商行 as the third row, while the chart still names only the two
    // clients that sold.
    EXPECT_EQ(w.View()->DataSet()->RecordCount(), 3);
    EXPECT_EQ(w.ChartRowNames().size(), 2);
}

TEST_P(SaleQueryWindows, Shots)
{
    // The pictures are taken on one engine only.
    if (IsPg())
        GTEST_SKIP() << "one set of pictures is enough";
    const QStringList names{QStringLiteral("北京华联超市"), QStringLiteral("苏州工业园区配套服务有限公司"), QStringLiteral("宁波港贸易"),
                            QStringLiteral("南京新街口商厦"), QStringLiteral("合肥百大"),        QStringLiteral("无锡小商品城"),
                            QStringLiteral("温州鞋城"),     QStringLiteral("常州文具批发")};
    // Adds clients 10 to 17, each with a phone number ending in its own id.
    for (int c = 0; c < names.size(); ++c)
        Db().Execute(QStringLiteral("insert into client(Id, Name, Linkman, Tel) values (%1, '%2', '刘女士', '0512-6600%1')").arg(c + 10).arg(names[c]));
    const QDate jan(m_first.year(), 1, 1);
    // Adds 48 weekly sales from 1 January. Client, wares, quantities and prices cycle with i; for
    // example, i=3 gives client 11, ware 4 at 6×12.9 and ware 2 at 4×25.
    for (int i = 0; i < 48; ++i)
        SellTo(10 + (i * 3) % names.size(), jan.addDays(i * 7), {{1 + i % 4, double(3 + i % 9), 9.9 + i % 6}, {1 + (i + 2) % 4, double(1 + i % 4), 25}});
    FourSales();

    TSaleSumFrm w;
    // A fixed size keeps the pictures comparable from run to run.
    w.resize(1280, 720);
    w.HideZeroBox()->setChecked(true);
    w.SumButton()->click();
    SaveShot(&w, QStringLiteral("sale-sum-chart"));
    w.ChartMeasureBox()->setCurrentIndex(int(TSumChartMeasure::Periods));
    // The chart is redrawn by weekday, still measured by periods.
    w.PeriodButton(TSumPeriod::Week)->click();
    SaveShot(&w, QStringLiteral("sale-sum-chart-weekdays"));

    TSaleReportsFrm reports;
    reports.resize(reports.sizeHint());
    // Clearing the begin date lets the report cover the whole year of sales.
    reports.Boxes()->BeginDate()->SetAsDate(QDate());
    reports.SelectReport(1);
    reports.Find();
    SaveShot(&reports, QStringLiteral("sale-reports"));
}

INSTANTIATE_DB_TEST(SaleQueryWindows);
