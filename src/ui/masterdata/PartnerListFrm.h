#pragma once
// The supplier and client list windows: the dictionary list window over the partner lists
// with the field search, import and export; the client window with the district tree that
// narrows it.
#include "InfoListFrm.h"

#include <memory>

class QTreeView;
class TClientList;
class TCodeTreeModel;
class TDistTree;

// The supplier window, and the base of the client window: 760 x 560.
class TPartnerListFrm : public TInfoListFrm {
    Q_OBJECT
public:
    // kind: TImportKind::Supplier or TImportKind::Client (the import, and which remembered
    // search field the window starts with).
    TPartnerListFrm(std::unique_ptr<TInfoList> list, const QString& name, TImportKind kind, QWidget* parent = nullptr);
    QSize sizeHint() const override;
};

class TClientListFrm : public TPartnerListFrm {
    Q_OBJECT
public:
    explicit TClientListFrm(QWidget* parent = nullptr);
    ~TClientListFrm() override;

    TClientList* Clients() const;
    TDistTree* Tree() const { return m_tree.get(); }
    QTreeView* TreeView() const { return m_view; }
    // Selects the district with this code (empty: none) and narrows the clients to it and the
    // districts below it.
    void SelectDistrict(const QString& code);
    // "刷新": reads the districts again keeping the selection.
    void ReloadTree();
    // "区域设置...": the district window, then the tree and the clients read again.
    void EditDistricts();

private:
    void DistrictChanged();
    void ShowTreeMenu(const QPoint& pos);

    std::unique_ptr<TDistTree> m_tree;
    TCodeTreeModel* m_model;
    QTreeView* m_view;
};

// Open the windows (the caller has checked the right).
TPartnerListFrm* OpenSupplierList();
TClientListFrm* OpenClientList();
