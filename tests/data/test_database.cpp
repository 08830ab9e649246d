// The connection, the SQL dialect and transactions on both engines.
#include "DbTest.h"

#include "data/Errors.h"
#include "data/Helpers.h"
#include "data/PreparedSelect.h"
#include "data/RecordSet.h"

class DatabaseTest : public DbTest {};

// Each test here gets a database from the DbTest fixture through Db() and SharedSet(), and uses
// IsPg() where the engines' results differ.
TEST_P(DatabaseTest, StatementErrorCarriesTheSqlText)
{
    const QString sql = QStringLiteral("insert into nosuchtable (Id) values (1)");
    try {
        Db().ExecSql(sql);
        FAIL() << "no error";
    } catch (const EDatabaseError& e) {
        // The message must end with CRLF followed by the exact SQL text. The next check requires
        // it to be longer than the SQL plus those two characters, so the engine's own text comes
        // before the break.
        EXPECT_TRUE(e.Message().endsWith(QStringLiteral("\r\n") + sql)) << e.Message().toStdString();
        EXPECT_GT(e.Message().size(), sql.size() + 2) << "the engine's message comes first";
    }
}

TEST_P(DatabaseTest, ReservedWordsInBracketsRunOnBothEngines)
{
    // The names in brackets are reserved or awkward words. The Dialect test below shows that
    // PostgreSQL turns them into lower-case double-quoted names while SQLite keeps the brackets.
    // Values bind by name through :K, :L and :T, taken from the list of name/value pairs.
    Db().ExecSql(QStringLiteral("insert into options ([Key], [Label], [List]) values (:K, :L, :T)"),
                 {{QStringLiteral("K"), 7}, {QStringLiteral("L"), QStringLiteral("单位")}, {QStringLiteral("T"), QStringLiteral("个\r\n箱")}});
    Db().ExecSql(QStringLiteral("insert into keyvalue (KeyId, [Value]) values (1, 'x')"));
    Db().ExecSql(QStringLiteral("insert into ware (Id, Name, [Unit], [Note]) values (1, 'a', '个', 'n')"));
    Db().ExecSql(QStringLiteral("insert into buy (Id) values (1)"));
    Db().ExecSql(QStringLiteral("insert into buydl (dlId, MastId, WareId, [Size], dlNote) values (1, 1, 1, 'XL', '')"));
    EXPECT_EQ(Db().Scalar(QStringLiteral("select [List] from options where [Key]=7")).toString(), QStringLiteral("个\r\n箱"));
    EXPECT_EQ(Db().Scalar(QStringLiteral("select [Size] from buydl where dlId=1")).toString(), QStringLiteral("XL"));
    // toString() gives an empty QString for both a null and an empty Password, so either passes.
    EXPECT_EQ(Db().Scalar(QStringLiteral("select [Password] from operator where LoginId='sa'")).toString(), QString());
    // Brackets inside a string literal are text, not names.
    EXPECT_EQ(Db().Scalar(QStringLiteral("select '[Note]' from ware")).toString(), QStringLiteral("[Note]"));
}

TEST_P(DatabaseTest, DatesCompareWithDateLiterals)
{
    // DateLiteral wraps the ISO form in single quotes, e.g. QDate(2013, 9, 3) gives '2013-09-03'.
    EXPECT_EQ(Db().DateLiteral(QDate(2013, 9, 3)), QStringLiteral("'2013-09-03'"));
    const QDate days[] = {QDate(2013, 8, 31), QDate(2013, 9, 3), QDate(2013, 9, 30), QDate(2013, 10, 1)};
    int id = 0;
    for (const QDate& d : days)
        Db().ExecSql(QStringLiteral("insert into buy (Id, BizDate, BillTime) values (:Id, :BizDate, :BillTime)"),
                     {{QStringLiteral("Id"), ++id}, {QStringLiteral("BizDate"), d}, {QStringLiteral("BillTime"), QDateTime(d, QTime(23, 59, 58))}});
    // The range 2013-09-01 to 2013-09-30 takes in Sep 3 and Sep 30 and leaves out Aug 31 and Oct
    // 1, hence a count of 2. This shows that an upper bound of a plain date still matches a row
    // stored with that same date.
    const QString sql = QStringLiteral("select count(*) from buy where BizDate >= %1 and BizDate <= %2")
                            .arg(Db().DateLiteral(QDate(2013, 9, 1)), Db().DateLiteral(QDate(2013, 9, 30)));
    EXPECT_EQ(Db().Scalar(sql).toInt(), 2);
    const QVariant t = Db().Scalar(QStringLiteral("select BillTime from buy where Id=2"));
    // VariantToDateTime turns whatever the engine returns for a timestamp into a QDateTime, and
    // the time 23:59:58 must come back whole.
    EXPECT_EQ(VariantToDateTime(t), QDateTime(QDate(2013, 9, 3), QTime(23, 59, 58)));
    EXPECT_EQ(VariantToDateTime(Db().Scalar(QStringLiteral("select BizDate from buy where Id=3"))).date(), QDate(2013, 9, 30));
}

TEST_P(DatabaseTest, YearMonthDayAndIifOnBothEngines)
{
    Db().ExecSql(QStringLiteral("insert into buy (Id, BizDate, ShldFund) values (1, :D, 12.5)"), {{QStringLiteral("D"), QDate(2013, 9, 3)}});
    // year(), month(), day(), iif() and || must all run on both engines. ShldFund is 12.5, so the
    // first iif gives 1 and the second gives 'big'.
    TQueryRows q = Db().Select(QStringLiteral("select year(BizDate), month(BizDate), day(BizDate), iif(ShldFund > 10, 1, 0.5), "
                                             "iif(ShldFund < 10, 'small', 'big'), 'A' || 'B' from buy"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 2013);
    EXPECT_EQ(q.value(1).toInt(), 9);
    EXPECT_EQ(q.value(2).toInt(), 3);
    EXPECT_DOUBLE_EQ(q.value(3).toDouble(), 1.0);
    EXPECT_EQ(q.value(4).toString(), QStringLiteral("big"));
    EXPECT_EQ(q.value(5).toString(), QStringLiteral("AB"));
}

TEST_P(DatabaseTest, ServerNowIsCloseToTheClock)
{
    const QDateTime now = Db().ServerNow();
    ASSERT_TRUE(now.isValid());
    // ServerNow may differ from the local clock by under 120 seconds in either direction.
    EXPECT_LT(std::abs(now.secsTo(QDateTime::currentDateTime())), 120);
}

TEST_P(DatabaseTest, ConnectionProperties)
{
    // IsSqlServer() must be true exactly when the fixture runs on PostgreSQL.
    EXPECT_EQ(Db().IsSqlServer(), IsPg());
    EXPECT_EQ(Db().ConnProperty(QStringLiteral("Provider")), IsPg() ? QStringLiteral("PostgreSQL") : QStringLiteral("SQLite"));
    EXPECT_FALSE(Db().ConnProperty(QStringLiteral("Data Source")).isEmpty());
}

TEST_P(DatabaseTest, RollbackLeavesTheDatabaseAsItWas)
{
    Db().ExecSql(QStringLiteral("insert into warehouse (Id, Name) values (1, '总库')"));
    try {
        // The duplicate key on the third statement throws before Commit, so tr leaves scope
        // uncommitted. The checks after the catch require that this undoes both the rename and the
        // insert of Id 2, and that no transaction stays open.
        TTransaction tr;
        Db().ExecSql(QStringLiteral("update warehouse set Name='改了' where Id=1"));
        Db().ExecSql(QStringLiteral("insert into warehouse (Id, Name) values (2, '分库')"));
        Db().ExecSql(QStringLiteral("insert into warehouse (Id, Name) values (2, '重复')")); // key violation
        tr.Commit();
        FAIL() << "the duplicate key was accepted";
    } catch (const EDatabaseError&) {
    }
    EXPECT_FALSE(Db().InTransaction());
    EXPECT_EQ(Db().Scalar(QStringLiteral("select count(*) from warehouse")).toInt(), 1);
    EXPECT_EQ(Db().Scalar(QStringLiteral("select Name from warehouse where Id=1")).toString(), QStringLiteral("总库"));
    // The connection is usable afterwards.
    Db().ExecSql(QStringLiteral("insert into warehouse (Id, Name) values (2, '分库')"));
    EXPECT_EQ(Db().Scalar(QStringLiteral("select count(*) from warehouse")).toInt(), 2);
}

TEST_P(DatabaseTest, NestedTransactionsUndoOnlyTheInnerPart)
{
    // The inner rollback at 252 drops only Id 2. Id 3's inner commit still rests on the outer
    // commit at 256, so the table ends with 1 and 3.
    Db().BeginTrans();
    Db().ExecSql(QStringLiteral("insert into warehouse (Id, Name) values (1, 'a')"));
    Db().BeginTrans();
    Db().ExecSql(QStringLiteral("insert into warehouse (Id, Name) values (2, 'b')"));
    Db().RollbackTrans();
    Db().BeginTrans();
    Db().ExecSql(QStringLiteral("insert into warehouse (Id, Name) values (3, 'c')"));
    Db().CommitTrans();
    Db().CommitTrans();
    // Open returns the row count, and JoinValues joins one field's values with the separator.
    // FieldByName is asked for "id" here and "Id" further down, in tests that run on both engines,
    // so its match cannot depend on case.
    EXPECT_EQ(SharedSet().Open(QStringLiteral("select Id from warehouse order by Id")), 2);
    EXPECT_EQ(SharedSet().JoinValues(SharedSet().FieldByName(QStringLiteral("id")), QStringLiteral(",")), QStringLiteral("1,3"));
}

TEST_P(DatabaseTest, UncommittedRowsAreSeenInsideTheTransaction)
{
    TTransaction tr;
    Db().ExecSql(QStringLiteral("insert into warehouse (Id, Name) values (5, 'a')"));
    EXPECT_EQ(SharedSet().Open(QStringLiteral("select * from warehouse")), 1);
    // NewId takes the largest Id plus one and sees the uncommitted row 5, giving 6.
    EXPECT_EQ(Db().NewId(QStringLiteral("warehouse")), 6);
}

TEST_P(DatabaseTest, EmptyTableHandsOutIdOne)
{
    // An empty table gives 1. The second argument names the key column when it is not Id. After a
    // row with Id 41, the next Id is 42.
    EXPECT_EQ(Db().NewId(QStringLiteral("ware")), 1);
    EXPECT_EQ(Db().NewId(QStringLiteral("buydl"), QStringLiteral("dlId")), 1);
    Db().ExecSql(QStringLiteral("insert into ware (Id, Name) values (41, 'x')"));
    EXPECT_EQ(Db().NewId(QStringLiteral("ware")), 42);
}

TEST_P(DatabaseTest, BlobParametersRoundTrip)
{
    QByteArray bytes;
    // The 1000 bytes run 0 to 255 and repeat, so they include zero bytes. Blobs go in the third
    // argument, apart from the ordinary values.
    for (int i = 0; i < 1000; ++i)
        bytes.append(char(i % 256));
    Db().ExecSql(QStringLiteral("insert into report (Id, GrpId, Title, Fr3File) values (1, 1, '进货单', :F)"), {}, {{QStringLiteral("F"), bytes}});
    EXPECT_EQ(Db().Scalar(QStringLiteral("select Fr3File from report where Id=1")).toByteArray(), bytes);
}

TEST_P(DatabaseTest, LinkIdIsAssignedByTheDatabase)
{
    // Id is left out of the insert, and the two rows must get 1 and 2.
    Db().ExecSql(QStringLiteral("insert into link (GroupId, Title, lpFile) values (1, 'a', 'x')"));
    Db().ExecSql(QStringLiteral("insert into link (GroupId, Title, lpFile) values (1, 'b', 'y')"));
    EXPECT_EQ(SharedSet().Open(QStringLiteral("select Id from link order by Id")), 2);
    EXPECT_EQ(SharedSet().JoinValues(SharedSet().FieldByName(QStringLiteral("Id")), QStringLiteral(",")), QStringLiteral("1,2"));
}

// A select kept for reuse gives each run its own values, leaves quoted text alone, survives a
// reconnection and leaves nothing open that would stop a write.
TEST_P(DatabaseTest, RepeatedSelectsTakeTheirValuesEachRun)
{
    // Rows 1 to 4 get BizDate March 1 to 4 and TaxRate id % 2, that is 1, 0, 1, 0. Note holds
    // 'a:b', a colon inside quotes that must not be read as a parameter.
    for (int id = 1; id <= 4; ++id)
        Db().ExecSql(QStringLiteral("insert into buy (Id, BizDate, TaxRate, [Note]) values (:Id, :D, :C, 'a:b')"),
                     {{QStringLiteral("Id"), id}, {QStringLiteral("D"), QDate(2024, 3, id)}, {QStringLiteral("C"), id % 2}});
    // Only the :C and :From outside quotes are parameters; the ':C' literal must come back as
    // text.
    TPreparedSelect select(QStringLiteral("select Id, [Note], ':C' from buy where TaxRate=:C and BizDate>=:From order by Id"));
    auto run = [&](int client, const QDate& from) {
        QList<int> ids;
        select.Each({{QStringLiteral("C"), client}, {QStringLiteral("From"), from}}, [&](const QSqlQuery& q) {
            EXPECT_EQ(q.value(1).toString(), QStringLiteral("a:b"));
            EXPECT_EQ(q.value(2).toString(), QStringLiteral(":C"));
            ids << q.value(0).toInt();
        });
        return ids;
    };
    const struct {
        int Client;
        QDate From;
        QList<int> Ids;
    } cases[] = {{1, QDate(2024, 3, 1), {1, 3}}, {0, QDate(2024, 3, 1), {2, 4}}, {1, QDate(2024, 3, 2), {3}}, {0, QDate(2024, 3, 5), {}}};
    // The second round runs after the reconnection at 323, so the kept select must also work on a
    // new connection.
    for (int round = 0; round < 2; ++round) {
        for (const auto& c : cases)
            EXPECT_EQ(run(c.Client, c.From), c.Ids) << c.Client << " " << c.From.toString(Qt::ISODate).toStdString();
        // Nothing stays open: the rows can be changed at once, and the next run sees the change.
        Db().ExecSql(QStringLiteral("update buy set TaxRate=1 where Id=4"));
        // Row 4 now has TaxRate 1, so it joins rows 1 and 3.
        EXPECT_EQ(run(1, QDate(2024, 3, 1)), (QList<int>{1, 3, 4}));
        // Row 4 is put back so that the next round's expected lists still hold.
        Db().ExecSql(QStringLiteral("update buy set TaxRate=0 where Id=4"));
        Db().Open(Db().ConnectionString());
    }
    try {
        // No From value is given, and the run must throw rather than reuse the value from an
        // earlier run.
        select.Each({{QStringLiteral("C"), 1}}, [](const QSqlQuery&) {});
        FAIL() << "a missing value ran";
    } catch (const EDatabaseError&) {
    }
    EXPECT_EQ(run(1, QDate(2024, 3, 1)), (QList<int>{1, 3})) << "a failed run spoils no later one";
}

INSTANTIATE_DB_TEST(DatabaseTest);

// Connecting needs no fixture database.
TEST(Connect, FailureIsShownAndGivesFalse)
{
    // While prompts is alive, whatever Connect shows lands in prompter.All instead of on screen.
    TScriptedPrompter prompter;
    TPrompterScope scope(&prompter);
    TDatabase db;
    EXPECT_FALSE(db.Connect(QStringLiteral("Provider=SQLite;Data Source=/nonexistent/dir/x.db;")));
    EXPECT_FALSE(db.Connected());
    // A failed Connect shows exactly one message, begins with the fixed prefix and returns false.
    ASSERT_EQ(prompter.All.size(), 1);
    EXPECT_TRUE(prompter.Last().startsWith(QStringLiteral("连接时失败,提示如下:\r\n")));

    prompter.ClearShown();
    // An empty connection string fails the same way.
    EXPECT_FALSE(db.Connect(QString()));
    EXPECT_TRUE(prompter.Last().startsWith(QStringLiteral("连接时失败,提示如下:\r\n")));

    prompter.ClearShown();
    // A failing PostgreSQL connection likewise shows one message.
    EXPECT_FALSE(db.Connect(QStringLiteral("Provider=PostgreSQL;Data Source=127.0.0.1;Port=1;Initial Catalog=x;User ID=x;Password=;")));
    EXPECT_EQ(prompter.All.size(), 1);
}

TEST(Connect, ConnPropertyReadsTheValueAfterTheKey)
{
    // ConnStringValue returns the text after "Key=" up to the following semicolon. A key that is
    // not present gives an empty QString.
    const QString s = QStringLiteral("Provider=SQLite;Data Source=/tmp/qdjxc32.db;Persist Security Info=True");
    EXPECT_EQ(ConnStringValue(s, QStringLiteral("Provider")), QStringLiteral("SQLite"));
    EXPECT_EQ(ConnStringValue(s, QStringLiteral("Data Source")), QStringLiteral("/tmp/qdjxc32.db"));
    EXPECT_EQ(ConnStringValue(s, QStringLiteral("Initial Catalog")), QString());
}

TEST(Dialect, PostgreSqlGetsLowerCaseQuotedNamesOutsideStrings)
{
    const TSqlDialect pg(TDbEngine::PostgreSQL);
    // The doubled quote keeps the string literal going, so the [Note] inside it stays as written.
    // Names outside the literal become lower-case and double-quoted. The SQLite dialect returns
    // the text unchanged.
    EXPECT_EQ(pg.Translate(QStringLiteral("select [Note], 'it''s [Note]' from [keyvalue] where [KeyId]=1")),
              QStringLiteral("select \"note\", 'it''s [Note]' from \"keyvalue\" where \"keyid\"=1"));
    const TSqlDialect lite(TDbEngine::SQLite);
    EXPECT_EQ(lite.Translate(QStringLiteral("select [Note] from ware")), QStringLiteral("select [Note] from ware"));
}
