// Upgrade scripts (table upgrade, RunScript) and this program's own schema steps.
#include "DbTest.h"

#include "data/Errors.h"
#include "data/Schema.h"
#include "data/SchemaUpgrade.h"
#include "data/Upgrade.h"
#include "inventory/CostCalc.h"
#include "reports/DefaultTemplates.h"

#include <QDir>
#include <QSqlRecord>
#include <QTemporaryDir>

// Fixture for RunScript and TUpgradeSet on each engine; dir is a fresh temporary folder passed as
// the program directory that file placeholders and the old-file check use.
class UpgradeScriptTest : public DbTest {
protected:
    int Sizes() { return Db().Scalar(QStringLiteral("select count(*) from sizes")).toInt(); }
    QTemporaryDir dir;
};

TEST_P(UpgradeScriptTest, ScriptsRunWholeOrNotAtAll)
{
    const QString a = QStringLiteral("insert into sizes(Id, Name) values (1, 'A')");
    const QString b = QStringLiteral("insert into sizes(Id, Name) values (2, 'B')");
    // One script run: the queued answers feed each cnf: prompt in order; ok is RunScript's result,
    // rows is the expected count in sizes afterwards.
    struct Case {
        const char* name;
        QString script;
        QList<bool> answers;
        bool ok;
        int rows;
        QString shown; // start of the last text shown ("" = nothing shown)
    };
    // Start of the message shown when a statement fails.
    const QString failed = QStringLiteral("\r\n对不起! 数据库升级失败.详细如下:\r\n");
    // The first line of a script is its source line and is never executed, so "only the source
    // line" succeeds with no rows. A "// " line at column 0 is skipped, but an indented one is
    // sent as SQL and fails. Any failure, or false given to cnf:, rolls back statements already
    // run, which leaves 0 rows. msg: shows text and continues. A blank script fails with its own
    // message.
    const Case cases[] = {
        {"empty", QStringLiteral("  \n \n"), {}, false, 0, QStringLiteral("升级文件为空白")},
        {"only the source line", QStringLiteral("v2.0"), {}, true, 0, {}},
        {"two statements", QStringLiteral("v2.0\r\n") + a + QStringLiteral("\r\n\r\n") + b + QStringLiteral("\r\n"), {}, true, 2, {}},
        {"comments and blanks", QStringLiteral("v2.0\n// ") + b + QStringLiteral("\n   \n") + a, {}, true, 1, {}},
        {"indented comment is SQL", QStringLiteral("v2.0\n") + a + QStringLiteral("\n  // not a comment"), {}, false, 0, failed},
        {"failing statement", QStringLiteral("v2.0\n") + a + QStringLiteral("\ninsert into nosuchtable values (1)\n") + b, {}, false, 0, failed},
        {"message", QStringLiteral("v2.0\n") + a + QStringLiteral("\nmsg:已复制尺码"), {}, true, 1, QStringLiteral("\r\n已复制尺码")},
        {"confirmed", QStringLiteral("v2.0\n") + a + QStringLiteral("\ncnf:继续吗?\n") + b, {true}, true, 2, QStringLiteral("\r\n继续吗?")},
        {"cancelled", QStringLiteral("v2.0\n") + a + QStringLiteral("\ncnf:继续吗?\n") + b, {false}, false, 0, QStringLiteral("\r\n继续吗?")},
        {"msg: not at the start is SQL", QStringLiteral("v2.0\ninsert into sizes(Id, Name) values (3, 'msg:x')"), {}, true, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty sizes table, no shown text and an empty answer queue, so
        // nothing left over from an earlier case is consumed.
        Db().Execute(QStringLiteral("delete from sizes"));
        prompter.ClearShown();
        prompter.Answers = QQueue<bool>();
        for (bool ans : c.answers)
            prompter.Answers.enqueue(ans);
        QList<QPair<int, int>> progress;
        // The progress callback gets (n, i); on success, the last call reports i equal to n.
        EXPECT_EQ(RunScript(c.script, [&](int n, int i) { progress.append({n, i}); }, dir.path()), c.ok);
        EXPECT_EQ(Sizes(), c.rows);
        if (c.shown.isEmpty())
            EXPECT_TRUE(prompter.All.isEmpty()) << prompter.Last().toStdString();
        else
            EXPECT_TRUE(prompter.Last().startsWith(c.shown)) << prompter.Last().toStdString();
        if (c.ok) {
            ASSERT_FALSE(progress.isEmpty());
            EXPECT_EQ(progress.last().first, progress.last().second);
        }
        // Whatever the outcome, RunScript leaves no transaction open.
        EXPECT_FALSE(Db().InTransaction());
    }
}

TEST_P(UpgradeScriptTest, FailureShowsTheStatement)
{
    // An empty callback is accepted.
    EXPECT_FALSE(RunScript(QStringLiteral("v2.0\ninsert into nosuchtable values (1)"), {}, dir.path()));
    ASSERT_EQ(prompter.All.size(), 1);
    // The failing statement's own text is appended to the failure message.
    EXPECT_TRUE(prompter.Last().endsWith(QStringLiteral("\r\n附当时语句是:insert into nosuchtable values (1)"))) << prompter.Last().toStdString();
}

TEST_P(UpgradeScriptTest, PlaceholdersInAnyCase)
{
    // %DIR, %Mdb and %dir are replaced in any letter case. The dir placeholder becomes the native
    // path of dir. The mdb placeholder becomes the source line "old", which is joined to that path
    // on SQLite and left bare on PostgreSQL.
    ASSERT_TRUE(RunScript(QStringLiteral("old\ninsert into upgrade(Id, Version, SqlText) values (9, 'x', '%DIR|%Mdb|%dir')"), {}, dir.path()));
    const QString d = QDir::toNativeSeparators(dir.path());
    const QString mdb = IsPg() ? QStringLiteral("old") : d + QDir::separator() + QStringLiteral("old");
    EXPECT_EQ(Db().Scalar(QStringLiteral("select SqlText from upgrade where Id=9")).toString(), d + u'|' + mdb + u'|' + d);
}

TEST_P(UpgradeScriptTest, MissingOldFileIsNamed)
{
    // The source line names a file that is not in dir, so RunScript fails before running any
    // statement. The message gives the full native path, and sizes stays empty.
    EXPECT_FALSE(RunScript(QStringLiteral("qdjxc32.mdb\ninsert into sizes(Id, Name) values (1, 'A')"), {}, dir.path()));
    EXPECT_EQ(prompter.Last(), QStringLiteral("旧版数据库文件不存在:") + QDir::toNativeSeparators(dir.filePath(QStringLiteral("qdjxc32.mdb"))));
    EXPECT_EQ(Sizes(), 0);
}

TEST_P(UpgradeScriptTest, OldFileBesideTheProgramIsAttached)
{
    // ATTACH exists only on SQLite, so the test is skipped on PostgreSQL.
    if (IsPg())
        GTEST_SKIP() << "ATTACH is the file database's way to reach another file";
    {
        TDatabase old;
        // The old database is closed when old leaves this block, before the script attaches its
        // file.
        old.Create(QStringLiteral("Provider=SQLite;Data Source=%1;").arg(dir.filePath(QStringLiteral("old.db"))));
        old.Execute(QStringLiteral("create table oldsizes (Id integer, Name text)"));
        old.Execute(QStringLiteral("insert into oldsizes values (1, 'S'), (2, 'M'), (3, 'L')"));
    }
    auto attached = [&] {
        QStringList names;
        TQueryRows q = Db().Select(QStringLiteral("pragma database_list"));
        while (q.next())
            names << q.value(1).toString();
        return names;
    };
    // %mdb expands to dir/old.db, which the script attaches as schema old and copies three rows
    // from.
    const QString copy = QStringLiteral("old.db\nATTACH DATABASE '%mdb' AS old\ninsert into sizes(Id, Name) select Id, Name from old.oldsizes\n");
    ASSERT_TRUE(RunScript(copy + QStringLiteral("DETACH DATABASE old"), {}, dir.path())) << prompter.Last().toStdString();
    EXPECT_EQ(Sizes(), 3);
    EXPECT_EQ(attached(), QStringList{QStringLiteral("main")});

    // A failure after the attach rolls back and detaches too.
    Db().Execute(QStringLiteral("delete from sizes"));
    // The failing last statement rolls back the copied rows and still detaches old.
    EXPECT_FALSE(RunScript(copy + QStringLiteral("insert into nosuchtable values (1)"), {}, dir.path()));
    EXPECT_EQ(Sizes(), 0);
    EXPECT_EQ(attached(), QStringList{QStringLiteral("main")});
}

TEST_P(UpgradeScriptTest, ScriptEditorRowsAreWrittenOnStore)
{
    // TUpgradeSet keeps its edits in memory until Store; Load returns the number of upgrade rows
    // read, 0 on an empty table.
    TUpgradeSet set;
    EXPECT_EQ(set.Load(), 0);
    // AppendVersion makes the new row current; SetCurrentScript, RenameCurrent and DeleteCurrent
    // act on the current row.
    set.AppendVersion(QStringLiteral("3.0"));
    set.SetCurrentScript(QStringLiteral("v3\ninsert into sizes(Id, Name) values (1, 'A')"));
    set.AppendVersion(QStringLiteral("2.0"));
    set.RenameCurrent(QStringLiteral("2.1"));
    set.AppendVersion(QStringLiteral("临时"));
    set.DeleteCurrent(); // never stored, never written
    EXPECT_EQ(set.Versions(), (QStringList{QStringLiteral("3.0"), QStringLiteral("2.1")}));
    // Nothing reaches the upgrade table before Store.
    EXPECT_EQ(Db().Scalar(QStringLiteral("select count(*) from upgrade")).toInt(), 0);
    set.Store();

    TUpgradeSet again;
    // Reloading gives back both stored rows, in the order they were appended.
    ASSERT_EQ(again.Load(), 2);
    EXPECT_EQ(again.Versions(), (QStringList{QStringLiteral("3.0"), QStringLiteral("2.1")}));
    ASSERT_TRUE(again.LocateVersion(QStringLiteral("3.0")));
    EXPECT_EQ(again.SqlTextFld->AsString(), QStringLiteral("v3\ninsert into sizes(Id, Name) values (1, 'A')"));
    // The first version appended was stored with Id 1.
    EXPECT_EQ(again.IdFld->AsInteger(), 1);
    // A stored row deleted and another edited are both written by the next Store, which leaves one
    // row holding the new script.
    again.DeleteCurrent();
    ASSERT_TRUE(again.LocateVersion(QStringLiteral("2.1")));
    again.SetCurrentScript(QStringLiteral("v2"));
    again.Store();
    EXPECT_EQ(Db().Scalar(QStringLiteral("select count(*) from upgrade")).toInt(), 1);
    EXPECT_EQ(Db().Scalar(QStringLiteral("select SqlText from upgrade where Version='2.1'")).toString(), QStringLiteral("v2"));
}

INSTANTIATE_DB_TEST(UpgradeScriptTest);

// This program's schema steps, shown with a step that a later version could bring.
class SchemaUpgradeTest : public DbTest {
protected:
    void SetUp() override
    {
        // Stop if the base setup already failed fatally; otherwise add three goods whose rows each
        // upgrade step must keep.
        DbTest::SetUp();
        if (HasFatalFailure())
            return;
        for (int i = 1; i <= 3; ++i)
            Db().Execute(QStringLiteral("insert into ware(Id, Code, Name, CostId) values (%1, 'W%1', '货品%1', 0)").arg(i));
    }
    // Version kSchemaVersion -> kSchemaVersion + 1: a new column filled from the old ones.
    TSchemaStep AddColumn(bool fail = false) const
    {
        // The step goes from kSchemaVersion and fills Extra with Id*2 (2+4+6 = 12). With fail set,
        // the third statement throws after the first two have run, so the step must be undone as a
        // whole, including the alter.
        return {kSchemaVersion, QStringLiteral("货品加上字段 Extra"), [fail](TDatabase& db) {
                    db.Execute(QStringLiteral("alter table ware add column Extra integer"));
                    db.Execute(QStringLiteral("update ware set Extra = Id * 2"));
                    if (fail)
                        db.Execute(QStringLiteral("update nosuchtable set x = 1"));
                }};
    }
    // Looks for the Extra column in the table record that Qt's driver reads for ware.
    bool HasExtra() { return Db().Handle().record(QStringLiteral("ware")).indexOf(QStringLiteral("Extra")) >= 0; }
    // The names of a table's indexes, lower case.
    QStringList Indexes(const QString& table)
    {
        QStringList names;
        // Each engine lists its indexes in its own catalog, so the query differs per engine.
        TQueryRows q = Db().Select(IsPg() ? QStringLiteral("select indexname from pg_indexes where tablename='%1'").arg(table)
                                          : QStringLiteral("select name from sqlite_master where type='index' and tbl_name='%1'").arg(table));
        while (q.next())
            names << q.value(0).toString().toLower();
        return names;
    }
};

TEST_P(SchemaUpgradeTest, OlderDatabaseKeepsItsRowsAndGetsTheNewVersion)
{
    const int next = kSchemaVersion + 1;
    QList<QPair<int, int>> progress;
    // One step to the target: progress reports (1,0) before the step and (1,1) after it.
    UpgradeSchema(Db(), [&](int n, int i) { progress.append({n, i}); }, {AddColumn()}, next);
    EXPECT_EQ(DatabaseVersion(Db()), next);
    // The version is updated in place; dbversion still has a single row.
    EXPECT_EQ(Db().Scalar(QStringLiteral("select count(*) from dbversion")).toInt(), 1);
    // 12 is 2+4+6, one Extra value for each of the three goods.
    EXPECT_EQ(Db().Scalar(QStringLiteral("select sum(Extra) from ware")).toInt(), 12);
    EXPECT_EQ(Db().Scalar(QStringLiteral("select Name from ware where Id=3")).toString(), QStringLiteral("货品3"));
    EXPECT_EQ(progress, (QList<QPair<int, int>>{{1, 0}, {1, 1}}));
    // Nothing more to do at the new version.
    UpgradeSchema(Db(), {}, {AddColumn()}, next);
    EXPECT_EQ(DatabaseVersion(Db()), next);
}

TEST_P(SchemaUpgradeTest, FailedStepLeavesTheOldVersion)
{
    try {
        // The failing step throws EDatabaseError whose message names both versions; the old
        // version, the absence of Extra and all three rows show it was rolled back.
        UpgradeSchema(Db(), {}, {AddColumn(true)}, kSchemaVersion + 1);
        FAIL() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("从版本 %1 升级到版本 %2").arg(kSchemaVersion).arg(kSchemaVersion + 1))) << e.Message().toStdString();
    }
    EXPECT_EQ(DatabaseVersion(Db()), kSchemaVersion);
    EXPECT_FALSE(HasExtra());
    EXPECT_EQ(Db().Scalar(QStringLiteral("select count(*) from ware")).toInt(), 3);
}

TEST_P(SchemaUpgradeTest, MissingStepOrNewerDatabaseIsRefused)
{
    // No step leads from kSchemaVersion+1 to +2, so the call throws before applying even the first
    // step: Extra stays absent.
    EXPECT_THROW(UpgradeSchema(Db(), {}, {AddColumn()}, kSchemaVersion + 2), EDatabaseError);
    EXPECT_EQ(DatabaseVersion(Db()), kSchemaVersion);
    EXPECT_FALSE(HasExtra());
    Db().Execute(QStringLiteral("update dbversion set Version=%1").arg(kSchemaVersion + 1));
    // With the defaults, a database newer than this program is refused, and SchemaIsOlder reports
    // it is not older.
    EXPECT_THROW(UpgradeSchema(Db()), EDatabaseError);
    EXPECT_FALSE(SchemaIsOlder(Db(), kSchemaVersion));
}

// Version 1 wrote a transfer template that read header fields the bill does not have (blank
// warehouses and amount) and a ledger template without its period that summed its balances.
TEST_P(SchemaUpgradeTest, VersionOneDefaultsTheFirmNeverChangedAreMended)
{
    // Rebuilds the bytes version 1 stored by textual replacements on today's default. Group 3 gets
    // the old header field names and the old amount field; any other group (25 here) loses its
    // period line and its summed fields.
    auto old = [](int group) {
        QByteArray b = DefaultTemplate(group).ToBytes();
        if (group == 3) {
            b.replace("d0.OutHouseName", "d0.OutName");
            b.replace("d0.InHouseName", "d0.InName");
            b.replace("Sum(d1.Fund)", "d0.WareFund");
        } else {
            b.replace(QStringLiteral("    期间: [BeginDate] 至 [EndDate]").toUtf8(), "");
            b.replace("\"InQty;InFund;CostFund;OutQty;OutFund\"", "\"\"");
        }
        return b;
    };
    // An old transfer template the firm changed further: it no longer equals the version-1 bytes
    // exactly, so the upgrade must keep it.
    QByteArray edited = old(3);
    edited.replace(QStringLiteral("调出仓库").toUtf8(), QStringLiteral("发货仓库").toUtf8());
    struct Row {
        int Id, Group;
        QByteArray Stored, After;
    };
    // Only exact version-1 defaults of groups 3 and 25 become today's defaults; other rows,
    // including bytes that are not a template, stay byte for byte.
    const Row rows[] = {
        {1, 3, old(3), DefaultTemplate(3).ToBytes()},
        {2, 3, edited, edited},                                               // the firm's own: kept
        {3, 25, old(25), DefaultTemplate(25).ToBytes()},
        {4, 1, DefaultTemplate(1).ToBytes(), DefaultTemplate(1).ToBytes()}, // another group: untouched
        {5, 3, QByteArray("not a template"), QByteArray("not a template")},
    };
    // Guards that the replacements really changed the bytes; otherwise every row would match After
    // trivially.
    ASSERT_NE(old(3), DefaultTemplate(3).ToBytes());
    ASSERT_NE(old(25), DefaultTemplate(25).ToBytes());
    for (const Row& r : rows) {
        // Fr3File is bound through the third argument, separate from the scalar parameters.
        Db().Execute(QStringLiteral("insert into report(Id,GrpId,Title,Fr3File)values(:Id,:GrpId,'t',:Fr3File)"),
                     {{QStringLiteral("Id"), r.Id}, {QStringLiteral("GrpId"), r.Group}}, {{QStringLiteral("Fr3File"), r.Stored}});
    }
    // Version 1 makes UpgradeSchema run every step from the first.
    Db().Execute(QStringLiteral("update dbversion set Version=1"));
    ASSERT_TRUE(SchemaIsOlder(Db(), kSchemaVersion));
    UpgradeSchema(Db());
    EXPECT_EQ(DatabaseVersion(Db()), kSchemaVersion);
    for (const Row& r : rows)
        EXPECT_EQ(Db().Scalar(QStringLiteral("select Fr3File from report where Id=%1").arg(r.Id)).toByteArray(), r.After) << r.Id;
    EXPECT_EQ(Db().Scalar(QStringLiteral("select count(*) from ware")).toInt(), 3);
}

// A database of version 2 with carried layers: after the upgrade the layers are
// those it had, and one carry point's warehouse and goods are found through one index.
TEST_P(SchemaUpgradeTest, SecondVersionGetsTheCarriedLayersIndex)
{
    // Sorted lower-case names of carrystock's indexes, so comparisons ignore engine case.
    auto indexes = [&] {
        QStringList names;
        TQueryRows q = Db().Select(IsPg() ? QStringLiteral("select indexname from pg_indexes where tablename='carrystock'")
                                          : QStringLiteral("select name from sqlite_master where type='index' and tbl_name='carrystock'"));
        while (q.next())
            names << q.value(0).toString().toLower();
        names.sort();
        return names;
    };
    // IndexName derives the index name from the table and its column list.
    const QString wide = IndexName(QStringLiteral("carrystock"), QStringLiteral("MastId,HouseId,WareId"));
    const QString narrow = IndexName(QStringLiteral("carrystock"), QStringLiteral("MastId,HouseId"));
    // Back to what version 2 had.
    Db().Execute(QStringLiteral("drop index ") + wide);
    Db().Execute(IndexSql(QStringLiteral("carrystock"), QStringLiteral("MastId,HouseId"), false, Db().Dialect()));
    Db().Execute(QStringLiteral("update dbversion set Version=2"));
    Db().Execute(QStringLiteral("insert into warehouse(Id, Name) values (1, '总库')"));
    Db().Execute(QStringLiteral("insert into carry(Id, EndDate) values (1, '2024-01-31')"));
    // Three layers, one of them with negative quantity and zero price, all of which must read back
    // unchanged.
    Db().Execute(QStringLiteral("insert into carrystock(MastId, HouseId, WareId, Qty, Price, LayerNo) values "
                                "(1, 1, 1, 5, 10, 1), (1, 1, 1, 2, 12, 2), (1, 1, 3, -1, 0, 3)"));
    ASSERT_TRUE(SchemaIsOlder(Db(), kSchemaVersion));

    UpgradeSchema(Db());
    EXPECT_EQ(DatabaseVersion(Db()), kSchemaVersion);
    EXPECT_TRUE(indexes().contains(wide)) << indexes().join(u' ').toStdString();
    EXPECT_FALSE(indexes().contains(narrow));
    QStringList rows;
    TQueryRows q = Db().Select(QStringLiteral("select WareId, Qty, Price from carrystock where MastId=1 and HouseId=1 order by LayerNo"));
    while (q.next())
        rows << QStringLiteral("%1:%2@%3").arg(q.value(0).toInt()).arg(q.value(1).toDouble()).arg(q.value(2).toDouble());
    EXPECT_EQ(rows, (QStringList{QStringLiteral("1:5@10"), QStringLiteral("1:2@12"), QStringLiteral("3:-1@0")}));
}

// A database of version 3 with sales lines: they stay as they were, and on the server their
// table leaves half of each page free for the costs carrying forward writes.
TEST_P(SchemaUpgradeTest, ThirdVersionKeepsItsSalesLinesWithRoomForTheirCosts)
{
    // On PostgreSQL, saledl's reloptions as comma-separated text; on SQLite, empty, since nothing
    // is checked there.
    auto fillFactor = [&] {
        return IsPg() ? Db().Scalar(QStringLiteral("select array_to_string(reloptions, ',') from pg_class where relname='saledl'")).toString()
                      : QString();
    };
    if (IsPg()) {
        // A new database has the setting already; reset removes it so the step from version 3 must
        // set it again.
        ASSERT_EQ(fillFactor(), QStringLiteral("fillfactor=%1").arg(kSaleLineFillFactor)) << "a new database has it from the start";
        Db().Execute(QStringLiteral("alter table saledl reset (fillfactor)"));
    }
    Db().Execute(QStringLiteral("update dbversion set Version=3"));
    Db().Execute(QStringLiteral("insert into sale(Id, Code, BizDate) values (1, 'XS24010001', '2024-01-05'), (2, 'XS24010002', '2024-01-06')"));
    // 40 lines: MastId alternates 2 and 1 (1 + i%2), WareId cycles 1..3, Qty is i and Fund is
    // i*2.5. Cost is null when i is a multiple of 4, which gives 10 nulls and count(Cost) 30.
    for (int i = 1; i <= 40; ++i)
        Db().Execute(QStringLiteral("insert into saledl(dlId, MastId, WareId, Qty, Price, Fund, Cost) values (%1, %2, %3, %1, 2.5, %1 * 2.5, %4)")
                         .arg(i)
                         .arg(1 + i % 2)
                         .arg(1 + i % 3)
                         .arg(i % 4 ? QString::number(i) : QStringLiteral("null")));
    // Six aggregates catch any line that is changed, lost or duplicated without comparing the rows
    // one by one.
    const QString digest = QStringLiteral("select count(*), sum(dlId * MastId), sum(WareId * Qty), sum(Fund), sum(Cost), count(Cost) from saledl");
    auto rows = [&] {
        QStringList out;
        TQueryRows q = Db().Select(digest);
        while (q.next())
            for (int c = 0; c < 6; ++c)
                out << q.value(c).toString();
        return out;
    };
    const QStringList before = rows();
    UpgradeSchema(Db());
    EXPECT_EQ(DatabaseVersion(Db()), kSchemaVersion);
    EXPECT_EQ(rows(), before);
    if (IsPg())
        EXPECT_EQ(fillFactor(), QStringLiteral("fillfactor=%1").arg(kSaleLineFillFactor));
}

// A database of version 4 with bills of several partners: after the upgrade each partner's
// bills are indexed by partner and date instead of partner alone, and they are those it had.
TEST_P(SchemaUpgradeTest, FourthVersionIndexesThePartnersBillsByDate)
{
    // kPartnerDateIndex is the new column list; the actual index name is derived from it through
    // IndexName.
    const QString wide = QString::fromLatin1(kPartnerDateIndex);
    Db().Execute(QStringLiteral("insert into client(Id, Name) values (1, '甲'), (2, '乙')"));
    Db().Execute(QStringLiteral("insert into supplier(Id, Name) values (1, '丙'), (2, '丁')"));
    // Fingerprint of partner 2's bills: count, weighted id sum and date range.
    const QString digest = QStringLiteral("select count(*), sum(Id * ClientId), min(BizDate), max(BizDate) from %1 where ClientId=2");
    QStringList before;
    for (const QString& table : PartnerBillTables()) {
        // The check is meaningful only if a new database declares the wide index.
        ASSERT_TRUE(SchemaTable(table)->Indexes.contains(wide)) << table.toStdString() << ": a new database has it from the start";
        // Back to what version 4 had.
        Db().Execute(QStringLiteral("drop index ") + IndexName(table, wide));
        Db().Execute(IndexSql(table, QStringLiteral("ClientId"), false, Db().Dialect()));
        // 12 bills per table. ClientId is 2 for odd i. The date is '2024-0M-1D' with M = 1+i%9 and
        // D = i%10; for example, i=9 gives '2024-01-19' and i=12 gives '2024-04-12'.
        for (int i = 1; i <= 12; ++i)
            Db().Execute(QStringLiteral("insert into %1(Id, Code, BizDate, ClientId) values (%2, 'B%2', '2024-0%3-1%4', %5)")
                             .arg(table)
                             .arg(i)
                             .arg(1 + i % 9)
                             .arg(i % 10)
                             .arg(1 + i % 2));
        TQueryRows q = Db().Select(digest.arg(table));
        ASSERT_TRUE(q.next());
        before << QStringLiteral("%1:%2:%3:%4").arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString());
    }
    Db().Execute(QStringLiteral("update dbversion set Version=4"));
    ASSERT_TRUE(SchemaIsOlder(Db(), kSchemaVersion));

    UpgradeSchema(Db());
    EXPECT_EQ(DatabaseVersion(Db()), kSchemaVersion);
    QStringList after;
    for (const QString& table : PartnerBillTables()) {
        const QStringList names = Indexes(table);
        EXPECT_TRUE(names.contains(IndexName(table, wide))) << names.join(u' ').toStdString();
        EXPECT_FALSE(names.contains(IndexName(table, QStringLiteral("ClientId")))) << names.join(u' ').toStdString();
        TQueryRows q = Db().Select(digest.arg(table));
        ASSERT_TRUE(q.next());
        after << QStringLiteral("%1:%2:%3:%4").arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString());
    }
    // Rebuilding the indexes must not touch the bills themselves.
    EXPECT_EQ(after, before);
    // A step that meets the new index already (a database upgraded by hand) makes it once.
    Db().Execute(QStringLiteral("update dbversion set Version=4"));
    // Running step 4 again where the wide index already exists leaves exactly one copy in each
    // table.
    UpgradeSchema(Db());
    for (const QString& table : PartnerBillTables())
        EXPECT_EQ(Indexes(table).count(IndexName(table, wide)), 1) << table.toStdString();
}

// A database of version 5 with a carry point: the point keeps its date, and the columns for
// the first bill keys after a point come empty.
TEST_P(SchemaUpgradeTest, FifthVersionCarryPointsGetEmptyFirstBillKeys)
{
    // Dropping the CarryFirstBillColumns mimics version 5, which CheckSchema then reports as
    // incomplete.
    for (const QString& column : CarryFirstBillColumns())
        Db().Execute(QStringLiteral("alter table carry drop column %1").arg(column));
    Db().Execute(QStringLiteral("update dbversion set Version=5"));
    Db().Execute(QStringLiteral("insert into carry(Id, EndDate) values (1, '2024-01-31')"));
    ASSERT_FALSE(CheckSchema(Db()).isEmpty());

    UpgradeSchema(Db());
    EXPECT_EQ(DatabaseVersion(Db()), kSchemaVersion);
    EXPECT_TRUE(CheckSchema(Db()).isEmpty()) << CheckSchema(Db()).join(u' ').toStdString();
    // VariantToDateTime turns whatever each engine returns for EndDate into a value whose date can
    // be compared.
    EXPECT_EQ(VariantToDateTime(Db().Scalar(QStringLiteral("select EndDate from carry where Id=1"))).date(), QDate(2024, 1, 31));
    for (const QString& column : CarryFirstBillColumns())
        EXPECT_TRUE(Db().Scalar(QStringLiteral("select %1 from carry where Id=1").arg(column)).isNull()) << column.toStdString();
}

// A database of version 6: its stock lines get their bill's warehouse, date and type, and the
// goods index over them replaces the one over the bill key; the shortage check reads them.
TEST_P(SchemaUpgradeTest, SixthVersionLinesGetTheirBillsWarehouseDateAndType)
{
    // A line table and its bill table; LineColumns[i] must equal BillColumns[i] after the upgrade.
    struct Copy {
        QString Lines, Bills;
        QStringList LineColumns, BillColumns;
    };
    const QList<Copy> copies{
        {QStringLiteral("saledl"), QStringLiteral("sale"), {"dlHouseId", "dlBizDate", "dlTypeId"}, {"HouseId", "BizDate", "TypeId"}},
        {QStringLiteral("buydl"), QStringLiteral("buy"), {"dlHouseId", "dlBizDate", "dlTypeId"}, {"HouseId", "BizDate", "TypeId"}},
        {QStringLiteral("movedl"), QStringLiteral("move"), {"dlOutId", "dlInId", "dlBizDate"}, {"OutId", "InId", "BizDate"}},
        {QStringLiteral("regulatedl"), QStringLiteral("regulate"), {"dlHouseId", "dlBizDate"}, {"HouseId", "BizDate"}},
    };
    // The goods index version 6 had on each line table.
    const QString old = QStringLiteral("WareId,MastId,Qty");
    // Back to what version 6 had.
    for (const Copy& c : copies) {
        // Drop each declared index beginning with "WareId," and the copied columns, then recreate
        // the old index.
        for (const QString& columns : SchemaTable(c.Lines)->Indexes)
            if (columns.startsWith(QStringLiteral("WareId,")))
                Db().Execute(QStringLiteral("drop index ") + IndexName(c.Lines, columns));
        for (const QString& column : c.LineColumns)
            Db().Execute(QStringLiteral("alter table %1 drop column %2").arg(c.Lines, column));
        Db().Execute(IndexSql(c.Lines, old, false, Db().Dialect()));
    }
    Db().Execute(QStringLiteral("update dbversion set Version=6"));
    ASSERT_FALSE(CheckSchema(Db()).isEmpty());
    // Warehouse 2 holds the stock; warehouse 1 only receives the move.
    Db().Execute(QStringLiteral("insert into warehouse(Id, Name) values (1, '总库'), (2, '门店')"));
    Db().Execute(QStringLiteral("insert into client(Id, Name) values (1, '甲')"));
    Db().Execute(QStringLiteral("insert into supplier(Id, Name) values (1, '乙')"));
    // Goods 1 in warehouse 2: 8 bought, 3 sold and 1 returned, 2 moved to warehouse 1, 1
    // counted short; a bill without warehouse or date moves nothing anywhere.
    Db().Execute(QStringLiteral("insert into buy(Id, Code, BizDate, ClientId, HouseId, TypeId) values (1, 'B1', '2024-02-01', 1, 2, 1)"));
    // Sale type 2 is the returning type (sign -1 in saletype). Bill S3 has no warehouse or date,
    // so its 50 units count nowhere.
    Db().Execute(QStringLiteral("insert into sale(Id, Code, BizDate, ClientId, HouseId, TypeId) values (1, 'S1', '2024-02-03', 1, 2, 1), "
                                "(2, 'S2', '2024-02-04', 1, 2, 2), (3, 'S3', null, 1, null, 1)"));
    Db().Execute(QStringLiteral("insert into move(Id, Code, BizDate, OutId, InId) values (1, 'M1', '2024-02-05', 2, 1)"));
    Db().Execute(QStringLiteral("insert into regulate(Id, Code, BizDate, HouseId) values (1, 'R1', '2024-02-06', 2)"));
    Db().Execute(QStringLiteral("insert into buydl(dlId, MastId, WareId, Qty) values (1, 1, 1, 8)"));
    Db().Execute(QStringLiteral("insert into saledl(dlId, MastId, WareId, Qty) values (1, 1, 1, 3), (2, 2, 1, 1), (3, 3, 1, 50)"));
    Db().Execute(QStringLiteral("insert into movedl(dlId, MastId, WareId, Qty) values (1, 1, 1, 2)"));
    Db().Execute(QStringLiteral("insert into regulatedl(dlId, MastId, WareId, Qty) values (1, 1, 1, -1)"));

    UpgradeSchema(Db());
    EXPECT_EQ(DatabaseVersion(Db()), kSchemaVersion);
    EXPECT_TRUE(CheckSchema(Db()).isEmpty()) << CheckSchema(Db()).join(u' ').toStdString();
    for (const Copy& c : copies) {
        SCOPED_TRACE(c.Lines.toStdString());
        // Each line is joined to its bill and the copied columns are compared pairwise as strings;
        // nulls on both sides compare as equal empty strings.
        TQueryRows q = Db().Select(QStringLiteral("select d.%1, m.%2 from %3 d, %4 m where d.MastId=m.Id")
                                       .arg(c.LineColumns.join(QStringLiteral(", d.")), c.BillColumns.join(QStringLiteral(", m.")), c.Lines, c.Bills));
        const int n = int(c.LineColumns.size());
        int rows = 0;
        while (q.next()) {
            ++rows;
            for (int i = 0; i < n; ++i)
                EXPECT_EQ(q.value(i).toString(), q.value(n + i).toString()) << c.LineColumns[i].toStdString();
        }
        // At least one row must exist, so the loop really checked something.
        EXPECT_GT(rows, 0);
        const QStringList names = Indexes(c.Lines);
        EXPECT_FALSE(names.contains(IndexName(c.Lines, old))) << names.join(u' ').toStdString();
        for (const QString& columns : SchemaTable(c.Lines)->Indexes)
            EXPECT_TRUE(names.contains(IndexName(c.Lines, columns))) << names.join(u' ').toStdString();
    }
    const QDate today = QDate::currentDate();
    // Warehouse 2: 8 bought - 3 sold + 1 returned - 2 moved out - 1 counted short = 3; warehouse 1
    // has only the 2 moved in. Both results are read from the copied line columns.
    EXPECT_EQ(TCostCalc::NetQuantities(2, today, {1}).value(1), 8 - 3 + 1 - 2 - 1);
    EXPECT_EQ(TCostCalc::NetQuantities(1, today, {1}).value(1), 2);

    // A step that meets the new columns and indexes already makes each once.
    Db().Execute(QStringLiteral("update dbversion set Version=6"));
    // Running step 6 again keeps each index once and leaves the net quantity at 3.
    UpgradeSchema(Db());
    for (const Copy& c : copies)
        for (const QString& columns : SchemaTable(c.Lines)->Indexes)
            EXPECT_EQ(Indexes(c.Lines).count(IndexName(c.Lines, columns)), 1) << c.Lines.toStdString();
    EXPECT_EQ(TCostCalc::NetQuantities(2, today, {1}).value(1), 3);
}

TEST(SchemaSteps, ChainFromTheFirstVersionToThisOne)
{
    // The steps must form a chain: the n-th goes from version n and has an Apply function. When
    // the loop ends, expected is one past the last From, so it equals kSchemaVersion only when the
    // last step reaches this version.
    int expected = 1;
    for (const TSchemaStep& s : SchemaSteps()) {
        EXPECT_EQ(s.From, expected);
        EXPECT_TRUE(bool(s.Apply));
        ++expected;
    }
    EXPECT_EQ(expected, kSchemaVersion);
}

INSTANTIATE_DB_TEST(SchemaUpgradeTest);
