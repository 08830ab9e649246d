#include "WareListFrm.h"

#include "WareReassignFrm.h"
#include "WarecataEditFrm.h"

#include "core/ErrorDisplay.h"
#include "core/QdControls.h"
#include "reports/QdDBGrid.h"
#include "masterdata/WareSet.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QToolBar>
#include <QTreeView>

namespace {

// The field chosen in "搜索", kept while the program runs (-1: none yet).
int& ChosenSearchField()
{
    static int chosen = -1;
    return chosen;
}

} // namespace

TWareListFrm::TWareListFrm(QWidget* parent)
    : TInfoListFrm(std::make_unique<TWareList>(), parent, QStringLiteral("WareListFrm"))
{
    m_wares = static_cast<TWareList*>(List());
    resize(sizeHint());
    m_tree = new TWarecataTree(this);
    m_tree->LoadFromDatabase(TCodeTree::TLoad::Browse);
    m_model = new TCodeTreeModel(m_tree, this);

    m_view = new QTreeView(this);
    m_view->setObjectName(QStringLiteral("CataTree"));
    m_view->setModel(m_model);
    m_view->header()->hide();
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setFixedWidth(180);
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    AddLeftPanel(m_view);

    // The root and "已分类" stay open; a collapse of either is undone at once.
    connect(m_view, &QTreeView::collapsed, this, [this](const QModelIndex& index) {
        if (!m_tree->CanCollapse(m_model->NodeOf(index)))
            m_view->expand(index);
    });
    connect(m_view->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
        TCodeTree::Node* node = m_model->NodeOf(current);
        if (node && node != m_tree->Selected())
            m_tree->Select(node);
        CataSelected();
    });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        m_view->expandAll();
        if (m_tree->Selected())
            m_view->setCurrentIndex(m_model->IndexOf(m_tree->Selected()));
        CataSelected();
    });
    connect(m_view, &QWidget::customContextMenuRequested, this, &TWareListFrm::ShowTreeMenu);

    // 归类 after 删除.
    const QList<QAction*> tools = ToolBar()->actions();
    QAction* reassign = new QAction(QStringLiteral("归类"), this);
    for (int i = 0; i < tools.size(); ++i)
        if (tools[i]->text() == QStringLiteral("删除")) {
            ToolBar()->insertAction(i + 1 < tools.size() ? tools[i + 1] : nullptr, reassign);
            break;
        }
    connect(reassign, &QAction::triggered, this, &TWareListFrm::ReassignClass);

    const TWareLabels labels = WareLabels();
    AddFieldSearch({{QStringLiteral("助查码"), QStringLiteral("LookId")},
                    {labels.Name, QStringLiteral("Name")},
                    {labels.PartNo, QStringLiteral("PartNo")},
                    {QStringLiteral("条形码"), QStringLiteral("Barcode")}},
                   &ChosenSearchField());
    AddImportExport(TImportKind::Ware);

    // The category name is short; its 50-character width would push the goods off the grid.
    // A saved layout still decides (the layout is applied again over the new default).
    m_wares->CataNameFld->DisplayWidth = 10;
    Grid()->LoadLayout();

    m_view->expandAll();
    if (m_tree->Selected())
        m_view->setCurrentIndex(m_model->IndexOf(m_tree->Selected()));
    CataSelected();
}

void TWareListFrm::CataSelected()
{
    const RWareCata cata = m_tree->SelectedRow();
    RunGuarded([this, &cata] {
        m_wares->SetNewWareCata(cata);
        m_wares->NarrowBy(TWareSet::SlotClassId, cata.Id < 0 ? QString() : cata.Code);
    });
    UpdateCount();
}

void TWareListFrm::ReassignClass()
{
    RunGuarded([this] { ReassignWareClass(m_wares, this); });
    CataSelected();
}

void TWareListFrm::ReloadTree()
{
    RunGuarded([this] { m_tree->Reload(); });
    // The model follows the tree's reset; make sure the narrowing does too.
    CataSelected();
}

void TWareListFrm::EditCategories()
{
    RunGuarded([this] {
        // Codes change on every save and a deleted category un-classifies its goods: the
        // goods' category columns are read again, not only the tree.
        if (EditWareCategories(this))
            m_wares->Refresh();
    });
    ReloadTree();
}

void TWareListFrm::ShowTreeMenu(const QPoint& pos)
{
    QMenu menu(this);
    QAction* edit = menu.addAction(QStringLiteral("分类设置..."));
    QAction* reload = menu.addAction(QStringLiteral("刷新"));
    QAction* chosen = menu.exec(m_view->viewport()->mapToGlobal(pos));
    if (chosen == edit)
        EditCategories();
    else if (chosen == reload)
        ReloadTree();
}

TWareListFrm* OpenWareList()
{
    auto* f = new TWareListFrm;
    f->ShowWindow();
    return f;
}
