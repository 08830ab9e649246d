#pragma once
// "分类": the goods categories in edit mode (the tree window of CodeTreeEditFrm.h). It keeps
// its last selected category in the settings (Keys::TreeNode). Picking a category is
// TWarecataPickFrm, moving goods between categories TWareReassignFrm.
#include "CodeTreeEditFrm.h"

#include <functional>

class TWarecataEditFrm : public TCodeTreeEditFrm {
    Q_OBJECT
public:
    // Loads the tree with the category last selected here pre-selected.
    explicit TWarecataEditFrm(QWidget* parent = nullptr);

    TWarecataTree* Tree() const { return static_cast<TWarecataTree*>(TCodeTreeEditFrm::Tree()); }
    void AddCategory() { AddNode(); }
    void DeleteCategory() { DeleteNode(); }
};

// How the category window is run from the goods list (tests replace the modal run); true
// when it closed with OK.
std::function<bool(TWarecataEditFrm&)>& WarecataEditRunner();
// Checks right 14, then runs the category window; true when it closed with OK.
bool EditWareCategories(QWidget* parent = nullptr);
