// Purchase queries and summaries: signs of returns in every sum, the pivot columns of a date,
// the average price, the unsettled filter, clause order and typed text taken literally.
#include "../bills/BillFixture.h"

#include "purchase/BuyQueries.h"

#include <memory>

namespace {
// Adds to BillTest a helper that records payments against purchase bills, used by the
// unsettled-filter test.
class BuyQueryTest : public BillTest {
protected:
    // A payment of pay and discount settled on one purchase bill.
    void Pay(int id, int buyId, double pay, double discount)
    {
        // The payment and its single line share the given id as Id, dlId and MastId, so each call
        // needs an unused id. The amounts go into the statement text through arg.
        Db().Execute(QStringLiteral("insert into payment (Id, Code, BizDate, ClientId, Prefund, OtherFund, PayFund, DisFund, Sign) "
                                    "values (%1, 'FK%1', '2024-05-01', 1, 0, 0, %2, %3, 1)")
                         .arg(id)
                         .arg(pay)
                         .arg(discount));
        Db().Execute(QStringLiteral("insert into paymentdl (dlId, MastId, BuyId, dlPayFund, dlDisFund) values (%1, %1, %2, %3, %4)")
                         .arg(id)
                         .arg(buyId)
                         .arg(pay)
                         .arg(discount));
    }
};

// A shorthand for summing one field over every row of a dataset.
double Sum(TDataSet* ds, TField* f) { return SumDataSetField(ds, f); }
} // namespace

TEST_P(BuyQueryTest, AReturnLowersEverySum)
{
    // A purchase of 10 × 5 = 50 and a return of 4 × 5 = 20 on the same day. Every sum below
    // expects 10 − 4 = 6 and 50 − 20 = 30.
    Buy(D(2024, 3, 4), 1, {{1, 10, 5}});
    Buy(D(2024, 3, 4), 1, {{1, 4, 5}}, 2);

    TBuyDetails details;
    ASSERT_EQ(details.OpenWhere(), 2);
    EXPECT_DOUBLE_EQ(Sum(details.DataSet(), details.QtyFld), 6);
    EXPECT_DOUBLE_EQ(Sum(details.DataSet(), details.FundFld), 30);
    // The detail view's partner column is expected to read from the SupplierName column.
    EXPECT_EQ(details.PartnerNameFld->FieldName(), QStringLiteral("SupplierName"));

    TBuyBillSums bills;
    ASSERT_EQ(bills.OpenWhere(), 2);
    // The return is expected as the last bill row, carried with a negative quantity and amount.
    bills.DataSet()->Last();
    EXPECT_DOUBLE_EQ(bills.QtyFld->AsFloat(), -4);
    EXPECT_DOUBLE_EQ(bills.FundFld->AsFloat(), -20);
    EXPECT_EQ(bills.DetailCountFld->AsInteger(), 1);

    TBuyDaySums days;
    ASSERT_EQ(days.OpenWhere(), 1);
    EXPECT_EQ(days.BizDateFld->AsDate(), D(2024, 3, 4));
    EXPECT_DOUBLE_EQ(days.QtyFld->AsFloat(), 6);
    EXPECT_DOUBLE_EQ(days.FundFld->AsFloat(), 30);

    TBuyMonthSums months;
    ASSERT_EQ(months.OpenWhere(), 1);
    EXPECT_EQ(months.YearXFld->AsInteger(), 2024);
    EXPECT_EQ(months.MonthXFld->AsInteger(), 3);
    EXPECT_DOUBLE_EQ(months.FundFld->AsFloat(), 30);

    TBuyGathering gathering;
    // There are two bills and neither is paid, so the amount owed and the balance are both 30.
    ASSERT_EQ(gathering.OpenWhere(), 2);
    EXPECT_DOUBLE_EQ(Sum(gathering.DataSet(), gathering.ShldFundFld), 30);
    EXPECT_DOUBLE_EQ(Sum(gathering.DataSet(), gathering.BalanceFundFld), 30);

    TBuySumWare ware;
    ware.Calculate();
    ASSERT_TRUE(ware.DataSet()->Locate(QStringLiteral("WareId"), 1));
    EXPECT_DOUBLE_EQ(ware.QtyTotFld->AsFloat(), 6);
    EXPECT_DOUBLE_EQ(ware.TotalFld->AsFloat(), 30);
    // The average is 30 / 6 = 5. MonthFld counts from 0, so index 2 is March.
    EXPECT_DOUBLE_EQ(ware.PriceAvgFld->AsFloat(), 5);
    EXPECT_DOUBLE_EQ(ware.MonthFld[2]->AsFloat(), 30);
}

// Every pivot puts a line of Sunday 31 December into December, the fourth quarter and Sunday.
TEST_P(BuyQueryTest, PivotsSpreadADateOverMonthQuarterAndWeekday)
{
    // Category 1 with code "1." is given to goods 2 so the category pivot has a row to find.
    Db().Execute(QStringLiteral("insert into wareclass (Id, Code, Name) values (1, '1.', '五金')"));
    Db().Execute(QStringLiteral("update ware set ClassId=1 where Id=2"));
    // One line of 3 × 2.5 = 7.5, dated on a Sunday in December.
    Buy(D(2023, 12, 31), 1, {{2, 3, 2.5}});
    ASSERT_EQ(D(2023, 12, 31).dayOfWeek(), Qt::Sunday);

    // Each case picks an entry of BuySumObjects by index and gives the key field and value of the
    // row it should produce for the bill above.
    const struct {
        int object;
        QString keyField;
        QVariant key;
    } cases[] = {{0, QStringLiteral("SplrId"), 1},       {1, QStringLiteral("BuymanId"), 1}, {2, QStringLiteral("WareId"), 2},
                 {3, QStringLiteral("WarecataCode"), QStringLiteral("1.")}, {4, QStringLiteral("Year"), 2023}};
    for (const auto& c : cases) {
        const TSumObject& object = BuySumObjects()[c.object];
        SCOPED_TRACE(object.Name.toStdString());
        // The created view is owned here and freed at the end of each case.
        std::unique_ptr<TTradeSumView> view(object.Create(nullptr));
        int progressed = 0;
        // With one item to go through, progress is expected to report a count of 1 and to end at
        // position 1.
        view->OnProgress = [&](int count, int position) {
            EXPECT_EQ(count, 1);
            progressed = position;
        };
        view->Calculate();
        EXPECT_EQ(progressed, 1);
        ASSERT_TRUE(view->DataSet()->Locate(c.keyField, c.key));
        // Columns count from 0: month 11 is December, quarter 3 is the fourth quarter, and weekday
        // 6 is Sunday with Monday at 0.
        EXPECT_DOUBLE_EQ(view->MonthFld[11]->AsFloat(), 7.5);
        EXPECT_DOUBLE_EQ(view->QuarterFld[3]->AsFloat(), 7.5);
        EXPECT_DOUBLE_EQ(view->WeekdayFld[6]->AsFloat(), 7.5);
        EXPECT_DOUBLE_EQ(view->TotalFld->AsFloat(), 7.5);
        // Periods with no lines stay null rather than 0.
        EXPECT_TRUE(view->MonthFld[0]->IsNull());
        EXPECT_TRUE(view->QuarterFld[0]->IsNull());
        EXPECT_TRUE(view->WeekdayFld[0]->IsNull());
    }
    EXPECT_EQ(BuySumObjects()[3].Grid[1], 269);
    // The supplier object's caption for the quarter period.
    EXPECT_EQ(SumCaption(BuySumObjects()[0].Name, TSumPeriod::Quarter), QStringLiteral("供应商季表"));
}

TEST_P(BuyQueryTest, AverageEmptyWhenQuantityCancelsAndHideZeroKeepsSuchRows)
{
    // Goods 2 is bought 3 × 4 and returned 3 × 4. Goods 1 is bought 2 × 6 = 12 with no return.
    Buy(D(2024, 1, 10), 1, {{2, 3, 4}, {1, 2, 6}});
    Buy(D(2024, 1, 11), 1, {{2, 3, 4}}, 2);

    TBuySumWare view;
    view.Calculate();
    EXPECT_EQ(view.DataSet()->RecordCount(), 4) << "every goods item has its row";
    ASSERT_TRUE(view.DataSet()->Locate(QStringLiteral("WareId"), 2));
    // Goods 2 nets to quantity 0 and total 0. The total is a real 0, but the average is left null
    // instead of dividing 0 by 0.
    EXPECT_DOUBLE_EQ(view.QtyTotFld->AsFloat(), 0);
    EXPECT_DOUBLE_EQ(view.TotalFld->AsFloat(), 0);
    EXPECT_FALSE(view.TotalFld->IsNull());
    EXPECT_TRUE(view.PriceAvgFld->IsNull());

    // HideZero drops the goods no line touched. It keeps goods 2, whose lines cancel, and goods 1,
    // whose average is 12 / 2 = 6.
    view.HideZero();
    EXPECT_EQ(view.DataSet()->RecordCount(), 2) << "goods no line reached go, goods whose lines cancel out stay";
    EXPECT_TRUE(view.DataSet()->Locate(QStringLiteral("WareId"), 2));
    ASSERT_TRUE(view.DataSet()->Locate(QStringLiteral("WareId"), 1));
    EXPECT_DOUBLE_EQ(view.PriceAvgFld->AsFloat(), 6);

    // The week period shows only the weekday columns.
    view.ShowPeriod(TSumPeriod::Week);
    EXPECT_FALSE(view.MonthFld[0]->Visible);
    EXPECT_TRUE(view.WeekdayFld[0]->Visible);
    EXPECT_FALSE(view.QuarterFld[0]->Visible);
}

TEST_P(BuyQueryTest, MissingObjectsAreNamedByTheirId)
{
    Buy(D(2024, 1, 10), 1, {{1, 1, 1}});
    TBuySumSupplier view;
    view.Condition()->SupplierIdFld->SetValue(1);
    // The supplier is renamed after the condition is set and before Calculate, and the row shows
    // the new name.
    Db().Execute(QStringLiteral("update supplier set Name='改名' where Id=1"));
    view.Calculate();
    ASSERT_EQ(view.DataSet()->RecordCount(), 1);
    EXPECT_EQ(view.SplrNameFld->AsString(), QStringLiteral("改名"));

    // Goods outside the chosen category still add up, under a row of their own.
    Db().Execute(QStringLiteral("insert into wareclass (Id, Code, Name) values (1, '1.', '五金')"));
    // Goods 1 has no category. Next to the inserted category "1." there is a row with an empty
    // code, named by class id 0, holding the 1 × 1 line.
    TBuySumWarecata cata;
    cata.Calculate();
    ASSERT_EQ(cata.DataSet()->RecordCount(), 2);
    ASSERT_TRUE(cata.DataSet()->Locate(QStringLiteral("WarecataCode"), QString()));
    EXPECT_EQ(cata.WarecataNameFld->AsString(), QStringLiteral("没找到相应的类别Id=0"));
    EXPECT_DOUBLE_EQ(cata.TotalFld->AsFloat(), 1);
}

TEST_P(BuyQueryTest, UnsettledFilterHidesBillsPaidInFull)
{
    // One bill is 10 × 10 = 100 and the other is 20 × 10 = 200.
    const RBuy paid = Buy(D(2024, 4, 1), 1, {{1, 10, 10}});
    const RBuy open = Buy(D(2024, 4, 2), 1, {{1, 20, 10}});
    // The first bill has 20 paid at entry. With the payment of 50 and the discount of 30 below it
    // is settled: 100 − 20 − 50 − 30 = 0.
    Db().Execute(QStringLiteral("update buy set RecpFund=20, RecpFund1=20 where Id=%1").arg(paid.Id));
    Pay(1, paid.Id, 50, 30);
    // The second bill gets 0.0001, which leaves 200 − 0.0001 = 199.9999.
    Pay(2, open.Id, 0.0001, 0);

    TBuyGathering g;
    ASSERT_EQ(g.OpenWhere(), 2);
    ASSERT_TRUE(g.DataSet()->Locate(QStringLiteral("BillId"), paid.Id));
    EXPECT_DOUBLE_EQ(g.XianJieFundFld->AsFloat(), 20);
    EXPECT_DOUBLE_EQ(g.SettledFundFld->AsFloat(), 50);
    EXPECT_DOUBLE_EQ(g.DiscountFundFld->AsFloat(), 30);
    EXPECT_DOUBLE_EQ(g.BalanceFundFld->AsFloat(), 0);
    EXPECT_EQ(g.SettledFundFld->FieldName(), QStringLiteral("PaymentFund"));

    // OnlyOpen(true) leaves only the bill with a balance left, and OnlyOpen(false) shows both
    // again.
    g.OnlyOpen(true);
    ASSERT_EQ(g.DataSet()->RecordCount(), 1);
    EXPECT_EQ(g.BillIdFld->AsInteger(), open.Id);
    EXPECT_DOUBLE_EQ(g.BalanceFundFld->AsFloat(), 199.9999) << "money at four decimals";
    g.OnlyOpen(false);
    EXPECT_EQ(g.DataSet()->RecordCount(), 2);

    // A bill id in the condition narrows the query to that bill.
    g.Condition()->BillIdFld->SetValue(paid.Id);
    EXPECT_EQ(g.OpenWhere(), 1);
}

TEST_P(BuyQueryTest, ClausesFollowTheListOrder)
{
    // Every condition field is set so that ConditionText holds all the clauses, and each clause
    // must appear after the one before it in the order list.
    TBuySet set;
    TBuyCondition* c = set.Condition();
    c->BeginDateFld->SetValue(D(2024, 1, 1));
    c->EndDateFld->SetValue(D(2024, 1, 31));
    // The supplier condition is expected as m.ClientId=1.
    c->SupplierIdFld->SetValue(1);
    c->HouseIdFld->SetValue(2);
    c->BuymanIdFld->SetValue(3);
    c->BillCodeFld->SetValue(QStringLiteral("JH"));
    c->TypeIdFld->SetValue(1);
    c->xNoteFld->SetValue(QStringLiteral("急"));
    // Bill id 0 is still a set value, and it is expected to produce m.Id=0.
    c->BillIdFld->SetValue(0);
    c->WareCodeXFld->SetValue(QStringLiteral("W"));
    c->WareLookIdXFld->SetValue(QStringLiteral("L"));
    c->WareNameXFld->SetValue(QStringLiteral("N"));
    const QString text = set.ConditionText();
    const QStringList order{QStringLiteral("m.BizDate>="), QStringLiteral("m.BizDate<="), QStringLiteral("m.ClientId=1"),
                            QStringLiteral("m.HouseId=2"), QStringLiteral("m.BuymanId=3"), QStringLiteral("m.Code like"),
                            QStringLiteral("m.TypeId=1"), QStringLiteral("m.[Note] like"), QStringLiteral("m.Id=0"),
                            QStringLiteral("where Code like"), QStringLiteral("where LookId like"), QStringLiteral("where Name like")};
    // Starting at -1 lets the first clause sit at any position, including 0. A missing clause
    // gives -1 from indexOf and fails the check.
    qsizetype last = -1;
    for (const QString& part : order) {
        const qsizetype at = text.indexOf(part);
        EXPECT_GT(at, last) << part.toStdString() << " in " << text.toStdString();
        last = at;
    }
    // The text starts with " and " so it can be appended to a statement's where clause.
    EXPECT_TRUE(text.startsWith(QStringLiteral(" and m.BizDate>=")));
    // The five typed texts (bill code, note, ware code, look id and ware name) are expected as
    // parameters, so the note's text never appears in the clause itself.
    EXPECT_EQ(set.ConditionParams().size(), 5) << "typed text travels as parameters";
    EXPECT_FALSE(text.contains(QStringLiteral("急")));
    // No bill matches, so the query returns no rows and nothing is reported.
    EXPECT_EQ(set.OpenWhere(), 0);
    EXPECT_TRUE(prompter.All.isEmpty());
}

// A quote, % or _ typed into a search box is looked for as it is.
TEST_P(BuyQueryTest, TypedTextNeitherBreaksNorWidens)
{
    RBuy a = BuyBill(D(2024, 2, 1), 1, {{1, 1, 1}});
    a.Note = QStringLiteral("降价50%");
    Saved<RBuy, TBuyBill>(a);
    RBuy b = BuyBill(D(2024, 2, 2), 1, {{2, 1, 1}});
    b.Note = QStringLiteral("O'Neil 500");
    Saved<RBuy, TBuyBill>(b);
    // There are two one-unit bills: the first note holds a literal %, the second a quote, and
    // goods 2 is renamed to hold a literal _.
    Db().Execute(QStringLiteral("update ware set Name='A_B' where Id=2"));

    // Each case gives a note text, a ware name text and the expected rows. For example, "%" finds
    // only the note with a real %, "_" finds no note but does find the name A_B, and "50" finds
    // both notes.
    const struct {
        QString note;
        QString wareName;
        int rows;
    } cases[] = {
        {QStringLiteral("%"), QString(), 1},       {QStringLiteral("0%"), QString(), 1},  {QStringLiteral("O'N"), QString(), 1},
        {QStringLiteral("'"), QString(), 1},       {QStringLiteral("_"), QString(), 0},   {QString(), QStringLiteral("_"), 1},
        {QString(), QStringLiteral("A_"), 1},      {QString(), QStringLiteral("%"), 0},   {QStringLiteral("50"), QString(), 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString(c.note + u'|' + c.wareName).toStdString());
        TBuySet set;
        set.Condition()->xNoteFld->SetValue(c.note);
        set.Condition()->WareNameXFld->SetValue(c.wareName);
        // The bill list, the detail list and the goods summary must agree. Every line is 1 × 1, so
        // the summed total equals the row count.
        EXPECT_EQ(set.OpenWhere(), c.rows);
        TBuyDetails details;
        details.Condition()->xNoteFld->SetValue(c.note);
        details.Condition()->WareNameXFld->SetValue(c.wareName);
        EXPECT_EQ(details.OpenWhere(), c.rows);
        TBuySumWare ware;
        ware.Condition()->xNoteFld->SetValue(c.note);
        ware.Condition()->WareNameXFld->SetValue(c.wareName);
        ware.Calculate();
        EXPECT_DOUBLE_EQ(SumDataSetField(ware.DataSet(), ware.TotalFld), c.rows);
    }
    EXPECT_TRUE(prompter.All.isEmpty());
}

TEST_P(BuyQueryTest, DetailsTopOneGivesTheNewestLine)
{
    Buy(D(2024, 1, 5), 1, {{1, 1, 7}});
    Buy(D(2024, 3, 5), 1, {{1, 1, 9}, {1, 1, 9.5}});
    Buy(D(2024, 2, 5), 1, {{1, 1, 8}, {2, 1, 100}});

    TBuyDetails d;
    d.Condition()->WareIdFld->SetValue(1);
    // Newest date first with a top of 1 keeps one line, which is the last line of the March bill.
    d.Condition()->OrderByDateDescFld->SetValue(true);
    d.Condition()->TopFld->SetValue(1);
    ASSERT_EQ(d.OpenWhere(), 1);
    EXPECT_DOUBLE_EQ(d.PriceFld->AsFloat(), 9.5) << "the last line of the newest bill";
    // A top of 0 sets no limit, so all four lines of goods 1 come back, March first and January
    // last.
    d.Condition()->TopFld->SetValue(0);
    ASSERT_EQ(d.OpenWhere(), 4);
    EXPECT_EQ(d.BizDateFld->AsDate(), D(2024, 3, 5));
    d.DataSet()->Last();
    EXPECT_DOUBLE_EQ(d.PriceFld->AsFloat(), 7);

    // A category narrows by its path code.
    Db().Execute(QStringLiteral("insert into wareclass (Id, Code, Name) values (1, '1.', 'A'), (2, '1.2.', 'B'), (3, '2.', 'C')"));
    // Goods 2 goes to category "1.2.", which sits under "1.". Filtering by "1." finds its line,
    // and filtering by "2." finds none.
    Db().Execute(QStringLiteral("update ware set ClassId=2 where Id=2"));
    TBuyDetails byClass;
    byClass.Condition()->WareClassIdFld->SetValue(QStringLiteral("1."));
    ASSERT_EQ(byClass.OpenWhere(), 1);
    EXPECT_EQ(byClass.WareIdFld->AsInteger(), 2);
    byClass.Condition()->WareClassIdFld->SetValue(QStringLiteral("2."));
    EXPECT_EQ(byClass.OpenWhere(), 0);
}

INSTANTIATE_DB_TEST(BuyQueryTest);
