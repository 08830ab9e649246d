// The grid's dialogs: 排序, 列选择, 过滤, 修改 (批量更新), 导出... and the quick exports.
#include "Shots.h"
#include "test_grid_fixture.h"

#include "core/QdControls.h"
#include "data/TextCodec.h"
#include "ui/reports/GridDialogs.h"

#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

namespace {
// Every test runs with a scripted prompter in place of real message boxes, so a test can check
// prompter.All or Texts() to see which messages appeared. The prompter must be declared before the
// scope that takes its address. Members are built in declaration order and destroyed in reverse,
// so the scope ends while the prompter still exists.
class GridDialogs : public ::testing::Test {
protected:
    TScriptedPrompter prompter;
    TPrompterScope scope{&prompter};
};

// Runs f on the dialog of type D once the grid's action has opened it modally. Anything else
// that is modal gets closed, so that a wrong path cannot hang the test.
template <typename D, typename F>
void WhenOpen(F f)
{
    // A zero-delay timer fires only when an event loop runs. Here that is the modal loop the
    // grid's action starts, so WhenOpen must be called before the action is triggered. The lambda
    // holds f by value, so f outlives this call.
    QTimer::singleShot(0, [f] {
        QWidget* w = QApplication::activeModalWidget();
        auto* d = qobject_cast<D*>(w);
        if (!d) {
            ADD_FAILURE() << "the expected dialog is not open";
            // Rejecting an unexpected dialog ends its modal loop, so the triggering call can
            // return and the test fails instead of waiting forever.
            if (auto* other = qobject_cast<QDialog*>(w))
                other->reject();
            return;
        }
        f(d);
    });
}

// Joins the first two columns of each top-level row with '/', for example "发出|数量/降序"; an empty
// second column gives "编号/".
QStringList TreeRows(QTreeWidget* t)
{
    QStringList out;
    for (int i = 0; i < t->topLevelItemCount(); ++i)
        out << t->topLevelItem(i)->text(0) + u'/' + t->topLevelItem(i)->text(1);
    return out;
}

QStringList ListTexts(QListWidget* l)
{
    QStringList out;
    for (int i = 0; i < l->count(); ++i)
        out << l->item(i)->text();
    return out;
}

// Returns "<missing>" when the file cannot be opened, so an absent file fails the comparison with
// a readable value.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Sends only a key press, synchronously and straight to the widget; no release event follows.
void PressEnter(QWidget* w)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
}
} // namespace

// ---------------------------------------------------------------- 排序

TEST_F(GridDialogs, SortDialogListsTheSortAndSetsItsText)
{
    auto ds = MakeLedger();
    // The spaces around the comma and the missing direction on Name are part of the input. The
    // list below shows Name as 升序, so a bare field reads as ascending.
    ds->SetSort(QStringLiteral("OutQty DESC , Name"));
    TqdDBGrid g;
    g.SetDataSet(ds.get());
    TGridSortFrm dlg(ds.get(), &g);
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("排序"));
    EXPECT_EQ(dlg.OkButton()->text(), QStringLiteral("确定(&Y)"));
    EXPECT_EQ(dlg.CancelButton()->text(), QStringLiteral("取消(&Q)"));
    EXPECT_EQ(dlg.UpButton()->text(), QStringLiteral("上移(&U)"));
    EXPECT_EQ(dlg.DownButton()->text(), QStringLiteral("下移(&D)"));
    EXPECT_EQ(dlg.List()->toolTip(), QStringLiteral("双击可改变当前值"));
    bool hint = false;
    for (const QLabel* l : dlg.findChildren<QLabel*>())
        hint = hint || l->text() == QStringLiteral("提示:双击空白处切换排序方式(升/降/无),单击上下移动键调整优先顺序");
    EXPECT_TRUE(hint);
    // Sorted fields come first in priority order, then the rest in grid order. The first row is
    // selected, so 上移 is off and 下移 is on.
    EXPECT_EQ(TreeRows(dlg.List()), (QStringList{"发出|数量/降序", "品名/升序", "编号/", "货号/", "收入|数量/", "收入|金额/", "发出|金额/"}));
    EXPECT_FALSE(dlg.UpButton()->isEnabled());
    EXPECT_TRUE(dlg.DownButton()->isEnabled());

    // 货号 starts unsorted at row 3. One toggle makes it 升序, and three moves take it from row 3 to
    // row 0, where 上移 turns off again.
    dlg.SelectRow(3); // 货号
    dlg.ToggleRow(3);
    dlg.MoveUp();
    dlg.MoveUp();
    dlg.MoveUp();
    EXPECT_FALSE(dlg.UpButton()->isEnabled());
    // After the moves 发出|数量 sits at row 1. The toggle cycles 无 -> 升序 -> 降序 -> 无, so 降序 becomes
    // none.
    dlg.ToggleRow(1); // 降序 -> none
    QTreeWidgetItem* name = dlg.List()->topLevelItem(2);
    // A double click toggles the same way ToggleRow does.
    Q_EMIT dlg.List()->itemDoubleClicked(name, 0); // 升序 -> 降序
    EXPECT_EQ(TreeRows(dlg.List()).mid(0, 3), (QStringList{"货号/升序", "发出|数量/", "品名/降序"}));
    // Row 6 is the last of the seven rows, so 下移 is disabled.
    dlg.SelectRow(6);
    EXPECT_FALSE(dlg.DownButton()->isEnabled());

    dlg.OkButton()->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    // Rows with no direction are dropped. The rest are written as "Field ASC|DESC" joined by
    // commas without spaces, in list order.
    EXPECT_EQ(ds->Sort(), QStringLiteral("Code ASC,Name DESC"));
    // As the test expects it, ascending shows TSortMarker::Down and descending shows Up; fields no
    // longer sorted lose their marker.
    EXPECT_EQ(g.FindColumn(QStringLiteral("Code"))->SortMarker(), TSortMarker::Down);
    EXPECT_EQ(g.FindColumn(QStringLiteral("Name"))->SortMarker(), TSortMarker::Up);
    EXPECT_EQ(g.FindColumn(QStringLiteral("OutQty"))->SortMarker(), TSortMarker::None);
}

TEST_F(GridDialogs, SortFromTheMenuAndCancelKeepsTheSort)
{
    auto ds = MakeLedger();
    TqdDBGrid g;
    g.SetDataSet(ds.get());
    // The toggle happens before 取消, so the unchanged empty sort shows that cancel discards the
    // change.
    WhenOpen<TGridSortFrm>([](TGridSortFrm* d) {
        d->ToggleRow(0);
        d->CancelButton()->click();
    });
    g.ActionSort->trigger();
    EXPECT_EQ(ds->Sort(), QString());
    WhenOpen<TGridSortFrm>([](TGridSortFrm* d) {
        // With no sort, rows follow grid order (编号, 货号, 品名, 收入|数量), so row 3 is 收入|数量. Two toggles
        // give 无 -> 升序 -> 降序.
        d->ToggleRow(3); // 收入|数量
        d->ToggleRow(3);
        d->OkButton()->click();
    });
    g.ActionSort->trigger();
    EXPECT_EQ(ds->Sort(), QStringLiteral("InQty DESC"));
    // The records now run in descending InQty order.
    EXPECT_EQ(CodesOf(ds.get()), (QStringList{"D004", "A001", "C003", "B002"}));
    EXPECT_TRUE(prompter.All.isEmpty());
}

// ---------------------------------------------------------------- 列选择

TEST_F(GridDialogs, ColumnChoiceTogglesVisibilityButNotTheGridOrder)
{
    auto ds = MakeLedger();
    TqdDBGrid g;
    g.SetDataSet(ds.get());
    // InQty is hidden before the dialog opens, so its row appears without √ below.
    g.FindColumn(QStringLiteral("InQty"))->SetVisible(false);
    // The operator rights list stays in place only for this test's scope.
    TOperatorScope op(QStringLiteral(",10008,"));
    QStringList shown;
    // shown is captured by reference. ColumnDialog returns only after the modal dialog, and so
    // this lambda, has finished.
    WhenOpen<TGridColumnsFrm>([&](TGridColumnsFrm* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("列选择"));
        EXPECT_EQ(d->OkButton()->text(), QStringLiteral("确定(&Y)"));
        shown = TreeRows(d->List());
        // A single click on a row toggles its visibility just as ToggleRow does. This dialog has
        // six rows and no 编号, unlike the sort dialog.
        Q_EMIT d->List()->itemClicked(d->List()->topLevelItem(1), 0); // 品名 off
        d->ToggleRow(2);                                               // 收入|数量 on
        d->SelectRow(0);
        d->MoveDown(); // only the dialog's rows move
        d->OkButton()->click();
    });
    g.ColumnDialog();
    // √ marks a column that was visible when the dialog opened.
    EXPECT_EQ(shown, (QStringList{"货号/√", "品名/√", "收入|数量/", "收入|金额/√", "发出|数量/√", "发出|金额/√"}));
    EXPECT_FALSE(g.FindColumn(QStringLiteral("Name"))->Visible());
    EXPECT_TRUE(g.FindColumn(QStringLiteral("InQty"))->Visible());
    EXPECT_TRUE(g.FindColumn(QStringLiteral("Code"))->Visible());
    // The grid keeps its own column order even though the dialog's first row was moved down.
    EXPECT_EQ(DisplayFields(g), (QStringList{"Code", "Name", "InQty", "InFund", "OutQty", "OutFund"}));
    EXPECT_TRUE(prompter.All.isEmpty());
}

// ---------------------------------------------------------------- 过滤

TEST_F(GridDialogs, FilterInTwoSteps)
{
    auto ds = MakeLedger();
    TGridFilterFrm dlg(ds.get());
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("过滤"));
    // Only 货号 and 品名 are offered as filter fields; the numeric columns are not.
    EXPECT_EQ(ListTexts(dlg.Fields()), (QStringList{"货号", "品名"}));
    EXPECT_EQ(dlg.OkButton()->text(), QStringLiteral("下一步"));
    // 下一步 stays disabled until a field is current.
    EXPECT_FALSE(dlg.OkButton()->isEnabled());
    dlg.Fields()->setCurrentRow(1);
    EXPECT_TRUE(dlg.OkButton()->isEnabled());
    // The first click only moves to the keyword step and keeps the dialog open.
    dlg.OkButton()->click();
    EXPECT_EQ(dlg.Step(), 1);
    EXPECT_EQ(dlg.OkButton()->text(), QStringLiteral("确定"));
    EXPECT_TRUE(dlg.isVisible());
    dlg.Keyword()->setText(QStringLiteral("活动"));
    // Enter in the keyword box accepts the dialog, as 确定 does.
    PressEnter(dlg.Keyword());
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    // The keyword is wrapped in '%' and matched with like against the chosen field; only C003's
    // name contains it.
    EXPECT_EQ(ds->FilterText(), QStringLiteral("Name like '%活动%'"));
    EXPECT_TRUE(ds->Filtered());
    EXPECT_EQ(CodesOf(ds.get()), (QStringList{"C003"}));

    // A double click chooses and moves on as 下一步 does; an empty keyword shows everything.
    TGridFilterFrm again(ds.get());
    again.show();
    // Row 0 is 货号; the double click both picks it and goes to step 1.
    Q_EMIT again.Fields()->itemDoubleClicked(again.Fields()->item(0));
    EXPECT_EQ(again.Step(), 1);
    // An empty keyword removes the filter text rather than matching with '%%'.
    again.OkButton()->click();
    EXPECT_EQ(ds->FilterText(), QString());
    EXPECT_EQ(ds->RecordCount(), 4);
}

// The grid menu reaches the filter dialog, clears the filter again, and offers the batch
// update only where the window gave the grid a BatchProc.
TEST_F(GridDialogs, FilterClearAndBatchUpdateFromTheGridMenu)
{
    auto ds = MakeLedger();
    TqdDBGrid g;
    g.SetDataSet(ds.get());
    g.show();
    // With no filter active, 清除过滤 is disabled. With no BatchProc, 批量更新 is hidden.
    g.UpdateMenu();
    EXPECT_TRUE(g.ActionFilter->isVisible());
    EXPECT_FALSE(g.ActionClearFilter->isEnabled());
    EXPECT_FALSE(g.ActionBatchUpdate->isVisible());
    EXPECT_TRUE(g.PopupMenuQd()->actions().contains(g.ActionFilter));

    WhenOpen<TGridFilterFrm>([](TGridFilterFrm* d) {
        d->Fields()->setCurrentRow(0);
        d->OkButton()->click();
        // No code contains an underscore, so the filter leaves no rows.
        d->Keyword()->setText(QStringLiteral("0_"));
        d->OkButton()->click();
    });
    g.ActionFilter->trigger();
    EXPECT_EQ(CodesOf(ds.get()), QStringList()); // "_" is no wildcard for the operator
    WhenOpen<TGridFilterFrm>([](TGridFilterFrm* d) {
        d->Fields()->setCurrentRow(0);
        d->OkButton()->click();
        // Every code contains "00", so all four rows come back.
        d->Keyword()->setText(QStringLiteral("00"));
        d->OkButton()->click();
    });
    g.ActionFilter->trigger();
    EXPECT_EQ(CodesOf(ds.get()), (QStringList{"A001", "B002", "C003", "D004"}));
    // KeywordFilter applies a filter without opening the dialog.
    g.KeywordFilter(QStringLiteral("扳"));
    EXPECT_EQ(CodesOf(ds.get()), (QStringList{"C003"}));
    // The action states are recomputed each time the menu is about to show; UpdateMenu was called
    // only once, before any filter existed.
    Q_EMIT g.PopupMenuQd()->aboutToShow();
    ASSERT_TRUE(g.ActionClearFilter->isEnabled());
    g.ActionClearFilter->trigger();
    EXPECT_EQ(ds->RecordCount(), 4);
    EXPECT_FALSE(ds->Filtered());

    // An empty BatchProc is enough to make the action visible once the menu recomputes.
    g.BatchProc = [](TDataSet&) {};
    Q_EMIT g.PopupMenuQd()->aboutToShow();
    EXPECT_TRUE(g.ActionBatchUpdate->isVisible());
    EXPECT_TRUE(prompter.All.isEmpty());
}

// ---------------------------------------------------------------- 修改 / 批量更新

TEST_F(GridDialogs, BatchUpdateChangesTheSelectedRows)
{
    auto ds = MakeLedger();
    TqdDBGrid g;
    g.SetDataSet(ds.get());
    g.show();
    // Without a BatchProc the call shows a message and never opens the dialog, so no modal widget
    // remains.
    g.BatchUpdateDialog();
    EXPECT_EQ(prompter.Last(), QStringLiteral("没有指定更新过程BatchProc, 操作被取消."));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    QStringList written;
    // BatchProc runs once per selected record, with the dataset on that record, so the codes it
    // reads show which rows were written.
    g.BatchProc = [&](TDataSet& d) { written << d.FieldByName(QStringLiteral("Code"))->AsString(); };
    // A read-only column is left out of the offered items, which is why 货号 is missing below.
    g.SetColumnReadOnly(QStringLiteral("Code"));
    ds->SetRecNo(2);
    g.selectionModel()->clearSelection();
    // Rows are selected in the order 3 then 1, yet the codes are written in dataset order: B002
    // before D004.
    for (int r : {3, 1})
        g.selectionModel()->select(g.model()->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Clears the message from the first call so Texts() holds only this dialog's messages.
    prompter.ClearShown();
    QStringList offered;
    WhenOpen<TBatchUpdateFrm>([&](TBatchUpdateFrm* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("修改"));
        for (int i = 0; i < d->Item()->count(); ++i)
            offered << d->Item()->itemText(i);
        d->OkButton()->click(); // no item chosen: stays open
        EXPECT_TRUE(d->isVisible());
        // Index 1 of the offered items is 收入|数量, so the update writes InQty.
        d->Item()->setCurrentIndex(1);
        d->Value()->setText(QStringLiteral("x"));
        d->OkButton()->click(); // not a number: stays open
        EXPECT_TRUE(d->isVisible());
        d->Value()->setText(QStringLiteral("3"));
        d->OkButton()->click();
    });
    g.BatchUpdateDialog();
    EXPECT_EQ(offered, (QStringList{"品名", "收入|数量", "收入|金额", "发出|数量", "发出|金额"}));
    EXPECT_EQ(prompter.Texts(), (QStringList{"\r\n请选择要修改的项目.\t", "\"x\" 不是有效的数字."}));
    EXPECT_EQ(written, (QStringList{"B002", "D004"}));
    QStringList qty;
    for (int r = 0; r < ds->RecordCount(); ++r)
        qty << ds->ValueAt(r, ds->FieldByName(QStringLiteral("InQty"))->Index()).toString();
    // Only the selected rows 1 and 3 take the value 3; rows 0 and 2 keep 10 and 8.
    EXPECT_EQ(qty, (QStringList{"10", "3", "8", "3"}));
    EXPECT_EQ(ds->RecNo(), 2);
}

// ---------------------------------------------------------------- 导出...

TEST_F(GridDialogs, ExportWizardPagesChecksAndFile)
{
    // The desktop scope stands in for the save dialog and for opening files. SaveAs is the answer
    // the save dialog gives (empty means cancel). Asked records each request, Opened lists the
    // files opened, and OpenWorks controls whether opening succeeds.
    TDesktopScope desk;
    auto ds = MakeLedger();
    TGridExportFrm dlg(ds.get());
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("导出..."));
    EXPECT_EQ(dlg.Page(), 0);
    EXPECT_EQ(dlg.OkButton()->text(), QStringLiteral("下一步(&N)"));
    EXPECT_EQ(dlg.PrevButton()->text(), QStringLiteral("上一步(&P)"));
    EXPECT_FALSE(dlg.PrevButton()->isEnabled());
    // Unlike the grid's column dialog, the wizard offers all seven fields, 编号 included.
    EXPECT_EQ(ListTexts(dlg.Available()), (QStringList{"编号", "货号", "品名", "收入|数量", "收入|金额", "发出|数量", "发出|金额"}));
    QStringList buttons;
    for (const QPushButton* b : dlg.findChildren<QPushButton*>())
        buttons << b->text();
    // The spaces in " >" and "< " are part of the button texts.
    for (const char* t : {" >", "< ", "上移", "下移", "浏览..."})
        EXPECT_TRUE(buttons.contains(QString::fromUtf8(t))) << t;

    // Page 2 without columns, then without a format, then without a file.
    dlg.OkButton()->click();
    EXPECT_EQ(dlg.Page(), 1);
    EXPECT_EQ(dlg.OkButton()->text(), QStringLiteral("确定(&N)"));
    EXPECT_TRUE(dlg.PrevButton()->isEnabled());
    dlg.OkButton()->click();
    EXPECT_EQ(prompter.Last(), QStringLiteral("没有选择任何要导出的列,请返回上一步并选择."));
    dlg.PrevButton()->click();
    EXPECT_EQ(dlg.Page(), 0);
    // Row 1 is 货号. After it moves, the available list is 编号, 品名, 收入|数量, 收入|金额, 发出|数量, 发出|金额, so
    // item 5 is 发出|金额.
    dlg.Available()->setCurrentRow(1);                                 // 货号
    dlg.ChooseCurrent();                                               // " >"
    Q_EMIT dlg.Available()->itemDoubleClicked(dlg.Available()->item(5)); // 发出|金额
    dlg.Available()->setCurrentRow(1);                                 // 品名
    dlg.ChooseCurrent();
    dlg.UnchooseCurrent(); // "< " puts 品名 back in its place
    EXPECT_EQ(ListTexts(dlg.Available()), (QStringList{"编号", "品名", "收入|数量", "收入|金额", "发出|数量"}));
    // The chosen list is now 货号 then 发出|金额. Moving row 1 up swaps them.
    dlg.Chosen()->setCurrentRow(1);
    dlg.MoveChosen(-1); // 上移
    EXPECT_EQ(ListTexts(dlg.Chosen()), (QStringList{"发出|金额", "货号"}));
    // The first click returns to page 1; the second hits the missing format.
    dlg.OkButton()->click();
    dlg.OkButton()->click();
    EXPECT_EQ(prompter.Last(), QStringLiteral("必须指定要导出的格式."));
    dlg.SetFormat(TExportFormat::Csv);
    dlg.OkButton()->click();
    EXPECT_EQ(prompter.Last(), QStringLiteral("必须指定要导出的文件位置."));

    // Typing a name and changing the format changes its extension; 浏览... follows the format.
    dlg.FileEdit()->setText(desk.Dir.filePath(QStringLiteral("list.txt")));
    // Setting the format again, even the same one, rewrites the typed name's extension: list.txt
    // becomes list.csv.
    dlg.SetFormat(TExportFormat::Csv);
    EXPECT_EQ(dlg.FileEdit()->text(), desk.Dir.filePath(QStringLiteral("list.csv")));
    const QString path = desk.Dir.filePath(QStringLiteral("chosen.csv"));
    desk.SaveAs = path;
    dlg.Browse();
    // The request reads as filter|pattern|extension|starting path, and it starts from the name
    // already in the edit box.
    EXPECT_EQ(desk.Asked.last(), QStringLiteral("CSV文件(*.csv)|*.csv|csv|") + desk.Dir.filePath(QStringLiteral("list.csv")));
    EXPECT_EQ(dlg.FileEdit()->text(), path);

    // An existing file is kept unless the operator agrees.
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    prompter.ClearShown();
    // Answers are consumed in order by questions. false declines the overwrite, so the dialog
    // stays open and the old file is kept.
    prompter.Answers << false;
    dlg.OkButton()->click();
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(ReadAll(path), QByteArray("old"));
    // The first true agrees to overwrite; the second answers the open question, which is why the
    // file appears in desk.Opened.
    prompter.Answers << true << true;
    dlg.OkButton()->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(prompter.Texts(), (QStringList{"\r\n该文件已经存在,是否继续执行并覆盖文件?", "\r\n该文件已经存在,是否继续执行并覆盖文件?",
                                             "\r\n数据导出成功,共 4条记录,是否现在就打开?    "}));
    // The CSV is GBK with CRLF line ends. Titles form the header, columns follow the chosen order,
    // rows follow dataset order, and amounts have two decimals.
    EXPECT_EQ(ReadAll(path), ToGbk(QStringLiteral("发出|金额,货号\r\n22.00,A001\r\n108.00,B002\r\n42.00,C003\r\n78.00,D004\r\n")));
    EXPECT_EQ(desk.Opened, (QStringList{path}));
}

TEST_F(GridDialogs, ExportWizardOpensFromTheGridWithRight10004)
{
    auto ds = MakeLedger();
    TqdDBGrid g;
    g.SetDataSet(ds.get());
    // With this rights list the action opens the wizard and shows no message.
    TOperatorScope op(QStringLiteral(",10004,"));
    bool opened = false;
    WhenOpen<TGridExportFrm>([&](TGridExportFrm* d) {
        opened = true;
        d->CancelButton()->click();
    });
    g.ActionExport->trigger();
    EXPECT_TRUE(opened);
    EXPECT_TRUE(prompter.All.isEmpty());
}

TEST_F(GridDialogs, QuickExportsWriteTheVisibleColumnsWithTheirTitles)
{
    TDesktopScope desk;
    TOperatorScope op(QStringLiteral(",10004,"));
    auto ds = MakeLedger();
    // Sorting by Code DESC puts D004 in the first data row.
    ds->SetSort(QStringLiteral("Code DESC"));
    TqdDBGrid g;
    g.SetDataSet(ds.get());
    // Moving Name to index 0 and hiding three columns leaves 品名, 货号 and 收入|金额 visible, in that
    // order.
    g.FindColumn(QStringLiteral("Name"))->SetIndex(0);
    for (const char* f : {"InQty", "OutQty", "OutFund"})
        g.FindColumn(QString::fromLatin1(f))->SetVisible(false);

    // 导出到Excel文档 asks where to save (cancel writes nothing) ...
    g.ExportToExcel();
    ASSERT_EQ(desk.Asked.size(), 1);
    EXPECT_TRUE(desk.Asked[0].startsWith(QStringLiteral("Excel 工作簿(*.xlsx)|*.xlsx|xlsx|"))) << desk.Asked[0].toStdString();
    EXPECT_TRUE(desk.Opened.isEmpty());
    EXPECT_EQ(g.LastExcelFile(), QString());

    // ... and without a program for .xlsx the operator learns where the file is.
    QDir(desk.Dir.path()).mkpath(QStringLiteral("books"));
    desk.SaveAs = desk.Dir.filePath(QStringLiteral("books/台账.xlsx"));
    // Opening fails, so the file still lands in desk.Opened as an attempt and a message gives its
    // native path.
    desk.OpenWorks = false;
    g.ExportToExcel();
    const QString book = g.LastExcelFile();
    EXPECT_EQ(book, desk.SaveAs);
    EXPECT_TRUE(QFile::exists(book));
    EXPECT_EQ(desk.Opened, (QStringList{book}));
    EXPECT_EQ(prompter.Texts(), (QStringList{QStringLiteral("\r\n数据已导出到Excel文档:\r\n") + QDir::toNativeSeparators(book) + u'\t'}));
    QProcess unzip;
    // Reads the workbook's shared strings with the external unzip tool, which must be installed.
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), book, QStringLiteral("xl/sharedStrings.xml")});
    ASSERT_TRUE(unzip.waitForFinished(20000));
    const QString strings = QString::fromUtf8(unzip.readAllStandardOutput());
    // Shared strings come in the order of first use: the titles of row 1, then row 2 (D004 first).
    const QStringList expected = {"<t>品名</t>", "<t>货号</t>", "<t>收入|金额</t>", "<t>卷尺</t>", "<t>D004</t>"};
    // Each expected string must be found at or after the previous one. Taking the max keeps at
    // from dropping back when indexOf returns -1, so later checks still run.
    qsizetype at = 0;
    for (const QString& s : expected) {
        const qsizetype found = strings.indexOf(s, at);
        EXPECT_GE(found, at) << s.toStdString();
        at = std::max(at, found);
    }
    EXPECT_FALSE(strings.contains(QStringLiteral("<t>收入|数量</t>")));

    // The next dialog starts in the folder of the last save; an existing file is overwritten
    // only when the operator agrees; with a program the file simply opens.
    prompter.ClearShown();
    desk.OpenWorks = true;
    // SaveAs still names the existing 台账.xlsx, so the overwrite question comes up; false leaves
    // the file and opens nothing.
    prompter.Answers << false;
    g.ExportToExcel();
    // The suggested name begins with 导出_ inside the folder of the last save.
    EXPECT_TRUE(desk.Asked.last().contains(u'|' + desk.Dir.filePath(QStringLiteral("books/导出_")))) << desk.Asked.last().toStdString();
    EXPECT_EQ(prompter.Last(), QStringLiteral("\r\n该文件已经存在,是否继续执行并覆盖文件?"));
    EXPECT_EQ(desk.Opened.size(), 1);
    prompter.ClearShown();
    // A new file raises no question and opens directly because OpenWorks is true.
    desk.SaveAs = desk.Dir.filePath(QStringLiteral("books/second.xlsx"));
    g.ExportToExcel();
    EXPECT_EQ(g.LastExcelFile(), desk.SaveAs);
    EXPECT_EQ(desk.Opened.size(), 2);
    EXPECT_TRUE(prompter.All.isEmpty());

    // 导出到Html网页文件: a save dialog, the page, the question.
    const QString page = desk.Dir.filePath(QStringLiteral("page.html"));
    desk.SaveAs = page;
    // false answers the "open now" question, so Opened stays at two.
    prompter.Answers << false;
    g.ExportToHtml();
    // The HTML dialog also starts in the last save folder, without a file name.
    EXPECT_EQ(desk.Asked.last(), QStringLiteral("网页文件(*.htm;*.html)|*.htm;*.html|html|") + desk.Dir.filePath(QStringLiteral("books")));
    EXPECT_EQ(prompter.Last(), QStringLiteral("\r\n导出成功,是否现在就打开?    "));
    EXPECT_EQ(desk.Opened.size(), 2);
    // Each cell ends with &nbsp;. The second <tr> begins the data rows, starting with D004's name.
    EXPECT_TRUE(ReadAll(page).startsWith(ToGbk(QStringLiteral("<html>\r\n<head>\r\n<title></title>\r\n</head>\r\n<body>\r\n<table>\r\n<tr>\r\n"
                                                              "<td nowrap>品名&nbsp;</td>\r\n<td nowrap>货号&nbsp;</td>\r\n"
                                                              "<td nowrap>收入|金额&nbsp;</td>\r\n<tr>\r\n<td nowrap>卷尺&nbsp;</td>\r\n"))));
    // Cancelling the save dialog writes nothing.
    prompter.ClearShown();
    // An empty SaveAs cancels the dialog, so no file is written and no question is asked.
    desk.SaveAs.clear();
    g.ExportToHtml();
    EXPECT_TRUE(prompter.All.isEmpty());
}

// Writes reference screenshots. Each dialog lives in its own block, so it is destroyed before the
// next is built.
TEST_F(GridDialogs, Shots)
{
    auto ds = MakeLedger();
    ds->SetSort(QStringLiteral("OutQty DESC , Name"));
    TqdDBGrid g;
    g.SetDataSet(ds.get());
    g.BatchProc = [](TDataSet&) {};
    {
        TGridSortFrm d(ds.get());
        SaveShot(&d, QStringLiteral("grid_sort_dialog"));
    }
    {
        // The column dialog is built from the grid's column items rather than from the dataset.
        TGridColumnsFrm d(g.ColumnItems());
        SaveShot(&d, QStringLiteral("grid_columns_dialog"));
    }
    {
        TGridFilterFrm d(ds.get());
        d.Fields()->setCurrentRow(1);
        SaveShot(&d, QStringLiteral("grid_filter_dialog_1"));
        d.OkButton()->click();
        SaveShot(&d, QStringLiteral("grid_filter_dialog_2"));
    }
    {
        TBatchUpdateFrm d(&g);
        SaveShot(&d, QStringLiteral("grid_batch_update_dialog"));
    }
    {
        TGridExportFrm d(ds.get());
        d.Available()->setCurrentRow(1);
        d.ChooseCurrent();
        SaveShot(&d, QStringLiteral("grid_export_dialog_1"));
        d.OkButton()->click();
        d.SetFormat(TExportFormat::Excel);
        d.FileEdit()->setText(QStringLiteral("/home/user/库存.xls"));
        SaveShot(&d, QStringLiteral("grid_export_dialog_2"));
    }
    {
        // The grid menu as the operator sees it with a filter on and a batch update offered.
        g.KeywordFilter(QStringLiteral("螺"));
        g.show();
        g.PopupMenuQd()->popup(g.mapToGlobal(QPoint(20, 20)));
        // Lets the popup lay itself out and paint before it is grabbed.
        QApplication::processEvents();
        g.PopupMenuQd()->grab().save(QDir(ShotsDirectory()).filePath(QStringLiteral("grid_menu.png")));
        g.PopupMenuQd()->hide();
    }
    // Building the dialogs and taking the shots must not show any message.
    EXPECT_TRUE(prompter.All.isEmpty());
}
