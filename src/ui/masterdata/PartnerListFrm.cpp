#include "PartnerListFrm.h"

#include "core/ErrorDisplay.h"
#include "masterdata/CodeTree.h"
#include "masterdata/PartnerSet.h"
#include "reports/QdDBGrid.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

TPartnerListFrm::TPartnerListFrm(std::unique_ptr<TInfoList> list, const QString& name, QWidget* parent)
    : TInfoListFrm(std::move(list), parent, name)
{
    resize(sizeHint());
}

QSize TPartnerListFrm::sizeHint() const { return QSize(760, 560).expandedTo(TaFrm::sizeHint()); }

TPartnerListFrm* OpenSupplierList()
{
    auto* f = new TPartnerListFrm(std::make_unique<TSupplierList>(), QStringLiteral("SupplierListFrm"));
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
    : TPartnerListFrm(std::make_unique<TClientList>(), QStringLiteral("ClientListFrm"), parent),
      m_tree(std::make_unique<TDistTree>())
{
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("DistPanel"));
    panel->setFixedWidth(180);
    auto* box = new QVBoxLayout(panel);
    box->setContentsMargins(6, 0, 0, 0);
    box->setSpacing(4);
    box->addWidget(new QLabel(QStringLiteral("区域"), panel));
    m_tree->LoadFromDatabase(TCodeTree::TLoad::Browse);
    m_model = new TCodeTreeModel(m_tree.get(), this);
    m_view = new QTreeView(panel);
    m_view->setObjectName(QStringLiteral("DistView"));
    m_view->setHeaderHidden(true);
    m_view->setModel(m_model);
    m_view->expandAll();
    box->addWidget(m_view, 1);
    auto* refresh = new QPushButton(QStringLiteral("刷新"), panel);
    refresh->setObjectName(QStringLiteral("DistRefresh"));
    box->addWidget(refresh);
    AddLeftPanel(panel);

    // No district is selected at first: all clients show.
    m_view->setCurrentIndex(QModelIndex());
    m_tree->Select(nullptr);
    connect(m_view->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
        m_tree->Select(m_model->NodeOf(current));
        DistrictChanged();
    });
    connect(refresh, &QPushButton::clicked, this, [this] { RunGuarded([this] { ReloadTree(); }); });
}

TClientListFrm::~TClientListFrm()
{
    m_view->setModel(nullptr); // the model looks into the tree, which goes first
}

TClientList* TClientListFrm::Clients() const { return static_cast<TClientList*>(List()); }

void TClientListFrm::SelectDistrict(const QString& code)
{
    if (!code.isEmpty() && m_tree->SelectByCode(code)) {
        m_view->setCurrentIndex(m_model->IndexOf(m_tree->Selected()));
    } else {
        m_view->setCurrentIndex(QModelIndex());
        m_tree->Select(nullptr);
    }
    DistrictChanged();
}

void TClientListFrm::ReloadTree()
{
    m_tree->Reload();
    m_view->expandAll();
    if (m_tree->Selected())
        m_view->setCurrentIndex(m_model->IndexOf(m_tree->Selected()));
    DistrictChanged();
}

void TClientListFrm::DistrictChanged()
{
    const TCodeTree::Node* node = m_tree->Selected();
    const QString code = node ? node->Row.Code : QString();
    RunGuarded([this, &code] { Clients()->NarrowByDistrict(code); });
    UpdateCount();
}
