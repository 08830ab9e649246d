// Goods: saving and loading, the server-side conditions, the client-side narrowing, the
// neighbours, the purchase price statistics, reassigning categories and the goods list.
#include "MasterFixture.h"

#include "masterdata/WareSet.h"

#include <QSet>

namespace {
// Fixture for the goods tests; each TEST_P runs once per database parameter registered by
// INSTANTIATE_DB_TEST at the end, and every test starts from the category tree seeded in SetUp.
class WareTest : public DbTest {
protected:
    // A child category's PrtId names its parent's SlfId, not its row Id. Goods refer to a category
    // by the row Id, so the tests use 11 for 1.2., 12 for 1.2.3., 13 for 4. and 14 for 1.20.
    void SetUp() override
    {
        DbTest::SetUp();
        // Stops when the base setup has already recorded a failure, so the inserts don't run
        // against a database the base could not prepare.
        if (HasFailure())
            return;
        // Category tree: 1. 电子 > 1.2. 电阻 > 1.2.3. 贴片; 4. 五金; codes 1.20. must not be
        // taken for a child of 1.2.
        Db().Execute(QStringLiteral("insert into wareclass(Id, Code, Name, SlfId, PrtId) values "
                                    "(10, '1.', '电子', 1, 0), (11, '1.2.', '电阻', 2, 1), (12, '1.2.3.', '贴片', 3, 2), "
                                    "(13, '4.', '五金', 4, 0), (14, '1.20.', '电容', 20, 1)"));
    }

    // Saves one goods row with only the given fields set and returns the Id that SaveWare writes
    // back into the record; the empty defaults let callers give only the fields a case needs.
    int AddWare(const QString& name, int classId, const QString& code = QString(), const QString& lookId = QString(),
                const QString& partNo = QString(), const QString& barcode = QString())
    {
        RWare w;
        w.Name = name;
        w.ClassId = classId;
        w.Code = code;
        w.LookId = lookId;
        w.PartNo = partNo;
        w.Barcode = barcode;
        // A fixed costing method for every helper row; Id 2 reads back as 先进先出法 in the first test.
        w.CostId = 2;
        // EXPECT rather than ASSERT because gtest's fatal assertions only work in functions
        // returning void; a failed save is still reported and the test goes on.
        EXPECT_TRUE(TWareSet::SaveWare(w));
        return w.Id;
    }

    // Collects the name column of every record in the set's dataset. Using a set makes comparisons
    // ignore row order, which none of the tests fix.
    static QSet<QString> Names(TWareSet& set)
    {
        QSet<QString> names;
        TDataSet* ds = set.DataSet();
        for (int r = 0; r < ds->RecordCount(); ++r)
            names << ds->ValueAt(r, set.NameFld->Index()).toString();
        return names;
    }
};
} // namespace

// Covers the insert and update paths of SaveWare, the joined names FindWare fills, and how missing
// rows are reported.
TEST_P(WareTest, SaveInsertsWithNextIdUpdatesAndLoadsBack)
{
    RWare w;
    w.Name = QStringLiteral("碳膜电阻");
    w.Code = QStringLiteral("R-100");
    w.LookId = QStringLiteral("TMDZ");
    w.PartNo = QStringLiteral("1/4W 100Ω");
    w.Brand = QStringLiteral("风华");
    w.Package = QStringLiteral("编带");
    w.Barcode = QStringLiteral("6901234567890");
    w.Unit = QStringLiteral("只");
    w.InPrice = 0.012;
    w.OutPrice = 0.03;
    w.MinQty = 100;
    w.MaxQty = 5000;
    w.CostId = 2;
    w.Note = QStringLiteral("常用");
    w.ClassId = 11;
    ASSERT_TRUE(TWareSet::SaveWare(w));
    EXPECT_EQ(w.Id, 1);

    // Inserted directly, around SaveWare, so the next Id must come from the table's largest Id: 41
    // + 1 = 42.
    Db().Execute(QStringLiteral("insert into ware(Id, Name) values (41, 'x')"));
    RWare second;
    second.Name = QStringLiteral("第二");
    second.ClassId = -3; // no category
    ASSERT_TRUE(TWareSet::SaveWare(second));
    EXPECT_EQ(second.Id, 42) << "largest Id plus one";
    // A negative ClassId is written as NULL, the same as 0 further down.
    EXPECT_TRUE(Db().Scalar(QStringLiteral("select ClassId from ware where Id=42")).isNull());

    // Besides the stored columns, FindWare fills CataCode and CataName from category row 11 and
    // CostName from CostId 2.
    RWare back;
    ASSERT_TRUE(TWareSet::FindWare(1, back));
    EXPECT_EQ(back.Name, w.Name);
    EXPECT_EQ(back.PartNo, w.PartNo);
    EXPECT_EQ(back.Barcode, w.Barcode);
    EXPECT_DOUBLE_EQ(back.InPrice, 0.012);
    EXPECT_DOUBLE_EQ(back.MaxQty, 5000);
    EXPECT_EQ(back.ClassId, 11);
    EXPECT_EQ(back.CataCode, QStringLiteral("1.2."));
    EXPECT_EQ(back.CataName, QStringLiteral("电阻"));
    EXPECT_EQ(back.CostName, QStringLiteral("先进先出法"));
    EXPECT_EQ(back.Note, QStringLiteral("常用"));

    // The record keeps Id 1, so this save updates rather than inserts; the row count below stays
    // at the three rows Id 1, 41 and 42.
    back.Name = QStringLiteral("金属膜电阻");
    back.ClassId = 0;
    ASSERT_TRUE(TWareSet::SaveWare(back));
    EXPECT_EQ(back.Id, 1);
    TWareSet set;
    ASSERT_TRUE(set.LoadById(1));
    EXPECT_EQ(set.AsData().Name, QStringLiteral("金属膜电阻"));
    EXPECT_TRUE(set.ClassIdFld->IsNull()) << "0 is stored as no category";
    EXPECT_EQ(Count(QStringLiteral("select count(*) from ware")), 3);

    // LoadById reports a missing Id with false rather than an empty open set.
    EXPECT_FALSE(set.LoadById(999));
    RWare none;
    none.Name = QStringLiteral("untouched");
    // On a miss FindWare leaves every field of the out record as it was.
    EXPECT_FALSE(TWareSet::FindWare(999, none));
    EXPECT_EQ(none.Name, QStringLiteral("untouched"));

    RWare ghost;
    ghost.Id = 777; // updating a row that is not there writes nothing
    ghost.Name = QStringLiteral("幽灵");
    EXPECT_FALSE(TWareSet::SaveWare(ghost));
    EXPECT_EQ(ghost.Id, 777);
}

// Characters outside the basic plane and the wildcards of other programs (* ?) are plain
// characters to the server search, on both engines.
TEST_P(WareTest, ServerSearchTakesEmojiAndStarsLiterally)
{
    // The name starts with a character outside the basic plane, and the code holds both foreign
    // wildcards, so each case below can only match if the text is taken literally.
    const QString smiley = QString::fromUtf8("\xF0\x9F\x98\x80笑脸灯");
    AddWare(smiley, 11, QStringLiteral("E*1?"));
    AddWare(QStringLiteral("普通灯"), 11, QStringLiteral("E11"));
    // Each case sets one condition and lists the names the server should return.
    const struct {
        const char* what;
        std::function<void(TWareWhere*)> set;
        QSet<QString> expected;
    } cases[] = {
        {"emoji", [](TWareWhere* w) { w->WareNameFld->SetValue(QString::fromUtf8("\xF0\x9F\x98\x80")); }, {smiley}},
        {"text after the emoji", [](TWareWhere* w) { w->WareNameFld->SetValue(QStringLiteral("笑脸")); }, {smiley}},
        {"star", [](TWareWhere* w) { w->WareCodeFld->SetValue(QStringLiteral("*")); }, {smiley}},
        {"question mark", [](TWareWhere* w) { w->WareCodeFld->SetValue(QStringLiteral("1?")); }, {smiley}},
        {"both", [](TWareWhere* w) { w->WareNameFld->SetValue(QStringLiteral("灯")); }, {smiley, QStringLiteral("普通灯")}},
    };
    // A fresh set per case, with Where cleared first, keeps one case's condition from carrying
    // into the next.
    for (const auto& c : cases) {
        TWareSet set;
        set.Where()->Clear();
        c.set(set.Where());
        // OpenWhere runs the query with the conditions on the server, unlike the client-side
        // NarrowBy in a later test.
        set.OpenWhere();
        EXPECT_EQ(Names(set), c.expected) << c.what;
    }
}

// Each code holds one character that is special in SQL LIKE or quoting (_ % '), and BX2 is what
// B_2 would match if the underscore were a wildcard.
TEST_P(WareTest, WhereConditionsSelectOnTheServerAndTakeTypedTextLiterally)
{
    AddWare(QStringLiteral("电阻A"), 11, QStringLiteral("A-1"), QStringLiteral("dza"));
    AddWare(QStringLiteral("贴片电阻"), 12, QStringLiteral("B_2"), QStringLiteral("TPDZ"));
    AddWare(QStringLiteral("电容"), 14, QStringLiteral("C%3"), QStringLiteral("DR"));
    AddWare(QStringLiteral("螺丝"), 13, QStringLiteral("D'4"), QStringLiteral("LS"), QStringLiteral("M3x8"), QStringLiteral("123"));
    // ClassId 0 stores no category; barcodes 123 and 99123 both contain 123.
    AddWare(QStringLiteral("未分类的"), 0, QStringLiteral("BX2"), QString(), QString(), QStringLiteral("99123"));

    // The category cases show the condition as a prefix that ends at a dot: 1.2. takes 1.2. and
    // 1.2.3. but not 1.20., and 1.2 without the dot gives the same two rows instead of widening to
    // 1.20.
    const struct {
        const char* what;
        std::function<void(TWareWhere*)> set;
        QSet<QString> expected;
    } cases[] = {
        {"nothing: all goods", [](TWareWhere*) {},
         {QStringLiteral("电阻A"), QStringLiteral("贴片电阻"), QStringLiteral("电容"), QStringLiteral("螺丝"), QStringLiteral("未分类的")}},
        {"category 1.2. takes 1.2.3. but not 1.20.", [](TWareWhere* w) { w->CataCodeFld->SetValue(QStringLiteral("1.2.")); },
         {QStringLiteral("电阻A"), QStringLiteral("贴片电阻")}},
        {"a code without its dot", [](TWareWhere* w) { w->CataCodeFld->SetValue(QStringLiteral("1.2")); },
         {QStringLiteral("电阻A"), QStringLiteral("贴片电阻")}},
        {"top category", [](TWareWhere* w) { w->CataCodeFld->SetValue(QStringLiteral("1.")); },
         {QStringLiteral("电阻A"), QStringLiteral("贴片电阻"), QStringLiteral("电容")}},
        {"classified", [](TWareWhere* w) { w->CataCodeFld->SetValue(TreeCode::Classed); },
         {QStringLiteral("电阻A"), QStringLiteral("贴片电阻"), QStringLiteral("电容"), QStringLiteral("螺丝")}},
        {"unclassified", [](TWareWhere* w) { w->CataCodeFld->SetValue(TreeCode::Nulled); }, {QStringLiteral("未分类的")}},
        {"sys-all is no condition", [](TWareWhere* w) { w->CataCodeFld->SetValue(TreeCode::All); },
         {QStringLiteral("电阻A"), QStringLiteral("贴片电阻"), QStringLiteral("电容"), QStringLiteral("螺丝"), QStringLiteral("未分类的")}},
        {"look-up code ignores case", [](TWareWhere* w) { w->LookIdFld->SetValue(QStringLiteral("DZ")); },
         {QStringLiteral("电阻A"), QStringLiteral("贴片电阻")}},
        {"underscore is a character, not a wildcard", [](TWareWhere* w) { w->WareCodeFld->SetValue(QStringLiteral("_")); },
         {QStringLiteral("贴片电阻")}},
        {"percent is a character", [](TWareWhere* w) { w->WareCodeFld->SetValue(QStringLiteral("%")); }, {QStringLiteral("电容")}},
        {"quote is a character", [](TWareWhere* w) { w->WareCodeFld->SetValue(QStringLiteral("D'")); }, {QStringLiteral("螺丝")}},
        {"B_2 is no pattern that takes BX2", [](TWareWhere* w) { w->WareCodeFld->SetValue(QStringLiteral("B_2")); },
         {QStringLiteral("贴片电阻")}},
        {"name", [](TWareWhere* w) { w->WareNameFld->SetValue(QStringLiteral("电阻")); },
         {QStringLiteral("电阻A"), QStringLiteral("贴片电阻")}},
        {"barcode part", [](TWareWhere* w) { w->WareBarcodeFld->SetValue(QStringLiteral("123")); },
         {QStringLiteral("螺丝"), QStringLiteral("未分类的")}},
        {"conditions add up", [](TWareWhere* w) {
             // Conditions are joined with and: barcode 123 alone takes 螺丝 and 未分类的, and Classed
             // then drops the one with no category.
             w->WareBarcodeFld->SetValue(QStringLiteral("123"));
             w->CataCodeFld->SetValue(TreeCode::Classed);
         },
         {QStringLiteral("螺丝")}},
        {"part number", [](TWareWhere* w) { w->WarePartNoFld->SetValue(QStringLiteral("m3")); }, {QStringLiteral("螺丝")}},
    };
    // Same loop as the previous test: a fresh set and a cleared Where for each case.
    for (const auto& c : cases) {
        TWareSet set;
        set.Where()->Clear();
        c.set(set.Where());
        set.OpenWhere();
        EXPECT_EQ(Names(set), c.expected) << c.what;
    }

    TWareSet one;
    // Added after the loop, so it is the only row named 单个 and its Id is new.
    const int id = AddWare(QStringLiteral("单个"), 0);
    EXPECT_TRUE(one.LoadById(id));
    EXPECT_EQ(one.RecordCount(), 1);
    EXPECT_TRUE(one.Where()->WareNameFld->IsNull()) << "LoadById clears the other conditions";
}

// NarrowBy filters the already open rows by slot. Each slot keeps its own text, a new text for a
// slot replaces the old one, an empty text clears that slot, and all active slots apply together.
TEST_P(WareTest, NarrowingSlotsAndQuickFilterCombineAndMatchLiterally)
{
    AddWare(QStringLiteral("电阻A"), 11, QStringLiteral("A-1"), QStringLiteral("dza"), QStringLiteral("100%精度"));
    AddWare(QStringLiteral("贴片电阻"), 12, QStringLiteral("B_2"), QStringLiteral("TPDZ"));
    AddWare(QStringLiteral("电容"), 14, QStringLiteral("C3"), QStringLiteral("DR"), QStringLiteral("100uF"));
    AddWare(QStringLiteral("螺丝"), 13, QStringLiteral("D'4"), QStringLiteral("LS"), QStringLiteral("M3x8"), QStringLiteral("6901"));
    // 垫片 has no category and is the only row outside the tree.
    AddWare(QStringLiteral("垫片"), 0, QStringLiteral("BX2"));

    TWareSet set;
    set.OpenAll();
    ASSERT_EQ(set.RecordCount(), 5);

    // Trace: class 1.2. gives two rows; Nulled replaces it with 垫片; Classed gives four; 1. gives
    // three (1.20. lies under 1.); name 电 keeps three; look-up dz (case aside) leaves two; code _
    // leaves one; clearing code gives two; All drops the class slot and still leaves two; clearing
    // look-up gives three; part number 100% is literal, so 100uF falls out.
    const struct {
        int slot;
        QString text;
        QSet<QString> expected;
    } steps[] = {
        {TWareSet::SlotClassId, QStringLiteral("1.2."), {QStringLiteral("电阻A"), QStringLiteral("贴片电阻")}},
        {TWareSet::SlotClassId, TreeCode::Nulled, {QStringLiteral("垫片")}},
        {TWareSet::SlotClassId, TreeCode::Classed, {QStringLiteral("电阻A"), QStringLiteral("贴片电阻"), QStringLiteral("电容"), QStringLiteral("螺丝")}},
        {TWareSet::SlotClassId, QStringLiteral("1."), {QStringLiteral("电阻A"), QStringLiteral("贴片电阻"), QStringLiteral("电容")}},
        {TWareSet::SlotWareName, QStringLiteral("电"), {QStringLiteral("电阻A"), QStringLiteral("贴片电阻"), QStringLiteral("电容")}},
        {TWareSet::SlotLookId, QStringLiteral("dz"), {QStringLiteral("电阻A"), QStringLiteral("贴片电阻")}},
        {TWareSet::SlotWareCode, QStringLiteral("_"), {QStringLiteral("贴片电阻")}},
        {TWareSet::SlotWareCode, QString(), {QStringLiteral("电阻A"), QStringLiteral("贴片电阻")}},
        {TWareSet::SlotClassId, TreeCode::All, {QStringLiteral("电阻A"), QStringLiteral("贴片电阻")}},
        {TWareSet::SlotLookId, QString(), {QStringLiteral("电阻A"), QStringLiteral("贴片电阻"), QStringLiteral("电容")}},
        {TWareSet::SlotPartNo, QStringLiteral("100%"), {QStringLiteral("电阻A")}},
        {TWareSet::SlotPartNo, QString(), {QStringLiteral("电阻A"), QStringLiteral("贴片电阻"), QStringLiteral("电容")}},
        {TWareSet::SlotWareName, QString(), {QStringLiteral("电阻A"), QStringLiteral("贴片电阻"), QStringLiteral("电容"), QStringLiteral("螺丝"), QStringLiteral("垫片")}},
    };
    for (const auto& s : steps) {
        set.NarrowBy(s.slot, s.text);
        EXPECT_EQ(Names(set), s.expected) << s.slot << " " << s.text.toStdString();
    }
    // Every slot is now empty or All, and All counts as no narrowing, so the set reports it is not
    // narrowed.
    EXPECT_FALSE(set.Narrowed());

    // The quick filter looks at name, code, look-up code, part number and barcode.
    const struct {
        QString text;
        QSet<QString> expected;
    } quick[] = {
        {QStringLiteral("690"), {QStringLiteral("螺丝")}},
        {QStringLiteral("uf"), {QStringLiteral("电容")}},
        {QStringLiteral("'"), {QStringLiteral("螺丝")}},
        {QStringLiteral("_"), {QStringLiteral("贴片电阻")}},
        {QStringLiteral("%"), {QStringLiteral("电阻A")}},
        {QStringLiteral("没有"), {}},
        {QString(), {QStringLiteral("电阻A"), QStringLiteral("贴片电阻"), QStringLiteral("电容"), QStringLiteral("螺丝"), QStringLiteral("垫片")}},
    };
    // uf finds 电容 through part number 100uF ignoring case; 690 finds barcode 6901; ' finds code
    // D'4; % finds part number 100%精度; an empty text shows all five again.
    for (const auto& q : quick) {
        set.QuickFilter(q.text);
        EXPECT_EQ(Names(set), q.expected) << q.text.toStdString();
    }

    // The tree narrowing and the search box work together.
    set.NarrowBy(TWareSet::SlotClassId, QStringLiteral("1."));
    set.QuickFilter(QStringLiteral("电阻"));
    EXPECT_EQ(Names(set), (QSet<QString>{QStringLiteral("电阻A"), QStringLiteral("贴片电阻")}));
    // The combined filter is the class prefix condition and, joined with and, the quick text as an
    // or over the five text columns.
    EXPECT_EQ(set.NarrowExpression(),
              QStringLiteral("CataCode like '1.%' and ((Name like '%电阻%') or (Code like '%电阻%') or (LookId like '%电阻%') or "
                             "(PartNo like '%电阻%') or (Barcode like '%电阻%'))"));
    // Narrowing set before opening applies when the set opens.
    TWareSet later;
    // NarrowBy on a set that is not yet open is kept and applied by OpenAll.
    later.NarrowBy(TWareSet::SlotClassId, TreeCode::Nulled);
    later.OpenAll();
    EXPECT_EQ(Names(later), QSet<QString>{QStringLiteral("垫片")});
}

// PriorWareId gives the largest Id below the given one and NextWareId the smallest above, with 0
// when there is none. The given Id need not exist: 10 lies between 8 and 20, 0 is before 3 and 100
// is after 20.
TEST_P(WareTest, NeighbouringIdsAreZeroAtTheEnds)
{
    for (int id : {3, 7, 8, 20})
        Db().Execute(QStringLiteral("insert into ware(Id, Name) values (%1, 'w%1')").arg(id));
    const struct {
        int id, prior, next;
    } cases[] = {{3, 0, 7}, {7, 3, 8}, {8, 7, 20}, {20, 8, 0}, {10, 8, 20}, {0, 0, 3}, {100, 20, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(TWareSet::PriorWareId(c.id), c.prior) << c.id;
        EXPECT_EQ(TWareSet::NextWareId(c.id), c.next) << c.id;
    }
}

TEST_P(WareTest, PurchasePriceStatisticsOverAllPurchaseLines)
{
    const int bought = AddWare(QStringLiteral("电阻"), 11);
    const int never = AddWare(QStringLiteral("从未进货"), 11);
    // Each bill line below sits on the bill with its own number.
    InsertBuy(1, QDate(2024, 3, 1));
    InsertBuy(2, QDate(2024, 5, 1));
    InsertBuy(3, QDate(2024, 5, 1)); // same day: the larger bill Id is the later one
    InsertBuy(4, QDate(2024, 4, 1));
    InsertBuyLine(1, 1, bought, 10.5);
    InsertBuyLine(2, 2, bought, 12.25);
    InsertBuyLine(3, 3, bought, 11.123456);
    InsertBuyLine(4, 4, bought, 9.75);

    // Lowest and highest run over every line regardless of date: 9.75 from bill 4 and 12.25 from
    // bill 2.
    EXPECT_DOUBLE_EQ(TWareSet::GetLowestInPrice(bought), 9.75);
    EXPECT_DOUBLE_EQ(TWareSet::GetHighestInPrice(bought), 12.25);
    // Last orders by bill date first and bill Id second: bill 4 is dated April and loses to May,
    // and among the two May bills Id 3 wins, so 11.123456 is rounded to 11.1235.
    EXPECT_DOUBLE_EQ(TWareSet::GetLastInPrice(bought), 11.1235) << "bill 3, four decimal places";
    // The average is not rounded: 43.623456 / 4 = 10.905864, compared within 1e-9.
    EXPECT_NEAR(TWareSet::GetAvgInPrice(bought), (10.5 + 12.25 + 11.123456 + 9.75) / 4, 1e-9);
    // Goods with no purchase lines get 0 from every statistic.
    for (auto f : {&TWareSet::GetLowestInPrice, &TWareSet::GetHighestInPrice, &TWareSet::GetLastInPrice, &TWareSet::GetAvgInPrice})
        EXPECT_EQ(f(never), 0.0);
}

// A001 beside A0010..A0019: the exact code wins over the ten that contain it; two goods that
// both carry the text exactly (one as code, one as barcode) are two exact matches.
TEST_P(WareTest, ExactCodeAmongCodesThatContainIt)
{
    // Ten codes that all contain A001 are added before A001 itself.
    for (int i = 9; i >= 0; --i)
        AddWare(QStringLiteral("货品A001%1").arg(i), 11, QStringLiteral("A001%1").arg(i));
    const int a001 = AddWare(QStringLiteral("货品A001"), 11, QStringLiteral("A001"));
    const int twinCode = AddWare(QStringLiteral("甲"), 11, QStringLiteral("X9"));
    const int twinBarcode = AddWare(QStringLiteral("乙"), 11, QStringLiteral("Y7"), QString(), QString(), QStringLiteral("X9"));
    TWareList list;
    list.OpenAll();
    // Starts the cursor on an unrelated row so the check below shows that ResolveKeyword moves it.
    list.DataSet()->SetRecNo(4);

    // ResolveKeyword returns the number of exact matches and narrows the list to every row that
    // contains the text, here A001 and its ten longer codes, placing the cursor on the exact one.
    EXPECT_EQ(list.ResolveKeyword(QStringLiteral("A001")), 1);
    EXPECT_EQ(list.RecordCount(), 11);
    EXPECT_EQ(list.AsData().Id, a001);

    // X9 is the code of one row and the barcode of another, so both count as exact and the list
    // narrows to those two.
    EXPECT_EQ(list.ResolveKeyword(QStringLiteral("X9")), 2);
    EXPECT_EQ(list.RecordCount(), 2);
    const int current = list.AsData().Id;
    EXPECT_TRUE(current == twinCode || current == twinBarcode);
    EXPECT_EQ(list.DataSet()->RecNo(), 0) << "the first exact match in list order";
}

// An exact code or barcode match selects that goods; otherwise the list narrows to every row whose
// text columns contain the keyword.
TEST_P(WareTest, PickerKeywordNamesOneGoodsByCodeOrBarcodeOrNarrowsOverEveryTextColumn)
{
    AddWare(QStringLiteral("电阻"), 11, QStringLiteral("R1"), QString(), QString(), QStringLiteral("6901"));
    AddWare(QStringLiteral("电容"), 13, QStringLiteral("C1"), QString(), QString(), QStringLiteral("69012"));
    RWare branded;
    branded.Name = QStringLiteral("螺丝");
    branded.Brand = QStringLiteral("6901牌");
    // Saved without a category; only its brand holds 6901.
    ASSERT_TRUE(TWareSet::SaveWare(branded));
    TWareList list;
    list.OpenAll();
    // Moves the cursor to the last row so the later row checks show where ResolveKeyword puts it.
    list.DataSet()->Last();

    // 6901 is 电阻's whole barcode, while 电容's barcode 69012 and the brand 6901牌 only contain it, so
    // there is one exact match and all three rows stay.
    EXPECT_EQ(list.ResolveKeyword(QStringLiteral("6901")), 1) << "one exact barcode";
    EXPECT_EQ(list.AsData().Name, QStringLiteral("电阻"));
    EXPECT_EQ(list.RecordCount(), 3) << "the others merely contain it";
    EXPECT_EQ(list.ResolveKeyword(QStringLiteral("r1")), 1) << "the goods number, case aside";
    EXPECT_EQ(list.AsData().Name, QStringLiteral("电阻"));

    list.DataSet()->Last();
    // No row carries 690 exactly: the result is 0, the list narrows to the rows that contain it,
    // and the cursor goes to row 0.
    EXPECT_EQ(list.ResolveKeyword(QStringLiteral("690")), 0);
    EXPECT_EQ(Names(list), (QSet<QString>{QStringLiteral("电阻"), QStringLiteral("电容"), QStringLiteral("螺丝")}))
        << "barcode and brand both hold it";
    EXPECT_EQ(list.DataSet()->RecNo(), 0) << "no exact hit: the first row, not the old cursor";
    EXPECT_EQ(list.ResolveKeyword(QStringLiteral("牌")), 0);
    EXPECT_EQ(Names(list), QSet<QString>{QStringLiteral("螺丝")});
    // 五金 is the name of category 4., which holds only 电容.
    EXPECT_EQ(list.ResolveKeyword(QStringLiteral("五金")), 0);
    EXPECT_EQ(Names(list), QSet<QString>{QStringLiteral("电容")}) << "the category name is a text column too";
    // An empty keyword resolves nothing and removes the narrowing, so all three rows come back.
    EXPECT_EQ(list.ResolveKeyword(QString()), 0);
    EXPECT_EQ(list.RecordCount(), 3);
    // PriceStats gives the four statistics as labelled texts with four decimal places, all zero
    // when there are no purchase lines.
    const TWareSet::TPriceStats none = TWareSet::PriceStats(branded.Id);
    EXPECT_EQ(none.Texts(), (QStringList{QStringLiteral("最低进价 0.0000"), QStringLiteral("最高进价 0.0000"),
                                         QStringLiteral("最后进价 0.0000"), QStringLiteral("平均进价 0.0000")}));
    InsertBuy(1, QDate(2024, 1, 1));
    // Both lines are on the same bill, which is why the last price, texts[2], is not checked.
    InsertBuyLine(1, 1, branded.Id, 2.5);
    InsertBuyLine(2, 1, branded.Id, 3.12345);
    const QStringList texts = TWareSet::PriceStats(branded.Id).Texts();
    EXPECT_EQ(texts[0], QStringLiteral("最低进价 2.5000"));
    // 3.12345 rounds to 3.1235 at four places; the average is (2.5 + 3.12345) / 2 = 2.811725,
    // shown as 2.8117.
    EXPECT_EQ(texts[1], QStringLiteral("最高进价 3.1235"));
    EXPECT_EQ(texts[3], QStringLiteral("平均进价 2.8117"));
}

// MoveClass moves only the goods whose ClassId equals the source, not those in its sub-categories,
// and reloads the open set.
TEST_P(WareTest, MoveClassTakesOnlyTheGoodsDirectlyInTheCategory)
{
    const int a = AddWare(QStringLiteral("电阻A"), 11);
    const int b = AddWare(QStringLiteral("贴片"), 12);
    const int c = AddWare(QStringLiteral("散件"), 0);
    TWareSet set;
    set.OpenAll();
    // Category 4. holds no goods yet, so the narrowed set is empty.
    set.NarrowBy(TWareSet::SlotClassId, QStringLiteral("4."));
    EXPECT_TRUE(Names(set).isEmpty());

    // Only 电阻A sits directly in 11; 贴片 in sub-category 12 stays. The reloaded set keeps the 4.
    // narrowing and now shows 电阻A.
    set.MoveClass(11, 13);
    EXPECT_EQ(Db().Scalar(QStringLiteral("select ClassId from ware where Id=%1").arg(a)).toInt(), 13);
    EXPECT_EQ(Db().Scalar(QStringLiteral("select ClassId from ware where Id=%1").arg(b)).toInt(), 12) << "sub-category stays";
    EXPECT_EQ(Names(set), QSet<QString>{QStringLiteral("电阻A")}) << "the open set is read again";

    // Source 0 stands for goods with no category, i.e. a NULL ClassId.
    set.MoveClass(0, 13); // from 未分类
    EXPECT_EQ(Db().Scalar(QStringLiteral("select ClassId from ware where Id=%1").arg(c)).toInt(), 13);
    // Target 0 writes NULL, not 0.
    set.MoveClass(12, 0); // to 未分类
    EXPECT_TRUE(Db().Scalar(QStringLiteral("select ClassId from ware where Id=%1").arg(b)).isNull());

    // ReassignClass refuses the same category as source and target, returns false, and shows the
    // prompt; it is the first prompt, so MoveClass showed none.
    EXPECT_FALSE(set.ReassignClass(13, 13));
    ASSERT_EQ(prompter.All.size(), 1);
    EXPECT_EQ(prompter.Last(), QStringLiteral("两个分类相同, 请重新指定."));
    // 电阻A and 散件 are both in 13 by now, so both move to 10.
    EXPECT_TRUE(set.ReassignClass(13, 10));
    EXPECT_EQ(Count(QStringLiteral("select count(*) from ware where ClassId=10")), 2);
}

TEST_P(WareTest, ListAddsIntoTheSelectedCategoryEditsAndMirrorsTheRow)
{
    TOperatorScope sa;
    TWareList list;
    list.OpenAll();
    // The editor stub names new rows (Id 0) and adds a suffix to existing ones; CostId 1 reads
    // back as 移动加权平均法.
    TEditorScope<TWareList> editor([](RWare& w) {
        if (w.Id == 0)
            w.Name = QStringLiteral("新货品");
        else
            w.Name += QStringLiteral("(改)");
        w.CostId = 1;
    });

    // SetNewWareCata presets the category for Add. A real category gives its row Id; the three
    // tree pseudo-nodes All, Classed and Nulled all give 0 and no category name.
    const struct {
        const char* what;
        RWareCata cata;
        int classId;
        QString cataName;
    } cases[] = {
        {"real category", {12, QStringLiteral("1.2.3."), QStringLiteral("贴片"), {}, 3, 2, {}}, 12, QStringLiteral("贴片")},
        {"全部", {0, TreeCode::All, QStringLiteral("全部"), {}, 0, 0, {}}, 0, QString()},
        {"已分类", {0, TreeCode::Classed, QStringLiteral("已分类"), {}, 0, 0, {}}, 0, QString()},
        {"未分类", {0, TreeCode::Nulled, QStringLiteral("未分类"), {}, 0, 0, {}}, 0, QString()},
    };
    for (const auto& c : cases) {
        list.SetNewWareCata(c.cata);
        ASSERT_TRUE(list.Add()) << c.what;
        // The editor sees a new record, Id 0, already carrying the preset ClassId.
        EXPECT_EQ(editor.Shown.Id, 0) << c.what;
        EXPECT_EQ(editor.Shown.ClassId, c.classId) << c.what;
        const RWare row = list.AsData();
        EXPECT_GT(row.Id, 0) << c.what;
        EXPECT_EQ(row.ClassId, c.classId) << c.what;
        EXPECT_EQ(row.CataName, c.cataName) << c.what;
        // The row shown in the list after saving includes the joined cost name, not only the
        // columns the editor set.
        EXPECT_EQ(row.CostName, QStringLiteral("移动加权平均法")) << "mirrored with the joined name";
        RWare stored;
        ASSERT_TRUE(TWareSet::FindWare(row.Id, stored));
        EXPECT_EQ(stored.ClassId, c.classId) << c.what;
    }
    EXPECT_EQ(list.RecordCount(), 4);

    list.DataSet()->First();
    const int id = list.AsData().Id;
    // Edit runs the editor on the current row; each added row is named 新货品, so the first one
    // becomes 新货品(改).
    ASSERT_TRUE(list.Edit());
    EXPECT_EQ(editor.Shown.Id, id);
    EXPECT_EQ(list.AsData().Name, QStringLiteral("新货品(改)"));
    EXPECT_EQ(list.RecordCount(), 4) << "an edit changes the row in place";
    RWare stored;
    ASSERT_TRUE(TWareSet::FindWare(id, stored));
    EXPECT_EQ(stored.Name, QStringLiteral("新货品(改)"));

    // The pick callback gets the current row and decides.
    EXPECT_FALSE(list.Pick());
    int picked = 0;
    // OnPick receives the current row, and its return value becomes Pick's result.
    list.OnPick = [&](const RWare& w) {
        picked = w.Id;
        return true;
    };
    EXPECT_TRUE(list.Pick());
    EXPECT_EQ(picked, id);
}

TEST_P(WareTest, DeleteAsksRemovesAndIsRefusedForGoodsOnABill)
{
    TOperatorScope sa;
    const int used = AddWare(QStringLiteral("已进货"), 11);
    const int spare = AddWare(QStringLiteral("备用"), 11);
    InsertBuy(1, QDate(2024, 1, 2));
    InsertBuyLine(1, 1, used, 5);

    TWareList list;
    list.OpenAll();
    ASSERT_TRUE(list.DataSet()->Locate(QStringLiteral("Id"), spare));
    // The queued false answers the okcancel confirmation, so nothing is deleted.
    prompter.Answers.enqueue(false);
    EXPECT_FALSE(list.Delete());
    EXPECT_EQ(prompter.All.last().Kind, QStringLiteral("okcancel"));
    EXPECT_EQ(prompter.Last(), QStringLiteral("\r您确定要删除 备用 吗?\t\t"));
    EXPECT_EQ(list.RecordCount(), 2);

    // With no queued answer left, the confirmation goes through here and the row leaves both the
    // list and the table.
    EXPECT_TRUE(list.Delete());
    EXPECT_EQ(list.RecordCount(), 1);
    EXPECT_EQ(Count(QStringLiteral("select count(*) from ware where Id=%1").arg(spare)), 0);

    // Clears the shown prompts so the next delete's two prompts, confirmation and refusal, are
    // counted alone.
    prompter.ClearShown();
    ASSERT_TRUE(list.DataSet()->Locate(QStringLiteral("Id"), used));
    EXPECT_FALSE(list.Delete());
    ASSERT_EQ(prompter.All.size(), 2);
    // The refusal text is the fixed message followed by the database's own message, without the
    // SQL statement.
    EXPECT_TRUE(prompter.All[1].Text.startsWith(RefusedDeleteText())) << prompter.All[1].Text.toStdString();
    EXPECT_GT(prompter.All[1].Text.size(), RefusedDeleteText().size()) << "the database's message follows";
    EXPECT_FALSE(prompter.All[1].Text.contains(QStringLiteral("delete from"), Qt::CaseInsensitive)) << "without the statement";
    EXPECT_EQ(list.RecordCount(), 1);
    EXPECT_EQ(Count(QStringLiteral("select count(*) from ware where Id=%1").arg(used)), 1);
    EXPECT_EQ(RefusedDeleteText(),
              QStringLiteral("为了数据的完整性,现在不能删除该资料,因为有的单据中已引用了,除非先把相关的单据删除.\r\n"
                             "如果是初始使用，请选择“文件”菜单里的初始数据功能来清除. 系统描述如下:\r\n"));
    // The class-level delete reports the refusal as the database's error.
    EXPECT_THROW(TWareSet::DeleteWare(used), EDatabaseError);
    EXPECT_FALSE(TWareSet::DeleteWare(12345));
}

TEST_P(WareTest, ListOperationsNeedRightFourteen)
{
    // The operator's rights list holds 16 but not 14, the right these list operations check.
    TOperatorScope clerk(QStringLiteral("clerk"), QStringLiteral(",16,"));
    AddWare(QStringLiteral("电阻"), 11);
    TWareList list;
    list.OpenAll();
    TEditorScope<TWareList> editor(nullptr);
    std::function<void()> operations[] = {[&] { list.Add(); }, [&] { list.Edit(); }, [&] { list.Delete(); }, [&] { list.Print(); }};
    // Each operation shows the rights message naming 14 and aborts with EAbort.
    for (auto& op : operations) {
        prompter.ClearShown();
        EXPECT_THROW(op(), EAbort);
        EXPECT_EQ(prompter.Last(), QStringLiteral("对不起,您没有该功能的操作权限,请与管理员联系(14)."));
    }
    // The rights check runs before the editor would open.
    EXPECT_EQ(editor.Opened, 0);
    // Narrowing and picking stay open to every operator: bill windows pick goods.
    list.Narrow(QStringLiteral("电阻"));
    EXPECT_EQ(list.RecordCount(), 1);
    list.OnPick = [](const RWare&) { return true; };
    EXPECT_TRUE(list.Pick());
}

// Print passes the list's own dataset and group number to the print request through the hook.
TEST_P(WareTest, PrintHandsTheOpenSetAndGroupToThePrintRequest)
{
    TOperatorScope sa;
    AddWare(QStringLiteral("电阻"), 11);
    TWareList list;
    QList<TDataSet*> printed;
    int group = 0;
    // The hook captures locals by reference and is reset right after Print, so no later test can
    // call into them.
    SetListPrintHook([&](const QList<TDataSet*>& sets, int g) {
        printed = sets;
        group = g;
    });
    list.Print();
    SetListPrintHook(nullptr);
    ASSERT_EQ(printed.size(), 1);
    EXPECT_EQ(printed.first(), list.DataSet());
    // The list was never opened; Print opened it before handing the dataset on.
    EXPECT_EQ(printed.first()->RecordCount(), 1) << "a closed list is opened first";
    EXPECT_EQ(group, 27);
}

INSTANTIATE_DB_TEST(WareTest);
