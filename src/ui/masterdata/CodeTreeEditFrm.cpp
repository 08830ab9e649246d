/*
 * Runs the edit window of a path-coded tree. It joins three parts: a TCodeTree from the caller's
 * factory, a TCodeTreeEditor over it that adds, deletes, renames and saves, and a TCodeTreeModel
 * that shows the tree in a drag-enabled view. Selection flows both ways: the view's current index
 * selects the tree node, and the tree's SelectionChanged signal brings the view and the path, name
 * and note boxes back in line through ShowSelected. The last selected node is kept either in the
 * caller's int or, when that pointer is null, by the editor's own Load and RememberSelection. done
 * stores it on every close, whether by OK or by cancel.
 */
#include "CodeTreeEditFrm.h"

#include "core/ErrorDisplay.h"
#include "core/QdControls.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>

// m_tree is declared before m_editor, so the editor is built over a tree that already exists. The
// model is made only after LoadTree, so it starts from the loaded nodes.
TCodeTreeEditFrm::TCodeTreeEditFrm(const TCodeTreeEditLook& look, TCodeTree* (*makeTree)(QObject* owner), int* remembered,
                                   QWidget* parent)
    : TADlgFrm(look.ObjectName, parent), m_tree(makeTree(this)), m_editor(m_tree), m_remembered(remembered)
{
    setWindowTitle(look.Title);
    LoadTree();
    m_model = new TCodeTreeModel(m_tree, this);

    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    Body()->addLayout(row, 1);

    m_view = new QTreeView(this);
    m_view->setObjectName(look.ViewName);
    m_view->setModel(m_model);
    m_view->header()->hide();
    // Names are never edited in the view itself; they change only through NameEdit.
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    // Internal moves let a drop re-parent a node through the model; a drop on empty space puts it
    // at the top level.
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
    form->addRow(look.PathLabel, PathEdit);
    form->addRow(look.NameLabel, NameEdit);
    form->addRow(QStringLiteral("备注"), NoteEdit);
    side->addLayout(form);
    auto* buttons = new QHBoxLayout;
    AddButton = new QPushButton(QStringLiteral("新增"), this);
    AddButton->setObjectName(QStringLiteral("AddButton"));
    DeleteButton = new QPushButton(QStringLiteral("删除"), this);
    DeleteButton->setObjectName(QStringLiteral("DeleteButton"));
    // With auto-default off, Enter in the edit boxes does not press 新增 or 删除.
    AddButton->setAutoDefault(false);
    DeleteButton->setAutoDefault(false);
    buttons->addStretch(1);
    buttons->addWidget(AddButton);
    buttons->addWidget(DeleteButton);
    side->addLayout(buttons);
    if (!look.Hint.isEmpty()) {
        auto* hint = new QLabel(look.Hint, this);
        hint->setForegroundRole(QPalette::PlaceholderText);
        side->addSpacing(12);
        side->addWidget(hint);
    }
    side->addStretch(1);
    row->addLayout(side);

    connect(AddButton, &QPushButton::clicked, this, &TCodeTreeEditFrm::AddNode);
    connect(DeleteButton, &QPushButton::clicked, this, &TCodeTreeEditFrm::DeleteNode);
    // textEdited fires only for typing, not for the setText calls in ShowSelected, so showing a
    // node never renames it. The path is refreshed because it ends in the name.
    connect(NameEdit, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_editor.SetName(text);
        PathEdit->setText(m_editor.SelectedPath());
    });
    connect(NoteEdit, &QLineEdit::textEdited, this, [this](const QString& text) { m_editor.SetNote(text); });
    // The check breaks the loop: Select emits SelectionChanged, and ShowSelected then sets the
    // view's current index again.
    connect(m_view->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
        TCodeTree::Node* node = m_model->NodeOf(current);
        if (node != m_tree->Selected())
            m_tree->Select(node);
    });
    // The tree moves its selection itself on add, delete, a drop and a failed save.
    connect(m_tree, &TCodeTree::SelectionChanged, this, [this] { ShowSelected(); });
    // A dropped node lands under a parent that may have been folded.
    connect(m_model, &QAbstractItemModel::rowsMoved, this, [this] { m_view->expandAll(); });

    m_view->expandAll();
    ShowSelected();
}

TCodeTreeEditFrm::~TCodeTreeEditFrm()
{
    // The tree goes before the view among the children: the view must not read it then.
    m_view->setModel(nullptr);
}

// With a caller's int, the tree loads in edit mode and selects the remembered Id. If that Id is
// not found it falls back to the first root, and with no roots nothing is selected.
void TCodeTreeEditFrm::LoadTree()
{
    if (!m_remembered) {
        m_editor.Load();
        return;
    }
    m_tree->LoadFromDatabase(TCodeTree::TLoad::Edit);
    if (!m_tree->SelectById(*m_remembered) && !m_tree->Roots().empty())
        m_tree->Select(m_tree->Roots().front().get());
}

void TCodeTreeEditFrm::RememberSelection()
{
    if (!m_remembered) {
        m_editor.RememberSelection();
        return;
    }
    const TCodeTree::Node* node = m_tree->Selected();
    // Only a real node with an Id above zero is stored; otherwise the previous value stays.
    if (node && !node->Pseudo && node->Row.Id > 0)
        *m_remembered = node->Row.Id;
}

void TCodeTreeEditFrm::ShowSelected()
{
    TCodeTree::Node* node = m_tree->Selected();
    const QModelIndex index = node ? m_model->IndexOf(node) : QModelIndex();
    // The view is touched only when it differs from the tree, which avoids firing currentChanged
    // again for no reason.
    if (m_view->currentIndex() != index) {
        if (index.isValid())
            m_view->setCurrentIndex(index);
        else
            m_view->selectionModel()->clearCurrentIndex();
    }
    PathEdit->setText(node ? TCodeTree::TreePath(node) : QString());
    NameEdit->setText(node ? node->Row.Name : QString());
    NoteEdit->setText(node ? node->Row.Note : QString());
    // With nothing selected the name and note boxes are disabled; 删除 follows the editor's
    // CanDelete either way.
    NameEdit->setEnabled(node != nullptr);
    NoteEdit->setEnabled(node != nullptr);
    DeleteButton->setEnabled(m_editor.CanDelete());
}

void TCodeTreeEditFrm::AddNode()
{
    TCodeTree::Node* node = m_editor.AddNode();
    // When the editor adds a child, its parent is unfolded so the new node can be seen; a null
    // result or a new root skips this step.
    if (node && node->Parent)
        m_view->expand(m_model->IndexOf(node->Parent));
    ShowSelected();
    // Selecting the whole name lets the operator type over the new node's default name at once.
    NameEdit->setFocus();
    NameEdit->selectAll();
}

void TCodeTreeEditFrm::DeleteNode()
{
    // An error from the delete, or a refusal in it, is shown by RunGuarded, and the boxes are
    // refreshed either way.
    RunGuarded([this] { m_editor.DeleteSelected(); });
    ShowSelected();
}

bool TCodeTreeEditFrm::OnOk()
{
    bool saved = false;
    // saved stays false if Save throws, so 确定 leaves the window open after a failed save.
    RunGuarded([this, &saved] { saved = m_editor.Save(); });
    return saved;
}

void TCodeTreeEditFrm::done(int r)
{
    // This runs on every close, so the selection is kept after a cancel too; a failure here is
    // shown but does not stop the close.
    RunGuarded([this] { RememberSelection(); });
    TADlgFrm::done(r);
}
