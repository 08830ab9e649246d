// lzjxc-cli accounts and bankbook over the same bills as the windows.
#include "../bills/BillFixture.h"
#include "CliRun.h"

#include "finance/FnBills.h"

namespace {
// Runs the command-line program as a separate process against the database the test has just
// filled, so its output can be compared with what the bills wrote.
class MoneyCliTest : public BillTest {
protected:
    // For PostgreSQL the connection is a host, port, database and user key=value string passed
    // with --pg. Otherwise it is the data-source file passed with --db.
    QStringList Target()
    {
        if (!IsPg())
            return {QStringLiteral("--db"), Db().ConnProperty(QStringLiteral("Data Source"))};
        return {QStringLiteral("--pg"), QStringLiteral("host=%1 port=%2 dbname=%3 user=%4")
                                            .arg(Db().ConnProperty(QStringLiteral("Data Source")), Db().ConnProperty(QStringLiteral("Port")),
                                                 Db().ConnProperty(QStringLiteral("Initial Catalog")),
                                                 Db().ConnProperty(QStringLiteral("User ID")))};
    }
    // The connection arguments are appended after the command and its options.
    TCliRun Cli(const QStringList& args) { return RunCliProgram(args + Target()); }
};
} // namespace

TEST_P(MoneyCliTest, AccountsAndBankBook)
{
    Db().Execute(QStringLiteral("insert into fn_bank(Id, Name, Balance) values (1, '现金', 500)"));
    // The comma in the name checks CSV quoting of the account name.
    Db().Execute(QStringLiteral("insert into fn_bank(Id, Name, Balance) values (2, '工行, 基本户', 0)"));
    Db().Execute(QStringLiteral("insert into fn_outlay_item(Id, Name) values (1, '房租')"));
    RFnBill rent;
    rent.BizDate = D(2024, 3, 5);
    rent.ItemId = 1;
    rent.BankId = 1;
    rent.HandmanId = 1;
    rent.Fund1 = 80.25;
    rent.Note = QStringLiteral("三月");
    RBnkTransfer t;
    t.BizDate = D(2024, 3, 6);
    t.OutId = 1;
    t.InId = 2;
    t.HandmanId = 1;
    t.OutFund = 100;
    QString msg;
    // Rent of 80.25 is paid from cash on March 5; on March 6 a transfer of 100 goes from cash to
    // bank 2, and its InFund follows OutFund.
    ASSERT_TRUE(TOutlayBill::Save(rent, msg) && TBnkTransferBill::Save(t, msg));

    TCliRun r = Cli({QStringLiteral("accounts")});
    ASSERT_EQ(r.Code, 0) << r.Err.toStdString();
    // Cash: 500 − 80.25 − 100 = 319.75. Bank 2: 0 + 100 = 100. The name containing a comma is
    // wrapped in quotes.
    EXPECT_EQ(r.Out, QStringLiteral("AccountId,AccountName,Balance\n1,现金,319.75\n2,\"工行, 基本户\",100\n"));
    // Up to March 5 only the rent counts: cash 419.75, and bank 2 still 0.
    r = Cli({QStringLiteral("accounts"), QStringLiteral("--date"), QStringLiteral("2024-03-05")});
    ASSERT_EQ(r.Code, 0) << r.Err.toStdString();
    EXPECT_EQ(r.Out, QStringLiteral("AccountId,AccountName,Balance\n1,现金,419.75\n2,\"工行, 基本户\",0\n"));

    // The bankbook of cash for March: an opening balance row, then one row per bill with the
    // running balance.
    r = Cli({QStringLiteral("bankbook"), QStringLiteral("--account"), QStringLiteral("1"), QStringLiteral("--from"), QStringLiteral("2024-03-01"),
             QStringLiteral("--to"), QStringLiteral("2024-03-31")});
    ASSERT_EQ(r.Code, 0) << r.Err.toStdString();
    const QStringList lines = r.Out.split(u'\n', Qt::SkipEmptyParts);
    // A header plus three rows: the balance carried forward, the rent and the transfer.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], QStringLiteral("BizDate,Brief,InFund,OutFund,BalanceFund,BillId,TypeId,BillCode,BillNote"));
    // The opening row is dated the day before --from (2024 is a leap year, so February 29), with
    // type −1, no bill and the balance of 500.
    EXPECT_EQ(lines[1], QStringLiteral("2024-02-29,结存,,,500,,-1,,"));
    EXPECT_EQ(lines[2], QStringLiteral("2024-03-05,房租,,80.25,419.75,1,11,%1,三月").arg(rent.Code));
    // Both bills have BillId 1 because income/expense bills and transfers are numbered in separate
    // tables. The types 11 and 12 tell them apart.
    EXPECT_EQ(lines[3], QStringLiteral("2024-03-06,取出,,100,319.75,1,12,%1,").arg(t.Code));

    struct {
        const char* name;
        QStringList args;
    } const failures[] = {
        {"unknown account", {QStringLiteral("bankbook"), QStringLiteral("--account"), QStringLiteral("9"), QStringLiteral("--from"),
                             QStringLiteral("2024-03-01"), QStringLiteral("--to"), QStringLiteral("2024-03-31")}},
        {"no account", {QStringLiteral("bankbook"), QStringLiteral("--from"), QStringLiteral("2024-03-01"), QStringLiteral("--to"),
                        QStringLiteral("2024-03-31")}},
        {"bad date", {QStringLiteral("accounts"), QStringLiteral("--date"), QStringLiteral("2024-13-01")}},
    };
    for (const auto& f : failures) {
        SCOPED_TRACE(f.name);
        r = Cli(f.args);
        // Each failure ends with exit code 1, writes nothing to stdout and puts a message on
        // stderr. Month 13 is the bad date.
        EXPECT_EQ(r.Code, 1);
        EXPECT_TRUE(r.Out.isEmpty());
        EXPECT_FALSE(r.Err.isEmpty());
    }
}

INSTANTIATE_DB_TEST(MoneyCliTest);
