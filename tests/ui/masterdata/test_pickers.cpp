// The goods picker, the generic picker and the pick controls of the bill headers, driven as
// the operator would, on both engines.
#include "../../bills/BillFixture.h"
#include "MasterWindowFixture.h"
#include "Shots.h"

#include "core/KeyValue.h"
#include "core/QdControls.h"
#include "data/Database.h"
#include "inventory/StockByHouse.h"
#include "masterdata/CodeTree.h"
#include "masterdata/MasterDataWindows.h"
#include "masterdata/PartnerEditors.h"
#include "masterdata/PartnerSet.h"
#include "masterdata/PickWidgets.h"
#include "masterdata/PickerFrm.h"
#include "masterdata/WareEditorFrm.h"
#include "masterdata/WarePickerFrm.h"
#include "masterdata/WareSet.h"
#include "reports/QdDBGrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QTreeView>

#include <algorithm>
#include <functional>

namespace {

// Plays the operator on a shown generic picker instead of its modal run.
class TPickerDriver : public TDialogDriver<TPickerFrm> {
public:
    // The play runs on each generic picker opened through PickerRunner() while the driver lives.
    // TLeftOpen::Hide is passed on unchanged.
    explicit TPickerDriver(TPlay play) : TDialogDriver(PickerRunner(), std::move(play), TLeftOpen::Hide) {}
};

// Sends a single key press, with no release, straight to w, whether or not w has focus. text
// carries the typed character, which the search box appends.
void Press(QWidget* w, int key, const QString& text = QString(), Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(w, &press);
}

// Gives 0 when the current values hold no Id.
int CurrentId(TInfoList* list) { return list->CurrentValues().value(QStringLiteral("Id")).toInt(); }

// The Ids of the rows the goods picker now shows, in order.
QList<int> ShownIds(TWarePickerFrm& picker)
{
    QList<int> ids;
    TDataSet* ds = picker.List().DataSet();
    const int col = picker.List().IdFld->Index();
    for (int r = 0; r < ds->RecordCount(); ++r)
        ids << ds->ValueAt(r, col).toInt();
    std::sort(ids.begin(), ids.end());
    return ids;
}

QString SaveWindowShot(QWidget* w, const QString& name)
{
    // The window as it is sized (SaveShot would shrink it to its size hint).
    w->show();
    // Pending layout and paint events are processed before grab(), so the picture shows the window
    // fully drawn at its current size.
    QApplication::processEvents();
    const QString path = QDir(ShotsDirectory()).filePath(name + QStringLiteral(".png"));
    w->grab().save(path);
    return path;
}

// BillTest supplies the goods 1 to 4 named 货品N with codes W<n>, three warehouses, supplier 1 供应商一
// and employee 1 张三. The cases below rely on these rows.
class PickerTest : public BillTest {
protected:
    void SetUp() override
    {
        BillTest::SetUp();
        // If the base setup already failed fatally, the master data windows are not installed.
        if (HasFatalFailure())
            return;
        InstallMasterDataWindows();
        prompter.DefaultAnswer = false; // an unexpected error box must not open a report window
    }

    void AddNamedWare(int id, const QString& name, const QString& barcode = QString())
    {
        // The code is built as W followed by the Id, so goods 10 gets W10. Every row gets unit 个
        // and CostId 1, and the barcode defaults to an empty string.
        Db().Execute(QStringLiteral("insert into ware(Id, Code, Name, Barcode, Unit, CostId) values (:Id, :Code, :Name, :Barcode, '个', 1)"),
                     {{QStringLiteral("Id"), id},
                      {QStringLiteral("Code"), QStringLiteral("W%1").arg(id)},
                      {QStringLiteral("Name"), name},
                      {QStringLiteral("Barcode"), barcode}});
    }

    // Goods whose names hold the characters a like pattern treats specially, and near misses
    // that a pattern built from the raw text would let in.
    void AddAwkwardGoods()
    {
        // Each awkward name has a near miss. 50% goes with 500, a_b with axb, and O'Brien stands
        // alone. Goods 10 carries goods 5's whole barcode inside its name.
        AddNamedWare(5, QStringLiteral("50%棉布"), QStringLiteral("6901234567890"));
        AddNamedWare(6, QStringLiteral("a_b螺丝"));
        AddNamedWare(7, QStringLiteral("O'Brien扳手"));
        AddNamedWare(8, QStringLiteral("axb螺丝"));
        AddNamedWare(9, QStringLiteral("500棉布"));
        AddNamedWare(10, QStringLiteral("套装6901234567890"));
    }

    void ExpectNoErrorShown()
    {
        // 异常 in any recorded prompt counts as an error box shown during the test.
        for (const auto& s : prompter.All)
            EXPECT_FALSE(s.Text.contains(QStringLiteral("异常"))) << s.Text.toStdString();
    }

    QWidget owner; // a bill window keeps its picker
};

} // namespace

// ---------------------------------------------------------------- goods picker: keyword

TEST_P(PickerTest, ExactBarcodeIsCurrentAmongTheRowsThatContainIt)
{
    AddAwkwardGoods();
    TWarePickerFrm picker(&owner, true);
    const QList<int> all = ShownIds(picker);
    // Ten rows: the four goods from BillTest plus the six added.
    ASSERT_EQ(all.size(), 10);

    // Goods 10 holds the barcode in its name; the exact barcode makes goods 5 current.
    EXPECT_EQ(picker.ResolveKeyword(QStringLiteral("6901234567890")), 1);
    EXPECT_EQ(picker.CurrentWare().Id, 5);
    EXPECT_EQ(ShownIds(picker), (QList<int>{5, 10}));
    EXPECT_EQ(picker.SearchEdit()->text(), QStringLiteral("6901234567890"));

    // Part of a barcode is no barcode: it narrows like any keyword.
    EXPECT_EQ(picker.ResolveKeyword(QStringLiteral("6901234")), 0);
    EXPECT_EQ(ShownIds(picker), (QList<int>{5, 10}));
    EXPECT_EQ(picker.SearchEdit()->text(), QStringLiteral("6901234"));
    EXPECT_EQ(picker.RowCount(), 2);

    // An empty keyword shows all ten rows again and empties the box.
    picker.ResolveKeyword(QString());
    EXPECT_EQ(picker.RowCount(), 10);
    EXPECT_TRUE(picker.SearchEdit()->text().isEmpty());
    ExpectNoErrorShown();
}

TEST_P(PickerTest, KeywordNarrowsLiterallyThroughResolveAndSearchBox)
{
    AddAwkwardGoods();
    TWarePickerFrm picker(&owner, true);
    const QList<int> all = ShownIds(picker);
    // Traces: '%' keeps only 50%棉布 and leaves out 500棉布. '_' keeps a_b and leaves out axb.
    // 'o'brien' matches regardless of case. 'W1' matches code W1 and code W10, which gives {1,
    // 10}.
    const struct {
        const char* keyword;
        QList<int> ids;
    } cases[] = {
        {"%", {5}},
        {"50%", {5}},
        {"_", {6}},
        {"a_b", {6}},
        {"'", {7}},
        {"O'Brien", {7}},
        {"o'brien", {7}},
        {"螺丝", {6, 8}},
        {"W1", {1, 10}},
        {"无此货品", {}},
    };
    for (const auto& c : cases) {
        const QString keyword = QString::fromUtf8(c.keyword);
        picker.ResolveKeyword(keyword);
        EXPECT_EQ(ShownIds(picker), c.ids) << "resolve " << c.keyword;
        EXPECT_EQ(picker.RowCount(), c.ids.size());
        // The same text typed into the search box.
        picker.SearchEdit()->clear();
        EXPECT_EQ(ShownIds(picker), all);
        picker.SearchEdit()->setText(keyword);
        EXPECT_EQ(ShownIds(picker), c.ids) << "typed " << c.keyword;
        picker.SearchEdit()->clear();
    }
    // Typing on narrows further and never lets rows back in.
    picker.SearchEdit()->setText(QStringLiteral("螺"));
    EXPECT_EQ(ShownIds(picker), (QList<int>{6, 8}));
    // The trailing blank is dropped before matching, so 螺丝 still keeps 6 and 8.
    picker.SearchEdit()->setText(QStringLiteral("螺丝 "));
    EXPECT_EQ(ShownIds(picker), (QList<int>{6, 8})) << "surrounding blanks are not searched for";
    // _b螺 occurs only in a_b螺丝, so goods 8 goes.
    picker.SearchEdit()->setText(QStringLiteral("_b螺"));
    EXPECT_EQ(ShownIds(picker), (QList<int>{6}));
    ExpectNoErrorShown();
}

// ---------------------------------------------------------------- goods picker: picking

TEST_P(PickerTest, PickHandsTheRowOverAndClosesOnlyWhenAccepted)
{
    auto* picker = new TWarePickerFrm(&owner, true);
    // QPointer becomes null if the picker is deleted, which shows whether hiding it after an
    // accepted pick destroyed it.
    QPointer<TWarePickerFrm> alive(picker);
    QList<int> picked;
    bool accept = false;
    // The callback's return value decides whether the picker closes. It also checks that the
    // handed-over row carries the name 货品N.
    picker->OnPicked = [&](const RWare& w) {
        picked << w.Id;
        EXPECT_EQ(w.Name, QStringLiteral("货品%1").arg(w.Id));
        return accept;
    };
    picker->ShowPicker();
    ASSERT_TRUE(picker->List().DataSet()->Locate(QStringLiteral("Id"), 3));

    picker->PickButton()->click(); // 选入
    EXPECT_EQ(picked, (QList<int>{3}));
    EXPECT_TRUE(picker->isVisible()) << "a refused row keeps the picker open";

    // Return in the grid hands over the same row as 选入.
    Press(picker->Grid(), Qt::Key_Return);
    EXPECT_EQ(picked, (QList<int>{3, 3}));
    EXPECT_TRUE(picker->isVisible());

    accept = true;
    Q_EMIT picker->Grid()->doubleClicked(picker->Grid()->currentIndex());
    EXPECT_EQ(picked, (QList<int>{3, 3, 3}));
    EXPECT_FALSE(picker->isVisible());
    // Deferred events run before the check, so a delete scheduled on hiding would already have
    // happened.
    QApplication::processEvents();
    EXPECT_FALSE(alive.isNull()) << "the bill window keeps its picker for the next line";

    // Nothing to hand over when the keyword left no rows.
    picker->ShowPicker();
    picker->ResolveKeyword(QStringLiteral("无此货品"));
    EXPECT_EQ(picker->RowCount(), 0);
    EXPECT_EQ(picker->CurrentWare().Id, 0);
    // With no rows, CurrentWare has Id 0, PickCurrent returns false and the callback is not
    // called, so picked keeps 3 entries.
    EXPECT_FALSE(picker->PickCurrent());
    EXPECT_EQ(picked.size(), 3);
    delete picker;
}

TEST_P(PickerTest, KeysMoveBetweenSearchBoxAndGrid)
{
    // false makes the picker the free-standing kind, as the placement case confirms.
    TWarePickerFrm picker(&owner, false);
    picker.ShowPicker();
    QApplication::processEvents();
    TqdEdit* search = picker.SearchEdit();
    TqdDBGrid* grid = picker.Grid();

    search->setFocus();
    search->setText(QStringLiteral("货品"));
    // Enter in the search box selects its text and keeps the focus there.
    Press(search, Qt::Key_Return);
    EXPECT_EQ(search->selectedText(), QStringLiteral("货品")) << "Enter in the search box selects its text";
    EXPECT_EQ(picker.focusWidget(), search);

    Press(search, Qt::Key_Down);
    EXPECT_EQ(picker.focusWidget(), grid);

    // A printable key pressed in the grid moves the focus back to the search box and is appended:
    // 货品 becomes 货品2, which only goods 2 matches.
    Press(grid, Qt::Key_2, QStringLiteral("2"));
    EXPECT_EQ(picker.focusWidget(), search) << "typing in the grid goes on in the search box";
    EXPECT_EQ(search->text(), QStringLiteral("货品2"));
    EXPECT_EQ(ShownIds(picker), (QList<int>{2}));

    grid->setFocus();
    // F3 returns to the search box with its text selected.
    Press(grid, Qt::Key_F3);
    EXPECT_EQ(picker.focusWidget(), search);
    EXPECT_EQ(search->selectedText(), QStringLiteral("货品2"));

    // Control keys in the grid are the grid's own.
    grid->setFocus();
    // Ctrl+C carries the control character \x03 as its text. It stays with the grid and is not
    // typed into the search box.
    Press(grid, Qt::Key_C, QStringLiteral("\x03"), Qt::ControlModifier);
    EXPECT_EQ(picker.focusWidget(), grid);
    EXPECT_EQ(search->text(), QStringLiteral("货品2"));
}

TEST_P(PickerTest, PlacementForABillAndOnItsOwn)
{
    TWarePickerFrm forBill(&owner, true);
    forBill.ShowPicker();
    QApplication::processEvents();
    const QRect screen = forBill.screen()->geometry();
    // A picker for a bill sits with its frame bottom 30 pixels above the screen's bottom edge and
    // its right edge inside the screen.
    EXPECT_EQ(forBill.frameGeometry().top(), screen.top() + screen.height() - forBill.frameGeometry().height() - 30);
    EXPECT_LE(forBill.frameGeometry().right(), screen.right());

    TWarePickerFrm alone(&owner, false);
    alone.ShowPicker();
    // A free-standing picker is 500 high and uses its own title and grid layout.
    EXPECT_EQ(alone.height(), 500);
    EXPECT_EQ(alone.windowTitle(), QStringLiteral("选择一个货品"));
    EXPECT_EQ(alone.Grid()->LayoutId(), 219);
}

// ---------------------------------------------------------------- goods picker: panels and menu

TEST_P(PickerTest, StockPanelShowsEveryWarehouseAndThePurchasePrices)
{
    // Goods 2 is bought at 10 × 10 in warehouse 1 and at 4 × 12.5 in warehouse 3. Goods 3 is
    // bought at 1 × 7 in warehouse 3.
    Buy(D(2024, 1, 2), 1, {{2, 10, 10}});
    Buy(D(2024, 3, 5), 3, {{2, 4, 12.5}});
    Buy(D(2024, 2, 1), 3, {{3, 1, 7}});

    TWarePickerFrm picker(&owner, true);
    EXPECT_FALSE(picker.ShowStockBox()->isChecked()) << "off until the operator ticks it";
    EXPECT_TRUE(picker.StockPanel()->isHidden());
    picker.ShowStockBox()->click();
    // Ticking the box stores the choice under Keys::PickerShowStock.
    EXPECT_TRUE(GetBool(Keys::PickerShowStock, false)) << "the choice is kept for the next picker";
    ASSERT_TRUE(picker.List().DataSet()->Locate(QStringLiteral("Id"), 2));

    TDataSet* stock = picker.Stock()->DataSet();
    // Goods 2 has one stock row for each of the three warehouses, with quantities 10, 0 and 4.
    ASSERT_EQ(stock->RecordCount(), 3) << "every warehouse, with or without stock";
    const int qty = picker.Stock()->StockQtyFld->Index();
    EXPECT_EQ(stock->ValueAt(0, qty).toDouble(), 10);
    EXPECT_EQ(stock->ValueAt(1, qty).toDouble(), 0);
    EXPECT_EQ(stock->ValueAt(2, qty).toDouble(), 4);
    EXPECT_DOUBLE_EQ(picker.StockGrid()->FooterSum(QStringLiteral("StockQty")), 14);
    // StockFund 150 is 10 × 10 + 4 × 12.5. The average price 11.25 is (10 + 12.5) / 2, the plain
    // mean of the two prices. The last price is 12.5, taken from the purchase of 2024-03-05.
    EXPECT_DOUBLE_EQ(picker.StockGrid()->FooterSum(QStringLiteral("StockFund")), 150);
    EXPECT_EQ(picker.PriceLabel(0)->text(), QStringLiteral("最低进价 10.0000"));
    EXPECT_EQ(picker.PriceLabel(1)->text(), QStringLiteral("最高进价 12.5000"));
    EXPECT_EQ(picker.PriceLabel(2)->text(), QStringLiteral("最后进价 12.5000"));
    EXPECT_EQ(picker.PriceLabel(3)->text(), QStringLiteral("平均进价 11.2500"));

    // Another row: the panel follows.
    ASSERT_TRUE(picker.List().DataSet()->Locate(QStringLiteral("Id"), 3));
    // Goods 3 has only its single purchase of 1 at 7.
    EXPECT_DOUBLE_EQ(picker.StockGrid()->FooterSum(QStringLiteral("StockQty")), 1);
    EXPECT_EQ(picker.PriceLabel(2)->text(), QStringLiteral("最后进价 7.0000"));
    ASSERT_TRUE(picker.List().DataSet()->Locate(QStringLiteral("Id"), 4));
    EXPECT_DOUBLE_EQ(picker.StockGrid()->FooterSum(QStringLiteral("StockQty")), 0);
    EXPECT_EQ(picker.PriceLabel(0)->text(), QStringLiteral("最低进价 0.0000")) << "never bought";

    // Narrowed to nothing: no stock rows, zero prices.
    picker.SearchEdit()->setText(QStringLiteral("无此货品"));
    EXPECT_EQ(stock->RecordCount(), 0);
    EXPECT_EQ(picker.PriceLabel(3)->text(), QStringLiteral("平均进价 0.0000"));

    // The next picker opens with the panel, and without the cost columns for an operator
    // lacking the cost-price right.
    LoginAs(QStringLiteral("li"), QStringLiteral(",1,"));
    TWarePickerFrm next(&owner, true);
    EXPECT_TRUE(next.ShowStockBox()->isChecked());
    EXPECT_FALSE(next.StockPanel()->isHidden());
    ASSERT_TRUE(next.List().DataSet()->Locate(QStringLiteral("Id"), 2));
    EXPECT_DOUBLE_EQ(next.StockGrid()->FooterSum(QStringLiteral("StockQty")), 14);
    for (const QString& field : {QStringLiteral("AvgPrice"), QStringLiteral("StockFund")}) {
        const TqdColumn* c = next.StockGrid()->FindColumn(field);
        EXPECT_TRUE(c == nullptr || !c->Visible()) << field.toStdString();
    }
    EXPECT_TRUE(picker.StockGrid()->FindColumn(QStringLiteral("AvgPrice"))->Visible()) << "the first operator may see costs";
    ExpectNoErrorShown();
}

TEST_P(PickerTest, CategoryTreeNarrowsOnlyWhileShown)
{
    Db().Execute(QStringLiteral("insert into wareclass(Id, Code, Name, SlfId, PrtId) values (1, '1.', '五金', 1, 0)"));
    Db().Execute(QStringLiteral("insert into wareclass(Id, Code, Name, SlfId, PrtId) values (2, '1.2.', '螺丝', 2, 1)"));
    Db().Execute(QStringLiteral("insert into wareclass(Id, Code, Name, SlfId, PrtId) values (3, '3.', '布料', 3, 0)"));
    // Goods 2 and 3 go to 1.2. under 五金, goods 4 to 布料, and goods 1 keeps no category.
    Db().Execute(QStringLiteral("update ware set ClassId=2 where Id in (2, 3)"));
    Db().Execute(QStringLiteral("update ware set ClassId=3 where Id=4"));

    TWarePickerFrm picker(&owner, true);
    EXPECT_TRUE(picker.CataView()->isHidden());
    picker.ShowTreeBox()->click();
    EXPECT_FALSE(picker.CataView()->isHidden());
    EXPECT_TRUE(GetBool(Keys::PickerShowTree, false));
    EXPECT_EQ(picker.RowCount(), 4) << "全部 is selected first";

    // Selecting in the tree alone is not enough. The view's current index is also set so that the
    // picker narrows as it does on a click.
    auto select = [&](const QString& code) {
        ASSERT_TRUE(picker.CataTree()->SelectByCode(code));
        auto* model = static_cast<TCodeTreeModel*>(picker.CataView()->model());
        picker.CataView()->setCurrentIndex(model->IndexOf(picker.CataTree()->Selected()));
    };
    select(QStringLiteral("1."));
    // 1. takes in its sub-category 1.2., so goods 2 and 3 are shown.
    EXPECT_EQ(ShownIds(picker), (QList<int>{2, 3})) << "a category with its sub-categories";
    select(TreeCode::Nulled);
    // TreeCode::Nulled selects the goods without a category, which is only goods 1.
    EXPECT_EQ(ShownIds(picker), (QList<int>{1}));
    select(QStringLiteral("3."));
    EXPECT_EQ(ShownIds(picker), (QList<int>{4}));
    // The keyword narrows within the category.
    picker.SearchEdit()->setText(QStringLiteral("货品2"));
    // 货品2 lies outside category 3., so nothing is left.
    EXPECT_EQ(ShownIds(picker), QList<int>{});
    picker.SearchEdit()->clear();

    // Hidden, the tree narrows nothing; shown again, its selection applies again.
    picker.ShowTreeBox()->click();
    EXPECT_FALSE(GetBool(Keys::PickerShowTree, true));
    // Hiding the tree stores false and lifts its narrowing, so all four goods are shown.
    EXPECT_EQ(picker.RowCount(), 4);
    picker.SetTreeShown(true);
    EXPECT_TRUE(picker.ShowTreeBox()->isChecked());
    // SetTreeShown(true) ticks the box and applies the kept selection 3. again.
    EXPECT_EQ(ShownIds(picker), (QList<int>{4}));
}

TEST_P(PickerTest, OtherMenuEditsAndAddsGoods)
{
    TWarePickerFrm picker(&owner, true);
    QStringList items;
    for (QAction* a : picker.OtherMenu()->actions())
        items << a->text();
    EXPECT_EQ(items, (QStringList{QStringLiteral("库存信息"), QStringLiteral("修改货品资料"), QStringLiteral("新增货品")}));
    EXPECT_EQ(picker.OtherButton()->text(), QStringLiteral("其它 ▼"));

    ASSERT_TRUE(picker.List().DataSet()->Locate(QStringLiteral("Id"), 2));
    {
        TEditorDriver driver([](TADlgFrm& f) {
            auto* e = qobject_cast<TWareEditorFrm*>(&f);
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(f.windowTitle(), QStringLiteral("货品2"));
            e->NameBox->setEditText(QStringLiteral("货品二号"));
            f.OkButton()->click();
        });
        // Action 1 is 修改货品资料, and it opens the editor on the current goods 2.
        picker.OtherMenu()->actions().at(1)->trigger();
        EXPECT_EQ(driver.Runs, 1);
    }
    EXPECT_EQ(Db().Scalar(QStringLiteral("select Name from ware where Id=2")).toString(), QStringLiteral("货品二号"));
    EXPECT_EQ(picker.CurrentWare().Name, QStringLiteral("货品二号")) << "the row shows the saved values";

    {
        TEditorDriver driver([](TADlgFrm& f) {
            auto* e = qobject_cast<TWareEditorFrm*>(&f);
            ASSERT_NE(e, nullptr);
            e->NameBox->setEditText(QStringLiteral("新货"));
            e->CostBox->setCurrentIndex(0);
            f.OkButton()->click();
        });
        // Action 2 is 新增货品. Saving it adds a fifth row and makes the new goods current.
        picker.OtherMenu()->actions().at(2)->trigger();
        EXPECT_EQ(driver.Runs, 1);
    }
    EXPECT_EQ(picker.RowCount(), 5);
    EXPECT_EQ(picker.CurrentWare().Name, QStringLiteral("新货"));

    // Without the goods right the editor never opens.
    LoginAs(QStringLiteral("li"), QStringLiteral(",1,"));
    {
        TEditorDriver driver([](TADlgFrm& f) { f.reject(); });
        picker.OtherMenu()->actions().at(2)->trigger();
        EXPECT_EQ(driver.Runs, 0);
    }
    EXPECT_EQ(prompter.Last(), QStringLiteral("对不起,您没有该功能的操作权限,请与管理员联系(14)."));
}

TEST_P(PickerTest, GoodsPickerPicture)
{
    Db().Execute(QStringLiteral("insert into wareclass(Id, Code, Name, SlfId, PrtId) values (1, '1.', '五金', 1, 0)"));
    Db().Execute(QStringLiteral("insert into wareclass(Id, Code, Name, SlfId, PrtId) values (2, '1.2.', '螺丝', 2, 1)"));
    Db().Execute(QStringLiteral("update ware set ClassId=2, PartNo='M3x10', Brand='东明', Barcode='6901234567890' where Id in (2, 3)"));
    Buy(D(2024, 1, 2), 1, {{2, 10, 10}});
    Buy(D(2024, 3, 5), 3, {{2, 4, 12.5}});
    // A free-standing picker with both panels shown, so the picture shows the tree, the grid and
    // the stock area.
    TWarePickerFrm picker(&owner, false);
    picker.SetTreeShown(true);
    picker.SetStockShown(true);
    picker.ShowPicker();
    ASSERT_TRUE(picker.List().DataSet()->Locate(QStringLiteral("Id"), 2));
    const QString path = SaveWindowShot(&picker, QStringLiteral("ware_picker"));
    EXPECT_TRUE(QFile::exists(path));
}

// ---------------------------------------------------------------- generic picker

TEST_P(PickerTest, GenericPickerNarrowsAddsAndPicks)
{
    Db().Execute(QStringLiteral("insert into supplier(Id, Name, Tel, Fax) values (2, '宏达贸易', '0571-1111', '0571-8888')"));
    Db().Execute(QStringLiteral("insert into supplier(Id, Name, Tel) values (3, '光明文具', '021-2222')"));
    TSupplierList list;
    QList<int> picked;
    bool accept = false;
    list.OnPick = [&](const RSupplier& s) {
        picked << s.Id;
        return accept;
    };
    TPickerFrm picker(&list);
    picker.show();
    EXPECT_EQ(picker.windowTitle(), QStringLiteral("选择"));
    EXPECT_EQ(picker.Grid()->LayoutId(), 105);
    // Three rows: BillTest's supplier 1 and the two inserted here.
    EXPECT_EQ(picker.Grid()->model()->rowCount(), 3);

    picker.SearchEdit()->setText(QStringLiteral("8888"));
    // 8888 appears only in supplier 2's fax, so the quick filter searches that column too.
    EXPECT_EQ(picker.Grid()->model()->rowCount(), 1) << "the quick filter looks at the fax number too";
    EXPECT_EQ(CurrentId(&list), 2);
    picker.OkButton()->click();
    EXPECT_EQ(picked, (QList<int>{2}));
    EXPECT_TRUE(picker.isVisible()) << "the callback refused";
    accept = true;
    // With accept now true, Return in the grid hands supplier 2 over, and the dialog ends
    // Accepted.
    Press(picker.Grid(), Qt::Key_Return);
    EXPECT_EQ(picked, (QList<int>{2, 2}));
    EXPECT_EQ(picker.result(), QDialog::Accepted);
    EXPECT_FALSE(picker.isVisible());

    // "新增" adds through the editor; the new row becomes the current one.
    picker.show();
    // The filter is cleared so that the new supplier is counted among all rows, which makes four.
    picker.SearchEdit()->clear();
    {
        TEditorDriver driver([](TADlgFrm& f) {
            f.findChild<TqdEdit*>(QStringLiteral("NameEdit"))->setText(QStringLiteral("新供应商"));
            f.OkButton()->click();
        });
        picker.AddButton()->click();
        EXPECT_EQ(driver.Runs, 1);
    }
    EXPECT_EQ(picker.Grid()->model()->rowCount(), 4);
    EXPECT_EQ(list.CurrentValues().value(QStringLiteral("Name")).toString(), QStringLiteral("新供应商"));

    // The "设置 ▼" menu starts with 增加 and 修改.
    const QList<QAction*> actions = picker.Grid()->PopupMenuQd()->actions();
    ASSERT_GE(actions.size(), 2);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("增加"));
    EXPECT_EQ(actions[1]->text(), QStringLiteral("修改"));
    EXPECT_EQ(picker.MenuButton()->text(), QStringLiteral("设置 ▼"));

    picker.resize(640, 420);
    SaveShot(&picker, QStringLiteral("generic_picker"));
}

// ---------------------------------------------------------------- record drop-down

TEST(PickControlKinds, OnlyKindsWithAListHaveTheDotsButton)
{
    const struct {
        TChoiceKind kind;
        bool dots;
    } cases[] = {
        {TChoiceKind::House, true},     {TChoiceKind::Employee, true}, {TChoiceKind::Supplier, true},
        {TChoiceKind::Client, true},    {TChoiceKind::BuyType, false}, {TChoiceKind::SaleType, false},
        {TChoiceKind::Formula, false},  {TChoiceKind::Bank, true},     {TChoiceKind::Bizhong, true},
        {TChoiceKind::OutlayItem, true},
    };
    // Only BuyType, SaleType and Formula hide the dots button. Every kind keeps the button out of
    // the focus chain.
    for (const auto& c : cases) {
        TqdRecordCombo combo(c.kind);
        EXPECT_EQ(!combo.PickButton()->isHidden(), c.dots) << int(c.kind);
        EXPECT_EQ(combo.PickButton()->focusPolicy(), Qt::NoFocus) << "Enter and Tab go on to the next field";
    }
}

// Built on DbTest rather than BillTest, so no warehouses exist.
class PickControlsEmpty : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        prompter.DefaultAnswer = false;
    }
};

TEST_P(PickControlsEmpty, AllWithoutWarehousesSelectsAll)
{
    TqdRecordCombo combo(TChoiceKind::House);
    int changes = 0;
    combo.OnChanged = [&] { ++changes; };
    // With no warehouses, Fill(true) leaves only (全部), whose Id is -1, not null. Filling does not
    // fire OnChanged.
    combo.Fill(true);
    ASSERT_EQ(combo.Count(), 1);
    EXPECT_EQ(combo.Combo()->count(), 1);
    EXPECT_EQ(combo.Combo()->currentText(), QStringLiteral("(全部)"));
    EXPECT_EQ(combo.Selected().Id, -1);
    EXPECT_EQ(combo.SelectedId().toInt(), -1);
    EXPECT_FALSE(combo.SelectedId().isNull()) << "(全部) is a selection";
    EXPECT_EQ(changes, 0) << "filling is the program's doing, not the operator's";

    // Without "(全部)" an empty drop-down selects nothing.
    combo.Fill(false);
    EXPECT_EQ(combo.Count(), 0);
    EXPECT_TRUE(combo.SelectedId().isNull());
    EXPECT_EQ(combo.Selected().Id, -1);
    EXPECT_EQ(combo.Combo()->currentIndex(), -1);
}
INSTANTIATE_DB_TEST(PickControlsEmpty);

TEST_P(PickerTest, RecordComboFollowsTheOperatorAndTheProgram)
{
    TqdRecordCombo combo(TChoiceKind::House);
    int changes = 0;
    combo.OnChanged = [&] { ++changes; };
    combo.Fill(true);
    // Three warehouses plus (全部), which is placed last at index 3. The first warehouse, Id 1, is
    // selected.
    EXPECT_EQ(combo.Combo()->count(), 4);
    EXPECT_EQ(combo.Combo()->itemText(3), QStringLiteral("(全部)"));
    EXPECT_EQ(combo.SelectedId().toInt(), 1) << "with (全部) the first item is selected";

    EXPECT_TRUE(combo.SelectById(3));
    EXPECT_EQ(combo.Combo()->currentText(), QStringLiteral("仓库3"));
    EXPECT_EQ(combo.SelectedRecord<RHouse>().Name, QStringLiteral("仓库3"));
    // An Id that is not listed returns false and also clears the current selection.
    EXPECT_FALSE(combo.SelectById(99));
    EXPECT_TRUE(combo.SelectedId().isNull()) << "an absent Id selects nothing";
    combo.SelectId(2);
    EXPECT_EQ(combo.SelectedName(), QStringLiteral("仓库2"));
    combo.SelectId(QVariant());
    EXPECT_EQ(combo.Combo()->currentIndex(), -1);
    EXPECT_EQ(changes, 0) << "what the program selects fires nothing";

    // The operator's choice, and Delete clearing it, fire.
    combo.Combo()->setCurrentIndex(1);
    EXPECT_EQ(combo.SelectedId().toInt(), 2);
    EXPECT_EQ(changes, 1);
    // Delete in the combo clears the selection and fires a second change.
    Press(combo.Combo(), Qt::Key_Delete);
    EXPECT_TRUE(combo.SelectedId().isNull());
    EXPECT_EQ(changes, 2);

    // Read-only disables both the combo and the dots button.
    combo.SetReadOnly(true);
    EXPECT_FALSE(combo.Combo()->isEnabled());
    EXPECT_FALSE(combo.PickButton()->isEnabled());
    combo.Clear();
    EXPECT_EQ(combo.Combo()->count(), 0);
    EXPECT_EQ(combo.Count(), 0);
}

TEST_P(PickerTest, PickingAnUnlistedEmployeeAddsIt)
{
    TqdRecordCombo combo(TChoiceKind::Employee);
    combo.Fill();
    // After Fill(), only employee 1, 张三, is listed.
    ASSERT_EQ(combo.Count(), 1);
    combo.SelectById(1);
    int changes = 0;
    combo.OnChanged = [&] { ++changes; };

    // Another workstation added 李四 after the drop-down was filled.
    Db().Execute(QStringLiteral("insert into employee(Id, Name) values (7, '李四')"));
    {
        TPickerDriver driver([](TPickerFrm& p) {
            EXPECT_EQ(p.windowTitle(), QStringLiteral("选择"));
            EXPECT_EQ(p.Grid()->LayoutId(), 214);
            EXPECT_EQ(CurrentId(p.List()), 1) << "starts on the selected employee";
            // LocateId finds 李四 because the picker reads the table afresh, not the combo's earlier
            // list.
            ASSERT_TRUE(p.LocateId(7));
            p.OkButton()->click();
        });
        combo.PickButton()->click();
        EXPECT_EQ(driver.Runs, 1);
    }
    // The picked employee is appended to the combo, selected, and announced with one change.
    EXPECT_EQ(combo.Count(), 2);
    EXPECT_EQ(combo.Combo()->count(), 2);
    EXPECT_EQ(combo.SelectedId().toInt(), 7);
    EXPECT_EQ(combo.Combo()->currentText(), QStringLiteral("李四"));
    EXPECT_EQ(changes, 1);

    // Picking one already listed selects it without adding.
    {
        TPickerDriver driver([](TPickerFrm& p) {
            ASSERT_TRUE(p.LocateId(1));
            p.OkButton()->click();
        });
        // PickMore returns true for an accepted pick. 张三 is already listed, so the count stays 2.
        EXPECT_TRUE(combo.PickMore());
    }
    EXPECT_EQ(combo.Count(), 2);
    EXPECT_EQ(combo.Combo()->currentText(), QStringLiteral("张三"));
    EXPECT_EQ(changes, 2);

    // One added through the picker's "新增" is taken the same way.
    {
        TEditorDriver editor([](TADlgFrm& f) {
            f.findChild<TqdEdit*>(QStringLiteral("NameEdit"))->setText(QStringLiteral("王五"));
            f.OkButton()->click();
        });
        // The picker's 新增 opens the editor driven above. The saved employee becomes the current
        // row, and 确定 then picks it.
        TPickerDriver driver([](TPickerFrm& p) {
            p.AddButton()->click();
            p.OkButton()->click();
        });
        EXPECT_TRUE(combo.PickMore());
        EXPECT_EQ(editor.Runs, 1);
    }
    EXPECT_EQ(combo.Count(), 3);
    EXPECT_EQ(combo.SelectedName(), QStringLiteral("王五"));
    EXPECT_EQ(combo.SelectedId().toInt(), Db().Scalar(QStringLiteral("select Id from employee where Name='王五'")).toInt());

    // Cancelled: nothing changes.
    {
        TPickerDriver driver([](TPickerFrm& p) { p.CancelButton()->click(); });
        // A cancelled picker makes PickMore return false, and the selection and the change count
        // stay as they were.
        EXPECT_FALSE(combo.PickMore());
    }
    EXPECT_EQ(combo.SelectedName(), QStringLiteral("王五"));
    EXPECT_EQ(changes, 3);
}

// ---------------------------------------------------------------- record edit

TEST_P(PickerTest, RecordEditTakesPickedPartnersAndGoodsWithAnEvent)
{
    Db().Execute(QStringLiteral("insert into supplier(Id, Name) values (2, '供应商二')"));
    TqdRecordEdit box(THolderKind::Supplier);
    int changes = 0;
    box.OnChanged = [&] { ++changes; };
    EXPECT_TRUE(box.IsEmpty());
    EXPECT_TRUE(box.Id().isNull());
    // The box is read-only for typing, so its record changes only through the picker or Delete.
    EXPECT_TRUE(box.Edit()->isReadOnly());

    RSupplier held;
    ASSERT_TRUE(TSupplierSet::FindSupplier(1, held));
    box.SetRecord(held);
    EXPECT_EQ(box.Edit()->text(), QStringLiteral("供应商一"));
    // SetRecord fills the box without firing OnChanged.
    EXPECT_EQ(changes, 0) << "loading a bill is no change";
    {
        TPickerDriver driver([](TPickerFrm& p) {
            EXPECT_EQ(p.Grid()->LayoutId(), 105);
            EXPECT_EQ(CurrentId(p.List()), 1) << "a supplier picker starts on the held supplier";
            ASSERT_TRUE(p.LocateId(2));
            p.OkButton()->click();
        });
        box.PickButton()->click();
        EXPECT_EQ(driver.Runs, 1);
    }
    // The picked supplier replaces the held one, and its name is shown in the box.
    EXPECT_EQ(box.Id().toInt(), 2);
    EXPECT_EQ(box.Record<RSupplier>().Name, QStringLiteral("供应商二"));
    EXPECT_EQ(box.Edit()->text(), QStringLiteral("供应商二"));
    EXPECT_EQ(changes, 1);

    // Delete empties the box and tells the owner; read-only boxes stay as they are.
    box.SetReadOnly(true);
    Press(box.Edit(), Qt::Key_Delete);
    // While the box is read-only, Delete leaves the held supplier in place.
    EXPECT_EQ(box.Id().toInt(), 2);
    box.SetReadOnly(false);
    Press(box.Edit(), Qt::Key_Delete);
    EXPECT_TRUE(box.IsEmpty());
    EXPECT_TRUE(box.Edit()->text().isEmpty());
    EXPECT_EQ(changes, 2);

    // Goods: the picker starts at its first row; the owner hears of the goods item too.
    TqdRecordEdit ware(THolderKind::Ware);
    // SetValues holds goods 3 by Id and Name only.
    ware.SetValues({{QStringLiteral("Id"), 3}, {QStringLiteral("Name"), QStringLiteral("货品3")}});
    QList<int> picked;
    int wareChanges = 0;
    ware.OnChanged = [&] { ++wareChanges; };
    ware.OnWarePicked = [&](const RWare& w) {
        // OnChanged fires before OnWarePicked, so wareChanges is already 1 inside this callback.
        EXPECT_EQ(wareChanges, 1) << "the change event comes first";
        picked << w.Id;
    };
    {
        TPickerDriver driver([](TPickerFrm& p) {
            EXPECT_EQ(p.Grid()->LayoutId(), 219);
            // Unlike the supplier picker, the goods picker starts at row 0, not on the held goods.
            EXPECT_EQ(p.List()->Set()->DataSet()->RecNo(), 0);
            ASSERT_TRUE(p.LocateId(4));
            p.OkButton()->click();
        });
        EXPECT_TRUE(ware.PickMore());
    }
    EXPECT_EQ(picked, QList<int>{4});
    // The record now carries the code W4, which SetValues never set, so the picked row fills the
    // whole record.
    EXPECT_EQ(ware.Record<RWare>().Code, QStringLiteral("W4"));
}

TEST_P(PickerTest, RecordEditTakesCategoriesAndDistrictsQuietly)
{
    Db().Execute(QStringLiteral("insert into wareclass(Id, Code, Name, SlfId, PrtId) values (1, '1.', '五金', 1, 0)"));
    Db().Execute(QStringLiteral("insert into wareclass(Id, Code, Name, SlfId, PrtId) values (2, '1.2.', '螺丝', 2, 1)"));
    Db().Execute(QStringLiteral("insert into districts(Id, Code, Name, SlfId, PrtId) values (1, '1.', '华东', 1, 0)"));
    Db().Execute(QStringLiteral("insert into districts(Id, Code, Name, SlfId, PrtId) values (2, '1.2.', '杭州', 2, 1)"));

    TqdRecordEdit cata(THolderKind::WareCata);
    int changes = 0;
    cata.OnChanged = [&] { ++changes; };
    cata.SetValues(TreeRow(2, QStringLiteral("1.2."), QStringLiteral("螺丝")).Values());
    // The category picker's hook is swapped for a lambda and restored after PickMore, so later
    // tests get the hook as it was. Returning true stands for an accepted pick.
    const auto savedCata = CataPickerRunner();
    int cataRuns = 0;
    CataPickerRunner() = [&](TWarecataPickFrm& p) {
        ++cataRuns;
        EXPECT_EQ(p.Selected().Id, 2) << "opens on the held category";
        EXPECT_TRUE(p.Tree()->SelectById(1));
        return true;
    };
    EXPECT_TRUE(cata.PickMore());
    CataPickerRunner() = savedCata;
    EXPECT_EQ(cataRuns, 1);
    EXPECT_EQ(cata.Id().toInt(), 1);
    EXPECT_EQ(cata.Edit()->text(), QStringLiteral("五金"));

    TqdRecordEdit dist(THolderKind::District);
    dist.OnChanged = [&] { ++changes; };
    dist.SetValues(TreeRow(2, QStringLiteral("1.2."), QStringLiteral("杭州")).Values());
    const auto savedDist = DistPickerRunner();
    // The district hook presses 确定 and reports whether the dialog was accepted.
    DistPickerRunner() = [](TDistPickerFrm& p) {
        EXPECT_EQ(p.Tree()->SelectedRow().Id, 2) << "opens on the held district";
        EXPECT_TRUE(p.SelectCode(QStringLiteral("1.")));
        p.OkButton()->click();
        return p.result() == QDialog::Accepted;
    };
    EXPECT_TRUE(dist.PickMore());
    DistPickerRunner() = savedDist;
    EXPECT_EQ(dist.Record<RDistrict>().Code, QStringLiteral("1."));
    EXPECT_EQ(dist.Edit()->text(), QStringLiteral("华东"));
    // Neither kind fires OnChanged, so both boxes together leave changes at 0.
    EXPECT_EQ(changes, 0) << "categories and districts are taken without a change event";
}

TEST_P(PickerTest, PickControlsInABillHeaderPicture)
{
    QWidget header;
    auto* form = new QFormLayout(&header);
    // Every control is parented to header and is deleted with it.
    auto* supplier = new TqdRecordEdit(THolderKind::Supplier, &header);
    RSupplier s;
    ASSERT_TRUE(TSupplierSet::FindSupplier(1, s));
    supplier->SetRecord(s);
    auto* house = new TqdRecordCombo(TChoiceKind::House, &header);
    house->Fill();
    house->SelectById(1);
    auto* type = new TqdRecordCombo(TChoiceKind::BuyType, &header);
    type->Fill();
    type->SelectById(1);
    auto* man = new TqdRecordCombo(TChoiceKind::Employee, &header);
    man->Fill();
    form->addRow(QStringLiteral("供货商"), supplier);
    form->addRow(QStringLiteral("仓库"), house);
    form->addRow(QStringLiteral("类型"), type);
    form->addRow(QStringLiteral("经手人"), man);
    header.resize(320, 10);
    SaveShot(&header, QStringLiteral("pick_controls"));
    // The dots button matches the combo's height within the form row.
    EXPECT_EQ(house->PickButton()->height(), house->Combo()->height());
}

// Registers every PickerTest case once for each database engine.
INSTANTIATE_DB_TEST(PickerTest);
