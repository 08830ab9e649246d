// The supplier and client list windows, their editors and the district picker, driven as the
// operator would, on both engines.
#include "MasterWindowFixture.h"
#include "Shots.h"

#include "core/Mall.h"
#include "data/Errors.h"
#include "masterdata/DistrictFrm.h"
#include "masterdata/PartnerEditors.h"
#include "masterdata/PartnerListFrm.h"
#include "masterdata/PartnerSet.h"

#include <QLabel>
#include <QPushButton>
#include <QTreeView>

namespace {

// Picks the district with this code in the district picker and presses 确定.
class TPickerDriver : public TDialogDriver<TDistPickerFrm> {
public:
    // The play runs on the district picker when it opens through DistPickerRunner(), and Runs
    // counts how often it ran. The lambda captures this, so it can write StartCode, and it copies
    // code by value. The driver must therefore stay in scope until the picker has run.
    explicit TPickerDriver(const QString& code)
        : TDialogDriver(DistPickerRunner(), [this, code](TDistPickerFrm& p) {
              // This read comes before SelectCode moves the selection, so StartCode holds the
              // district the picker opened on. The edit case relies on this to check that the
              // picker opens on the client's own district, 1.1. for 西湖商行.
              StartCode = p.Tree()->SelectedRow().Code;
              EXPECT_EQ(p.windowTitle(), QStringLiteral("选择"));
              EXPECT_TRUE(p.SelectCode(code));
              p.OkButton()->click();
          })
    {
    }
    // StartCode stays empty until the picker has opened once.
    QString StartCode;
};

// Plays the operator on the shown district window.
class TDistrictDriver : public TDialogDriver<TDistrictEditFrm> {
public:
    // This passes the play unchanged to DistrictEditRunner(). The caller decides whether to cancel
    // or to edit and press 确定.
    explicit TDistrictDriver(TPlay play) : TDialogDriver(DistrictEditRunner(), std::move(play)) {}
};

// Runs a query that returns a single value against the fixture's database. The checks after each
// window action use it to see what was stored, apart from what the grid shows.
QVariant Value(const QString& sql) { return Database().Scalar(sql); }

// TEST_P together with INSTANTIATE_DB_TEST at the end runs every case once for each database
// engine. Db(), prompter, OpenFrm and the editor drivers come from MasterWindowTest.
class PartnerWindows : public MasterWindowTest {
protected:
    // 华东 (1.) with 杭州 (1.1.) below it, and 华南 (2.).
    void AddDistricts()
    {
        // A child's code starts with its parent's code: 1.1. lies under 1. because its PrtId 1 is
        // 华东's Id. Both top-level rows have PrtId 0, and SlfId repeats Id in every row.
        Db().Execute(QStringLiteral("insert into districts(Id, Code, Name, SlfId, PrtId) values (1, '1.', '华东', 1, 0)"));
        Db().Execute(QStringLiteral("insert into districts(Id, Code, Name, SlfId, PrtId) values (2, '1.1.', '杭州', 2, 1)"));
        Db().Execute(QStringLiteral("insert into districts(Id, Code, Name, SlfId, PrtId) values (3, '2.', '华南', 3, 0)"));
    }
    // district is a QVariant, so a null Int variant stores a NULL DistrictId, as 散客 needs. tel
    // defaults to an empty string. The values are bound by name, so names that contain quotes need
    // no escaping.
    void AddClient(int id, const QString& name, const QVariant& district, const QString& tel = QString())
    {
        Db().Execute(QStringLiteral("insert into client(Id, Name, Tel, DistrictId) values (:Id, :Name, :Tel, :D)"),
                     {{QStringLiteral("Id"), id}, {QStringLiteral("Name"), name}, {QStringLiteral("Tel"), tel},
                      {QStringLiteral("D"), district}});
    }
};

} // namespace

TEST_P(PartnerWindows, SupplierAddEditDeleteThroughTheEditor)
{
    Db().Execute(QStringLiteral("insert into supplier(Id, Name, Lawman) values (5, '宏达贸易', '张三')"));
    Mall().ShowSupplierList();
    // OpenFrm looks up the window that ShowSupplierList just opened. It is null if nothing opened,
    // which is why the ASSERT stops the test there.
    auto* f = OpenFrm<TInfoListFrm>();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("供货商"));
    EXPECT_EQ(f->objectName(), QStringLiteral("SupplierListFrm"));
    EXPECT_EQ(f->Grid()->LayoutId(), 116);
    // Only the seeded 宏达贸易 row is listed at this point.
    EXPECT_EQ(f->Grid()->model()->rowCount(), 1);

    {
        // The driver is created before 添加 is triggered so that it catches the editor this action
        // opens. The name is typed with two blanks on each side, but the queries below look it up
        // without them, so saving trims the name.
        TEditorDriver driver([](TADlgFrm& e) {
            EXPECT_EQ(e.objectName(), QStringLiteral("SupplierEditorFrm"));
            EXPECT_EQ(e.windowTitle(), QStringLiteral("新建"));
            Edit(e, "NameEdit")->setText(QStringLiteral("  光明文具  "));
            Edit(e, "LookIdEdit")->setText(QStringLiteral("gmwj"));
            Edit(e, "TelEdit")->setText(QStringLiteral("0571-5555"));
            Edit(e, "FaxEdit")->setText(QStringLiteral("0571-6666"));
            Edit(e, "BankIdEdit")->setText(QStringLiteral("6222-01"));
            Edit(e, "EmailEdit")->setText(QStringLiteral("gm@example.com"));
            e.OkButton()->click();
        });
        Tool(f, QStringLiteral("添加"))->trigger();
        EXPECT_EQ(driver.Runs, 1);
    }
    // Two rows: the seeded 宏达贸易 plus the new 光明文具.
    EXPECT_EQ(Value(QStringLiteral("select count(*) from supplier")).toInt(), 2);
    EXPECT_EQ(Value(QStringLiteral("select Fax from supplier where Name='光明文具'")).toString(), QStringLiteral("0571-6666"));
    EXPECT_EQ(Value(QStringLiteral("select Email from supplier where Name='光明文具'")).toString(), QStringLiteral("gm@example.com"));
    // The grid picks up the new row without a manual refresh.
    EXPECT_EQ(f->Grid()->model()->rowCount(), 2);

    // An edit shows the stored values under the supplier's name and keeps the legal
    // representative the editor has no field for.
    ASSERT_TRUE(f->List()->Set()->DataSet()->Locate(QStringLiteral("Id"), 5));
    {
        TEditorDriver driver([](TADlgFrm& e) {
            EXPECT_EQ(e.windowTitle(), QStringLiteral("宏达贸易"));
            EXPECT_EQ(Edit(e, "NameEdit")->text(), QStringLiteral("宏达贸易"));
            Edit(e, "LinkmanEdit")->setText(QStringLiteral("李经理"));
            e.OkButton()->click();
        });
        // A double click on the current index, which Locate set to Id 5, opens the editor on that
        // row.
        Q_EMIT f->Grid()->doubleClicked(f->Grid()->currentIndex());
        EXPECT_EQ(driver.Runs, 1);
    }
    EXPECT_EQ(Value(QStringLiteral("select Linkman from supplier where Id=5")).toString(), QStringLiteral("李经理"));
    EXPECT_EQ(Value(QStringLiteral("select Lawman from supplier where Id=5")).toString(), QStringLiteral("张三"));
    // The list's current values show the saved Linkman at once, without reopening the window.
    EXPECT_EQ(f->List()->CurrentValues().value(QStringLiteral("Linkman")).toString(), QStringLiteral("李经理"));

    // Answers queues the reply to the next question. true answers yes to the delete confirmation.
    prompter.Answers << true;
    Tool(f, QStringLiteral("删除"))->trigger();
    EXPECT_EQ(Value(QStringLiteral("select count(*) from supplier where Id=5")).toInt(), 0);
    // Only the new supplier remains listed.
    EXPECT_EQ(f->Grid()->model()->rowCount(), 1);
}

TEST_P(PartnerWindows, SupplierUsedOnABillIsNotDeleted)
{
    Db().Execute(QStringLiteral("insert into supplier(Id, Name) values (7, '宏达贸易')"));
    Db().Execute(QStringLiteral("insert into warehouse(Id, Name) values (1, '总仓')"));
    // The bill's ClientId column holds 7, so the purchase refers to the supplier. The date is
    // bound as a QDate so that both engines store it the same way.
    Db().Execute(QStringLiteral("insert into buy(Id, Code, BizDate, Billman, HouseId, TypeId, ClientId) values (1, 'CG00000001', :D, 'sa', 1, 1, 7)"),
                 {{QStringLiteral("D"), QDate(2026, 3, 1)}});
    Mall().ShowSupplierList();
    auto* f = OpenFrm<TInfoListFrm>();
    ASSERT_NE(f, nullptr);
    prompter.Answers << true;
    // DeleteRow acts on the only row, which is supplier 7.
    f->DeleteRow();
    EXPECT_EQ(Value(QStringLiteral("select count(*) from supplier where Id=7")).toInt(), 1);
    EXPECT_EQ(f->Grid()->model()->rowCount(), 1);
    // Two prompts are recorded: first the confirmation answered with true, then the refusal. Only
    // the refusal's text is checked, and only for its opening part.
    ASSERT_EQ(prompter.All.size(), 2);
    EXPECT_TRUE(prompter.All[1].Text.startsWith(RefusedDeleteText())) << prompter.All[1].Text.toStdString();
}

TEST_P(PartnerWindows, ClientAddWithDistrictEditAndDelete)
{
    AddDistricts();
    Mall().ShowClientList();
    auto* f = OpenFrm<TClientListFrm>();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("客户资料"));
    // The client window uses its own grid layout id, which is different from the supplier
    // window's.
    EXPECT_EQ(f->Grid()->LayoutId(), 115);

    {
        // The picker driver is declared first and captured by reference in the editor's play. This
        // lets the play check picker.Runs right after clicking the district button, while the
        // editor is still open.
        TPickerDriver picker(QStringLiteral("1.1."));
        TEditorDriver driver([&picker](TADlgFrm& e) {
            EXPECT_EQ(e.objectName(), QStringLiteral("ClientEditorFrm"));
            EXPECT_EQ(e.windowTitle(), QStringLiteral("新建"));
            auto& c = static_cast<TClientEditorFrm&>(e);
            // The district box is read-only, so a district can be set only through the picker
            // button.
            EXPECT_TRUE(c.DistEdit->isReadOnly());
            Edit(e, "NameEdit")->setText(QStringLiteral("西湖商行"));
            c.DistButton->click();
            EXPECT_EQ(picker.Runs, 1);
            EXPECT_EQ(c.DistEdit->text(), QStringLiteral("杭州"));
            // DistrictCode() keeps the picked code beside the shown name. The saved DistrictId
            // below is 2, which is 杭州's Id.
            EXPECT_EQ(c.DistrictCode(), QStringLiteral("1.1."));
            e.OkButton()->click();
        });
        Tool(f, QStringLiteral("添加"))->trigger();
        EXPECT_EQ(driver.Runs, 1);
    }
    EXPECT_EQ(Value(QStringLiteral("select DistrictId from client where Name='西湖商行'")).toInt(), 2);
    // DistName comes with the list row, so the new client shows 杭州 right after saving.
    EXPECT_EQ(f->List()->CurrentValues().value(QStringLiteral("DistName")).toString(), QStringLiteral("杭州"));

    // A client without a chosen district is stored without one.
    {
        TEditorDriver driver([](TADlgFrm& e) {
            Edit(e, "NameEdit")->setText(QStringLiteral("散客"));
            e.OkButton()->click();
        });
        // AddRow() opens the same editor as the 添加 tool.
        f->AddRow();
    }
    // No district was picked, so the column holds NULL rather than 0.
    EXPECT_TRUE(Value(QStringLiteral("select DistrictId from client where Name='散客'")).isNull());

    // Editing opens the picker on the client's own district; moving it to 华南 stores that.
    ASSERT_TRUE(f->List()->Set()->DataSet()->Locate(QStringLiteral("Name"), QStringLiteral("西湖商行")));
    {
        TPickerDriver picker(QStringLiteral("2."));
        TEditorDriver driver([&picker](TADlgFrm& e) {
            auto& c = static_cast<TClientEditorFrm&>(e);
            EXPECT_EQ(c.DistEdit->text(), QStringLiteral("杭州"));
            c.DistButton->click();
            // StartCode is 1.1., the client's stored district, which the picker selected before it
            // moved to 2.
            EXPECT_EQ(picker.StartCode, QStringLiteral("1.1."));
            e.OkButton()->click();
        });
        f->EditRow();
    }
    // 3 is 华南's Id, so the edit saved the newly picked district.
    EXPECT_EQ(Value(QStringLiteral("select DistrictId from client where Name='西湖商行'")).toInt(), 3);

    prompter.Answers << true;
    // After the edit, DeleteRow acts on the current 西湖商行 row once the queued yes answers the
    // question.
    f->DeleteRow();
    EXPECT_EQ(Value(QStringLiteral("select count(*) from client where Name='西湖商行'")).toInt(), 0);
}

// 确定 with an empty name shows the message, keeps the editor open with its input, and the
// list untouched; a name then saves.
TEST_P(PartnerWindows, EmptyNameKeepsEachEditorOpen)
{
    // Table names the database table to count rows in, Caption finds the list window among the
    // open ones, and Open shows it.
    struct Case {
        const char* Table;
        QString Caption;
        std::function<void()> Open;
    };
    const QList<Case> cases = {
        {"supplier", QStringLiteral("供货商"), [] { Mall().ShowSupplierList(); }},
        {"client", QStringLiteral("客户资料"), [] { Mall().ShowClientList(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Table);
        // Clearing the recorded prompts makes All hold only this case's messages, so index 0 is
        // the empty-name message.
        prompter.ClearShown();
        c.Open();
        TInfoListFrm* f = nullptr;
        // The window is chosen by caption among the visible list windows. This keeps the client
        // case from taking the supplier window if that one is still open.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* l = qobject_cast<TInfoListFrm*>(w); l && l->isVisible() && l->windowTitle() == c.Caption)
                f = l;
        ASSERT_NE(f, nullptr);
        // Both tables start empty here, so the count is 0 until the second 确定 saves and 1
        // afterwards.
        const QString count = QStringLiteral("select count(*) from %1").arg(QString::fromLatin1(c.Table));
        TEditorDriver driver([&](TADlgFrm& e) {
            // Three blanks count as an empty name.
            Edit(e, "NameEdit")->setText(QStringLiteral("   "));
            Edit(e, "TelEdit")->setText(QStringLiteral("0571-1"));
            e.OkButton()->click();
            // The editor is still visible after 确定 and the row count is still 0. The refused save
            // kept the dialog open and wrote nothing.
            EXPECT_TRUE(e.isVisible());
            ASSERT_EQ(prompter.All.size(), 1);
            EXPECT_EQ(prompter.All[0].Kind, QStringLiteral("info"));
            EXPECT_EQ(prompter.All[0].Text, QStringLiteral("\r\n名称不能为空\t"));
            EXPECT_EQ(Edit(e, "TelEdit")->text(), QStringLiteral("0571-1"));
            EXPECT_EQ(Value(count).toInt(), 0);
            // The second 确定 is pressed inside the same play, so the editor opened once and Runs
            // ends at 1.
            Edit(e, "NameEdit")->setText(QStringLiteral("新单位"));
            e.OkButton()->click();
        });
        f->AddRow();
        EXPECT_EQ(driver.Runs, 1);
        EXPECT_EQ(Value(count).toInt(), 1);
    }
}

// Selecting a district lists its clients and those of the districts below it; no selection
// lists all; a client whose district is gone shows an empty 区域.
TEST_P(PartnerWindows, DistrictTreeNarrowsTheClients)
{
    AddDistricts();
    AddClient(1, QStringLiteral("西湖商行"), 2);
    AddClient(2, QStringLiteral("东方百货"), 1);
    AddClient(3, QStringLiteral("南海批发"), 3);
    // QVariant(QMetaType(QMetaType::Int)) is a null int, so 散客 is stored without a district.
    AddClient(4, QStringLiteral("散客"), QVariant(QMetaType(QMetaType::Int)));
    Mall().ShowClientList();
    auto* f = OpenFrm<TClientListFrm>();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Grid()->model()->rowCount(), 4);
    // RealCount counts the three stored districts. Pseudo nodes, which are skipped elsewhere
    // through Node::Pseudo, are not included.
    EXPECT_EQ(f->Tree()->RealCount(), 3);

    // Code 1. takes its own clients and those under codes that begin with it: 东方百货 in 华东 and 西湖商行
    // in 杭州 (1.1.), so 2 rows.
    f->SelectDistrict(QStringLiteral("1."));
    EXPECT_EQ(f->Grid()->model()->rowCount(), 2);
    EXPECT_EQ(f->CountLabel()->text(), QStringLiteral("共 2 条记录"));
    f->SelectDistrict(QStringLiteral("1.1."));
    // 1.1. has nothing below it, so only 西湖商行 is left.
    EXPECT_EQ(f->Grid()->model()->rowCount(), 1);
    // As the operator clicks it in the tree.
    f->TreeView()->setCurrentIndex(f->TreeView()->model()->index(1, 0));
    // Top-level row 1 of the view is 华南. Setting the current index there narrows the list the same
    // way SelectDistrict does, so only 南海批发 is left.
    EXPECT_EQ(f->Tree()->SelectedRow().Name, QStringLiteral("华南"));
    EXPECT_EQ(f->Grid()->model()->rowCount(), 1);
    f->SelectDistrict(QString());
    // An empty code removes the narrowing, and all four clients come back, 散客 with no district
    // among them.
    EXPECT_EQ(f->Grid()->model()->rowCount(), 4);

    // A district removed elsewhere: 刷新 reads the tree again, the client shows no district.
    RDistricts rest;
    // The tree is read back and saved again without Id 3. This removes 华南 behind the open window's
    // back.
    for (const RDistrict& d : ReadTreeRows(DistTreeKind()))
        if (d.Id != 3)
            rest << d;
    ASSERT_TRUE(TDistrictSet::SaveTree(rest));
    // ReloadTree brings the tree down to 2 districts. RefreshRows then reads the clients again,
    // and 南海批发 stays listed with an empty DistName.
    f->ReloadTree();
    EXPECT_EQ(f->Tree()->RealCount(), 2);
    f->RefreshRows();
    ASSERT_TRUE(f->List()->Set()->DataSet()->Locate(QStringLiteral("Id"), 3));
    EXPECT_EQ(f->List()->CurrentValues().value(QStringLiteral("DistName")).toString(), QString());
    EXPECT_EQ(f->List()->CurrentValues().value(QStringLiteral("Name")).toString(), QStringLiteral("南海批发"));
}

// "搜索" on the supplier and client windows: the field chosen, the text matched literally,
// the choice kept per kind of window; on the client window the district narrowing holds too.
TEST_P(PartnerWindows, SearchInTheChosenField)
{
    // The SQL literal 'O''Neil 公司' stores a single quote. Tel 100% and LookId on_1 hold characters
    // that LIKE treats as wildcards.
    Db().Execute(QStringLiteral("insert into supplier(Id, Name, LookId, Tel, Linkman) values "
                                "(1, '宏达贸易', 'hd', '0571-1', '张经理'), (2, 'O''Neil 公司', 'on_1', '100%', '李'), "
                                "(3, '光明文具', 'gm', '0571-2', '王')"));
    AddDistricts();
    AddClient(1, QStringLiteral("西湖商行"), 2, QStringLiteral("0571-88"));
    AddClient(2, QStringLiteral("东方百货"), 1, QStringLiteral("021-66"));
    // A client name with a percent sign, for the literal search by name further down.
    AddClient(3, QStringLiteral("南海 50%"), 3, QStringLiteral("020-55"));

    // names() reads the Name column of every grid row and sorts the result, so comparisons do not
    // depend on the grid's order.
    auto names = [](TInfoListFrm* f) {
        QStringList out;
        for (int r = 0; r < f->Grid()->model()->rowCount(); ++r)
            out << f->Grid()->ValueAt(r, QStringLiteral("Name")).toString();
        out.sort();
        return out;
    };
    // Setting the index from code does not emit activated, so the signal is emitted by hand to
    // make the window take the choice as the operator's.
    auto choose = [](TInfoListFrm* f, const QString& caption) {
        const int index = f->SearchFieldBox()->findText(caption);
        ASSERT_GE(index, 0) << caption.toStdString();
        f->SearchFieldBox()->setCurrentIndex(index);
        Q_EMIT f->SearchFieldBox()->activated(index);
    };

    Mall().ShowSupplierList();
    auto* suppliers = OpenFrm<TPartnerListFrm>();
    ASSERT_NE(suppliers, nullptr);
    ASSERT_NE(suppliers->SearchFieldBox(), nullptr);
    QStringList fields;
    for (int i = 0; i < suppliers->SearchFieldBox()->count(); ++i)
        fields << suppliers->SearchFieldBox()->itemText(i);
    // Positions 0 to 3 here are the field numbers the cases below use: 0 is 助查码, 1 is the name
    // field's label, 2 is 联系电话 and 3 is 联系人.
    EXPECT_EQ(fields, (QStringList{QStringLiteral("助查码"), suppliers->List()->Set()->DataSet()->FieldByName(QStringLiteral("Name"))->DisplayLabel,
                                   QStringLiteral("联系电话"), QStringLiteral("联系人")}));
    suppliers->SearchFieldBox()->setCurrentIndex(-1);
    suppliers->SearchEdit()->setText(QStringLiteral("宏达"));
    // With no field chosen, the typed text leaves all three suppliers listed.
    EXPECT_EQ(suppliers->Grid()->model()->rowCount(), 3) << "no field chosen: nothing happens";
    suppliers->SearchEdit()->clear();

    // Traces: '_' against 助查码 matches only on_1, whereas as a wildcard it would match every code.
    // 'h_' matches nothing, although a pattern would let in hd. '%' against 联系电话 matches only
    // 100%. '0571' matches 0571-1 and 0571-2.
    const struct {
        int field; // position in the drop-down
        const char* text;
        QStringList names;
    } cases[] = {
        {1, "宏达", {QStringLiteral("宏达贸易")}},
        {1, "'", {QStringLiteral("O'Neil 公司")}},
        {0, "_", {QStringLiteral("O'Neil 公司")}},
        {0, "h_", {}},
        {2, "%", {QStringLiteral("O'Neil 公司")}},
        {2, "0571", {QStringLiteral("光明文具"), QStringLiteral("宏达贸易")}},
        {3, "经理", {QStringLiteral("宏达贸易")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.field) + " " + c.text);
        choose(suppliers, suppliers->SearchFieldBox()->itemText(c.field));
        suppliers->SearchEdit()->setText(QString::fromUtf8(c.text));
        // The expected names are sorted the same way names() sorts.
        QStringList expected = c.names;
        expected.sort();
        EXPECT_EQ(names(suppliers), expected);
    }

    // The client window starts without the supplier window's choice.
    Mall().ShowClientList();
    auto* clients = OpenFrm<TClientListFrm>();
    ASSERT_NE(clients, nullptr);
    // The index is reset first, and the client window's own field is then chosen.
    clients->SearchFieldBox()->setCurrentIndex(-1);
    choose(clients, QStringLiteral("联系电话"));
    // All three client phones contain 0 (0571-88, 021-66 and 020-55).
    clients->SearchEdit()->setText(QStringLiteral("0"));
    EXPECT_EQ(clients->Grid()->model()->rowCount(), 3);
    // The search and the district narrowing apply together: 1. keeps 东方百货 and 西湖商行, and both
    // phones contain 0.
    clients->SelectDistrict(QStringLiteral("1."));
    EXPECT_EQ(names(clients), (QStringList{QStringLiteral("东方百货"), QStringLiteral("西湖商行")}));
    clients->SearchEdit()->setText(QStringLiteral("0571"));
    // Only 西湖商行's 0571-88 matches inside 1.
    EXPECT_EQ(names(clients), QStringList{QStringLiteral("西湖商行")});
    clients->SelectDistrict(QString());
    choose(clients, clients->SearchFieldBox()->itemText(1));
    // Field 1 is the name. 50% is matched literally, so only 南海 50% is listed.
    clients->SearchEdit()->setText(QStringLiteral("50%"));
    EXPECT_EQ(names(clients), QStringList{QStringLiteral("南海 50%")});

    // Both windows are deleted so that the next ShowSupplierList builds a new one. That window
    // shows 联系人, the last choice made on the supplier window.
    delete suppliers;
    delete clients;
    Mall().ShowSupplierList();
    auto* again = OpenFrm<TPartnerListFrm>();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->SearchFieldBox()->currentText(), QStringLiteral("联系人")) << "kept for the supplier window";
}

// "区域设置..." opens the district window; after a save the tree and the clients' districts
// are read again (a deleted district leaves its clients without one). Cancelled, nothing changes.
TEST_P(PartnerWindows, DistrictSettingsFromTheClientWindow)
{
    AddDistricts();
    AddClient(1, QStringLiteral("西湖商行"), 2);
    AddClient(3, QStringLiteral("南海批发"), 3);
    Mall().ShowClientList();
    auto* f = OpenFrm<TClientListFrm>();
    ASSERT_NE(f, nullptr);
    // The button is looked up by its object name DistEdit and checked by its caption.
    auto* button = f->findChild<QPushButton*>(QStringLiteral("DistEdit"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QStringLiteral("区域设置..."));
    // Narrowing to 华东 before editing lets the end of the test check that the selection survives
    // the reload.
    f->SelectDistrict(QStringLiteral("1."));

    {
        TDistrictDriver driver([](TDistrictEditFrm& e) { e.CancelButton()->click(); });
        button->click();
        EXPECT_EQ(driver.Runs, 1);
    }
    // A cancelled edit leaves the three districts as they were.
    EXPECT_EQ(f->Tree()->RealCount(), 3);

    {
        TDistrictDriver driver([](TDistrictEditFrm& e) {
            // 华南 goes; a new top-level 华北 comes.
            EXPECT_TRUE(e.Tree()->SelectByCode(QStringLiteral("2.")));
            EXPECT_TRUE(e.Tree()->Selected() != nullptr);
            // The view's current index is set to the node the tree selected, so DeleteDistrict
            // acts on 华南 as if the operator had clicked it.
            e.View()->setCurrentIndex(static_cast<TCodeTreeModel*>(e.View()->model())->IndexOf(e.Tree()->Selected()));
            e.DeleteDistrict();
            // The view's index and the tree's selection are both cleared before AddDistrict is
            // called.
            e.View()->setCurrentIndex(QModelIndex());
            e.Tree()->Select(nullptr);
            e.AddDistrict();
            Type(e.NameEdit, QStringLiteral("华北"));
            e.OkButton()->click();
        });
        // The answer is queued before the window opens, because DeleteDistrict asks its question
        // inside the play.
        prompter.Answers << true; // the delete question
        f->EditDistricts();
        EXPECT_EQ(driver.Runs, 1);
    }
    QStringList names;
    // Only real nodes are collected, in tree order, so any pseudo nodes in Nodes() stay out of the
    // comparison.
    for (TCodeTree::Node* node : f->Tree()->Nodes())
        if (!node->Pseudo)
            names << node->Row.Name;
    EXPECT_EQ(names, (QStringList{QStringLiteral("华东"), QStringLiteral("杭州"), QStringLiteral("华北")}));
    EXPECT_EQ(f->Tree()->SelectedRow().Name, QStringLiteral("华东")) << "the selection stays";
    // Narrowing is removed so that both clients can be located in the list.
    f->SelectDistrict(QString());
    ASSERT_TRUE(f->List()->Set()->DataSet()->Locate(QStringLiteral("Id"), 3));
    // Client 3's district was deleted, so its district name reads empty.
    EXPECT_EQ(f->List()->CurrentValues().value(QStringLiteral("DistName")).toString(), QString());
    ASSERT_TRUE(f->List()->Set()->DataSet()->Locate(QStringLiteral("Id"), 1));
    EXPECT_EQ(f->List()->CurrentValues().value(QStringLiteral("DistName")).toString(), QStringLiteral("杭州"));
}

// A double click picks a district without sub-districts only; 确定 closes only when the caller
// accepts the district.
TEST_P(PartnerWindows, DistrictPickerHandsOverTheSelectedDistrict)
{
    AddDistricts();
    QStringList picked;
    bool accept = false;
    // The callback records code followed by name, for example "1." + "华东" gives "1.华东". Its return
    // value decides whether the picker closes.
    TDistPickerFrm picker(QString(), [&](const RDistrict& d) {
        picked << d.Code + d.Name;
        return accept;
    });
    picker.show();
    QTreeView* view = picker.View();
    const QModelIndex east = view->model()->index(0, 0);
    // 杭州 is the first child of the top-level row 华东.
    const QModelIndex hangzhou = view->model()->index(0, 0, east);
    ASSERT_TRUE(hangzhou.isValid());

    view->setCurrentIndex(east);
    // 华东 has a child, so the double click does not call the callback.
    Q_EMIT view->doubleClicked(east);
    EXPECT_TRUE(picked.isEmpty()); // has 杭州 below it: the click only opens or closes it

    // 确定 hands over the current district, 华东, even though it has children. The callback returns
    // false, so the picker stays shown.
    picker.OkButton()->click(); // the caller refuses: the picker stays
    EXPECT_EQ(picked, QStringList{QStringLiteral("1.华东")});
    EXPECT_TRUE(picker.isVisible());

    accept = true;
    view->setCurrentIndex(hangzhou);
    // 杭州 has no sub-districts, so the double click hands it over. The callback accepts, so the
    // dialog ends with Accepted and hides.
    Q_EMIT view->doubleClicked(hangzhou);
    EXPECT_EQ(picked.last(), QStringLiteral("1.1.杭州"));
    EXPECT_EQ(picker.result(), QDialog::Accepted);
    EXPECT_FALSE(picker.isVisible());
}

TEST_P(PartnerWindows, MissingRightOpensNothing)
{
    struct Case {
        const char* Right;
        std::function<void()> Open;
    };
    const QList<Case> cases = {
        {"(10)", [] { Mall().ShowSupplierList(); }},
        {"(9)", [] { Mall().ShowClientList(); }},
    };
    // The clerk's rights string lists only 11 and 14 for the scope of the loop, so neither the
    // supplier right 10 nor the client right 9 is granted.
    TOperatorScope clerk(QStringLiteral("clerk"), QStringLiteral(",11,14,"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Right);
        prompter.ClearShown();
        // Opening throws EAbort, no list window is left, and exactly one prompt names the missing
        // right in brackets.
        EXPECT_THROW(c.Open(), EAbort);
        EXPECT_EQ(OpenFrm<TInfoListFrm>(), nullptr);
        ASSERT_EQ(prompter.All.size(), 1);
        EXPECT_TRUE(prompter.All[0].Text.contains(QString::fromLatin1(c.Right))) << prompter.All[0].Text.toStdString();
    }
}

TEST_P(PartnerWindows, Shots)
{
    // The shots are taken only on the SQLite run.
    if (IsPg())
        GTEST_SKIP() << "the pictures come from the SQLite run";
    AddDistricts();
    AddClient(1, QStringLiteral("西湖商行"), 2, QStringLiteral("0571-88886666"));
    AddClient(2, QStringLiteral("东方百货"), 1, QStringLiteral("0571-87654321"));
    AddClient(3, QStringLiteral("南海批发"), 3, QStringLiteral("020-12345678"));
    // Linkman and Addr are filled so that the editor shot shows more than the name.
    Db().Execute(QStringLiteral("update client set Linkman='王五', Addr='杭州市西湖区文三路8号' where Id=1"));
    Mall().ShowClientList();
    auto* f = OpenFrm<TClientListFrm>();
    ASSERT_NE(f, nullptr);
    f->SelectDistrict(QStringLiteral("1."));
    SaveShot(f, QStringLiteral("client_list"));

    ASSERT_TRUE(f->List()->Set()->DataSet()->Locate(QStringLiteral("Id"), 1));
    TEditorDriver driver([](TADlgFrm& e) {
        SaveShot(&e, QStringLiteral("client_editor"));
        // reject() closes the editor without saving once the shot is taken.
        e.reject();
    });
    f->EditRow();
    EXPECT_EQ(driver.Runs, 1);

    // The picker opens on 1.1. with a callback that accepts anything, and is shown only for its
    // picture.
    TDistPickerFrm picker(QStringLiteral("1.1."), [](const RDistrict&) { return true; });
    picker.show();
    SaveShot(&picker, QStringLiteral("district_picker"));
}

// Registers every PartnerWindows case once for each database engine.
INSTANTIATE_DB_TEST(PartnerWindows);
