#pragma once
// "分类": the goods categories in edit mode. Names and notes change the selected node at
// once; nodes are added, deleted and dragged onto other nodes; 确定 renumbers and saves the
// whole tree when anything changed.
#include "core/Forms.h"
#include "masterdata/CodeTree.h"

#include <functional>

class QPushButton;
class QTreeView;
class TqdEdit;

class TWarecataEditFrm : public TADlgFrm {
    Q_OBJECT
public:
    // Loads the tree with the category last selected here pre-selected.
    explicit TWarecataEditFrm(QWidget* parent = nullptr);

    TWarecataTree* Tree() const { return m_tree; }
    TCodeTreeEditor& Editor() { return m_editor; }
    QTreeView* View() const { return m_view; }
    TqdEdit* PathEdit;
    TqdEdit* NameEdit;
    TqdEdit* NoteEdit;
    QPushButton* AddButton;
    QPushButton* DeleteButton;

    void AddCategory();
    void DeleteCategory();

protected:
    bool OnOk() override;
    void done(int r) override;

private:
    void ShowSelected();

    TWarecataTree* m_tree;
    TCodeTreeEditor m_editor;
    TCodeTreeModel* m_model;
    QTreeView* m_view;
};

// How the category window is run from the goods list (tests replace the modal run); true
// when it closed with OK.
std::function<bool(TWarecataEditFrm&)>& WarecataEditRunner();
// Checks right 14, then runs the category window; true when it closed with OK.
bool EditWareCategories(QWidget* parent = nullptr);
