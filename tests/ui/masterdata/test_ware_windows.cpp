// The goods list window with its category tree and the goods editor, driven as the operator
// would, on both engines.
#include "MasterWindowFixture.h"
#include "Shots.h"

#include "core/Mall.h"
#include "core/QdControls.h"
#include "data/Errors.h"
#include "masterdata/WareEditorFrm.h"
#include "masterdata/WareListFrm.h"
#include "masterdata/WareSet.h"
#include "reports/GridDialogs.h"
#include "masterdata/WarecataEditFrm.h"
#include "masterdata/WareReassignFrm.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <QMenu>

namespace {

// Plays the operator on the shown goods editor instead of a modal run.
class TWareEditorDriver : public TDialogDriver<TWareEditorFrm, TADlgFrm> {
public:
    explicit TWareEditorDriver(TPlay play) : TDialogDriver(DictEditorRunner(), std::move(play)) {}
};

// Clicks the tree node with this name.
void SelectNode(TWareListFrm* f, const QString& name)
{
    TCodeTree::Node* node = NodeNamed(f->CataTree(), name);
    if (!node) {
        ADD_FAILURE() << "no node " << name.toStdString();
        return;
    }
    auto* model = static_cast<TCodeTreeModel*>(f->CataView()->model());
    f->CataView()->setCurrentIndex(model->IndexOf(node));
}

QStringList GridNames(TWareListFrm* f)
{
    QStringList names;
    TDataSet* ds = f->Wares()->DataSet();
    for (ds->First(); !ds->Eof(); ds->Next())
        names << ds->FieldByName(QStringLiteral("Name"))->AsString();
    names.sort();
    return names;
}

class WareListWindow : public MasterWindowTest {
protected:
    void SetUp() override
    {
        MasterWindowTest::SetUp();
        // 食品 (1.) holds 饮料 (1.2.); 文具 (3.) stands alone. The code 1.20. would be a
        // different category that a prefix test without the dot would wrongly take in.
        Database().ExecSql(QStringLiteral("insert into wareclass(Id, Code, Name, SlfId, PrtId) values(1, '1.', '食品', 1, 0)"));
        Database().ExecSql(QStringLiteral("insert into wareclass(Id, Code, Name, SlfId, PrtId) values(2, '1.2.', '饮料', 2, 1)"));
        Database().ExecSql(QStringLiteral("insert into wareclass(Id, Code, Name, SlfId, PrtId) values(3, '3.', '文具', 3, 0)"));
        AddWare(QStringLiteral("面包"), 1);
        AddWare(QStringLiteral("可乐"), 2);
        AddWare(QStringLiteral("铅笔"), 3);
        AddWare(QStringLiteral("杂物"), 0);
    }
    static void AddWare(const QString& name, int classId)
    {
        RWare w;
        w.Name = name;
        w.ClassId = classId;
        w.Unit = QStringLiteral("个");
        ASSERT_TRUE(TWareSet::SaveWare(w));
    }
    static QVariant WareValue(const QString& column, const QString& name)
    {
        return Database().Scalar(QStringLiteral("select %1 from ware where Name=:Name").arg(column), {{QStringLiteral("Name"), name}});
    }
    static int WareCount() { return Database().Scalar(QStringLiteral("select count(*) from ware")).toInt(); }
};

} // namespace

TEST_P(WareListWindow, OpensWithTheCategoryTreeAndAllGoods)
{
    Mall().ShowWareList();
    TWareListFrm* f = OpenFrm<TWareListFrm>();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->objectName(), QStringLiteral("WareListFrm"));
    EXPECT_EQ(f->windowTitle(), QStringLiteral("货物资料"));
    EXPECT_EQ(f->Grid()->LayoutId(), 114);
    ASSERT_EQ(f->CataTree()->Roots().size(), 1u);
    EXPECT_EQ(f->CataTree()->Roots()[0]->Row.Name, QStringLiteral("全部"));
    ASSERT_NE(f->CataTree()->Selected(), nullptr);
    EXPECT_EQ(f->CataTree()->Selected()->Row.Code, TreeCode::All);
    EXPECT_EQ(f->Grid()->model()->rowCount(), 4);
    EXPECT_EQ(f->CountLabel()->text(), QStringLiteral("共 4 条记录"));
    // The root and "已分类" cannot be folded away.
    auto* model = static_cast<TCodeTreeModel*>(f->CataView()->model());
    const QModelIndex root = model->IndexOf(f->CataTree()->Roots()[0].get());
    f->CataView()->collapse(root);
    EXPECT_TRUE(f->CataView()->isExpanded(root));
    SelectNode(f, QStringLiteral("食品"));
    SaveShot(f, "ware_list");
}

TEST_P(WareListWindow, SelectingANodeNarrowsTheGoods)
{
    Mall().ShowWareList();
    TWareListFrm* f = OpenFrm<TWareListFrm>();
    ASSERT_NE(f, nullptr);
    struct Case {
        QString Node;
        QStringList Names; // sorted
    };
    const Case cases[] = {
        {QStringLiteral("食品"), {QStringLiteral("可乐"), QStringLiteral("面包")}}, // with its sub-category
        {QStringLiteral("饮料"), {QStringLiteral("可乐")}},
        {QStringLiteral("文具"), {QStringLiteral("铅笔")}},
        {QStringLiteral("未分类"), {QStringLiteral("杂物")}},
        {QStringLiteral("已分类"), {QStringLiteral("可乐"), QStringLiteral("铅笔"), QStringLiteral("面包")}},
        {QStringLiteral("全部"), {QStringLiteral("可乐"), QStringLiteral("杂物"), QStringLiteral("铅笔"), QStringLiteral("面包")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Node.toStdString());
        SelectNode(f, c.Node);
        QStringList expected = c.Names;
        expected.sort();
        EXPECT_EQ(GridNames(f), expected);
        EXPECT_EQ(f->Grid()->model()->rowCount(), expected.size());
        EXPECT_EQ(f->CountLabel()->text(), QStringLiteral("共 %1 条记录").arg(expected.size()));
    }

    // 刷新 of the tree keeps the selected category and its narrowing.
    SelectNode(f, QStringLiteral("文具"));
    f->ReloadTree();
    ASSERT_NE(f->CataTree()->Selected(), nullptr);
    EXPECT_EQ(f->CataTree()->Selected()->Row.Name, QStringLiteral("文具"));
    EXPECT_EQ(GridNames(f), QStringList{QStringLiteral("铅笔")});
}

TEST_P(WareListWindow, AddEditDeleteThroughTheEditor)
{
    Mall().ShowWareList();
    TWareListFrm* f = OpenFrm<TWareListFrm>();
    ASSERT_NE(f, nullptr);

    // A new item starts in the selected category.
    SelectNode(f, QStringLiteral("饮料"));
    {
        TWareEditorDriver driver([](TWareEditorFrm& e) {
            EXPECT_EQ(e.windowTitle(), QStringLiteral("新建"));
            EXPECT_EQ(e.CataEdit->text(), QStringLiteral("饮料"));
            e.CodeEdit->setText(QStringLiteral("YL-01"));
            e.NameBox->setEditText(QStringLiteral("橙汁 'O_%"));
            e.UnitBox->setEditText(QStringLiteral("瓶"));
            e.InPriceEdit->setText(QStringLiteral("2.5"));
            e.OutPriceEdit->setText(QStringLiteral("3.8"));
            e.CostBox->setCurrentIndex(2);
            e.OkButton()->click();
        });
        Tool(f, QStringLiteral("添加"))->trigger();
        EXPECT_EQ(driver.Runs, 1);
    }
    const QString juice = QStringLiteral("橙汁 'O_%");
    ASSERT_EQ(WareCount(), 5);
    EXPECT_EQ(WareValue(QStringLiteral("ClassId"), juice).toInt(), 2);
    EXPECT_EQ(WareValue(QStringLiteral("Unit"), juice).toString(), QStringLiteral("瓶"));
    EXPECT_DOUBLE_EQ(WareValue(QStringLiteral("OutPrice"), juice).toDouble(), 3.8);
    EXPECT_EQ(WareValue(QStringLiteral("CostId"), juice).toInt(), 2);
    // Shown at once in the narrowed grid.
    EXPECT_EQ(GridNames(f), (QStringList{QStringLiteral("可乐"), juice}));

    // Edit the row the grid is on: the editor shows it and the change is stored.
    ASSERT_TRUE(f->Wares()->DataSet()->Locate(QStringLiteral("Name"), juice));
    {
        TWareEditorDriver driver([&juice](TWareEditorFrm& e) {
            EXPECT_EQ(e.windowTitle(), juice);
            EXPECT_EQ(e.NameBox->currentText(), juice);
            EXPECT_EQ(e.CodeEdit->text(), QStringLiteral("YL-01"));
            EXPECT_EQ(e.InPriceEdit->AsDouble(), 2.5);
            EXPECT_EQ(e.CostBox->currentIndex(), 2);
            e.InPriceEdit->setText(QStringLiteral("2.75"));
            e.SetCategory(TreeRow(3, QStringLiteral("3."), QStringLiteral("文具")));
            e.OkButton()->click();
        });
        Q_EMIT f->Grid()->doubleClicked(f->Grid()->currentIndex());
        EXPECT_EQ(driver.Runs, 1);
    }
    ASSERT_EQ(WareCount(), 5);
    EXPECT_DOUBLE_EQ(WareValue(QStringLiteral("InPrice"), juice).toDouble(), 2.75);
    EXPECT_EQ(WareValue(QStringLiteral("ClassId"), juice).toInt(), 3);

    // A new item while a pseudo-node is selected gets no category.
    SelectNode(f, QStringLiteral("未分类"));
    {
        TWareEditorDriver driver([](TWareEditorFrm& e) {
            EXPECT_TRUE(e.CataEdit->text().isEmpty());
            e.NameBox->setEditText(QStringLiteral("散件"));
            e.OkButton()->click();
        });
        Tool(f, QStringLiteral("添加"))->trigger();
    }
    EXPECT_TRUE(WareValue(QStringLiteral("ClassId"), QStringLiteral("散件")).isNull());

    // Delete asks first; Cancel keeps the row, OK removes it from database and grid.
    SelectNode(f, QStringLiteral("全部"));
    ASSERT_TRUE(f->Wares()->DataSet()->Locate(QStringLiteral("Name"), juice));
    prompter.ClearShown();
    prompter.Answers << false << true;
    Tool(f, QStringLiteral("删除"))->trigger();
    EXPECT_EQ(WareCount(), 6);
    Tool(f, QStringLiteral("删除"))->trigger();
    EXPECT_EQ(WareCount(), 5);
    ASSERT_GE(prompter.All.size(), 1);
    EXPECT_EQ(prompter.All[0].Text, QStringLiteral("\r您确定要删除 %1 吗?\t\t").arg(juice));
    EXPECT_FALSE(GridNames(f).contains(juice));
    EXPECT_EQ(f->CountLabel()->text(), QStringLiteral("共 5 条记录"));
}

TEST_P(WareListWindow, InvalidInputKeepsTheEditorOpen)
{
    Mall().ShowWareList();
    TWareListFrm* f = OpenFrm<TWareListFrm>();
    ASSERT_NE(f, nullptr);
    struct Case {
        const char* What;
        std::function<void(TWareEditorFrm&)> Fill;
        QString Message;
        std::function<QWidget*(TWareEditorFrm&)> Focus;
    };
    const Case cases[] = {
        {"blank name",
         [](TWareEditorFrm& e) {
             e.NameBox->setEditText(QStringLiteral("   "));
             e.UnitBox->setEditText(QStringLiteral("箱"));
         },
         QStringLiteral("品名必须填写\t"), [](TWareEditorFrm& e) -> QWidget* { return e.NameBox; }},
        {"no costing method",
         [](TWareEditorFrm& e) {
             e.NameBox->setEditText(QStringLiteral("胶水"));
             e.CostBox->setCurrentIndex(-1);
         },
         QStringLiteral("必须选择一种成本核算法.\t"), [](TWareEditorFrm& e) -> QWidget* { return e.CostBox; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        prompter.ClearShown();
        TWareEditorDriver driver([&c](TWareEditorFrm& e) {
            e.activateWindow();
            c.Fill(e);
            e.OkButton()->click();
            // The input stays for the operator to mend.
            EXPECT_TRUE(e.isVisible());
            QWidget* focus = e.focusWidget();
            EXPECT_TRUE(focus && (focus == c.Focus(e) || c.Focus(e)->isAncestorOf(focus)));
            if (std::string(c.What) == "blank name")
                SaveShot(&e, "ware_editor");
        });
        Tool(f, QStringLiteral("添加"))->trigger();
        EXPECT_EQ(driver.Runs, 1);
        EXPECT_TRUE(driver.StayedOpen);
        ASSERT_EQ(prompter.All.size(), 1);
        EXPECT_EQ(prompter.All[0].Text, c.Message);
        EXPECT_EQ(WareCount(), 4);
    }
}

// "上一个"/"下一个" walk the goods by Id without closing the editor; changed input is saved first
// only when the operator says so, and a save that fails keeps the item and the input.
TEST_P(WareListWindow, EditorWalksToThePriorAndNextGoods)
{
    Mall().ShowWareList();
    TWareListFrm* f = OpenFrm<TWareListFrm>();
    ASSERT_NE(f, nullptr);
    const int bread = WareValue(QStringLiteral("Id"), QStringLiteral("面包")).toInt();
    const int cola = WareValue(QStringLiteral("Id"), QStringLiteral("可乐")).toInt();
    const int pencil = WareValue(QStringLiteral("Id"), QStringLiteral("铅笔")).toInt();
    const int misc = WareValue(QStringLiteral("Id"), QStringLiteral("杂物")).toInt();
    ASSERT_TRUE(bread < cola && cola < pencil && pencil < misc);
    ASSERT_TRUE(f->Wares()->DataSet()->Locate(QStringLiteral("Id"), cola));

    TWareEditorDriver driver([&](TWareEditorFrm& e) {
        EXPECT_EQ(e.windowTitle(), QStringLiteral("可乐"));
        EXPECT_TRUE(e.PriorButton->isEnabled());
        EXPECT_FALSE(e.Modified());

        e.PriorButton->click();
        EXPECT_EQ(e.WareId(), bread);
        EXPECT_EQ(e.windowTitle(), QStringLiteral("面包"));
        EXPECT_EQ(e.CataEdit->text(), QStringLiteral("食品"));
        prompter.ClearShown();
        EXPECT_FALSE(e.MovePrior());
        EXPECT_EQ(prompter.Last(), QStringLiteral("\r\n已经是第一个货品了.\t"));
        EXPECT_EQ(e.WareId(), bread);

        ASSERT_TRUE(e.MoveNext());
        ASSERT_TRUE(e.MoveNext());
        EXPECT_EQ(e.NameBox->currentText(), QStringLiteral("铅笔"));
        EXPECT_EQ(e.UnitBox->currentText(), QStringLiteral("个"));

        // Changed, and the operator does not want it saved.
        e.NoteEdit->setText(QStringLiteral("不要保存"));
        EXPECT_TRUE(e.Modified());
        prompter.Answers << false;
        ASSERT_TRUE(e.MoveNext());
        EXPECT_EQ(prompter.All.last().Kind, QStringLiteral("yesno"));
        EXPECT_EQ(e.WareId(), misc);
        EXPECT_TRUE(e.NoteEdit->text().isEmpty());
        prompter.ClearShown();
        EXPECT_FALSE(e.MoveNext());
        EXPECT_EQ(prompter.Last(), QStringLiteral("\r\n已经是最后一个货品了.\t"));

        // Changed and saved on the way.
        e.NoteEdit->setText(QStringLiteral("杂项'备注"));
        prompter.Answers << true;
        ASSERT_TRUE(e.MovePrior());
        EXPECT_EQ(e.WareId(), pencil);
        EXPECT_EQ(WareValue(QStringLiteral("Note"), QStringLiteral("杂物")).toString(), QStringLiteral("杂项'备注"));

        // A save that fails keeps the item and the input.
        e.NameBox->setEditText(QString());
        prompter.Answers << true;
        EXPECT_FALSE(e.MovePrior());
        EXPECT_EQ(prompter.Last(), QStringLiteral("品名必须填写\t"));
        EXPECT_EQ(e.WareId(), pencil);
        EXPECT_TRUE(e.NameBox->currentText().isEmpty());

        e.NameBox->setEditText(QStringLiteral("铅笔 HB"));
        e.OkButton()->click();
    });
    Tool(f, QStringLiteral("修改"))->trigger();
    EXPECT_EQ(driver.Runs, 1);
    EXPECT_FALSE(driver.StayedOpen);
    EXPECT_TRUE(WareValue(QStringLiteral("Note"), QStringLiteral("铅笔 HB")).isValid());
    EXPECT_TRUE(WareValue(QStringLiteral("Note"), QStringLiteral("铅笔 HB")).toString().isEmpty());
    EXPECT_EQ(WareValue(QStringLiteral("Id"), QStringLiteral("铅笔 HB")).toInt(), pencil);
    EXPECT_EQ(WareValue(QStringLiteral("Name"), QStringLiteral("可乐")).toString(), QStringLiteral("可乐")) << "untouched";
    // The list shows what was saved on the way.
    ASSERT_TRUE(f->Wares()->DataSet()->Locate(QStringLiteral("Id"), misc));
    EXPECT_EQ(f->Wares()->AsData().Note, QStringLiteral("杂项'备注"));
    ASSERT_TRUE(f->Wares()->DataSet()->Locate(QStringLiteral("Id"), pencil));
    EXPECT_EQ(f->Wares()->AsData().Name, QStringLiteral("铅笔 HB"));

    // A new item has no neighbours to walk to.
    TWareEditorDriver fresh([](TWareEditorFrm& e) {
        EXPECT_FALSE(e.PriorButton->isEnabled());
        EXPECT_FALSE(e.NextButton->isEnabled());
        EXPECT_FALSE(e.MoveNext());
        EXPECT_EQ(e.WareId(), 0);
        e.CancelButton()->click();
    });
    Tool(f, QStringLiteral("添加"))->trigger();
    EXPECT_EQ(fresh.Runs, 1);
}

// The category column is narrow by default; a saved layout still sets its width.
TEST_P(WareListWindow, CategoryColumnIsNarrowUnlessALayoutSaysOtherwise)
{
    Mall().ShowWareList();
    TWareListFrm* f = OpenFrm<TWareListFrm>();
    ASSERT_NE(f, nullptr);
    TqdColumn* cata = f->Grid()->FindColumn(QStringLiteral("CataName"));
    TqdColumn* name = f->Grid()->FindColumn(QStringLiteral("Name"));
    ASSERT_NE(cata, nullptr);
    ASSERT_NE(name, nullptr);
    EXPECT_GE(cata->Width(), f->Grid()->fontMetrics().horizontalAdvance(QStringLiteral("类别")));
    EXPECT_LE(cata->Width(), 120);
    EXPECT_LT(cata->Width(), name->Width());
    delete f;

    Database().Execute(QStringLiteral("insert into syscols(F02, F06) values(114, 'CataName=True150')"));
    Mall().ShowWareList();
    f = OpenFrm<TWareListFrm>();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Grid()->FindColumn(QStringLiteral("CataName"))->Width(), 150);
}

TEST_P(WareListWindow, MissingRightOpensNothing)
{
    TOperatorScope clerk(QStringLiteral("clerk"), QStringLiteral(",11,12,"));
    EXPECT_THROW(Mall().ShowWareList(), EAbort);
    EXPECT_EQ(OpenFrm<TWareListFrm>(), nullptr);
    ASSERT_EQ(prompter.All.size(), 1);
    EXPECT_TRUE(prompter.All[0].Text.contains(QStringLiteral("(14)"))) << prompter.All[0].Text.toStdString();
}

INSTANTIATE_DB_TEST(WareListWindow);

namespace {

// Plays the operator on the shown category window instead of a modal run.
class TCataEditDriver : public TDialogDriver<TWarecataEditFrm> {
public:
    explicit TCataEditDriver(TPlay play) : TDialogDriver(WarecataEditRunner(), std::move(play)) {}
};

} // namespace

// 分类设置... from the goods list: add a sub-category, move one, delete one; the goods follow
// and the list's tree shows the saved categories.
TEST_P(WareListWindow, CategoryWindowSavesTheTreeAndTheListFollows)
{
    Mall().ShowWareList();
    TWareListFrm* f = OpenFrm<TWareListFrm>();
    ASSERT_NE(f, nullptr);
    {
        TCataEditDriver driver([this](TWarecataEditFrm& e) {
            EXPECT_EQ(e.windowTitle(), QStringLiteral("分类"));
            // 文具 under 食品 by a drop; a drop of 食品 onto its own child is refused.
            TCodeTree* tree = e.Tree();
            EXPECT_FALSE(e.Editor().Drop(NodeNamed(tree, QStringLiteral("食品")), NodeNamed(tree, QStringLiteral("饮料"))));
            EXPECT_TRUE(e.Editor().Drop(NodeNamed(tree, QStringLiteral("文具")), NodeNamed(tree, QStringLiteral("食品"))));
            // A new sub-category of 饮料, named in the name box.
            tree->Select(NodeNamed(tree, QStringLiteral("饮料")));
            e.AddButton->click();
            EXPECT_EQ(e.NameEdit->text(), QStringLiteral("新的分类"));
            Type(e.NameEdit, QStringLiteral("果汁"));
            EXPECT_EQ(e.PathEdit->text(), QStringLiteral("食品\\饮料\\果汁\\"));
            // 文具 goes again: its goods become unclassified.
            tree->Select(NodeNamed(tree, QStringLiteral("文具")));
            prompter.Answers << true;
            e.DeleteButton->click();
            EXPECT_EQ(NodeNamed(tree, QStringLiteral("文具")), nullptr);
            SaveShot(&e, "ware_categories");
            e.OkButton()->click();
        });
        f->EditCategories();
        EXPECT_EQ(driver.Runs, 1);
    }
    EXPECT_EQ(Database().Scalar(QStringLiteral("select Code from wareclass where Name='果汁'")).toString(), QStringLiteral("1.2.3."));
    EXPECT_EQ(Database().Scalar(QStringLiteral("select count(*) from wareclass where Name='文具'")).toInt(), 0);
    EXPECT_TRUE(WareValue(QStringLiteral("ClassId"), QStringLiteral("铅笔")).isNull());
    // The list's tree was read again.
    ASSERT_NE(NodeNamed(f->CataTree(), QStringLiteral("果汁")), nullptr);
    SelectNode(f, QStringLiteral("未分类"));
    EXPECT_EQ(GridNames(f), (QStringList{QStringLiteral("杂物"), QStringLiteral("铅笔")}));
}

TEST_P(WareListWindow, BlankCategoryNameKeepsTheWindowOpen)
{
    TWarecataEditFrm e;
    e.show();
    e.Tree()->Select(NodeNamed(e.Tree(), QStringLiteral("饮料")));
    Type(e.NameEdit, QStringLiteral("  "));
    e.OkButton()->click();
    EXPECT_TRUE(e.isVisible());
    ASSERT_EQ(prompter.All.size(), 1);
    EXPECT_EQ(prompter.All[0].Text, QStringLiteral("\r\n分类名称不能是空白,必须填写.\t"));
    EXPECT_EQ(Database().Scalar(QStringLiteral("select Name from wareclass where Id=2")).toString(), QStringLiteral("饮料"));
}

// "搜索" chooses the field, "值为" the text; nothing is narrowed before a field is chosen, the
// text is matched literally, and the choice holds for the next goods window.
TEST_P(WareListWindow, SearchInTheChosenField)
{
    Mall().ShowWareList();
    TWareListFrm* f = OpenFrm<TWareListFrm>();
    ASSERT_NE(f, nullptr);
    RWare odd;
    odd.Name = QStringLiteral("50%折扣券");
    odd.PartNo = QStringLiteral("A_1");
    ASSERT_TRUE(TWareSet::SaveWare(odd));
    f->RefreshRows();
    ASSERT_EQ(f->Grid()->model()->rowCount(), 5);

    // No field chosen (the choice outlives the window, so an earlier test may have made one).
    f->SearchFieldBox()->setCurrentIndex(-1);
    f->SearchEdit()->setText(QStringLiteral("面"));
    EXPECT_EQ(f->Grid()->model()->rowCount(), 5);
    f->SearchEdit()->clear();

    struct Case {
        QString Field; // as the drop-down shows it
        QString Text;
        QStringList Names; // sorted
    };
    const Case cases[] = {
        {QStringLiteral("品名"), QStringLiteral("面"), {QStringLiteral("面包")}},
        {QStringLiteral("品名"), QStringLiteral("%"), {QStringLiteral("50%折扣券")}},
        {QStringLiteral("规格"), QStringLiteral("_"), {QStringLiteral("50%折扣券")}},
        {QStringLiteral("规格"), QStringLiteral("A1"), {}},
        {QStringLiteral("条形码"), QString(), {QStringLiteral("50%折扣券"), QStringLiteral("可乐"), QStringLiteral("杂物"),
                                            QStringLiteral("铅笔"), QStringLiteral("面包")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString(c.Field + u' ' + c.Text).toStdString());
        ASSERT_NO_FATAL_FAILURE(ChooseField(f, c.Field));
        f->SearchEdit()->setText(c.Text);
        QStringList expected = c.Names;
        expected.sort();
        EXPECT_EQ(GridNames(f), expected);
    }
    // Combined with the tree: both narrowings hold.
    f->SearchFieldBox()->setCurrentIndex(1);
    Q_EMIT f->SearchFieldBox()->activated(1);
    f->SearchEdit()->setText(QStringLiteral("乐"));
    SelectNode(f, QStringLiteral("文具"));
    EXPECT_TRUE(GridNames(f).isEmpty());
    SelectNode(f, QStringLiteral("食品"));
    EXPECT_EQ(GridNames(f), QStringList{QStringLiteral("可乐")});

    delete f;
    Mall().ShowWareList();
    TWareListFrm* again = OpenFrm<TWareListFrm>();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->SearchFieldBox()->currentText(), QStringLiteral("品名"));
}

namespace {

class TReassignDriver : public TDialogDriver<TWareReassignFrm> {
public:
    explicit TReassignDriver(TPlay play) : TDialogDriver(WareReassignRunner(), std::move(play)) {}
};

} // namespace

// 归类: the same category twice is refused with the window kept open; otherwise only the goods
// directly in the first category move, and the list shows them moved.
TEST_P(WareListWindow, ReassignMovesTheGoodsOfOneCategory)
{
    Mall().ShowWareList();
    TWareListFrm* f = OpenFrm<TWareListFrm>();
    ASSERT_NE(f, nullptr);
    {
        TReassignDriver driver([this](TWareReassignFrm& e) {
            EXPECT_EQ(e.windowTitle(), QStringLiteral("更换货品分类"));
            EXPECT_EQ(e.FromEdit->text(), QStringLiteral("未分类"));
            e.SetFrom(TreeRow(1, QStringLiteral("1."), QStringLiteral("食品")));
            e.SetTo(TreeRow(1, QStringLiteral("1."), QStringLiteral("食品")));
            e.OkButton()->click();
            EXPECT_TRUE(e.isVisible());
            ASSERT_EQ(prompter.All.size(), 1);
            EXPECT_EQ(prompter.All[0].Text, QStringLiteral("两个分类相同, 请重新指定."));
            e.SetTo(TreeRow(3, QStringLiteral("3."), QStringLiteral("文具")));
            SaveShot(&e, "ware_reassign");
            e.OkButton()->click();
        });
        Tool(f, QStringLiteral("归类"))->trigger();
        EXPECT_EQ(driver.Runs, 1);
    }
    EXPECT_EQ(WareValue(QStringLiteral("ClassId"), QStringLiteral("面包")).toInt(), 3);
    EXPECT_EQ(WareValue(QStringLiteral("ClassId"), QStringLiteral("可乐")).toInt(), 2); // sub-category stays
    SelectNode(f, QStringLiteral("文具"));
    EXPECT_EQ(GridNames(f), (QStringList{QStringLiteral("铅笔"), QStringLiteral("面包")}));

    // The unclassified goods can be filed too.
    {
        TReassignDriver driver([](TWareReassignFrm& e) {
            e.SetTo(TreeRow(2, QStringLiteral("1.2."), QStringLiteral("饮料")));
            e.OkButton()->click();
        });
        Tool(f, QStringLiteral("归类"))->trigger();
    }
    EXPECT_EQ(WareValue(QStringLiteral("ClassId"), QStringLiteral("杂物")).toInt(), 2);
}

// The category picker behind the editor's "..." and the reassign fields: it opens on the given
// category; "全部" and "已分类" cannot be taken, "未分类" only where it is offered.
TEST_P(WareListWindow, CategoryPickerTakesRealNodesAndUnclassified)
{
    {
        TWarecataPickFrm pick(2, nullptr);
        pick.show();
        ASSERT_NE(pick.Tree()->Selected(), nullptr);
        EXPECT_EQ(pick.Selected().Name, QStringLiteral("饮料"));
        EXPECT_EQ(NodeNamed(pick.Tree(), QStringLiteral("未分类")), nullptr); // the categories alone
        pick.Tree()->Select(NodeNamed(pick.Tree(), QStringLiteral("文具")));
        pick.OkButton()->click();
        EXPECT_FALSE(pick.isVisible());
        EXPECT_EQ(pick.Selected().Id, 3);
    }
    TWarecataPickFrm pick(0, nullptr, true);
    pick.show();
    EXPECT_EQ(pick.Selected().Code, TreeCode::Nulled);
    for (const QString& name : {QStringLiteral("全部"), QStringLiteral("已分类")}) {
        pick.Tree()->Select(NodeNamed(pick.Tree(), name));
        pick.OkButton()->click();
        EXPECT_TRUE(pick.isVisible()) << name.toStdString();
    }
    pick.Tree()->Select(NodeNamed(pick.Tree(), QStringLiteral("未分类")));
    pick.OkButton()->click();
    EXPECT_FALSE(pick.isVisible());

    // Taken into the editor, "未分类" files the item nowhere.
    RWare ware;
    ware.ClassId = 1;
    ware.CataName = QStringLiteral("食品");
    TWareEditorFrm editor(ware, [](RWare&) { return true; });
    EXPECT_EQ(editor.CataEdit->text(), QStringLiteral("食品"));
    editor.SetCategory(pick.Selected());
    EXPECT_TRUE(editor.CataEdit->text().isEmpty());
    editor.NameBox->setEditText(QStringLiteral("试样"));
    editor.show();
    editor.OkButton()->click();
    EXPECT_EQ(editor.Record().ClassId, 0);
}

// Enter in the name box (an editable drop-down) moves on as in every other editor, so the
// next typing lands in the next field instead of being appended to the name.
TEST_P(WareListWindow, EditorEnterInTheDropDownsMovesToTheNextField)
{
    RWare ware;
    TWareEditorFrm editor(ware, [](RWare&) { return true; });
    editor.show();
    editor.activateWindow();
    QApplication::processEvents();
    auto press = [](int key, const QString& text = QString()) {
        QWidget* w = QApplication::focusWidget();
        ASSERT_NE(w, nullptr);
        QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(w, &e);
    };
    const struct {
        TqdComboBox* box;
        QWidget* next;
    } steps[] = {{editor.NameBox, editor.LookIdEdit}, {editor.PartNoBox, editor.BrandBox}, {editor.UnitBox, editor.InPriceEdit}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.box->objectName().toStdString());
        s.box->setFocus();
        QApplication::processEvents();
        press(0, QStringLiteral("扳"));
        press(Qt::Key_Return);
        QWidget* now = QApplication::focusWidget();
        EXPECT_TRUE(now == s.next || s.next->isAncestorOf(now)) << (now ? now->objectName().toStdString() : "none");
        EXPECT_EQ(s.box->currentText(), QStringLiteral("扳"));
    }
    editor.NameBox->setFocus();
    press(Qt::Key_Return);
    press(0, QStringLiteral("x"));
    EXPECT_EQ(editor.NameBox->currentText(), QStringLiteral("扳")) << "the next typing is not appended to the name";
    EXPECT_EQ(editor.LookIdEdit->text(), QStringLiteral("x"));
}

// 批量修改… of the goods list: only the goods' own typed columns are offered; every chosen row
// is saved, and a value the editor would refuse saves none of them.
TEST_P(WareListWindow, BatchUpdateFromTheGridMenuSavesEveryChosenRowOrNone)
{
    Mall().ShowWareList();
    TWareListFrm* f = OpenFrm<TWareListFrm>();
    ASSERT_NE(f, nullptr);
    TqdDBGrid* g = f->Grid();
    Q_EMIT g->PopupMenuQd()->aboutToShow();
    EXPECT_TRUE(g->ActionBatchUpdate->isVisible());
    QStringList offered;
    for (const TField* field : g->BatchFields())
        offered << field->FieldName();
    for (const char* yes : {"Name", "Unit", "Brand", "InPrice", "Note"})
        EXPECT_TRUE(offered.contains(QString::fromLatin1(yes), Qt::CaseInsensitive)) << yes;
    for (const char* no : {"Id", "CataName", "CataCode", "CostName", "ClassId"})
        EXPECT_FALSE(offered.contains(QString::fromLatin1(no), Qt::CaseInsensitive)) << no;

    auto run = [&](const QString& fieldName, const QString& value) {
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<TBatchUpdateFrm*>(QApplication::activeModalWidget());
            if (!d) {
                ADD_FAILURE() << "the batch update dialog is not open";
                return;
            }
            for (int i = 0; i < g->BatchFields().size(); ++i)
                if (g->BatchFields()[i]->FieldName().compare(fieldName, Qt::CaseInsensitive) == 0)
                    d->Item()->setCurrentIndex(i);
            d->Value()->setText(value);
            d->OkButton()->click();
            if (d->isVisible())
                d->reject();
        });
        g->selectAll();
        g->ActionBatchUpdate->trigger();
    };

    const QStringList before = GridNames(f);
    run(QStringLiteral("Unit"), QStringLiteral("箱"));
    EXPECT_EQ(Database().Scalar(QStringLiteral("select count(*) from ware where Unit='箱'")).toInt(), 4);
    EXPECT_TRUE(prompter.All.isEmpty()) << prompter.Last().toStdString();

    // Prices are numbers: the text is refused before anything changes.
    run(QStringLiteral("InPrice"), QStringLiteral("abc"));
    EXPECT_EQ(prompter.Last(), QStringLiteral("\"abc\" 不是有效的数字."));
    run(QStringLiteral("InPrice"), QStringLiteral("2.5"));
    EXPECT_EQ(Database().Scalar(QStringLiteral("select count(*) from ware where InPrice=2.5")).toInt(), 4);

    // An empty name is refused as the editor refuses it: no row keeps it, on disk or on screen.
    prompter.ClearShown();
    run(QStringLiteral("Name"), QString());
    EXPECT_EQ(prompter.Last(), QStringLiteral("品名必须填写\t"));
    EXPECT_EQ(Database().Scalar(QStringLiteral("select count(*) from ware where Name is null or Name=''")).toInt(), 0);
    EXPECT_EQ(GridNames(f), before);
}
