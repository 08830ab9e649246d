/*
 * Keeps a two-level-or-deeper code tree for goods categories or client districts. Each kind is
 * described by a TTreeKind: the tree's table, the table and column that refer to it, and whether
 * browse mode adds pseudo nodes. TCodeTree builds nodes from database rows, is edited in memory,
 * and announces every change through begin/end signal pairs. TCodeTreeModel turns those pairs into
 * Qt model calls for a view. On save, TCodeTreeEditor renumbers the nodes in depth-first order and
 * writes them through SaveCodeTree inside one transaction. It then copies the stored ids back into
 * the nodes in that same order.
 */
#include "CodeTree.h"

#include "core/KeyValue.h"
#include "data/Database.h"
#include "data/Errors.h"
#include "data/Prompter.h"

#include <QHash>
#include <QMimeData>
#include <QSqlQuery>

// ---------------------------------------------------------------- kinds

const TTreeKind& CataTreeKind()
{
    // The last argument turns on pseudo nodes in browse mode. Categories get them; districts do
    // not.
    static const TTreeKind kind{QStringLiteral("wareclass"), QStringLiteral("ware"), QStringLiteral("ClassId"),
                                QStringLiteral("新的分类"), QStringLiteral("\r\n分类名称不能是空白,必须填写.\t"), true};
    return kind;
}

const TTreeKind& DistTreeKind()
{
    static const TTreeKind kind{QStringLiteral("districts"), QStringLiteral("client"), QStringLiteral("DistrictId"),
                                QStringLiteral("新的区域"), QStringLiteral("\r\n区域名称不能是空白,必须填写.\t"), false};
    return kind;
}

// A code equal to one of the three pseudo codes belongs to a pseudo node rather than a stored row.
bool TreeCode::IsPseudo(const QString& code) { return code == All || code == Classed || code == Nulled; }

QVector<RTreeRow> ReadTreeRows(const TTreeKind& kind)
{
    // Rows come ordered by SlfId, and TCodeTree::Load depends on that to find parents. Path starts
    // out as the row's own name.
    TQueryRows q = Database().Select(
        QStringLiteral("select Id, Code, Name, [Note], SlfId, PrtId, Name as Path from %1 order by SlfId").arg(kind.Table));
    QVector<RTreeRow> rows;
    while (q.next()) {
        RTreeRow r;
        r.Id = q.value(0).toInt();
        r.Code = q.value(1).toString();
        r.Name = q.value(2).toString();
        r.Note = q.value(3).toString();
        r.SlfId = q.value(4).toInt();
        r.PrtId = q.value(5).toInt();
        r.Path = q.value(6).toString();
        rows.append(r);
    }
    q.finish();
    return rows;
}

// Existing rows are matched by Id. Rows in the table but not in records are deleted, rows with an
// Id are updated, and rows with Id 0 or less are inserted under new Ids. A failure throws EqdError
// before Commit; the caller's records change only when the commit succeeds.
bool SaveCodeTree(const TTreeKind& kind, QVector<RTreeRow>& records)
{
    TDatabase& db = Database();
    // New Ids reach the caller only after the commit: a rolled-back save must not leave
    // records that claim rows which do not exist.
    QVector<RTreeRow> work = records;
    TTransaction tr(db);
    // Locking the table keeps max(Id) below stable while new Ids are handed out.
    db.LockTable(kind.Table);
    bool ok = true;

    // Starting the list with -1 keeps "not in(...)" valid SQL even when no record has an Id yet.
    QString keep = QStringLiteral("-1");
    for (const RTreeRow& r : work)
        if (r.Id > 0)
            keep += QStringLiteral(", %1").arg(r.Id);
    QList<int> gone;
    {
        TQueryRows q = db.Select(QStringLiteral("select Id from %1 where Id not in(%2)").arg(kind.Table, keep));
        while (q.next())
            gone.append(q.value(0).toInt());
        q.finish();
    }
    for (int id : gone) {
        // References from the other table are set to null first, so its rows end up uncategorised
        // instead of pointing to a deleted id.
        db.ExecSql(QStringLiteral("update %1 set %2=null where %2=:ClassId").arg(kind.RefTable, kind.RefColumn),
                   {{QStringLiteral("ClassId"), id}});
        // A delete that hits anything other than exactly one row stops the save.
        if (db.ExecSql(QStringLiteral("delete from %1 where Id=:Id").arg(kind.Table), {{QStringLiteral("Id"), id}}) != 1) {
            ok = false;
            break;
        }
    }

    if (ok) {
        // Clearing the codes may fail without harm; a savepoint keeps the transaction usable.
        db.BeginTrans();
        try {
            db.ExecSql(QStringLiteral("update %1 set Code=null").arg(kind.Table));
            db.CommitTrans();
        } catch (const EDatabaseError&) {
            db.RollbackTrans();
        }
        // New Ids continue from the highest one left. Example: max Id 12 gives two new rows 13 and
        // 14.
        int next = db.Scalar(QStringLiteral("select max(Id) from %1").arg(kind.Table)).toInt();
        for (RTreeRow& r : work) {
            TDBParameters params{{QStringLiteral("Code"), r.Code},   {QStringLiteral("Name"), r.Name},
                                 {QStringLiteral("Note"), r.Note},   {QStringLiteral("SlfId"), r.SlfId},
                                 {QStringLiteral("PrtId"), r.PrtId}, {QStringLiteral("Id"), r.Id}};
            int n;
            if (r.Id > 0) {
                n = db.ExecSql(QStringLiteral("update %1 set Code=:Code, Name=:Name, [Note]=:Note, SlfId=:SlfId, PrtId=:PrtId where Id=:Id")
                                   .arg(kind.Table),
                               params);
            } else {
                r.Id = ++next;
                // Id is the last parameter in the list above, so this puts the new number into the
                // insert.
                params.last().Value = r.Id;
                n = db.ExecSql(QStringLiteral("insert into %1(Code, Name, [Note], SlfId, PrtId, Id)values(:Code, :Name, :Note, :SlfId, :PrtId, :Id)")
                                   .arg(kind.Table),
                               params);
            }
            if (n != 1) {
                ok = false;
                break;
            }
        }
    }
    if (!ok)
        throw EqdError(QStringLiteral("保存失败, 没有返回成功值."));
    tr.Commit();
    records = work;
    return true;
}

// ---------------------------------------------------------------- the set

TCodeTreeSet::TCodeTreeSet(const TTreeKind& kind, QObject* owner) : TQuerySet(owner), m_kind(kind)
{
    // Integer fields take -1 as their size.
    IdFld = AddField(TFieldKind::Integer, QStringLiteral("Id"), -1, false, QStringLiteral("Id"));
    CodeFld = AddField(TFieldKind::String, QStringLiteral("Code"), 50, true, QStringLiteral("编码"));
    NameFld = AddField(TFieldKind::String, QStringLiteral("Name"), 30, true, QStringLiteral("类别名称"));
    NoteFld = AddField(TFieldKind::String, QStringLiteral("Note"), 50, true, QStringLiteral("备注"));
    SlfIdFld = AddField(TFieldKind::Integer, QStringLiteral("SlfId"), -1, false, QStringLiteral("SlfId"));
    PrtIdFld = AddField(TFieldKind::Integer, QStringLiteral("PrtId"), -1, false, QStringLiteral("PrtId"));
    PathFld = AddField(TFieldKind::String, QStringLiteral("Path"), 250, true, QStringLiteral("类别全称"));
}

int TCodeTreeSet::OpenAll()
{
    return Open(QStringLiteral("select Id, Code, Name, Note, SlfId, PrtId, Name as Path from %1 order by SlfId").arg(m_kind.Table));
}

RTreeRow TCodeTreeSet::CurrentRow() const { return RTreeRow::Read(TDataSetRow(m_ds)); }

// This is a linear scan over the loaded rows. It returns false when the set is closed or no row
// has the id, and row is left untouched in that case.
bool TCodeTreeSet::FindNode(int id, RTreeRow& row) const
{
    if (!m_ds->Active())
        return false;
    for (int r = 0; r < m_ds->RecordCount(); ++r) {
        if (m_ds->ValueAt(r, IdFld->Index()).toInt() != id)
            continue;
        row.Id = id;
        row.Code = m_ds->ValueAt(r, CodeFld->Index()).toString();
        row.Name = m_ds->ValueAt(r, NameFld->Index()).toString();
        row.Note = m_ds->ValueAt(r, NoteFld->Index()).toString();
        row.SlfId = m_ds->ValueAt(r, SlfIdFld->Index()).toInt();
        row.PrtId = m_ds->ValueAt(r, PrtIdFld->Index()).toInt();
        row.Path = m_ds->ValueAt(r, PathFld->Index()).toString();
        return true;
    }
    return false;
}

// ---------------------------------------------------------------- nodes

int TCodeTree::Node::Level() const
{
    // The count of ancestors: a top-level node is 0 and its children are 1.
    int level = 0;
    for (const Node* p = Parent; p; p = p->Parent)
        ++level;
    return level;
}

// Only strict ancestors are checked, so a node is never below itself.
bool TCodeTree::Node::IsBelow(const Node* other) const
{
    for (const Node* p = Parent; p; p = p->Parent)
        if (p == other)
            return true;
    return false;
}

TCodeTree::TCodeTree(const TTreeKind& kind, QObject* parent) : QObject(parent), m_kind(kind) {}

TCodeTree::~TCodeTree() = default;

// A null parent stands for the top level, whose nodes live in m_roots.
std::vector<std::unique_ptr<TCodeTree::Node>>& TCodeTree::ChildrenOf(Node* parent) { return parent ? parent->Children : m_roots; }

namespace {
int IndexIn(const std::vector<std::unique_ptr<TCodeTree::Node>>& list, const TCodeTree::Node* node)
{
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == node)
            return int(i);
    return -1;
}

void Walk(const std::vector<std::unique_ptr<TCodeTree::Node>>& list, QList<TCodeTree::Node*>& out)
{
    for (const auto& n : list) {
        out.append(n.get());
        Walk(n->Children, out);
    }
}

std::unique_ptr<TCodeTree::Node> PseudoNode(const QString& name, const QString& code)
{
    auto n = std::make_unique<TCodeTree::Node>();
    n->Pseudo = true;
    n->Row.Name = name;
    n->Row.Code = code;
    n->Row.Path = name;
    return n;
}
} // namespace

// Each row is attached to the node whose SlfId equals its PrtId. Because rows arrive in SlfId
// order, that parent must appear earlier; otherwise the row goes under m_loadRoot. Example: rows
// with SlfId 1 and 2, where row 2 has PrtId 1, give 2 under 1. If row 2 had PrtId 5, it would go
// to the top. Rows with an empty name are skipped, and their children fall to the top.
void TCodeTree::Load(const QVector<RTreeRow>& rows, TLoad mode)
{
    Q_EMIT AboutToReset();
    m_roots.clear();
    m_loadRoot = nullptr;
    m_selected = nullptr;
    m_mode = mode;
    m_dirty = false;
    Node* all = nullptr;
    // In browse mode with pseudo nodes, real rows hang under the "已分类" node, which is a child of
    // "全部". Without pseudo nodes, m_loadRoot stays null and real rows become roots.
    if (mode == TLoad::Browse && m_kind.PseudoNodes) {
        m_roots.push_back(PseudoNode(QStringLiteral("全部"), TreeCode::All));
        all = m_roots.back().get();
        auto classed = PseudoNode(QStringLiteral("已分类"), TreeCode::Classed);
        auto nulled = PseudoNode(QStringLiteral("未分类"), TreeCode::Nulled);
        classed->Parent = all;
        nulled->Parent = all;
        m_loadRoot = classed.get();
        all->Children.push_back(std::move(classed));
        all->Children.push_back(std::move(nulled));
    }
    QHash<int, Node*> bySlf;
    for (const RTreeRow& row : rows) {
        if (row.Name.isEmpty())
            continue;
        auto node = std::make_unique<Node>();
        node->Row = row;
        Node* parent = bySlf.value(row.PrtId, nullptr);
        if (!parent)
            parent = m_loadRoot;
        node->Parent = parent;
        Node* raw = node.get();
        ChildrenOf(parent).push_back(std::move(node));
        // With duplicate SlfIds, the first node keeps the entry, and later children attach to it.
        if (!bySlf.contains(row.SlfId))
            bySlf.insert(row.SlfId, raw);
    }
    // The selection starts on "全部", or on nothing when no pseudo nodes were made.
    m_selected = all;
    Q_EMIT ResetDone();
    Q_EMIT SelectionChanged(m_selected);
}

void TCodeTree::LoadFromDatabase(TLoad mode) { Load(ReadTreeRows(m_kind), mode); }

void TCodeTree::Reload()
{
    const Node* sel = m_selected;
    // Real nodes are found again by Id, and pseudo nodes by code, since pseudo nodes have no Id.
    const bool real = sel && !sel->Pseudo && sel->Row.Id > 0;
    const int id = real ? sel->Row.Id : 0;
    const QString code = sel ? sel->Row.Code : QString();
    LoadFromDatabase(m_mode);
    if (real)
        SelectById(id);
    else if (!code.isEmpty())
        SelectByCode(code);
}

QList<TCodeTree::Node*> TCodeTree::Nodes() const
{
    QList<Node*> out;
    Walk(m_roots, out);
    return out;
}

int TCodeTree::RealCount() const
{
    int n = 0;
    for (const Node* node : Nodes())
        if (!node->Pseudo)
            ++n;
    return n;
}

void TCodeTree::Select(Node* node)
{
    if (m_selected == node)
        return;
    m_selected = node;
    Q_EMIT SelectionChanged(node);
}

bool TCodeTree::SelectByCode(const QString& code)
{
    for (Node* n : Nodes())
        if (n->Row.Code == code) {
            Select(n);
            return true;
        }
    return false;
}

bool TCodeTree::SelectById(int id)
{
    for (Node* n : Nodes())
        if (!n->Pseudo && n->Row.Id == id) {
            Select(n);
            return true;
        }
    return false;
}

RTreeRow TCodeTree::SelectedRow() const
{
    if (!m_selected) {
        RTreeRow none;
        none.Id = -1;
        return none;
    }
    return m_selected->Row;
}

QString TCodeTree::TreePath(const Node* node)
{
    QStringList names;
    for (const Node* n = node; n; n = n->Parent)
        if (!n->Pseudo)
            names.prepend(n->Row.Name);
    QString path;
    for (const QString& name : names)
        path += name + u'\\';
    return path;
}

bool TCodeTree::CanCollapse(const Node* node) const
{
    if (!node)
        return false;
    if (m_mode == TLoad::Browse && m_kind.PseudoNodes)
        return node->Level() >= 2;
    return true;
}

// Numbers the real nodes depth-first, starting at 1. Parents come before their children in this
// walk, so the parent's SlfId and Code are already new when a child reads them. Example: the first
// top node gets SlfId 1 and code "1.", and its child, next in the walk, gets SlfId 2 and code
// "1.2.".
bool TCodeTree::Renumber()
{
    int i = 0;
    for (Node* node : Nodes()) {
        if (node->Pseudo)
            continue;
        RTreeRow& r = node->Row;
        r.SlfId = i + 1;
        r.PrtId = 0;
        r.Code = QStringLiteral("%1.").arg(r.SlfId);
        const Node* parent = node->Parent;
        if (parent && !parent->Pseudo) {
            r.PrtId = parent->Row.SlfId;
            r.Code = parent->Row.Code + QStringLiteral("%1.").arg(r.SlfId);
        }
        Q_EMIT NodeChanged(node);
        // A blank name stops the walk at that node and selects it. Nodes already passed keep their
        // new numbers.
        if (r.Name.trimmed().isEmpty()) {
            Select(node);
            Prompter().Warning(m_kind.BlankNameText);
            return false;
        }
        ++i;
    }
    return true;
}

QVector<RTreeRow> TCodeTree::Records() const
{
    QVector<RTreeRow> out;
    for (const Node* node : Nodes())
        if (!node->Pseudo)
            out.append(node->Row);
    return out;
}

// Relies on Nodes() visiting real nodes in the same order Records() did. The tree must not change
// between the two calls.
void TCodeTree::ApplyRecords(const QVector<RTreeRow>& records)
{
    int i = 0;
    for (Node* node : Nodes()) {
        if (node->Pseudo)
            continue;
        if (i >= records.size())
            break;
        node->Row.Id = records[i].Id;
        node->Row.Code = records[i].Code;
        node->Row.SlfId = records[i].SlfId;
        node->Row.PrtId = records[i].PrtId;
        ++i;
    }
}

// Without a parent, the node goes to the top level given by ParentForTop. The new node has no Id
// and is inserted on save.
TCodeTree::Node* TCodeTree::AddNode(Node* parent, const QString& name)
{
    if (!parent)
        parent = ParentForTop();
    auto& list = ChildrenOf(parent);
    auto node = std::make_unique<Node>();
    node->Row.Name = name;
    node->Row.Path = name;
    node->Parent = parent;
    Node* raw = node.get();
    Q_EMIT AboutToInsert(parent, int(list.size()));
    list.push_back(std::move(node));
    Q_EMIT Inserted();
    m_dirty = true;
    Select(raw);
    return raw;
}

void TCodeTree::RemoveNode(Node* node)
{
    if (!node || node->Pseudo)
        return;
    Node* parent = node->Parent;
    auto& list = ChildrenOf(parent);
    const int row = IndexIn(list, node);
    if (row < 0)
        return;
    // The selection is moved when it is the removed node or lies inside its subtree, because those
    // nodes are destroyed by the erase.
    const bool selectionGoes = m_selected && (m_selected == node || m_selected->IsBelow(node));
    Q_EMIT AboutToRemove(parent, row);
    list.erase(list.begin() + row);
    Q_EMIT Removed();
    m_dirty = true;
    if (selectionGoes) {
        // Clearing m_selected first makes Select(parent) emit its signal even when the parent was
        // selected before. When the parent is null, Select(nullptr) sees no change and emits
        // nothing, so the signal is sent by hand.
        m_selected = nullptr;
        Select(parent);
        if (!parent)
            Q_EMIT SelectionChanged(nullptr);
    }
}

bool TCodeTree::CanDrop(const Node* node, const Node* target) const
{
    if (!node || node->Pseudo)
        return false;
    if (target && target->Pseudo) {
        if (target != m_loadRoot)
            return false;
        target = nullptr; // "已分类" stands for the top level
    }
    // A node under "已分类" counts as top level, so dropping it on "已分类" or empty space is refused as
    // a move to where it already is.
    const Node* currentParent = node->Parent == m_loadRoot ? nullptr : node->Parent;
    if (target == node || target == currentParent)
        return false;
    // Refuses moving a node into its own subtree, which would cut the subtree off from the tree.
    if (target && target->IsBelow(node))
        return false;
    return true;
}

bool TCodeTree::Move(Node* node, Node* target)
{
    if (!CanDrop(node, target))
        return false;
    if (target && target->Pseudo)
        target = nullptr;
    Node* to = target ? target : ParentForTop();
    Node* from = node->Parent;
    auto& src = ChildrenOf(from);
    auto& dst = ChildrenOf(to);
    const int fromRow = IndexIn(src, node);
    // The node is appended as the last child of its new parent, and toRow is that row in the
    // destination list.
    Q_EMIT AboutToMove(from, fromRow, to, int(dst.size()));
    std::unique_ptr<Node> owned = std::move(src[size_t(fromRow)]);
    src.erase(src.begin() + fromRow);
    owned->Parent = to;
    dst.push_back(std::move(owned));
    Q_EMIT Moved();
    m_dirty = true;
    return true;
}

void TCodeTree::SetName(Node* node, const QString& name)
{
    if (!node || node->Pseudo || node->Row.Name == name)
        return;
    node->Row.Name = name;
    // Path is reset to the bare name, the same as for new nodes.
    node->Row.Path = name;
    m_dirty = true;
    Q_EMIT NodeChanged(node);
}

void TCodeTree::SetNote(Node* node, const QString& note)
{
    if (!node || node->Pseudo || node->Row.Note == note)
        return;
    node->Row.Note = note;
    m_dirty = true;
    Q_EMIT NodeChanged(node);
}

// ---------------------------------------------------------------- model

namespace {
const QString kNodeMime = QStringLiteral("application/x-lzjxc-tree-node");
}

TCodeTreeModel::TCodeTreeModel(TCodeTree* tree, QObject* parent) : QAbstractItemModel(parent), m_tree(tree)
{
    // Each tree signal pair maps to one begin/end pair of the model, so views see every change the
    // tree makes.
    connect(tree, &TCodeTree::AboutToReset, this, [this] { beginResetModel(); });
    connect(tree, &TCodeTree::ResetDone, this, [this] { endResetModel(); });
    connect(tree, &TCodeTree::AboutToInsert, this,
            [this](TCodeTree::Node* parent, int row) { beginInsertRows(IndexOf(parent), row, row); });
    connect(tree, &TCodeTree::Inserted, this, [this] { endInsertRows(); });
    connect(tree, &TCodeTree::AboutToRemove, this,
            [this](TCodeTree::Node* parent, int row) { beginRemoveRows(IndexOf(parent), row, row); });
    connect(tree, &TCodeTree::Removed, this, [this] { endRemoveRows(); });
    connect(tree, &TCodeTree::AboutToMove, this, [this](TCodeTree::Node* from, int fromRow, TCodeTree::Node* to, int toRow) {
        beginMoveRows(IndexOf(from), fromRow, fromRow, IndexOf(to), toRow);
    });
    connect(tree, &TCodeTree::Moved, this, [this] { endMoveRows(); });
    connect(tree, &TCodeTree::NodeChanged, this, [this](TCodeTree::Node* node) {
        const QModelIndex i = IndexOf(node);
        if (i.isValid())
            Q_EMIT dataChanged(i, i);
    });
}

TCodeTree::Node* TCodeTreeModel::NodeOf(const QModelIndex& index) const
{
    return index.isValid() ? static_cast<TCodeTree::Node*>(index.internalPointer()) : nullptr;
}

QModelIndex TCodeTreeModel::IndexOf(const TCodeTree::Node* node) const
{
    if (!node)
        return {};
    // The row is found by scanning the parent's children, which takes time in proportion to the
    // number of siblings.
    const auto& list = node->Parent ? node->Parent->Children : m_tree->Roots();
    const int row = IndexIn(list, node);
    return row < 0 ? QModelIndex() : createIndex(row, 0, const_cast<TCodeTree::Node*>(node));
}

QModelIndex TCodeTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    if (column != 0 || row < 0)
        return {};
    const TCodeTree::Node* p = NodeOf(parent);
    const auto& list = p ? p->Children : m_tree->Roots();
    if (row >= int(list.size()))
        return {};
    return createIndex(row, 0, list[size_t(row)].get());
}

QModelIndex TCodeTreeModel::parent(const QModelIndex& child) const
{
    const TCodeTree::Node* n = NodeOf(child);
    return n ? IndexOf(n->Parent) : QModelIndex();
}

int TCodeTreeModel::rowCount(const QModelIndex& parent) const
{
    if (parent.column() > 0)
        return 0;
    const TCodeTree::Node* p = NodeOf(parent);
    return int(p ? p->Children.size() : m_tree->Roots().size());
}

int TCodeTreeModel::columnCount(const QModelIndex&) const { return 1; }

QVariant TCodeTreeModel::data(const QModelIndex& index, int role) const
{
    const TCodeTree::Node* n = NodeOf(index);
    if (!n)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return n->Row.Name;
    case Qt::ToolTipRole:
        return TCodeTree::TreePath(n);
    case CodeRole:
        return n->Row.Code;
    case IdRole:
        return n->Row.Id;
    default:
        return {};
    }
}

Qt::ItemFlags TCodeTreeModel::flags(const QModelIndex& index) const
{
    const TCodeTree::Node* n = NodeOf(index);
    // Outside edit mode, nodes can be selected but not dragged, and nothing accepts a drop.
    if (m_tree->LoadMode() != TCodeTree::TLoad::Edit)
        return n ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    if (!n)
        return Qt::ItemIsDropEnabled; // empty space: top level
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
}

Qt::DropActions TCodeTreeModel::supportedDropActions() const { return Qt::MoveAction; }

QStringList TCodeTreeModel::mimeTypes() const { return {kNodeMime}; }

QMimeData* TCodeTreeModel::mimeData(const QModelIndexList& indexes) const
{
    if (indexes.isEmpty() || !NodeOf(indexes.first()))
        return nullptr;
    auto* data = new QMimeData;
    // The node's address is carried as a number. DraggedNode accepts it only if it is still a node
    // of this tree.
    data->setData(kNodeMime, QByteArray::number(quintptr(NodeOf(indexes.first()))));
    return data;
}

TCodeTree::Node* TCodeTreeModel::DraggedNode(const QMimeData* data) const
{
    if (!data || !data->hasFormat(kNodeMime))
        return nullptr;
    const quintptr p = data->data(kNodeMime).toULongLong();
    // Only a node of this tree (a drag from elsewhere carries a stale or foreign pointer).
    for (TCodeTree::Node* n : m_tree->Nodes())
        if (quintptr(n) == p)
            return n;
    return nullptr;
}

// Only moves in edit mode are accepted, and only where CanDrop allows them. A drop on empty space
// gives a null target, which means the top level.
bool TCodeTreeModel::canDropMimeData(const QMimeData* data, Qt::DropAction action, int, int, const QModelIndex& parent) const
{
    if (action != Qt::MoveAction || m_tree->LoadMode() != TCodeTree::TLoad::Edit)
        return false;
    return m_tree->CanDrop(DraggedNode(data), NodeOf(parent));
}

bool TCodeTreeModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column, const QModelIndex& parent)
{
    if (!canDropMimeData(data, action, row, column, parent))
        return false;
    m_tree->Move(DraggedNode(data), NodeOf(parent));
    // The move is done here; returning false keeps the view from removing the source row.
    return false;
}

// ---------------------------------------------------------------- edit window logic

void TCodeTreeEditor::Load()
{
    m_tree->LoadFromDatabase(TCodeTree::TLoad::Edit);
    // The remembered node Id is selected when it still exists; otherwise the first root is
    // selected, if there is one.
    m_loadedId = GetVint(Keys::TreeNode, 0);
    if (!m_tree->SelectById(m_loadedId) && !m_tree->Roots().empty())
        m_tree->Select(m_tree->Roots().front().get());
}

TCodeTree::Node* TCodeTreeEditor::AddNode() { return m_tree->AddNode(m_tree->Selected(), m_tree->Kind().NewName); }

bool TCodeTreeEditor::DeleteSelected()
{
    TCodeTree::Node* node = m_tree->Selected();
    if (!node || node->Pseudo)
        return false;
    // The wording differs when the node has children, because they are deleted with it.
    const QString text = node->HasChildren() ? QStringLiteral("\r\n确定要删除 %1 及其以下所有子项吗?").arg(node->Row.Name)
                                             : QStringLiteral("\r\n确定要删除 %1 吗?").arg(node->Row.Name);
    if (!Prompter().OkCancel(text))
        return false;
    m_tree->RemoveNode(node);
    return true;
}

void TCodeTreeEditor::SetName(const QString& name) { m_tree->SetName(m_tree->Selected(), name); }

void TCodeTreeEditor::SetNote(const QString& note) { m_tree->SetNote(m_tree->Selected(), note); }

QString TCodeTreeEditor::SelectedPath() const { return TCodeTree::TreePath(m_tree->Selected()); }

// Nothing is written when the tree is unchanged. A blank name stops the save before any database
// work. A failed SaveCodeTree throws, so the ids are applied and the tree is marked clean only
// after a commit.
bool TCodeTreeEditor::Save()
{
    if (!m_tree->Dirty())
        return true;
    if (!m_tree->Renumber())
        return false;
    QVector<RTreeRow> records = m_tree->Records();
    SaveCodeTree(m_tree->Kind(), records);
    m_tree->ApplyRecords(records);
    m_tree->SetDirty(false);
    return true;
}

void TCodeTreeEditor::RememberSelection()
{
    const TCodeTree::Node* n = m_tree->Selected();
    const int id = n && !n->Pseudo ? n->Row.Id : 0;
    // The setting is written only when a real node other than the remembered one is selected.
    if (id > 0 && id != m_loadedId) {
        SetVint(Keys::TreeNode, id);
        m_loadedId = id;
    }
}
