/*
 * Builds the supplier and client list windows on the shared dictionary list window. The
 * constructor adds a four-field search, whose chosen field is kept in a global per window kind,
 * and the import and export for the kind. The client window adds a left panel with a district
 * tree: a TDistTree shown through a TCodeTreeModel in a QTreeView. Each path that can change the
 * district (the view's current item, SelectDistrict, ReloadTree, EditDistricts) ends in
 * DistrictChanged. DistrictChanged narrows the client list by the selected node's code and
 * refreshes the count. The tree is owned through a unique_ptr, while the model and view are Qt
 * children of the window.
 */
#include "PartnerListFrm.h"

#include "DistrictFrm.h"

#include "core/ErrorDisplay.h"
#include "masterdata/CodeTree.h"
#include "masterdata/PartnerSet.h"
#include "reports/QdDBGrid.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {
// The field chosen in "搜索" of each window kind, kept while the program runs (-1: none yet).
int g_supplierSearchField = -1;
int g_clientSearchField = -1;
} // namespace

TPartnerListFrm::TPartnerListFrm(std::unique_ptr<TInfoList> list, const QString& name, TImportKind kind, QWidget* parent)
    : TInfoListFrm(std::move(list), parent, name)
{
    resize(sizeHint());
    // The name column's caption is read from the data set's field, so the search entry uses the
    // same label as the list; the other three captions are fixed.
    const TField* nameField = List()->Set()->DataSet()->FieldByName(QStringLiteral("Name"));
    AddFieldSearch({{QStringLiteral("助查码"), QStringLiteral("LookId")},
                    {nameField->DisplayLabel, QStringLiteral("Name")},
                    {QStringLiteral("联系电话"), QStringLiteral("Tel")},
                    {QStringLiteral("联系人"), QStringLiteral("Linkman")}},
                   kind == TImportKind::Client ? &g_clientSearchField : &g_supplierSearchField);
    AddImportExport(kind);
}

// expandedTo takes the larger value of each dimension: a base hint of 800 x 500 gives 800 x 560.
QSize TPartnerListFrm::sizeHint() const { return QSize(760, 560).expandedTo(TaFrm::sizeHint()); }

TPartnerListFrm* OpenSupplierList()
{
    // Each call builds a new window with no parent and returns it, so the caller can reach its
    // controls.
    auto* f = new TPartnerListFrm(std::make_unique<TSupplierList>(), QStringLiteral("SupplierListFrm"), TImportKind::Supplier);
    f->ShowWindow();
    return f;
}

TClientListFrm* OpenClientList()
{
    auto* f = new TClientListFrm;
    f->ShowWindow();
    return f;
}

TClientListFrm::TClientListFrm(QWidget* parent)
    : TPartnerListFrm(std::make_unique<TClientList>(), QStringLiteral("ClientListFrm"), TImportKind::Client, parent),
      m_tree(std::make_unique<TDistTree>())
{
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("DistPanel"));
    panel->setFixedWidth(180);
    auto* box = new QVBoxLayout(panel);
    box->setContentsMargins(6, 0, 0, 0);
    box->setSpacing(4);
    box->addWidget(new QLabel(QStringLiteral("区域"), panel));
    // The districts are read before the model is built on the tree, so the model starts with the
    // loaded nodes.
    m_tree->LoadFromDatabase(TCodeTree::TLoad::Browse);
    m_model = new TCodeTreeModel(m_tree.get(), this);
    m_view = new QTreeView(panel);
    m_view->setObjectName(QStringLiteral("DistView"));
    m_view->setHeaderHidden(true);
    m_view->setModel(m_model);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    m_view->expandAll();
    box->addWidget(m_view, 1);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(4);
    auto* edit = new QPushButton(QStringLiteral("区域设置..."), panel);
    edit->setObjectName(QStringLiteral("DistEdit"));
    auto* refresh = new QPushButton(QStringLiteral("刷新"), panel);
    refresh->setObjectName(QStringLiteral("DistRefresh"));
    buttons->addWidget(edit, 1);
    buttons->addWidget(refresh, 1);
    box->addLayout(buttons);
    connect(edit, &QPushButton::clicked, this, &TClientListFrm::EditDistricts);
    AddLeftPanel(panel);

    // No district is selected at first: all clients show.
    m_view->setCurrentIndex(QModelIndex());
    m_tree->Select(nullptr);
    // Maps the view's new current index to its node; an invalid index gives the tree no selection,
    // then the list is narrowed to the new choice.
    connect(m_view->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
        m_tree->Select(m_model->NodeOf(current));
        DistrictChanged();
    });
    // The reload runs through RunGuarded, like the other database steps in this file.
    connect(refresh, &QPushButton::clicked, this, [this] { RunGuarded([this] { ReloadTree(); }); });
    connect(m_view, &QWidget::customContextMenuRequested, this, &TClientListFrm::ShowTreeMenu);
}

void TClientListFrm::ShowTreeMenu(const QPoint& pos)
{
    QMenu menu(this);
    QAction* edit = menu.addAction(QStringLiteral("区域设置..."));
    QAction* reload = menu.addAction(QStringLiteral("刷新"));
    // pos arrives in viewport coordinates, so it is mapped from the viewport. exec returns null
    // when the menu is dismissed, and then neither branch runs.
    QAction* chosen = menu.exec(m_view->viewport()->mapToGlobal(pos));
    if (chosen == edit)
        EditDistricts();
    else if (chosen == reload)
        RunGuarded([this] { ReloadTree(); });
}

void TClientListFrm::EditDistricts()
{
    RunGuarded([this] {
        // Codes change on every save and a deleted district leaves its clients without one:
        // the clients' district columns are read again, not only the tree.
        if (::EditDistricts(this))
            List()->Refresh();
        // The tree is reloaded whatever the district window returned.
        ReloadTree();
    });
    // Stays outside the guard, so the count is updated even when the guarded steps fail.
    UpdateCount();
}

TClientListFrm::~TClientListFrm()
{
    m_view->setModel(nullptr); // the model looks into the tree, which goes first
}

TClientList* TClientListFrm::Clients() const { return static_cast<TClientList*>(List()); }

void TClientListFrm::SelectDistrict(const QString& code)
{
    // An empty code, or a code the tree does not find, falls to the else branch: no district, all
    // clients.
    if (!code.isEmpty() && m_tree->SelectByCode(code)) {
        m_view->setCurrentIndex(m_model->IndexOf(m_tree->Selected()));
    } else {
        m_view->setCurrentIndex(QModelIndex());
        m_tree->Select(nullptr);
    }
    // Runs even when the view's current index did not move, so the list is narrowed again either
    // way.
    DistrictChanged();
}

void TClientListFrm::ReloadTree()
{
    m_tree->Reload();
    m_view->expandAll();
    // After Reload, a node that is still selected is made current in the view again, so the
    // highlight matches the tree.
    if (m_tree->Selected())
        m_view->setCurrentIndex(m_model->IndexOf(m_tree->Selected()));
    DistrictChanged();
}

void TClientListFrm::DistrictChanged()
{
    const TCodeTree::Node* node = m_tree->Selected();
    // With no node selected, an empty code is passed, which the list treats as no district.
    const QString code = node ? node->Row.Code : QString();
    RunGuarded([this, &code] { Clients()->NarrowByDistrict(code); });
    UpdateCount();
}
