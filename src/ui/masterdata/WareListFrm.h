#pragma once
// "货物资料": the goods list with the category tree on its left.
#include "InfoListFrm.h"

class QTreeView;
class TCodeTreeModel;
class TWareList;
class TWarecataTree;

class TWareListFrm : public TInfoListFrm {
    Q_OBJECT
public:
    explicit TWareListFrm(QWidget* parent = nullptr);

    TWareList* Wares() const { return m_wares; }
    TWarecataTree* CataTree() const { return m_tree; }
    QTreeView* CataView() const { return m_view; }
    QSize sizeHint() const override { return QSize(760, 560); }

    // The tree's "刷新": reads the categories again keeping the selected one.
    void ReloadTree();
    // 归类: "更换货品分类", then the goods as moved.
    void ReassignClass();
    // The tree's "分类设置...": the category window, then the tree read again.
    void EditCategories();

private:
    // A node became the selected one: the goods narrow to it and new goods start in it.
    void CataSelected();
    void ShowTreeMenu(const QPoint& pos);

    TWareList* m_wares;
    TWarecataTree* m_tree;
    TCodeTreeModel* m_model;
    QTreeView* m_view;
};

// Opens a goods list window (the caller has checked the right).
TWareListFrm* OpenWareList();
