// The small dictionaries, the bill types and the pick controls.
#include "MasterFixture.h"

#include "masterdata/DictSets.h"
#include "masterdata/PartnerSet.h"
#include "masterdata/PickControls.h"
#include "masterdata/WareSet.h"

namespace {
// Test fixture with no members of its own; the DbTest base supplies the database, and
// INSTANTIATE_DB_TEST at the end instantiates these parameterised tests.
class DictTest : public DbTest {};

// Insert with max(Id)+1, read back, update, read back, delete once and only once.
template <class TSet, class R>
void RoundTrip(const QString& table, R record, const std::type_identity_t<std::function<void(R&)>>& change)
{
    // Checks the full life of one dictionary row: a seeded row with Id 7 forces Save to number the
    // new row max(Id)+1 = 8, the second Save is an update that keeps Id 8, and Delete reports
    // whether it removed a row. At the end, table holds only the seeded row.
    SCOPED_TRACE(table.toStdString());
    // Without this row an Id of 8 could not be told apart from a counter starting at 1; with it, 7
    // + 1 = 8.
    Database().Execute(QStringLiteral("insert into %1(Id, Name) values (7, '已有')").arg(table));
    ASSERT_TRUE(TSet::Save(record));
    EXPECT_EQ(record.Id, 8);
    R back;
    ASSERT_TRUE(TSet::Find(8, back));
    // Values() compares every field, so a column dropped by the insert or the read shows here.
    EXPECT_EQ(back.Values(), record.Values());

    // The record now carries Id 8, so this Save goes down the update path, not the insert path.
    change(record);
    ASSERT_TRUE(TSet::Save(record));
    EXPECT_EQ(record.Id, 8);
    ASSERT_TRUE(TSet::Find(8, back));
    EXPECT_EQ(back.Values(), record.Values());

    // The open set must see both the seeded row and the saved one, and the located row must match
    // the last update.
    TSet set;
    set.OpenAll();
    EXPECT_EQ(set.RecordCount(), 2);
    ASSERT_TRUE(set.DataSet()->Locate(QStringLiteral("Id"), 8));
    EXPECT_EQ(set.AsData().Values(), record.Values());

    // A non-zero Id is taken as an update; Id 99 matches no row, so Save has to report failure
    // rather than insert.
    R missing;
    missing.Id = 99;
    missing.Name = QStringLiteral("无");
    EXPECT_FALSE(TSet::Save(missing)) << "an update that finds no row";
    EXPECT_TRUE(TSet::Delete(8));
    // The second Delete finds nothing and must return false.
    EXPECT_FALSE(TSet::Delete(8));
    EXPECT_FALSE(TSet::Find(8, back));
    EXPECT_EQ(Database().Scalar(QStringLiteral("select count(*) from %1").arg(table)).toInt(), 1);
}

// Collects the Name column in the set's current row order, reading each row by the field's index;
// the set must have a Name field.
QStringList NamesOf(TRecordSet& set)
{
    QStringList names;
    const TField* f = set.FieldByName(QStringLiteral("Name"));
    for (int r = 0; r < set.RecordCount(); ++r)
        names << set.DataSet()->ValueAt(r, f->Index()).toString();
    return names;
}
} // namespace

TEST_P(DictTest, EveryDictionarySavesUpdatesAndDeletesByItsOwnStatements)
{
    // The note holds a CR LF pair so that a two-line text is checked through insert, update and
    // read.
    RoundTrip<TEmployeeSet>(QStringLiteral("employee"), REmployee{0, QStringLiteral("张三"), QStringLiteral("男"), QStringLiteral("138"), QStringLiteral("北京"), QStringLiteral("备注\r\n两行")},
                            [](REmployee& e) { e.Sex = QStringLiteral("女"); e.Tel = QStringLiteral("139"); });
    RoundTrip<THouseSet>(QStringLiteral("warehouse"), RHouse{0, QStringLiteral("一号库"), QStringLiteral("李四"), QStringLiteral("010-1"), QStringLiteral("东城"), QStringLiteral("主仓")},
                         [](RHouse& h) { h.Mgr = QStringLiteral("王五"); });
    RoundTrip<TBizhongSet>(QStringLiteral("bizhong"), RBizhong{0, QStringLiteral("美元"), 7.1},
                           [](RBizhong& b) { b.Rate = 7.25; });
    RoundTrip<TBankSet>(QStringLiteral("fn_bank"), RBank{0, QStringLiteral("现金"), 1000.5, QStringLiteral("期初")},
                        [](RBank& b) { b.Balance = -20; });
    RoundTrip<TSizeSet>(QStringLiteral("sizes"), RSize{0, QStringLiteral("XL"), QStringLiteral("加大")},
                        [](RSize& s) { s.Name = QStringLiteral("XXL"); });
    RoundTrip<TShldinItemSet>(QStringLiteral("fn_shouldin_item"), RFnItem{0, QStringLiteral("押金"), QString()},
                              [](RFnItem& i) { i.Note = QStringLiteral("可退"); });
    RoundTrip<TShldoutItemSet>(QStringLiteral("fn_shouldout_item"), RFnItem{0, QStringLiteral("运费"), QString()},
                               [](RFnItem& i) { i.Name = QStringLiteral("快递费"); });
    RoundTrip<TIncomeItemSet>(QStringLiteral("fn_income_item"), RFnItem{0, QStringLiteral("利息"), QString()},
                              [](RFnItem& i) { i.Note = QStringLiteral("活期"); });
    RoundTrip<TOutlayItemSet>(QStringLiteral("fn_outlay_item"), RFnItem{0, QStringLiteral("房租"), QString()},
                              [](RFnItem& i) { i.Note = QStringLiteral("月付"); });
}

// Add opens the editor installed by TEditorScope. Shown captures the record before the edit, so
// Rate 1.0 there is the default for a new currency; the edit only sets the name.
TEST_P(DictTest, ListsOpenTheirEditorAndANewCurrencyKeepsRateOne)
{
    TOperatorScope sa;
    TEditorScope<TBizhongList> editor([](RBizhong& b) { b.Name = QStringLiteral("港币"); });
    TBizhongList list;
    list.OpenAll();
    ASSERT_TRUE(list.Add());
    EXPECT_DOUBLE_EQ(editor.Shown.Rate, 1.0) << "a new currency starts at 1";
    // The default rate reaches both the database row and the open list's current row.
    EXPECT_DOUBLE_EQ(Db().Scalar(QStringLiteral("select Rate from bizhong where Name='港币'")).toDouble(), 1.0);
    EXPECT_EQ(list.RecordCount(), 1);
    EXPECT_DOUBLE_EQ(list.AsData().Rate, 1.0);

    // Employees are listed by name; a new one is written into the open list.
    TEditorScope<TEmployeeList> employees([](REmployee& e) {
        e.Name = QStringLiteral("赵六");
        e.Sex = QStringLiteral("女");
    });
    TEmployeeList staff;
    staff.OpenAll();
    // After Add the list's current row is the new employee, and LoadById confirms it was written
    // to the table with the edited name.
    ASSERT_TRUE(staff.Add());
    EXPECT_EQ(staff.AsData().Sex, QStringLiteral("女"));
    TEmployeeSet one;
    EXPECT_TRUE(one.LoadById(staff.AsData().Id));
    EXPECT_EQ(one.AsData().Name, QStringLiteral("赵六"));

    // The editor may keep failing; the list then holds nothing new.
    TEditorScope<TSizeList> sizes([](RSize& s) { s.Id = 4711; }); // an update of a row that is not there
    // The edit gives the record Id 4711, so save is an update of a missing row and fails. The hook
    // calls save once and returns its result, so Add fails and the list stays empty.
    TSizeList sizeList;
    sizeList.OpenAll();
    EXPECT_FALSE(sizeList.Add());
    EXPECT_EQ(sizeList.RecordCount(), 0);
}

TEST_P(DictTest, WarehouseSaveNeedsItsRightAgain)
{
    // The rights string lists right 12 between commas; the edit then clears it while the editor is
    // open.
    TOperatorScope keeper(QStringLiteral("keeper"), QStringLiteral(",12,"));
    TEditorScope<THouseList> editor([](RHouse& h) {
        h.Name = QStringLiteral("二号库");
        CurrentOperator().Rights.clear(); // the right was taken while the editor was open
    });
    THouseList list;
    list.OpenAll();
    // The right is checked again at save time: with it gone, Add throws EAbort, the prompt names
    // right 12 and no warehouse row is written.
    EXPECT_THROW(list.Add(), EAbort);
    EXPECT_EQ(prompter.Last(), QStringLiteral("对不起,您没有该功能的操作权限,请与管理员联系(12)."));
    EXPECT_EQ(Count(QStringLiteral("select count(*) from warehouse")), 0);
}

TEST_P(DictTest, ReferencedRowsStayWithTheRightMessage)
{
    TOperatorScope sa;
    RHouse house{0, QStringLiteral("一号库"), {}, {}, {}, {}};
    REmployee man{0, QStringLiteral("张三"), QStringLiteral("男"), {}, {}, {}};
    RBizhong usd{0, QStringLiteral("美元"), 7};
    RBank cash{0, QStringLiteral("现金"), 0, {}};
    RSize xl{0, QStringLiteral("XL"), {}};
    RFnItem rent{0, QStringLiteral("房租"), {}};
    ASSERT_TRUE(THouseSet::Save(house));
    ASSERT_TRUE(TEmployeeSet::Save(man));
    ASSERT_TRUE(TBizhongSet::Save(usd));
    ASSERT_TRUE(TBankSet::Save(cash));
    ASSERT_TRUE(TSizeSet::Save(xl));
    ASSERT_TRUE(TOutlayItemSet::Save(rent));
    InsertBuy(1, QDate(2024, 1, 5), QVariant(), house.Id, man.Id, usd.Id);
    Db().Execute(QStringLiteral("insert into ware(Id, Name) values (1, '货')"));
    InsertBuyLine(1, 1, 1, 2);
    Db().Execute(QStringLiteral("insert into buydlsizes(Id, BilldlId, SizeId, Qty) values (1, 1, %1, 1)").arg(xl.Id));
    Db().Execute(QStringLiteral("update buy set RecpBankId=%1 where Id=1").arg(cash.Id));
    Db().Execute(QStringLiteral("insert into fn_outlay(Id, Code, BizDate, Billman, ItemId, Fund) values (1, 'FY1', '2024-01-05', 'sa', %1, 10)").arg(rent.Id));

    // Employees and warehouses: the refusal text with the database's message.
    {
        // Warehouse and employee lists catch the refusal: Delete returns false, the last prompt
        // starts with the refusal text and the row stays in the list.
        THouseList list;
        list.OpenAll();
        EXPECT_FALSE(list.Delete());
        EXPECT_TRUE(prompter.Last().startsWith(RefusedDeleteText()));
        EXPECT_EQ(list.RecordCount(), 1);
    }
    {
        TEmployeeList list;
        list.OpenAll();
        // Clearing first makes All[0] the confirmation question, compared with its exact CR and
        // tab characters.
        prompter.ClearShown();
        EXPECT_FALSE(list.Delete());
        EXPECT_EQ(prompter.All[0].Text, QStringLiteral("\r您确定要删除 张三 吗?\t\t"));
        EXPECT_TRUE(prompter.Last().startsWith(RefusedDeleteText()));
        EXPECT_EQ(list.RecordCount(), 1);
    }
    // Currencies, bank accounts, sizes and finance items: the database error goes on unchanged.
    auto refusedAsError = [&](TInfoList& list, const QString& table) {
        // For these kinds the database error is not caught. Delete throws EDatabaseError after the
        // question, with no refusal prompt, and neither the list nor the table loses its row.
        SCOPED_TRACE(table.toStdString());
        list.OpenAll();
        prompter.ClearShown();
        EXPECT_THROW(list.Delete(), EDatabaseError);
        ASSERT_EQ(prompter.All.size(), 1) << "only the question";
        EXPECT_EQ(list.Set()->RecordCount(), 1);
        EXPECT_EQ(Count(QStringLiteral("select count(*) from %1").arg(table)), 1);
    };
    TBizhongList currencies;
    refusedAsError(currencies, QStringLiteral("bizhong"));
    TBankList banks;
    refusedAsError(banks, QStringLiteral("fn_bank"));
    TSizeList sizes;
    refusedAsError(sizes, QStringLiteral("sizes"));
    TOutlayItemList items;
    refusedAsError(items, QStringLiteral("fn_outlay_item"));
}

TEST_P(DictTest, QuickFiltersWhereTheDictionaryHasOne)
{
    // Two warehouses that differ in telephone, so the filter can be checked on that column.
    for (const RHouse& h : {RHouse{0, QStringLiteral("一号库"), {}, QStringLiteral("010-555"), {}, {}},
                            RHouse{0, QStringLiteral("门市部"), {}, QStringLiteral("021-777"), {}, {}}}) {
        RHouse copy = h;
        ASSERT_TRUE(THouseSet::Save(copy));
    }
    THouseList houses;
    houses.OpenAll();
    // "777" occurs only in the second warehouse's telephone, so one name remaining shows that the
    // filter covers the telephone column.
    houses.Narrow(QStringLiteral("777"));
    EXPECT_EQ(NamesOf(houses), QStringList{QStringLiteral("门市部")}) << "warehouses by telephone too";
    houses.Narrow(QString());
    EXPECT_EQ(houses.RecordCount(), 2);
    RHouse found;
    // FindHouse searches the open rows; the first save into the empty table got Id 1, while Id 5
    // is in no row.
    EXPECT_TRUE(houses.FindHouse(1, found)) << "searched among the open rows";
    EXPECT_EQ(found.Name, QStringLiteral("一号库"));
    EXPECT_FALSE(houses.FindHouse(5, found));

    RSize s{0, QStringLiteral("XL"), {}};
    ASSERT_TRUE(TSizeSet::Save(s));
    TSizeList sizes;
    prompter.ClearShown();
    // Refreshing a set that was never opened fails with the "open first" prompt.
    EXPECT_FALSE(sizes.RefreshOpen());
    EXPECT_EQ(prompter.Last(), QStringLiteral("\r\n请先打开数据集再操作.\t"));
    sizes.OpenAll();
    Db().Execute(QStringLiteral("insert into sizes(Id, Name) values (9, 'S')"));
    // A row inserted by SQL behind the open set appears after RefreshOpen, giving 2 rows.
    EXPECT_TRUE(sizes.RefreshOpen());
    EXPECT_EQ(sizes.RecordCount(), 2);
    EXPECT_TRUE(TSizeSet::Delete(9));
    sizes.Refresh();
    // Sizes have no quick filter (Info().Narrows is false), so Narrow leaves the single remaining
    // row shown.
    sizes.Narrow(QStringLiteral("没有"));
    EXPECT_EQ(sizes.RecordCount(), 1) << "sizes have no quick filter: all rows stay";
    EXPECT_FALSE(sizes.Info().Narrows);
    // The status text embeds the key word; an empty key word gives the "all records shown" text.
    EXPECT_EQ(TInfoList::NarrowStatusText(QStringLiteral("没有")), QStringLiteral("当前表格过滤的关键字是: 没有."));
    EXPECT_EQ(TInfoList::NarrowStatusText(QString()), QStringLiteral("当前表格记录完全显示."));
    // The Id column is kept hidden in the list.
    EXPECT_FALSE(sizes.FieldByName(QStringLiteral("Id"))->Visible);
}

TEST_P(DictTest, BillTypesGiveTheirSigns)
{
    // The bill-type sets come with two rows each; type 1 gives sign 1 and type 2 gives -1.
    TBuySignSet buy;
    buy.OpenAll();
    ASSERT_EQ(buy.RecordCount(), 2);
    EXPECT_EQ(NamesOf(buy), (QStringList{QStringLiteral("进货"), QStringLiteral("退货")}));
    EXPECT_EQ(buy.SignOf(1), 1);
    EXPECT_EQ(buy.SignOf(2), -1);
    TSaleSignSet sale;
    sale.OpenAll();
    // Last moves to the final row, which is the return type with sign -1.
    sale.DataSet()->Last();
    EXPECT_EQ(sale.AsData().Name, QStringLiteral("退货"));
    EXPECT_EQ(sale.AsData().Sign, -1);
}

TEST_P(DictTest, WarehouseDropDownWithAllAndNoWarehousesSelectsAll)
{
    // Fill(true) appends an "(全部)" entry whose Id is -1; with no warehouses it is the only entry
    // and is selected.
    TRecordChoices houses(TChoiceKind::House);
    houses.Fill(true);
    ASSERT_EQ(houses.Count(), 1);
    EXPECT_EQ(houses.CurrentIndex(), 0);
    EXPECT_EQ(houses.Selected().Name, QStringLiteral("(全部)"));
    EXPECT_EQ(houses.SelectedId().toInt(), -1);

    RHouse a{0, QStringLiteral("一号库"), {}, {}, {}, {}}, b{0, QStringLiteral("二号库"), {}, {}, {}, {}};
    ASSERT_TRUE(THouseSet::Save(a));
    ASSERT_TRUE(THouseSet::Save(b));
    // The all entry goes after the real warehouses, and the first real one is selected.
    houses.Fill(true);
    EXPECT_EQ(houses.Names(), (QStringList{QStringLiteral("一号库"), QStringLiteral("二号库"), QStringLiteral("(全部)")}));
    EXPECT_EQ(houses.Selected().Id, a.Id) << "the first item is selected";
    EXPECT_EQ(houses.Selected().Record<RHouse>().Name, QStringLiteral("一号库"));

    TRecordChoices plain(TChoiceKind::House);
    // A plain Fill adds no all entry and selects nothing: SelectedId is null while Selected().Id
    // is -1.
    plain.Fill();
    EXPECT_EQ(plain.Count(), 2);
    EXPECT_EQ(plain.CurrentIndex(), -1);
    EXPECT_TRUE(plain.SelectedId().isNull());
    EXPECT_EQ(plain.Selected().Id, -1);
    EXPECT_TRUE(plain.SelectById(b.Id));
    EXPECT_EQ(plain.SelectedId().toInt(), b.Id);
    // Selecting an absent Id returns false and clears the current selection.
    EXPECT_FALSE(plain.SelectById(77));
    EXPECT_TRUE(plain.SelectedId().isNull()) << "no selection when absent";
    plain.Clear();
    EXPECT_EQ(plain.Count(), 0);

    TRecordChoices types(TChoiceKind::SaleType);
    types.Fill();
    EXPECT_EQ(types.Names(), (QStringList{QStringLiteral("销货"), QStringLiteral("退货")}));
    EXPECT_EQ(types.Item(1).Record<RSaleSign>().Sign, -1);
    // Sale types come with no "..." picker.
    EXPECT_FALSE(types.HasPicker());
}

TEST_P(DictTest, PickingAnUnlistedEmployeeAddsAndSelectsIt)
{
    REmployee a{0, QStringLiteral("甲"), {}, {}, {}, {}}, b{0, QStringLiteral("乙"), {}, {}, {}, {}};
    ASSERT_TRUE(TEmployeeSet::Save(a));
    ASSERT_TRUE(TEmployeeSet::Save(b));
    TRecordChoices staff(TChoiceKind::Employee);
    staff.Fill();
    int changes = 0;
    // OnChanged counts selection changes; SelectById on b fires it once.
    staff.OnChanged = [&] { ++changes; };
    ASSERT_TRUE(staff.SelectById(b.Id));
    EXPECT_EQ(changes, 1);

    // Saved after Fill, so the choices do not hold it yet.
    REmployee late{0, QStringLiteral("丙"), QStringLiteral("女"), {}, {}, {}};
    ASSERT_TRUE(TEmployeeSet::Save(late)); // added elsewhere after the fill

    // "...": the picker over the list object with the current row located.
    ASSERT_TRUE(staff.HasPicker());
    // The picker list for the kind opens with the current selection locatable; the test then moves
    // it to the unlisted employee.
    std::unique_ptr<TInfoList> picker = CreateChoiceList(staff.Kind());
    picker->OpenAll();
    EXPECT_TRUE(picker->Set()->DataSet()->Locate(QStringLiteral("Id"), staff.SelectedId()));
    ASSERT_TRUE(picker->Set()->DataSet()->Locate(QStringLiteral("Id"), late.Id));
    // TakePicked gets the picked row's values; for an Id not among the choices it adds the entry
    // and selects it, firing one more change (2).
    picker->OnPickRow = [&](const QVariantMap& row) {
        staff.TakePicked(row);
        return true;
    };
    EXPECT_TRUE(picker->Pick());
    EXPECT_EQ(staff.Count(), 3);
    EXPECT_EQ(staff.SelectedId().toInt(), late.Id);
    EXPECT_EQ(staff.Selected().Name, QStringLiteral("丙"));
    EXPECT_EQ(staff.Selected().Record<REmployee>().Sex, QStringLiteral("女"));
    EXPECT_EQ(changes, 2);

    // A listed one is only selected.
    ASSERT_TRUE(picker->Set()->DataSet()->Locate(QStringLiteral("Id"), a.Id));
    EXPECT_TRUE(picker->Pick());
    EXPECT_EQ(staff.Count(), 3);
    EXPECT_EQ(staff.SelectedId().toInt(), a.Id);
}

TEST_P(DictTest, RecordEditHoldsOneRecordAndTellsItsOwner)
{
    RSupplier s;
    s.Name = QStringLiteral("华强");
    ASSERT_TRUE(TSupplierSet::SaveSupplier(s));
    TRecordHolder supplier(THolderKind::Supplier);
    // An empty holder has a null Id and a default record whose Id is 0.
    EXPECT_TRUE(supplier.IsEmpty());
    EXPECT_TRUE(supplier.Id().isNull());
    EXPECT_EQ(supplier.Record<RSupplier>().Id, 0);
    int changed = 0;
    supplier.OnChanged = [&] { ++changed; };
    EXPECT_TRUE(supplier.LocatesHeld());
    EXPECT_EQ(supplier.PickerGrid(), 105);

    // The supplier holder builds its own pick list; picking through OnPickRow sets the shown text
    // and Id and fires one change.
    std::unique_ptr<TInfoList> list = supplier.CreatePickList();
    ASSERT_TRUE(list);
    list->OpenAll();
    list->OnPickRow = [&](const QVariantMap& row) {
        supplier.TakePicked(row);
        return true;
    };
    ASSERT_TRUE(list->Pick());
    EXPECT_EQ(supplier.Text(), QStringLiteral("华强"));
    EXPECT_EQ(supplier.Id().toInt(), s.Id);
    EXPECT_EQ(changed, 1);
    supplier.Clear();
    EXPECT_TRUE(supplier.Id().isNull());

    // The ware holder differs: LocatesHeld is false, and TakePicked fires a change and also passes
    // the whole RWare to OnWarePicked.
    TRecordHolder ware(THolderKind::Ware);
    EXPECT_FALSE(ware.LocatesHeld());
    EXPECT_EQ(ware.PickerGrid(), 219);
    int wareChanged = 0;
    RWare picked;
    ware.OnChanged = [&] { ++wareChanged; };
    ware.OnWarePicked = [&](const RWare& w) { picked = w; };
    RWare w;
    w.Id = 5;
    w.Name = QStringLiteral("电阻");
    ware.TakePicked(w.Values());
    EXPECT_EQ(wareChanged, 1);
    EXPECT_EQ(picked.Name, QStringLiteral("电阻"));

    // A category is taken silently: no change event, the text is its name, HeldCode its code, and
    // it offers no pick list.
    TRecordHolder cata(THolderKind::WareCata);
    int cataChanged = 0;
    cata.OnChanged = [&] { ++cataChanged; };
    RWareCata c{3, QStringLiteral("1.3."), QStringLiteral("五金"), {}, 3, 0, {}};
    cata.TakePicked(c.Values());
    EXPECT_EQ(cataChanged, 0) << "a category is taken without a change event";
    EXPECT_EQ(cata.Text(), QStringLiteral("五金"));
    EXPECT_EQ(cata.HeldCode(), QStringLiteral("1.3."));
    EXPECT_EQ(cata.CreatePickList(), nullptr);
}

// Instantiates the parameterised DictTest cases through the shared database-test macro.
INSTANTIATE_DB_TEST(DictTest);
