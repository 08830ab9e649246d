// The district window "区域" and the district picker's "设置...", driven as the operator would,
// on both engines.
#include "MasterWindowFixture.h"
#include "Shots.h"

#include "core/KeyValue.h"
#include "data/Errors.h"
#include "masterdata/DistrictFrm.h"
#include "masterdata/PartnerEditors.h"
#include "masterdata/WarecataEditFrm.h"

#include <QPushButton>
#include <QSqlQuery>
#include <QTreeView>

namespace {

// Plays the operator on the shown district window; a window the play left open is cancelled.
class TDistrictDriver : public TDialogDriver<TDistrictEditFrm> {
public:
    // The Reject choice matters for plays that leave the window up, as the blank-name case does:
    // the driver first records StayedOpen and the false result, then rejects the window so no
    // visible district window is left behind for the next run or for TearDown.
    explicit TDistrictDriver(TPlay play) : TDialogDriver(DistrictEditRunner(), std::move(play), TLeftOpen::Reject) {}
};

// Finds the first node with this name in the order of Nodes(). A missing name adds a non-fatal
// failure and leaves the selection where it was, so the rest of the play still runs and reports
// its own mismatches.
void Select(TCodeTreeEditFrm& f, const QString& name)
{
    TCodeTree::Node* node = NodeNamed(f.Tree(), name);
    if (!node)
        ADD_FAILURE() << "no node " << name.toStdString();
    else
        f.Tree()->Select(node);
}

// One districts row as the tests compare it. operator== checks all four fields, so EXPECT_EQ on a
// QList also checks row order, and PrintTo lets gtest show both lists readably when they differ.
struct RStored {
    QString Code;
    QString Name;
    QString Note;
    int PrtId;
    bool operator==(const RStored& o) const { return Code == o.Code && Name == o.Name && Note == o.Note && PrtId == o.PrtId; }
};
void PrintTo(const RStored& r, std::ostream* os) { *os << r.Code.toStdString() << ' ' << r.Name.toStdString() << ' ' << r.Note.toStdString() << ' ' << r.PrtId; }

// Rows come back in SlfId order. A NULL Note reads as an empty string, which compares equal to the
// QString() in the expectations, and a NULL PrtId would read as 0.
QList<RStored> Stored()
{
    QList<RStored> rows;
    TQueryRows q = Database().Select(QStringLiteral("select Code, Name, [Note], PrtId from districts order by SlfId"));
    while (q.next())
        rows.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toInt()});
    return rows;
}

// LastDistrictId() is a process-wide remembered district that the window opens on. Each test
// starts it at 0 and restores the earlier value afterwards, so where a window opens does not
// depend on test order.
class DistrictWindow : public MasterWindowTest {
protected:
    void SetUp() override
    {
        MasterWindowTest::SetUp();
        m_lastDistrict = LastDistrictId();
        LastDistrictId() = 0; // a district remembered by an earlier test on another database
    }
    void TearDown() override
    {
        LastDistrictId() = m_lastDistrict;
        MasterWindowTest::TearDown();
    }

private:
    int m_lastDistrict = 0;
};

} // namespace

// The expected codes are the parent's code plus the row's SlfId and a dot. For example, 上海 has
// SlfId 2 under 华东's "1.", which gives "1.2.". After each save the SlfIds follow tree order again,
// so moving or deleting rows changes the codes of other rows.
TEST_P(DistrictWindow, AddRenameDeleteRoundTrip)
{
    // Add 华东 with 上海 and 杭州 below it, and 华南 at the top.
    {
        TDistrictDriver driver([](TDistrictEditFrm& f) {
            EXPECT_EQ(f.windowTitle(), QStringLiteral("区域"));
            EXPECT_FALSE(f.DeleteButton->isEnabled()) << "nothing to delete in an empty tree";
            // On an empty tree, 添加 adds a top-level node named 新的区域 and selects it. The Type calls
            // that follow rename that node.
            f.AddButton->click();
            EXPECT_EQ(f.NameEdit->text(), QStringLiteral("新的区域"));
            Type(f.NameEdit, QStringLiteral("华东"));
            Type(f.NoteEdit, QStringLiteral("长三角"));
            // 华东 is still selected, so this node goes below it. That is why the path reads 华东\上海\.
            f.AddButton->click();
            Type(f.NameEdit, QStringLiteral("上海"));
            EXPECT_EQ(f.PathEdit->text(), QStringLiteral("华东\\上海\\"));
            // 华东 is selected again first, so 杭州 becomes a sibling of 上海 rather than its child.
            Select(f, QStringLiteral("华东"));
            f.AddButton->click();
            Type(f.NameEdit, QStringLiteral("杭州"));
            // With nothing selected, the next 添加 adds at the top level.
            f.Tree()->Select(nullptr);
            f.AddButton->click();
            Type(f.NameEdit, QStringLiteral("华南"));
            f.OkButton()->click();
        });
        // The run counts as confirmed only because 确定 both accepted and hid the window.
        EXPECT_TRUE(EditDistricts());
        EXPECT_EQ(driver.Runs, 1);
    }
    EXPECT_EQ(Stored(), (QList<RStored>{{QStringLiteral("1."), QStringLiteral("华东"), QStringLiteral("长三角"), 0},
                                        {QStringLiteral("1.2."), QStringLiteral("上海"), QString(), 1},
                                        {QStringLiteral("1.3."), QStringLiteral("杭州"), QString(), 1},
                                        {QStringLiteral("4."), QStringLiteral("华南"), QString(), 0}}));
    // A client is pointed at 上海 here, so the later steps can check that a rename keeps its Id and
    // that a delete clears the link.
    const int shanghai = Database().Scalar(QStringLiteral("select Id from districts where Name='上海'")).toInt();
    Db().Execute(QStringLiteral("insert into client(Id, Name, DistrictId) values (1, '客户一', %1)").arg(shanghai));

    // Rename 上海, move 杭州 to the top; the window opens on the district last selected.
    {
        TDistrictDriver driver([](TDistrictEditFrm& f) {
            // 华南 was the node last added, and so the one selected when 确定 closed the first run.
            EXPECT_EQ(f.NameEdit->text(), QStringLiteral("华南")) << "the district selected when the window last closed";
            Select(f, QStringLiteral("上海"));
            EXPECT_EQ(f.PathEdit->text(), QStringLiteral("华东\\上海\\"));
            Type(f.NameEdit, QStringLiteral("上海市"));
            EXPECT_EQ(f.PathEdit->text(), QStringLiteral("华东\\上海市\\"));
            Select(f, QStringLiteral("杭州"));
            TCodeTree::Node* hangzhou = f.Tree()->Selected();
            // Dropping onto nullptr moves 杭州 to the top level after 华南. As the next check shows,
            // this gives 华南 code "3." and 杭州 code "4.".
            EXPECT_TRUE(f.Editor().Drop(hangzhou, nullptr));
            f.OkButton()->click();
        });
        EXPECT_TRUE(EditDistricts());
    }
    EXPECT_EQ(Stored(), (QList<RStored>{{QStringLiteral("1."), QStringLiteral("华东"), QStringLiteral("长三角"), 0},
                                        {QStringLiteral("1.2."), QStringLiteral("上海市"), QString(), 1},
                                        {QStringLiteral("3."), QStringLiteral("华南"), QString(), 0},
                                        {QStringLiteral("4."), QStringLiteral("杭州"), QString(), 0}}));
    EXPECT_EQ(Database().Scalar(QStringLiteral("select Id from districts where Name='上海市'")).toInt(), shanghai)
        << "a rename keeps the district, and its clients with it";

    // Delete 华东 with everything below it: asked with the sub-district question.
    {
        TDistrictDriver driver([this](TDistrictEditFrm& f) {
            Select(f, QStringLiteral("华东"));
            // Each queued answer is used by one question. This false refuses the first delete, and
            // the true queued below confirms the second.
            prompter.Answers << false;
            f.DeleteButton->click();
            EXPECT_EQ(prompter.Last(), QStringLiteral("\r\n确定要删除 华东 及其以下所有子项吗?"));
            // The tree held four nodes. Deleting 华东 also removes 上海市, which leaves 华南 and 杭州, so
            // the count drops to 2.
            EXPECT_EQ(f.Tree()->RealCount(), 4) << "a refused question deletes nothing";
            prompter.Answers << true;
            f.DeleteButton->click();
            EXPECT_EQ(f.Tree()->RealCount(), 2);
            f.OkButton()->click();
        });
        EXPECT_TRUE(EditDistricts());
    }
    // The two rows that are left are numbered again from 1.
    EXPECT_EQ(Stored(), (QList<RStored>{{QStringLiteral("1."), QStringLiteral("华南"), QString(), 0},
                                        {QStringLiteral("2."), QStringLiteral("杭州"), QString(), 0}}));
    EXPECT_TRUE(Database().Scalar(QStringLiteral("select DistrictId from client where Id=1")).isNull())
        << "the client of a deleted district keeps its data without a district";
    EXPECT_EQ(Database().Scalar(QStringLiteral("select Name from client where Id=1")).toString(), QStringLiteral("客户一"));
}

TEST_P(DistrictWindow, BlankNameCancelAndMissingRightSaveNothing)
{
    Db().Execute(QStringLiteral("insert into districts(Id, Code, Name, SlfId, PrtId) values (1, '1.', '华东', 1, 0)"));
    const QList<RStored> before = Stored();

    // A blank name keeps the window open with the input and saves nothing.
    {
        // A name of only spaces counts as blank. 确定 shows the message and leaves the window
        // visible, so the driver reports false and StayedOpen, then rejects the window.
        TDistrictDriver driver([](TDistrictEditFrm& f) {
            f.AddButton->click();
            Type(f.NameEdit, QStringLiteral("  "));
            f.OkButton()->click();
        });
        EXPECT_FALSE(EditDistricts());
        EXPECT_TRUE(driver.StayedOpen);
    }
    // The message is read after the driver scope because prompter keeps the last question asked.
    EXPECT_EQ(prompter.Last(), QStringLiteral("\r\n区域名称不能是空白,必须填写.\t"));
    EXPECT_EQ(Stored(), before);

    // Cancel throws the changes away.
    {
        TDistrictDriver driver([](TDistrictEditFrm& f) {
            Type(f.NameEdit, QStringLiteral("华北"));
            f.CancelButton()->click();
        });
        // 取消 closes with a rejected result, so the runner returns false and the renamed 华北 is
        // never written.
        EXPECT_FALSE(EditDistricts());
    }
    EXPECT_EQ(Stored(), before);

    // Without the client right the window does not open.
    TOperatorScope li(QStringLiteral("li"), QStringLiteral(",10,"));
    // A driver with an empty play is still installed, so that any run of the window would show up
    // in Runs.
    TDistrictDriver driver([](TDistrictEditFrm&) {});
    // The rights check throws EAbort before the runner is reached, which is why Runs stays 0.
    EXPECT_THROW(EditDistricts(), EAbort);
    EXPECT_EQ(driver.Runs, 0);
    EXPECT_EQ(prompter.Last(), QStringLiteral("对不起,您没有该功能的操作权限,请与管理员联系(9)."));
}

TEST_P(DistrictWindow, PickerSetupOpensTheWindowAndReloads)
{
    Db().Execute(QStringLiteral("insert into districts(Id, Code, Name, SlfId, PrtId) values (1, '1.', '华东', 1, 0)"));
    Db().Execute(QStringLiteral("insert into districts(Id, Code, Name, SlfId, PrtId) values (2, '1.2.', '杭州', 2, 1)"));
    RDistrict taken;
    // The picker starts on code "1.2." (杭州). Its callback keeps the district it is handed and
    // accepts it.
    TDistPickerFrm picker(QStringLiteral("1.2."), [&taken](const RDistrict& d) {
        taken = d;
        return true;
    });
    picker.show();
    EXPECT_EQ(picker.SetupButton()->text(), QStringLiteral("设置..."));
    {
        // 华东 moves below a new 华南, so every code changes.
        TDistrictDriver driver([](TDistrictEditFrm& f) {
            // Clearing the selection makes 华南 a new top-level node. After 添加 it is the selected
            // node, which is read back just below.
            f.Tree()->Select(nullptr);
            f.AddButton->click();
            Type(f.NameEdit, QStringLiteral("华南"));
            TCodeTree::Node* south = f.Tree()->Selected();
            Select(f, QStringLiteral("华东"));
            TCodeTree::Node* east = f.Tree()->Selected();
            EXPECT_TRUE(f.Editor().Drop(east, south)); // 华东 below 华南
            f.OkButton()->click();
        });
        // 设置... runs the district window through the same runner seam that the driver has
        // replaced.
        picker.SetupButton()->click();
        EXPECT_EQ(driver.Runs, 1);
    }
    // The picker's tree now reflects the saved edit: 华南, then 华东, then 杭州.
    EXPECT_EQ(picker.Tree()->RealCount(), 3) << "read again after the window closed";
    EXPECT_EQ(picker.Tree()->SelectedRow().Name, QStringLiteral("杭州")) << "the selection stays on the same district";
    EXPECT_EQ(picker.View()->currentIndex().data().toString(), QStringLiteral("杭州"));
    picker.OkButton()->click();
    EXPECT_EQ(taken.Id, 2);
    // 杭州 keeps Id 2 but now sits under 华南 (SlfId 1) and 华东 (SlfId 2), with its own SlfId 3, which
    // gives "1.2.3.".
    EXPECT_EQ(taken.Code, QStringLiteral("1.2.3.")) << "the picker hands over the new code";
}

TEST_P(DistrictWindow, Picture)
{
    Db().Execute(QStringLiteral("insert into districts(Id, Code, Name, [Note], SlfId, PrtId) values (1, '1.', '华东', '长三角', 1, 0)"));
    Db().Execute(QStringLiteral("insert into districts(Id, Code, Name, SlfId, PrtId) values (2, '1.2.', '上海', 2, 1)"));
    Db().Execute(QStringLiteral("insert into districts(Id, Code, Name, SlfId, PrtId) values (3, '1.3.', '杭州', 3, 1)"));
    Db().Execute(QStringLiteral("insert into districts(Id, Code, Name, SlfId, PrtId) values (4, '4.', '华南', 4, 0)"));
    // Setting the remembered district to Id 3 makes the window open on 杭州, as the next check
    // confirms.
    LastDistrictId() = 3;
    TDistrictEditFrm f;
    EXPECT_EQ(f.NameEdit->text(), QStringLiteral("杭州"));
    SaveShot(&f, QStringLiteral("district_window"));
    TDistPickerFrm picker(QStringLiteral("1.3."), [](const RDistrict&) { return true; });
    SaveShot(&picker, QStringLiteral("district_picker"));
}

// The district window and the category window each open on the node last selected in them:
// closing one on a node must not move where the other starts. Both trees use the same Ids, so
// a memory they shared would show at once.
TEST_P(DistrictWindow, DistrictAndCategoryWindowsRememberTheirOwnNode)
{
    // Both tables get Ids 1 to 3, so the district and category windows could point at the same Id.
    Db().Execute(QStringLiteral("insert into districts(Id, Code, Name, SlfId, PrtId) values (1, '1.', '华东', 1, 0)"));
    Db().Execute(QStringLiteral("insert into districts(Id, Code, Name, SlfId, PrtId) values (2, '2.', '华南', 2, 0)"));
    Db().Execute(QStringLiteral("insert into districts(Id, Code, Name, SlfId, PrtId) values (3, '3.', '华北', 3, 0)"));
    Db().Execute(QStringLiteral("insert into wareclass(Id, Code, Name, SlfId, PrtId) values (1, '1.', '食品', 1, 0)"));
    Db().Execute(QStringLiteral("insert into wareclass(Id, Code, Name, SlfId, PrtId) values (2, '2.', '文具', 2, 0)"));
    Db().Execute(QStringLiteral("insert into wareclass(Id, Code, Name, SlfId, PrtId) values (3, '3.', '五金', 3, 0)"));

    struct Step {
        const char* What;
        bool District; // which window closes
        const char* Select;
        bool Ok; // closed with 确定, else 取消
        const char* DistrictStart;
        const char* CategoryStart;
    };
    // 取消 also changes where a window next opens, as the third and fourth steps expect. Only the
    // window that closed moves its start node.
    const Step steps[] = {
        {"district window closed on 华南", true, "华南", true, "华南", "食品"},
        {"category window closed on 五金", false, "五金", true, "华南", "五金"},
        {"district window cancelled on 华北", true, "华北", false, "华北", "五金"},
        {"category window cancelled on 文具", false, "文具", false, "华北", "文具"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.What);
        if (s.District) {
            TDistrictEditFrm f;
            f.show();
            Select(f, QString::fromUtf8(s.Select));
            (s.Ok ? f.OkButton() : f.CancelButton())->click();
            EXPECT_FALSE(f.isVisible());
        } else {
            TWarecataEditFrm f;
            f.show();
            Select(f, QString::fromUtf8(s.Select));
            (s.Ok ? f.OkButton() : f.CancelButton())->click();
            EXPECT_FALSE(f.isVisible());
        }
        // New windows are built after each step to read where each one now starts.
        TDistrictEditFrm districts;
        EXPECT_EQ(districts.NameEdit->text(), QString::fromUtf8(s.DistrictStart));
        TWarecataEditFrm categories;
        EXPECT_EQ(categories.NameEdit->text(), QString::fromUtf8(s.CategoryStart));
    }
    // The last category step closed on 文具, whose Id is 2, and that Id is what the settings hold.
    EXPECT_EQ(GetVint(Keys::TreeNode, 0), 2) << "the categories keep theirs in the settings";
}

// Runs every test above once for each engine.
INSTANTIATE_DB_TEST(DistrictWindow);
