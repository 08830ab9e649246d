// Stored templates on both engines: the list of a group, new, rename, delete, loading and
// saving the template bytes, and the default templates of a new database.
#include "DbTest.h"
#include "core/Company.h"
#include "core/Operator.h"
#include "data/Errors.h"
#include "reports/DefaultTemplates.h"
#include "reports/Rep.h"

namespace {

class ReportTemplates : public DbTest {
protected:
    // Clearing the table makes new ids start from a known state and keeps each group's list empty
    // at first.
    void SetUp() override
    {
        DbTest::SetUp();
        // start from an empty template table whatever the database was created with
        Db().ExecSql(QStringLiteral("delete from report"));
    }
    void TearDown() override
    {
        // Clears the preview hook so a lambda that captures a test's locals cannot be called after
        // that test ends.
        SetReportPreviewHook({});
        DbTest::TearDown();
    }
    // Opens the group's template list and returns the titles in the list's own order.
    QStringList Titles(int group)
    {
        TRepSet set;
        set.OpenGroup(group);
        QStringList out;
        for (int r = 0; r < set.RecordCount(); ++r)
            out << set.DataSet()->ValueAt(r, set.TitleField->Index()).toString();
        return out;
    }
    // Returns empty bytes when no row has the id.
    QByteArray StoredBytes(int id)
    {
        TQueryRows q = Db().Select(QStringLiteral("select Fr3File from report where Id=:Id"), {{QStringLiteral("Id"), id}});
        return q.next() ? q.value(0).toByteArray() : QByteArray();
    }
};

} // namespace

TEST_P(ReportTemplates, NewTemplateIdsStartAtOneAndFollowTheLargest)
{
    // On an empty table the first id is 1.
    EXPECT_EQ(TRep::NewTemplate(QStringLiteral("第一个"), 1), 1);
    Db().ExecSql(QStringLiteral("insert into report(Id,GrpId,Title)values(41,2,'别的组')"));
    // The new id is the largest id in the whole table plus one, whatever its group: row 41 belongs
    // to group 2, yet the next id in group 1 is 42.
    EXPECT_EQ(TRep::NewTemplate(QStringLiteral("第二个"), 1), 42);
    EXPECT_EQ(Db().Scalar(QStringLiteral("select GrpId from report where Id=42")).toInt(), 1);
    EXPECT_EQ(Db().Scalar(QStringLiteral("select Title from report where Id=42")).toString(), QStringLiteral("第二个"));
    // NewTemplate must not leave a transaction open.
    EXPECT_FALSE(Db().InTransaction());
}

TEST_P(ReportTemplates, GroupListIsInTitleOrderAndFollowsRenameAndDelete)
{
    const int b = TRep::NewTemplate(QStringLiteral("B 样式"), 5);
    const int a = TRep::NewTemplate(QStringLiteral("A 样式"), 5);
    TRep::NewTemplate(QStringLiteral("其他组"), 6);
    // The list holds only group 5 and is sorted by title, not by id or insertion order.
    EXPECT_EQ(Titles(5), (QStringList{QStringLiteral("A 样式"), QStringLiteral("B 样式")}));
    TRepSet set;
    set.OpenGroup(5);
    EXPECT_EQ(set.DataSet()->ValueAt(0, set.IdField->Index()).toInt(), a);
    // The id column is hidden, and the title column carries a label.
    EXPECT_FALSE(set.IdField->Visible);
    EXPECT_EQ(set.TitleField->DisplayLabel, QStringLiteral("标题"));

    TRep::RenameTemplate(b, QStringLiteral("0 样式"));
    // After the rename the title starting with 0 sorts before the one starting with A.
    EXPECT_EQ(Titles(5), (QStringList{QStringLiteral("0 样式"), QStringLiteral("A 样式")}));
    TRep::DeleteTemplate(a);
    EXPECT_EQ(Titles(5), (QStringList{QStringLiteral("0 样式")}));
    // A group with no templates gives an empty list, not an error.
    EXPECT_TRUE(Titles(99).isEmpty());
}

TEST_P(ReportTemplates, SaveWritesTheBlobAndLoadReadsItBack)
{
    const int id = TRep::NewTemplate(QStringLiteral("进货单"), 1);
    TRep job;
    // A new row has no blob yet, so it loads as an empty report, and the job remembers the id.
    job.LoadTemplate(id); // a new template is empty
    EXPECT_TRUE(job.Report().IsEmpty());
    EXPECT_EQ(job.TemplateId(), id);

    job.Report() = DefaultTemplate(1);
    // The id is already set, so the save updates that row; the row count stays 1.
    job.SaveTemplate(); // update of the existing row
    EXPECT_EQ(StoredBytes(id), DefaultTemplate(1).ToBytes());
    EXPECT_EQ(Db().Scalar(QStringLiteral("select count(*) from report")).toInt(), 1);

    TRep other;
    other.LoadTemplate(id);
    EXPECT_EQ(other.Report().ToBytes(), DefaultTemplate(1).ToBytes());

    // a template deleted meanwhile is inserted again under its id
    TRep::DeleteTemplate(id);
    // Saving after the row was deleted inserts it again under the same id, not under a new one.
    job.SaveTemplate();
    EXPECT_EQ(StoredBytes(id), DefaultTemplate(1).ToBytes());
}

TEST_P(ReportTemplates, UnreadableTemplateIsReportedNotLoaded)
{
    const int id = TRep::NewTemplate(QStringLiteral("旧样式"), 1);
    // The blob is bound as a separate byte parameter, apart from the Id.
    Db().Execute(QStringLiteral("update report set Fr3File=:Fr3File where Id=:Id"), {{QStringLiteral("Id"), id}},
                 {{QStringLiteral("Fr3File"), QByteArray("<?xml version=\"1.0\"?><Report/>")}});
    TRep job;
    job.Report() = DefaultTemplate(2);
    // The XML blob is refused. The previous report is cleared instead of being kept or half
    // loaded, while the id is still taken.
    EXPECT_THROW(job.LoadTemplate(id), EqdError);
    EXPECT_TRUE(job.Report().IsEmpty()); // cleared, not half-loaded
    EXPECT_EQ(job.TemplateId(), id);
}

TEST_P(ReportTemplates, PreviewLoadsThenCallsTheWindow)
{
    const int id = TRep::NewTemplate(QStringLiteral("默认"), 26);
    TRep store;
    store.LoadTemplate(id);
    // The default template is saved under the new id so Preview has bytes to load.
    store.Report() = DefaultTemplate(26);
    store.SaveTemplate();

    int seenId = -1;
    QByteArray seenBytes;
    // The hook stands in for the preview window and records what it receives.
    SetReportPreviewHook([&](TRep& j) {
        seenId = j.TemplateId();
        seenBytes = j.Report().ToBytes();
    });
    TRep preview;
    // Preview loads the template by id first and then calls the window with the loaded job.
    preview.Preview(id);
    EXPECT_EQ(seenId, id);
    EXPECT_EQ(seenBytes, DefaultTemplate(26).ToBytes());
}

TEST_P(ReportTemplates, DesignWithoutDesignerSaysSoAndOpensNothing)
{
    ASSERT_FALSE(HasReportDesigner());
    const int id = TRep::NewTemplate(QStringLiteral("默认"), 1);
    TRep job;
    // Without a designer, Design only shows a single info prompt and opens nothing.
    job.Design(id);
    ASSERT_EQ(prompter.All.size(), 1);
    EXPECT_EQ(prompter.All[0].Kind, QStringLiteral("info"));
    EXPECT_TRUE(prompter.All[0].Text.contains(QStringLiteral("报表设计器尚未完成")));
}

TEST_P(ReportTemplates, ProjectJobCarriesCompanyAndOperator)
{
    Company().CompanyName = QStringLiteral("岚舟商贸有限公司");
    Company().Tel = QStringLiteral("0571-12345678");
    // An empty fax becomes a single space, like any empty variable.
    Company().Fax.clear();
    Company().Address = QStringLiteral("杭州市文一路1号");
    Company().Zip = QStringLiteral("310000");
    CurrentOperator().LoginId = QStringLiteral("zhang");
    // The job fills its variables from Company and CurrentOperator when it is built, in the fixed
    // order checked below.
    TProjRep job;
    EXPECT_EQ(job.VariableNames(), (QStringList{QStringLiteral("u_Company"), QStringLiteral("u_Tel"), QStringLiteral("u_Fax"),
                                                QStringLiteral("u_Address"), QStringLiteral("u_Zip"), QStringLiteral("u_Operator")}));
    EXPECT_EQ(job.VariableValues(), (QStringList{QStringLiteral("岚舟商贸有限公司"), QStringLiteral("0571-12345678"), QStringLiteral(" "),
                                                 QStringLiteral("杭州市文一路1号"), QStringLiteral("310000"), QStringLiteral("zhang")}));
}

TEST_P(ReportTemplates, DefaultTemplatesForEveryGroupOnce)
{
    // Group 2 already has a template of its own, so it must not receive a default.
    Db().ExecSql(QStringLiteral("insert into report(Id,GrpId,Title)values(1,2,'自己的销货单')"));
    CreateDefaultTemplates(Db());
    for (const TReportGroupInfo& g : ReportGroups()) {
        const QStringList titles = Titles(g.Group);
        ASSERT_EQ(titles.size(), 1) << g.Group;
        if (g.Group == 2) {
            EXPECT_EQ(titles[0], QStringLiteral("自己的销货单")); // a group with a template keeps it
            continue;
        }
        EXPECT_EQ(titles[0], g.Title);
        TRepSet set;
        set.OpenGroup(g.Group);
        TRep job;
        job.LoadTemplate(set.DataSet()->ValueAt(0, set.IdField->Index()).toInt());
        EXPECT_EQ(job.Report().ToBytes(), DefaultTemplate(g.Group).ToBytes()) << g.Group;
    }
    // A second pass adds nothing, and the table then holds exactly one row per group.
    EXPECT_EQ(AddMissingTemplates(Db()), 0);
    EXPECT_EQ(Db().Scalar(QStringLiteral("select count(*) from report")).toInt(), int(ReportGroups().size()));

    // every group the windows print is there: the bills and the books and lists named by them
    for (int g : {1, 2, 3, 4, 5, 6, 7, 11, 12, 13, 14, 15, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 37, 38, 39, 40,
                  41, 42, 43, 44, 45, 46, 47, 49, 50, 51, 52, 53, 54, 56, 58, 59, 70, 71, 88, 89, 91, 92, 94, 95, 96})
        EXPECT_NE(FindReportGroup(g), nullptr) << g;
}

// Runs every test in this fixture on each database engine.
INSTANTIATE_DB_TEST(ReportTemplates);
