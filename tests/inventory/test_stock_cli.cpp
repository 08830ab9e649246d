// The stock commands of lzjxc-cli: a demo database that is the same for a seed on both
// engines, the stock list and layers as CSV, carry-forward and its undoing.
#include "CliRun.h"
#include "DbTest.h"

#include "core/KeyValue.h"

#include <QProcess>
#include <QTemporaryDir>

namespace {
using Result = TCliRun;

// Every command in this file goes through here, and the result's Code, Out and Err carry the exit
// code, stdout and stderr that the checks read.
Result Cli(const QStringList& args) { return RunCliProgram(args); }

// Runs the stock command for one warehouse and returns its stdout, the CSV stock list; a failing
// exit code is reported with stderr. An empty date leaves the --date option out altogether.
QString Stock(const QStringList& target, int house, const QString& date = QString())
{
    QStringList args{QStringLiteral("stock"), QStringLiteral("--house"), QString::number(house)};
    if (!date.isEmpty())
        args << QStringLiteral("--date") << date;
    // The target options go last, so the same call serves a SQLite file ("--db path") or a
    // PostgreSQL connection ("--pg ...").
    const Result r = Cli(args + target);
    EXPECT_EQ(r.Code, 0) << r.Err.toStdString();
    return r.Out;
}
} // namespace

TEST(StockCli, DemoIsTheSameForASeedOnBothEngines)
{
    // Two SQLite files in a temporary directory plus a PostgreSQL test database: the same seed
    // must give byte-identical stock lists on all three.
    QTemporaryDir dir;
    const QStringList a{QStringLiteral("--db"), dir.filePath(QStringLiteral("a.db"))};
    const QStringList b{QStringLiteral("--db"), dir.filePath(QStringLiteral("b.db"))};
    TTestDatabase pgDb(TDbEngine::PostgreSQL, false);
    // The PostgreSQL target is a key=value connection string assembled from the test database's
    // own connection properties.
    const QStringList pg{QStringLiteral("--pg"), QStringLiteral("host=%1 port=%2 dbname=%3 user=%4")
                                                     .arg(pgDb.Db().ConnProperty(QStringLiteral("Data Source")),
                                                          pgDb.Db().ConnProperty(QStringLiteral("Port")),
                                                          pgDb.Db().ConnProperty(QStringLiteral("Initial Catalog")),
                                                          pgDb.Db().ConnProperty(QStringLiteral("User ID")))};
    // Each target gets a 3000-line demo with seed 5; stdout is not checked here, only that
    // progress text appears on stderr.
    for (const QStringList& target : {a, b, pg}) {
        const Result r = Cli(QStringList{QStringLiteral("demo"), QStringLiteral("--lines"), QStringLiteral("3000"), QStringLiteral("--seed"),
                                         QStringLiteral("5")} +
                             target);
        ASSERT_EQ(r.Code, 0) << r.Err.toStdString();
        EXPECT_TRUE(r.Err.contains(QStringLiteral("演示数据:"))) << "progress on stderr";
    }
    // A second demo into the same database is refused.
    EXPECT_EQ(Cli(QStringList{QStringLiteral("demo"), QStringLiteral("--lines"), QStringLiteral("10")} + a).Code, 1);

    TDatabase lite;
    lite.Open(QStringLiteral("Provider=SQLite;Data Source=%1;").arg(dir.filePath(QStringLiteral("a.db"))));
    // Lines are counted across the four detail tables; the demo may overshoot the requested 3000,
    // so anything from 3000 up to 3029 passes.
    const int lines = lite.Scalar(QStringLiteral("select (select count(*) from buydl)+(select count(*) from saledl)+(select count(*) from "
                                                 "movedl)+(select count(*) from regulatedl)"))
                          .toInt();
    EXPECT_GE(lines, 3000);
    EXPECT_LT(lines, 3030);
    // The generated data is expected to have 20000 goods items spread over exactly 4 CostId
    // values, and at least one sale return, purchase return (TypeId=2), transfer and count.
    EXPECT_EQ(lite.Scalar(QStringLiteral("select count(*) from ware")).toInt(), 20000);
    EXPECT_EQ(lite.Scalar(QStringLiteral("select count(distinct CostId) from ware")).toInt(), 4);
    EXPECT_GT(lite.Scalar(QStringLiteral("select count(*) from sale where TypeId=2")).toInt(), 0) << "returns";
    EXPECT_GT(lite.Scalar(QStringLiteral("select count(*) from buy where TypeId=2")).toInt(), 0);
    EXPECT_GT(lite.Scalar(QStringLiteral("select count(*) from move")).toInt(), 0);
    EXPECT_GT(lite.Scalar(QStringLiteral("select count(*) from regulate")).toInt(), 0);

    for (int house = 1; house <= 5; ++house) {
        const QString first = Stock(a, house);
        // 20001 newlines are a header plus one line for each of the 20000 goods items, each line
        // ending in a newline; the list starts with goods 1, code A00001.
        EXPECT_EQ(first.count(u'\n'), 20001);
        EXPECT_TRUE(first.startsWith(QStringLiteral("WareId,WareCode,StockQty,AvgPrice,CostFund\n1,A00001,")));
        // The second SQLite file and PostgreSQL must produce exactly the same text as the first
        // file for every warehouse 1 to 5.
        EXPECT_EQ(Stock(b, house), first) << house;
        EXPECT_EQ(Stock(pg, house), first) << house;
    }
}

TEST(StockCli, CarryKeepsTheStockListAndLayers)
{
    QTemporaryDir dir;
    const QStringList db{QStringLiteral("--db"), dir.filePath(QStringLiteral("c.db"))};
    ASSERT_EQ(Cli(QStringList{QStringLiteral("demo"), QStringLiteral("--lines"), QStringLiteral("2000")} + db).Code, 0);
    // The stock list and the cost layers of goods 3 in warehouse 1 are taken before the carry, so
    // they can be compared afterwards.
    const QString atEnd = Stock(db, 1, QStringLiteral("2023-12-31"));
    const Result layersBefore = Cli(QStringList{QStringLiteral("layers"), QStringLiteral("--house"), QStringLiteral("1"),
                                                QStringLiteral("--ware"), QStringLiteral("3")} +
                                    db);
    ASSERT_EQ(layersBefore.Code, 0) << layersBefore.Err.toStdString();
    EXPECT_TRUE(layersBefore.Out.startsWith(QStringLiteral("StockQty,InPrice,CostFund\n")));

    // A carry at 2022-06-30 reports progress on stderr over all 20000 goods items; afterwards both
    // the stock list at the year end and the layers must be unchanged.
    const Result carry = Cli(QStringList{QStringLiteral("carry"), QStringLiteral("--date"), QStringLiteral("2022-06-30")} + db);
    ASSERT_EQ(carry.Code, 0) << carry.Err.toStdString();
    EXPECT_TRUE(carry.Err.contains(QStringLiteral("结转 20000/20000 (100%)")));
    EXPECT_EQ(Stock(db, 1, QStringLiteral("2023-12-31")), atEnd);
    EXPECT_EQ(Cli(QStringList{QStringLiteral("layers"), QStringLiteral("--house"), QStringLiteral("1"), QStringLiteral("--ware"),
                              QStringLiteral("3")} +
                  db)
                  .Out,
              layersBefore.Out);
    // Earlier than the last carry: refused with the message.
    const Result early = Cli(QStringList{QStringLiteral("carry"), QStringLiteral("--date"), QStringLiteral("2022-01-31")} + db);
    EXPECT_EQ(early.Code, 1);
    EXPECT_TRUE(early.Err.contains(QStringLiteral("本次结转日期必须在上次结转之后")));

    // fill-costs runs between the carry and its undoing and must succeed; uncarry from 2022-01-01
    // then reports removing the single carry point made above.
    const Result fill = Cli(QStringList{QStringLiteral("fill-costs")} + db);
    EXPECT_EQ(fill.Code, 0) << fill.Err.toStdString();
    const Result undo = Cli(QStringList{QStringLiteral("uncarry"), QStringLiteral("--date"), QStringLiteral("2022-01-01")} + db);
    EXPECT_EQ(undo.Code, 0);
    EXPECT_TRUE(undo.Out.contains(QStringLiteral("已删除 1 个结转点")));

    // Wrong use.
    EXPECT_EQ(Cli(QStringList{QStringLiteral("stock")} + db).Code, 1);
    EXPECT_EQ(Cli(QStringList{QStringLiteral("carry"), QStringLiteral("--date"), QStringLiteral("2022-13-01")} + db).Code, 1);
}

// The same demo generated twice, once carried forward at every month end: sales saved in the
// month after the last carry point, with negative stock refused, are refused and saved alike,
// and the stock lists stay the same.
TEST(StockCli, MonthlyCarriedDemoSavesAndListsAsTheOneNeverCarried)
{
    QTemporaryDir dir;
    const QStringList plain{QStringLiteral("--db"), dir.filePath(QStringLiteral("plain.db"))};
    const QStringList monthly{QStringLiteral("--db"), dir.filePath(QStringLiteral("monthly.db"))};
    // Both databases get the same demo arguments and seed, so they hold the same bills; only the
    // monthly one is also carried forward, 35 times by its report.
    const QStringList demo{QStringLiteral("demo"), QStringLiteral("--lines"), QStringLiteral("2000"), QStringLiteral("--seed"), QStringLiteral("4")};
    ASSERT_EQ(Cli(demo + plain).Code, 0);
    const Result carried = Cli(demo + QStringList{QStringLiteral("--carry-monthly")} + monthly);
    ASSERT_EQ(carried.Code, 0) << carried.Err.toStdString();
    EXPECT_TRUE(carried.Out.contains(QStringLiteral("已按月结转 35 次"))) << carried.Out.toStdString();

    // target[1] is the file path that follows "--db". Setting 2 is written into each database
    // while a TDatabaseScope over it is alive, so both simulations run with negative stock
    // refused.
    for (const QStringList& target : {plain, monthly}) {
        TDatabase db;
        db.Open(QStringLiteral("Provider=SQLite;Data Source=%1;").arg(target[1]));
        TDatabaseScope scope(&db);
        SetValue(Keys::MinusStockMode, 2);
    }
    // 60 random sales with seed 9, dated in December 2023 and limited to goods 1 to 300, so both
    // databases receive the same attempts.
    const QStringList simulate{QStringLiteral("simulate"), QStringLiteral("--kind"), QStringLiteral("sale"), QStringLiteral("--count"),
                               QStringLiteral("60"), QStringLiteral("--seed"), QStringLiteral("9"), QStringLiteral("--from"),
                               QStringLiteral("2023-12-01"), QStringLiteral("--to"), QStringLiteral("2023-12-31"), QStringLiteral("--goods"),
                               QStringLiteral("1-300")};
    const Result first = Cli(simulate + plain);
    ASSERT_EQ(first.Code, 0) << first.Err.toStdString();
    // Some saved, some refused: the check decides both ways.
    EXPECT_TRUE(first.Out.contains(QStringLiteral("failed=0"))) << first.Out.toStdString();
    EXPECT_FALSE(first.Out.contains(QStringLiteral("saved=0 "))) << first.Out.toStdString();
    EXPECT_FALSE(first.Out.contains(QStringLiteral("refused=0 "))) << first.Out.toStdString();
    // The carried database must report exactly the same counts, and afterwards list the same stock
    // in every warehouse.
    EXPECT_EQ(Cli(simulate + monthly).Out, first.Out);
    for (int house = 1; house <= 5; ++house)
        EXPECT_EQ(Stock(monthly, house), Stock(plain, house)) << house;
}

TEST(StockCli, LedgerSummariesAndWarnings)
{
    QTemporaryDir dir;
    const QStringList db{QStringLiteral("--db"), dir.filePath(QStringLiteral("r.db"))};
    ASSERT_EQ(Cli(QStringList{QStringLiteral("demo"), QStringLiteral("--lines"), QStringLiteral("2000")} + db).Code, 0);
    // Runs a command against this database, expects exit code 0 and returns the non-empty output
    // lines.
    auto run = [&](const QStringList& args) {
        const Result r = Cli(args + db);
        EXPECT_EQ(r.Code, 0) << r.Err.toStdString();
        return r.Out.split(u'\n', Qt::SkipEmptyParts);
    };
    // The stock list at the end date: the ledger of every goods item with movements closes on it.
    const QStringList stock = Stock(db, 1, QStringLiteral("2023-06-30")).split(u'\n', Qt::SkipEmptyParts);
    int ledgers = 0;
    // Row 0 is the header. The first five goods items with nonzero StockQty (column 2) have their
    // half-year ledger checked.
    for (int i = 1; i < stock.size() && ledgers < 5; ++i) {
        const QStringList s = stock[i].split(u',');
        if (s[2] == u"0")
            continue;
        const QStringList ledger = run({QStringLiteral("ledger"), QStringLiteral("--house"), QStringLiteral("1"), QStringLiteral("--ware"), s[0],
                                        QStringLiteral("--from"), QStringLiteral("2023-01-01"), QStringLiteral("--to"),
                                        QStringLiteral("2023-06-30")});
        ASSERT_GE(ledger.size(), 2);
        EXPECT_EQ(ledger[0], QStringLiteral("BizDate,Brief,InQty,InPrice,InFund,CostPrice,CostFund,OutQty,OutPrice,OutFund,StockQty,StockPrice,"
                                            "StockFund,BillCode,TypeId"));
        // The last ledger row is the closing one: its StockQty (column 10) and StockFund (column
        // 12) must equal the list's StockQty and CostFund (columns 2 and 4) as text.
        const QStringList last = ledger.last().split(u',');
        ASSERT_EQ(last.size(), 15);
        EXPECT_EQ(last[10], s[2]) << s[0].toStdString();
        EXPECT_EQ(last[12], s[4]) << s[0].toStdString();
        ++ledgers;
    }
    EXPECT_EQ(ledgers, 5);

    // The period starts the day after the stock list's date, so its opening columns can be
    // compared with that list row by row.
    const QStringList plain = run({QStringLiteral("iosum"), QStringLiteral("--house"), QStringLiteral("1"), QStringLiteral("--from"),
                                   QStringLiteral("2023-07-01"), QStringLiteral("--to"), QStringLiteral("2023-12-31")});
    EXPECT_EQ(plain[0], QStringLiteral("WareId,WareCode,StockA,FundA,InQty,InFund,OutQty,OutFund,StockZ,FundZ,PingHeng"));
    EXPECT_EQ(plain.size(), 20001) << "every goods item";
    // Its opening is the stock list of the day before, with empty cells for zeros.
    for (int i = 1; i < 200; ++i) {
        const QStringList p = plain[i].split(u',');
        const QStringList s = stock[i].split(u',');
        ASSERT_EQ(p[0], s[0]);
        EXPECT_EQ(p[2], s[2] == u"0" ? QString() : s[2]) << s[0].toStdString();
    }
    // The by-type summary splits the in and out columns into purchase/sale, transfer and count
    // pairs, making 19 columns with the same row count as the plain one.
    const QStringList byType = run({QStringLiteral("iosum"), QStringLiteral("--house"), QStringLiteral("1"), QStringLiteral("--from"),
                                    QStringLiteral("2023-07-01"), QStringLiteral("--to"), QStringLiteral("2023-12-31"),
                                    QStringLiteral("--by-type")});
    EXPECT_EQ(byType[0], QStringLiteral("WareId,WareCode,StockA,FundA,InQty,InFund,OutQty,OutFund,MoveInQty,MoveInFund,MoveOutQty,MoveOutFund,"
                                        "RegulatedInQty,RegulatedInFund,RegulatedOutQty,RegulatedOutFund,StockZ,FundZ,PingHeng"));
    ASSERT_EQ(byType.size(), plain.size());
    // Its twelve period cells (InQty .. RegulatedOutFund) show the size of each type's net.
    for (int i = 1; i < byType.size(); ++i) {
        const QStringList cells = byType[i].split(u',');
        ASSERT_EQ(cells.size(), 19);
        for (int c = 4; c < 16; ++c)
            EXPECT_FALSE(cells[c].startsWith(u'-')) << byType[i].toStdString();
    }

    // Only the warnings header is checked; how many goods are listed depends on the demo data.
    const QStringList warnings = run({QStringLiteral("warnings")});
    EXPECT_EQ(warnings[0], QStringLiteral("WareId,WareCode,WareMinQty,WareMaxQty,StockQty"));

    // Wrong use: missing or bad options, an unknown goods item.
    EXPECT_EQ(Cli(QStringList{QStringLiteral("ledger"), QStringLiteral("--house"), QStringLiteral("1")} + db).Code, 1);
    // A goods id that does not exist is refused.
    EXPECT_EQ(Cli(QStringList{QStringLiteral("ledger"), QStringLiteral("--house"), QStringLiteral("1"), QStringLiteral("--ware"),
                              QStringLiteral("999999"), QStringLiteral("--from"), QStringLiteral("2023-01-01"), QStringLiteral("--to"),
                              QStringLiteral("2023-06-30")} +
                  db)
                  .Code,
              1);
    // February 30 is not a valid date, so iosum is refused.
    EXPECT_EQ(Cli(QStringList{QStringLiteral("iosum"), QStringLiteral("--house"), QStringLiteral("1"), QStringLiteral("--from"),
                              QStringLiteral("2023-02-30"), QStringLiteral("--to"), QStringLiteral("2023-12-31")} +
                  db)
                  .Code,
              1);
}
