// The stock list and stock warning windows, opened from the façade on both engines.
#include "../../bills/BillFixture.h"
#include "Shots.h"

#include "bills/TradeFinderFrm.h"
#include "core/KeyValue.h"
#include "core/Mall.h"
#include "core/QdControls.h"
#include "data/Errors.h"
#include "inventory/InventoryUi.h"
#include "inventory/StockBook.h"
#include "inventory/StockBookFrm.h"
#include "inventory/StockListFrm.h"
#include "inventory/StockSet.h"
#include "inventory/StockWarningFrm.h"
#include "inventory/WarePropFrm.h"
#include "masterdata/PickWidgets.h"
#include "reports/DefaultTemplates.h"
#include "reports/QdDBGrid.h"
#include "reports/Rep.h"
#include "reports/ReportRender.h"
#include "ui/reports/GridDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>

namespace {
struct TPrinted {
    int Group = -1;
    bool Book = false;
    int Rows = -1;
    bool HasConditions = false;
    QString PdfText; // what the default template printed, as pdftotext reads it
};

// Test fixture for both stock windows. It keeps the printing, goods-stock and sort seams it
// replaces and restores them on teardown. Every test starts from the same moves: warehouse 1 holds
// goods 1 to 3, warehouse 2 holds goods 2, and goods 4 never moved.
class StockListWindows : public BillTest {
protected:
    void SetUp() override
    {
        BillTest::SetUp();
        // Keeps the hook already installed so TearDown can put it back. Otherwise the capturing
        // lambda, which holds `this`, would outlive the fixture.
        m_hook = PrintJobHook();
        // Each print overwrites `printed`. Group and book come straight from the caller. Rows is
        // the record count of data set "d0", or -1 when that set is missing. HasConditions only
        // tells whether a "d1" set exists.
        PrintJobHook() = [this](TRep& job, int group, bool book) {
            printed.Group = group;
            printed.Book = book;
            TDataSet* d0 = job.Data().FindDataSet(QStringLiteral("d0"));
            printed.Rows = d0 ? d0->RecordCount() : -1;
            printed.HasConditions = job.Data().FindDataSet(QStringLiteral("d1")) != nullptr;
            // Printed for real through the group's default template into a PDF file.
            job.Report() = DefaultTemplate(group);
            // The temporary directory, and the PDF in it, is removed when the lambda returns, so
            // pdftotext must read the file before then.
            QTemporaryDir dir;
            const QString pdf = dir.filePath(QStringLiteral("list.pdf"));
            // A failed export stops the hook here. PdfText then stays as it was, which is empty
            // for a fresh fixture.
            ASSERT_TRUE(ExportPdf(job.Render(), pdf));
            // pdftotext is optional. Without it PdfText stays empty and the tests skip their text
            // checks.
            if (!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) {
                QProcess p;
                p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
                // Waits up to 30 seconds for pdftotext. Only standard output is read, because "-"
                // as the output file sends the text there.
                ASSERT_TRUE(p.waitForFinished(30000));
                printed.PdfText = QString::fromUtf8(p.readAllStandardOutput());
            }
        };
        m_propRunner = WarePropRunner();
        // Records each goods stock window's goods item and warehouse instead of showing the
        // window.
        WarePropRunner() = [this](TWarePropFrm& f) { props.append({f.Ware().Id, f.HouseId()}); };
        m_sortRunner = StockSortRunner();

        // Warehouse 1: goods 1 sold out, goods 2 left, goods 3 oversold; goods 4 never moved.
        Buy(D(2024, 1, 5), 1, {{1, 10, 10}, {2, 4, 2.5}, {3, 1, 7}});
        // Leaves goods 1 at 10 - 10 = 0 and goods 3 at 1 - 3 = -2 in warehouse 1. Goods 2 stays at
        // 4, with cost 4 × 2.5 = 10.
        Sell(D(2024, 1, 25), 1, {{1, 10, 20}, {3, 3, 9}});
        // Warehouse 2 receives only goods 2, 6 units, on a date before the sale.
        Buy(D(2024, 1, 6), 2, {{2, 6, 3}});
    }
    void TearDown() override
    {
        PrintJobHook() = m_hook;
        WarePropRunner() = m_propRunner;
        StockSortRunner() = m_sortRunner;
        // Guarded pointers are collected first so that deleting one window cannot leave a raw
        // pointer to another window deleted along with it. Deleting an already-cleared QPointer
        // deletes null, which does nothing.
        QList<QPointer<QWidget>> windows;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<TStockListFrm*>(w) || qobject_cast<TStockWarningFrm*>(w) || qobject_cast<TStockBookFrm*>(w))
                windows << w;
        for (const QPointer<QWidget>& w : windows)
            delete w.data();
        BillTest::TearDown();
    }

    // Returns the first visible top-level window of type T, or nullptr. A hidden window of the
    // type is not found.
    template <class T>
    static T* Open()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<T*>(w); f && f->isVisible())
                return f;
        return nullptr;
    }

    // Titles of the visible columns only, in column order, so hidden key fields such as WareId
    // never show up.
    static QStringList Titles(const TqdDBGrid* g)
    {
        QStringList out;
        for (int i = 0; i < g->ColumnCount(); ++i)
            if (g->Column(i)->Visible())
                out << g->Column(i)->Title();
        return out;
    }

    // "code=stock" of every row as the grid shows it.
    static QStringList GridRows(const TqdDBGrid* g)
    {
        QStringList out;
        for (int r = 0; r < g->DataModel()->rowCount(); ++r)
            out << g->ValueAt(r, QStringLiteral("WareCode")).toString() + u'=' + g->ValueAt(r, QStringLiteral("StockQty")).toString();
        return out;
    }

    // Runs the first popup action whose text matches exactly. It returns false when there is none,
    // and some tests ignore that result on purpose.
    static bool Trigger(TqdDBGrid* g, const QString& text)
    {
        for (QAction* a : g->PopupMenuQd()->actions())
            if (a->text() == text) {
                a->trigger();
                return true;
            }
        return false;
    }

    // The window is shown and resized before processEvents so that the grab captures the laid-out
    // size. The PNG goes to the shots directory under the given name.
    static void Shot(QWidget* w, const QString& name)
    {
        w->show();
        w->resize(1280, 800);
        QApplication::processEvents();
        w->grab().save(QDir(ShotsDirectory()).filePath(name + QStringLiteral(".png")));
    }

    // Uses EXPECT rather than ASSERT because the helper returns a value. Callers assert on the
    // pointer themselves.
    TStockListFrm* OpenList()
    {
        Mall().ShowStockList();
        TStockListFrm* f = Open<TStockListFrm>();
        EXPECT_TRUE(f);
        return f;
    }

    // Filled by the print hook and overwritten on every print, so it only describes the most
    // recent one.
    TPrinted printed;
    QVector<QPair<int, int>> props; // goods item, warehouse of each goods stock window

private:
    TPrintJobHook m_hook;
    std::function<void(TWarePropFrm&)> m_propRunner;
    std::function<bool(TGridSortFrm&)> m_sortRunner;
};
} // namespace

TEST_P(StockListWindows, StockListFromTheFacade)
{
    TStockListFrm* f = OpenList();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("库存报表"));
    EXPECT_EQ(f->Grid()->LayoutId(), 103);
    // With no stored choice the warehouse box starts on warehouse 1, and the end date starts on
    // today.
    EXPECT_EQ(f->Boxes()->Combo(TCondBox::House)->SelectedId().toInt(), 1) << "the first warehouse";
    EXPECT_EQ(f->Boxes()->EndDate()->AsDate(), QDate::currentDate());

    // Find returns the row count, and it includes goods 4, which never moved.
    EXPECT_EQ(f->Find(), 4);
    // Values follow from SetUp: W1 10 - 10 = 0, W2 4, W3 1 - 3 = -2, W4 0.
    EXPECT_EQ(GridRows(f->Grid()), (QStringList{"W1=0", "W2=4", "W3=-2", "W4=0"}));
    EXPECT_TRUE(f->StatusLabel()->text().startsWith(QStringLiteral("用时 "))) << f->StatusLabel()->text().toStdString();
    EXPECT_TRUE(f->StatusLabel()->text().endsWith(QStringLiteral(" 秒")));
    // The progress bar ends full once Find returns.
    EXPECT_EQ(f->Progress()->value(), f->Progress()->maximum());
    const QStringList titles = Titles(f->Grid());
    for (const QString& t : {QStringLiteral("货号"), QStringLiteral("库存"), QStringLiteral("成本价"), QStringLiteral("金额")})
        EXPECT_TRUE(titles.contains(t)) << t.toStdString();
    EXPECT_FALSE(titles.contains(QStringLiteral("WareId")));
    // The stock footer is 0 + 4 - 2 + 0 = 2.
    EXPECT_DOUBLE_EQ(f->Grid()->FooterSum(QStringLiteral("StockQty")), 2);
    double funds = 0;
    for (int r = 0; r < 4; ++r)
        funds += f->Grid()->ValueAt(r, QStringLiteral("CostFund")).toDouble();
    EXPECT_DOUBLE_EQ(f->Grid()->FooterSum(QStringLiteral("CostFund")), funds);
    // Row 1 is goods 2: 4 units at 2.5 give 10.
    EXPECT_DOUBLE_EQ(f->Grid()->ValueAt(1, QStringLiteral("CostFund")).toDouble(), 10);
    EXPECT_FALSE(f->IsRedRow(1));
    EXPECT_TRUE(f->IsRedRow(2)) << "oversold";
    Shot(f, QStringLiteral("stock-list"));

    // Zero rows hidden: the negative one stays, the footers follow.
    f->HideZeroBox()->setChecked(true);
    // The rows with zero stock go and the negative W3 stays. The footer is still 4 - 2 = 2 because
    // the dropped rows were zero.
    EXPECT_EQ(GridRows(f->Grid()), (QStringList{"W2=4", "W3=-2"}));
    EXPECT_DOUBLE_EQ(f->Grid()->FooterSum(QStringLiteral("StockQty")), 2);
    // The tick also holds for a new Find, which returns 2 rather than 4.
    EXPECT_EQ(f->Find(), 2) << "the tick holds for the next run";
    f->HideZeroBox()->setChecked(false);
    // Unticking brings back all four rows without another Find.
    EXPECT_EQ(f->Grid()->DataModel()->rowCount(), 4);

    // Another warehouse, a date before the sale.
    f->Boxes()->Combo(TCondBox::House)->SelectById(2);
    EXPECT_EQ(f->Find(), 4);
    // Warehouse 2 only ever received goods 2: 6 units. All the others are 0.
    EXPECT_EQ(GridRows(f->Grid()), (QStringList{"W1=0", "W2=6", "W3=0", "W4=0"}));
    f->Boxes()->Combo(TCondBox::House)->SelectById(1);
    // January 20 falls before the January 25 sale, so warehouse 1 shows the bought quantities: W1
    // 10, W3 1.
    f->Boxes()->EndDate()->SetAsDate(D(2024, 1, 20));
    f->Find();
    EXPECT_EQ(GridRows(f->Grid()), (QStringList{"W1=10", "W2=4", "W3=1", "W4=0"}));

    // Printing: group 21 with the rows and the conditions, for real through the default template.
    f->Print();
    // The stock list prints as group 21. The print is not a book, and it carries the 4 rows plus
    // the conditions set "d1".
    EXPECT_EQ(printed.Group, 21);
    EXPECT_FALSE(printed.Book);
    EXPECT_EQ(printed.Rows, 4);
    EXPECT_TRUE(printed.HasConditions);
    // Runs only when pdftotext produced text. The condition line must show the warehouse name, and
    // the HouseId field name must not leak into the print.
    if (!printed.PdfText.isEmpty()) {
        EXPECT_TRUE(printed.PdfText.contains(QStringLiteral("库存报表"))) << printed.PdfText.toStdString();
        EXPECT_TRUE(printed.PdfText.contains(QStringLiteral("仓库: 仓库1")));
        EXPECT_TRUE(printed.PdfText.contains(QStringLiteral("货品3")));
        EXPECT_FALSE(printed.PdfText.contains(QStringLiteral("HouseId")));
    }

    // 属性 and 明细 on the goods 2 row.
    f->Grid()->DataSet()->SetRecNo(1);
    ASSERT_TRUE(Trigger(f->Grid(), QStringLiteral("属性")));
    // 属性 opens the goods stock window for the current goods item in the chosen warehouse, here
    // goods 2 in warehouse 1.
    EXPECT_EQ(props, (QVector<QPair<int, int>>{{2, 1}})) << "the warehouse detail";
    ASSERT_TRUE(Trigger(f->Grid(), QStringLiteral("明细")));
    // The ledger window takes the goods item, the warehouse and the end date from the list.
    TStockBookFrm* book = TStockBookFrm::LastOpened();
    ASSERT_TRUE(book);
    EXPECT_EQ(book->Ware().Id, 2);
    EXPECT_EQ(book->HouseBox()->SelectedId().toInt(), 1);
    EXPECT_EQ(book->EndBox()->AsDate(), D(2024, 1, 20)) << "the ledger ends where the list does";
    EXPECT_EQ(book->BuildCount(), 1) << "the ledger runs once, on the list's period";
    const TDataSet* ledger = book->Book()->DataSet();
    ASSERT_GT(ledger->RecordCount(), 0);
    // The ledger's last row carries the running stock: goods 2 got 4 units and was never sold.
    EXPECT_DOUBLE_EQ(ledger->ValueAt(ledger->RecordCount() - 1, book->Book()->StockQtyFld->Index()).toDouble(), 4);

    // Without a warehouse every goods item shows 0 and 属性 shows the distribution.
    f->Boxes()->Combo(TCondBox::House)->SelectId(QVariant());
    // Clearing the warehouse still lists all four goods items.
    EXPECT_EQ(f->Find(), 4);
    EXPECT_EQ(GridRows(f->Grid()), (QStringList{"W1=0", "W2=0", "W3=0", "W4=0"}));
    Trigger(f->Grid(), QStringLiteral("属性"));
    // After the new Find the first row, goods 1, is current. Warehouse 0 stands for no warehouse,
    // so 属性 opens the distribution over all warehouses.
    EXPECT_EQ(props.last(), (QPair<int, int>{1, 0}));

    // 重置.
    f->Boxes()->TextBox(TCondBox::WareCode)->setText(QStringLiteral("W2"));
    f->PartNoBox()->setText(QStringLiteral("x"));
    f->HideZeroBox()->setChecked(true);
    // Reset clears both text boxes and the tick. It also puts the warehouse and the date back to
    // their opening values: warehouse 1 and today.
    f->ResetBoxes();
    EXPECT_TRUE(f->Boxes()->TextBox(TCondBox::WareCode)->text().isEmpty());
    EXPECT_TRUE(f->PartNoBox()->text().isEmpty());
    EXPECT_FALSE(f->HideZeroBox()->isChecked());
    EXPECT_EQ(f->Boxes()->Combo(TCondBox::House)->SelectedId().toInt(), 1);
    EXPECT_EQ(f->Boxes()->EndDate()->AsDate(), QDate::currentDate());
}

TEST_P(StockListWindows, MenuItemsNeedRows)
{
    TStockListFrm* f = OpenList();
    ASSERT_TRUE(f);
    QStringList items;
    for (QAction* a : f->Grid()->PopupMenuQd()->actions())
        items << (a->isSeparator() ? QStringLiteral("-") : a->text());
    // Only the first four entries are fixed. Anything after them is not checked.
    EXPECT_EQ(items.mid(0, 4), (QStringList{"打印", "属性", "明细", "排序"}));
    // Nothing found: 属性 and 明细 open nothing, a double-click neither.
    f->Boxes()->TextBox(TCondBox::WareCode)->setText(QStringLiteral("没有这个货号"));
    EXPECT_EQ(f->Find(), 0);
    Trigger(f->Grid(), QStringLiteral("属性"));
    Trigger(f->Grid(), QStringLiteral("明细"));
    // With no rows, neither menu item opens a window.
    EXPECT_TRUE(props.isEmpty());
    EXPECT_EQ(Open<TStockBookFrm>(), nullptr);
    // Nothing is prompted either: an empty grid is not reported as an error.
    EXPECT_TRUE(prompter.All.isEmpty()) << prompter.Last().toStdString();
}

TEST_P(StockListWindows, SortWindowKeepsTheSortBetweenSessions)
{
    TStockListFrm* f = OpenList();
    ASSERT_TRUE(f);
    QStringList offered;
    // Replaces the sort dialog's run. It records the offered field titles, sets a sort, and
    // returns true to accept it.
    StockSortRunner() = [&](TGridSortFrm& dlg) {
        for (int r = 0; r < dlg.List()->topLevelItemCount(); ++r)
            offered << dlg.List()->topLevelItem(r)->text(0);
        // 货号 descending (a double-click twice), moved to the top.
        const int code = int(offered.indexOf(QStringLiteral("货号")));
        dlg.ToggleRow(code);
        dlg.ToggleRow(code);
        dlg.SelectRow(code);
        // Moves the selected 货号 row to the top, so it becomes the first sort key.
        dlg.MoveUp();
        return true;
    };
    f->SortButton()->click();
    // Only goods fields are offered, first of all 助查码. Computed stock columns and hidden keys are
    // not.
    EXPECT_EQ(offered.value(0), QStringLiteral("助查码"));
    EXPECT_TRUE(offered.contains(QStringLiteral("库存上限")));
    for (const QString& notGoods : {QStringLiteral("WareId"), QStringLiteral("库存"), QStringLiteral("金额")})
        EXPECT_FALSE(offered.contains(notGoods)) << notGoods.toStdString();
    // The stored sort uses the field name, while the box shows the column title and direction.
    EXPECT_EQ(f->SortString(), QStringLiteral("WareCode DESC"));
    EXPECT_EQ(f->SortBox()->text(), QStringLiteral("货号 降序"));
    // Accepting reruns the search at once: descending codes give W4 first.
    EXPECT_EQ(GridRows(f->Grid()), (QStringList{"W4=0", "W3=-2", "W2=4", "W1=0"})) << "ran again at once";

    // Cancelled: the sort stays and nothing runs.
    StockSortRunner() = [](TGridSortFrm& dlg) {
        dlg.ToggleRow(0);
        return false;
    };
    f->SortButton()->click();
    EXPECT_EQ(f->SortString(), QStringLiteral("WareCode DESC"));

    // Closing keeps the sort and its labels; the next window starts with them.
    f->close();
    QApplication::processEvents();
    // Both keys are read back only after processEvents, once the close has been handled.
    EXPECT_EQ(GetText(Keys::StockListSort), QStringLiteral("WareCode DESC"));
    EXPECT_EQ(GetText(Keys::StockListSortCaption), QStringLiteral("货号 降序"));
    TStockListFrm* g = OpenList();
    ASSERT_TRUE(g);
    EXPECT_EQ(g->SortBox()->text(), QStringLiteral("货号 降序"));
    g->Find();
    EXPECT_EQ(GridRows(g->Grid()).value(0), QStringLiteral("W4=0"));
    // The grid marks the WareCode column with TSortMarker::Up for this descending sort.
    EXPECT_EQ(g->Grid()->FindColumn(QStringLiteral("WareCode"))->SortMarker(), TSortMarker::Up);
    // The sort window opens on the kept sort.
    QString first;
    StockSortRunner() = [&](TGridSortFrm& dlg) {
        // Reads the first sort row as title/direction, to prove the dialog opens on the kept sort.
        first = dlg.List()->topLevelItem(0)->text(0) + u'/' + dlg.List()->topLevelItem(0)->text(1);
        return false;
    };
    g->ChooseSort();
    EXPECT_EQ(first, QStringLiteral("货号/降序"));
    // 重置 empties the sort.
    g->ResetBoxes();
    EXPECT_TRUE(g->SortBox()->text().isEmpty());
    g->Find();
    EXPECT_EQ(GridRows(g->Grid()).value(0), QStringLiteral("W1=0"));
}

TEST_P(StockListWindows, KeptSortThatNoLongerFitsStillLists)
{
    // Written by an older program (the goods table's names) or damaged.
    const struct {
        QString Stored;
        QString First;
    } cases[] = {
        {QStringLiteral("Code DESC"), QStringLiteral("W4=0")},
        {QStringLiteral("Nonsense DESC, WareCode DESC"), QStringLiteral("W4=0")},
        {QStringLiteral("';drop table ware;--"), QStringLiteral("W1=0")},
        {QStringLiteral(",,, DESC"), QStringLiteral("W1=0")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Stored.toStdString());
        // The settings are written before the window opens, because the window reads them when it
        // opens.
        SetValue(Keys::StockListSort, c.Stored);
        SetValue(Keys::StockListSortCaption, QStringLiteral("旧的排序"));
        TStockListFrm* f = OpenList();
        ASSERT_TRUE(f);
        EXPECT_EQ(f->Find(), 4);
        EXPECT_EQ(GridRows(f->Grid()).value(0), c.First);
        EXPECT_TRUE(prompter.All.isEmpty()) << prompter.Last().toStdString();
        // Deleted so that the next iteration's OpenList finds the new window and not this one.
        delete f;
    }
    // The goods table still has its 4 rows, so the stored text never removed data.
    EXPECT_EQ(Rows("select count(*) from ware"), 4);
}

TEST_P(StockListWindows, RightsOpenOrRefuse)
{
    // User li holds right 1 only, neither 34 nor 35.
    LoginAs(QStringLiteral("li"), QStringLiteral(",1,"));
    const struct {
        std::function<void()> Open;
        int Right;
    } cases[] = {
        {[] { Mall().ShowStockList(); }, 34},
        {[] { Mall().ShowStockWarning(); }, 35},
    };
    for (const auto& c : cases) {
        prompter.ClearShown();
        // A refused opening may end in an exception, so any one is swallowed and the prompt text
        // is checked instead.
        try {
            c.Open();
        } catch (...) {
        }
        // The refusal names the missing right in parentheses, for example "(34)" for the stock
        // list.
        EXPECT_TRUE(prompter.Last().contains(QStringLiteral("(%1)").arg(c.Right))) << prompter.Last().toStdString();
    }
    EXPECT_EQ(Open<TStockListFrm>(), nullptr);
    EXPECT_EQ(Open<TStockWarningFrm>(), nullptr);

    // With the list's right but not the cost right: no cost columns.
    LoginAs(QStringLiteral("li"), QStringLiteral(",34,"));
    TStockListFrm* f = OpenList();
    ASSERT_TRUE(f);
    f->Find();
    const QStringList titles = Titles(f->Grid());
    // The stock column stays. The cost price and amount columns are left out without the cost
    // right.
    EXPECT_TRUE(titles.contains(QStringLiteral("库存")));
    EXPECT_FALSE(titles.contains(QStringLiteral("成本价")));
    EXPECT_FALSE(titles.contains(QStringLiteral("金额")));
}

TEST_P(StockListWindows, WarningWindowFromTheFacade)
{
    // The comments give each goods item's limits. Goods 1 to 4 from SetUp are not listed.
    AddWare(5, 1, 5, 0);  // lower limit 5, stock 5 over two warehouses: fine
    AddWare(6, 1, 5, 0);  // lower limit 5, stock 4: listed
    AddWare(7, 1, 0, 10); // upper limit 10, stock 11: listed
    Buy(D(2024, 2, 1), 1, {{5, 3, 1}, {6, 2, 1}, {7, 6, 1}});
    // Totals over both warehouses: goods 5 gets 3 + 2 = 5, goods 6 gets 2 + 2 = 4, goods 7 gets 6
    // + 5 = 11.
    Buy(D(2024, 2, 1), 2, {{5, 2, 1}, {6, 2, 1}, {7, 5, 1}});

    Mall().ShowStockWarning();
    TStockWarningFrm* f = Open<TStockWarningFrm>();
    ASSERT_TRUE(f);
    bool titled = false;
    for (const QLabel* l : f->TitleBand()->findChildren<QLabel*>())
        titled = titled || l->text() == QStringLiteral(" 库存报警表 ");
    EXPECT_TRUE(titled);
    EXPECT_EQ(f->Grid()->LayoutId(), 128);
    // Two goods items break a limit: goods 6 at 4 below 5, and goods 7 at 11 above 10.
    EXPECT_EQ(f->Find(), 2);
    EXPECT_EQ(f->Progress()->value(), f->Progress()->maximum());
    QStringList rows = GridRows(f->Grid());
    // Sorted before comparing, so the check does not depend on the order the engine returns.
    rows.sort();
    EXPECT_EQ(rows, (QStringList{"W6=4", "W7=11"}));
    const QStringList titles = Titles(f->Grid());
    for (const QString& t : {QStringLiteral("库存下限"), QStringLiteral("库存上限"), QStringLiteral("库存")})
        EXPECT_TRUE(titles.contains(t)) << t.toStdString();
    EXPECT_FALSE(titles.contains(QStringLiteral("WareId")));
    Shot(f, QStringLiteral("stock-warning"));

    // The warning window prints through its 打印 menu item as group 22, with only the two listed
    // rows.
    ASSERT_TRUE(Trigger(f->Grid(), QStringLiteral("打印")));
    EXPECT_EQ(printed.Group, 22);
    EXPECT_EQ(printed.Rows, 2);
    if (!printed.PdfText.isEmpty()) {
        EXPECT_TRUE(printed.PdfText.contains(QStringLiteral("库存报警表")));
        EXPECT_TRUE(printed.PdfText.contains(QStringLiteral("货品7")));
    }
}

TEST_P(StockListWindows, EscClosesBothWindows)
{
    Mall().ShowStockList();
    Mall().ShowStockWarning();
    for (QWidget* w : {static_cast<QWidget*>(Open<TStockListFrm>()), static_cast<QWidget*>(Open<TStockWarningFrm>())}) {
        ASSERT_TRUE(w);
        // Escape may delete the window as well as hide it, so a guarded pointer tells the two
        // apart.
        QPointer<QWidget> alive(w);
        // Pressed in the grid, as the operator usually is.
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        // The key goes to the window's grid, not to the window itself.
        QApplication::sendEvent(w->findChild<TqdDBGrid*>(), &esc);
        EXPECT_TRUE(!alive || !alive->isVisible()) << w->objectName().toStdString();
    }
}

// Runs every test of the fixture once per database engine.
INSTANTIATE_DB_TEST(StockListWindows);
