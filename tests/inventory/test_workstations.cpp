// Several workstations at once, each a lzjxc-cli simulate process saving bills through the bill
// models: refused negative stock holds across processes, and a carry-forward running meanwhile
// either takes a bill into its figures or makes it meet the carry date.
#include "../bills/BillFixture.h"

#include "core/KeyValue.h"
#include "data/Errors.h"
#include "data/Helpers.h"
#include "inventory/CostCalc.h"
#include "inventory/StockCheck.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace {
struct TRun {
    int Code = -1;
    QString Out;
    QString Err;
};

TRun Finish(QProcess& p)
{
    p.waitForFinished(600000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

TRun Cli(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral(LZJXC_CLI), args);
    return Finish(p);
}

// --db FILE or --pg CONNINFO for the test's database.
QStringList Target(TTestDatabase& t)
{
    const QString c = t.ConnectionString();
    if (t.Db().Engine() == TDbEngine::SQLite)
        return {QStringLiteral("--db"), ConnStringValue(c, QStringLiteral("Data Source"))};
    return {QStringLiteral("--pg"), QStringLiteral("host=%1 port=%2 dbname=%3 user=%4 password=%5")
                                        .arg(ConnStringValue(c, QStringLiteral("Data Source")), ConnStringValue(c, QStringLiteral("Port")),
                                             ConnStringValue(c, QStringLiteral("Initial Catalog")), ConnStringValue(c, QStringLiteral("User ID")),
                                             ConnStringValue(c, QStringLiteral("Password")))};
}

struct TCounts {
    int Saved = 0, Refused = 0, Failed = 0;
};

TCounts Counts(const TRun& r)
{
    static const QRegularExpression line(QStringLiteral("saved=(\\d+) refused=(\\d+) failed=(\\d+)"));
    const QRegularExpressionMatch m = line.match(r.Out);
    if (!m.hasMatch())
        return {-1, -1, -1};
    return {m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()};
}

// Runs simulate processes at once and waits for all.
std::vector<TRun> RunAtOnce(const std::vector<QStringList>& argLists)
{
    std::vector<std::unique_ptr<QProcess>> procs;
    for (const QStringList& args : argLists) {
        procs.push_back(std::make_unique<QProcess>());
        procs.back()->start(QStringLiteral(LZJXC_CLI), args);
    }
    std::vector<TRun> runs;
    for (auto& p : procs)
        runs.push_back(Finish(*p));
    return runs;
}
} // namespace

class WorkstationTest : public BillTest {
protected:
    static constexpr int kGoods = 20;
    void SetUp() override
    {
        BillTest::SetUp();
        if (HasFatalFailure())
            return;
        for (int w = 5; w <= kGoods; ++w)
            AddWare(w, w % 4);
    }
    void Stock(const QDate& date, int house, double qty)
    {
        QVector<TLine> lines;
        for (int w = 1; w <= kGoods; ++w)
            lines.append({w, qty, 3});
        RBuy b = BuyBill(date, house, lines);
        QString message;
        ASSERT_TRUE(TBuyBill::Save(b, message)) << message.toStdString();
    }
    QVector<int> Goods() const
    {
        QVector<int> ids;
        for (int w = 1; w <= kGoods; ++w)
            ids.append(w);
        return ids;
    }
};

// Four workstations of mixed kinds on twenty goods items with little stock, negative stock
// refused. Before the check was serialised, a sale and a purchase return of the same goods
// item saved at the same moment both passed it and the stock ended below zero.
TEST_P(WorkstationTest, RefusedNegativeStockHoldsAcrossWorkstations)
{
    Stock(QDate(2023, 1, 1), 1, 6);
    Stock(QDate(2023, 1, 1), 2, 1);
    SetValue(Keys::MinusStockMode, 2);

    const QStringList common = QStringList{QStringLiteral("--count"), QStringLiteral("150"), QStringLiteral("--from"), QStringLiteral("2023-02-01"),
                                           QStringLiteral("--to"), QStringLiteral("2023-06-30"), QStringLiteral("--goods"),
                                           QStringLiteral("1-%1").arg(kGoods), QStringLiteral("--house"), QStringLiteral("1")} +
                               Target(TestDb());
    std::vector<QStringList> args;
    int seed = 0;
    // Sales without returns and purchase returns only: every bill but the counts takes stock
    // out, so a bill let through wrongly is not made good by a later one.
    for (const auto& [kind, returns] : {std::pair{"sale", "0"}, std::pair{"buy", "100"}, std::pair{"move", ""}, std::pair{"regulate", ""}}) {
        QStringList a{QStringLiteral("simulate"), QStringLiteral("--kind"), QString::fromLatin1(kind), QStringLiteral("--seed"), QString::number(++seed)};
        if (*returns)
            a << QStringLiteral("--returns") << QString::fromLatin1(returns);
        args.push_back(a + common);
    }
    int saved = 0, refused = 0;
    for (const TRun& r : RunAtOnce(args)) {
        EXPECT_EQ(r.Code, 0) << r.Err.toStdString();
        const TCounts c = Counts(r);
        EXPECT_EQ(c.Failed, 0) << r.Out.toStdString() << r.Err.toStdString();
        saved += c.Saved;
        refused += c.Refused;
    }
    EXPECT_GT(saved, 40);
    EXPECT_GT(refused, 0) << "little stock: some bills must have been refused";

    // No stock below zero in any warehouse, by the net of the lines and by the costed stock list.
    for (int house = 1; house <= 3; ++house) {
        const QHash<int, double> net = TCostCalc::NetQuantities(house, QDate::currentDate(), Goods());
        for (int w = 1; w <= kGoods; ++w)
            EXPECT_GE(net.value(w), 0) << "house " << house << " goods " << w;
        const TRun list = Cli(QStringList{QStringLiteral("stock"), QStringLiteral("--house"), QString::number(house)} + Target(TestDb()));
        ASSERT_EQ(list.Code, 0) << list.Err.toStdString();
        for (const QString& row : list.Out.split(u'\n', Qt::SkipEmptyParts).mid(1)) {
            const QStringList cells = row.split(u',');
            const int w = cells[0].toInt();
            EXPECT_DOUBLE_EQ(cells[2].toDouble(), net.value(w)) << "house " << house << " goods " << w;
        }
    }
    // Keys and codes unique.
    for (const char* table : {"buy", "sale", "move", "regulate"}) {
        const QString t = QString::fromLatin1(table);
        EXPECT_EQ(Db().Scalar(QStringLiteral("select count(*) from %1").arg(t)).toInt(),
                  Db().Scalar(QStringLiteral("select count(distinct Code) from %1").arg(t)).toInt())
            << table;
    }
}

// The fault itself, made certain: a sale and a purchase return of the last unit, on two
// connections, each holding its transaction open after its check until the other has checked
// too (or a second has passed). Before, both checks saw one unit and the stock ended at -1; now
// the second check waits for the first save and refuses.
TEST_P(WorkstationTest, TwoSavesOfTheLastUnitCannotBothPass)
{
    Stock(QDate(2023, 1, 1), 1, 1);
    GlobalOptions().MinusStockMode = 2;
    std::mutex m;
    std::condition_variable cv;
    int checked = 0;
    auto meet = [&] {
        std::unique_lock lock(m);
        ++checked;
        cv.notify_all();
        cv.wait_for(lock, std::chrono::seconds(1), [&] { return checked >= 2; });
    };
    std::atomic<int> saved{0}, refused{0};
    QStringList errors;
    std::mutex errorsLock;
    auto workstation = [&](bool sale) {
        TDatabase db;
        TDatabaseScope scope(&db);
        TScriptedPrompter quiet;
        TPrompterScope prompts(&quiet);
        TStockShortageViewScope view([](TStockCheckSet&) {});
        try {
            db.Open(TestDb().ConnectionString());
            QString message;
            bool ok;
            if (sale) {
                RSale b = SaleBill(QDate(2023, 2, 1), 1, {{7, 1, 5}});
                ok = TSaleBill::Save(b, message, [&](const RSale& x) {
                    const bool pass = CheckStock(x);
                    meet();
                    return pass;
                });
            } else {
                RBuy b = BuyBill(QDate(2023, 2, 1), 1, {{7, 1, 3}}, 2);
                ok = TBuyBill::Save(b, message, [&](const RBuy& x) {
                    const bool pass = CheckStock(x);
                    meet();
                    return pass;
                });
            }
            (ok ? saved : refused)++;
            if (!ok && !message.isEmpty()) {
                std::lock_guard g(errorsLock);
                errors << message;
            }
        } catch (const EqdError& e) {
            std::lock_guard g(errorsLock);
            errors << e.Message();
        }
    };
    std::thread a(workstation, true), b(workstation, false);
    a.join();
    b.join();
    EXPECT_EQ(errors, QStringList());
    EXPECT_EQ(saved, 1);
    EXPECT_EQ(refused, 1);
    EXPECT_EQ(TCostCalc::NetQuantities(1, QDate::currentDate(), {7}).value(7), 0);
}

// A carry-forward while bills dated before and after the carry date are being saved. Before the
// two excluded each other, bills dated inside the carried period were saved while the carry
// ran, missing from its layers: the dated stock list then differed from a full replay.
TEST_P(WorkstationTest, CarryAndSavesExcludeEachOther)
{
    // Enough goods and warehouses that carrying takes a while.
    {
        TTransaction tr(Db());
        for (int w = kGoods + 1; w <= 3000; ++w)
            AddWare(w, w % 4);
        tr.Commit();
    }
    for (int house = 1; house <= 3; ++house)
        Stock(QDate(2023, 1, 1), house, 500);
    const QDate carryDate(2023, 6, 30);
    std::vector<QStringList> args;
    args.push_back(QStringList{QStringLiteral("carry"), QStringLiteral("--date"), DateText(carryDate)} + Target(TestDb()));
    int seed = 10;
    for (const char* kind : {"buy", "sale", "buy"})
        args.push_back(QStringList{QStringLiteral("simulate"), QStringLiteral("--kind"), QString::fromLatin1(kind),
                                   QStringLiteral("--seed"), QString::number(++seed), QStringLiteral("--count"), QStringLiteral("60"),
                                   QStringLiteral("--from"), QStringLiteral("2023-05-01"), QStringLiteral("--to"), QStringLiteral("2023-08-31"),
                                   QStringLiteral("--goods"), QStringLiteral("1-%1").arg(kGoods)} +
                       Target(TestDb()));
    const std::vector<TRun> runs = RunAtOnce(args);
    ASSERT_EQ(runs[0].Code, 0) << runs[0].Err.toStdString();
    for (size_t i = 1; i < runs.size(); ++i) {
        EXPECT_EQ(runs[i].Code, 0) << runs[i].Err.toStdString();
        EXPECT_EQ(Counts(runs[i]).Failed, 0) << runs[i].Out.toStdString();
    }
    // Nothing dated inside the carried period came in after the carry point.
    const QStringList dates{QStringLiteral("2023-06-30"), QStringLiteral("2023-07-31"), QStringLiteral("2023-12-31")};
    QStringList carried;
    for (int house = 1; house <= 3; ++house)
        for (const QString& d : dates) {
            const TRun r = Cli(QStringList{QStringLiteral("stock"), QStringLiteral("--house"), QString::number(house), QStringLiteral("--date"), d} +
                               Target(TestDb()));
            ASSERT_EQ(r.Code, 0) << r.Err.toStdString();
            carried << r.Out;
        }
    const TRun undo = Cli(QStringList{QStringLiteral("uncarry"), QStringLiteral("--date"), DateText(carryDate)} + Target(TestDb()));
    ASSERT_EQ(undo.Code, 0) << undo.Err.toStdString();
    QStringList replayed;
    for (int house = 1; house <= 3; ++house)
        for (const QString& d : dates)
            replayed << Cli(QStringList{QStringLiteral("stock"), QStringLiteral("--house"), QString::number(house), QStringLiteral("--date"), d} +
                            Target(TestDb()))
                            .Out;
    ASSERT_EQ(carried.size(), replayed.size());
    for (qsizetype i = 0; i < carried.size(); ++i)
        EXPECT_EQ(carried[i], replayed[i]) << "house " << (i / dates.size() + 1) << " on " << dates[i % dates.size()].toStdString();
}

INSTANTIATE_DB_TEST(WorkstationTest);
