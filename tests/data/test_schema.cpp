// The schema: the same tables, columns and fixed rows on both engines; enforced references.
#include "DbTest.h"

#include "data/Errors.h"
#include "data/Helpers.h"
#include "data/RecordSet.h"
#include "data/Schema.h"

#include <QFileInfo>
#include <QTemporaryDir>

// Fixture with no members of its own; TEST_P runs each test once for every engine that
// INSTANTIATE_DB_TEST supplies, and Db(), SharedSet(), IsPg() and prompter come from DbTest.
class SchemaTest : public DbTest {};

TEST_P(SchemaTest, EveryTableAndColumnExists)
{
    // An empty list from CheckSchema means no table or column is reported missing; the stored
    // version must also equal kSchemaVersion, so CheckDatabaseVersion then returns without
    // throwing.
    EXPECT_EQ(CheckSchema(Db()), QStringList());
    EXPECT_EQ(DatabaseVersion(Db()), kSchemaVersion);
    EXPECT_NO_THROW(CheckDatabaseVersion(Db()));
}

TEST_P(SchemaTest, FixedRows)
{
    struct Case {
        const char* sql;
        const char* expected;
    };
    // Each query joins a row's columns with ':' into one text column, and the rows are then joined
    // with '|'. For example, buytype rows (1, name, 1) and (2, name, -1) become
    // "1:name:1|2:name:-1", so the second type carries sign -1.
    const Case cases[] = {
        {"select Id || ':' || Name || ':' || Sign from buytype order by Id", "1:进货:1|2:退货:-1"},
        {"select Id || ':' || Sign from saletype order by Id", "1:1|2:-1"},
        {"select Id || ':' || Name from costing order by Id", "0:加权平均法|1:移动加权平均法|2:先进先出法|3:后进先出法"},
        {"select LoginId from operator", "sa"},
        {"select count(*) from Company", "1"},
        {"select count(*) from [backup]", "1"},
    };
    for (const Case& c : cases) {
        // The same shared set is reused for every case; each Open replaces the previous query's
        // rows.
        SharedSet().Open(QString::fromUtf8(c.sql));
        // Field 0 is the only column selected; streaming c.sql names the case that failed.
        EXPECT_EQ(SharedSet().JoinValues(SharedSet().DataSet()->Field(0), QStringLiteral("|")), QString::fromUtf8(c.expected)) << c.sql;
    }
}

TEST_P(SchemaTest, DeletingGoodsUsedOnABillLineIsRefused)
{
    // Goods 1 is referenced by a bill line and goods 2 by nothing, so only the first delete is
    // blocked.
    Db().ExecSql(QStringLiteral("insert into ware (Id, Name) values (1, '螺丝')"));
    Db().ExecSql(QStringLiteral("insert into ware (Id, Name) values (2, '螺母')"));
    Db().ExecSql(QStringLiteral("insert into buy (Id, Code) values (1, 'CG13090001')"));
    Db().ExecSql(QStringLiteral("insert into buydl (dlId, MastId, WareId, Qty) values (1, 1, 1, 5)"));

    // ExecDelete reports a blocked delete by returning false and showing exactly one message
    // through the prompter, not by throwing.
    EXPECT_FALSE(ExecDelete(QStringLiteral("delete from ware where Id=:Id"), QStringLiteral("Id"), 1));
    ASSERT_EQ(prompter.All.size(), 1);
    // The message is fixed explanatory text followed by the database's own error text, and it ends
    // with a tab.
    EXPECT_TRUE(prompter.Last().startsWith(QStringLiteral("\r\n为了数据的完整性,现在不能删除该记录.\r\n因为至少有一个表已经关联到该记录,"
                                                          "除非先删除关联表中的记录.\r\n如果是清除演示数据,请选择菜单里相应的功能来操作. "
                                                          "以下是原文描述:\r\n\r\n")));
    EXPECT_TRUE(prompter.Last().endsWith(u'\t'));
    EXPECT_EQ(Db().Scalar(QStringLiteral("select count(*) from ware where Id=1")).toInt(), 1);

    // An unused item goes; a missing one counts as not deleted.
    EXPECT_TRUE(ExecDelete(QStringLiteral("delete from ware where Id=:Id"), QStringLiteral("Id"), 2));
    // The second delete of id 2 affects no row, so it returns false without showing anything; the
    // message count stays at 1.
    EXPECT_FALSE(ExecDelete(QStringLiteral("delete from ware where Id=:Id"), QStringLiteral("Id"), 2));
    EXPECT_EQ(prompter.All.size(), 1);
}

TEST_P(SchemaTest, BillReferencesAreEnforced)
{
    // Lines need their header, headers need their master data.
    EXPECT_THROW(Db().ExecSql(QStringLiteral("insert into buydl (dlId, MastId) values (1, 99)")), EDatabaseError);
    EXPECT_THROW(Db().ExecSql(QStringLiteral("insert into sale (Id, ClientId) values (1, 99)")), EDatabaseError);
    EXPECT_THROW(Db().ExecSql(QStringLiteral("insert into receipt (Id, BankId) values (1, 99)")), EDatabaseError);
    // Deleting a header with lines is refused; lines go first.
    Db().ExecSql(QStringLiteral("insert into buy (Id) values (1)"));
    Db().ExecSql(QStringLiteral("insert into buydl (dlId, MastId) values (1, 1)"));
    // The header cannot go while a line points at it; once the lines are gone, the delete reports
    // 1 affected row.
    EXPECT_THROW(Db().ExecSql(QStringLiteral("delete from buy where Id=1")), EDatabaseError);
    Db().ExecSql(QStringLiteral("delete from buydl where MastId=1"));
    EXPECT_EQ(Db().ExecSql(QStringLiteral("delete from buy where Id=1")), 1);
    // Categories are rebuilt as whole trees: goods may point at a category id not present.
    EXPECT_NO_THROW(Db().ExecSql(QStringLiteral("insert into ware (Id, ClassId) values (5, 77)")));
}

TEST_P(SchemaTest, TextWidthsAreDeclared)
{
    // SchemaTable gives null for an unknown name, so it is asserted before being dereferenced.
    const TTableDef* ware = SchemaTable(QStringLiteral("ware"));
    ASSERT_NE(ware, nullptr);
    EXPECT_EQ(ware->Column(QStringLiteral("PartNo"))->Width, 200);
    EXPECT_EQ(ware->Column(QStringLiteral("Code"))->Width, 30);
    // The server database refuses text longer than the column instead of cutting it.
    const QString tooLong(31, u'码');
    if (IsPg()) {
        EXPECT_THROW(Db().ExecSql(QStringLiteral("insert into ware (Id, Code) values (1, :C)"), {{QStringLiteral("C"), tooLong}}), EDatabaseError);
    }
}

INSTANTIATE_DB_TEST(SchemaTest);

TEST(SchemaFile, DefaultDatabaseIsCreatedOnceWithTheWholeSchema)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("qdjxc32.db"));
    // The first call creates the file and returns true; the second finds it and returns false. The
    // file then passes CheckSchema.
    EXPECT_TRUE(EnsureDatabaseFile(path));
    EXPECT_FALSE(EnsureDatabaseFile(path));
    TDatabase db;
    db.Open(QStringLiteral("Provider=SQLite;Data Source=%1;").arg(path));
    EXPECT_EQ(CheckSchema(db), QStringList());
}

TEST(SchemaFile, UnwritablePlaceLeavesNoHalfMadeFile)
{
    // The missing directory makes EnsureDatabaseFile throw, and nothing is left at that path.
    EXPECT_THROW(EnsureDatabaseFile(QStringLiteral("/nonexistent/dir/qdjxc32.db")), EDatabaseError);
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/nonexistent/dir/qdjxc32.db")));
}

TEST(SchemaFile, NewerDatabaseIsRefused)
{
    TTestDatabase t(TDbEngine::SQLite);
    // One version past what this program knows must be refused; the FAIL catches a silent return.
    t.Db().ExecSql(QStringLiteral("update dbversion set Version=%1").arg(kSchemaVersion + 1));
    try {
        CheckDatabaseVersion(t.Db());
        FAIL() << "a newer database was accepted";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("新版程序"))) << e.Message().toStdString();
    }
}

TEST(SchemaFile, MissingTablesAndColumnsAreReported)
{
    // Only a partial ware table exists, so CheckSchema reports whole tables that are absent and
    // missing columns of present tables as separate messages, without listing ware as absent.
    TTestDatabase t(TDbEngine::SQLite, false);
    t.Db().Execute(QStringLiteral("create table ware (Id integer primary key, Name varchar(30))"));
    const QStringList problems = CheckSchema(t.Db());
    EXPECT_TRUE(problems.contains(QStringLiteral("表 buy 不存在")));
    EXPECT_TRUE(problems.contains(QStringLiteral("表 ware 缺少字段 PartNo")));
    EXPECT_FALSE(problems.contains(QStringLiteral("表 ware 不存在")));
    EXPECT_THROW(CheckDatabaseVersion(t.Db()), EDatabaseError);
}

TEST(SchemaDdl, BothEnginesDescribeTheSameTables)
{
    // filter keeps the statements containing "CREATE TABLE"; each engine must yield one for each
    // entry of SchemaTables().
    const QStringList lite = SchemaDdl(TDbEngine::SQLite).filter(QStringLiteral("CREATE TABLE"));
    const QStringList pg = SchemaDdl(TDbEngine::PostgreSQL).filter(QStringLiteral("CREATE TABLE"));
    EXPECT_EQ(lite.size(), int(SchemaTables().size()));
    EXPECT_EQ(pg.size(), lite.size());
}
