// The dictionary list window and the dictionary editors, driven as the operator would, on
// both engines.
#include "MasterWindowFixture.h"
#include "Shots.h"

#include "core/Mall.h"
#include "data/Errors.h"
#include "masterdata/DictEditors.h"
#include "masterdata/DictSets.h"

#include <QLabel>
#include <QPushButton>

namespace {

// The first value of the query's result as text, for reads of a single value.
QString HouseText(const QString& sql) { return Database().Scalar(sql).toString(); }

class InfoListWindow : public MasterWindowTest {
protected:
    // Counts warehouses in the database itself, independent of what the grid shows.
    int Houses() { return Database().Scalar(QStringLiteral("select count(*) from warehouse")).toInt(); }
};

} // namespace

TEST_P(InfoListWindow, WarehouseListAddEditDeleteThroughTheEditor)
{
    Mall().ShowHouseList();
    TInfoListFrm* f = OpenFrm<TInfoListFrm>();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->objectName(), QStringLiteral("InfoListFrm"));
    EXPECT_EQ(f->windowTitle(), QStringLiteral("仓库或店铺"));
    EXPECT_EQ(f->Grid()->LayoutId(), 201);
    // With no search keyword, the status reports that every row is shown.
    EXPECT_EQ(f->StatusLabel()->text(), QStringLiteral("当前表格记录完全显示."));
    const int before = Houses();
    // At the start the grid shows every stored warehouse.
    EXPECT_EQ(f->Grid()->model()->rowCount(), before);

    {
        // The editor play fills three fields and confirms; 添加 opens the editor once.
        TEditorDriver driver([](TADlgFrm& e) {
            EXPECT_EQ(e.windowTitle(), QStringLiteral("仓库或店铺设置"));
            Edit(e, "NameEdit")->setText(QStringLiteral("东门店"));
            Edit(e, "MgrEdit")->setText(QStringLiteral("王五"));
            Edit(e, "TelEdit")->setText(QStringLiteral("0571-1234"));
            e.OkButton()->click();
        });
        Tool(f, QStringLiteral("添加"))->trigger();
        EXPECT_EQ(driver.Runs, 1);
    }
    // One more row is stored after the add.
    ASSERT_EQ(Houses(), before + 1);
    EXPECT_EQ(HouseText(QStringLiteral("select Mgr from warehouse where Name='东门店'")), QStringLiteral("王五"));
    EXPECT_EQ(f->Grid()->model()->rowCount(), before + 1); // shown without re-reading
    EXPECT_EQ(f->CountLabel()->text(), QStringLiteral("共 %1 条记录").arg(before + 1));

    // Edit the row the grid is on (the added one).
    f->List()->Set()->DataSet()->Locate(QStringLiteral("Name"), QStringLiteral("东门店"));
    {
        TEditorDriver driver([](TADlgFrm& e) {
            // The editor opens on the current row, which Locate moved to 东门店.
            EXPECT_EQ(Edit(e, "NameEdit")->text(), QStringLiteral("东门店"));
            Edit(e, "MgrEdit")->setText(QStringLiteral("赵六"));
            e.OkButton()->click();
        });
        // A double click in the grid edits.
        Q_EMIT f->Grid()->doubleClicked(f->Grid()->currentIndex());
        // The signal is emitted directly with the current index, so no mouse event is needed, and
        // the play ran once.
        EXPECT_EQ(driver.Runs, 1);
    }
    EXPECT_EQ(HouseText(QStringLiteral("select Mgr from warehouse where Name='东门店'")), QStringLiteral("赵六"));
    // The list's current values show the change without a refresh, and the edit adds no row.
    EXPECT_EQ(f->List()->CurrentValues().value(QStringLiteral("Mgr")).toString(), QStringLiteral("赵六"));
    EXPECT_EQ(Houses(), before + 1);

    // Cancelled confirmation keeps the row, confirmed one deletes it.
    prompter.Answers << false << true;
    // The first deletion question gets false, so the row stays; the second gets true.
    Tool(f, QStringLiteral("删除"))->trigger();
    EXPECT_EQ(Houses(), before + 1);
    Tool(f, QStringLiteral("删除"))->trigger();
    EXPECT_EQ(Houses(), before);
    EXPECT_EQ(f->Grid()->model()->rowCount(), before);
    ASSERT_GE(prompter.All.size(), 2);
    // The question is an OK/Cancel prompt that names the row being deleted.
    EXPECT_EQ(prompter.All[0].Kind, QStringLiteral("okcancel"));
    EXPECT_EQ(prompter.All[0].Text, QStringLiteral("\r您确定要删除 东门店 吗?\t\t"));

    // The tool text includes its surrounding spaces and must match them exactly.
    Tool(f, QStringLiteral(" 退出 "))->trigger();
    EXPECT_FALSE(f->isVisible());
}

TEST_P(InfoListWindow, WarehouseUsedOnABillIsNotDeleted)
{
    // Warehouse 77 is referenced by a row of buy through HouseId.
    Db().Execute(QStringLiteral("insert into warehouse(Id, Name) values (77, '总仓')"));
    Db().Execute(QStringLiteral("insert into buy(Id, Code, BizDate, Billman, HouseId, TypeId) values (1, 'CG00000001', :D, 'sa', 77, 1)"),
                 {{QStringLiteral("D"), QDate(2026, 3, 1)}});
    Mall().ShowHouseList();
    TInfoListFrm* f = OpenFrm<TInfoListFrm>();
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(f->List()->Set()->DataSet()->Locate(QStringLiteral("Id"), 77));
    const int rows = f->Grid()->model()->rowCount();
    prompter.Answers << true;
    // The deletion is confirmed, but the database refuses it, so the row and the grid stay as they
    // were.
    f->DeleteRow();
    EXPECT_EQ(Database().Scalar(QStringLiteral("select count(*) from warehouse where Id=77")).toInt(), 1);
    EXPECT_EQ(f->Grid()->model()->rowCount(), rows);
    ASSERT_EQ(prompter.All.size(), 2);
    // The second prompt is an info message that begins with the fixed refusal text.
    EXPECT_EQ(prompter.All[1].Kind, QStringLiteral("info"));
    EXPECT_TRUE(prompter.All[1].Text.startsWith(RefusedDeleteText())) << prompter.All[1].Text.toStdString();
    EXPECT_GT(prompter.All[1].Text.size(), RefusedDeleteText().size()); // the database's own words follow
}

// Every editor: 确定 with an empty name shows its message and stays open with the input; a
// name then saves the row through the list it was installed on.
TEST_P(InfoListWindow, EmptyNameKeepsEachEditorOpenThenSaves)
{
    // Per editor: how to open its list, the table counted, the editor's caption and the exact
    // message for an empty name.
    struct Case {
        const char* Kind;
        std::function<void()> Open;
        QString Table;
        QString Caption;
        QString Message;
    };
    // Nine editors, from warehouses to expense items; captions and messages differ between some of
    // them.
    const QList<Case> cases = {
        {"warehouse", [] { Mall().ShowHouseList(); }, QStringLiteral("warehouse"), QStringLiteral("仓库或店铺设置"),
         QStringLiteral("\r\n名称 必须填写.\t")},
        {"employee", [] { Mall().ShowEmployeeList(); }, QStringLiteral("employee"), QStringLiteral("新建"), QStringLiteral("姓名不能为空")},
        {"currency", [] { Mall().ShowBizhongList(); }, QStringLiteral("bizhong"), QStringLiteral("添加新币种"),
         QStringLiteral("\r\n名称不能为空\t")},
        {"bank", [] { Mall().ShowBankList(); }, QStringLiteral("fn_bank"), QStringLiteral("添加新账户"), QStringLiteral("\r\n名称不能为空\t")},
        {"size", [] { Mall().ShowSizeList(); }, QStringLiteral("sizes"), QStringLiteral("添加新尺码"), QStringLiteral("\r\n名称不能为空\t")},
        {"receivable", [] { Mall().ShowShldinItemList(); }, QStringLiteral("fn_shouldin_item"), QStringLiteral("添加"),
         QStringLiteral("\r\n名称不能为空\t")},
        {"payable", [] { Mall().ShowShldoutItemList(); }, QStringLiteral("fn_shouldout_item"), QStringLiteral("添加"),
         QStringLiteral("\r\n名称不能为空\t")},
        {"income", [] { Mall().ShowIncomeItemList(); }, QStringLiteral("fn_income_item"), QStringLiteral("添加"),
         QStringLiteral("\r\n名称不能为空\t")},
        {"expense", [] { Mall().ShowOutlayItemList(); }, QStringLiteral("fn_outlay_item"), QStringLiteral("添加"),
         QStringLiteral("\r\n名称不能为空\t")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Kind);
        // Cleared per case so the expected message is the only one.
        prompter.ClearShown();
        c.Open();
        TInfoListFrm* f = OpenFrm<TInfoListFrm>();
        ASSERT_NE(f, nullptr);
        const QString countSql = QStringLiteral("select count(*) from %1").arg(c.Table);
        // Rows before the add; only the second OK may raise the count by one.
        const int before = Database().Scalar(countSql).toInt();
        bool stayedOpen = false;
        TEditorDriver driver([&](TADlgFrm& e) {
            EXPECT_EQ(e.windowTitle(), c.Caption);
            // Every editor here has a NameEdit; only some have a NoteEdit, so note may be null.
            TqdEdit* name = Edit(e, "NameEdit");
            TqdEdit* note = Edit(e, "NoteEdit");
            if (note)
                note->setText(QStringLiteral("备注一"));
            // The first OK with an empty name must leave the editor visible and not accepted, with
            // the same note widget still holding its text.
            e.OkButton()->click();
            stayedOpen = e.isVisible() && e.result() != QDialog::Accepted && note == Edit(e, "NoteEdit") &&
                         (!note || note->text() == QStringLiteral("备注一"));
            EXPECT_EQ(Database().Scalar(countSql).toInt(), before);
            name->setText(QStringLiteral("新的一项"));
            // With a name, the second OK saves through the list.
            e.OkButton()->click();
        });
        // AddRow opens the editor directly, without the toolbar.
        f->AddRow();
        EXPECT_TRUE(stayedOpen);
        ASSERT_EQ(prompter.All.size(), 1);
        EXPECT_EQ(prompter.All[0].Text, c.Message);
        EXPECT_EQ(Database().Scalar(countSql).toInt(), before + 1);
        EXPECT_EQ(Database().Scalar(QStringLiteral("select count(*) from %1 where Name='新的一项'").arg(c.Table)).toInt(), 1);
        // Closes the list and runs pending deferred deletions now, so a window queued for deletion
        // is gone before the next case opens another list of the same type.
        f->close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The save asks for right 12 again: taken while the editor was open, 确定 is refused and the
// editor keeps the input; given back, the same input saves.
TEST_P(InfoListWindow, RefusedSaveKeepsTheWarehouseEditorOpen)
{
    Mall().ShowHouseList();
    TInfoListFrm* f = OpenFrm<TInfoListFrm>();
    ASSERT_NE(f, nullptr);
    const int before = Houses();
    bool stayed = false;
    TEditorDriver driver([&](TADlgFrm& e) {
        Edit(e, "NameEdit")->setText(QStringLiteral("西仓"));
        Edit(e, "AddrEdit")->setText(QStringLiteral("西湖路1号"));
        // Rights changed while the editor is open: an operator holding only 11 lacks 12, so this
        // OK is refused and the input stays.
        CurrentOperator().LoginId = QStringLiteral("clerk");
        CurrentOperator().Rights = QStringLiteral(",11,");
        e.OkButton()->click();
        stayed = e.isVisible() && Edit(e, "AddrEdit")->text() == QStringLiteral("西湖路1号");
        EXPECT_EQ(Houses(), before);
        // With 12 back, the same input saves.
        CurrentOperator().Rights = QStringLiteral(",12,");
        e.OkButton()->click();
    });
    f->AddRow();
    EXPECT_TRUE(stayed);
    ASSERT_EQ(prompter.All.size(), 1);
    // Only one message shows, the refusal naming right 12.
    EXPECT_TRUE(prompter.All[0].Text.contains(QStringLiteral("(12)"))) << prompter.All[0].Text.toStdString();
    EXPECT_EQ(Houses(), before + 1);
    EXPECT_EQ(HouseText(QStringLiteral("select Addr from warehouse where Name='西仓'")), QStringLiteral("西湖路1号"));
}

TEST_P(InfoListWindow, CurrencyAndBankNumbers)
{
    Mall().ShowBizhongList();
    TInfoListFrm* f = OpenFrm<TInfoListFrm>();
    ASSERT_NE(f, nullptr);
    // A new currency starts at 1 and keeps it when the rate is not touched.
    {
        TEditorDriver driver([](TADlgFrm& e) {
            // A new currency's rate starts at 1; left unchanged, it is stored as 1.0.
            EXPECT_EQ(Edit(e, "RateEdit")->text(), QStringLiteral("1"));
            Edit(e, "NameEdit")->setText(QStringLiteral("日元"));
            e.OkButton()->click();
        });
        f->AddRow();
    }
    EXPECT_DOUBLE_EQ(Database().Scalar(QStringLiteral("select Rate from bizhong where Name='日元'")).toDouble(), 1.0);
    // An unreadable rate is reported and the editor stays open.
    {
        prompter.Answers << false; // no problem report
        bool stayed = false;
        TEditorDriver driver([&](TADlgFrm& e) {
            Edit(e, "NameEdit")->setText(QStringLiteral("韩元"));
            // 1.2.3 cannot be read as a number, so OK reports it quoted and saves nothing.
            Edit(e, "RateEdit")->setText(QStringLiteral("1.2.3"));
            e.OkButton()->click();
            stayed = e.isVisible();
            // reject closes the editor, so AddRow returns.
            e.reject();
        });
        f->AddRow();
        EXPECT_TRUE(stayed);
        EXPECT_TRUE(prompter.Last().contains(QStringLiteral("\"1.2.3\" 不是有效的数字."))) << prompter.Last().toStdString();
        EXPECT_EQ(Database().Scalar(QStringLiteral("select count(*) from bizhong where Name='韩元'")).toInt(), 0);
    }
    // Closed and deleted now, so only the bank list is open afterwards.
    f->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // A new account starts at 0; a stored 0 shows empty.
    Db().Execute(QStringLiteral("insert into fn_bank(Id, Name, Balance) values (50, '工行', 0)"));
    Mall().ShowBankList();
    f = OpenFrm<TInfoListFrm>();
    ASSERT_NE(f, nullptr);
    {
        TEditorDriver driver([](TADlgFrm& e) {
            EXPECT_EQ(Edit(e, "BalanceEdit")->text(), QStringLiteral("0"));
            e.reject();
        });
        f->AddRow();
    }
    // Moves to account 50 so EditRow edits it.
    ASSERT_TRUE(f->List()->Set()->DataSet()->Locate(QStringLiteral("Id"), 50));
    {
        TEditorDriver driver([](TADlgFrm& e) {
            EXPECT_EQ(e.windowTitle(), QStringLiteral("修改账户"));
            EXPECT_EQ(Edit(e, "BalanceEdit")->text(), QString());
            Edit(e, "BalanceEdit")->setText(QStringLiteral("1500.5"));
            e.OkButton()->click();
        });
        f->EditRow();
    }
    // The typed 1500.5 is stored as the balance.
    EXPECT_DOUBLE_EQ(Database().Scalar(QStringLiteral("select Balance from fn_bank where Id=50")).toDouble(), 1500.5);
}

TEST_P(InfoListWindow, SearchNarrowsWhereTheListHasAQuickFilter)
{
    Db().Execute(QStringLiteral("insert into warehouse(Id, Name, Tel) values (81, '北仓', '8888'), (82, '南仓', '7777')"));
    Mall().ShowHouseList();
    TInfoListFrm* f = OpenFrm<TInfoListFrm>();
    ASSERT_NE(f, nullptr);
    const int all = f->Grid()->model()->rowCount();
    // The keyword is trimmed: " 7777 " filters on 7777, which matches only 南仓's Tel, and the
    // status names the trimmed keyword.
    f->SearchEdit()->setText(QStringLiteral(" 7777 "));
    EXPECT_EQ(f->Grid()->model()->rowCount(), 1);
    EXPECT_EQ(f->StatusLabel()->text(), QStringLiteral("当前表格过滤的关键字是: 7777."));
    // An empty keyword shows every row again and resets the status.
    f->SearchEdit()->setText(QString());
    EXPECT_EQ(f->Grid()->model()->rowCount(), all);
    EXPECT_EQ(f->StatusLabel()->text(), QStringLiteral("当前表格记录完全显示."));
    // Closed and deleted before the size list opens.
    f->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Sizes have no quick filter: the keyword is reported, the rows stay.
    Db().Execute(QStringLiteral("insert into sizes(Id, Name) values (91, 'XL'), (92, 'XXL')"));
    Mall().ShowSizeList();
    f = OpenFrm<TInfoListFrm>();
    ASSERT_NE(f, nullptr);
    const int sizes = f->Grid()->model()->rowCount();
    f->SearchEdit()->setText(QStringLiteral("XXL"));
    EXPECT_EQ(f->Grid()->model()->rowCount(), sizes);
    EXPECT_EQ(f->StatusLabel()->text(), QStringLiteral("当前表格过滤的关键字是: XXL."));
}

TEST_P(InfoListWindow, RefreshRereadsAndAClosedSetIsReported)
{
    Mall().ShowHouseList();
    TInfoListFrm* f = OpenFrm<TInfoListFrm>();
    ASSERT_NE(f, nullptr);
    const int rows = f->Grid()->model()->rowCount();
    // Inserted directly into the database, so the grid keeps its old count until RefreshRows reads
    // again.
    Db().Execute(QStringLiteral("insert into warehouse(Id, Name) values (95, '外仓')"));
    EXPECT_EQ(f->Grid()->model()->rowCount(), rows);
    f->RefreshRows();
    EXPECT_EQ(f->Grid()->model()->rowCount(), rows + 1);
    // A successful refresh shows no message.
    EXPECT_TRUE(prompter.All.isEmpty());
    // With the dataset closed, RefreshRows only warns, once.
    f->List()->Set()->DataSet()->Close();
    f->RefreshRows();
    ASSERT_EQ(prompter.All.size(), 1);
    EXPECT_EQ(prompter.All[0].Text, QStringLiteral("\r\n请先打开数据集再操作.\t"));
}

TEST_P(InfoListWindow, MissingRightOpensNothing)
{
    // An operator holding only 11 cannot open the warehouse list, which needs 12: ShowHouseList
    // shows the refusal and throws EAbort, and no list window exists.
    TOperatorScope clerk(QStringLiteral("clerk"), QStringLiteral(",11,"));
    EXPECT_THROW(Mall().ShowHouseList(), EAbort);
    EXPECT_EQ(OpenFrm<TInfoListFrm>(), nullptr);
    ASSERT_EQ(prompter.All.size(), 1);
    EXPECT_TRUE(prompter.All[0].Text.contains(QStringLiteral("(12)"))) << prompter.All[0].Text.toStdString();

    // Finance items open for anyone, but changing them needs right 15: no editor runs.
    prompter.ClearShown();
    // The same operator, still holding only 11.
    Mall().ShowIncomeItemList();
    TInfoListFrm* f = OpenFrm<TInfoListFrm>();
    ASSERT_NE(f, nullptr);
    TEditorDriver driver([](TADlgFrm& e) { e.reject(); });
    // AddRow checks right 15 before any editor, so the play never runs and the refusal names 15.
    f->AddRow();
    EXPECT_EQ(driver.Runs, 0);
    ASSERT_EQ(prompter.All.size(), 1);
    EXPECT_TRUE(prompter.All[0].Text.contains(QStringLiteral("(15)")));
}

// 打印 goes through the list's right and on to the report printing, which asks for the print
// right itself (so nothing modal opens here).
TEST_P(InfoListWindow, PrintReachesTheReportPrinting)
{
    // The clerk holds 12, the warehouse list's right, so 打印 gets past the list and stops at the
    // report printing's own right, whose number the message names.
    TOperatorScope clerk(QStringLiteral("clerk"), QStringLiteral(",12,"));
    Mall().ShowHouseList();
    TInfoListFrm* f = OpenFrm<TInfoListFrm>();
    ASSERT_NE(f, nullptr);
    Tool(f, QStringLiteral("打印"))->trigger();
    ASSERT_EQ(prompter.All.size(), 1);
    EXPECT_EQ(prompter.All[0].Text, QStringLiteral("对不起,您没有该功能的操作权限,请与管理员联系(10002)."));

    // Without the list's own right the print stops before the report printing.
    prompter.ClearShown();
    Mall().ShowIncomeItemList();
    TInfoListFrm* items = nullptr;
    // Both lists are open now, so the income item list is looked for among the top-level widgets
    // as a visible list other than f.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* l = qobject_cast<TInfoListFrm*>(w); l && l != f && l->isVisible())
            items = l;
    ASSERT_NE(items, nullptr);
    // This operator lacks 15, so printing stops with the list's own refusal.
    Tool(items, QStringLiteral("打印"))->trigger();
    ASSERT_EQ(prompter.All.size(), 1);
    EXPECT_EQ(prompter.All[0].Text, QStringLiteral("对不起,您没有该功能的操作权限,请与管理员联系(15)."));
}

TEST_P(InfoListWindow, Shots)
{
    Db().Execute(QStringLiteral("insert into warehouse(Id, Name, Mgr, Tel, Addr) values (61, '东门店', '王五', '0571-88886666', '杭州市东门路8号')"));
    Mall().ShowHouseList();
    TInfoListFrm* f = OpenFrm<TInfoListFrm>();
    ASSERT_NE(f, nullptr);
    f->SearchEdit()->setText(QStringLiteral("东门"));
    // Shots are saved on the non-PostgreSQL run only.
    if (!IsPg())
        SaveShot(f, QStringLiteral("info_list_house"));
    // Locates warehouse 61 so EditRow opens its editor.
    ASSERT_TRUE(f->List()->Set()->DataSet()->Locate(QStringLiteral("Id"), 61));
    TEditorDriver driver([this](TADlgFrm& e) {
        if (!IsPg())
            SaveShot(&e, QStringLiteral("house_editor"));
        e.reject();
    });
    f->EditRow();
    EXPECT_EQ(driver.Runs, 1);

    // The employee editor: the starred name and the multi-line note.
    if (!IsPg()) {
        REmployee emp;
        emp.Id = 5;
        emp.Name = QStringLiteral("李四");
        emp.Sex = QStringLiteral("女");
        emp.Tel = QStringLiteral("13800001111");
        emp.Note = QStringLiteral("负责东门店的进货");
        // Built directly from a record, with a save function that returns false; the editor is
        // only shot and never confirmed.
        TEmployeeEditorFrm editor(emp, [](REmployee&) { return false; });
        // An existing employee's editor is titled with the employee's name.
        EXPECT_EQ(editor.windowTitle(), QStringLiteral("李四"));
        EXPECT_EQ(editor.SexBox->currentText(), QStringLiteral("女"));
        SaveShot(&editor, QStringLiteral("employee_editor"));
    }
}

// Runs each test of the fixture on each database engine.
INSTANTIATE_DB_TEST(InfoListWindow);
