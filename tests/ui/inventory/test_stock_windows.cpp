// The stock windows over the stock engine, on both engines: the shortage window a save shows,
// the carry-forward window and the goods stock window, each driven through its runner seam.
#include "../../bills/BillFixture.h"
#include "Shots.h"

#include "core/Mall.h"
#include "core/QdControls.h"
#include "data/Errors.h"
#include "inventory/StockByHouse.h"
#include "masterdata/MasterConsts.h"
#include "inventory/CarrierFrm.h"
#include "inventory/StockCheck.h"
#include "inventory/StockNotEnoughDlgFrm.h"
#include "inventory/StockWindows.h"
#include "inventory/WarePropFrm.h"
#include "reports/QdDBGrid.h"
#include "reports/RepSelectFrm.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <functional>

namespace {

// Replaces a runner seam for the lifetime of the scope.
template <class TFrm>
class TRunnerScope {
public:
    // The seam's current function is copied into m_saved before the driver replaces it, so the
    // destructor can restore exactly what was there.
    TRunnerScope(std::function<void(TFrm&)>& seam, std::function<void(TFrm&)> driver) : m_seam(seam), m_saved(seam)
    {
        m_seam = std::move(driver);
    }
    ~TRunnerScope() { m_seam = m_saved; }

private:
    // A reference: the seam must outlive this scope object.
    std::function<void(TFrm&)>& m_seam;
    std::function<void(TFrm&)> m_saved;
};

// The texts a grid shows: one row per data row, the visible columns in display order.
QStringList GridTitles(const TqdDBGrid* g)
{
    QStringList titles;
    for (int i = 0; i < g->ColumnCount(); ++i)
        if (g->Column(i)->Visible())
            titles << g->Column(i)->Title();
    return titles;
}

// Returns a visible marker text instead of crashing when the field has no column. A wrong field
// name then shows up in the failed comparison.
QString CellText(const TqdDBGrid* g, int row, const QString& field)
{
    const TqdColumn* c = g->FindColumn(field);
    if (!c)
        return QStringLiteral("<no column %1>").arg(field);
    // Reads through the model at the column's logical index, so the text is what the grid displays
    // and not the raw field value.
    return g->DataModel()->index(row, c->LogicalIndex()).data().toString();
}

// Lists the popup entries in order, with each separator as "-".
QStringList MenuTexts(const TqdDBGrid* g)
{
    QStringList texts;
    for (QAction* a : g->PopupMenuQd()->actions())
        texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return texts;
}

// Runs a grid menu item as the operator would; false when the menu has none.
bool TriggerMenu(TqdDBGrid* g, const QString& text)
{
    for (QAction* a : g->PopupMenuQd()->actions())
        if (a->text() == text) {
            a->trigger();
            return true;
        }
    return false;
}

// Test fixture for the shortage, carry and goods stock windows. The shortage view is swapped out
// for the test's lifetime. Unanswered questions get no.
class StockWindows : public BillTest {
protected:
    void SetUp() override
    {
        BillTest::SetUp();
        // Installs an empty shortage view and keeps the previous one, which TearDown moves back.
        m_view = SetStockShortageView({});
        InstallStockWindows();
        // Any question not queued through Answer is answered no.
        prompter.DefaultAnswer = false;
    }
    void TearDown() override
    {
        SetStockShortageView(std::move(m_view));
        BillTest::TearDown();
    }
    // The answers to the next questions, in order.
    void Answer(std::initializer_list<bool> answers)
    {
        // Earlier answers still queued are dropped so they cannot answer a later question.
        prompter.Answers.clear();
        for (bool a : answers)
            prompter.Answers.enqueue(a);
    }
    bool SaveChecked(RSale& s)
    {
        QString m;
        // Saves with CheckStock as the stock check. The message stays empty even for a refused
        // bill, because the shortage is reported in the window.
        const bool ok = TSaleBill::Save(s, m, [](const RSale& b) { return CheckStock(b); });
        EXPECT_TRUE(m.isEmpty()) << m.toStdString();
        return ok;
    }

private:
    TStockShortageView m_view;
};

} // namespace

// ---------------------------------------------------------------- shortage window

TEST_P(StockWindows, ShortageWindowShowsTheShortGoodsAndTheSettingDecides)
{
    // Warehouse 1 gets 5 of goods 1 and 3 of goods 2.
    Buy(D(2024, 1, 2), 1, {{1, 5, 10}, {2, 3, 10}});
    struct Shown {
        QString Title, Text;
        QStringList Columns, Codes, Stock, Menu;
        int Layout = 0;
        bool Closed = false;
        bool RefusedShown = false;
        int StockRight = 0, Room = 0;
    };
    QVector<Shown> shown;
    // The runner stands in for showing the shortage window. It measures and reads the window,
    // takes one screenshot and closes it with OK.
    TRunnerScope<TStockNotEnoughDlgFrm> runner(StockNotEnoughRunner(), [&](TStockNotEnoughDlgFrm& f) {
        f.show();
        // The narrowest the window gets on a small screen; the stock column must still show.
        f.resize(800, 320);
        QApplication::processEvents();
        Shown s;
        s.Title = f.windowTitle();
        s.Text = f.TextLabel()->text();
        s.RefusedShown = f.RefusedLabel()->isVisible() && f.RefusedLabel()->text().contains(QStringLiteral("没有保存"));
        const TqdColumn* stock = f.Grid()->FindColumn(QStringLiteral("StockQty"));
        // The stock column's right edge in viewport pixels. It is compared with the viewport width
        // to prove the column is not cut off.
        s.StockRight = f.Grid()->columnViewportPosition(stock->LogicalIndex()) + stock->Width();
        s.Room = f.Grid()->viewport()->width();
        s.Columns = GridTitles(f.Grid());
        s.Layout = f.Grid()->LayoutId();
        for (int r = 0; r < f.Grid()->DataModel()->rowCount(); ++r) {
            s.Codes << CellText(f.Grid(), r, QStringLiteral("WareCode"));
            s.Stock << CellText(f.Grid(), r, QStringLiteral("StockQty"));
        }
        s.Menu = MenuTexts(f.Grid()).mid(0, 3);
        EXPECT_FALSE(f.CancelButton()->isVisible()) << "nothing to cancel: the setting decides";
        EXPECT_EQ(f.OkButton()->text(), QStringLiteral("确定"));
        EXPECT_EQ(f.FunctionButton()->text(), QStringLiteral("功能 ▼"));
        // Only the first window of a run is captured. The file name depends on whether the refusal
        // line shows.
        if (shown.isEmpty())
            SaveShot(&f, f.RefusedLabel()->isVisible() ? QStringLiteral("stock-not-enough-refused") : QStringLiteral("stock-not-enough"));
        f.OkButton()->click();
        s.Closed = !f.isVisible();
        shown.append(s);
    });

    struct Case {
        int Mode;
        bool Saved;
    };
    // Mode 1 saves the bill despite the shortage. Mode 2 refuses it but shows the same window.
    for (const Case& c : {Case{1, true}, Case{2, false}}) {
        SCOPED_TRACE(c.Mode);
        GlobalOptions().MinusStockMode = c.Mode;
        shown.clear();
        // Counts before the save, so the checks below see only this bill's bill and line rows.
        const int bills = Rows(QStringLiteral("select count(*) from sale"));
        const int lines = Rows(QStringLiteral("select count(*) from saledl"));
        // Goods 1 twice (5 in stock, 10 out), goods 2 within its stock.
        RSale s = SaleBill(D(2024, 1, 3), 1, {{1, 8, 20}, {2, 1, 20}, {1, 2, 20}});
        EXPECT_EQ(SaveChecked(s), c.Saved);
        EXPECT_EQ(Rows(QStringLiteral("select count(*) from sale")), bills + (c.Saved ? 1 : 0));
        EXPECT_EQ(Rows(QStringLiteral("select count(*) from saledl")), lines + (c.Saved ? 3 : 0));
        ASSERT_EQ(shown.size(), 1);
        const Shown& w = shown[0];
        EXPECT_EQ(w.Title, QStringLiteral("提示"));
        EXPECT_EQ(w.Text, QStringLiteral("操作将产生以下负库存："));
        EXPECT_EQ(w.Layout, 259);
        EXPECT_EQ(w.Columns, (QStringList{QStringLiteral("货号"), QStringLiteral("品名"), QStringLiteral("规格"), QStringLiteral("品牌"),
                                          QStringLiteral("封装"), QStringLiteral("单位"), QStringLiteral("货位"), QStringLiteral("入库价"),
                                          QStringLiteral("出库价"), QStringLiteral("库存")}));
        // One row per short line, each with the stock the bill leaves.
        EXPECT_EQ(w.Codes, (QStringList{QStringLiteral("W1"), QStringLiteral("W1")}));
        EXPECT_EQ(w.Stock, (QStringList{QStringLiteral("-5"), QStringLiteral("-5")}));
        EXPECT_EQ(w.Menu, (QStringList{QStringLiteral("打印"), QStringLiteral("-"), QStringLiteral("排序")}));
        EXPECT_TRUE(w.Closed);
        EXPECT_EQ(w.RefusedShown, !c.Saved) << "the window says when the bill was not saved";
        EXPECT_LE(w.StockRight, w.Room) << "the stock column is in sight";
        // The saved bill is deleted so the next mode starts from the same stock of 5.
        if (c.Saved) {
            QString m;
            ASSERT_TRUE(TSaleBill::Delete(s, m)) << m.toStdString();
        } else {
            EXPECT_EQ(s.Id, 0) << "the refused bill stays unsaved";
        }
    }
    EXPECT_TRUE(prompter.All.isEmpty()) << prompter.Last().toStdString();
}

TEST_P(StockWindows, ShortageWindowPrintsThroughItsReportGroup)
{
    // Mode 1, so the bill saves once the window is closed.
    GlobalOptions().MinusStockMode = 1;
    int group = -1;
    QStringList refusals;
    TRunnerScope<TStockNotEnoughDlgFrm> runner(StockNotEnoughRunner(), [&](TStockNotEnoughDlgFrm& f) {
        f.show();
        // 打印 opens the template chooser of group 54 over the rows.
        QTimer::singleShot(0, [&] {
            if (auto* chooser = qobject_cast<TRepSelectFrm*>(QApplication::activeModalWidget())) {
                group = chooser->Group();
                chooser->reject();
            }
        });
        ASSERT_TRUE(TriggerMenu(f.Grid(), QStringLiteral("打印")));
        // Without the print right the refusal ends the action quietly.
        LoginAs(QStringLiteral("li"), QStringLiteral(",1,"));
        TriggerMenu(f.Grid(), QStringLiteral("打印"));
        LoginAs(QStringLiteral("sa"));
        refusals = prompter.Texts();
        f.OkButton()->click();
    });
    // Nothing of goods 3 was bought into warehouse 2 in this test, so the line is short and the
    // window shows.
    RSale s = SaleBill(D(2024, 1, 3), 2, {{3, 1, 20}});
    EXPECT_TRUE(SaveChecked(s));
    EXPECT_EQ(group, 54);
    // The refused print leaves only the refusal message, which names 10002.
    EXPECT_EQ(refusals, QStringList{QStringLiteral("对不起,您没有该功能的操作权限,请与管理员联系(10002).")});
}

// ---------------------------------------------------------------- carry window

TEST_P(StockWindows, CarryWindowCarriesAndUndoesWithProgress)
{
    // Warehouse 1 gets goods 1 and goods 3 at cost 10, and one unit of goods 3 is sold.
    Buy(D(2024, 1, 5), 1, {{1, 5, 10}, {3, 4, 10}});
    Sell(D(2024, 1, 20), 1, {{3, 1, 20}});
    // Each opening of the carry window runs the next play in order. The ASSERT stops an opening
    // that has no play left.
    QVector<std::function<void(TCarrierFrm&)>> plays;
    int runs = 0;
    TRunnerScope<TCarrierFrm> runner(CarrierRunner(), [&](TCarrierFrm& f) {
        f.show();
        ASSERT_LT(runs, plays.size());
        plays[runs++](f);
    });

    // 1. Never carried: carry to 2024-01-31 with the bar moving over the goods of each
    //    warehouse and back to 0 at the end of each.
    QVector<std::pair<int, int>> bar;
    plays.append([&](TCarrierFrm& f) {
        EXPECT_EQ(f.windowTitle(), QStringLiteral("结转"));
        EXPECT_EQ(f.LastCarryLabel()->text(), QStringLiteral("6.上次结转日期是:(未曾结转过)"));
        EXPECT_EQ(f.DatePicker()->AsDate(), QDate::currentDate());
        QStringList labels;
        for (QLabel* l : f.findChildren<QLabel*>())
            labels << l->text();
        EXPECT_TRUE(labels.contains(QStringLiteral("2.结转可以保证结转前的数据不再被更改")));
        EXPECT_TRUE(labels.contains(QStringLiteral("7.本次结转日期是:")));
        EXPECT_TRUE(labels.contains(QStringLiteral("8.进度")));
        EXPECT_EQ(f.ExitButton()->text(), QStringLiteral("退出"));
        SaveShot(&f, QStringLiteral("carrier"));
        f.DatePicker()->SetAsDate(D(2024, 1, 31));
        // Records the bar's maximum with each new value, to check how the bar moves over each
        // warehouse.
        QObject::connect(f.ProgressBar(), &QProgressBar::valueChanged, &f,
                         [&bar, &f](int v) { bar.append({f.ProgressBar()->maximum(), v}); });
        // Cancelled first: nothing happens and the window stays.
        Answer({false});
        f.CarryButton()->click();
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(Rows(QStringLiteral("select count(*) from carry")), 0);
        Answer({true});
        f.CarryButton()->click();
        EXPECT_FALSE(f.isVisible());
        // A successful carry closes the dialog as accepted.
        EXPECT_EQ(f.result(), QDialog::Accepted);
    });
    Mall().ShowStockCarry();
    ASSERT_EQ(runs, 1);
    // The question shows twice, once for the cancelled click and once for the accepted one. The
    // success message follows.
    EXPECT_EQ(prompter.Texts(), (QStringList{QStringLiteral("确定要结转至 2024-01-31 吗?\t"), QStringLiteral("确定要结转至 2024-01-31 吗?\t"),
                                             QStringLiteral("结转操作成功!")}));
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from carry")), 1);
    // The sale of 1 unit at the bought cost of 10 gives a line cost of 10.
    EXPECT_EQ(Rows(QStringLiteral("select Cost from saledl")), 10) << "the carry wrote the sales cost";
    // 4 goods items in 3 warehouses: 1, 2, 3 and back to 0, three times.
    QVector<std::pair<int, int>> expected;
    for (int h = 0; h < 3; ++h)
        for (int v : {1, 2, 3, 0})
            expected.append({4, v});
    EXPECT_EQ(bar, expected);

    // 2. An earlier date is what the engine refuses: the error display shows its message, the
    //    window stays open and nothing is written. Then the undo from the carry date.
    prompter.ClearShown();
    plays.append([&](TCarrierFrm& f) {
        EXPECT_EQ(f.LastCarryLabel()->text(), QStringLiteral("6.上次结转日期是:2024-01-31"));
        f.DatePicker()->SetAsDate(D(2024, 1, 30));
        Answer({true, false}); // carry; then "send the report?" no
        f.CarryButton()->click();
        EXPECT_TRUE(f.isVisible());
        // The two prompts are the question and the engine's refusal.
        ASSERT_EQ(prompter.All.size(), 2);
        // The refusal text says that the new carry date must come after the last one.
        EXPECT_TRUE(prompter.All[1].Text.contains(QStringLiteral("本次结转日期必须在上次结转之后，否则请反结转."))) << prompter.Last().toStdString();
        EXPECT_TRUE(f.CarryButton()->isEnabled()) << "the buttons come back after a refusal";
        EXPECT_EQ(Rows(QStringLiteral("select count(*) from carry")), 1);

        // Undo runs from the carry date itself.
        f.DatePicker()->SetAsDate(D(2024, 1, 31));
        prompter.ClearShown();
        Answer({true});
        f.UndoButton()->click();
        EXPECT_FALSE(f.isVisible());
    });
    Mall().ShowStockCarry();
    ASSERT_EQ(runs, 2);
    EXPECT_EQ(prompter.Texts(), (QStringList{QStringLiteral("确定要反结转至 2024-01-31 吗?\t"), QStringLiteral("反结转成功!")}));
    // The undo removes both the carry record and its stock rows.
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from carry")), 0);
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from carrystock")), 0);

    // 3. Without right 33 the window does not open.
    prompter.ClearShown();
    LoginAs(QStringLiteral("li"), QStringLiteral(",1,"));
    try {
        Mall().ShowStockCarry();
        // The refused opening must end in EAbort. Reaching this line fails the test.
        ADD_FAILURE() << "no abort";
    } catch (const EAbort&) {
    }
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(prompter.Texts(), QStringList{QStringLiteral("对不起,您没有该功能的操作权限,请与管理员联系(33).")});
}

TEST_P(StockWindows, CarryWindowFillsMissingSalesCosts)
{
    // Goods 2 and 3 are each bought 10 at 10 and sold 4.
    Buy(D(2024, 1, 2), 1, {{2, 10, 10}, {3, 10, 10}});
    Sell(D(2024, 1, 10), 1, {{2, 4, 20}, {3, 4, 20}});
    QStringList texts;
    int runs = 0;
    TRunnerScope<TCarrierFrm> runner(CarrierRunner(), [&](TCarrierFrm& f) {
        ++runs;
        f.show();
        int maximum = 0;
        // Keeps the largest maximum the bar reaches while the costs are filled.
        QObject::connect(f.ProgressBar(), &QProgressBar::valueChanged, &f, [&](int) { maximum = std::max(maximum, f.ProgressBar()->maximum()); });
        // One yes for each click's question.
        Answer({true, true});
        f.FillCostsButton()->click();
        EXPECT_EQ(maximum, 2) << "two goods items to recompute";
        EXPECT_TRUE(f.isVisible()) << "the fill leaves the window open";
        // Each sale line's cost is 4 × 10 = 40.
        EXPECT_EQ(Rows(QStringLiteral("select count(*) from saledl where Cost=40")), 2);
        // Nothing left to do the second time.
        f.FillCostsButton()->click();
        texts = prompter.Texts();
        f.ExitButton()->click();
        EXPECT_FALSE(f.isVisible());
    });
    Mall().ShowStockCarry();
    EXPECT_EQ(runs, 1);
    // The second run asks again but finds no line left without a cost.
    EXPECT_EQ(texts, (QStringList{QStringLiteral("确定要重新计算销售发货成本吗?\t"), QStringLiteral("销售发货成本计算完成!"),
                                  QStringLiteral("确定要重新计算销售发货成本吗?\t"), QStringLiteral("没有需要计算成本的销售明细.")}));
}

// ---------------------------------------------------------------- goods stock window

TEST_P(StockWindows, GoodsStockWindowShowsEveryWarehouseAndItsDetail)
{
    // Goods 3 (first in first out): two lots in warehouse 1, one lot in warehouse 3 partly sold.
    RBuy b = BuyBill(D(2024, 1, 2), 1, {{3, 5, 10}, {3, 5, 12}});
    b.Lines[0].Color = QStringLiteral("红");
    b.Lines[0].Size = QStringLiteral("L");
    b.Lines[1].Color = QStringLiteral("蓝");
    b.Lines[1].Size = QStringLiteral("M");
    QString m;
    ASSERT_TRUE(TBuyBill::Save(b, m)) << m.toStdString();
    // Warehouse 3 gets one lot of 4 at 12.5.
    Buy(D(2024, 1, 3), 3, {{3, 4, 12.5}});
    // The red/L sale of 3 in warehouse 1 uses the older lot first and leaves 2@10. The 5@12 lot is
    // untouched.
    RSale s = SaleBill(D(2024, 1, 4), 1, {{3, 3, 20}});
    s.Lines[0].Color = QStringLiteral("红");
    s.Lines[0].Size = QStringLiteral("L");
    ASSERT_TRUE(TSaleBill::Save(s, m)) << m.toStdString();
    Sell(D(2024, 1, 5), 3, {{3, 1, 20}});

    struct Detail {
        QString Title, House;
        QStringList Prices, QtyRows, Layers;
        double QtySum = 0, LayerQty = 0, LayerFund = 0;
        QStringList LayerColumns;
    };
    QVector<Detail> details;
    QString distTitle, hint;
    QStringList distRows, distColumns;
    double qtySum = 0, fundSum = 0;
    int houseWidth = 0;
    int runs = 0;
    // The same runner serves the distribution window and each warehouse detail. It tells them
    // apart by IsDetail.
    TRunnerScope<TWarePropFrm> runner(WarePropRunner(), [&](TWarePropFrm& f) {
        ++runs;
        f.show();
        if (f.IsDetail()) {
            Detail d;
            d.Title = f.windowTitle();
            d.House = f.findChild<TqdEdit*>(QStringLiteral("HouseBox"))->text();
            for (QLabel* l : f.PriceLabels())
                d.Prices << l->text();
            for (int r = 0; r < f.QtyGrid()->DataModel()->rowCount(); ++r)
                d.QtyRows << CellText(f.QtyGrid(), r, QStringLiteral("Color")) + QStringLiteral("/") + CellText(f.QtyGrid(), r, QStringLiteral("Size")) +
                                 QStringLiteral(":") + CellText(f.QtyGrid(), r, QStringLiteral("Qty"));
            for (int r = 0; r < f.LayerGrid()->DataModel()->rowCount(); ++r)
                d.Layers << CellText(f.LayerGrid(), r, QStringLiteral("StockQty")) + QStringLiteral("@") +
                                CellText(f.LayerGrid(), r, QStringLiteral("InPrice"));
            d.QtySum = f.QtyGrid()->FooterSum(QStringLiteral("Qty"));
            d.LayerQty = f.LayerGrid()->FooterSum(QStringLiteral("StockQty"));
            d.LayerFund = f.LayerGrid()->FooterSum(QStringLiteral("CostFund"));
            d.LayerColumns = GridTitles(f.LayerGrid());
            EXPECT_EQ(f.QtyGrid()->LayoutId(), 305);
            EXPECT_EQ(f.LayerGrid()->LayoutId(), 306);
            // Only warehouse 1's detail is captured.
            if (f.HouseId() == 1)
                SaveShot(&f, QStringLiteral("ware-prop-house"));
            details.append(d);
            f.CloseButton()->click();
            return;
        }
        distTitle = f.windowTitle();
        hint = f.HintLabel()->text();
        distColumns = GridTitles(f.HouseGrid());
        TqdDBGrid* g = f.HouseGrid();
        for (int r = 0; r < g->DataModel()->rowCount(); ++r)
            distRows << CellText(g, r, QStringLiteral("HouseName")) + QStringLiteral(":") + CellText(g, r, QStringLiteral("StockQty"));
        qtySum = g->FooterSum(QStringLiteral("StockQty"));
        fundSum = g->FooterSum(QStringLiteral("StockFund"));
        houseWidth = g->FindColumn(QStringLiteral("HouseName"))->Width();
        EXPECT_EQ(f.findChild<TqdEdit*>(QStringLiteral("CodeBox"))->text(), QStringLiteral("W3"));
        EXPECT_EQ(f.findChild<TqdEdit*>(QStringLiteral("CostNameBox"))->text(), CostingName(2));
        SaveShot(&f, QStringLiteral("ware-prop"));
        // A double-click on warehouse 1 opens its detail.
        g->setCurrentIndex(g->DataModel()->index(0, g->FindColumn(QStringLiteral("HouseName"))->LogicalIndex()));
        // Emitting the signal opens the detail through the runner while this call is still
        // running, which makes runs 2.
        Q_EMIT g->doubleClicked(g->currentIndex());
        f.CloseButton()->click();
    });

    // Goods 3 with no warehouse opens the distribution first.
    Mall().ShowWareProp(nullptr, 3);
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(distTitle, QStringLiteral("库存分布"));
    EXPECT_EQ(hint, QStringLiteral("双击可以查看分仓库存详情"));
    EXPECT_EQ(distColumns, (QStringList{QStringLiteral("仓库名称"), QStringLiteral("数量"), QStringLiteral("成本价"), QStringLiteral("金额")}));
    // Warehouse 1 holds 10 - 3 = 7, warehouse 2 holds nothing and warehouse 3 holds 4 - 1 = 3.
    EXPECT_EQ(distRows, (QStringList{QStringLiteral("仓库1:7"), QStringLiteral("仓库2:0"), QStringLiteral("仓库3:3")}));
    EXPECT_EQ(houseWidth, 90);
    EXPECT_EQ(qtySum, 10);
    // 2 × 10 + 5 × 12 + 3 × 12.5 = 117.5 over the remaining lots.
    EXPECT_EQ(fundSum, 2 * 10 + 5 * 12 + 3 * 12.5);
    ASSERT_EQ(details.size(), 1);
    const Detail& d = details[0];
    EXPECT_EQ(d.Title, QStringLiteral("分仓库存"));
    EXPECT_EQ(d.House, QStringLiteral("仓库1"));
    // Purchase figures over every warehouse (the average of the line prices); the unit cost of
    // this one (80 / 7).
    EXPECT_EQ(d.Prices, (QStringList{QStringLiteral("最低进价: 10.00"), QStringLiteral("最高进价: 12.50"), QStringLiteral("最后进价: 12.50"),
                                     QStringLiteral("平均进价: 11.50"), QStringLiteral("库存单价: 11.43")}));
    QStringList qtyRows = d.QtyRows; // the engines group in their own order
    qtyRows.sort();
    // Red/L is 5 - 3 = 2. Blue/M keeps its 5.
    EXPECT_EQ(qtyRows, (QStringList{QStringLiteral("红/L:2"), QStringLiteral("蓝/M:5")}));
    EXPECT_EQ(d.QtySum, 7);
    EXPECT_EQ(d.Layers, (QStringList{QStringLiteral("2@10.00"), QStringLiteral("5@12.00")}));
    EXPECT_EQ(d.LayerQty, 7);
    // The layer amount is 2 × 10 + 5 × 12 = 80.
    EXPECT_EQ(d.LayerFund, 80);
    EXPECT_EQ(d.LayerColumns, (QStringList{QStringLiteral("数量"), QStringLiteral("单价"), QStringLiteral("金额")}));

    // Opened straight on a warehouse: the detail alone.
    runs = 0;
    details.clear();
    // A warehouse as the third argument skips the distribution and opens that warehouse's detail
    // directly.
    Mall().ShowWareProp(nullptr, 3, 3);
    EXPECT_EQ(runs, 1);
    ASSERT_EQ(details.size(), 1);
    EXPECT_EQ(details[0].House, QStringLiteral("仓库3"));
    // Warehouse 3 keeps its single lot, now 3 after the sale of 1.
    EXPECT_EQ(details[0].Layers, QStringList{QStringLiteral("3@12.50")});
}

TEST_P(StockWindows, GoodsStockWindowHidesCostsWithoutTheCostRight)
{
    Buy(D(2024, 1, 2), 2, {{2, 4, 12.5}});
    // User li holds right 1 only, without the cost right.
    LoginAs(QStringLiteral("li"), QStringLiteral(",1,"));
    QStringList columns, layerColumns, prices;
    TRunnerScope<TWarePropFrm> runner(WarePropRunner(), [&](TWarePropFrm& f) {
        if (f.IsDetail()) {
            layerColumns = GridTitles(f.LayerGrid());
            for (QLabel* l : f.PriceLabels())
                prices << l->text();
        } else {
            columns = GridTitles(f.HouseGrid());
            // Moves to the second distribution row before opening its detail, driving the window's
            // own method instead of a double-click.
            f.StockByHouse()->DataSet()->SetRecNo(1);
            f.ShowHouseDetail();
        }
    });
    // Warehouse 0 opens the distribution.
    Mall().ShowWareProp(nullptr, 2, 0);
    EXPECT_EQ(columns, (QStringList{QStringLiteral("仓库名称"), QStringLiteral("数量")}));
    EXPECT_EQ(layerColumns, QStringList{QStringLiteral("数量")});
    // Four price labels remain. The unit cost label is the one dropped.
    EXPECT_EQ(prices.size(), 4);
    EXPECT_FALSE(prices.join(QString()).contains(QStringLiteral("库存单价")));
}

TEST_P(StockWindows, GoodsStockWindowNeedsAGoodsItem)
{
    int runs = 0;
    TRunnerScope<TWarePropFrm> runner(WarePropRunner(), [&](TWarePropFrm&) { ++runs; });
    // Goods id 0 is refused with a prompt to choose a goods item first.
    Mall().ShowWareProp(nullptr, 0);
    // An unknown goods id is refused with a not-found prompt that names it. Neither call reaches
    // the runner.
    Mall().ShowWareProp(nullptr, 99, 1);
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(prompter.Texts(), (QStringList{QStringLiteral("\r\n请先选择货品.\t"), QStringLiteral("\r\n对不起,找不到货品(99),请刷新检查.\t")}));
}

INSTANTIATE_DB_TEST(StockWindows);
