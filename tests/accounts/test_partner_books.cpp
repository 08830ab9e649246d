// Other receivable/payable bills, the partner statement and detailed book, the period figures,
// the all-partner summary and aging, on both sides (clients and suppliers) and both engines.
#include "../bills/BillFixture.h"

#include "accounts/PartnerBooks.h"
#include "accounts/ShldBill.h"

#include <QRandomGenerator>

namespace {
// The tables of one side, for bills written with plain SQL.
struct TSideCase {
    // Holds the trading, settlement and allocation tables of one partner side, with its brief
    // texts and kinds. The helpers below read these to write plain SQL and to check the statement.
    const TPartnerSide* Side;
    // The side of the other receivable or payable bills, which ShldStore saves, loads, lists and
    // deletes.
    const TShldSide* Shld;
    QString Fund; // RecFund / PayFund
    // A label passed to SCOPED_TRACE, so that any failure names the side it happened on.
    const char* Name;
};
// Clients pair with the receivable bills and suppliers with the payable ones. Every test that
// loops over this array runs all its checks once for each side.
const TSideCase kSides[] = {{&PartnerSide::Client, &ShldSide::In, QStringLiteral("RecFund"), "client"},
                            {&PartnerSide::Supplier, &ShldSide::Out, QStringLiteral("PayFund"), "supplier"}};

// One statement row. In and Out are kept as QVariant so that a test can tell an empty column apart
// from an amount of 0.
struct TBookLine {
    QString Brief;
    QVariant In;
    QVariant Out;
    double Balance;
};

class BooksTest : public BillTest {
protected:
    // Adds partners 2 to 4 to both the client table and the supplier table, because the summary
    // and aging tests count four partners per side. Also adds item 1 to both item tables, since
    // Other always uses that item.
    void SetUp() override
    {
        BillTest::SetUp();
        // Returns after a fatal failure in the base setup, so the inserts below never run on a
        // fixture that is only half built.
        if (HasFatalFailure())
            return;
        for (int id = 2; id <= 4; ++id) {
            Db().Execute(QStringLiteral("insert into client(Id, Name, LookId) values (%1, '客户%1', 'KH%1')").arg(id));
            Db().Execute(QStringLiteral("insert into supplier(Id, Name, LookId) values (%1, '供应商%1', 'GY%1')").arg(id));
        }
        // Item 1 is named 期初余额. The statement shows this name after 应收 or 应付 on the line of an
        // other bill.
        Db().Execute(QStringLiteral("insert into fn_shouldin_item(Id, Name) values (1, '期初余额')"));
        Db().Execute(QStringLiteral("insert into fn_shouldout_item(Id, Name) values (1, '期初余额')"));
    }

    // Next ids for the SQL-written trading bills, settlements and allocation lines. They are not
    // reset between the two sides of a loop, so the second side's bills carry on the numbering.
    int m_nextTrade = 1;
    int m_nextMoney = 1;
    int m_nextLine = 1;

    // A trading bill of the side (sale or purchase) without lines.
    int Trade(const TSideCase& c, int partner, const QDate& date, int type, double fund, double cash)
    {
        const int id = m_nextTrade++;
        // The bill time is 9:00, an hour before the 10:00 that Settle writes. So a trading bill
        // and a settlement on the same date have distinct times, with the trading bill earlier.
        Db().Execute(QStringLiteral("insert into %1 (Id, Code, BizDate, ClientId, HouseId, TypeId, ShldFund, RecpFund, BillTime) values "
                                    "(%2, 'T%2', %3, %4, 1, %5, %6, %7, %8)")
                         .arg(c.Side->Trade)
                         .arg(id)
                         .arg(Db().DateLiteral(date))
                         .arg(partner)
                         .arg(type)
                         .arg(fund)
                         .arg(cash)
                         .arg(Db().Dialect().DateTimeLiteral(QDateTime(date, QTime(9, 0)))));
        return id;
    }
    // A settlement (receipt or payment) with its allocations (bill id, amount).
    int Settle(const TSideCase& c, int partner, const QDate& date, int sign, double settled, double other, double advance, double discount,
               const QVector<QPair<int, double>>& lines = {})
    {
        const int id = m_nextMoney++;
        // The settled amount goes into the side's own column (RecFund or PayFund), the advance
        // into Prefund and the discount into DisFund. A sign of −1 writes a reversed settlement.
        Db().Execute(QStringLiteral("insert into %1 (Id, Code, BizDate, ClientId, Prefund, OtherFund, %2, DisFund, Sign, BillTime) values "
                                    "(%3, 'S%3', %4, %5, %6, %7, %8, %9, %10, %11)")
                         .arg(c.Side->Money, c.Fund)
                         .arg(id)
                         .arg(Db().DateLiteral(date))
                         .arg(partner)
                         .arg(advance)
                         .arg(other)
                         .arg(settled)
                         .arg(discount)
                         .arg(sign)
                         .arg(Db().Dialect().DateTimeLiteral(QDateTime(date, QTime(10, 0)))));
        // Each allocation ties part of this settlement to one trading bill, with a line discount
        // of 0. The aging test depends on these ties.
        for (const auto& [bill, amount] : lines)
            Db().Execute(QStringLiteral("insert into %1 (dlId, MastId, %2, %3, dlDisFund) values (%4, %5, %6, %7, 0)")
                             .arg(c.Side->MoneyLines, c.Side->LineBill, c.Side->LineFund)
                             .arg(m_nextLine++)
                             .arg(id)
                             .arg(bill)
                             .arg(amount));
        return id;
    }
    // Saves an other bill through ShldStore instead of SQL, so the store assigns its Id, code and
    // maker. A failed save is reported as a test failure, but the record is still returned.
    RShld Other(const TSideCase& c, int partner, const QDate& date, int sign, double fund)
    {
        RShld b;
        b.BizDate = date;
        b.ClientId = partner;
        b.ItemId = 1;
        b.HandmanId = 1;
        b.Sign = sign;
        // Fund1 is the amount in the bill's currency. Save derives Fund from Fund1 and the rate.
        b.Fund1 = fund;
        QString message;
        EXPECT_TRUE(ShldStore::Save(*c.Shld, b, message)) << message.toStdString();
        return b;
    }
    double Balance(const TSideCase& c, int partner, const QDate& date)
    {
        // Builds a fresh calculator on each call, prepares it at the date and computes the one
        // partner. This gives the reference balance that the book views are compared against.
        auto calc = c.Side->MakeBalanceCalc();
        calc->Prepare(date);
        calc->Compute(partner);
        return calc->Balance;
    }
    static QVector<TBookLine> Lines(TPartnerBook& book)
    {
        QVector<TBookLine> out;
        TDataSet* ds = book.DataSet();
        for (int r = 0; r < ds->RecordCount(); ++r)
            out.append({ds->ValueAt(r, book.BriefFld->Index()).toString(), ds->ValueAt(r, book.InFundFld->Index()),
                        ds->ValueAt(r, book.OutFundFld->Index()), ds->ValueAt(r, book.BalanceFld->Index()).toDouble()});
        return out;
    }
};

} // namespace

// The worked example on both sides: a bill of 1000 with 200 in cash, a settlement of 300 with
// a discount of 50 and an advance of 100.
TEST_P(BooksTest, StatementOfTheWorkedExample)
{
    for (const TSideCase& c : kSides) {
        SCOPED_TRACE(c.Name);
        Trade(c, 1, D(2024, 3, 10), 1, 1000, 200);
        // The arguments are settled 300, other 0, advance 100 and discount 50. So the money line
        // shows 300 + 0 + 100 = 400 and the discount line shows 50.
        Settle(c, 1, D(2024, 3, 10), 1, 300, 0, 100, 50);
        TPartnerBook book(*c.Side);
        book.Build(1, D(2024, 3, 10), D(2024, 3, 10));
        const QString type = c.Side->IsClient ? QStringLiteral("销售") : QStringLiteral("进货");
        const QString typeName = Db().Scalar(QStringLiteral("select Name from %1 where Id=1").arg(c.Side->TradeType)).toString();
        const QVector<TBookLine> lines = Lines(book);
        // Five rows: the opening line, the bill, its cash part, the settlement and its discount.
        ASSERT_EQ(lines.size(), 5);
        EXPECT_EQ(lines[0].Brief, QStringLiteral("结存"));
        EXPECT_EQ(book.DataSet()->ValueAt(0, book.BizDateFld->Index()).toDate(), D(2024, 3, 9)) << "the day before the period";
        // The opening line carries type −1, which is distinct from the trading and money kinds
        // checked below.
        EXPECT_EQ(book.DataSet()->ValueAt(0, book.TypeIdFld->Index()).toInt(), -1);
        EXPECT_EQ(lines[0].Balance, 0);
        EXPECT_EQ(lines[1].Brief, typeName);
        EXPECT_EQ(lines[1].In.toDouble(), 1000);
        EXPECT_EQ(lines[2].Brief, typeName + QStringLiteral("现结"));
        EXPECT_EQ(lines[2].Out.toDouble(), 200);
        EXPECT_EQ(lines[3].Brief, c.Side->MoneyBrief);
        EXPECT_EQ(lines[3].Out.toDouble(), 400) << "settled + other + advance on one line";
        EXPECT_EQ(lines[4].Brief, QStringLiteral("折扣 "));
        EXPECT_EQ(lines[4].Out.toDouble(), 50);
        EXPECT_EQ(lines[4].Balance, 350);
        // The running balance is 0 + 1000 − 200 − 400 − 50 = 350, the same figure the balance
        // calculator gives.
        EXPECT_EQ(Balance(c, 1, D(2024, 3, 10)), 350) << "the statement closes at the balance";
        EXPECT_EQ(book.DataSet()->ValueAt(1, book.TypeIdFld->Index()).toInt(), c.Side->TradeKind);
        EXPECT_EQ(book.DataSet()->ValueAt(3, book.TypeIdFld->Index()).toInt(), c.Side->MoneyKind);
        Q_UNUSED(type);
        Db().Execute(QStringLiteral("delete from %1").arg(c.Side->Money));
    }
}

// The smaller rules of the statement, each on both sides.
TEST_P(BooksTest, StatementRules)
{
    for (const TSideCase& c : kSides) {
        SCOPED_TRACE(c.Name);
        TPartnerBook book(*c.Side);

        // A partner without any bill: the opening line alone, at 0.
        book.Build(2, D(2024, 1, 1), D(2024, 12, 31));
        ASSERT_EQ(Lines(book).size(), 1);
        EXPECT_EQ(Lines(book)[0].Balance, 0);

        // A reversed settlement raises the balance; a zero-amount one shows 0 in 减少; a bill
        // before the period is in the opening balance; a bill on the end date is in.
        Trade(c, 3, D(2024, 1, 31), 1, 500, 0);
        Settle(c, 3, D(2024, 2, 1), -1, 40, 0, 0, 0);
        Settle(c, 3, D(2024, 2, 2), 1, 0, 0, 0, 0);
        Trade(c, 3, D(2024, 2, 29), 2, 60, 0);
        Trade(c, 3, D(2024, 3, 1), 1, 999, 0);
        // Period 2-1 to 2-29. The bill of 1-31 makes the opening 500. The reversed settlement of
        // 40 goes to In (540). The zero settlement adds a row but no change. The return of 60
        // leaves 480. The bill of 3-1 is left out.
        book.Build(3, D(2024, 2, 1), D(2024, 2, 29));
        const QVector<TBookLine> lines = Lines(book);
        ASSERT_EQ(lines.size(), 4);
        EXPECT_EQ(lines[0].Balance, 500);
        EXPECT_EQ(lines[1].In.toDouble(), 40);
        EXPECT_EQ(lines[1].Balance, 540);
        EXPECT_TRUE(lines[2].In.isNull());
        EXPECT_EQ(lines[2].Out.toDouble(), 0);
        EXPECT_FALSE(lines[2].Out.isNull()) << "a zero amount goes to 减少 as 0";
        EXPECT_EQ(lines[3].Out.toDouble(), 60) << "a return lowers";
        EXPECT_EQ(lines[3].Balance, 480);
        EXPECT_EQ(Balance(c, 3, D(2024, 2, 29)), 480);

        // An other bill: "应收 "/"应付 " and the item's name, by its direction.
        Other(c, 4, D(2024, 5, 1), 1, 500);
        Other(c, 4, D(2024, 5, 2), -1, 120.5);
        // Partner 4 has only the two other bills: 500 coming in, then 120.5 going out with
        // direction −1, which closes at 379.5.
        book.Build(4, D(2024, 5, 1), D(2024, 5, 31));
        const QVector<TBookLine> other = Lines(book);
        ASSERT_EQ(other.size(), 3);
        EXPECT_EQ(other[1].Brief, c.Side->ShouldBrief + QStringLiteral("期初余额"));
        EXPECT_EQ(other[1].In.toDouble(), 500);
        EXPECT_EQ(other[2].Out.toDouble(), 120.5);
        EXPECT_EQ(other[2].Balance, 379.5);
        EXPECT_EQ(Balance(c, 4, D(2024, 4, 30)), 0) << "an opening receivable counts from its date on";
        EXPECT_EQ(Balance(c, 4, D(2024, 5, 1)), 500);
    }
}

// Each trading bill's line names its type and warehouse and carries its code and note; a return
// with cash paid back raises the balance by the cash; a bill without a warehouse shows none.
TEST_P(BooksTest, StatementNamesTypesAndWarehouses)
{
    for (const TSideCase& c : kSides) {
        SCOPED_TRACE(c.Name);
        // Reads a type's display name from the side's type table, since the brief text of each
        // trading line uses that name.
        auto typeName = [&](int type) {
            return Db().Scalar(QStringLiteral("select Name from %1 where Id=%2").arg(c.Side->TradeType).arg(type)).toString();
        };
        const int a = Trade(c, 2, D(2024, 6, 1), 1, 100, 0);
        const int b = Trade(c, 2, D(2024, 6, 2), 2, 40, 30);
        const int d = Trade(c, 2, D(2024, 6, 3), 1, 70, 0);
        // Bill b moves to warehouse 3 and gets a note, and bill d loses its warehouse. So the rows
        // below must show each bill's own house and note.
        Db().Execute(QStringLiteral("update %1 set HouseId=3, [Note]='退回' where Id=%2").arg(c.Side->Trade).arg(b));
        Db().Execute(QStringLiteral("update %1 set HouseId=null where Id=%2").arg(c.Side->Trade).arg(d));
        const int s = Settle(c, 2, D(2024, 6, 3), 1, 50, 0, 0, 0);
        // Expected rows after the opening line, in order. The return b puts 40 out (100 − 40 =
        // 60). Its cash paid back, 30, then comes in on a 现结 line (90). Bill d adds 70 (160). The
        // settlement of 50 ends the statement at 110.
        const struct {
            QString Brief;
            QVariant House, Code, Note;
            int Kind, Id;
            double In, Out, Balance;
        } expected[] = {
            {typeName(1), QStringLiteral("仓库1"), QStringLiteral("T%1").arg(a), {}, c.Side->TradeKind, a, 100, 0, 100},
            {typeName(2), QStringLiteral("仓库3"), QStringLiteral("T%1").arg(b), QStringLiteral("退回"), c.Side->TradeKind, b, 0, 40, 60},
            {typeName(2) + QStringLiteral("现结"), QStringLiteral("仓库3"), QStringLiteral("T%1").arg(b), QStringLiteral("退回"),
             c.Side->TradeKind, b, 30, 0, 90},
            {typeName(1), {}, QStringLiteral("T%1").arg(d), {}, c.Side->TradeKind, d, 70, 0, 160},
            {c.Side->MoneyBrief, {}, QStringLiteral("S%1").arg(s), {}, c.Side->MoneyKind, s, 0, 50, 110},
        };
        TPartnerBook book(*c.Side);
        book.Build(2, D(2024, 6, 1), D(2024, 6, 30));
        TDataSet* ds = book.DataSet();
        // One opening line plus the five expected rows.
        ASSERT_EQ(ds->RecordCount(), int(std::size(expected)) + 1);
        for (int i = 0; i < int(std::size(expected)); ++i) {
            const auto& e = expected[i];
            const int r = i + 1;
            SCOPED_TRACE(r);
            EXPECT_EQ(ds->ValueAt(r, book.BriefFld->Index()).toString(), e.Brief);
            EXPECT_EQ(ds->ValueAt(r, book.HouseNameFld->Index()), e.House);
            EXPECT_EQ(ds->ValueAt(r, book.BillCodeFld->Index()), e.Code);
            EXPECT_EQ(ds->ValueAt(r, book.BillNoteFld->Index()).toString(), e.Note.toString());
            EXPECT_EQ(ds->ValueAt(r, book.TypeIdFld->Index()).toInt(), e.Kind);
            EXPECT_EQ(ds->ValueAt(r, book.BillIdFld->Index()).toInt(), e.Id);
            EXPECT_EQ(ds->ValueAt(r, book.InFundFld->Index()).toDouble(), e.In);
            EXPECT_EQ(ds->ValueAt(r, book.OutFundFld->Index()).toDouble(), e.Out);
            EXPECT_EQ(ds->ValueAt(r, book.BalanceFld->Index()).toDouble(), e.Balance);
        }
        EXPECT_EQ(Balance(c, 2, D(2024, 6, 30)), 110);
        Db().Execute(QStringLiteral("delete from %1").arg(c.Side->Money));
    }
}

// The detailed book: one line per goods row (quantity x price), "现结" with the type's name in
// the line note on the client side.
TEST_P(BooksTest, DetailedBookListsGoodsRows)
{
    // Goods rows are given as ware, quantity and price: 2 × 10 = 20 and 3 × 5.5 = 16.5. Ten of the
    // total is taken in cash.
    RSale s = SaleBill(D(2024, 4, 1), 1, {{1, 2, 10}, {2, 3, 5.5}});
    s.RecpFund1 = 10;
    TSaleBill::ApplyRate(s, 1);
    QString message;
    ASSERT_TRUE(TSaleBill::Save(s, message)) << message.toStdString();
    RBuy b = BuyBill(D(2024, 4, 1), 1, {{1, 4, 2.5}});
    ASSERT_TRUE(TBuyBill::Save(b, message)) << message.toStdString();

    TPartnerBookdl sales(PartnerSide::Client);
    sales.Build(1, D(2024, 4, 1), D(2024, 4, 1));
    TDataSet* ds = sales.DataSet();
    // Four rows: the opening line, two goods rows and the 现结 line. The cash line has no ware and
    // closes at 20 + 16.5 − 10 = 26.5.
    ASSERT_EQ(ds->RecordCount(), 4);
    EXPECT_EQ(ds->ValueAt(1, sales.WareCodeFld->Index()).toString(), QStringLiteral("W1"));
    EXPECT_EQ(ds->ValueAt(1, sales.QtyFld->Index()).toDouble(), 2);
    EXPECT_EQ(ds->ValueAt(1, sales.InFundFld->Index()).toDouble(), 20);
    EXPECT_EQ(ds->ValueAt(2, sales.InFundFld->Index()).toDouble(), 16.5);
    EXPECT_EQ(ds->ValueAt(3, sales.BriefFld->Index()).toString(), QStringLiteral("现结"));
    EXPECT_FALSE(ds->ValueAt(3, sales.dlNoteFld->Index()).toString().isEmpty()) << "the sales type's name";
    EXPECT_TRUE(ds->ValueAt(3, sales.WareIdFld->Index()).isNull());
    EXPECT_EQ(ds->ValueAt(3, sales.BalanceFld->Index()).toDouble(), 26.5);

    // The purchase had no cash, so it shows only the opening line and one goods row of 4 × 2.5 =
    // 10.
    TPartnerBookdl buys(PartnerSide::Supplier);
    buys.Build(1, D(2024, 4, 1), D(2024, 4, 1));
    ASSERT_EQ(buys.DataSet()->RecordCount(), 2);
    EXPECT_EQ(buys.DataSet()->ValueAt(1, buys.InFundFld->Index()).toDouble(), 10);
}

TEST_P(BooksTest, PeriodFiguresAndSummaries)
{
    for (const TSideCase& c : kSides) {
        SCOPED_TRACE(c.Name);
        Trade(c, 1, D(2024, 2, 20), 1, 100, 0); // before the period
        Trade(c, 1, D(2024, 3, 1), 1, 1000, 200);
        Trade(c, 1, D(2024, 3, 5), 2, 30, 0);
        Settle(c, 1, D(2024, 3, 6), 1, 300, 10, 100, 50);
        Other(c, 1, D(2024, 3, 7), 1, 80);
        Trade(c, 1, D(2024, 4, 1), 1, 7, 0); // after
        // A bill without a date counts nowhere, as in the balance.
        const int undated = Trade(c, 1, D(2024, 3, 2), 1, 5000, 0);
        // The date is cleared after the insert, so the bill exists but its BizDate is null.
        Db().Execute(QStringLiteral("update %1 set BizDate=null where Id=%2").arg(c.Side->Trade).arg(undated));

        // In the period there are: a sale of 1000 with 200 cash, a return of 30, a settlement of
        // 300 with other 10, advance 100 and discount 50, and an other bill of 80. The cash counts
        // as settled, which gives 200 + 300 + 10 = 510.
        TPartnerPeriodCalc period(*c.Side);
        period.Prepare(D(2024, 3, 1), D(2024, 3, 31));
        period.Compute(1);
        EXPECT_EQ(period.TradeFund, 1000);
        EXPECT_EQ(period.ReturnFund, 30) << "returns come out positive";
        EXPECT_EQ(period.SettledFund, 200 + 300 + 10);
        EXPECT_EQ(period.OtherFund, 80);
        EXPECT_EQ(period.AdvanceFund, 100);
        EXPECT_EQ(period.DiscountFund, 50);

        TPartnerFundSet set(*c.Side);
        set.Build(QString(), QString(), QString(), D(2024, 3, 1), D(2024, 3, 31));
        TDataSet* ds = set.DataSet();
        ASSERT_EQ(ds->RecordCount(), 4) << "every partner, also those without movement";
        ASSERT_TRUE(ds->Locate(set.PartnerIdFld->FieldName(), 1));
        EXPECT_EQ(set.BalanceAFld->AsFloat(), 100);
        // Closing = opening + trade − returns − settled + other − advance − discount. Here that is
        // 100 + 1000 − 30 − 510 + 80 − 100 − 50 = 490, which the balance calculator must also give
        // at 3-31.
        const double identity = set.BalanceAFld->AsFloat() + set.TradeFundFld->AsFloat() - set.ReturnFundFld->AsFloat() -
                                set.SettledFundFld->AsFloat() + set.OtherFundFld->AsFloat() - set.AdvanceFundFld->AsFloat() -
                                set.DiscountFundFld->AsFloat();
        EXPECT_DOUBLE_EQ(set.BalanceFundFld->AsFloat(), identity);
        EXPECT_EQ(set.BalanceFundFld->AsFloat(), Balance(c, 1, D(2024, 3, 31)));
        ASSERT_TRUE(ds->Locate(set.PartnerIdFld->FieldName(), 2));
        for (TField* f : {set.BalanceAFld, set.TradeFundFld, set.ReturnFundFld, set.SettledFundFld, set.OtherFundFld, set.AdvanceFundFld,
                          set.DiscountFundFld, set.BalanceFundFld})
            EXPECT_TRUE(f->IsNull()) << f->FieldName().toStdString() << ": a partner without bills shows empty money";

        // A period that ends before it begins still shows both balances as they were.
        set.Build(QString(), QString(), QString(), D(2024, 3, 10), D(2024, 3, 5));
        // For 3-10 to 3-5, the opening is the balance of the day before the start (3-9). The
        // closing is the balance of the end (3-5). No period amount is filled.
        ASSERT_TRUE(ds->Locate(set.PartnerIdFld->FieldName(), 1));
        EXPECT_EQ(set.BalanceAFld->AsFloat(), Balance(c, 1, D(2024, 3, 9)));
        EXPECT_EQ(set.BalanceFundFld->AsFloat(), Balance(c, 1, D(2024, 3, 5)));
        EXPECT_TRUE(set.TradeFundFld->IsNull());

        // Keywords narrow the list, literally.
        set.Build(QString(), c.Side->IsClient ? QStringLiteral("客户3") : QStringLiteral("供应商3"), QString(), D(2024, 3, 1), D(2024, 3, 31));
        EXPECT_EQ(ds->RecordCount(), 1);
        // A first keyword of '%' matches no partner, so it is compared as a plain character and
        // not used as a wildcard. The ds pointer taken before these rebuilds still sees the new
        // rows.
        set.Build(QStringLiteral("%"), QString(), QString(), D(2024, 3, 1), D(2024, 3, 31));
        EXPECT_EQ(ds->RecordCount(), 0);

        // The dialog's 本期销售 has returns and discounts taken off.
        const TPartnerFundSummary s = PartnerFundSummary(*c.Side, 1, D(2024, 3, 1), D(2024, 3, 31));
        EXPECT_EQ(s.BalanceA, 100);
        // 本期销售 nets out returns and discounts: 1000 − 30 − 50 = 920. Settled is 200 cash + 300 +
        // 10 other. The closing and current balances come from the calculator.
        EXPECT_EQ(s.TradeNet, 1000 - 30 - 50);
        EXPECT_EQ(s.Settled, 510);
        EXPECT_EQ(s.Advance, 100);
        EXPECT_EQ(s.Other, 80);
        EXPECT_EQ(s.BalanceEnd, Balance(c, 1, D(2024, 3, 31)));
        EXPECT_EQ(s.BalanceNow, Balance(c, 1, QDate::currentDate()));
    }
}

TEST(FundPeriod, WeeksMonthsAndSunday)
{
    // Weeks run Monday to Sunday, except that on a Sunday ThisWeek gives the coming week. Months
    // end on their last day, so February 2024 ends on the 29th. LastMonth on 1-31 steps back into
    // the previous year.
    struct Case {
        TFundPeriod Period;
        QDate Today, Begin, End;
    } cases[] = {
        {TFundPeriod::ThisWeek, QDate(2024, 3, 13), QDate(2024, 3, 11), QDate(2024, 3, 17)}, // a Wednesday
        {TFundPeriod::ThisWeek, QDate(2024, 3, 11), QDate(2024, 3, 11), QDate(2024, 3, 17)}, // a Monday
        {TFundPeriod::ThisWeek, QDate(2024, 3, 17), QDate(2024, 3, 18), QDate(2024, 3, 24)}, // a Sunday: the coming week
        {TFundPeriod::ThisMonth, QDate(2024, 2, 10), QDate(2024, 2, 1), QDate(2024, 2, 29)},
        {TFundPeriod::LastMonth, QDate(2024, 1, 31), QDate(2023, 12, 1), QDate(2023, 12, 31)},
    };
    for (const Case& c : cases) {
        QDate b, e;
        FundPeriodDates(c.Period, c.Today, b, e);
        EXPECT_EQ(b, c.Begin) << c.Today.toString().toStdString();
        EXPECT_EQ(e, c.End) << c.Today.toString().toStdString();
    }
}

// Other bills: save, load, change, approval lock, delete by the maker only, the list's end date.
TEST_P(BooksTest, OtherBillsLifecycle)
{
    for (const TSideCase& c : kSides) {
        SCOPED_TRACE(c.Name);
        // Each side's first other bill gets Id 1 in its own table and a code starting with the
        // side's prefix. The logged-in operator "sa" is recorded as its maker.
        RShld b = Other(c, 2, D(2024, 6, 30), 1, 500);
        EXPECT_EQ(b.Id, 1);
        EXPECT_TRUE(b.Code.startsWith(c.Shld->Prefix)) << b.Code.toStdString();
        EXPECT_EQ(b.Billman, QStringLiteral("sa"));
        RShld loaded;
        loaded.Id = b.Id;
        ASSERT_TRUE(ShldStore::Load(*c.Shld, loaded));
        EXPECT_EQ(loaded.Fund, 500);
        EXPECT_EQ(loaded.ClientName, c.Side->IsClient ? QStringLiteral("客户2") : QStringLiteral("供应商2"));
        EXPECT_EQ(loaded.ItemName, QStringLiteral("期初余额"));

        // A foreign-currency amount: Fund = Fund1 x rate, to cents.
        loaded.Fund1 = 10.01;
        loaded.BizhongRate = 6.8523;
        loaded.Sign = -1;
        QString message;
        ASSERT_TRUE(ShldStore::Save(*c.Shld, loaded, message)) << message.toStdString();
        EXPECT_EQ(loaded.Fund, 68.59);
        EXPECT_EQ(Balance(c, 2, D(2024, 6, 30)), -68.59);

        // Refusals keep the record and the database as they were.
        const struct {
            const char* What;
            std::function<void(RShld&)> Spoil;
        } bad[] = {{"no partner", [](RShld& r) { r.ClientId = 0; }},
                   {"unknown partner", [](RShld& r) { r.ClientId = 99; }},
                   {"no item", [](RShld& r) { r.ItemId = 0; }},
                   {"no direction", [](RShld& r) { r.Sign = 0; }},
                   {"no date", [](RShld& r) { r.BizDate = QDate(); }},
                   {"infinite amount", [](RShld& r) { r.Fund1 = std::numeric_limits<double>::infinity(); }},
                   {"zero rate", [](RShld& r) { r.BizhongRate = 0; }}};
        // Each spoiled copy must be refused with a message. It must keep its Fund1 and leave the
        // stored balance at −68.59.
        for (const auto& x : bad) {
            RShld r = loaded;
            x.Spoil(r);
            const RShld kept = r;
            EXPECT_FALSE(ShldStore::Save(*c.Shld, r, message)) << x.What;
            EXPECT_FALSE(message.isEmpty()) << x.What;
            EXPECT_EQ(r.Fund1, kept.Fund1) << x.What;
            EXPECT_EQ(Balance(c, 2, D(2024, 6, 30)), -68.59) << x.What;
        }

        // Approved: locked against change and delete; only the approver withdraws.
        ASSERT_TRUE(ShldStore::ToggleCheck(*c.Shld, loaded));
        EXPECT_EQ(loaded.Checkman, QStringLiteral("sa"));
        RShld stale = loaded;
        stale.Fund1 = 1;
        EXPECT_FALSE(ShldStore::Save(*c.Shld, stale, message));
        EXPECT_TRUE(message.contains(QStringLiteral("审核"))) << message.toStdString();
        EXPECT_FALSE(ShldStore::Delete(*c.Shld, loaded, message));
        // Another operator holding the side's CheckRight still cannot withdraw an approval made by
        // someone else.
        LoginAs(QStringLiteral("other"), QStringLiteral("%1").arg(c.Shld->CheckRight));
        EXPECT_FALSE(ShldStore::ToggleCheck(*c.Shld, loaded)) << "not the approver";
        LoginAs(QStringLiteral("sa"));
        ASSERT_TRUE(ShldStore::ToggleCheck(*c.Shld, loaded));
        EXPECT_TRUE(loaded.Checkman.isEmpty());

        // Another operator may not delete it; its maker may.
        LoginAs(QStringLiteral("other"));
        EXPECT_FALSE(ShldStore::Delete(*c.Shld, loaded, message));
        EXPECT_TRUE(message.contains(QStringLiteral("编制人"))) << message.toStdString();
        LoginAs(QStringLiteral("sa"));

        // The list leaves out bills of its end date; the finder walks it.
        Other(c, 2, D(2024, 7, 1), 1, 7);
        TShldSet list(*c.Shld);
        // The bill of 7-1 falls on the end date and is left out, leaving only the bill of 6-30.
        // Without dates, both rows come back.
        list.Search(D(2024, 6, 1), D(2024, 7, 1));
        EXPECT_EQ(list.RecordCount(), 1);
        list.Search(QDate(), QDate());
        EXPECT_EQ(list.RecordCount(), 2);
        // CurrentId reads the first row. NextId moves the list's row, and on the last row it still
        // returns true and keeps id 2.
        int id = 0;
        ASSERT_TRUE(list.CurrentId(id));
        EXPECT_EQ(id, 1);
        ASSERT_TRUE(list.NextId(id));
        EXPECT_EQ(id, 2);
        ASSERT_TRUE(list.NextId(id));
        EXPECT_EQ(id, 2) << "stays on the last row";
        // The current row is bill 2, of amount 7, and this field gives that amount in Chinese
        // capitals.
        EXPECT_EQ(list.FundCnCalcFld->AsString(), QStringLiteral("柒元整"));
        // The store also finds neighbouring bills without a list: the one before 2 is 1, and the
        // one after 1 is 2.
        EXPECT_EQ(ShldStore::PriorId(*c.Shld, 2), 1);
        EXPECT_EQ(ShldStore::NextId(*c.Shld, 1), 2);

        // The maker deletes the bill once its approval has been withdrawn. After that it can be
        // neither loaded nor deleted again.
        ASSERT_TRUE(ShldStore::Delete(*c.Shld, loaded, message)) << message.toStdString();
        EXPECT_FALSE(ShldStore::Load(*c.Shld, loaded));
        EXPECT_FALSE(ShldStore::Delete(*c.Shld, loaded, message)) << "already gone";
    }
}

// Aging: allocations settle their own bills, the rest settles the oldest first.
TEST_P(BooksTest, AgingBuckets)
{
    for (const TSideCase& c : kSides) {
        SCOPED_TRACE(c.Name);
        // Every bill's age is counted back from 6-30.
        const QDate at = D(2024, 6, 30);
        const int old = Trade(c, 1, at.addDays(-120), 1, 100, 0);    // over 90
        const int mid = Trade(c, 1, at.addDays(-75), 1, 200, 0);     // 61-90
        Trade(c, 1, at.addDays(-45), 1, 300, 50);                    // 31-60, 250 owed
        const int fresh = Trade(c, 1, at.addDays(-30), 1, 400, 0);   // 0-30 (30 days is current)
        Settle(c, 1, at.addDays(-10), 1, 400, 0, 0, 0, {{fresh, 400}}); // settles the newest by allocation
        Settle(c, 1, at.addDays(-5), 1, 0, 0, 150, 0);                  // an advance: oldest first
        Other(c, 2, at.addDays(-200), 1, 10);                           // partner 2: one old other bill
        Settle(c, 3, at, 1, 0, 0, 25, 0);                               // partner 3 in credit

        // Partner 1 has 100, 200, 250 and 400 open. The allocated 400 closes the newest bill. The
        // advance of 150 clears the oldest 100 and 50 of the 200. That leaves 250 in 31-60 and 150
        // in 61-90, 400 in all.
        TPartnerAging aging(*c.Side);
        aging.Build(at);
        TDataSet* ds = aging.DataSet();
        ASSERT_EQ(ds->RecordCount(), 4);
        // Partner 2's old other bill of 10 falls in over 90. Partner 3's advance has nothing to
        // settle, so it stays as −25 in the newest bucket. Partner 4 has nothing.
        struct Row {
            int Id;
            double Open, D30, D60, D90, Over;
        } expected[] = {{1, 400, 0, 250, 150, 0}, {2, 10, 0, 0, 0, 10}, {3, -25, -25, 0, 0, 0}, {4, 0, 0, 0, 0, 0}};
        for (const Row& e : expected) {
            ASSERT_TRUE(ds->Locate(aging.PartnerIdFld->FieldName(), e.Id));
            EXPECT_EQ(aging.OpenFld->AsFloat(), e.Open) << e.Id;
            EXPECT_EQ(aging.Days0_30Fld->AsFloat(), e.D30) << e.Id;
            EXPECT_EQ(aging.Days31_60Fld->AsFloat(), e.D60) << e.Id;
            EXPECT_EQ(aging.Days61_90Fld->AsFloat(), e.D90) << e.Id;
            EXPECT_EQ(aging.Over90Fld->AsFloat(), e.Over) << e.Id;
        }
        Q_UNUSED(old);
        Q_UNUSED(mid);
        // Passing true leaves out partner 4, whose open amount is 0.
        aging.Build(at, true);
        EXPECT_EQ(ds->RecordCount(), 3) << "only partners with something open";
        Db().Execute(QStringLiteral("delete from %1").arg(c.Side->MoneyLines));
        Db().Execute(QStringLiteral("delete from %1").arg(c.Side->Money));
    }
}

// Random streams of bills: on every date, every view of every partner agrees with the sum
// over its bills, and the aging buckets add up to the open amount.
TEST_P(BooksTest, EveryViewAgreesOnRandomStreams)
{
    // A fixed seed makes every run write the same 60 bills per side.
    QRandomGenerator rng(20240607);
    const QDate start = D(2024, 1, 1);
    for (const TSideCase& c : kSides) {
        SCOPED_TRACE(c.Name);
        // Expected balance changes per partner and day, summed in cents.
        QMap<QPair<int, int>, qint64> delta;
        QVector<QPair<int, int>> openBills; // (bill, partner)
        // Amounts are compared in rounded whole cents, so sums of doubles cannot drift apart.
        auto cents = [](double v) { return qint64(std::llround(v * 100)); };
        for (int i = 0; i < 60; ++i) {
            // Each bill picks one of partners 1 to 4, a day within 120 days from 1-1, and an
            // amount from 0.01 to 999.99.
            const int partner = 1 + int(rng.bounded(4));
            const int day = int(rng.bounded(120));
            const QDate date = start.addDays(day);
            const double amount = double(rng.bounded(1, 100000)) / 100;
            switch (rng.bounded(4)) {
            case 0:
            // Half of the bills are trading bills, and one in five of these is a return. One in
            // three takes a third of its amount in cash. The balance moves by the amount less the
            // cash, and downward for a return.
            case 1: {
                const int type = rng.bounded(5) == 0 ? 2 : 1;
                const double cash = rng.bounded(3) == 0 ? RoundMoney(amount / 3) : 0;
                const int id = Trade(c, partner, date, type, amount, cash);
                const int sign = type == 1 ? 1 : -1;
                delta[{partner, day}] += sign * (cents(amount) - cents(cash));
                // Only sales go into openBills, the list of bills that a later settlement may
                // allocate to.
                if (type == 1)
                    openBills.append({id, partner});
                break;
            }
            case 2: {
                // One in four other bills has direction −1.
                const int sign = rng.bounded(4) == 0 ? -1 : 1;
                Other(c, partner, date, sign, amount);
                delta[{partner, day}] += sign * cents(amount);
                break;
            }
            default: {
                // Settlements: one in six is reversed, and some carry fixed other, advance or
                // discount amounts. Each has up to three random allocations to this partner's
                // sales, and their sum is the settled amount. The balance drops by all four
                // amounts times the sign.
                const int sign = rng.bounded(6) == 0 ? -1 : 1;
                const double other = rng.bounded(4) == 0 ? 12.34 : 0;
                const double advance = rng.bounded(3) == 0 ? 56.78 : 0;
                const double discount = rng.bounded(3) == 0 ? 1.5 : 0;
                QVector<QPair<int, double>> lines;
                double settled = 0;
                for (const auto& [bill, p] : openBills)
                    if (p == partner && rng.bounded(2) == 0 && lines.size() < 3) {
                        const double part = double(rng.bounded(1, 50000)) / 100;
                        lines.append({bill, part});
                        settled += part;
                    }
                Settle(c, partner, date, sign, settled, other, advance, discount, lines);
                delta[{partner, day}] -= sign * (cents(settled) + cents(other) + cents(advance) + cents(discount));
            }
            }
        }
        TPartnerAging aging(*c.Side);
        TPartnerFundSet fund(*c.Side);
        TPartnerBook book(*c.Side);
        auto calc = c.Side->MakeBalanceCalc();
        auto one = c.Side->MakeBalanceCalc();
        // Checks run on every fifth day from 0 to 125, which goes past the last bill day of 119.
        // The period of the statement and the summary starts at day / 2.
        for (int day = 0; day <= 125; day += 5) {
            const QDate date = start.addDays(day);
            calc->Prepare(date);
            aging.Build(date);
            fund.Build(QString(), QString(), QString(), start.addDays(day / 2), date);
            for (int partner = 1; partner <= 4; ++partner) {
                qint64 expected = 0;
                qint64 opening = 0;
                // expected sums every change up to and including the day. opening sums only the
                // changes before day / 2, the day the period begins.
                for (auto it = delta.cbegin(); it != delta.cend(); ++it)
                    if (it.key().first == partner && it.key().second <= day) {
                        expected += it.value();
                        if (it.key().second < day / 2)
                            opening += it.value();
                    }
                SCOPED_TRACE(QStringLiteral("partner %1 day %2").arg(partner).arg(day).toStdString());
                calc->Compute(partner);
                EXPECT_EQ(cents(calc->Balance), expected) << "balance";
                // A bill window reads its one partner's rows only: the same figure.
                one->Prepare(date, partner);
                one->Compute(partner);
                EXPECT_EQ(one->Balance, calc->Balance) << "balance of the one partner";

                book.Build(partner, start.addDays(day / 2), date);
                TDataSet* b = book.DataSet();
                // The first statement row is the opening and the last row is the closing.
                EXPECT_EQ(cents(b->ValueAt(0, book.BalanceFld->Index()).toDouble()), opening) << "statement opening";
                EXPECT_EQ(cents(b->ValueAt(b->RecordCount() - 1, book.BalanceFld->Index()).toDouble()), expected) << "statement closing";

                ASSERT_TRUE(fund.DataSet()->Locate(fund.PartnerIdFld->FieldName(), partner));
                EXPECT_EQ(cents(fund.BalanceAFld->AsFloat()), opening) << "summary opening";
                EXPECT_EQ(cents(fund.BalanceFundFld->AsFloat()), expected) << "summary closing";

                ASSERT_TRUE(aging.DataSet()->Locate(aging.PartnerIdFld->FieldName(), partner));
                EXPECT_EQ(cents(aging.OpenFld->AsFloat()), expected) << "aging open";
                // The four buckets together must equal the open amount.
                EXPECT_EQ(cents(aging.Days0_30Fld->AsFloat()) + cents(aging.Days31_60Fld->AsFloat()) +
                              cents(aging.Days61_90Fld->AsFloat()) + cents(aging.Over90Fld->AsFloat()),
                          expected)
                    << "aging buckets";
            }
        }
    }
}

INSTANTIATE_DB_TEST(BooksTest);
