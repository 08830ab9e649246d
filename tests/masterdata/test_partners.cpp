// Suppliers, clients and districts.
#include "MasterFixture.h"

#include "masterdata/PartnerSet.h"

#include <QSet>

namespace {
class PartnerTest : public DbTest {
protected:
    // Districts: 华东 1. > 上海 1.2. > 浦东 1.2.3.; 华南 4.; and 1.20. which must not count as under 1.2.
    void SetUp() override
    {
        // The base fixture's SetUp must run first. If it recorded a failure, the insert below is
        // skipped so it does not run against a connection that never opened.
        DbTest::SetUp();
        if (HasFailure())
            return;
        // The district codes are path codes: each row's code is its parent's code plus its own
        // SlfId and a dot, and PrtId holds the parent's SlfId (0 for a top level). For example 浦东
        // is '1.' + '2.' + '3.' = '1.2.3.'. 杭州 has SlfId 20, so its code '1.20.' begins with the
        // text '1.2' but not with '1.2.'; the narrowing cases below depend on that difference.
        Db().Execute(QStringLiteral("insert into districts(Id, Code, Name, SlfId, PrtId) values "
                                    "(1, '1.', '华东', 1, 0), (2, '1.2.', '上海', 2, 1), (3, '1.2.3.', '浦东', 3, 2), "
                                    "(4, '4.', '华南', 4, 0), (5, '1.20.', '杭州', 20, 1)"));
    }

    // Saves a client with a fixed Tel of '021-5555'. The quick-filter case for '5555' and the
    // check that other fields survive a district deletion both rely on that number. The returned
    // copy carries the Id that SaveClient wrote back, which DeletingADistrictFreesItsClients uses
    // to locate the rows.
    RClient Client(const QString& name, int district, const QString& fax = QString(), const QString& bankId = QString())
    {
        RClient c;
        c.Name = name;
        c.DistrictId = district;
        c.Fax = fax;
        c.BankId = bankId;
        c.Tel = QStringLiteral("021-5555");
        // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
        // that return void.
        EXPECT_TRUE(TClientSet::SaveClient(c));
        return c;
    }

    // Collects the Name column of the rows the set currently holds into a set, so comparisons
    // ignore row order. After a Narrow or NarrowByDistrict call, RecordCount counts only the rows
    // that remain.
    static QSet<QString> Names(TRecordSet& set)
    {
        QSet<QString> names;
        const TField* f = set.FieldByName(QStringLiteral("Name"));
        for (int r = 0; r < set.RecordCount(); ++r)
            names << set.DataSet()->ValueAt(r, f->Index()).toString();
        return names;
    }
};
} // namespace

TEST_P(PartnerTest, SupplierSaveLoadUpdateAndDelete)
{
    RSupplier s;
    s.Name = QStringLiteral("华强电子");
    s.LookId = QStringLiteral("HQ");
    s.TaxId = QStringLiteral("91310000X");
    s.LawMan = QStringLiteral("王五");
    s.Bank = QStringLiteral("工商银行");
    s.BankId = QStringLiteral("6222 0000 1111");
    s.Linkman = QStringLiteral("李四");
    s.Tel = QStringLiteral("0755-1234");
    s.Fax = QStringLiteral("0755-4321");
    s.Addr = QStringLiteral("深圳");
    s.Zip = QStringLiteral("518000");
    s.Url = QStringLiteral("hq.example.com");
    s.Email = QStringLiteral("hq@example.com");
    s.Note = QStringLiteral("长备注\r\n第二行");
    ASSERT_TRUE(TSupplierSet::SaveSupplier(s));
    // The supplier table starts empty in each test, so the first save gets Id 1, and SaveSupplier
    // writes that Id back into s.
    EXPECT_EQ(s.Id, 1);

    RSupplier back;
    ASSERT_TRUE(TSupplierSet::FindSupplier(1, back));
    // Compares every key of the saved record's value map with the reloaded one, and streams the
    // key so a mismatch names the field. The note with \r\n checks that multi-line text survives
    // the round trip.
    const QVariantMap a = s.Values(), b = back.Values();
    for (auto it = a.constBegin(); it != a.constEnd(); ++it)
        EXPECT_EQ(b.value(it.key()), it.value()) << it.key().toStdString();

    back.Name = QStringLiteral("华强");
    back.LawMan.clear();
    // Saving a record with LawMan cleared stores an empty value. This is the opposite of the list
    // edit in the next test, which keeps the stored value.
    ASSERT_TRUE(TSupplierSet::SaveSupplier(back));
    TSupplierSet set;
    ASSERT_TRUE(set.LoadById(1));
    EXPECT_EQ(set.AsData().Name, QStringLiteral("华强"));
    EXPECT_EQ(set.AsData().LawMan, QString()) << "the class-level save writes what it is given";
    EXPECT_EQ(set.NameFld->DisplayLabel, QStringLiteral("供应商名称"));
    EXPECT_FALSE(set.NoteFld->Visible);

    EXPECT_TRUE(TSupplierSet::DeleteSupplier(1));
    // A second delete of the same Id finds no row and reports false.
    EXPECT_FALSE(TSupplierSet::DeleteSupplier(1));
    EXPECT_FALSE(TSupplierSet::FindSupplier(1, back));
}

TEST_P(PartnerTest, ListEditKeepsTheStoredLegalRepresentative)
{
    TOperatorScope sa;
    RSupplier s;
    s.Name = QStringLiteral("甲公司");
    s.LawMan = QStringLiteral("张三");
    ASSERT_TRUE(TSupplierSet::SaveSupplier(s));
    RClient c;
    c.Name = QStringLiteral("乙公司");
    c.LawMan = QStringLiteral("李四");
    c.DistrictId = 2;
    ASSERT_TRUE(TClientSet::SaveClient(c));

    // The editors have no field for Lawman: they build records without it.
    TEditorScope<TSupplierList> supplierEditor([](RSupplier& r) {
        // The editor callback replaces the record with one built from scratch. LawMan and every
        // other field left unset come back as defaults, so the stored value survives only if the
        // list keeps it.
        RSupplier built;
        built.Id = r.Id;
        built.Name = r.Name + QStringLiteral("(改)");
        r = built;
    });
    TSupplierList suppliers;
    suppliers.OpenAll();
    ASSERT_TRUE(suppliers.Edit());
    // Shown is what the editor received: the full stored record, including LawMan.
    EXPECT_EQ(supplierEditor.Shown.LawMan, QStringLiteral("张三"));
    RSupplier stored;
    ASSERT_TRUE(TSupplierSet::FindSupplier(s.Id, stored));
    EXPECT_EQ(stored.Name, QStringLiteral("甲公司(改)"));
    EXPECT_EQ(stored.LawMan, QStringLiteral("张三"));
    // The list's current row also shows the kept LawMan, not the empty value the editor returned.
    EXPECT_EQ(suppliers.AsData().LawMan, QStringLiteral("张三"));

    TEditorScope<TClientList> clientEditor([](RClient& r) {
        RClient built;
        built.Id = r.Id;
        built.Name = r.Name;
        built.DistrictId = 3; // picked 浦东 in the district picker
        r = built;
    });
    TClientList clients;
    clients.OpenAll();
    ASSERT_TRUE(clients.Edit());
    RClient storedClient;
    ASSERT_TRUE(TClientSet::FindClient(c.Id, storedClient));
    EXPECT_EQ(storedClient.LawMan, QStringLiteral("李四"));
    EXPECT_EQ(storedClient.DistrictId, 3);
    // The client was in 上海 ('1.2.') before the edit. The row's name and code now come from
    // district 3, so the list re-reads the district after saving.
    EXPECT_EQ(clients.AsData().DistName, QStringLiteral("浦东")) << "the row shows the district read from the database";
    EXPECT_EQ(clients.AsData().DistCode, QStringLiteral("1.2.3."));
}

TEST_P(PartnerTest, ClientsCarryTheirDistrictAndNarrowByItsCodePrefix)
{
    Client(QStringLiteral("华东总部"), 1);
    Client(QStringLiteral("上海店"), 2);
    Client(QStringLiteral("浦东店"), 3);
    Client(QStringLiteral("广州店"), 4);
    Client(QStringLiteral("杭州店"), 5);
    // District 0 stands for "no district". Further down, the stored column reads as null, and
    // AsData maps it back to 0.
    Client(QStringLiteral("散客"), 0);

    TClientSet set;
    set.OpenAll();
    ASSERT_EQ(set.RecordCount(), 6);
    ASSERT_TRUE(set.DataSet()->Locate(QStringLiteral("Name"), QStringLiteral("浦东店")));
    const RClient pd = set.AsData();
    EXPECT_EQ(pd.DistrictId, 3);
    EXPECT_EQ(pd.DistCode, QStringLiteral("1.2.3."));
    EXPECT_EQ(pd.DistName, QStringLiteral("浦东"));
    EXPECT_EQ(set.DistIdFld->AsInteger(), 3);
    ASSERT_TRUE(set.DataSet()->Locate(QStringLiteral("Name"), QStringLiteral("散客")));
    EXPECT_TRUE(set.DistrictIdFld->IsNull());
    EXPECT_EQ(set.AsData().DistrictId, 0);

    // In these narrowing cases, '1.2.' excludes 杭州 at '1.20.'. '1.2', written without its dot,
    // gives the same result, so a bare text-prefix match on the given string would fail that case.
    // An empty code restores all six clients, including the one with no district.
    const struct {
        QString code;
        QSet<QString> expected;
    } cases[] = {
        {QStringLiteral("1.2."), {QStringLiteral("上海店"), QStringLiteral("浦东店")}},
        {QStringLiteral("1.2"), {QStringLiteral("上海店"), QStringLiteral("浦东店")}},
        {QStringLiteral("1."), {QStringLiteral("华东总部"), QStringLiteral("上海店"), QStringLiteral("浦东店"), QStringLiteral("杭州店")}},
        {QStringLiteral("4."), {QStringLiteral("广州店")}},
        {QString(), {QStringLiteral("华东总部"), QStringLiteral("上海店"), QStringLiteral("浦东店"), QStringLiteral("广州店"), QStringLiteral("杭州店"), QStringLiteral("散客")}},
    };
    for (const auto& c : cases) {
        set.NarrowByDistrict(c.code);
        EXPECT_EQ(Names(set), c.expected) << c.code.toStdString();
    }

    // Loading a single row by Id also fills in the district name.
    TClientSet one;
    ASSERT_TRUE(one.LoadById(pd.Id));
    EXPECT_EQ(one.AsData().DistName, QStringLiteral("浦东"));
}

TEST_P(PartnerTest, DeletingADistrictFreesItsClients)
{
    const RClient sh = Client(QStringLiteral("上海店"), 2);
    const RClient pd = Client(QStringLiteral("浦东店"), 3);

    TDistTree tree;
    TCodeTreeEditor editor(&tree);
    editor.Load();
    ASSERT_TRUE(tree.SelectById(2));
    // Queues the answer to the delete confirmation asked for by DeleteSelected.
    prompter.Answers.enqueue(true);
    ASSERT_TRUE(editor.DeleteSelected());
    EXPECT_EQ(prompter.Last(), QStringLiteral("\r\n确定要删除 上海 及其以下所有子项吗?"));
    // The district deletion reaches the database only when Save runs. Only after that are the
    // clients of 上海 and of its child 浦东 checked.
    ASSERT_TRUE(editor.Save());

    TClientSet set;
    set.OpenAll();
    // Each freed client has district 0 and an empty district name. Its Tel from the helper is
    // unchanged, so only the district link was cleared.
    for (const RClient& c : {sh, pd}) {
        ASSERT_TRUE(set.DataSet()->Locate(QStringLiteral("Id"), c.Id));
        const RClient now = set.AsData();
        EXPECT_EQ(now.DistrictId, 0) << c.Name.toStdString();
        EXPECT_EQ(now.DistName, QString()) << "shows an empty 区域";
        EXPECT_EQ(now.Tel, QStringLiteral("021-5555")) << "the rest stays";
    }
    // Five district rows minus 上海 and its child 浦东 leaves three.
    EXPECT_EQ(Count(QStringLiteral("select count(*) from districts")), 3);
    TDistrictSet districts;
    districts.OpenAll();
    ASSERT_TRUE(districts.DataSet()->Locate(QStringLiteral("Name"), QStringLiteral("杭州")));
    // Save renumbers in pre-order. 华东 stays at 1, 杭州 becomes its first child at position 2, giving
    // code '1.2.' and SlfId 2, and 华南 follows.
    EXPECT_EQ(districts.AsData().Code, QStringLiteral("1.2.")) << "renumbered under 华东";
    EXPECT_EQ(districts.AsData().SlfId, 2);

    TDistTree added;
    added.Load({}, TCodeTree::TLoad::Edit);
    TCodeTreeEditor addEditor(&added);
    // A node added in the district editor gets the default name checked here.
    EXPECT_EQ(addEditor.AddNode()->Row.Name, QStringLiteral("新的区域"));
}

TEST_P(PartnerTest, QuickFilterMatchesFaxAndBankAccountLiterally)
{
    Client(QStringLiteral("甲商行"), 0, QStringLiteral("020-88886666"), QStringLiteral("6222-0001"));
    Client(QStringLiteral("乙商行"), 0, QStringLiteral("010-12345678"), QStringLiteral("9558_80"));
    // This name contains %, which is a wildcard in SQL LIKE. The '_' and '%' cases below each
    // match exactly one client, so both characters are matched literally.
    Client(QStringLiteral("丙(100%)"), 0);
    TClientList list;
    list.OpenAll();
    const struct {
        QString text;
        QSet<QString> expected;
    } cases[] = {
        {QStringLiteral("88886666"), {QStringLiteral("甲商行")}},
        {QStringLiteral("6222"), {QStringLiteral("甲商行")}},
        {QStringLiteral("_"), {QStringLiteral("乙商行")}},
        {QStringLiteral("%"), {QStringLiteral("丙(100%)")}},
        {QStringLiteral("乙"), {QStringLiteral("乙商行")}},
        {QStringLiteral("5555"), {QStringLiteral("甲商行"), QStringLiteral("乙商行"), QStringLiteral("丙(100%)")}},
        {QString(), {QStringLiteral("甲商行"), QStringLiteral("乙商行"), QStringLiteral("丙(100%)")}},
    };
    for (const auto& c : cases) {
        list.Narrow(c.text);
        EXPECT_EQ(Names(list), c.expected) << c.text.toStdString();
    }
    // The list windows' one-field search.
    list.SearchField(QStringLiteral("Name"), QStringLiteral("商行"));
    EXPECT_EQ(Names(list).size(), 2);
    // With no field chosen the call does nothing, and the previous two-row result stays.
    list.SearchField(QString(), QStringLiteral("丙")); // no field chosen: nothing happens
    EXPECT_EQ(Names(list).size(), 2);
    // Empty text with a field chosen clears the search, bringing back all three rows.
    list.SearchField(QStringLiteral("Name"), QString());
    EXPECT_EQ(Names(list).size(), 3);
}

TEST_P(PartnerTest, PartnersUsedOnBillsAreNotDeleted)
{
    TOperatorScope sa;
    RSupplier used, spare;
    used.Name = QStringLiteral("在用供应商");
    spare.Name = QStringLiteral("闲置供应商");
    ASSERT_TRUE(TSupplierSet::SaveSupplier(used));
    ASSERT_TRUE(TSupplierSet::SaveSupplier(spare));
    // Puts the supplier 'used' on a purchase bill, so deleting it must be refused.
    InsertBuy(1, QDate(2024, 2, 1), used.Id);

    TSupplierList list;
    list.OpenAll();
    ASSERT_TRUE(list.DataSet()->Locate(QStringLiteral("Id"), used.Id));
    // Two prompts appear in order: first the confirmation naming the supplier, then the refusal.
    // The row stays in both the list and the table.
    EXPECT_FALSE(list.Delete());
    EXPECT_EQ(prompter.All[0].Text, QStringLiteral("\r您确定要删除 在用供应商 吗?\t\t"));
    ASSERT_EQ(prompter.All.size(), 2);
    EXPECT_TRUE(prompter.All[1].Text.startsWith(RefusedDeleteText()));
    EXPECT_EQ(list.RecordCount(), 2);
    ASSERT_TRUE(list.DataSet()->Locate(QStringLiteral("Id"), spare.Id));
    // The unused supplier deletes, leaving one row in the list and one in the table.
    EXPECT_TRUE(list.Delete());
    EXPECT_EQ(list.RecordCount(), 1);
    EXPECT_EQ(Count(QStringLiteral("select count(*) from supplier")), 1);

    // Clients: right 9; the refusal comes from a sales bill.
    RClient client;
    client.Name = QStringLiteral("在用客户");
    ASSERT_TRUE(TClientSet::SaveClient(client));
    Db().Execute(QStringLiteral("insert into sale(Id, Code, BizDate, Billman, ClientId, TypeId) values (1, 'XS1', '2024-02-02', 'sa', %1, 1)").arg(client.Id));
    TClientList clients;
    clients.OpenAll();
    // Clears earlier prompts so that Last reflects this delete. The opened list holds only this
    // client, so Delete acts on it.
    prompter.ClearShown();
    EXPECT_FALSE(clients.Delete());
    EXPECT_TRUE(prompter.Last().startsWith(RefusedDeleteText()));
    // Right and ReportGroup are fixed for each list class; the test pins both values for the
    // client list and the supplier list.
    EXPECT_EQ(clients.Info().Right, 9);
    EXPECT_EQ(clients.Info().ReportGroup, 26);
    EXPECT_EQ(list.Info().Right, 10);
    EXPECT_EQ(list.Info().ReportGroup, 28);
}

INSTANTIATE_DB_TEST(PartnerTest);
