/*
 * A goods picker window: a search box filters the whole goods list on the client, an optional
 * category tree narrows it further, and an optional stock panel shows the current item's stock per
 * warehouse and its price figures. Typing reaches the list through SearchChanged and tree
 * selection reaches it through CataSelected. Row changes in the list's data set reach the stock
 * panel through RowChanged and RefreshStock, which skips reloading while the current Id matches
 * m_stockWareId. Enter, a double click or 选入 hands the current item to OnPicked, and the window
 * closes only when that callback accepts it. The two check boxes are saved as settings and
 * restored when the window is built.
 */
#include "WarePickerFrm.h"

#include "core/AppInfo.h"
#include "core/ErrorDisplay.h"
#include "core/KeyValue.h"
#include "core/Mall.h"
#include "core/QdControls.h"
#include "data/Database.h"
#include "inventory/StockByHouse.h"
#include "masterdata/CodeTree.h"
#include "masterdata/MasterConsts.h"
#include "masterdata/WareSet.h"
#include "reports/QdDBGrid.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

bool IsEnterKey(const QKeyEvent* k) { return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter; }

// A key that types a character (no Ctrl or Alt held).
bool TypesCharacter(const QKeyEvent* k)
{
    // Only a single printable character counts, and Shift is allowed. Arrows, Tab and the like
    // have no such text, so they stay with the grid.
    const QString t = k->text();
    return t.size() == 1 && t[0].isPrint() && !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
}

// A setting that may be missing (or unreadable) reads as off.
bool ReadFlag(int key)
{
    // on starts false, so a read that fails inside RunGuarded leaves the flag off.
    bool on = false;
    RunGuarded([&on, key] { on = GetBool(key, false); });
    return on;
}

// The bill picker is shorter than a standalone one; ShowPicker puts it at the bottom of the
// screen.
constexpr int kBillHeight = 340;
constexpr int kOwnHeight = 500;

} // namespace

TWarePickerFrm::TWarePickerFrm(QWidget* owner, bool forBill)
    : TaFrm(QStringLiteral("WarePickerFrm"), owner), m_forBill(forBill)
{
    // A bill window keeps its picker between uses.
    setAttribute(Qt::WA_DeleteOnClose, owner == nullptr);
    setWindowTitle(QStringLiteral("选择一个货品"));

    m_list = new TWareList(this);
    m_tree = new TWarecataTree(this);
    m_stock = new TStockByHouse(this);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(6, 6, 6, 4);
    outer->setSpacing(4);

    // 搜索 [text] 选入 其它 ▼   □显示货品类别 □显示库存信息      关闭
    auto* top = new QHBoxLayout;
    top->setSpacing(6);
    top->addWidget(new QLabel(QStringLiteral("搜索(F3)"), this));
    m_search = new TqdEdit(this);
    m_search->setObjectName(QStringLiteral("SearchEdit"));
    m_search->TabOnEnter = false; // Enter selects the text instead
    m_search->setPlaceholderText(QStringLiteral("货号、名称、助查码、规格或条形码"));
    m_search->setMinimumWidth(250);
    top->addWidget(m_search, 2);
    m_pick = new QPushButton(QStringLiteral("选入"), this);
    m_pick->setObjectName(QStringLiteral("PickButton"));
    m_other = new QPushButton(QStringLiteral("其它 ▼"), this);
    m_other->setObjectName(QStringLiteral("OtherButton"));
    m_otherMenu = new QMenu(m_other);
    top->addWidget(m_pick);
    top->addWidget(m_other);
    top->addSpacing(12);
    m_showTree = new QCheckBox(QStringLiteral("显示货品类别"), this);
    m_showTree->setObjectName(QStringLiteral("ShowTreeBox"));
    m_showStock = new QCheckBox(QStringLiteral("显示库存信息"), this);
    m_showStock->setObjectName(QStringLiteral("ShowStockBox"));
    top->addWidget(m_showTree);
    top->addWidget(m_showStock);
    top->addStretch(1);
    auto* closeButton = new QPushButton(QStringLiteral("关闭"), this);
    closeButton->setObjectName(QStringLiteral("CloseButton"));
    top->addWidget(closeButton);
    // Tab focus only: a click on these buttons leaves keyboard focus in the grid or the search
    // box.
    for (QPushButton* b : {m_pick, m_other, closeButton})
        b->setFocusPolicy(Qt::TabFocus);
    outer->addLayout(top);

    auto* split = new QSplitter(Qt::Horizontal, this);
    split->setChildrenCollapsible(false);

    // The tree is loaded before the model is built. The view is expanded and its current node set
    // only after it has the model.
    m_tree->LoadFromDatabase(TCodeTree::TLoad::Browse);
    m_treeModel = new TCodeTreeModel(m_tree, this);
    m_treeView = new QTreeView(split);
    m_treeView->setObjectName(QStringLiteral("CataTree"));
    m_treeView->setModel(m_treeModel);
    m_treeView->header()->hide();
    m_treeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_treeView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_treeView->setMinimumWidth(140);
    m_treeView->expandAll();
    // This runs before the currentChanged connection below, so it narrows nothing yet; narrowing
    // is applied further down, and only when the tree is shown.
    if (m_tree->Selected())
        m_treeView->setCurrentIndex(m_treeModel->IndexOf(m_tree->Selected()));

    m_grid = new TqdDBGrid(split);
    m_grid->setObjectName(QStringLiteral("WareGrid"));

    m_stockPanel = new QWidget(split);
    m_stockPanel->setObjectName(QStringLiteral("StockPanel"));
    auto* stockLayout = new QVBoxLayout(m_stockPanel);
    stockLayout->setContentsMargins(0, 0, 0, 0);
    stockLayout->setSpacing(4);
    m_stockGrid = new TqdDBGrid(m_stockPanel);
    m_stockGrid->setObjectName(QStringLiteral("StockGrid"));
    stockLayout->addWidget(m_stockGrid, 1);
    auto* prices = new QGridLayout;
    prices->setContentsMargins(4, 0, 4, 2);
    prices->setHorizontalSpacing(16);
    prices->setVerticalSpacing(2);
    // The four price labels sit in a 2×2 grid, with row i/2 and column i%2; for example, i=3 goes
    // to row 1, column 1. RefreshStock fills them from PriceStats.
    for (int i = 0; i < 4; ++i) {
        m_priceLabels[i] = new QLabel(m_stockPanel);
        m_priceLabels[i]->setObjectName(QStringLiteral("PriceLabel%1").arg(i));
        m_priceLabels[i]->setTextInteractionFlags(Qt::TextSelectableByMouse);
        prices->addWidget(m_priceLabels[i], i / 2, i % 2);
    }
    stockLayout->addLayout(prices);

    split->addWidget(m_treeView);
    split->addWidget(m_grid);
    split->addWidget(m_stockPanel);
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);
    split->setStretchFactor(2, 0);
    // The tree and stock panel have stretch 0, so extra width goes to the goods grid.
    split->setSizes({150, 520, 300});
    outer->addWidget(split, 1);

    auto* status = new QHBoxLayout;
    status->setContentsMargins(2, 0, 2, 0);
    auto* hint = new QLabel(QStringLiteral("回车或双击选入; 在表格中直接打字即可搜索; F3 回到搜索框"), this);
    hint->setForegroundRole(QPalette::PlaceholderText);
    m_count = new QLabel(this);
    status->addWidget(hint, 1);
    status->addWidget(m_count);
    outer->addLayout(status);

    // The goods: all of them, narrowed on the client.
    m_list->OpenAll();
    m_grid->SetDataSet(m_list->DataSet());
    // The same key is looked up in syscols by SizeWareColumns to tell whether the operator saved a
    // layout.
    m_grid->SetLayoutId(MasterGrid::WarePicker);
    SizeWareColumns();

    // The stock of the current goods item per warehouse, with totals.
    const TGlobalOptions& options = GlobalOptions();
    m_stock->StockQtyFld->DisplayFormat = options.QtyFormat;
    m_stock->AvgPriceFld->DisplayFormat = options.PriceFormat;
    // Stock value always shows two decimals with thousand separators, whatever the global price
    // format.
    m_stock->StockFundFld->DisplayFormat = QStringLiteral(",0.00");
    m_stockGrid->SetDataSet(m_stock->DataSet());
    // The footer labels the warehouse column and sums quantity and value across all warehouses.
    m_stockGrid->SetFooterText(QStringLiteral("HouseName"), QStringLiteral("合计"));
    m_stockGrid->SetFooterSum(QStringLiteral("StockQty"));
    m_stockGrid->SetFooterSum(QStringLiteral("StockFund"));
    m_stockGrid->setMinimumWidth(240);
    SizeStockColumns();

    m_otherMenu->addAction(QStringLiteral("库存信息"), this, &TWarePickerFrm::ShowWareStock);
    m_otherMenu->addAction(QStringLiteral("修改货品资料"), this, &TWarePickerFrm::EditWare);
    m_otherMenu->addAction(QStringLiteral("新增货品"), this, &TWarePickerFrm::AddWare);
    // The menu opens at the button's bottom-left corner.
    connect(m_other, &QPushButton::clicked, this,
            [this] { m_otherMenu->popup(m_other->mapToGlobal(QPoint(0, m_other->height()))); });

    connect(m_search, &QLineEdit::textChanged, this, &TWarePickerFrm::SearchChanged);
    connect(m_pick, &QPushButton::clicked, this, [this] { PickCurrent(); });
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
    connect(m_grid, &QAbstractItemView::doubleClicked, this, [this] { PickCurrent(); });
    connect(m_treeView->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
        TCodeTree::Node* node = m_treeModel->NodeOf(current);
        if (node && node != m_tree->Selected())
            m_tree->Select(node);
        CataSelected();
    });
    // The root and "已分类" stay open.
    connect(m_treeView, &QTreeView::collapsed, this, [this](const QModelIndex& index) {
        if (!m_tree->CanCollapse(m_treeModel->NodeOf(index)))
            m_treeView->expand(index);
    });
    // Both a moved current row and replaced rows refresh the stock panel, so it follows the grid
    // either way.
    TDataSet* ds = m_list->DataSet();
    connect(ds, &TDataSet::CurrentChanged, this, &TWarePickerFrm::RowChanged);
    connect(ds, &TDataSet::RowsReset, this, &TWarePickerFrm::RowChanged);
    connect(m_showTree, &QCheckBox::toggled, this, &TWarePickerFrm::SetTreeShown);
    connect(m_showStock, &QCheckBox::toggled, this, &TWarePickerFrm::SetStockShown);

    // The filter gives F3 to all four widgets, plus Enter and Down in the search box, and Enter
    // and typing in the grid.
    for (QWidget* w : {static_cast<QWidget*>(m_search), static_cast<QWidget*>(m_grid), static_cast<QWidget*>(m_treeView),
                       static_cast<QWidget*>(m_stockGrid)})
        w->installEventFilter(this);
    // Tab from the search box goes straight to the goods grid.
    setTabOrder(m_search, m_grid);

    // The two panels as last chosen.
    const bool treeShown = ReadFlag(Keys::PickerShowTree);
    const bool stockShown = ReadFlag(Keys::PickerShowStock);
    {
        // The toggled handlers are blocked so they do not write the settings back or refresh while
        // the window is being built. Visibility is set by hand just below.
        const QSignalBlocker a(m_showTree), b(m_showStock);
        m_showTree->setChecked(treeShown);
        m_showStock->setChecked(stockShown);
    }
    m_treeView->setVisible(treeShown);
    m_stockPanel->setVisible(stockShown);
    // With the tree hidden, CataSelected would only clear a narrowing that the freshly opened list
    // does not have.
    if (treeShown)
        CataSelected();

    resize(m_forBill ? QSize(1000, kBillHeight) : QSize(1000, kOwnHeight));
    // Forced, so the panel is filled even when the current Id equals the cached one.
    RefreshStock(true);
    UpdateCount();
}

TWarePickerFrm::~TWarePickerFrm()
{
    // The grids are children deleted after this body; they must not outlive their sets.
    m_grid->SetDataSet(nullptr);
    m_stockGrid->SetDataSet(nullptr);
    m_treeView->setModel(nullptr);
}

TWareList& TWarePickerFrm::List() { return *m_list; }

int TWarePickerFrm::ResolveKeyword(const QString& keyword)
{
    // The list does the resolving; the window only mirrors the keyword and the count.
    const int exact = m_list->ResolveKeyword(keyword);
    {
        // The search box shows what narrows the list, so typing there goes on from it.
        const QSignalBlocker block(m_search);
        m_search->setText(keyword);
    }
    UpdateCount();
    return exact;
}

// An inactive list counts as zero rows.
int TWarePickerFrm::RowCount() const { return m_list->Active() ? m_list->RecordCount() : 0; }

RWare TWarePickerFrm::CurrentWare() const
{
    // With no current row, a default RWare comes back. Callers treat Id <= 0 as no item.
    if (!m_list->Active() || m_list->DataSet()->IsEmpty() || m_list->DataSet()->RecNo() < 0)
        return RWare();
    return m_list->AsData();
}

void TWarePickerFrm::ShowPicker()
{
    // A window that has no screen yet falls back to the primary screen.
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    // This keeps the window 20 pixels narrower than the screen; a 1000-wide window on an 800-wide
    // screen becomes 780 wide.
    if (screen && width() > screen->geometry().width() - 20)
        resize(screen->geometry().width() - 20, height());
    // A standalone picker is centred on the mouse only the first time; later shows keep wherever
    // the operator moved it.
    if (!m_forBill && !m_centred) {
        CenterOnMouse(this);
        m_centred = true;
    }
    show();
    if (m_forBill && screen) {
        // Below the bill's lines, at the bottom of the screen (the frame is known once shown).
        const QRect area = screen->geometry();
        const QSize frame = frameGeometry().size();
        // For example, a screen from 0 to 1080 with a frame 370 high gives a top of 680. The value
        // is clamped so the frame never starts above the screen.
        const int top = area.top() + area.height() - frame.height() - 30;
        // The frame is centred horizontally. A frame wider than the screen starts at the left edge
        // instead of going negative.
        const int left = area.left() + std::max(0, (area.width() - frame.width()) / 2);
        move(left, std::max(area.top(), top));
        m_centred = true;
    }
    raise();
    activateWindow();
    // With rows to choose from, keyboard focus starts in the grid; otherwise it starts in the
    // search box.
    if (RowCount() > 0)
        m_grid->setFocus();
    else
        FocusSearch();
    // Not forced: the stock is reloaded only when the current item differs from the one shown
    // last.
    RefreshStock();
}

void TWarePickerFrm::SearchChanged(const QString& text)
{
    const QString keyword = text.trimmed();
    RunGuarded([this, &keyword] { m_list->KeywordFilter(keyword); });
    UpdateCount();
}

bool TWarePickerFrm::PickCurrent()
{
    const RWare ware = CurrentWare();
    // With no current item or no callback, nothing happens and false is returned.
    if (ware.Id <= 0 || !OnPicked)
        return false;
    bool accepted = false;
    // If the callback fails inside RunGuarded, accepted stays false and the window stays open.
    RunGuarded([this, &ware, &accepted] { accepted = OnPicked(ware); });
    if (accepted)
        close();
    return accepted;
}

void TWarePickerFrm::SetTreeShown(bool on)
{
    // A direct call with a state the box does not show sets the box. Its toggled signal calls back
    // here with matching state, so the work is done once.
    if (m_showTree->isChecked() != on) {
        m_showTree->setChecked(on); // comes back here through toggled
        return;
    }
    m_treeView->setVisible(on);
    // The choice is saved, then narrowing is applied again. Unchecking therefore clears the
    // category narrowing.
    RunGuarded([on] { SetValue(Keys::PickerShowTree, on); });
    CataSelected();
}

void TWarePickerFrm::SetStockShown(bool on)
{
    if (m_showStock->isChecked() != on) {
        m_showStock->setChecked(on);
        return;
    }
    m_stockPanel->setVisible(on);
    RunGuarded([on] { SetValue(Keys::PickerShowStock, on); });
    // Forced, so a panel just shown loads the current item even when its Id matches the cached
    // one.
    RefreshStock(true);
}

void TWarePickerFrm::CataSelected()
{
    // A hidden tree narrows nothing: the operator could not see why goods were missing.
    const RWareCata cata = m_tree->SelectedRow();
    // An Id below 0 means no node is selected. In that case, or with the tree hidden, an empty
    // category and empty code clear the narrowing, and new goods get the empty category.
    const bool narrow = m_showTree->isChecked() && cata.Id >= 0;
    RunGuarded([this, &cata, narrow] {
        m_list->SetNewWareCata(narrow ? cata : RWareCata());
        m_list->NarrowBy(TWareSet::SlotClassId, narrow ? cata.Code : QString());
    });
    UpdateCount();
}

void TWarePickerFrm::RowChanged()
{
    RefreshStock();
}

void TWarePickerFrm::RefreshStock(bool force)
{
    // A hidden panel loads nothing and leaves m_stockWareId as it was. That is why showing the
    // panel forces a refresh.
    if (!m_showStock->isChecked())
        return;
    const int wareId = CurrentWare().Id;
    if (wareId == m_stockWareId && !force)
        return;
    m_stockWareId = wareId;
    RunGuarded([this, wareId] {
        if (wareId > 0) {
            // The cost column's visibility is read before LoadStock, because loading can change it
            // according to the operator's right. The grid is rebuilt when that visibility changed
            // or the grid's column disagrees, and the fixed widths are then set again.
            const bool costShown = m_stock->AvgPriceFld->Visible;
            m_stock->LoadStock(wareId);
            // The cost columns follow the operator's right (48).
            const TqdColumn* cost = m_stockGrid->FindColumn(QStringLiteral("AvgPrice"));
            if (costShown != m_stock->AvgPriceFld->Visible || (cost && cost->Visible() != m_stock->AvgPriceFld->Visible)) {
                m_stockGrid->RebuildColumns();
                SizeStockColumns();
            }
        } else {
            // With no item, the stock rows are emptied. PriceStats gets 0, since std::max clamps
            // negative Ids.
            m_stock->DataSet()->Load({});
        }
        // value(i) gives an empty string for missing entries, so labels never keep text left over
        // from another item.
        const QStringList texts = TWareSet::PriceStats(std::max(wareId, 0)).Texts();
        for (int i = 0; i < 4; ++i)
            m_priceLabels[i]->setText(texts.value(i));
    });
}

void TWarePickerFrm::SizeWareColumns()
{
    // Until the operator saves a layout of their own, the key and the category leave room
    // for the names that goods are picked by.
    bool saved = false;
    RunGuarded([&saved] {
        // Any stored layout for this grid key wins over the defaults. A failed query leaves saved
        // false, so the defaults are applied.
        saved = !Database()
                     .Scalar(QStringLiteral("select F06 from syscols where F02=:KeyId"), {{QStringLiteral("KeyId"), MasterGrid::WarePicker}})
                     .isNull();
    });
    if (saved)
        return;
    // Only columns that exist in the grid are sized; a missing field is skipped.
    const std::pair<const char*, int> widths[] = {{"Id", 40}, {"CataName", 70}, {"Code", 70}, {"Unit", 40}};
    for (const auto& [field, width] : widths)
        if (TqdColumn* c = m_grid->FindColumn(QString::fromLatin1(field)))
            c->SetWidth(width);
}

void TWarePickerFrm::SizeStockColumns()
{
    // Narrow enough that the four columns fit the panel without scrolling.
    const std::pair<const char*, int> widths[] = {{"HouseName", 84}, {"StockQty", 56}, {"AvgPrice", 64}, {"StockFund", 72}};
    for (const auto& [field, width] : widths)
        if (TqdColumn* c = m_stockGrid->FindColumn(QString::fromLatin1(field)))
            c->SetWidth(width);
}

void TWarePickerFrm::ShowWareStock()
{
    // Only a real goods item (Id > 0) opens the stock window.
    const int wareId = CurrentWare().Id;
    if (wareId <= 0)
        return;
    RunGuarded([this, wareId] { Mall().ShowWareProp(this, wareId, 0); });
}

void TWarePickerFrm::EditWare()
{
    RunGuarded([this] { m_list->Edit(); });
    // After an edit or an add, the item's data may differ, so the stock and price figures are
    // forced to reload and the count is updated.
    RefreshStock(true);
    UpdateCount();
}

void TWarePickerFrm::AddWare()
{
    RunGuarded([this] { m_list->Add(); });
    RefreshStock(true);
    UpdateCount();
}

void TWarePickerFrm::UpdateCount() { m_count->setText(QStringLiteral("共 %1 个货品").arg(RowCount())); }

void TWarePickerFrm::FocusSearch()
{
    m_search->setFocus(Qt::ShortcutFocusReason);
    m_search->selectAll();
}

bool TWarePickerFrm::eventFilter(QObject* o, QEvent* e)
{
    // Only key presses are handled here; all other events pass through.
    if (e->type() != QEvent::KeyPress)
        return TaFrm::eventFilter(o, e);
    auto* k = static_cast<QKeyEvent*>(e);
    // F3 from any filtered widget goes back to the search box with its text selected.
    if (k->key() == Qt::Key_F3) {
        FocusSearch();
        return true;
    }
    if (o == m_search) {
        // With TabOnEnter off, Enter keeps focus in the search box and selects its text, so the
        // next keystroke replaces the keyword.
        if (IsEnterKey(k)) {
            m_search->selectAll();
            return true;
        }
        // Down leaves the search box for the grid.
        if (k->key() == Qt::Key_Down) {
            m_grid->setFocus(Qt::TabFocusReason);
            return true;
        }
    } else if (o == m_grid) {
        if (IsEnterKey(k)) {
            PickCurrent();
            return true;
        }
        if (TypesCharacter(k)) {
            // Typing in the list goes on in the search box.
            m_search->setFocus(Qt::OtherFocusReason);
            // The selection is cleared and the cursor moved to the end, so the character is
            // appended rather than replacing selected text. The insert fires textChanged, which
            // filters the list.
            m_search->deselect();
            m_search->end(false);
            m_search->insert(k->text());
            return true;
        }
    }
    return TaFrm::eventFilter(o, e);
}

void TWarePickerFrm::keyPressEvent(QKeyEvent* e)
{
    // These cover keys that reach the window itself rather than one of the filtered widgets.
    if (e->key() == Qt::Key_F3) {
        FocusSearch();
        return;
    }
    // Escape closes the window. A picker with an owner is only hidden, because WA_DeleteOnClose is
    // off, so it can be shown again.
    if (e->key() == Qt::Key_Escape) {
        close();
        return;
    }
    TaFrm::keyPressEvent(e);
}
