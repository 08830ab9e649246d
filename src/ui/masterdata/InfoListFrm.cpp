/*
 * Builds a list window around one list object: a toolbar, a search row, the grid over the list's
 * data set and a status line with the row count. The constructor opens all rows and wires the
 * toolbar, grid menu, double click and search box to the same commands. Each command runs the list
 * object's action under RunGuarded and then refreshes the count. Subclasses may add a field
 * chooser to the search row, import and export tools and a left panel; the field chooser changes
 * how SearchChanged narrows the rows.
 */
#include "InfoListFrm.h"

#include "DataImportFrm.h"

#include "core/ErrorDisplay.h"
#include "core/QdControls.h"
#include "masterdata/MasterSet.h"
#include "reports/QdDBGrid.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

TInfoListFrm::TInfoListFrm(std::unique_ptr<TInfoList> list, QWidget* parent, const QString& name)
    : TaFrm(name, parent), m_list(std::move(list))
{
    const TListInfo& info = m_list->Info();
    setWindowTitle(info.Caption);
    resize(sizeHint());

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(new TTitleBand(info.Caption, this));

    m_toolbar = new QToolBar(this);
    m_toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // AddImportExport finds 删除 by its text to insert after it, so these texts matter.
    AddTool(QStringLiteral("添加"), &TInfoListFrm::AddRow);
    AddTool(QStringLiteral("修改"), &TInfoListFrm::EditRow);
    AddTool(QStringLiteral("删除"), &TInfoListFrm::DeleteRow);
    m_toolbar->addSeparator();
    AddTool(QStringLiteral("刷新"), &TInfoListFrm::RefreshRows);
    AddTool(QStringLiteral("排序"), &TInfoListFrm::SortRows);
    AddTool(QStringLiteral("打印"), &TInfoListFrm::PrintRows);
    // 设置 has no command of its own: once the grid exists it is connected to pop up the grid's menu
    // under its tool button.
    QAction* menuAction = m_toolbar->addAction(QStringLiteral("设置"));
    m_toolbar->addSeparator();
    QAction* closeAction = m_toolbar->addAction(QStringLiteral(" 退出 "));
    connect(closeAction, &QAction::triggered, this, &QWidget::close);
    outer->addWidget(m_toolbar);

    // Kept so AddFieldSearch can insert the field box and the 值为 label between the 搜索 label and
    // the edit, at positions 1 and 2.
    auto* searchRow = m_searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(8, 6, 8, 6);
    searchRow->addWidget(new QLabel(QStringLiteral("搜索"), this));
    m_search = new TqdEdit(this);
    m_search->setObjectName(QStringLiteral("SearchEdit"));
    m_search->setPlaceholderText(QStringLiteral("不输入任何字符将会显示所有记录"));
    searchRow->addWidget(m_search, 1);
    outer->addLayout(searchRow);

    m_grid = new TqdDBGrid(this);
    // The grid is the only widget here at first, so AddLeftPanel can insert at position 0 to land
    // left of it.
    m_center = new QHBoxLayout;
    m_center->setContentsMargins(0, 0, 0, 0);
    m_center->setSpacing(4);
    m_center->addWidget(m_grid, 1);
    outer->addLayout(m_center, 1);

    auto* statusRow = new QHBoxLayout;
    statusRow->setContentsMargins(8, 4, 8, 4);
    // Starts with the empty-keyword status text, the same call SearchChanged makes for an empty
    // box.
    m_status = new QLabel(TInfoList::NarrowStatusText(QString()), this);
    m_count = new QLabel(this);
    statusRow->addWidget(m_status, 1);
    statusRow->addWidget(m_count);
    auto* statusBar = new QWidget(this);
    statusBar->setLayout(statusRow);
    statusBar->setStyleSheet(QStringLiteral("QWidget { border-top: 1px solid palette(mid); }"
                                            "QLabel { border: none; }"));
    outer->addWidget(statusBar);

    m_list->OpenAll();
    m_grid->SetDataSet(m_list->Set()->DataSet());
    m_grid->SetLayoutId(info.ListGrid);
    // Each menu item goes through the same guarded command as its toolbar button.
    m_grid->AddMenuItemTop(QStringLiteral("删除"), [this] { DeleteRow(); });
    m_grid->AddMenuItemTop(QStringLiteral("修改"), [this] { EditRow(); });
    m_grid->AddMenuItemTop(QStringLiteral("添加"), [this] { AddRow(); });
    connect(m_grid, &QAbstractItemView::doubleClicked, this, [this] { EditRow(); });
    // 批量修改… in the grid menu: each changed row is saved as the editor would save it, and
    // only the list's own stored columns are offered.
    m_grid->BatchProc = [this](TDataSet&) { m_list->BatchSave(); };
    // Makes every grid column read-only except the list's batch fields, compared
    // case-insensitively; run once for the current columns and again whenever the grid rebuilds
    // them.
    auto offerBatchFields = [this] {
        const QStringList fields = m_list->BatchFields();
        for (int i = 0; i < m_grid->ColumnCount(); ++i) {
            const QString name = m_grid->Column(i)->FieldName();
            m_grid->SetColumnReadOnly(name, !fields.contains(name, Qt::CaseInsensitive));
        }
    };
    connect(m_grid, &TqdDBGrid::ColumnsRebuilt, this, offerBatchFields);
    offerBatchFields();
    connect(menuAction, &QAction::triggered, this, [this, menuAction] {
        m_grid->PopupButtonClick(m_toolbar->widgetForAction(menuAction));
    });
    connect(m_search, &QLineEdit::textChanged, this, &TInfoListFrm::SearchChanged);
    UpdateCount();
}

TInfoListFrm::~TInfoListFrm()
{
    // The grid (a child, deleted after this body) must not outlive the set it shows.
    m_grid->SetDataSet(nullptr);
}

// Room for the toolbar, a few columns and a screenful of rows.
QSize TInfoListFrm::sizeHint() const { return QSize(640, 460).expandedTo(TaFrm::sizeHint()); }

void TInfoListFrm::AddLeftPanel(QWidget* panel) { m_center->insertWidget(0, panel); }

QAction* TInfoListFrm::AddTool(const QString& text, void (TInfoListFrm::*run)())
{
    QAction* a = m_toolbar->addAction(text);
    connect(a, &QAction::triggered, this, [this, run] { (this->*run)(); });
    return a;
}

// A set that is not active shows 0 instead of being asked for its count.
void TInfoListFrm::UpdateCount()
{
    const TMasterSet* set = m_list->Set();
    m_count->setText(QStringLiteral("共 %1 条记录").arg(set->Active() ? set->RecordCount() : 0));
}

// A refusal or error inside RunGuarded ends just this action; the count is updated either way,
// since rows may have been added or removed.
void TInfoListFrm::AddRow()
{
    RunGuarded([this] { m_list->Add(); });
    UpdateCount();
}

void TInfoListFrm::EditRow()
{
    RunGuarded([this] { m_list->Edit(); });
    UpdateCount();
}

void TInfoListFrm::DeleteRow()
{
    RunGuarded([this] { m_list->Delete(); });
    UpdateCount();
}

void TInfoListFrm::RefreshRows()
{
    RunGuarded([this] { m_list->RefreshOpen(); });
    UpdateCount();
}

// Sorting, printing and exporting leave the row count unchanged, so these commands skip
// UpdateCount.
void TInfoListFrm::SortRows()
{
    RunGuarded([this] { m_grid->SortDialog(); });
}

void TInfoListFrm::PrintRows()
{
    RunGuarded([this] { m_list->Print(); });
}

// Does nothing in windows that never called AddImportExport. The right check sits inside the
// guard, so a missing right ends the import before the wizard opens; the rows are read again only
// when the wizard reports success.
void TInfoListFrm::ImportRows()
{
    if (!m_importKind)
        return;
    RunGuarded([this] {
        CheckRight(m_list->Info().Right);
        if (RunDataImport(*m_importKind, this))
            m_list->Refresh();
    });
    UpdateCount();
}

void TInfoListFrm::ExportRows()
{
    RunGuarded([this] { m_grid->ExportDialog(); });
}

// With a field box, index -1 gives empty data and leaves the list and status untouched; otherwise
// the trimmed text is searched in that column. Example: " 123 " with 联系电话 chosen searches "123" in
// Tel. Without a field box the list's quick narrow is used.
void TInfoListFrm::SearchChanged(const QString& text)
{
    const QString keyword = text.trimmed();
    if (m_fieldBox) {
        const QString field = m_fieldBox->currentData().toString();
        if (field.isEmpty())
            return;
        // Matched literally: a quote, % or _ in the text neither breaks nor widens the search.
        RunGuarded([this, &field, &keyword] { m_list->Set()->SearchField(field, keyword); });
    } else {
        RunGuarded([this, &keyword] { m_list->Narrow(keyword); });
    }
    m_status->setText(TInfoList::NarrowStatusText(keyword));
    UpdateCount();
}

void TInfoListFrm::AddFieldSearch(const QList<TSearchField>& fields, int* remembered)
{
    m_rememberedField = remembered;
    m_fieldBox = new TqdComboBox(this);
    m_fieldBox->setObjectName(QStringLiteral("SearchFieldBox"));
    for (const TSearchField& f : fields)
        m_fieldBox->addItem(f.Caption, f.FieldName);
    // A null pointer, -1 or an index past the last field leaves no field chosen; e.g. remembered 2
    // selects the third field.
    m_fieldBox->setCurrentIndex(remembered && *remembered < m_fieldBox->count() ? *remembered : -1);
    m_fieldBox->setMinimumWidth(110);
    m_searchRow->setSpacing(6);
    m_searchRow->insertWidget(1, m_fieldBox);
    m_searchRow->insertWidget(2, new QLabel(QStringLiteral("值为"), this));
    m_search->setPlaceholderText(QString());
    // Choosing a field moves on to the text, which is searched in the new field at once.
    connect(m_fieldBox, &QComboBox::activated, this, [this](int index) {
        // activated fires only on a user's choice, so the remembered index follows the operator's
        // picks.
        if (m_rememberedField)
            *m_rememberedField = index;
        m_search->setFocus();
        SearchChanged(m_search->text());
    });
}

// Storing the kind also enables ImportRows. 导入 and 导出 are inserted before the action after 删除,
// keeping their order; e.g. 添加, 修改, 删除, separator becomes 添加, 修改, 删除, 导入, 导出, separator. A null
// "before" appends, and with no 删除 both go at the end.
void TInfoListFrm::AddImportExport(TImportKind kind)
{
    m_importKind = kind;
    auto* import = new QAction(QStringLiteral("导入"), this);
    auto* exportRows = new QAction(QStringLiteral("导出"), this);
    connect(import, &QAction::triggered, this, &TInfoListFrm::ImportRows);
    connect(exportRows, &QAction::triggered, this, &TInfoListFrm::ExportRows);
    const QList<QAction*> tools = m_toolbar->actions();
    for (int i = 0; i < tools.size(); ++i)
        if (tools[i]->text() == QStringLiteral("删除")) {
            QAction* before = i + 1 < tools.size() ? tools[i + 1] : nullptr;
            m_toolbar->insertAction(before, import);
            m_toolbar->insertAction(before, exportRows);
            return;
        }
    m_toolbar->addAction(import);
    m_toolbar->addAction(exportRows);
}
