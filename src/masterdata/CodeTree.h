#pragma once
// Path-coded trees: goods categories (wareclass) and sales districts (districts). Each row
// keeps its pre-order position (SlfId), its parent's position (PrtId) and a dotted path code
// ("1.", "1.2.") rebuilt on every save, so that a node with everything below it is a prefix
// test on the code. This is the tree without widgets: loading, renumbering, paths, selection,
// adding, removing and moving nodes, the one-transaction save, the logic of the edit windows,
// and an item model a QTreeView can show.
#include "MasterRecords.h"
#include "data/RecordSet.h"

#include <QAbstractItemModel>
#include <QObject>
#include <functional>
#include <memory>
#include <vector>

// What differs between the two trees.
struct TTreeKind {
    QString Table;         // "wareclass" / "districts"
    QString RefTable;      // "ware" / "client": rows that point into the tree
    QString RefColumn;     // "ClassId" / "DistrictId"
    QString NewName;       // name of a node added by "新增"
    QString BlankNameText; // shown when a node without a name stops the save
    bool PseudoNodes;      // the browse load has 全部 / 已分类 / 未分类
};
const TTreeKind& CataTreeKind();
const TTreeKind& DistTreeKind();

// Codes of the browse load's pseudo-nodes (their Id is 0).
namespace TreeCode {
inline const QString All = QStringLiteral("sys-all");
inline const QString Classed = QStringLiteral("sys-classed");
inline const QString Nulled = QStringLiteral("sys-nulled");
bool IsPseudo(const QString& code);
} // namespace TreeCode

// Reads "select Id, Code, Name, Note, SlfId, PrtId, Name as Path from <table> order by SlfId".
QVector<RTreeRow> ReadTreeRows(const TTreeKind& kind);

// Saves a whole tree in one transaction: rows no longer present are deleted (the rows that
// pointed at them lose the reference), the others updated, new ones (Id <= 0) inserted with
// max(Id)+1 counting on; the new Ids are written back into records. A statement that does
// not touch exactly one row rolls everything back and throws "保存失败, 没有返回成功值.".
bool SaveCodeTree(const TTreeKind& kind, QVector<RTreeRow>& records);

// The rows of a tree in SlfId order as a query set:
// "select Id, Code, Name, Note, SlfId, PrtId, Name as Path from <table> order by SlfId".
class TCodeTreeSet : public TQuerySet {
    Q_OBJECT
public:
    TCodeTreeSet(const TTreeKind& kind, QObject* owner = nullptr);
    const TTreeKind& Kind() const { return m_kind; }
    int OpenAll();
    RTreeRow CurrentRow() const;
    // The row with this Id in the open set, without moving the cursor; false when absent.
    bool FindNode(int id, RTreeRow& row) const;

    TField* IdFld;
    TField* CodeFld;
    TField* NameFld;
    TField* NoteFld;
    TField* SlfIdFld;
    TField* PrtIdFld;
    TField* PathFld;

private:
    TTreeKind m_kind;
};

class TCodeTree : public QObject {
    Q_OBJECT
public:
    struct Node {
        RTreeRow Row;
        bool Pseudo = false;
        Node* Parent = nullptr;
        std::vector<std::unique_ptr<Node>> Children;

        int Level() const; // 0 at the top
        bool HasChildren() const { return !Children.empty(); }
        bool IsBelow(const Node* other) const; // other is an ancestor
    };
    enum class TLoad { Browse, Edit };

    explicit TCodeTree(const TTreeKind& kind, QObject* parent = nullptr);
    ~TCodeTree() override;

    const TTreeKind& Kind() const { return m_kind; }
    TLoad LoadMode() const { return m_mode; }

    // Browse load: the root "全部" (sys-all) holding "已分类" (sys-classed, the tree) and
    // "未分类" (sys-nulled), when the kind has pseudo-nodes; "全部" is selected. Edit load
    // (and the browse load of a kind without pseudo-nodes): the tree alone. Rows without a
    // name are skipped; a row whose PrtId names no node added before goes to the load root.
    void Load(const QVector<RTreeRow>& rows, TLoad mode);
    // Reads the rows from the database and loads them.
    void LoadFromDatabase(TLoad mode);
    // Reads again keeping the selection: a real node by its Id (codes change on every save),
    // a pseudo-node by its code; when the node is gone, the load's own default selection.
    void Reload();

    const std::vector<std::unique_ptr<Node>>& Roots() const { return m_roots; }
    // Where top-level categories hang: "已分类" in a browse load with pseudo-nodes, else none.
    Node* LoadRoot() const { return m_loadRoot; }
    // Every node in pre-order, pseudo-nodes included.
    QList<Node*> Nodes() const;
    int RealCount() const;

    Node* Selected() const { return m_selected; }
    void Select(Node* node);
    bool SelectByCode(const QString& code);
    bool SelectById(int id);
    // The selected node's row; Id -1 when nothing is selected.
    RTreeRow SelectedRow() const;

    // Names from the top-level node down to node, each followed by a backslash.
    static QString TreePath(const Node* node);
    // The root and "已分类" of a browse load stay expanded; every other node collapses.
    bool CanCollapse(const Node* node) const;

    // Walks the real nodes in pre-order giving SlfId, PrtId and Code. A node whose trimmed
    // name is empty stops the walk: it is selected, the kind's warning is shown and false
    // returned (the nodes before it keep their new numbers, nothing is saved).
    bool Renumber();
    // The real nodes' rows in pre-order (what SaveTree stores).
    QVector<RTreeRow> Records() const;
    // Copies the Ids of saved records back into the nodes (same order as Records()).
    void ApplyRecords(const QVector<RTreeRow>& records);

    // Adds a node named name as the last child of parent (nullptr: top level) and selects it.
    Node* AddNode(Node* parent, const QString& name);
    // Removes node with its subtree; the selection moves to its parent, else nothing.
    void RemoveNode(Node* node);
    // A drop of node onto target (nullptr: empty space = top level) is refused onto itself,
    // onto its current parent and onto any of its descendants; pseudo-nodes never move.
    bool CanDrop(const Node* node, const Node* target) const;
    // Makes node the last child of target (or top-level); false when refused.
    bool Move(Node* node, Node* target);
    void SetName(Node* node, const QString& name);
    void SetNote(Node* node, const QString& note);

    bool Dirty() const { return m_dirty; }
    void SetDirty(bool on) { m_dirty = on; }

Q_SIGNALS:
    void AboutToReset();
    void ResetDone();
    void AboutToInsert(TCodeTree::Node* parent, int row);
    void Inserted();
    void AboutToRemove(TCodeTree::Node* parent, int row);
    void Removed();
    void AboutToMove(TCodeTree::Node* fromParent, int fromRow, TCodeTree::Node* toParent, int toRow);
    void Moved();
    void NodeChanged(TCodeTree::Node* node);
    void SelectionChanged(TCodeTree::Node* node);

private:
    std::vector<std::unique_ptr<Node>>& ChildrenOf(Node* parent);
    Node* ParentForTop() const { return m_loadRoot; }

    TTreeKind m_kind;
    TLoad m_mode = TLoad::Edit;
    std::vector<std::unique_ptr<Node>> m_roots;
    Node* m_loadRoot = nullptr;
    Node* m_selected = nullptr;
    bool m_dirty = false;
};

// The goods-category tree (width 180 in its windows).
class TWarecataTree : public TCodeTree {
    Q_OBJECT
public:
    explicit TWarecataTree(QObject* parent = nullptr) : TCodeTree(CataTreeKind(), parent) {}
};

// The district tree: no pseudo-nodes.
class TDistTree : public TCodeTree {
    Q_OBJECT
public:
    explicit TDistTree(QObject* parent = nullptr) : TCodeTree(DistTreeKind(), parent) {}
};

// An item model over a tree for QTreeView: one column with the names; the node travels in
// the index's internal pointer. In an edit load rows can be dragged onto other rows (the
// drop rules of TCodeTree::CanDrop apply).
class TCodeTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    // Roles: the node's code and Id.
    static constexpr int CodeRole = Qt::UserRole + 1;
    static constexpr int IdRole = Qt::UserRole + 2;

    explicit TCodeTreeModel(TCodeTree* tree, QObject* parent = nullptr);
    TCodeTree* Tree() const { return m_tree; }
    TCodeTree::Node* NodeOf(const QModelIndex& index) const;
    QModelIndex IndexOf(const TCodeTree::Node* node) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    Qt::DropActions supportedDropActions() const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column, const QModelIndex& parent) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column, const QModelIndex& parent) override;

private:
    TCodeTree::Node* DraggedNode(const QMimeData* data) const;
    TCodeTree* m_tree;
};

// The edit window of a tree ("分类" over goods categories, "区域" over districts) without
// its widgets: load with the last selected node, add, delete with its question, rename,
// drop, save when changed, and remember the selection on close.
class TCodeTreeEditor {
public:
    explicit TCodeTreeEditor(TCodeTree* tree) : m_tree(tree) {}

    // Edit load; selects the node stored under settings key 0 (the first node when none).
    void Load();
    // "新增": a child of the selected node (top level when none) with the kind's new name.
    TCodeTree::Node* AddNode();
    // "删除": asks "确定要删除 %s 及其以下所有子项吗?" (with children) or "确定要删除 %s 吗?";
    // false when nothing is selected or the answer was Cancel.
    bool DeleteSelected();
    bool CanDelete() const { return m_tree->Selected() != nullptr; }
    void SetName(const QString& name);
    void SetNote(const QString& note);
    QString SelectedPath() const;
    bool Drop(TCodeTree::Node* node, TCodeTree::Node* target) { return m_tree->Move(node, target); }
    // "确定": when changed, Renumber then SaveCodeTree and the new Ids back into the nodes.
    // True when the window may close (saved, or nothing to save). Save errors propagate.
    bool Save();
    // On close: stores the selected Id under key 0 when it differs from the loaded one.
    void RememberSelection();

private:
    TCodeTree* m_tree;
    int m_loadedId = 0;
};
