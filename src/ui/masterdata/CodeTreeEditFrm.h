#pragma once
// The edit window of a path-coded tree ("分类", "区域"): the tree on the left, the selected
// node's full path, name and note on the right with 新增 and 删除. Names and notes change the
// selected node at once; nodes are dragged onto other nodes (empty space: top level); 确定
// renumbers and saves the whole tree when anything changed and closes only when that
// succeeded; the window opens on the node last selected in it.
#include "core/Forms.h"
#include "core/Operator.h"
#include "masterdata/CodeTree.h"

#include <functional>

class QPushButton;
class QTreeView;
class TqdEdit;

// What one tree window shows.
struct TCodeTreeEditLook {
    QString ObjectName; // also the help topic
    QString Title;
    QString ViewName;   // object name of the tree view
    QString PathLabel;  // "类别全称" / "区域全称"
    QString NameLabel;  // "类别名称" / "区域名称"
    QString Hint;       // shown below the buttons; empty: none
};

class TCodeTreeEditFrm : public TADlgFrm {
    Q_OBJECT
public:
    ~TCodeTreeEditFrm() override;

    TCodeTree* Tree() const { return m_tree; }
    TCodeTreeEditor& Editor() { return m_editor; }
    QTreeView* View() const { return m_view; }
    TqdEdit* PathEdit;
    TqdEdit* NameEdit;
    TqdEdit* NoteEdit;
    QPushButton* AddButton;
    QPushButton* DeleteButton;

    // "新增": a new node under the selected one, selected with its name ready to type.
    void AddNode();
    // "删除": asks, then removes the selected node with everything below it.
    void DeleteNode();

protected:
    // makeTree builds the window's tree (owned by the window). remembered: where the window
    // keeps its last selected node Id for this run of the program; nullptr keeps it in the
    // settings under Keys::TreeNode.
    TCodeTreeEditFrm(const TCodeTreeEditLook& look, TCodeTree* (*makeTree)(QObject* owner), int* remembered,
                     QWidget* parent);

    bool OnOk() override;
    void done(int r) override;

private:
    void LoadTree();
    void RememberSelection();
    void ShowSelected();

    TCodeTree* m_tree;
    TCodeTreeEditor m_editor;
    int* m_remembered;
    TCodeTreeModel* m_model;
    QTreeView* m_view;
};

// The modal run of a tree window, behind a seam that tests replace; true when it closed with OK.
template <class TFrm>
std::function<bool(TFrm&)>& TreeEditRunner()
{
    static std::function<bool(TFrm&)> runner = [](TFrm& f) { return f.Execute(); };
    return runner;
}

// Checks the right (a refusal ends the action), then runs the tree window through its seam.
template <class TFrm>
bool RunTreeEdit(int right, QWidget* owner)
{
    CheckRight(right);
    TFrm f(owner);
    return TreeEditRunner<TFrm>()(f);
}
