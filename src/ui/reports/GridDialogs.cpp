/*
 * Provides the dialogs behind a data grid's commands: sort order, column choice and order, a
 * filter on one field, a batch update of the selected rows, and export to a file. Each dialog
 * derives from TADlgFrm and does its work in OnOk. Returning false there keeps the dialog up, and
 * the filter and export dialogs use this to step from their first page to the second. The sort,
 * filter and export dialogs act on the TDataSet they are given. The column dialog only reports its
 * rows through Items, and the batch dialog works through its grid.
 */
#include "GridDialogs.h"

#include "core/ErrorDisplay.h"
#include "core/QdControls.h"
#include "data/Errors.h"
#include "data/Prompter.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTreeWidget>

namespace {
// The sort rows keep the field name and the direction in the first two roles. The column and
// export rows keep the field index in kIndexRole, which is the same role as kFieldRole but never
// sits on the same item.
constexpr int kFieldRole = Qt::UserRole;
constexpr int kDirRole = Qt::UserRole + 1;
constexpr int kIndexRole = Qt::UserRole;

// Searches the nested layouts depth first for the box layout that directly holds w. It returns
// null when root is null, when w is in no layout, or when the layout holding it is not a box
// layout. This lets 上一步 be placed beside OK without knowing how TADlgFrm lays out its buttons.
QBoxLayout* LayoutHolding(QLayout* root, QWidget* w)
{
    if (!root)
        return nullptr;
    for (int i = 0; i < root->count(); ++i) {
        QLayoutItem* item = root->itemAt(i);
        if (item->widget() == w)
            return qobject_cast<QBoxLayout*>(root);
        if (QBoxLayout* found = LayoutHolding(item->layout(), w))
            return found;
    }
    return nullptr;
}

// The list used by the sort and column dialogs: flat rows, single selection, a stretching first
// column and a second column fixed at 64 px.
QTreeWidget* MakeTwoColumnList(const QString& first, const QString& second, QWidget* parent)
{
    auto* list = new QTreeWidget(parent);
    list->setColumnCount(2);
    list->setHeaderLabels({first, second});
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->header()->setStretchLastSection(false);
    list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    list->header()->setSectionResizeMode(1, QHeaderView::Fixed);
    list->header()->resizeSection(1, 64);
    list->setMinimumSize(260, 280);
    return list;
}

// Moves a top-level row of a tree list, keeping it selected.
void MoveTreeRow(QTreeWidget* list, int from, int to)
{
    // Out-of-range indexes and from == to are ignored, so moving the top row up (to = -1) or the
    // bottom row down does nothing.
    if (from < 0 || to < 0 || from >= list->topLevelItemCount() || to >= list->topLevelItemCount() || from == to)
        return;
    // to is the row's final index. Taking the row first shifts the later rows up, so inserting at
    // to lands it exactly there: moving from 1 to 2 in a,b,c gives a,c,b.
    QTreeWidgetItem* item = list->takeTopLevelItem(from);
    list->insertTopLevelItem(to, item);
    // The selection follows the moved row, so repeated 上移 or 下移 clicks keep moving the same row.
    list->setCurrentItem(item);
}

QLabel* Heading(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}
} // namespace

// ---------------------------------------------------------------- 排序

TGridSortFrm::TGridSortFrm(TDataSet* ds, QWidget* parent) : TADlgFrm(QStringLiteral("GridSortFrm"), parent), m_ds(ds)
{
    setWindowTitle(QStringLiteral("排序"));
    OkButton()->setText(QStringLiteral("确定(&Y)"));
    CancelButton()->setText(QStringLiteral("取消(&Q)"));

    m_list = MakeTwoColumnList(QStringLiteral("项目"), QStringLiteral("排序方式"), this);
    m_list->setToolTip(QStringLiteral("双击可改变当前值"));
    m_list->setDragDropMode(QAbstractItemView::InternalMove);
    m_list->setDefaultDropAction(Qt::MoveAction);
    // One row per item of SortItemsOf, given the set's current sort text (empty without a set).
    // The field name and direction ride in item roles so Items can rebuild the order after drags.
    for (const TSortItem& i : SortItemsOf(ds, ds ? ds->Sort() : QString())) {
        auto* item = new QTreeWidgetItem({i.Label, SortDirectionCaption(i.Direction)});
        item->setData(0, kFieldRole, i.FieldName);
        item->setData(0, kDirRole, i.Direction);
        // Rows move between rows, never into one another.
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled);
        m_list->addTopLevelItem(item);
    }
    m_up = new QPushButton(QStringLiteral("上移(&U)"), this);
    m_down = new QPushButton(QStringLiteral("下移(&D)"), this);
    for (QPushButton* b : {m_up, m_down})
        b->setAutoDefault(false);
    auto* side = new QVBoxLayout;
    side->addWidget(m_up);
    side->addWidget(m_down);
    side->addStretch();
    auto* row = new QHBoxLayout;
    row->addWidget(m_list, 1);
    row->addLayout(side);
    Body()->addLayout(row, 1);
    auto* hint = new QLabel(QStringLiteral("提示:双击空白处切换排序方式(升/降/无),单击上下移动键调整优先顺序"), this);
    hint->setWordWrap(true);
    Body()->addWidget(hint);

    // A double click cycles that row's direction.
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) { ToggleRow(m_list->indexOfTopLevelItem(item)); });
    connect(m_list, &QTreeWidget::currentItemChanged, this, [this] { UpdateButtons(); });
    // Drag and drop reorders rows through the model rather than MoveRow, so the buttons are also
    // refreshed when rows move.
    connect(m_list->model(), &QAbstractItemModel::rowsMoved, this, [this] { UpdateButtons(); });
    connect(m_up, &QPushButton::clicked, this, &TGridSortFrm::MoveUp);
    connect(m_down, &QPushButton::clicked, this, &TGridSortFrm::MoveDown);
    // Starting on the first row gives 上移 and 下移 a row to act on, and UpdateButtons then disables
    // 上移.
    if (m_list->topLevelItemCount() > 0)
        m_list->setCurrentItem(m_list->topLevelItem(0));
    UpdateButtons();
    resize(420, 420);
}

QVector<TSortItem> TGridSortFrm::Items() const
{
    QVector<TSortItem> out;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = m_list->topLevelItem(i);
        // The list order is the sort priority, so the first row returned sorts first.
        out.append({item->data(0, kFieldRole).toString(), item->text(0), item->data(0, kDirRole).toString()});
    }
    return out;
}

void TGridSortFrm::ToggleRow(int row)
{
    QTreeWidgetItem* item = m_list->topLevelItem(row);
    if (!item)
        return;
    // Only the direction role and its caption change; the row keeps its place in the order.
    const QString dir = NextSortDirection(item->data(0, kDirRole).toString());
    item->setData(0, kDirRole, dir);
    item->setText(1, SortDirectionCaption(dir));
}

void TGridSortFrm::SelectRow(int row)
{
    if (QTreeWidgetItem* item = m_list->topLevelItem(row))
        m_list->setCurrentItem(item);
}

void TGridSortFrm::MoveRow(int from, int to)
{
    MoveTreeRow(m_list, from, to);
    UpdateButtons();
}

void TGridSortFrm::MoveUp()
{
    // With no current item the index is -1, which MoveTreeRow rejects.
    const int row = m_list->indexOfTopLevelItem(m_list->currentItem());
    MoveRow(row, row - 1);
}

void TGridSortFrm::MoveDown()
{
    const int row = m_list->indexOfTopLevelItem(m_list->currentItem());
    MoveRow(row, row + 1);
}

void TGridSortFrm::UpdateButtons()
{
    const int row = m_list->indexOfTopLevelItem(m_list->currentItem());
    // 上移 is off only on the first row and 下移 only on the last; both are off when no row is current
    // (-1).
    m_up->setEnabled(row > 0);
    m_down->setEnabled(row >= 0 && row < m_list->topLevelItemCount() - 1);
}

bool TGridSortFrm::OnOk()
{
    // The set's sort changes only here on OK, so cancelling leaves it as it was. Without a set, OK
    // just closes.
    if (m_ds)
        m_ds->SetSort(SortText());
    return true;
}

// ---------------------------------------------------------------- 列选择

TGridColumnsFrm::TGridColumnsFrm(const RColItems& items, QWidget* parent) : TADlgFrm(QStringLiteral("GridColumnsFrm"), parent)
{
    setWindowTitle(QStringLiteral("列选择"));
    OkButton()->setText(QStringLiteral("确定(&Y)"));
    CancelButton()->setText(QStringLiteral("取消(&Q)"));
    m_list = MakeTwoColumnList(QStringLiteral("列标题"), QStringLiteral("显示"), this);
    for (const RColItem& i : items) {
        // The visible flag lives only as the check mark text in the second column, and Items and
        // ToggleRow both read that text back.
        auto* item = new QTreeWidgetItem({i.Caption, i.Visible ? QStringLiteral("√") : QString()});
        item->setData(0, kIndexRole, i.Index);
        item->setTextAlignment(1, Qt::AlignCenter);
        m_list->addTopLevelItem(item);
    }
    m_up = new QPushButton(QStringLiteral("上移(&U)"), this);
    m_down = new QPushButton(QStringLiteral("下移(&D)"), this);
    for (QPushButton* b : {m_up, m_down})
        b->setAutoDefault(false);
    auto* side = new QVBoxLayout;
    side->addWidget(m_up);
    side->addWidget(m_down);
    side->addStretch();
    auto* row = new QHBoxLayout;
    row->addWidget(m_list, 1);
    row->addLayout(side);
    Body()->addLayout(row, 1);
    // A single click anywhere on a row flips its visibility, unlike the double click of the sort
    // dialog.
    connect(m_list, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { ToggleRow(m_list->indexOfTopLevelItem(item)); });
    connect(m_up, &QPushButton::clicked, this, &TGridColumnsFrm::MoveUp);
    connect(m_down, &QPushButton::clicked, this, &TGridColumnsFrm::MoveDown);
    resize(380, 420);
}

RColItems TGridColumnsFrm::Items() const
{
    RColItems out;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = m_list->topLevelItem(i);
        // A column counts as visible only when its second cell holds exactly the check mark.
        out.append({item->data(0, kIndexRole).toInt(), item->text(0), item->text(1) == u"√"});
    }
    return out;
}

void TGridColumnsFrm::ToggleRow(int row)
{
    if (QTreeWidgetItem* item = m_list->topLevelItem(row))
        item->setText(1, item->text(1) == u"√" ? QString() : QStringLiteral("√"));
}

void TGridColumnsFrm::SelectRow(int row)
{
    if (QTreeWidgetItem* item = m_list->topLevelItem(row))
        m_list->setCurrentItem(item);
}

// Moves past either end are ignored by MoveTreeRow's bounds check. The up and down buttons stay
// enabled throughout.
void TGridColumnsFrm::MoveRow(int from, int to) { MoveTreeRow(m_list, from, to); }

void TGridColumnsFrm::MoveUp()
{
    const int row = m_list->indexOfTopLevelItem(m_list->currentItem());
    MoveRow(row, row - 1);
}

void TGridColumnsFrm::MoveDown()
{
    const int row = m_list->indexOfTopLevelItem(m_list->currentItem());
    MoveRow(row, row + 1);
}

// ---------------------------------------------------------------- 过滤

TGridFilterFrm::TGridFilterFrm(TDataSet* ds, QWidget* parent)
    : TADlgFrm(QStringLiteral("GridFilterFrm"), parent), m_ds(ds), m_fieldList(FilterableFields(ds))
{
    setWindowTitle(QStringLiteral("过滤"));
    // Page 0 lists the fields and page 1 takes the keyword; the first OK moves from the one to the
    // other.
    m_pages = new QStackedWidget(this);

    auto* first = new QWidget(m_pages);
    auto* l1 = new QVBoxLayout(first);
    l1->setContentsMargins(0, 0, 0, 0);
    l1->addWidget(new QLabel(QStringLiteral("请选择过滤项目"), first));
    m_fields = new QListWidget(first);
    for (const TField* f : m_fieldList)
        m_fields->addItem(f->DisplayLabel);
    l1->addWidget(m_fields, 1);
    m_pages->addWidget(first);

    auto* second = new QWidget(m_pages);
    auto* l2 = new QVBoxLayout(second);
    l2->setContentsMargins(0, 0, 0, 0);
    l2->addWidget(new QLabel(QStringLiteral("请输入关键字"), second));
    m_keyword = new TqdEdit(second);
    m_keyword->setProperty("qdOwnEnter", true);
    // Return and Enter in the keyword box are caught by eventFilter and turned into an OK click,
    // so Enter finishes the filter.
    m_keyword->installEventFilter(this);
    l2->addWidget(m_keyword);
    l2->addStretch();
    m_pages->addWidget(second);

    Body()->addWidget(m_pages, 1);
    OkButton()->setText(QStringLiteral("下一步"));
    // OK stays off until a field is chosen. The row handler acts only on page 0, so it cannot turn
    // OK off later.
    OkButton()->setEnabled(false);
    connect(m_fields, &QListWidget::currentRowChanged, this, [this](int row) {
        if (m_pages->currentIndex() == 0)
            OkButton()->setEnabled(row >= 0);
    });
    // A double click chooses the field and goes straight on to the keyword page.
    connect(m_fields, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        m_fields->setCurrentItem(item);
        OkButton()->click();
    });
    resize(320, 340);
}

int TGridFilterFrm::Step() const { return m_pages->currentIndex(); }

bool TGridFilterFrm::eventFilter(QObject* o, QEvent* e)
{
    // Other keys, and any key in other widgets, pass on to the base filter unchanged.
    if (o == m_keyword && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            OkButton()->click();
            return true;
        }
    }
    return TADlgFrm::eventFilter(o, e);
}

bool TGridFilterFrm::OnOk()
{
    const int row = m_fields->currentRow();
    // Without a valid field selection OK does nothing on either page.
    if (row < 0 || row >= m_fieldList.size())
        return false;
    // On page 0, OK only switches to the keyword page and returns false so the dialog stays open.
    // On page 1 it applies FieldFilter with the chosen field and the keyword exactly as typed,
    // which may be empty.
    if (m_pages->currentIndex() == 0) {
        m_pages->setCurrentIndex(1);
        OkButton()->setText(QStringLiteral("确定"));
        OkButton()->setEnabled(true);
        m_keyword->setFocus();
        return false;
    }
    FieldFilter(m_ds, m_fieldList[row], m_keyword->text());
    return true;
}

// ---------------------------------------------------------------- 修改 / 批量更新

TBatchUpdateFrm::TBatchUpdateFrm(TqdDBGrid* grid)
    : TADlgFrm(QStringLiteral("BatchUpdateFrm"), grid), m_grid(grid), m_fields(grid->BatchFields())
{
    setWindowTitle(QStringLiteral("修改"));
    auto* group = new QGroupBox(QStringLiteral("批量更新"), this);
    auto* form = new QGridLayout(group);
    m_item = new TqdComboBox(group);
    for (const TField* f : m_fields)
        m_item->addItem(f->DisplayLabel);
    // No field is preselected, so the first OK asks for one.
    m_item->setCurrentIndex(-1);
    m_value = new TqdEdit(group);
    form->addWidget(new QLabel(QStringLiteral("项目"), group), 0, 0);
    form->addWidget(m_item, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("值为"), group), 1, 0);
    form->addWidget(m_value, 1, 1);
    form->setColumnStretch(1, 1);
    Body()->addWidget(group);
    Body()->addStretch();
    setMinimumWidth(340);
}

bool TBatchUpdateFrm::OnOk()
{
    const int at = m_item->currentIndex();
    // With no field chosen, a prompt appears, focus goes to the field box, and the dialog stays
    // open.
    if (at < 0 || at >= m_fields.size()) {
        Prompter().Info(QStringLiteral("\r\n请选择要修改的项目.\t"));
        m_item->setFocus();
        return false;
    }
    TField* field = m_fields[at];
    try {
        // The result of this conversion is not used. It runs so that a text the field rejects with
        // EqdError is reported before any row changes, with focus back on the value box.
        FieldValueOfText(field, m_value->text());
    } catch (const EqdError& e) {
        Prompter().Info(e.Message());
        m_value->setFocus();
        return false;
    }
    // A row the list refuses (an empty name, a missing right) stops the update and takes
    // back what was changed; the dialog stays open with the operator's choice.
    bool done = false;
    try {
        // The update covers the grid's selected rows and uses the grid's BatchProc. m_changed
        // keeps what BatchUpdate returns.
        m_changed = BatchUpdate(m_grid->DataSet(), m_grid->SelectedRows(), field, m_value->text(), m_grid->BatchProc);
        done = true;
    } catch (const EAbort&) {
        // a refused right has said so already
    } catch (const EDatabaseError& e) {
        // EDatabaseError is caught before the general EqdError, so database failures go to the
        // unhandled-error display along with their class name.
        ShowUnhandledError(e.Message(), QString::fromLatin1(e.ClassName()));
    } catch (const EqdError& e) {
        Prompter().Info(e.Message());
    }
    // Any failure leaves done false: focus returns to the value box and OnOk keeps the dialog
    // open.
    if (!done)
        m_value->setFocus();
    return done;
}

// ---------------------------------------------------------------- 导出...

TGridExportFrm::TGridExportFrm(TDataSet* ds, QWidget* parent) : TADlgFrm(QStringLiteral("GridExportFrm"), parent), m_ds(ds)
{
    setWindowTitle(QStringLiteral("导出..."));
    // Page 0 chooses and orders the columns, and page 1 picks the format and the file.
    m_pages = new QStackedWidget(this);

    // Page 1: the columns.
    auto* first = new QWidget(m_pages);
    auto* v1 = new QVBoxLayout(first);
    v1->setContentsMargins(0, 0, 0, 0);
    v1->addWidget(Heading(QStringLiteral("选择数据列"), first));
    auto* lists = new QGridLayout;
    lists->addWidget(new QLabel(QStringLiteral("可选项"), first), 0, 0);
    lists->addWidget(new QLabel(QStringLiteral("已选项"), first), 0, 2);
    m_avail = new QListWidget(first);
    m_chosen = new QListWidget(first);
    // Every field of the set starts on the available side in field order, tagged with its index.
    // Without a set, both lists start empty.
    if (ds)
        for (const TField* f : ds->Fields()) {
            auto* item = new QListWidgetItem(f->DisplayLabel);
            item->setData(kIndexRole, f->Index());
            m_avail->addItem(item);
        }
    lists->addWidget(m_avail, 1, 0);
    auto* mid = new QVBoxLayout;
    auto* choose = new QPushButton(QStringLiteral(" >"), first);
    auto* unchoose = new QPushButton(QStringLiteral("< "), first);
    mid->addStretch();
    mid->addWidget(choose);
    mid->addWidget(unchoose);
    mid->addStretch();
    lists->addLayout(mid, 1, 1);
    lists->addWidget(m_chosen, 1, 2);
    auto* side = new QVBoxLayout;
    auto* up = new QPushButton(QStringLiteral("上移"), first);
    auto* down = new QPushButton(QStringLiteral("下移"), first);
    side->addStretch();
    side->addWidget(up);
    side->addWidget(down);
    side->addStretch();
    lists->addLayout(side, 1, 3);
    lists->setColumnStretch(0, 1);
    lists->setColumnStretch(2, 1);
    v1->addLayout(lists, 1);
    m_pages->addWidget(first);
    // With auto default off, focusing one of these buttons does not make it the button that Enter
    // presses.
    for (QPushButton* b : {choose, unchoose, up, down}) {
        b->setAutoDefault(false);
        b->setMaximumWidth(72);
    }
    connect(choose, &QPushButton::clicked, this, &TGridExportFrm::ChooseCurrent);
    connect(unchoose, &QPushButton::clicked, this, &TGridExportFrm::UnchooseCurrent);
    connect(up, &QPushButton::clicked, this, [this] { MoveChosen(-1); });
    connect(down, &QPushButton::clicked, this, [this] { MoveChosen(1); });
    connect(m_avail, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        m_avail->setCurrentItem(item);
        ChooseCurrent();
    });
    connect(m_chosen, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        m_chosen->setCurrentItem(item);
        UnchooseCurrent();
    });

    // Page 2: format and file.
    auto* second = new QWidget(m_pages);
    auto* v2 = new QVBoxLayout(second);
    v2->setContentsMargins(0, 0, 0, 0);
    v2->addWidget(Heading(QStringLiteral("输出"), second));
    auto* formatBox = new QGroupBox(QStringLiteral("输出格式"), second);
    auto* fl = new QVBoxLayout(formatBox);
    // The button ids are the caption indexes, and SetFormat and Format cast between these ids and
    // TExportFormat.
    m_formats = new QButtonGroup(this);
    const QStringList captions = ExportFormatCaptions();
    for (int i = 0; i < captions.size(); ++i) {
        auto* r = new QRadioButton(captions[i], formatBox);
        m_formats->addButton(r, i);
        fl->addWidget(r);
    }
    v2->addWidget(formatBox);
    auto* placeBox = new QGroupBox(QStringLiteral("输出位置"), second);
    auto* pl = new QHBoxLayout(placeBox);
    pl->addWidget(new QLabel(QStringLiteral("文件"), placeBox));
    m_file = new TqdEdit(placeBox);
    pl->addWidget(m_file, 1);
    auto* browse = new QPushButton(QStringLiteral("浏览..."), placeBox);
    browse->setAutoDefault(false);
    pl->addWidget(browse);
    v2->addWidget(placeBox);
    v2->addStretch();
    m_pages->addWidget(second);
    // Clicking a format also rewrites the extension of any file name already typed.
    connect(m_formats, &QButtonGroup::idClicked, this, [this](int id) { SetFormat(TExportFormat(id)); });
    connect(browse, &QPushButton::clicked, this, &TGridExportFrm::Browse);

    Body()->addWidget(m_pages, 1);
    m_prev = new QPushButton(QStringLiteral("上一步(&P)"), this);
    m_prev->setAutoDefault(false);
    // 上一步 goes just before OK in the button row. If no box layout holds OK, the button is created
    // but not placed.
    if (QBoxLayout* buttons = LayoutHolding(layout(), OkButton()))
        buttons->insertWidget(buttons->indexOf(OkButton()), m_prev);
    connect(m_prev, &QPushButton::clicked, this, &TGridExportFrm::GoBack);
    // The dialog starts on page 0, so 上一步 is off and OK reads 下一步.
    ShowPage(0);
    resize(520, 400);
}

int TGridExportFrm::Page() const { return m_pages->currentIndex(); }

void TGridExportFrm::ShowPage(int page)
{
    m_pages->setCurrentIndex(page);
    m_prev->setEnabled(page > 0);
    OkButton()->setText(page == 0 ? QStringLiteral("下一步(&N)") : QStringLiteral("确定(&N)"));
}

void TGridExportFrm::GoBack() { ShowPage(0); }

void TGridExportFrm::ChooseCurrent()
{
    const int row = m_avail->currentRow();
    if (row < 0)
        return;
    QListWidgetItem* item = m_avail->takeItem(row);
    m_chosen->addItem(item);
    m_chosen->setCurrentItem(item);
    // The available list's current row stays at the same position, clamped to its new last row, so
    // repeated > clicks walk down the list. Taking row 4 of 5 leaves rows 0 to 3, and min(4, 3)
    // selects row 3.
    if (m_avail->count() > 0)
        m_avail->setCurrentRow(std::min(row, m_avail->count() - 1));
}

void TGridExportFrm::UnchooseCurrent()
{
    const int row = m_chosen->currentRow();
    if (row < 0)
        return;
    QListWidgetItem* item = m_chosen->takeItem(row);
    // Back to its place in field order.
    int at = 0;
    // The scan stops at the first item whose field index is not below the returned one. Field 3
    // therefore goes back between fields 2 and 5, whatever order it was chosen in.
    while (at < m_avail->count() && m_avail->item(at)->data(kIndexRole).toInt() < item->data(kIndexRole).toInt())
        ++at;
    m_avail->insertItem(at, item);
    m_avail->setCurrentItem(item);
}

void TGridExportFrm::MoveChosen(int delta)
{
    const int row = m_chosen->currentRow();
    const int to = row + delta;
    // Moves past either end of the chosen list are ignored.
    if (row < 0 || to < 0 || to >= m_chosen->count())
        return;
    QListWidgetItem* item = m_chosen->takeItem(row);
    m_chosen->insertItem(to, item);
    m_chosen->setCurrentItem(item);
}

void TGridExportFrm::SetFormat(TExportFormat format)
{
    // The radio button is checked here too, so code calling SetFormat leaves the page showing the
    // same format.
    if (QAbstractButton* b = m_formats->button(int(format)))
        b->setChecked(true);
    // Only a non-empty name gets its extension changed; an empty box stays empty.
    if (!m_file->text().trimmed().isEmpty())
        m_file->setText(ChangeExportExt(m_file->text().trimmed(), format));
}

TExportFormat TGridExportFrm::Format() const { return TExportFormat(m_formats->checkedId()); }

void TGridExportFrm::Browse()
{
    const TExportFormat f = Format();
    // With TExportFormat::None the browse dialog allows all files; otherwise it filters to the
    // chosen format. A cancelled browse returns an empty name, which keeps the old text.
    const QString filter = f == TExportFormat::None ? QStringLiteral("所有文件(*.*)|*.*") : ExportFileFilter(f);
    const QString name = GridAskSaveFileName(this, filter, ExportDefaultExt(f), m_file->text().trimmed());
    if (!name.isEmpty())
        m_file->setText(name);
}

bool TGridExportFrm::OnOk()
{
    // The first OK only moves to page 1.
    if (m_pages->currentIndex() == 0) {
        ShowPage(1);
        return false;
    }
    QVector<TExportColumn> columns;
    for (int i = 0; i < m_chosen->count(); ++i) {
        // Each chosen row's index is looked up again in the set. Rows whose field is not found are
        // skipped, and without a set no columns result.
        TField* f = m_ds ? m_ds->Field(m_chosen->item(i)->data(kIndexRole).toInt()) : nullptr;
        if (f)
            columns.append({f, f->DisplayLabel});
    }
    const QString name = m_file->text().trimmed();
    // CheckExport decides from the column count, format and name whether to go on. Only a missing
    // name moves the focus, and any problem keeps the dialog open.
    const TExportProblem problem = CheckExport(int(columns.size()), Format(), name);
    if (problem == TExportProblem::NoFileName)
        m_file->setFocus();
    if (problem != TExportProblem::None)
        return false;
    // The count WriteExportFile returns goes to AskOpenExport, and the file is opened only when
    // that answers true.
    const int count = WriteExportFile(m_ds, columns, Format(), name);
    if (AskOpenExport(count))
        GridOpenFile(name);
    return true;
}
