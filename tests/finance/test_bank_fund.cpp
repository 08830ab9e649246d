// Account balances, the account book and the balance table over every bill that moves money.
#include "../bills/BillFixture.h"

#include "finance/BankFund.h"
#include "finance/FnBills.h"

#include "data/Helpers.h"

#include <QRandomGenerator>

namespace {
// Fixture over BillTest that seeds three accounts with opening balances 500, 0 and 40, plus one
// income item and one expense item. Its helpers write each kind of money-moving bill and read back
// balances and book rows.
class BankTest : public BillTest {
protected:
    void SetUp() override
    {
        BillTest::SetUp();
        // If the base setup failed fatally the database may be unusable, so the seeding inserts
        // are skipped.
        if (HasFatalFailure())
            return;
        // Account 1 opens at 500, account 2 at 0 and account 3 at 40; the generated-history test
        // repeats these numbers in its opening array.
        Db().Execute(QStringLiteral("insert into fn_bank(Id, Name, Balance) values (1, '现金', 500)"));
        Db().Execute(QStringLiteral("insert into fn_bank(Id, Name, Balance) values (2, '工行', 0)"));
        Db().Execute(QStringLiteral("insert into fn_bank(Id, Name, Balance) values (3, '美元户', 40)"));
        // Id 1 in both item tables is the ItemId that Income() saves, and its name becomes the
        // brief of income lines in the book.
        Db().Execute(QStringLiteral("insert into fn_income_item(Id, Name) values (1, '利息收入')"));
        Db().Execute(QStringLiteral("insert into fn_outlay_item(Id, Name) values (1, '房租')"));
    }

    // Counter shared by Trade and Money, so every bill they write gets a new Id and a code built
    // from it; the first bill of a test gets Id 1 and code T1 or M1.
    int m_id = 0;
    QString Date(const QDate& d) { return Db().DateLiteral(d); }

    // Cash part of a sales (type 1 sale, 2 return) or purchase bill.
    void Trade(const QString& table, const QDate& d, int bank, double cash, int type = 1)
    {
        ++m_id;
        // Only RecpFund and RecpFund1 carry the cash part; ShldFund is always 1000, and the cases
        // expect the account to move by the cash part alone.
        Db().Execute(QStringLiteral("insert into %1(Id, Code, BizDate, BillTime, ClientId, HouseId, TypeId, ShldFund, ShldFund1, RecpFund, "
                                    "RecpFund1, RecpBankId, BizhongRate) values (%2, 'T%2', %3, %3, 1, 1, %4, 1000, 1000, %5, %5, %6, 1)")
                         .arg(table)
                         .arg(m_id)
                         .arg(Date(d))
                         .arg(type)
                         .arg(cash)
                         .arg(bank));
    }
    // A receipt or payment: settled, other, advance and discount in the bill's currency.
    void Money(const QString& table, const QDate& d, int bank, double settled, double other, double advance, double discount,
               int sign = 1, double rate = 1)
    {
        ++m_id;
        // Receipts use the RecFund columns and payments the PayFund columns; the rest of the
        // column list is the same for both tables.
        const QString fund = table == u"receipt" ? QStringLiteral("RecFund") : QStringLiteral("PayFund");
        // %21 is swapped for plain text before any arg() call, so it is never taken as a numbered
        // placeholder. The unsuffixed columns get amount times rate and the columns ending in 1
        // get the amount in the bill's currency: settled 100 at rate 7.2 writes RecFund 720 and
        // RecFund1 100, and the foreign-currency case expects a move of 100.
        Db().Execute(QStringLiteral("insert into %1(Id, Code, BizDate, BillTime, ClientId, BankId, Sign, BizhongRate, %2, %21, OtherFund, "
                                    "OtherFund1, Prefund, Prefund1, DisFund, DisFund1) values (%3, 'M%3', %4, %4, 1, %5, %6, %7, %8, %9, "
                                    "%10, %11, %12, %13, %14, %15)")
                         .replace(QStringLiteral("%21"), fund + u'1')
                         .arg(table, fund)
                         .arg(m_id)
                         .arg(Date(d))
                         .arg(bank)
                         .arg(sign)
                         .arg(rate)
                         .arg(settled * rate)
                         .arg(settled)
                         .arg(other * rate)
                         .arg(other)
                         .arg(advance * rate)
                         .arg(advance)
                         .arg(discount * rate)
                         .arg(discount));
    }
    // Saves through the bill classes rather than raw SQL, and outlay picks the expense bill. Fund1
    // holds the amount, which may be negative. A failing ASSERT_TRUE here ends only this helper,
    // not the calling test.
    void Income(const QDate& d, int bank, double fund, bool outlay = false)
    {
        RFnBill b;
        b.BizDate = d;
        b.ItemId = 1;
        b.BankId = bank;
        b.HandmanId = 1;
        b.Fund1 = fund;
        QString msg;
        ASSERT_TRUE(outlay ? TOutlayBill::Save(b, msg) : TIncomeBill::Save(b, msg)) << msg.toStdString();
    }
    // With inFund left at -1 this is a plain transfer with Exchange false. Any inFund of 0 or more
    // makes an exchange, where the sender loses fund and the receiver gains inFund, e.g. 10 out of
    // account 3 and 72 into account 2.
    void Transfer(const QDate& d, int out, int in, double fund, double inFund = -1)
    {
        RBnkTransfer t;
        t.BizDate = d;
        t.OutId = out;
        t.InId = in;
        t.HandmanId = 1;
        t.OutFund = fund;
        t.Exchange = inFund >= 0;
        t.InFund = inFund;
        QString msg;
        ASSERT_TRUE(TBnkTransferBill::Save(t, msg)) << msg.toStdString();
    }

    // Uses a new calculator on each call so no state carries over. The default null date counts
    // every bill, while a given date includes that date's bills (188 on 2024-02-10 against 195 the
    // day before).
    double Balance(int bank, const QDate& d = QDate())
    {
        TBankFundCalc calc;
        calc.Prepare(d);
        return calc.Compute(bank);
    }

    // One book row reduced to the columns the tests check; type is the row's TypeId.
    struct TLineView {
        QString brief;
        double in, out, balance;
        int type;
    };
    // Reads every row of the book's dataset, the opening row included, looking up each column by
    // its field's index.
    QVector<TLineView> Lines(TBankBook& book)
    {
        QVector<TLineView> out;
        TDataSet* ds = book.DataSet();
        for (int r = 0; r < ds->RecordCount(); ++r)
            out.append({ds->ValueAt(r, book.BriefFld->Index()).toString(), ds->ValueAt(r, book.InFundFld->Index()).toDouble(),
                        ds->ValueAt(r, book.OutFundFld->Index()).toDouble(), ds->ValueAt(r, book.BalanceFundFld->Index()).toDouble(),
                        ds->ValueAt(r, book.TypeIdFld->Index()).toInt()});
        return out;
    }
};
} // namespace

TEST_P(BankTest, ExampleAccountSumsEveryKindOfMovement)
{
    // Opening 500, sales cash 200, receipt 300 + advance 100 with a discount of 50, expense 80.
    Trade(QStringLiteral("sale"), D(2024, 3, 1), 1, 200);
    // Settled 300 plus advance 100 go into account 1; the discount of 50 moves no money.
    Money(QStringLiteral("receipt"), D(2024, 3, 2), 1, 300, 0, 100, 50);
    Income(D(2024, 3, 3), 1, 80, true);
    // 500 + 200 + 300 + 100 - 80 = 1020.
    EXPECT_DOUBLE_EQ(Balance(1), 1020);
    EXPECT_DOUBLE_EQ(Balance(2), 0);
    EXPECT_DOUBLE_EQ(Balance(3), 40) << "an account without movements shows its opening balance";
    EXPECT_DOUBLE_EQ(Balance(99), 0) << "an unknown account";

    TBankFundSet table;
    table.Build();
    // One row per seeded account; row 0 is account 1, named '现金'.
    ASSERT_EQ(table.DataSet()->RecordCount(), 3);
    EXPECT_DOUBLE_EQ(table.DataSet()->ValueAt(0, table.BalanceFundFld->Index()).toDouble(), 1020);
    EXPECT_EQ(table.DataSet()->ValueAt(0, table.BankNameFld->Index()).toString(), QStringLiteral("现金"));
    // The keyword filters by account name: only '工行' contains '行', so the single row left is
    // account 2.
    table.Build(QStringLiteral("行"));
    ASSERT_EQ(table.DataSet()->RecordCount(), 1);
    EXPECT_EQ(table.DataSet()->ValueAt(0, table.BankIdFld->Index()).toInt(), 2);
    table.Build(QStringLiteral("%"));
    EXPECT_EQ(table.DataSet()->RecordCount(), 0) << "the keyword is taken literally";
}

TEST_P(BankTest, SignedMovementsOfEachSource)
{
    // Every expected change is for account 2 and is measured as the difference across that one
    // write, so the cases can pile up in the same database.
    struct {
        const char* name;
        std::function<void()> write;
        double change; // of account 2
    } const cases[] = {
        {"sales cash part", [&] { Trade(QStringLiteral("sale"), D(2024, 1, 5), 2, 200); }, 200},
        {"sales return pays cash out", [&] { Trade(QStringLiteral("sale"), D(2024, 1, 5), 2, 30, 2); }, -30},
        {"purchase cash part", [&] { Trade(QStringLiteral("buy"), D(2024, 1, 5), 2, 70); }, -70},
        {"purchase return brings cash back", [&] { Trade(QStringLiteral("buy"), D(2024, 1, 5), 2, 20, 2); }, 20},
        {"sales bill with no cash part", [&] { Trade(QStringLiteral("sale"), D(2024, 1, 5), 2, 0); }, 0},
        {"sales bill with a negative cash part", [&] { Trade(QStringLiteral("sale"), D(2024, 1, 5), 2, -15); }, 0},
        {"purchase bill with a negative cash part", [&] { Trade(QStringLiteral("buy"), D(2024, 1, 5), 2, -15); }, 0},
        {"receipt: received, other and advance, not the discount",
         [&] { Money(QStringLiteral("receipt"), D(2024, 1, 5), 2, 300, 10, 100, 50); }, 410},
        {"receipt refunded", [&] { Money(QStringLiteral("receipt"), D(2024, 1, 5), 2, 300, 0, 0, 0, -1); }, -300},
        {"receipt in a foreign currency moves by the bill's amounts",
         [&] { Money(QStringLiteral("receipt"), D(2024, 1, 5), 2, 100, 0, 0, 0, 1, 7.2); }, 100},
        {"payment", [&] { Money(QStringLiteral("payment"), D(2024, 1, 5), 2, 300, 10, 100, 50); }, -410},
        {"payment coming back", [&] { Money(QStringLiteral("payment"), D(2024, 1, 5), 2, 40, 0, 0, 0, -1); }, 40},
        {"income", [&] { Income(D(2024, 1, 5), 2, 88); }, 88},
        {"negative income", [&] { Income(D(2024, 1, 5), 2, -8); }, -8},
        {"expense", [&] { Income(D(2024, 1, 5), 2, 60, true); }, -60},
        {"transfer in", [&] { Transfer(D(2024, 1, 5), 1, 2, 25); }, 25},
        {"transfer out", [&] { Transfer(D(2024, 1, 5), 2, 1, 25); }, -25},
        {"exchange puts in its own amount", [&] { Transfer(D(2024, 1, 5), 3, 2, 10, 72); }, 72},
        {"transfer within the same account", [&] { Transfer(D(2024, 1, 5), 2, 2, 33); }, 0},
        // Rows written by older versions or by hand: an income without an item still moves the
        // account and is listed; an empty amount column of a receipt counts as 0.
        {"income without an item",
         [&] {
             // Raw SQL with no ItemId; Fund1 of 12 moves account 2 by 12.
             Db().Execute(QStringLiteral("insert into fn_income(Id, Code, BizDate, BillTime, BankId, Fund, Fund1) values (900, 'SLX', %1, %1, 2, 12, 12)")
                              .arg(Date(D(2024, 1, 5))));
         },
         12},
        {"receipt with an empty other amount",
         [&] {
             // OtherFund1 and DisFund1 are left out, so the expected 8 is RecFund1 7 plus Prefund1
             // 1.
             Db().Execute(QStringLiteral("insert into receipt(Id, Code, BizDate, BillTime, ClientId, BankId, Sign, RecFund1, Prefund1) values "
                                         "(900, 'SKX', %1, %1, 1, 2, 1, 7, 1)")
                              .arg(Date(D(2024, 1, 5))));
         },
         8},
    };
    // After each write, the book over a range wide enough for all bills must close at the same
    // balance the calculator gives.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const double before = Balance(2);
        c.write();
        EXPECT_NEAR(Balance(2) - before, c.change, 1e-9);
        TBankBook book;
        // 2000 to 2030 covers every case date.
        book.Build(2, D(2000, 1, 1), D(2030, 1, 1));
        EXPECT_NEAR(book.ClosingBalance(), Balance(2), 1e-9) << "the book and the balance count the same bills";
    }
}

TEST_P(BankTest, BookLinesAndTheirColumns)
{
    // The first bill of this test gets Id 1, so its code is T1, checked on row 1 below.
    Trade(QStringLiteral("sale"), D(2024, 2, 1), 2, 200);
    Trade(QStringLiteral("sale"), D(2024, 2, 1), 2, 0); // no money moved: not a line of the book
    Income(D(2024, 2, 2), 2, -5);                     // a negative income is a 减少 line
    Transfer(D(2024, 2, 3), 2, 2, 33);                // same account: two lines, net zero
    // Dated after the book's end, so it is neither listed nor in the closing 195, but Balance on
    // 2024-02-10 counts it.
    Income(D(2024, 2, 10), 2, 7, true);

    TBankBook book;
    book.Build(2, D(2024, 2, 1), D(2024, 2, 3));
    const auto lines = Lines(book);
    // The opening line, the 200 sale, the -5 income and two lines for the same-account transfer;
    // the zero-cash sale and the later expense are not listed.
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[0].brief, QStringLiteral("结存"));
    EXPECT_EQ(lines[0].balance, 0);
    EXPECT_EQ(book.DataSet()->ValueAt(0, book.BizDateFld->Index()).toDate(), D(2024, 1, 31)) << "the day before the begin date";
    EXPECT_EQ(lines[1].brief, QStringLiteral("销售现结"));
    EXPECT_EQ(lines[1].type, 1);
    EXPECT_EQ(lines[1].in, 200);
    EXPECT_EQ(lines[2].brief, QStringLiteral("利息收入")) << "income lines show their item";
    EXPECT_EQ(lines[2].out, 5);
    EXPECT_EQ(lines[2].in, 0);
    // 0 + 200 - 5 = 195.
    EXPECT_EQ(lines[2].balance, 195);
    // Both transfer lines carry type 12; between them they hold the 33 in and the 33 out.
    EXPECT_EQ(lines[3].type, 12);
    EXPECT_EQ(lines[4].type, 12);
    EXPECT_DOUBLE_EQ(lines[3].in + lines[4].in, 33);
    EXPECT_DOUBLE_EQ(lines[3].out + lines[4].out, 33);
    EXPECT_DOUBLE_EQ(book.ClosingBalance(), 195);
    EXPECT_EQ(book.DataSet()->ValueAt(1, book.BillCodeFld->Index()).toString(), QStringLiteral("T1"));

    // A period without movements shows only the opening line, with the balance before it.
    book.Build(2, D(2024, 2, 4), D(2024, 2, 9));
    const auto quiet = Lines(book);
    ASSERT_EQ(quiet.size(), 1);
    EXPECT_DOUBLE_EQ(quiet[0].balance, 195);

    // The balance as of a date includes that date's bills.
    EXPECT_DOUBLE_EQ(Balance(2, D(2024, 2, 9)), 195);
    EXPECT_DOUBLE_EQ(Balance(2, D(2024, 2, 10)), 188);
    EXPECT_DOUBLE_EQ(Balance(2, D(2024, 1, 31)), 0);
}

// Every account's balance at every date of a random history equals its opening balance plus
// the signed movements its book lists, and the book's closing balance.
TEST_P(BankTest, GeneratedHistoryBalancesMatchTheBook)
{
    // Fixed seed, so the same history and any failure repeat on every run.
    QRandomGenerator rnd(20240315);
    const QDate start(2024, 4, 1);
    // Bills fall on days 0 to 11 after start.
    const int days = 12;
    for (int i = 0; i < 60; ++i) {
        const QDate d = start.addDays(int(rnd.bounded(days)));
        const int bank = 1 + int(rnd.bounded(3));
        // Amounts run from -20.00 to 199.99 in steps of 0.01, so negative cash parts, incomes and
        // receipts occur.
        const double amount = double(rnd.bounded(-2000, 20000)) / 100.0;
        switch (rnd.bounded(8)) {
        case 0: Trade(QStringLiteral("sale"), d, bank, amount, 1 + int(rnd.bounded(2))); break;
        case 1: Trade(QStringLiteral("buy"), d, bank, amount, 1 + int(rnd.bounded(2))); break;
        case 2: Money(QStringLiteral("receipt"), d, bank, amount, 1.5, 2, 3, rnd.bounded(4) == 0 ? -1 : 1); break;
        case 3: Money(QStringLiteral("payment"), d, bank, amount, 0, 4.25, 1, rnd.bounded(4) == 0 ? -1 : 1); break;
        case 4: Income(d, bank, amount); break;
        case 5: Income(d, bank, amount, true); break;
        // The target account may equal the source, giving a same-account transfer; std::abs keeps
        // the amount sent non-negative.
        case 6: Transfer(d, bank, 1 + int(rnd.bounded(3)), std::abs(amount)); break;
        // An exchange where the receiving account gains twice the amount sent.
        default: Transfer(d, bank, 1 + int(rnd.bounded(3)), std::abs(amount), std::abs(amount) * 2); break;
        }
    }
    // Indexed by account id; index 0 is unused.
    const double opening[] = {0, 500, 0, 40};
    for (int bank = 1; bank <= 3; ++bank)
        for (int i = -1; i <= days; ++i) {
            // i runs from -1 to 12, so dates run from the day before the first possible bill to
            // the day after the last.
            const QDate d = start.addDays(i);
            SCOPED_TRACE(QStringLiteral("account %1 at %2").arg(bank).arg(DateText(d)).toStdString());
            TBankBook book;
            // The book starts 3 days before start, before any bill, so its opening line must equal
            // the seeded opening balance.
            book.Build(bank, start.addDays(-3), d);
            double sum = opening[bank];
            TDataSet* ds = book.DataSet();
            EXPECT_NEAR(ds->ValueAt(0, book.BalanceFundFld->Index()).toDouble(), opening[bank], 1e-6);
            // Row 0 is the opening line, so summing starts at row 1.
            for (int r = 1; r < ds->RecordCount(); ++r)
                sum += ds->ValueAt(r, book.InFundFld->Index()).toDouble() - ds->ValueAt(r, book.OutFundFld->Index()).toDouble();
            const double balance = Balance(bank, d);
            EXPECT_NEAR(balance, sum, 1e-6);
            EXPECT_NEAR(book.ClosingBalance(), balance, 1e-6);
            // A book that starts in the middle opens with the balance of the day before.
            TBankBook tail;
            // The tail book ends at start+12, after every bill, so its closing balance must equal
            // the undated balance.
            tail.Build(bank, d, start.addDays(days));
            EXPECT_NEAR(tail.DataSet()->ValueAt(0, tail.BalanceFundFld->Index()).toDouble(), Balance(bank, d.addDays(-1)), 1e-6);
            EXPECT_NEAR(tail.ClosingBalance(), Balance(bank), 1e-6);
        }
}

TEST_P(BankTest, BalanceTableReportsProgressPerAccount)
{
    TBankFundSet table;
    QVector<std::pair<int, int>> seen;
    // Records each (count, pos) pair the set reports.
    table.OnProgress = [&](int count, int pos) { seen.append({count, pos}); };
    table.Build();
    // One call per account: the three seeded accounts give three calls, the last with pos equal to
    // count.
    ASSERT_EQ(seen.size(), 3);
    EXPECT_EQ(seen.last(), std::make_pair(3, 3));
}

// TEST_P cases run only through an instantiation, which this macro supplies.
INSTANTIATE_DB_TEST(BankTest);
