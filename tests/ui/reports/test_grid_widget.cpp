// The list grid: columns, titles, sorting by title clicks, layouts, footers, keys, modes,
// painting hooks, the menu and the rights and data checks of its services.
#include "DbTest.h"
#include "Shots.h"
#include "test_grid_fixture.h"

#include "core/ErrorDisplay.h"
#include "core/Forms.h"
#include "core/QdControls.h"
#include "reports/GridServices.h"

#include <QKeyEvent>
#include <QMenu>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {
// The prompter is declared before the scope, so it is built first and destroyed last; for each
// test, prompts go to the scripted prompter while the scope lives.
class GridWindowChecks : public ::testing::Test {
protected:
    TScriptedPrompter prompter;
    TPrompterScope scope{&prompter};
};

// Sends only a press, synchronously through sendEvent, so its effect can be checked as soon as the
// call returns.
void Key(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(w, &press);
}

// Separators become '-' so that the order of items and separators can be compared as one list;
// hidden actions are left out.
QStringList MenuTexts(const TqdDBGrid& g)
{
    QStringList out;
    for (const QAction* a : g.PopupMenuQd()->actions())
        if (a->isVisible())
            out << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return out;
}
} // namespace

TEST(GridColumns, BuiltFromVisibleFieldsWithTwoLevelTitles)
{
    auto ds = MakeLedger();
    TqdDBGrid g;
    g.resize(700, 240);
    g.SetDataSet(ds.get());
    g.show();
    // Id has no column because its field is not visible; the others keep the field order.
    EXPECT_EQ(DisplayFields(g), (QStringList{"Code", "Name", "InQty", "InFund", "OutQty", "OutFund"}));
    EXPECT_EQ(g.FindColumn(QStringLiteral("InQty"))->Title(), QStringLiteral("收入|数量"));
    EXPECT_EQ(g.TitleLevels(), 2);
    // Two title levels need a header at least two text lines tall.
    EXPECT_GE(g.horizontalHeader()->height(), 2 * g.fontMetrics().height());
    // Widths follow the display widths (in characters): Name (12) is wider than Code (8).
    EXPECT_GT(g.FindColumn(QStringLiteral("Name"))->Width(), g.FindColumn(QStringLiteral("Code"))->Width());
    // Column width and header section size must agree, so a width set on the column reaches the
    // header.
    EXPECT_EQ(g.horizontalHeader()->sectionSize(g.FindColumn(QStringLiteral("Name"))->LogicalIndex()),
              g.FindColumn(QStringLiteral("Name"))->Width());
    EXPECT_EQ(g.FindColumn(QStringLiteral("Id")), nullptr);

    // Hiding the two-level columns leaves one title level.
    for (const char* f : {"InQty", "InFund", "OutQty", "OutFund"})
        g.FindColumn(QString::fromLatin1(f))->SetVisible(false);
    EXPECT_EQ(g.TitleLevels(), 1);
    // LayoutText has one 'Field=VisibleWidth' line per column, joined by CR LF; section 2 is the
    // third line, which is InQty because Code and Name come first, giving 'InQty=False' followed
    // by its width.
    EXPECT_EQ(g.LayoutText().section(QStringLiteral("\r\n"), 2, 2), QStringLiteral("InQty=False%1").arg(g.FindColumn(QStringLiteral("InQty"))->Width()));

    // Reopening the set with the same fields keeps the grid's columns as they are.
    g.FindColumn(QStringLiteral("Name"))->SetIndex(0);
    std::vector<QVector<QVariant>> rows;
    rows.push_back({9, QStringLiteral("Z9"), QStringLiteral("新"), 1.0, 1.0, 1.0, 1.0});
    // Loading new rows with the same fields must not rebuild the columns, so Name stays first and
    // InQty stays hidden.
    ds->Load(std::move(rows));
    EXPECT_EQ(DisplayFields(g), (QStringList{"Name", "Code", "InQty", "InFund", "OutQty", "OutFund"}));
    EXPECT_FALSE(g.FindColumn(QStringLiteral("InQty"))->Visible());
}

TEST(GridSorting, ThreeClicksOnATitleRemoveTheColumnFromTheSort)
{
    auto ds = MakeLedger();
    TqdDBGrid g;
    g.resize(700, 240);
    g.SetDataSet(ds.get());
    g.show();
    TqdColumn* name = g.FindColumn(QStringLiteral("Name"));
    TqdColumn* outQty = g.FindColumn(QStringLiteral("OutQty"));

    ClickTitle(g, QStringLiteral("OutQty")); // by the mouse
    // The first click sorts ascending, shown by the Down marker: OutQty 2, 4, 6, 12 gives C003,
    // A001, B002, D004.
    EXPECT_EQ(outQty->SortMarker(), TSortMarker::Down);
    EXPECT_EQ(ds->Sort(), QStringLiteral("OutQty"));
    EXPECT_EQ(CodesOf(ds.get()), (QStringList{"C003", "A001", "B002", "D004"}));

    // A click on another column appends it as a second key and leaves the first one as it is.
    g.TitleClick(name);
    EXPECT_EQ(ds->Sort(), QStringLiteral("OutQty, Name"));
    // A second click on the same column flips it to descending in place, keeping rank 1: D004
    // (12), B002 (6), A001 (4), C003 (2). The sort text marks it with ' DESC '.
    g.TitleClick(outQty);
    EXPECT_EQ(outQty->SortMarker(), TSortMarker::Up);
    EXPECT_EQ(ds->Sort(), QStringLiteral("OutQty DESC , Name"));
    EXPECT_EQ(CodesOf(ds.get()), (QStringList{"D004", "B002", "A001", "C003"}));
    EXPECT_EQ(g.SortRank(QStringLiteral("OutQty")), 1);
    EXPECT_EQ(g.SortRank(QStringLiteral("Name")), 2);

    // The third click removes OutQty, and Name moves up to be the only key, still ascending.
    ClickTitle(g, QStringLiteral("OutQty")); // third click
    EXPECT_EQ(outQty->SortMarker(), TSortMarker::None);
    EXPECT_EQ(name->SortMarker(), TSortMarker::Down);
    EXPECT_EQ(ds->Sort(), QStringLiteral("Name"));
    // Name's second click flips it and its third removes it, leaving an empty sort and no ranked
    // columns.
    g.TitleClick(name);
    g.TitleClick(name);
    EXPECT_EQ(ds->Sort(), QString());
    EXPECT_EQ(g.SortCount(), 0);

    // A sort set by code shows as markers.
    ds->SetSort(QStringLiteral("InFund DESC,Code"));
    // Markers are read from the set's sort text: DESC maps to Up, a plain name to Down.
    EXPECT_EQ(g.FindColumn(QStringLiteral("InFund"))->SortMarker(), TSortMarker::Up);
    EXPECT_EQ(g.FindColumn(QStringLiteral("Code"))->SortMarker(), TSortMarker::Down);
    // MarkerSortText rebuilds the text from the markers with ' , ' between keys, so it differs
    // from the text set by code.
    EXPECT_EQ(g.MarkerSortText(), QStringLiteral("InFund DESC , Code"));
}

TEST(GridSorting, CalculatedColumnsHaveNoTitleButton)
{
    auto ds = std::make_unique<TDataSet>();
    ds->AddField(TFieldKind::String, QStringLiteral("Code"), 8, true, QStringLiteral("货号"));
    ds->AddField(TFieldKind::Float, QStringLiteral("Half"), 0, true, QStringLiteral("一半"))->Calculated = true;
    // The set is opened with no records loaded, so the click below meets an open set.
    ds->CreateDataSet();
    TqdDBGrid g;
    g.SetDataSet(ds.get());
    EXPECT_FALSE(g.FindColumn(QStringLiteral("Half"))->TitleButton());
    g.TitleClick(g.FindColumn(QStringLiteral("Half")));
    EXPECT_EQ(g.FindColumn(QStringLiteral("Half"))->SortMarker(), TSortMarker::None);
    EXPECT_EQ(ds->Sort(), QString());
}

TEST(GridKeys, ArrowsMoveTheSetAndSkipHiddenColumnsThenTheWindowHandlerRuns)
{
    auto ds = MakeLedger();
    TqdDBGrid g;
    g.resize(700, 240);
    g.SetDataSet(ds.get());
    g.show();
    g.FindColumn(QStringLiteral("InQty"))->SetVisible(false);
    QStringList handled;
    // The handler notes the key and the record number when it runs. The first Down is logged as
    // 'down@1', so the handler runs after the grid has already moved the set from record 0.
    g.OnKeyDown = [&](QKeyEvent* e) { handled << QStringLiteral("%1@%2").arg(e->key() == Qt::Key_Down ? "down" : "other").arg(ds->RecNo()); };
    g.setFocus();
    g.SetCurrentColumn(QStringLiteral("Name"));
    Key(&g, Qt::Key_Down);
    Key(&g, Qt::Key_Down);
    // Two Downs from record 0 reach record 2; the three 'other' entries expected below are Up,
    // Right and Left, each seen at record 1.
    EXPECT_EQ(ds->RecNo(), 2);
    Key(&g, Qt::Key_Up);
    EXPECT_EQ(ds->RecNo(), 1);
    Key(&g, Qt::Key_Right);
    EXPECT_EQ(g.CurrentColumn()->FieldName(), QStringLiteral("InFund")); // InQty is hidden
    Key(&g, Qt::Key_Left);
    EXPECT_EQ(g.CurrentColumn()->FieldName(), QStringLiteral("Name"));
    EXPECT_EQ(handled, (QStringList{"down@1", "down@2", "other@1", "other@1", "other@1"}));

    // The other way round: the set moves, the grid follows.
    ds->Locate(QStringLiteral("Code"), QStringLiteral("D004"));
    // Locating D004 moves the set to its fourth record; the grid's current row and its selection
    // follow to row 3.
    EXPECT_EQ(g.currentIndex().row(), 3);
    EXPECT_EQ(g.SelectedRows(), (QList<int>{3}));
}

TEST(GridSelection, SeveralRowsInDataSetOrder)
{
    auto ds = MakeLedger();
    TqdDBGrid g;
    g.SetDataSet(ds.get());
    g.show();
    g.selectionModel()->clearSelection();
    // Rows are selected 2 first and then 0, yet SelectedRows returns them in ascending order.
    for (int r : {2, 0})
        g.selectionModel()->select(g.model()->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_EQ(g.SelectedRows(), (QList<int>{0, 2}));
    EXPECT_EQ(g.selectionMode(), QAbstractItemView::ExtendedSelection);
}

TEST(GridModes, ReadOnlyGridAndReadOnlyColumnsRefuseEditing)
{
    auto ds = MakeLedger();
    TqdDBGrid g;
    g.resize(700, 240);
    g.SetDataSet(ds.get());
    g.show();
    // A new grid starts read-only: edit() opens no editor and the model refuses setData.
    EXPECT_TRUE(g.IsReadOnly());
    const QModelIndex qty = g.model()->index(1, g.FindColumn(QStringLiteral("InQty"))->LogicalIndex());
    g.edit(qty);
    EXPECT_EQ(g.findChild<TqdEdit*>(), nullptr);
    EXPECT_FALSE(g.model()->setData(qty, 3));

    // With the grid writable, a column marked read-only still gets no editor.
    g.SetReadOnly(false);
    g.SetColumnReadOnly(QStringLiteral("Code"));
    g.edit(g.model()->index(1, g.FindColumn(QStringLiteral("Code"))->LogicalIndex()));
    EXPECT_EQ(g.findChild<TqdEdit*>(), nullptr);

    // The current index is set first, so edit() opens on InQty of record 1 (B002), whose 5.0 is
    // shown as '5'.
    g.setCurrentIndex(qty);
    g.edit(qty);
    auto* editor = g.findChild<TqdEdit*>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), QStringLiteral("5"));
    // A Float field gets the number editor type.
    EXPECT_EQ(editor->EditType, TEditType::etNumber);
    editor->setText(QStringLiteral("7.5"));
    Key(editor, Qt::Key_Return);
    QApplication::processEvents(); // the delegate commits on the next turn of the loop
    // Record 1 now holds the typed 7.5, so the Return key committed the editor's text to the set.
    EXPECT_EQ(ds->ValueAt(1, ds->FieldByName(QStringLiteral("InQty"))->Index()).toDouble(), 7.5);
}

TEST(GridFooter, SumsFollowTheRowsAndSitAboveTheScrollBar)
{
    auto ds = MakeLedger();
    TqdDBGrid g;
    g.resize(360, 240); // narrower than the columns: the scroll bar shows
    g.SetDataSet(ds.get());
    int changed = 0;
    QObject::connect(&g, &TqdDBGrid::FooterChanged, [&] { ++changed; });
    g.SetFooterText(QStringLiteral("Code"), QStringLiteral("合计"));
    g.SetFooterSum(QStringLiteral("InQty"));
    g.SetFooterSum(QStringLiteral("InFund"));
    g.show();
    // InQty sums 10+5+8+20 = 43; InFund sums 55+90+168+130 = 443, shown with two decimals.
    EXPECT_EQ(g.FooterSum(QStringLiteral("InQty")), 43.0);
    EXPECT_EQ(g.FindColumn(QStringLiteral("InFund"))->FooterDisplay(), QStringLiteral("443.00"));
    EXPECT_EQ(g.FindColumn(QStringLiteral("Code"))->FooterDisplay(), QStringLiteral("合计"));
    // FooterChanged may fire several times while the footers are being set up, so only at least
    // one emission is required here.
    EXPECT_GE(changed, 1);

    // Edits, filtering and switching the sums off and on.
    changed = 0;
    // Record 0 (A001) goes from 10 to 12, so the sum becomes 45, and exactly one FooterChanged
    // follows the post.
    ds->SetRecNo(0);
    ds->Edit();
    ds->FieldByName(QStringLiteral("InQty"))->SetAsFloat(12);
    ds->Post();
    EXPECT_EQ(g.FooterSum(QStringLiteral("InQty")), 45.0);
    EXPECT_EQ(changed, 1);
    // The keyword matches only B002's name, whose InQty is 5.
    KeywordFilter(ds.get(), QStringLiteral("钳"));
    EXPECT_EQ(g.FooterSum(QStringLiteral("InQty")), 5.0);
    // While footers are inactive the sum is not recomputed: clearing the filter keeps 5 until they
    // are switched on again, and then the sum covers all four records.
    g.SetFootersActive(false);
    KeywordFilter(ds.get(), QString());
    EXPECT_EQ(g.FooterSum(QStringLiteral("InQty")), 5.0);
    g.SetFootersActive(true);
    EXPECT_EQ(g.FooterSum(QStringLiteral("InQty")), 45.0);

    // Layout: rows, then the footer, then the horizontal bar, which scrolls the view.
    auto* footer = g.findChild<QWidget*>(QStringLiteral("qdGridFooter"));
    ASSERT_NE(footer, nullptr);
    QScrollBar* bar = g.horizontalScrollBar();
    EXPECT_TRUE(footer->isVisible());
    EXPECT_TRUE(bar->isVisible());
    // The footer starts one pixel below the viewport's last pixel row and ends at the viewport's
    // right edge.
    EXPECT_EQ(footer->geometry().top(), g.viewport()->geometry().bottom() + 1);
    EXPECT_EQ(footer->geometry().right(), g.viewport()->geometry().right());
    // The bar may sit inside a container widget, so its top is mapped into grid coordinates before
    // the comparison.
    EXPECT_LE(footer->geometry().bottom(), bar->parentWidget()->mapTo(&g, bar->geometry().topLeft()).y());
    // The whole table can be scrolled into the viewport above the footer.
    EXPECT_EQ(bar->maximum(), g.horizontalHeader()->length() - g.viewport()->width());
    // Clamped at 0 because the four rows may fit the viewport without scrolling.
    EXPECT_EQ(g.verticalScrollBar()->maximum(), std::max(0, g.verticalHeader()->length() - g.viewport()->height()));
    bar->setValue(bar->maximum());
    // Moving the bar to its end moves the header by the same amount, so titles stay over their
    // cells.
    EXPECT_EQ(g.horizontalHeader()->offset(), bar->maximum());

    // Without footers the viewport gets the room back.
    const int withFooter = g.viewport()->height();
    // Once the last three footers are cleared the footer widget hides, and the viewport grows by
    // exactly the footer's height.
    for (const char* f : {"Code", "InQty", "InFund"})
        g.FindColumn(QString::fromLatin1(f))->ClearFooter();
    EXPECT_FALSE(footer->isVisible());
    EXPECT_EQ(g.viewport()->height(), withFooter + footer->height());
}

TEST(GridPainting, RowAndCellHooksColourTheCells)
{
    auto ds = MakeLedger();
    TqdDBGrid g;
    g.resize(700, 240);
    g.SetDataSet(ds.get());
    // The row hook paints a whole row; only D004 issued more than 10.
    g.OnRowStyle = [&](int row, TqdDBGrid::TRowStyle& s) {
        if (g.ValueAt(row, QStringLiteral("OutQty")).toDouble() > 10)
            s.Background = QColor(255, 0, 0);
    };
    // An invalid QColor means no cell colour; only Code of record 1 is painted blue.
    g.OnCellColor = [](int row, const TqdColumn& c) { return row == 1 && c.FieldName() == u"Code" ? QColor(0, 0, 255) : QColor(); };
    g.show();
    // Selection and current index are cleared so that no highlight paints over the colours read
    // back.
    g.selectionModel()->clearSelection();
    g.setCurrentIndex(QModelIndex());
    const QImage shot = g.viewport()->grab().toImage();
    auto colourAt = [&](int row, const QString& field) {
        const QRect r = g.visualRect(g.model()->index(row, g.FindColumn(field)->LogicalIndex()));
        // Samples two pixels inside the cell's top-left corner, clear of the grid lines.
        return shot.pixelColor(r.left() + 2, r.top() + 2);
    };
    EXPECT_EQ(colourAt(3, QStringLiteral("Name")), QColor(255, 0, 0)); // D004 issued 12
    EXPECT_EQ(colourAt(1, QStringLiteral("Code")), QColor(0, 0, 255));
    // Row 1's Name cell has neither colour: the cell hook touches only Code, and B002's OutQty of
    // 6 does not trigger the row hook.
    EXPECT_NE(colourAt(1, QStringLiteral("Name")), QColor(255, 0, 0));
    EXPECT_NE(colourAt(1, QStringLiteral("Name")), QColor(0, 0, 255));
}

TEST(GridMenu, ItemsInOrderAndWindowItemsAtTopOrBottom)
{
    TqdDBGrid g;
    EXPECT_EQ(MenuTexts(g), (QStringList{"排序", "筛选…", "清除筛选", "-", "列选择", "保存表格样式", "-", "导出到Excel文档", "导出到Html网页文件"}));
    EXPECT_EQ(g.ActionExport->text(), QStringLiteral("导出"));
    int printed = 0;
    // Each top item is inserted above the earlier ones, so the last one added comes first. The
    // third argument tags items so that RemoveMenuItems can drop them together; '-' adds a
    // separator.
    g.AddMenuItemTop(QStringLiteral("打印"), [&] { ++printed; });
    g.AddMenuItemTop(QStringLiteral("-"), {}, QStringLiteral("ledger"));
    g.AddMenuItemTop(QStringLiteral("调出单据"), {}, QStringLiteral("ledger"));
    g.AddMenuItemBottom(QStringLiteral("明细"), {}, QStringLiteral("ledger"));
    EXPECT_EQ(MenuTexts(g), (QStringList{"调出单据", "-", "打印", "排序", "筛选…", "清除筛选", "-", "列选择", "保存表格样式", "-",
                                         "导出到Excel文档", "导出到Html网页文件", "明细"}));
    // Only the items tagged 'ledger' go; the untagged top item and the default items stay.
    g.RemoveMenuItems(QStringLiteral("ledger"));
    EXPECT_EQ(MenuTexts(g), (QStringList{"打印", "排序", "筛选…", "清除筛选", "-", "列选择", "保存表格样式", "-", "导出到Excel文档",
                                         "导出到Html网页文件"}));
    // After the removal the first action is the untagged item, and triggering it runs its callback
    // once.
    g.PopupMenuQd()->actions().first()->trigger();
    EXPECT_EQ(printed, 1);
}

TEST_F(GridWindowChecks, RefusedRightsShowTheNumberAndOpenNothing)
{
    auto ds = MakeLedger();
    TqdDBGrid g;
    g.SetDataSet(ds.get());
    // The rights list holds only 9, so every function checked below is refused.
    TOperatorScope op(QStringLiteral(",9,"));
    // Pairs each member function with the right number its refusal message must quote; the export
    // dialog and both exports share 10004.
    const struct {
        void (TqdDBGrid::*run)();
        int right;
    } cases[] = {
        {&TqdDBGrid::ColumnDialog, 10008}, {&TqdDBGrid::SaveLayout, 10006},   {&TqdDBGrid::ExportDialog, 10004},
        {&TqdDBGrid::ExportToExcel, 10004}, {&TqdDBGrid::ExportToHtml, 10004},
    };
    for (const auto& c : cases) {
        prompter.ClearShown();
        // Each call must leave exactly one prompt and no modal dialog open.
        RunGuarded([&] { (g.*c.run)(); });
        ASSERT_EQ(prompter.All.size(), 1);
        EXPECT_EQ(prompter.Last(), QStringLiteral("对不起,您没有该功能的操作权限,请与管理员联系(%1).").arg(c.right));
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
    // The menu's action runs the same check.
    prompter.ClearShown();
    // The menu action runs the same check as ColumnDialog and quotes 10008.
    g.ActionColVisible->trigger();
    EXPECT_EQ(prompter.Last(), QStringLiteral("对不起,您没有该功能的操作权限,请与管理员联系(10008)."));
}

TEST_F(GridWindowChecks, SortAndFilterNeedAnOpenDataSet)
{
    TqdDBGrid unbound;
    // A grid with no set bound gets the first system-error message.
    unbound.SortDialog();
    EXPECT_EQ(prompter.Last(), QStringLiteral("系统错误: 没有为DBGrid指定DataSource对象,请与作者联系!"));

    auto gone = MakeLedger();
    TqdDBGrid orphan;
    orphan.SetDataSet(gone.get());
    // Destroying the set after it was bound leaves the grid without a set, which FilterDialog
    // reports with the second message.
    gone.reset();
    orphan.FilterDialog();
    EXPECT_EQ(prompter.Last(), QStringLiteral("系统错误: 没有为DBGrid.DataSource指定DataSet对象,请与作者联系!"));

    // The set has fields but is never created, so it counts as closed and both dialogs refuse with
    // the open-data prompt.
    TDataSet closed;
    closed.AddField(TFieldKind::String, QStringLiteral("Code"), 8, true, QStringLiteral("货号"));
    TqdDBGrid g;
    g.SetDataSet(&closed);
    g.SortDialog();
    EXPECT_EQ(prompter.Last(), QStringLiteral("系统提示: 请先打开数据再操作!"));
    g.FilterDialog();
    // Four prompts in all: one for each dialog call in this test.
    EXPECT_EQ(prompter.Texts().size(), 4);
    EXPECT_EQ(prompter.Last(), QStringLiteral("系统提示: 请先打开数据再操作!"));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// ---------------------------------------------------------------- layouts in the database

class GridLayoutWindowTest : public DbTest {};

TEST_P(GridLayoutWindowTest, GridNumberLoadsAndSavesItsLayout)
{
    auto ds = MakeLedger();
    TqdDBGrid g;
    g.SetDataSet(ds.get());
    // The layout built from the fields alone, used to check that an unknown layout number and a
    // save under Tag change nothing.
    const QString defaults = g.LayoutText();

    // A number without a layout: all visible fields, default widths.
    g.SetLayoutId(41);
    EXPECT_EQ(g.LayoutText(), defaults);

    // Each line's position in the text is its target column, the unknown Gone included: Name goes
    // to 0, Gone skips 1, Code goes to 2 and OutFund to 3, which leaves InQty between Name and
    // Code.
    StoreGridLayout(42, QStringLiteral("Name=True150\r\nGone=True10\r\nCode=False60\r\nOutFund=True77\r\n"));
    g.SetLayoutId(42);
    EXPECT_EQ(DisplayFields(g), (QStringList{"Name", "InQty", "Code", "OutFund", "InFund", "OutQty"}));
    EXPECT_EQ(g.FindColumn(QStringLiteral("Name"))->Width(), 150);
    EXPECT_FALSE(g.FindColumn(QStringLiteral("Code"))->Visible());
    // A hidden column is also hidden in the header, and stored widths reach the header sections.
    EXPECT_TRUE(g.horizontalHeader()->isSectionHidden(g.FindColumn(QStringLiteral("Code"))->LogicalIndex()));
    EXPECT_EQ(g.horizontalHeader()->sectionSize(g.FindColumn(QStringLiteral("OutFund"))->LogicalIndex()), 77);

    // Saving writes what the grid shows, under LayoutId (or Tag without one).
    {
        // The save right 10006 is granted only for this block.
        TOperatorScope op(QStringLiteral(",10006,"));
        g.FindColumn(QStringLiteral("InQty"))->SetWidth(66);
        g.SaveLayout();
        EXPECT_EQ(prompter.Last(), QStringLiteral("列样式保存成功."));
        EXPECT_EQ(LoadGridLayout(42), g.LayoutText());
        // The saved text follows display order and carries InQty's new width of 66.
        EXPECT_TRUE(g.LayoutText().startsWith(QStringLiteral("Name=True150\r\nInQty=True66\r\nCode=False60\r\n")));

        TqdDBGrid other;
        other.SetDataSet(ds.get());
        // Without a layout number, Tag 43 is the key, and a fresh grid saves the default layout.
        other.Tag = 43;
        other.SaveLayout();
        EXPECT_EQ(LoadGridLayout(43), defaults);
    }

    // A grid given its number before its set gets the layout when the set is bound.
    TqdDBGrid early;
    early.SetLayoutId(42);
    early.SetDataSet(ds.get());
    EXPECT_EQ(early.LayoutText(), g.LayoutText());

    // Loading again rebuilds first: the stored layout, not the columns as they were.
    g.FindColumn(QStringLiteral("OutQty"))->SetVisible(false);
    // LoadLayout rebuilds the columns from the fields before applying the stored text, so the
    // hidden OutQty shows again and InQty gets back its saved 66.
    g.LoadLayout();
    EXPECT_TRUE(g.FindColumn(QStringLiteral("OutQty"))->Visible());
    EXPECT_EQ(g.FindColumn(QStringLiteral("InQty"))->Width(), 66);
}

TEST_P(GridLayoutWindowTest, MalformedStoredLayoutKeepsWhatWasAppliedAndTheProgramRuns)
{
    auto ds = MakeLedger();
    TqdDBGrid g;
    g.SetDataSet(ds.get());
    const int defaultName = g.FindColumn(QStringLiteral("Name"))->Width();
    // Lines are applied in turn. OutFund and Code take their widths. Name takes its visibility,
    // but 'X' is not a width. Processing stops there, so InQty is never reached.
    StoreGridLayout(44, QStringLiteral("OutFund=True10\r\nCode=True99\r\nName=FalseX\r\nInQty=False5\r\n"));
    g.SetLayoutId(44);
    EXPECT_EQ(g.FindColumn(QStringLiteral("Code"))->Width(), 99);
    EXPECT_FALSE(g.FindColumn(QStringLiteral("Name"))->Visible());
    // Name's unreadable width leaves its default width, although the visibility before it was
    // applied.
    EXPECT_EQ(g.FindColumn(QStringLiteral("Name"))->Width(), defaultName);
    EXPECT_TRUE(g.FindColumn(QStringLiteral("InQty"))->Visible()); // never reached
    EXPECT_EQ(DisplayFields(g).first(), QStringLiteral("Code"));     // no moves
    // The malformed text raises no prompt.
    EXPECT_TRUE(prompter.All.isEmpty());
}

INSTANTIATE_DB_TEST(GridLayoutWindowTest);

// ---------------------------------------------------------------- picture

TEST(GridShot, TwoLevelTitlesSortMarkersAndFooter)
{
    auto ds = MakeLedger();
    TWinFrm w(QStringLiteral("GridDemoFrm"), QStringLiteral("存货明细账"));
    auto* g = new TqdDBGrid(&w);
    w.Body()->addWidget(g);
    w.setMinimumSize(720, 300);
    g->SetDataSet(ds.get());
    g->SetFooterText(QStringLiteral("Code"), QStringLiteral("合计"));
    for (const char* f : {"InQty", "InFund", "OutQty", "OutFund"})
        g->SetFooterSum(QString::fromLatin1(f));
    // Two clicks make OutFund descending, then Name joins as the second key, giving the sort text
    // checked at the end.
    g->TitleClick(g->FindColumn(QStringLiteral("OutFund")));
    g->TitleClick(g->FindColumn(QStringLiteral("OutFund")));
    g->TitleClick(g->FindColumn(QStringLiteral("Name")));
    // Red text only for the rows that issued more than 10.
    g->OnRowStyle = [g](int row, TqdDBGrid::TRowStyle& s) {
        if (g->ValueAt(row, QStringLiteral("OutQty")).toDouble() > 10)
            s.Text = Qt::red;
    };
    w.show();
    g->setFocus();
    ds->SetRecNo(0); // D004 (issued 12) stays unselected to show its red text
    const QString path = SaveShot(&w, QStringLiteral("grid_two_level_titles"));
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(ds->Sort(), QStringLiteral("OutFund DESC , Name"));
}
