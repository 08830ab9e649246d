// The profit and cost-rate commands on a demo database: headers, the sales row against the
// bills, the rates against the totals, wrong use; and the demo's commission bills.
#include "CliRun.h"
#include "DbTest.h"

#include <QTemporaryDir>

TEST(ProfitCli, ProfitAndCostRatesOfADemoYear)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("p.db"));
    const QStringList db{QStringLiteral("--db"), file};
    ASSERT_EQ(RunCliProgram(QStringList{QStringLiteral("demo"), QStringLiteral("--lines"), QStringLiteral("2000")} + db).Code, 0);
    TDatabase lite;
    lite.Open(QStringLiteral("Provider=SQLite;Data Source=%1;").arg(file));
    // An income item with id 99 and one income of 12.5 dated inside 2023 produce the income row
    // checked below.
    lite.Execute(QStringLiteral("insert into fn_income_item(Id, Name) values (99, '测试利息')"));
    lite.Execute(QStringLiteral("insert into fn_income(Id, Code, BizDate, ItemId, Fund, Fund1) values (900001, 'QS1', '2023-05-01', 99, 12.5, 12.5)"));

    // Every run must exit 0, and the output comes back as lines with empty ones dropped.
    auto run = [&](const QStringList& args) {
        const TCliRun r = RunCliProgram(args + db);
        EXPECT_EQ(r.Code, 0) << r.Err.toStdString();
        return r.Out.split(u'\n', Qt::SkipEmptyParts);
    };
    const QStringList period{QStringLiteral("--from"), QStringLiteral("2023-01-01"), QStringLiteral("--to"), QStringLiteral("2023-12-31")};
    const QStringList profit = run(QStringList{QStringLiteral("profit")} + period);
    ASSERT_GE(profit.size(), 3);
    EXPECT_EQ(profit[0], QStringLiteral("TypeName,ItemName,Fund,Cost,Profit"));
    // The first data row is the sales row. Its third cell, Fund, must match the signed sum of
    // sales lines over the same period.
    const QStringList sales = profit[1].split(u',');
    ASSERT_EQ(sales.size(), 5);
    EXPECT_EQ(sales[0], QStringLiteral("销货"));
    // Each line's Fund is multiplied by the Sign of its bill's sale type before summing, over
    // bills dated within 2023.
    const double fund = lite.Scalar(QStringLiteral("select sum(t.Sign*d.Fund) from sale m, saledl d, saletype t where m.Id=d.MastId and "
                                                   "m.TypeId=t.Id and m.BizDate>='2023-01-01' and m.BizDate<='2023-12-31'"))
                            .toDouble();
    EXPECT_NEAR(sales[2].toDouble(), fund, 1e-3);
    // The income row has an empty Cost, so its Profit equals its Fund of 12.5.
    EXPECT_TRUE(profit.contains(QStringLiteral("其他收入,测试利息,12.5,,12.5"))) << profit.join(u'\n').toStdString();

    const QStringList classes = run(QStringList{QStringLiteral("costrate")} + period);
    EXPECT_EQ(classes[0], QStringLiteral("WareClassId,WareClassPath,BuyFund,CostRate,Percent"));
    // Goods without a class come last, on a row with an empty class id.
    EXPECT_TRUE(classes.last().startsWith(QStringLiteral(",未归类,"))) << classes.last().toStdString();
    const QStringList goods = run(QStringList{QStringLiteral("costrate"), QStringLiteral("--by-goods")} + period);
    EXPECT_EQ(goods[0], QStringLiteral("WareId,WareCode,WareName,BuyFund,CostRate,Percent"));
    // One header plus 20000 goods rows.
    EXPECT_EQ(goods.size(), 20001);
    // The shares are plain numbers adding up to 100 over the goods.
    double share = 0;
    for (int i = 1; i < goods.size(); ++i)
        share += goods[i].section(u',', 5, 5).toDouble();
    // A tolerance of 0.5 allows for each share being rounded.
    EXPECT_NEAR(share, 100, 0.5);

    // A from date later than the to date fails with exit 1.
    EXPECT_EQ(RunCliProgram(QStringList{QStringLiteral("profit"), QStringLiteral("--from"), QStringLiteral("2023-02-01"), QStringLiteral("--to"),
                                        QStringLiteral("2023-01-01")} +
                            db)
                  .Code,
              1);
    // costrate without --to fails and writes a message.
    const TCliRun missing = RunCliProgram(QStringList{QStringLiteral("costrate"), QStringLiteral("--from"), QStringLiteral("2023-02-01")} + db);
    EXPECT_EQ(missing.Code, 1);
    EXPECT_FALSE(missing.Err.isEmpty());

    // The demo settles each 2023 quarter of its first three salesmen with the three schemes.
    EXPECT_EQ(lite.Scalar(QStringLiteral("select count(*) from salemancutformula")).toInt(), 3);
    // A salesman without sales in a quarter gets no bill (a small demo has few sales each).
    const int bills = lite.Scalar(QStringLiteral("select count(*) from salemancut")).toInt();
    EXPECT_GT(bills, 0);
    // At most three salesmen times four quarters, that is 12 bills.
    EXPECT_LE(bills, 12);
    // No commission line refers to a sale of a salesman with an id above 3.
    EXPECT_EQ(lite.Scalar(QStringLiteral("select count(*) from salemancutdl d, sale s where d.SaleId=s.Id and s.SalemanId>3")).toInt(), 0);
    // No sale is settled in more than one commission line.
    EXPECT_EQ(lite.Scalar(QStringLiteral("select count(*) from (select SaleId from salemancutdl group by SaleId having count(*)>1) x")).toInt(), 0);
    // Salesman 1's Cutfund is 5% of Fundt within 0.006, so a Fundt of 1000 must give 50.
    EXPECT_EQ(lite.Scalar(QStringLiteral("select count(*) from salemancut where SalemanId=1 and abs(Cutfund - Fundt*0.05) > 0.006")).toInt(), 0);
}
