// The profit summary and the cost rates on both engines: the rows and totals of a small period,
// what each condition narrows, items without amounts, returns, categories with sub-categories,
// goods without a category, and the gross profit after the missing sales costs are filled.
#include "../bills/BillFixture.h"

#include "finance/ProfitReport.h"
#include "inventory/StockCarrier.h"

namespace {
// Adds a second client and employee, income items 1–2, expense items 1–3, and a purchase of 1000
// of each of goods 1–3 into house 1 on 2024-01-01, a date before every sale in these tests.
class ProfitTest : public BillTest {
protected:
    void SetUp() override
    {
        BillTest::SetUp();
        if (HasFatalFailure())
            return;
        Db().Execute(QStringLiteral("insert into client(Id, Name) values (2, '客户二')"));
        Db().Execute(QStringLiteral("insert into employee(Id, Name) values (2, '李四')"));
        for (const auto& [id, name] : {std::pair{1, "利息"}, std::pair{2, "租金"}})
            Db().Execute(QStringLiteral("insert into fn_income_item(Id, Name) values (%1, '%2')").arg(id).arg(QString::fromUtf8(name)));
        for (const auto& [id, name] : {std::pair{1, "水电"}, std::pair{2, "工资"}, std::pair{3, "运费"}})
            Db().Execute(QStringLiteral("insert into fn_outlay_item(Id, Name) values (%1, '%2')").arg(id).arg(QString::fromUtf8(name)));
        Buy(D(2024, 1, 1), 1, {{1, 1000, 1}, {2, 1000, 1}, {3, 1000, 1}});
    }

    // An income (fn_income) or expense (fn_outlay) row; item 0 is stored without an item.
    void Money(const QString& table, const QDate& date, int item, double fund)
    {
        // On an empty table max(Id) is null, toInt gives 0, so the first row gets Id 1 and code
        // X1.
        const int id = Db().Scalar(QStringLiteral("select max(Id) from %1").arg(table)).toInt() + 1;
        // Fund and Fund1 are both bound from the one :Fund value.
        Db().ExecSql(QStringLiteral("insert into %1(Id, Code, BizDate, ItemId, Fund, Fund1) values (:Id, :Code, :BizDate, :ItemId, :Fund, :Fund)")
                         .arg(table),
                     {{QStringLiteral("Id"), id},
                      {QStringLiteral("Code"), QStringLiteral("X%1").arg(id)},
                      {QStringLiteral("BizDate"), date},
                      {QStringLiteral("ItemId"), item > 0 ? QVariant(item) : QVariant(QMetaType(QMetaType::Int))},
                      {QStringLiteral("Fund"), fund}});
    }
    // Sets the cost on every detail line of the sale. For the one-line sales used here, that is
    // the sale's total cost.
    void SetCost(int saleId, double cost) { Db().Execute(QStringLiteral("update saledl set Cost=%1 where MastId=%2").arg(cost).arg(saleId)); }

    // Fund and Cost stay QVariant so a null cell can be told apart from 0.
    struct TRow {
        QString Type, Item;
        QVariant Fund, Cost;
        double Profit;
    };
    static QList<TRow> SumRows(TProfitSumset& s)
    {
        QList<TRow> rows;
        TDataSet* ds = s.DataSet();
        // Reads every record by column index through ValueAt, in the order the set built them.
        for (int r = 0; r < ds->RecordCount(); ++r)
            rows.append({ds->ValueAt(r, s.TypeNameFld->Index()).toString(), ds->ValueAt(r, s.ItemNameFld->Index()).toString(),
                         ds->ValueAt(r, s.FundFld->Index()), ds->ValueAt(r, s.CostFld->Index()),
                         ds->ValueAt(r, s.ProfitFld->Index()).toDouble()});
        return rows;
    }
    static void Period(TProfitSumset& s, const QDate& from, const QDate& to)
    {
        s.Where()->BeginDateFld->SetValue(from);
        s.Where()->EndDateFld->SetValue(to);
    }
    // Null is shown as 空, so the expected strings can tell an empty cell from a zero.
    static QString Num(const QVariant& v) { return v.isNull() ? QStringLiteral("空") : QString::number(v.toDouble()); }
};
} // namespace

TEST_P(ProfitTest, SalesIncomeAndExpensesOfAPeriodWithTheirTotals)
{
    // 100 × 10 = 1000 of sales at a stored cost of 600.
    const RSale sale = Sell(D(2024, 3, 5), 1, {{1, 100, 10}});
    SetCost(sale.Id, 600);
    Money(QStringLiteral("fn_income"), D(2024, 3, 6), 1, 50);
    Money(QStringLiteral("fn_outlay"), D(2024, 3, 7), 2, 80);
    // Outside the period.
    Money(QStringLiteral("fn_income"), D(2024, 4, 1), 1, 999);
    Money(QStringLiteral("fn_outlay"), D(2024, 2, 29), 2, 999);
    SetCost(Sell(D(2024, 4, 1), 1, {{1, 1, 999}}).Id, 1);

    TProfitSumset s;
    Period(s, D(2024, 3, 1), D(2024, 3, 31));
    s.Build();
    const QList<TRow> rows = SumRows(s);
    // There is one sales subtotal, then one row per income item and per expense item, including
    // items with no amount, whose profit is 0. Expenses appear in the Cost column.
    const QStringList expected{"销货/小计 1000 600 400", "其他收入/利息 50 空 50", "其他收入/租金 空 空 0",
                               "费用开支/水电 空 空 0",   "费用开支/工资 空 80 -80", "费用开支/运费 空 空 0"};
    QStringList got;
    for (const TRow& r : rows)
        got << QStringLiteral("%1/%2 %3 %4 %5").arg(r.Type, r.Item, Num(r.Fund), Num(r.Cost)).arg(r.Profit);
    EXPECT_EQ(got, expected);
    // Totals: fund 1000 + 50 = 1050, cost 600 + 80 = 680, profit 1050 − 680 = 370.
    EXPECT_DOUBLE_EQ(s.TotalFund(), 1050);
    EXPECT_DOUBLE_EQ(s.TotalCost(), 680);
    EXPECT_DOUBLE_EQ(s.TotalProfit(), 370);
}

// Without sales, the sales row keeps null fund and cost with a profit of 0. The total is −(30 +
// 12.5) = −42.5 and the total fund is 0.
TEST_P(ProfitTest, APeriodWithExpensesOnlyEndsAtMinusTheExpenses)
{
    Money(QStringLiteral("fn_outlay"), D(2024, 6, 1), 1, 30);
    Money(QStringLiteral("fn_outlay"), D(2024, 6, 30), 3, 12.5);
    TProfitSumset s;
    Period(s, D(2024, 6, 1), D(2024, 6, 30));
    s.Build();
    const QList<TRow> rows = SumRows(s);
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_TRUE(rows[0].Fund.isNull());
    EXPECT_TRUE(rows[0].Cost.isNull());
    EXPECT_EQ(rows[0].Profit, 0);
    EXPECT_DOUBLE_EQ(s.TotalProfit(), -42.5);
    EXPECT_DOUBLE_EQ(s.TotalFund(), 0);
}

TEST_P(ProfitTest, ConditionsNarrowTheSalesRowOnly)
{
    const RSale a = Sell(D(2024, 3, 5), 1, {{1, 10, 10}}); // client 1, salesman 1, house 1
    SetCost(a.Id, 60);
    RSale b = SaleBill(D(2024, 3, 6), 1, {{2, 5, 20}});
    b.ClientId = 2;
    b.SalemanId = 2;
    // b is replaced by what Saved returns, so b.Id is the stored id that SetCost needs.
    b = Saved<RSale, TSaleBill>(b);
    SetCost(b.Id, 70);
    // The trailing 2 gives the return type. Its 20 of sales and 12 of cost count negatively in the
    // unfiltered row: 100 + 100 − 20 = 180 and 60 + 70 − 12 = 118.
    const RSale back = Sell(D(2024, 3, 7), 1, {{1, 2, 10}}, 2); // a return
    SetCost(back.Id, 12);
    Money(QStringLiteral("fn_income"), D(2024, 3, 8), 2, 5);
    Money(QStringLiteral("fn_outlay"), D(2024, 3, 8), 1, 7);

    struct TCase {
        const char* Name;
        std::function<void(TProfitWhere*)> Set;
        double Fund, Cost;
    } cases[] = {
        {"全部", [](TProfitWhere*) {}, 100 + 100 - 20, 60 + 70 - 12},
        {"客户二", [](TProfitWhere* w) { w->ClientIdFld->SetValue(2); }, 100, 70},
        {"业务员一", [](TProfitWhere* w) { w->SalemanIdFld->SetValue(1); }, 80, 48},
        {"销货", [](TProfitWhere* w) { w->TypeIdFld->SetValue(1); }, 200, 130},
        {"退货", [](TProfitWhere* w) { w->TypeIdFld->SetValue(2); }, -20, -12},
        {"仓库二", [](TProfitWhere* w) { w->HouseIdFld->SetValue(2); }, 0, 0},
    };
    for (const TCase& c : cases) {
        TProfitSumset s;
        Period(s, D(2024, 3, 1), D(2024, 3, 31));
        c.Set(s.Where());
        s.Build();
        const QList<TRow> rows = SumRows(s);
        // Six rows whatever the condition: sales, two income items and three expense items.
        ASSERT_EQ(rows.size(), 6) << c.Name;
        EXPECT_DOUBLE_EQ(rows[0].Fund.toDouble(), c.Fund) << c.Name;
        EXPECT_DOUBLE_EQ(rows[0].Cost.toDouble(), c.Cost) << c.Name;
        // Income and expenses ignore every condition but the dates.
        EXPECT_DOUBLE_EQ(s.TotalProfit(), c.Fund - c.Cost + 5 - 7) << c.Name;
    }
}

TEST_P(ProfitTest, OpenDatesAndAmountsWithoutAnItem)
{
    Money(QStringLiteral("fn_income"), D(2020, 1, 1), 0, 11);
    Money(QStringLiteral("fn_income"), D(2030, 1, 1), 1, 4);
    Money(QStringLiteral("fn_outlay"), D(2024, 1, 1), 0, 3);
    // With both dates null, the 2020 and 2030 amounts count.
    TProfitSumset s; // no dates: the whole history
    s.Build();
    const QList<TRow> rows = SumRows(s);
    // Amounts with no item add an "(未指定项目)" row after their section's items: sales, two income
    // items, unassigned income at 3, three expense items, unassigned expense at 7.
    ASSERT_EQ(rows.size(), 8);
    EXPECT_EQ(rows[3].Item, QStringLiteral("(未指定项目)"));
    EXPECT_DOUBLE_EQ(rows[3].Fund.toDouble(), 11);
    EXPECT_EQ(rows[7].Item, QStringLiteral("(未指定项目)"));
    EXPECT_DOUBLE_EQ(rows[7].Cost.toDouble(), 3);
    EXPECT_DOUBLE_EQ(s.TotalProfit(), 11 + 4 - 3);

    // The begin date alone.
    TProfitSumset later;
    later.Where()->BeginDateFld->SetValue(D(2025, 1, 1));
    later.Build();
    EXPECT_DOUBLE_EQ(later.TotalProfit(), 4);
    // From 2025 on only the 2030 income of 4 remains. No unassigned amounts fall in that period,
    // so both unassigned rows disappear and six rows are left.
    EXPECT_EQ(SumRows(later).size(), 6);
}

TEST_P(ProfitTest, GrossProfitIsSalesMinusStoredCostsAfterTheFill)
{
    Buy(D(2024, 2, 1), 2, {{1, 50, 3}, {4, 40, 2.5}});
    Sell(D(2024, 2, 3), 1, {{1, 30, 4}, {2, 7, 3.3}});
    Sell(D(2024, 2, 4), 2, {{1, 20, 5}, {4, 15, 4}});
    // The trailing 2 makes this a return, so it enters the sums below with its saletype Sign.
    Sell(D(2024, 2, 5), 2, {{4, 5, 4}}, 2);
    Sell(D(2024, 2, 9), 1, {{3, 11, 1.7}});
    // FillMissingSaleCosts must leave no detail line without a cost. The report is then checked
    // against signed sums read straight from saledl.
    FillMissingSaleCosts();
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from saledl where Cost is null")), 0);

    TProfitSumset s;
    s.Build();
    const double fund = Db().Scalar(QStringLiteral("select sum(t.Sign*d.Fund) from sale m, saledl d, saletype t where m.Id=d.MastId and "
                                                   "m.TypeId=t.Id"))
                            .toDouble();
    const double cost = Db().Scalar(QStringLiteral("select sum(t.Sign*d.Cost) from sale m, saledl d, saletype t where m.Id=d.MastId and "
                                                   "m.TypeId=t.Id"))
                            .toDouble();
    // A cost above 0 shows that the fill wrote costs, so the comparison below is not 0 against 0.
    ASSERT_GT(cost, 0);
    const QList<TRow> rows = SumRows(s);
    EXPECT_NEAR(rows[0].Fund.toDouble(), fund, 1e-4);
    EXPECT_NEAR(rows[0].Cost.toDouble(), cost, 1e-4);
    EXPECT_NEAR(rows[0].Profit, fund - cost, 1e-4);
}

// ---- cost rates -------------------------------------------------------------------------------

namespace {
// Category codes nest by prefix: 1. holds 1.1., and 2. stands apart. Goods 1 and 2 are tools,
// goods 3 is an appliance and goods 4 has no category.
class CostRateTest : public ProfitTest {
protected:
    void SetUp() override
    {
        ProfitTest::SetUp();
        if (HasFatalFailure())
            return;
        // 五金 (1.) holding 手工具 (1.1.), and 电器 (2.); goods 1 and 2 tools, 3 appliances, 4 none.
        Db().Execute(QStringLiteral("insert into wareclass(Id, Code, Name, SlfId, PrtId) values (1, '1.', '五金', 1, 0)"));
        Db().Execute(QStringLiteral("insert into wareclass(Id, Code, Name, SlfId, PrtId) values (2, '1.1.', '手工具', 2, 1)"));
        Db().Execute(QStringLiteral("insert into wareclass(Id, Code, Name, SlfId, PrtId) values (3, '2.', '电器', 3, 0)"));
        Db().Execute(QStringLiteral("update ware set ClassId=2 where Id in (1, 2)"));
        Db().Execute(QStringLiteral("update ware set ClassId=3 where Id=3"));
    }
    // Takes the base TCostRateSet, so it serves both the per-category and the per-goods sets.
    static void Period(TCostRateSet& s, const QDate& from, const QDate& to)
    {
        s.Where()->BeginDateFld->SetValue(from);
        s.Where()->EndDateFld->SetValue(to);
    }
    // "path buy rate percent" per row.
    static QStringList RateRows(TWareClassCostRateSet& s)
    {
        // Each line is path, purchase amount, rate text and share text. Empty cells show up as
        // blanks.
        QStringList out;
        TDataSet* ds = s.DataSet();
        for (int r = 0; r < ds->RecordCount(); ++r)
            out << QStringLiteral("%1 %2 %3 %4")
                       .arg(ds->ValueAt(r, s.WareClassPathFld->Index()).toString())
                       .arg(ds->ValueAt(r, s.BuyFundFld->Index()).toDouble())
                       .arg(ds->ValueAt(r, s.CostRateCalcFld->Index()).toString(), ds->ValueAt(r, s.PercentFld->Index()).toString());
        return out;
    }
};
} // namespace

TEST_P(CostRateTest, PurchasesAgainstSalesPerCategory)
{
    Buy(D(2024, 5, 2), 1, {{1, 100, 3}}); // 300 of 手工具
    Sell(D(2024, 5, 3), 1, {{1, 100, 12}}); // 1200
    TWareClassCostRateSet s;
    Period(s, D(2024, 5, 1), D(2024, 5, 31));
    QList<int> progress;
    s.OnProgress = [&](int, int position) { progress << position; };
    s.Build();
    // Rate = purchases / sales = 300 / 1200 = 25.00%. Share = the category's purchases / all
    // purchases = 100%. The parent row includes its sub-category, and rows with no purchases show
    // 0 with an empty rate and share.
    EXPECT_EQ(RateRows(s), (QStringList{"五金\\ 300 25.00% 100.00%", "五金\\手工具\\ 300 25.00% 100.00%", "电器\\ 0  ", "未归类 0  "}));
    EXPECT_DOUBLE_EQ(s.SaleFund, 1200);
    EXPECT_DOUBLE_EQ(s.TotalBuyFund, 300);
    EXPECT_EQ(s.TotalCostRate, QStringLiteral("25.00%"));
    // CostRateFld holds the number 25 behind the 25.00% text.
    EXPECT_EQ(s.DataSet()->ValueAt(0, s.CostRateFld->Index()).toDouble(), 25);
    // OnProgress receives positions 1 to 3 while the set builds.
    EXPECT_EQ(progress, (QList<int>{1, 2, 3}));
}

TEST_P(CostRateTest, SubCategoriesCountInTheirParentAndUnclassifiedGoodsApart)
{
    Buy(D(2024, 5, 2), 1, {{1, 10, 10}, {3, 10, 5}, {4, 20, 2.5}}); // 手工具 100, 电器 50, none 50
    Buy(D(2024, 5, 4), 1, {{1, 2, 10}}, 2);                         // a return of 20
    Sell(D(2024, 5, 3), 1, {{3, 10, 40}});                          // 400
    TWareClassCostRateSet s;
    Period(s, D(2024, 5, 1), D(2024, 5, 31));
    s.Build();
    // Tools 100 − 20 = 80, so 80/400 = 20%; 50/400 = 12.5%. Total purchases are 80 + 50 + 50 =
    // 180, so the shares are 80/180 = 44.44% and 50/180 = 27.78%, and the total rate is 180/400 =
    // 45%.
    EXPECT_EQ(RateRows(s), (QStringList{"五金\\ 80 20.00% 44.44%", "五金\\手工具\\ 80 20.00% 44.44%", "电器\\ 50 12.50% 27.78%",
                                    "未归类 50 12.50% 27.78%"}));
    EXPECT_DOUBLE_EQ(s.TotalBuyFund, 180);
    EXPECT_EQ(s.TotalCostRate, QStringLiteral("45.00%"));

    // A chosen category narrows the rows (no unclassified row) but not the sales amount.
    TWareClassCostRateSet tools;
    Period(tools, D(2024, 5, 1), D(2024, 5, 31));
    // The code "1." selects 五金 with its sub-category 手工具. The rates stay over all 400 of sales.
    tools.Where()->WareClassIdFld->SetValue(QStringLiteral("1."));
    tools.Build();
    EXPECT_EQ(RateRows(tools), (QStringList{"五金\\ 80 20.00% 44.44%", "五金\\手工具\\ 80 20.00% 44.44%"}));
}

TEST_P(CostRateTest, WithoutSalesEveryRateIsEmpty)
{
    Buy(D(2024, 5, 2), 1, {{1, 10, 10}});
    TWareClassCostRateSet s;
    Period(s, D(2024, 5, 1), D(2024, 5, 31));
    s.Build();
    // With no sales every rate is null and its text is empty, and the total rate text is empty
    // too.
    for (int r = 0; r < s.DataSet()->RecordCount(); ++r) {
        EXPECT_TRUE(s.DataSet()->ValueAt(r, s.CostRateFld->Index()).isNull()) << r;
        EXPECT_TRUE(s.DataSet()->ValueAt(r, s.CostRateCalcFld->Index()).toString().isEmpty()) << r;
    }
    EXPECT_TRUE(s.TotalCostRate.isEmpty());
    TWareCostRateSet g;
    Period(g, D(2024, 5, 1), D(2024, 5, 31));
    g.Build();
    EXPECT_TRUE(g.TotalCostRate.isEmpty());
    // The per-goods set still lists all four goods.
    EXPECT_EQ(g.DataSet()->RecordCount(), 4);
}

TEST_P(CostRateTest, PerGoodsItemNarrowedByCategoryAndPeople)
{
    RBuy other = BuyBill(D(2024, 5, 2), 2, {{2, 10, 4}}); // buyer 2 in house 2
    other.BuymanId = 2;
    // The returned record is not kept, since its id is not needed.
    Saved<RBuy, TBuyBill>(other);
    Buy(D(2024, 5, 2), 1, {{1, 10, 10}, {3, 10, 5}});
    RSale s2 = SaleBill(D(2024, 5, 3), 1, {{1, 10, 20}});
    s2.SalemanId = 2;
    Saved<RSale, TSaleBill>(s2);
    Sell(D(2024, 5, 3), 1, {{3, 10, 10}});

    struct TCase {
        const char* Name;
        std::function<void(TCostRateWhere*)> Set;
        double SaleFund;
        QList<double> BuyFunds; // goods 1..4 in the rows
    } cases[] = {
        {"全部", [](TCostRateWhere*) {}, 300, {100, 40, 50, 0}},
        {"手工具", [](TCostRateWhere* w) { w->WareClassIdFld->SetValue(QStringLiteral("1.1.")); }, 200, {100, 40}},
        {"五金", [](TCostRateWhere* w) { w->WareClassIdFld->SetValue(QStringLiteral("1.")); }, 200, {100, 40}},
        {"采购员二", [](TCostRateWhere* w) { w->BuymanIdFld->SetValue(2); }, 300, {0, 40, 0, 0}},
        {"销售员二", [](TCostRateWhere* w) { w->SalemanIdFld->SetValue(2); }, 200, {100, 40, 50, 0}},
        {"仓库二", [](TCostRateWhere* w) { w->HouseIdFld->SetValue(2); }, 0, {0, 40, 0, 0}},
    };
    for (const TCase& c : cases) {
        TWareCostRateSet s;
        Period(s, D(2024, 5, 1), D(2024, 5, 31));
        c.Set(s.Where());
        s.Build();
        EXPECT_DOUBLE_EQ(s.SaleFund, c.SaleFund) << c.Name;
        QList<double> buys;
        for (int r = 0; r < s.DataSet()->RecordCount(); ++r)
            buys << s.DataSet()->ValueAt(r, s.BuyFundFld->Index()).toDouble();
        EXPECT_EQ(buys, c.BuyFunds) << c.Name;
    }
}

// Runs each test fixture on every engine the macro supplies.
INSTANTIATE_DB_TEST(ProfitTest);
INSTANTIATE_DB_TEST(CostRateTest);
