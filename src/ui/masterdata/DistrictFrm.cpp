#include "DistrictFrm.h"

#include "core/ErrorDisplay.h"
#include "core/Operator.h"
#include "core/QdControls.h"
#include "masterdata/MasterConsts.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>

TDistrictEditFrm::TDistrictEditFrm(QWidget* parent)
    : TADlgFrm(QStringLiteral("DistrictEditFrm"), parent), m_tree(new TDistTree(this)), m_editor(m_tree)
{
    setWindowTitle(QStringLiteral("区域"));
    m_editor.Load();
    m_model = new TCodeTreeModel(m_tree, this);

    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    Body()->addLayout(row, 1);

    m_view = new QTreeView(this);
    m_view->setObjectName(QStringLiteral("DistTree"));
    m_view->setModel(m_model);
    m_view->header()->hide();
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setDragDropMode(QAbstractItemView::InternalMove);
    m_view->setDefaultDropAction(Qt::MoveAction);
    m_view->setDragEnabled(true);
    m_view->setAcceptDrops(true);
    m_view->setDropIndicatorShown(true);
    m_view->setMinimumSize(220, 320);
    row->addWidget(m_view, 1);

    auto* side = new QVBoxLayout;
    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setVerticalSpacing(8);
    PathEdit = new TqdEdit(this);
    PathEdit->setObjectName(QStringLiteral("PathEdit"));
    PathEdit->setReadOnly(true);
    PathEdit->setMinimumWidth(220);
    NameEdit = new TqdEdit(this);
    NameEdit->setObjectName(QStringLiteral("NameEdit"));
    NameEdit->setMaxLength(30);
    NoteEdit = new TqdEdit(this);
    NoteEdit->setObjectName(QStringLiteral("NoteEdit"));
    NoteEdit->setMaxLength(50);
    form->addRow(QStringLiteral("区域全称"), PathEdit);
    form->addRow(QStringLiteral("区域名称"), NameEdit);
    form->addRow(QStringLiteral("备注"), NoteEdit);
    side->addLayout(form);
    auto* buttons = new QHBoxLayout;
    AddButton = new QPushButton(QStringLiteral("新增"), this);
    AddButton->setObjectName(QStringLiteral("AddButton"));
    DeleteButton = new QPushButton(QStringLiteral("删除"), this);
    DeleteButton->setObjectName(QStringLiteral("DeleteButton"));
    AddButton->setAutoDefault(false);
    DeleteButton->setAutoDefault(false);
    buttons->addStretch(1);
    buttons->addWidget(AddButton);
    buttons->addWidget(DeleteButton);
    side->addLayout(buttons);
    auto* hint = new QLabel(QStringLiteral("拖动一个区域到另一个区域上, 即成为它的下级区域;\n拖到空白处, 即成为顶级区域."), this);
    hint->setForegroundRole(QPalette::PlaceholderText);
    side->addSpacing(12);
    side->addWidget(hint);
    side->addStretch(1);
    row->addLayout(side);

    connect(AddButton, &QPushButton::clicked, this, &TDistrictEditFrm::AddDistrict);
    connect(DeleteButton, &QPushButton::clicked, this, &TDistrictEditFrm::DeleteDistrict);
    connect(NameEdit, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_editor.SetName(text);
        PathEdit->setText(m_editor.SelectedPath());
    });
    connect(NoteEdit, &QLineEdit::textEdited, this, [this](const QString& text) { m_editor.SetNote(text); });
    connect(m_view->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
        TCodeTree::Node* node = m_model->NodeOf(current);
        if (node != m_tree->Selected())
            m_tree->Select(node);
    });
    // The tree moves its selection itself on add, delete, a drop and a failed save.
    connect(m_tree, &TCodeTree::SelectionChanged, this, [this] { ShowSelected(); });
    connect(m_model, &QAbstractItemModel::rowsMoved, this, [this] { m_view->expandAll(); });

    m_view->expandAll();
    ShowSelected();
}

TDistrictEditFrm::~TDistrictEditFrm()
{
    m_view->setModel(nullptr);
}

void TDistrictEditFrm::ShowSelected()
{
    TCodeTree::Node* node = m_tree->Selected();
    const QModelIndex index = node ? m_model->IndexOf(node) : QModelIndex();
    if (m_view->currentIndex() != index) {
        if (index.isValid())
            m_view->setCurrentIndex(index);
        else
            m_view->selectionModel()->clearCurrentIndex();
    }
    PathEdit->setText(node ? TCodeTree::TreePath(node) : QString());
    NameEdit->setText(node ? node->Row.Name : QString());
    NoteEdit->setText(node ? node->Row.Note : QString());
    NameEdit->setEnabled(node != nullptr);
    NoteEdit->setEnabled(node != nullptr);
    DeleteButton->setEnabled(m_editor.CanDelete());
}

void TDistrictEditFrm::AddDistrict()
{
    TCodeTree::Node* node = m_editor.AddNode();
    if (node && node->Parent)
        m_view->expand(m_model->IndexOf(node->Parent));
    ShowSelected();
    NameEdit->setFocus();
    NameEdit->selectAll();
}

void TDistrictEditFrm::DeleteDistrict()
{
    RunGuarded([this] { m_editor.DeleteSelected(); });
    ShowSelected();
}

bool TDistrictEditFrm::OnOk()
{
    bool saved = false;
    RunGuarded([this, &saved] { saved = m_editor.Save(); });
    return saved;
}

void TDistrictEditFrm::done(int r)
{
    RunGuarded([this] { m_editor.RememberSelection(); });
    TADlgFrm::done(r);
}

std::function<bool(TDistrictEditFrm&)>& DistrictEditRunner()
{
    static std::function<bool(TDistrictEditFrm&)> runner = [](TDistrictEditFrm& f) { return f.Execute(); };
    return runner;
}

bool EditDistricts(QWidget* owner)
{
    CheckRight(MasterRight::Client);
    TDistrictEditFrm f(owner);
    return DistrictEditRunner()(f);
}
