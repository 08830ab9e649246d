// Path-coded trees: renumbering, loading, the one-transaction save, moving and deleting
// nodes, the drop rules, the edit window's logic and the item model.
#include "MasterFixture.h"

#include "core/KeyValue.h"
#include "masterdata/PartnerSet.h"
#include "masterdata/WareSet.h"

#include <QMimeData>

namespace {
using Node = TCodeTree::Node;

// One expected row for ExpectNumbers: the name, the SlfId position, the parent's SlfId (PrtId),
// and the path code.
struct TExpectNode {
    QString name;
    int slf, prt;
    QString code;
};

// Compares the tree's Records() in order against the expected rows. The size check is an ASSERT so
// that a short result stops the test before the indexed loop reads past the end.
void ExpectNumbers(const TCodeTree& tree, const std::vector<TExpectNode>& expected)
{
    const QVector<RTreeRow> rows = tree.Records();
    ASSERT_EQ(rows.size(), int(expected.size()));
    for (int i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].Name, expected[i].name) << i;
        EXPECT_EQ(rows[i].SlfId, expected[i].slf) << expected[i].name.toStdString();
        EXPECT_EQ(rows[i].PrtId, expected[i].prt) << expected[i].name.toStdString();
        EXPECT_EQ(rows[i].Code, expected[i].code) << expected[i].name.toStdString();
    }
}

// A linear scan that returns the first node with that name, or nullptr when none exists. Tests use
// the nullptr result to confirm that a node was deleted.
Node* Find(const TCodeTree& tree, const QString& name)
{
    for (Node* n : tree.Nodes())
        if (n->Row.Name == name)
            return n;
    return nullptr;
}

class TreeTest : public DbTest {
protected:
    // A, A/A1, A/A1/A1x, A/A2, B, B/B1 saved through the edit logic; goods in A1 and A1x.
    void SaveSampleTree()
    {
        // An Edit load with no rows gives an empty tree with no pseudo-nodes. After Renumber, the
        // codes are A '1.', A1 '1.2.', A1x '1.2.3.', A2 '1.4.', B '5.' and B1 '5.6.'. Later tests
        // check B1 and A1x against these values.
        TWarecataTree tree;
        tree.Load({}, TCodeTree::TLoad::Edit);
        Node* a = tree.AddNode(nullptr, QStringLiteral("A"));
        Node* a1 = tree.AddNode(a, QStringLiteral("A1"));
        tree.AddNode(a1, QStringLiteral("A1x"));
        tree.AddNode(a, QStringLiteral("A2"));
        Node* b = tree.AddNode(nullptr, QStringLiteral("B"));
        tree.AddNode(b, QStringLiteral("B1"));
        // Renumber must run before Records() so the rows carry codes. SaveTree takes the list by
        // reference so it can write the new Ids back.
        ASSERT_TRUE(tree.Renumber());
        RWareCatas cats = tree.Records();
        ASSERT_TRUE(TWareCataSet::SaveTree(cats));
    }
    // Looks a category up by name; the sample tree's names are unique. A name that is missing
    // gives an invalid variant, which converts to 0.
    int CataId(const QString& name) { return Db().Scalar(QStringLiteral("select Id from wareclass where Name=:N"), {{QStringLiteral("N"), name}}).toInt(); }
    QString CataCode(const QString& name)
    {
        return Db().Scalar(QStringLiteral("select Code from wareclass where Name=:N"), {{QStringLiteral("N"), name}}).toString();
    }
    int AddWare(const QString& name, int classId)
    {
        RWare w;
        w.Name = name;
        w.ClassId = classId;
        EXPECT_TRUE(TWareSet::SaveWare(w));
        // Returns the Id that SaveWare wrote back into w.
        return w.Id;
    }
};
} // namespace

TEST(CodeTree, RenumberGivesPreOrderPositionsAndPathCodes)
{
    TWarecataTree tree;
    tree.Load({}, TCodeTree::TLoad::Edit);
    Node* a = tree.AddNode(nullptr, QStringLiteral("A"));
    tree.AddNode(a, QStringLiteral("A1"));
    tree.AddNode(a, QStringLiteral("A2"));
    Node* b = tree.AddNode(nullptr, QStringLiteral("B"));
    tree.AddNode(b, QStringLiteral("B1"));
    // SlfId is the node's 1-based pre-order position, PrtId is its parent's SlfId (0 at the top),
    // and Code is the parent's code plus the SlfId and a dot. For example, B1 is at position 5
    // under B at 4, giving '4.5.'.
    ASSERT_TRUE(tree.Renumber());
    ExpectNumbers(tree, {{QStringLiteral("A"), 1, 0, QStringLiteral("1.")},
                         {QStringLiteral("A1"), 2, 1, QStringLiteral("1.2.")},
                         {QStringLiteral("A2"), 3, 1, QStringLiteral("1.3.")},
                         {QStringLiteral("B"), 4, 0, QStringLiteral("4.")},
                         {QStringLiteral("B1"), 5, 4, QStringLiteral("4.5.")}});

    TWarecataTree one;
    one.Load({}, TCodeTree::TLoad::Edit);
    one.AddNode(nullptr, QStringLiteral("唯一"));
    ASSERT_TRUE(one.Renumber());
    ExpectNumbers(one, {{QStringLiteral("唯一"), 1, 0, QStringLiteral("1.")}});

    // The path lists names root-first, each followed by a backslash. A null node gives an empty
    // string.
    EXPECT_EQ(TCodeTree::TreePath(Find(tree, QStringLiteral("B1"))), QStringLiteral("B\\B1\\"));
    EXPECT_EQ(TCodeTree::TreePath(Find(tree, QStringLiteral("A"))), QStringLiteral("A\\"));
    EXPECT_EQ(TCodeTree::TreePath(nullptr), QString());
}

TEST(CodeTree, BrowseLoadHangsTheCategoriesUnderThePseudoNodes)
{
    // The row 贴片 has PrtId 2, which is the SlfId of 电阻, while 电阻's Id is 6. Nodes are therefore
    // linked to their parent by SlfId. The nameless row is dropped, and 孤儿, whose PrtId 9 matches
    // no row, is hung at the level where real rows start.
    const QVector<RTreeRow> rows{{5, QStringLiteral("1."), QStringLiteral("电子"), {}, 1, 0, {}},
                                 {6, QStringLiteral("1.2."), QStringLiteral("电阻"), {}, 2, 1, {}},
                                 {7, QStringLiteral("1.3."), QString(), {}, 3, 1, {}}, // no name: skipped
                                 {8, QStringLiteral("9.4."), QStringLiteral("孤儿"), {}, 4, 9, {}}, // parent unknown
                                 {9, QStringLiteral("1.2.5."), QStringLiteral("贴片"), {}, 5, 2, {}}};
    TWarecataTree tree;
    tree.Load(rows, TCodeTree::TLoad::Browse);
    // A Browse load wraps everything in a single 全部 root. Under it sit the 已分类 node, which holds
    // the real categories, and the Nulled pseudo-node. LoadRoot returns the 已分类 node.
    ASSERT_EQ(tree.Roots().size(), 1u);
    const Node* all = tree.Roots().front().get();
    EXPECT_EQ(all->Row.Name, QStringLiteral("全部"));
    EXPECT_EQ(all->Row.Code, TreeCode::All);
    ASSERT_EQ(all->Children.size(), 2u);
    const Node* classed = all->Children[0].get();
    EXPECT_EQ(classed->Row.Code, TreeCode::Classed);
    EXPECT_EQ(classed->Row.Name, QStringLiteral("已分类"));
    EXPECT_EQ(all->Children[1]->Row.Code, TreeCode::Nulled);
    EXPECT_EQ(tree.LoadRoot(), classed);
    ASSERT_EQ(classed->Children.size(), 2u);
    EXPECT_EQ(classed->Children[0]->Row.Name, QStringLiteral("电子"));
    EXPECT_EQ(classed->Children[1]->Row.Name, QStringLiteral("孤儿"));
    EXPECT_EQ(Find(tree, QStringLiteral("贴片"))->Parent, Find(tree, QStringLiteral("电阻")));
    // Four real nodes: five rows minus the nameless one. The pseudo-nodes are not counted.
    EXPECT_EQ(tree.RealCount(), 4);
    // A Browse load selects 全部, whose row Id is 0.
    EXPECT_EQ(tree.Selected(), all);
    EXPECT_EQ(tree.SelectedRow().Id, 0);

    // Pseudo-nodes cannot collapse; a real category can.
    EXPECT_FALSE(tree.CanCollapse(all));
    EXPECT_FALSE(tree.CanCollapse(classed));
    EXPECT_TRUE(tree.CanCollapse(Find(tree, QStringLiteral("电子"))));
    // The path leaves out the pseudo-nodes above 电子.
    EXPECT_EQ(TCodeTree::TreePath(Find(tree, QStringLiteral("贴片"))), QStringLiteral("电子\\电阻\\贴片\\"));

    EXPECT_TRUE(tree.SelectByCode(QStringLiteral("1.2.")));
    EXPECT_EQ(tree.SelectedRow().Id, 6);
    EXPECT_TRUE(tree.SelectById(9));
    EXPECT_EQ(tree.SelectedRow().Name, QStringLiteral("贴片"));
    // The nameless row was never loaded, so its Id cannot be selected.
    EXPECT_FALSE(tree.SelectById(7));
    EXPECT_TRUE(tree.SelectByCode(TreeCode::Nulled));
    // The Nulled pseudo-node also has Id 0. Clearing the selection makes SelectedRow report Id -1.
    EXPECT_EQ(tree.SelectedRow().Id, 0);
    tree.Select(nullptr);
    EXPECT_EQ(tree.SelectedRow().Id, -1);

    TWarecataTree edit;
    edit.Load(rows, TCodeTree::TLoad::Edit);
    // An Edit load adds no pseudo-nodes, so 电子 and the orphan 孤儿 become the two roots and nothing
    // is selected.
    ASSERT_EQ(edit.Roots().size(), 2u);
    EXPECT_EQ(edit.Roots()[0]->Row.Name, QStringLiteral("电子"));
    EXPECT_EQ(edit.Selected(), nullptr);
    EXPECT_TRUE(edit.CanCollapse(edit.Roots()[0].get()));

    TDistTree districts;
    districts.Load(rows, TCodeTree::TLoad::Browse);
    // The district tree adds no pseudo-nodes even in Browse mode.
    EXPECT_EQ(districts.Roots().size(), 2u) << "districts have no pseudo-nodes";
}

TEST(CodeTree, DropRules)
{
    TWarecataTree tree;
    tree.Load({}, TCodeTree::TLoad::Edit);
    Node* a = tree.AddNode(nullptr, QStringLiteral("A"));
    Node* a1 = tree.AddNode(a, QStringLiteral("A1"));
    Node* a1x = tree.AddNode(a1, QStringLiteral("A1x"));
    Node* b = tree.AddNode(nullptr, QStringLiteral("B"));
    const struct {
        const char* what;
        Node* node;
        Node* target;
        bool allowed;
    } cases[] = {
        {"onto itself", a1, a1, false},
        {"onto its parent", a1, a, false},
        {"onto its child", a, a1, false},
        {"onto a grandchild", a, a1x, false},
        {"top-level onto empty space", a, nullptr, false},
        {"onto another branch", a1, b, true},
        {"child onto empty space", a1, nullptr, true},
        {"grandchild onto grandparent", a1x, a, true},
        {"top-level onto a node", b, a1x, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tree.CanDrop(c.node, c.target), c.allowed) << c.what;

    tree.SetDirty(false);
    // A refused move returns false and leaves the dirty flag unchanged.
    EXPECT_FALSE(tree.Move(a, a1x));
    EXPECT_FALSE(tree.Dirty());
    // An allowed move sets the dirty flag, and the node is appended as the target's last child.
    EXPECT_TRUE(tree.Move(a1, b));
    EXPECT_TRUE(tree.Dirty());
    EXPECT_EQ(a1->Parent, b);
    EXPECT_EQ(b->Children.back().get(), a1) << "the last child";
    // A null target moves the node to the top level, appended after the existing roots.
    EXPECT_TRUE(tree.Move(a1x, nullptr));
    EXPECT_EQ(a1x->Parent, nullptr);
    // The roots are now in the order A, B, A1x. A1 sits under B at position 3, giving '2.3.', and
    // A1x is a root at position 4, giving '4.'.
    ASSERT_TRUE(tree.Renumber());
    ExpectNumbers(tree, {{QStringLiteral("A"), 1, 0, QStringLiteral("1.")},
                         {QStringLiteral("B"), 2, 0, QStringLiteral("2.")},
                         {QStringLiteral("A1"), 3, 2, QStringLiteral("2.3.")},
                         {QStringLiteral("A1x"), 4, 0, QStringLiteral("4.")}});
}

TEST(CodeTree, ModelFollowsTheTreeAndDropsByItsRules)
{
    TWarecataTree tree;
    // The model is built before Load and before the nodes are added, so the row counts below show
    // that it tracks changes to the tree.
    TCodeTreeModel model(&tree);
    tree.Load({}, TCodeTree::TLoad::Edit);
    Node* a = tree.AddNode(nullptr, QStringLiteral("A"));
    Node* a1 = tree.AddNode(a, QStringLiteral("A1"));
    Node* b = tree.AddNode(nullptr, QStringLiteral("B"));
    EXPECT_EQ(model.rowCount(), 2);
    const QModelIndex ia = model.IndexOf(a);
    EXPECT_EQ(model.rowCount(ia), 1);
    EXPECT_EQ(model.data(model.index(0, 0, ia)).toString(), QStringLiteral("A1"));
    EXPECT_EQ(model.parent(model.IndexOf(a1)), ia);
    EXPECT_EQ(model.NodeOf(model.index(1, 0)), b);

    std::unique_ptr<QMimeData> dragA(model.mimeData({ia}));
    ASSERT_TRUE(dragA);
    // The model's drop check follows CanDrop: A cannot go onto its own child A1 but can go onto B.
    EXPECT_FALSE(model.canDropMimeData(dragA.get(), Qt::MoveAction, -1, 0, model.IndexOf(a1))) << "onto its own child";
    EXPECT_TRUE(model.canDropMimeData(dragA.get(), Qt::MoveAction, -1, 0, model.IndexOf(b)));
    // A moves under B together with A1, leaving one top-level row. The index of A1 is still
    // parented to A's new index.
    model.dropMimeData(dragA.get(), Qt::MoveAction, -1, 0, model.IndexOf(b));
    EXPECT_EQ(a->Parent, b);
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.rowCount(model.IndexOf(b)), 1);
    EXPECT_EQ(model.parent(model.IndexOf(a1)), model.IndexOf(a));
    // Nodes that have never been saved report Id 0 through IdRole.
    EXPECT_EQ(model.data(model.IndexOf(a1), TCodeTreeModel::IdRole).toInt(), 0);

    QMimeData foreign;
    foreign.setData(QStringLiteral("application/x-lzjxc-tree-node"), QByteArray("12345"));
    // The payload carries the model's node MIME type, but it does not identify a node of this
    // tree, so the drop is refused.
    EXPECT_FALSE(model.canDropMimeData(&foreign, Qt::MoveAction, -1, 0, QModelIndex())) << "not a node of this tree";

    // Removing B takes its whole subtree, A and A1 included, and clears the selection.
    tree.RemoveNode(b);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(tree.Selected(), nullptr);
}

TEST_P(TreeTest, SavedTreeReloadsWithItsCodesAndCountsNewIdsOn)
{
    // A category saved before this test, with Id 5. New rows must count their Ids on from it.
    Db().Execute(QStringLiteral("insert into wareclass(Id, Code, Name, SlfId, PrtId) values (5, '1.', '旧', 1, 0)"));
    TWarecataTree tree;
    tree.LoadFromDatabase(TCodeTree::TLoad::Edit);
    Node* old = Find(tree, QStringLiteral("旧"));
    ASSERT_NE(old, nullptr);
    tree.AddNode(old, QStringLiteral("新一"));
    tree.AddNode(nullptr, QStringLiteral("新二"));
    // After Renumber, 旧 is '1.', its new child 新一 is '1.2.', and the new root 新二 at position 3 is
    // '3.'. SaveTree gives the new rows Ids 6 and 7.
    ASSERT_TRUE(tree.Renumber());
    RWareCatas cats = tree.Records();
    ASSERT_TRUE(TWareCataSet::SaveTree(cats));
    ASSERT_EQ(cats.size(), 3);
    EXPECT_EQ(cats[0].Id, 5);
    EXPECT_EQ(cats[1].Id, 6);
    EXPECT_EQ(cats[2].Id, 7);

    TWareCataSet set;
    set.OpenAll();
    ASSERT_EQ(set.RecordCount(), 3);
    const struct {
        int id;
        QString code, name;
        int slf, prt;
    } expected[] = {{5, QStringLiteral("1."), QStringLiteral("旧"), 1, 0},
                    {6, QStringLiteral("1.2."), QStringLiteral("新一"), 2, 1},
                    {7, QStringLiteral("3."), QStringLiteral("新二"), 3, 0}};
    set.DataSet()->First();
    for (const auto& e : expected) {
        const RWareCata c = set.AsData();
        EXPECT_EQ(c.Id, e.id);
        EXPECT_EQ(c.Code, e.code);
        EXPECT_EQ(c.Name, e.name);
        // Path reads back as the row's own name for each row, including the child 新一.
        EXPECT_EQ(c.Path, e.name);
        EXPECT_EQ(c.SlfId, e.slf);
        EXPECT_EQ(c.PrtId, e.prt);
        set.DataSet()->Next();
    }

    // The process-wide cache shows the rows once re-opened.
    CataCache().OpenAll();
    RTreeRow found;
    // Finds row 6 in the cache after it has been re-opened.
    EXPECT_TRUE(CataCache().FindNode(6, found));
    EXPECT_EQ(found.Code, QStringLiteral("1.2."));
}

TEST_P(TreeTest, MovingASubtreeRenumbersAndTheGoodsFollowTheirCategory)
{
    SaveSampleTree();
    const int a1 = CataId(QStringLiteral("A1"));
    const int inA1 = AddWare(QStringLiteral("甲"), a1);
    const int inA1x = AddWare(QStringLiteral("乙"), CataId(QStringLiteral("A1x")));
    AddWare(QStringLiteral("丙"), CataId(QStringLiteral("A2")));
    EXPECT_EQ(CataCode(QStringLiteral("B1")), QStringLiteral("5.6."));

    TWarecataTree tree;
    TCodeTreeEditor editor(&tree);
    editor.Load();
    // Moves A1 under B, taking A1x with it. Save writes the tree and clears the dirty flag.
    ASSERT_TRUE(tree.Move(Find(tree, QStringLiteral("A1")), Find(tree, QStringLiteral("B"))));
    ASSERT_TRUE(editor.Save());
    EXPECT_FALSE(tree.Dirty());

    const struct {
        QString name, code;
    } codes[] = {{QStringLiteral("A"), QStringLiteral("1.")},     {QStringLiteral("A2"), QStringLiteral("1.2.")},
                 {QStringLiteral("B"), QStringLiteral("3.")},     {QStringLiteral("B1"), QStringLiteral("3.4.")},
                 {QStringLiteral("A1"), QStringLiteral("3.5.")},  {QStringLiteral("A1x"), QStringLiteral("3.5.6.")}};
    for (const auto& c : codes)
        EXPECT_EQ(CataCode(c.name), c.code) << c.name.toStdString();
    // The moved category keeps its Id, so goods that refer to it stay valid without being updated.
    EXPECT_EQ(CataId(QStringLiteral("A1")), a1) << "a moved node keeps its Id";
    EXPECT_EQ(Db().Scalar(QStringLiteral("select ClassId from ware where Id=%1").arg(inA1)).toInt(), a1);

    TWareSet goods;
    goods.OpenAll();
    // Narrowing by B's new code '3.' lists goods anywhere in B's subtree: 甲 in A1 and 乙 in A1x,
    // but not 丙 in A2.
    goods.NarrowBy(TWareSet::SlotClassId, CataCode(QStringLiteral("B")));
    QStringList names;
    for (int r = 0; r < goods.RecordCount(); ++r)
        names << goods.DataSet()->ValueAt(r, goods.NameFld->Index()).toString();
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("乙"), QStringLiteral("甲")}));
    Q_UNUSED(inA1x);
}

TEST_P(TreeTest, ABlankNameStopsTheWholeSave)
{
    SaveSampleTree();
    const QString before = Db().Scalar(QStringLiteral("select Code from wareclass where Name='B1'")).toString();
    TWarecataTree tree;
    TCodeTreeEditor editor(&tree);
    editor.Load();
    tree.Select(Find(tree, QStringLiteral("A2")));
    // A name of only spaces counts as blank.
    editor.SetName(QStringLiteral("   "));
    // AddNode adds a child under the selected A2 and selects the new node, so the next line
    // reaches A2 through its Parent.
    editor.AddNode(); // a change after the blank node
    Node* blank = tree.Selected()->Parent;
    // Clears the selection so the check below shows that Save itself selects the blank node.
    tree.Select(nullptr);
    // A single warning appears and nothing is written. The tree stays dirty and B1's code is
    // unchanged, so no part of the save happened.
    EXPECT_FALSE(editor.Save());
    ASSERT_EQ(prompter.All.size(), 1);
    EXPECT_EQ(prompter.All[0].Kind, QStringLiteral("warning"));
    EXPECT_EQ(prompter.All[0].Text, QStringLiteral("\r\n分类名称不能是空白,必须填写.\t"));
    EXPECT_EQ(tree.Selected(), blank) << "the blank node is selected";
    EXPECT_TRUE(tree.Dirty());
    EXPECT_EQ(Count(QStringLiteral("select count(*) from wareclass")), 6) << "nothing saved";
    EXPECT_EQ(Db().Scalar(QStringLiteral("select Code from wareclass where Name='B1'")).toString(), before);

    TDistTree districts;
    districts.Load({}, TCodeTree::TLoad::Edit);
    districts.AddNode(nullptr, QString());
    prompter.ClearShown();
    // For districts, Renumber itself refuses a blank name, with a district-specific message.
    EXPECT_FALSE(districts.Renumber());
    EXPECT_EQ(prompter.Last(), QStringLiteral("\r\n区域名称不能是空白,必须填写.\t"));
}

TEST_P(TreeTest, DeletingACategoryAsksAndUnclassifiesItsGoods)
{
    SaveSampleTree();
    const int inA1 = AddWare(QStringLiteral("甲"), CataId(QStringLiteral("A1")));
    const int inA1x = AddWare(QStringLiteral("乙"), CataId(QStringLiteral("A1x")));
    const int inB = AddWare(QStringLiteral("丙"), CataId(QStringLiteral("B")));

    TWarecataTree tree;
    TCodeTreeEditor editor(&tree);
    editor.Load();
    tree.Select(Find(tree, QStringLiteral("A1")));
    // The queued false cancels the delete, and A1 stays in the tree.
    prompter.Answers.enqueue(false);
    EXPECT_FALSE(editor.DeleteSelected());
    EXPECT_EQ(prompter.Last(), QStringLiteral("\r\n确定要删除 A1 及其以下所有子项吗?"));
    EXPECT_EQ(prompter.All.last().Kind, QStringLiteral("okcancel"));
    EXPECT_NE(Find(tree, QStringLiteral("A1")), nullptr);
    // The second call deletes A1 together with its child A1x. The selection moves to the parent A.
    EXPECT_TRUE(editor.DeleteSelected());
    EXPECT_EQ(Find(tree, QStringLiteral("A1x")), nullptr);
    EXPECT_EQ(tree.Selected(), Find(tree, QStringLiteral("A"))) << "the selection moves to the parent";

    tree.Select(Find(tree, QStringLiteral("B1")));
    EXPECT_TRUE(editor.DeleteSelected());
    // B1 has no children, so the question omits the part about sub-items.
    EXPECT_EQ(prompter.Last(), QStringLiteral("\r\n确定要删除 B1 吗?"));
    ASSERT_TRUE(editor.Save());

    // Six categories minus A1, A1x and B1 leaves three.
    EXPECT_EQ(Count(QStringLiteral("select count(*) from wareclass")), 3);
    // Goods in deleted categories have their ClassId set to null. Goods in the surviving category
    // B keep theirs.
    EXPECT_TRUE(Db().Scalar(QStringLiteral("select ClassId from ware where Id=%1").arg(inA1)).isNull());
    EXPECT_TRUE(Db().Scalar(QStringLiteral("select ClassId from ware where Id=%1").arg(inA1x)).isNull());
    EXPECT_FALSE(Db().Scalar(QStringLiteral("select ClassId from ware where Id=%1").arg(inB)).isNull());
    TWareSet goods;
    goods.OpenAll();
    goods.NarrowBy(TWareSet::SlotClassId, TreeCode::Nulled);
    // The two unclassified goods are listed by the Nulled code.
    EXPECT_EQ(goods.RecordCount(), 2) << "they appear under 未分类";
}

TEST_P(TreeTest, AFailedSaveRollsEverythingBackAndKeepsTheRecords)
{
    SaveSampleTree();
    const int inA2 = AddWare(QStringLiteral("甲"), CataId(QStringLiteral("A2")));
    RWareCatas cats;
    // Rows left out of the list (A1, A1x, A2, B and B1) are deleted by the save, as the single-row
    // save below shows. A new row with Id 0 is inserted. The update for Id 999 matches no row, and
    // that makes SaveTree throw.
    cats.append({CataId(QStringLiteral("A")), QStringLiteral("1."), QStringLiteral("A"), {}, 1, 0, {}});
    cats.append({0, QStringLiteral("2."), QStringLiteral("新"), {}, 2, 0, {}});
    cats.append({999, QStringLiteral("3."), QStringLiteral("不存在"), {}, 3, 0, {}}); // updates nothing
    try {
        TWareCataSet::SaveTree(cats);
        // Reached only if SaveTree returned without throwing.
        ADD_FAILURE() << "the save should fail";
    } catch (const EqdError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("保存失败, 没有返回成功值."));
    }
    // The rollback also leaves the new row without an Id.
    EXPECT_EQ(cats[1].Id, 0) << "no Id for a row that was never stored";
    // All six categories are back, the goods still point at A2, and the codes are unchanged, so
    // the deletions and updates were rolled back together.
    EXPECT_EQ(Count(QStringLiteral("select count(*) from wareclass")), 6) << "deleted rows are back";
    EXPECT_EQ(Db().Scalar(QStringLiteral("select ClassId from ware where Id=%1").arg(inA2)).toInt(), CataId(QStringLiteral("A2")));
    EXPECT_EQ(CataCode(QStringLiteral("A1x")), QStringLiteral("1.2.3."));
    // The connection is usable afterwards.
    RWareCatas good{{0, QStringLiteral("1."), QStringLiteral("唯一"), {}, 1, 0, {}}};
    // Saving a single row replaces the whole table, so only one category remains.
    EXPECT_TRUE(TWareCataSet::SaveTree(good));
    EXPECT_EQ(Count(QStringLiteral("select count(*) from wareclass")), 1);
}

TEST_P(TreeTest, EditWindowStartsOnTheRememberedNodeAndSavesOnlyWhenChanged)
{
    SaveSampleTree();
    TWarecataTree tree;
    TCodeTreeEditor editor(&tree);
    editor.Load();
    // With no remembered node, Load selects the first root. A Save on a tree with no changes
    // succeeds.
    EXPECT_EQ(tree.Selected(), tree.Roots().front().get()) << "nothing remembered: the first node";
    EXPECT_FALSE(tree.Dirty());
    EXPECT_TRUE(editor.Save()) << "nothing to save";

    tree.Select(Find(tree, QStringLiteral("A1x")));
    EXPECT_EQ(editor.SelectedPath(), QStringLiteral("A\\A1\\A1x\\"));
    editor.RememberSelection();
    // The remembered Id is stored under Keys::TreeNode. 0 is the default read when no value has
    // been stored.
    EXPECT_EQ(GetVint(Keys::TreeNode, 0), CataId(QStringLiteral("A1x")));

    TWarecataTree again;
    TCodeTreeEditor editor2(&again);
    editor2.Load();
    // A fresh editor starts on the remembered node, A1x.
    EXPECT_EQ(again.SelectedRow().Name, QStringLiteral("A1x"));
    editor2.SetNote(QStringLiteral("说明"));
    // Editing the note alone marks the tree dirty.
    EXPECT_TRUE(again.Dirty());
    // The new node gets the default category name, is added under the selected A1x, and becomes
    // the selection.
    TCodeTree::Node* added = editor2.AddNode();
    EXPECT_EQ(added->Row.Name, QStringLiteral("新的分类"));
    EXPECT_EQ(added->Parent->Row.Name, QStringLiteral("A1x"));
    EXPECT_EQ(again.Selected(), added);
    ASSERT_TRUE(editor2.Save());
    EXPECT_GT(added->Row.Id, 0) << "new Ids come back into the nodes";
    EXPECT_EQ(Db().Scalar(QStringLiteral("select [Note] from wareclass where Name='A1x'")).toString(), QStringLiteral("说明"));
    // The new node is at pre-order position 4 under A1x at 3, so its code is '1.2.3.4.'.
    EXPECT_EQ(Db().Scalar(QStringLiteral("select Code from wareclass where Id=%1").arg(added->Row.Id)).toString(), QStringLiteral("1.2.3.4."));

    // Reload keeps the node by its Id although codes changed.
    again.Select(Find(again, QStringLiteral("B1")));
    const int b1 = again.SelectedRow().Id;
    // Reload re-selects the node by its Id, even though the save changed codes.
    again.Reload();
    EXPECT_EQ(again.SelectedRow().Id, b1);
    TWarecataTree browse;
    browse.LoadFromDatabase(TCodeTree::TLoad::Browse);
    browse.SelectByCode(TreeCode::Nulled);
    browse.Reload();
    // The Nulled pseudo-node has Id 0, so a Browse reload keeps it selected by its code instead.
    EXPECT_EQ(browse.SelectedRow().Code, TreeCode::Nulled);
}

INSTANTIATE_DB_TEST(TreeTest);
