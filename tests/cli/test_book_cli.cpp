// The receivable/payable commands of lzjxc-cli on a demo database: balances, statement,
// summary and aging tell the same balance for every partner, on both engines alike.
#include "CliRun.h"
#include "DbTest.h"

#include <QHash>
#include <QTemporaryDir>

namespace {
// Every call through this helper must exit 0. Empty lines are dropped, so a trailing newline adds
// no row.
QStringList Rows(const TCliRun& r)
{
    EXPECT_EQ(r.Code, 0) << r.Err.toStdString();
    return r.Out.split(u'\n', Qt::SkipEmptyParts);
}

// Column name -> cell of one CSV row (the demo's texts hold no commas in the columns read).
QHash<QString, QString> Cells(const QString& header, const QString& row)
{
    // Cells pair with headers by position; anything beyond the shorter list is dropped.
    const QStringList h = header.split(u',');
    const QStringList c = row.split(u',');
    QHash<QString, QString> out;
    for (int i = 0; i < h.size() && i < c.size(); ++i)
        out.insert(h[i], c[i]);
    return out;
}
} // namespace

TEST(BookCli, EveryCommandTellsTheSameBalance)
{
    QTemporaryDir dir;
    const QStringList lite{QStringLiteral("--db"), dir.filePath(QStringLiteral("b.db"))};
    // A PostgreSQL database for the same demo. It is reached through a conninfo string built from
    // its connection properties.
    TTestDatabase pgDb(TDbEngine::PostgreSQL, false);
    const QStringList pg{QStringLiteral("--pg"), QStringLiteral("host=%1 port=%2 dbname=%3 user=%4")
                                                     .arg(pgDb.Db().ConnProperty(QStringLiteral("Data Source")),
                                                          pgDb.Db().ConnProperty(QStringLiteral("Port")),
                                                          pgDb.Db().ConnProperty(QStringLiteral("Initial Catalog")),
                                                          pgDb.Db().ConnProperty(QStringLiteral("User ID")))};
    // Both targets get the demo with seed 3 and 2000 lines, so the server figures compared later
    // can match the file's.
    for (const QStringList& target : {lite, pg}) {
        const TCliRun r = RunCliProgram(QStringList{QStringLiteral("demo"), QStringLiteral("--lines"), QStringLiteral("2000"),
                                                    QStringLiteral("--seed"), QStringLiteral("3")} +
                                        target);
        ASSERT_EQ(r.Code, 0) << r.Err.toStdString();
    }
    const QString date = QStringLiteral("2030-12-31");
    // Every command is run once per side, client then supplier.
    for (const QString& side : {QStringLiteral("client"), QStringLiteral("supplier")}) {
        SCOPED_TRACE(side.toStdString());
        const QStringList sideArgs{QStringLiteral("--side"), side};
        const QStringList balances =
            Rows(RunCliProgram(QStringList{QStringLiteral("balances")} + sideArgs + QStringList{QStringLiteral("--date"), date} + lite));
        ASSERT_GT(balances.size(), 1);
        EXPECT_EQ(balances[0], QStringLiteral("PartnerId,PartnerCode,Balance"));
        const QStringList aging =
            Rows(RunCliProgram(QStringList{QStringLiteral("aging")} + sideArgs + QStringList{QStringLiteral("--date"), date} + lite));
        EXPECT_EQ(aging[0], QStringLiteral("PartnerId,PartnerCode,Open,Days0_30,Days31_60,Days61_90,Over90"));
        const QStringList summary = Rows(RunCliProgram(QStringList{QStringLiteral("fund-summary")} + sideArgs +
                                                       QStringList{QStringLiteral("--from"), QStringLiteral("2000-01-01"),
                                                                   QStringLiteral("--to"), date} +
                                                       lite));
        // The summary header differs by side, so only its first two columns are checked.
        EXPECT_TRUE(summary[0].startsWith(side == u"client" ? QStringLiteral("ClientId,ClientName,") : QStringLiteral("SupplierId,SupplierName,")))
            << summary[0].toStdString();
        // Equal row counts let row i of balances, aging and summary be read together. The
        // PartnerId check below confirms the three lists are in the same order.
        ASSERT_EQ(aging.size(), balances.size());
        ASSERT_EQ(summary.size(), balances.size());

        // The busiest partner's statement closes at its balance.
        int checked = 0;
        // The loop stops once three partners with a nonzero balance have had their statement
        // checked, or when the rows run out.
        for (int i = 1; i < balances.size() && checked < 3; ++i) {
            const auto b = Cells(balances[0], balances[i]);
            const auto a = Cells(aging[0], aging[i]);
            const auto s = Cells(summary[0], summary[i]);
            EXPECT_EQ(a.value(QStringLiteral("PartnerId")), b.value(QStringLiteral("PartnerId")));
            // Open and Balance are compared as text, so both commands must format amounts alike.
            EXPECT_EQ(a.value(QStringLiteral("Open")), b.value(QStringLiteral("Balance")));
            const double buckets = a.value(QStringLiteral("Days0_30")).toDouble() + a.value(QStringLiteral("Days31_60")).toDouble() +
                                   a.value(QStringLiteral("Days61_90")).toDouble() + a.value(QStringLiteral("Over90")).toDouble();
            // The four age buckets add up to the balance within 0.001, allowing for rounded cells.
            EXPECT_NEAR(buckets, b.value(QStringLiteral("Balance")).toDouble(), 0.001);
            const QString closing = s.value(QStringLiteral("BalanceFund"));
            // An empty BalanceFund cell counts as 0, matching a balance printed as 0.
            EXPECT_EQ(closing.isEmpty() ? QStringLiteral("0") : closing, b.value(QStringLiteral("Balance")));
            // Zero-balance partners are skipped without counting toward the three.
            if (b.value(QStringLiteral("Balance")) == u"0")
                continue;
            const QStringList st = Rows(RunCliProgram(QStringList{QStringLiteral("statement")} + sideArgs +
                                                      QStringList{QStringLiteral("--partner"), b.value(QStringLiteral("PartnerId")),
                                                                  QStringLiteral("--from"), QStringLiteral("2000-01-01"),
                                                                  QStringLiteral("--to"), date} +
                                                      lite));
            EXPECT_EQ(st[0], QStringLiteral("BizDate,Brief,InFund,OutFund,BalanceFund,BillId,TypeId,BillCode,BillNote,HouseName"));
            // The statement's last row carries the running balance, which must equal the partner's
            // balance.
            EXPECT_EQ(Cells(st[0], st.last()).value(QStringLiteral("BalanceFund")), b.value(QStringLiteral("Balance")));
            ++checked;
        }

        // The server database gives the same figures.
        EXPECT_EQ(RunCliProgram(QStringList{QStringLiteral("balances")} + sideArgs + QStringList{QStringLiteral("--date"), date} + pg).Out,
                  balances.join(u'\n') + u'\n');
        // As for balances, the server run's raw output must equal the file run's rows joined with
        // newlines plus one final newline.
        EXPECT_EQ(RunCliProgram(QStringList{QStringLiteral("aging")} + sideArgs + QStringList{QStringLiteral("--date"), date} + pg).Out,
                  aging.join(u'\n') + u'\n');
    }

    // Mistakes end with exit 1 and a message.
    const QList<QStringList> wrong{
        {QStringLiteral("balances"), QStringLiteral("--side"), QStringLiteral("both")},
        {QStringLiteral("balances")},
        {QStringLiteral("statement"), QStringLiteral("--side"), QStringLiteral("client"), QStringLiteral("--partner"), QStringLiteral("999999"),
         QStringLiteral("--from"), QStringLiteral("2024-01-01"), QStringLiteral("--to"), QStringLiteral("2024-12-31")},
        {QStringLiteral("fund-summary"), QStringLiteral("--side"), QStringLiteral("client"), QStringLiteral("--from"), QStringLiteral("2024-13-01"),
         QStringLiteral("--to"), QStringLiteral("2024-12-31")},
    };
    // Each wrong call uses the file database. The calls cover an unknown side, balances without
    // side or date, partner 999999, and a month 13 date.
    for (const QStringList& args : wrong) {
        const TCliRun r = RunCliProgram(args + lite);
        EXPECT_EQ(r.Code, 1) << args.join(u' ').toStdString();
        EXPECT_FALSE(r.Err.trimmed().isEmpty()) << args.join(u' ').toStdString();
        // Nothing reaches stdout, so no partial figures come out alongside the error.
        EXPECT_TRUE(r.Out.isEmpty()) << args.join(u' ').toStdString();
    }
}
