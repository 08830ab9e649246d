// Bills saved by workstations (lzjxc-cli simulate) killed at random, and several saving at
// once: nothing half-saved, keys and codes unique, stock equal to a replay of the bills.
#include "DbTest.h"
#include "TableDigest.h"

#include "core/AppInfo.h"
#include "core/Operator.h"
#include "inventory/StockSet.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>

namespace {
// Asks the CLI for its help text; SetUp skips every workstation test when that text does not name
// the simulate command.
bool HasSimulate()
{
    QProcess p;
    p.start(QStringLiteral(LZJXC_CLI), {QStringLiteral("--help")});
    p.waitForFinished();
    return QString::fromUtf8(p.readAllStandardOutput()).contains(QStringLiteral("simulate"));
}

// Each header table has a line table named with a dl suffix, as Faults builds the names.
const char* const kHeaders[] = {"buy", "sale", "move", "regulate"};

// The database a workstation test works on: a small demo (its goods, partners and staff).
class TWorkDb {
public:
    // For SQLite the database is a file inside m_dir, removed along with this object; for
    // PostgreSQL a test database is made, its connection parameters are passed to the CLI and the
    // test's own connection is closed before the demo runs.
    explicit TWorkDb(TDbEngine engine) : m_engine(engine)
    {
        if (engine == TDbEngine::SQLite) {
            m_args = {QStringLiteral("--db"), m_dir.filePath(QStringLiteral("work.db"))};
        } else {
            m_pg = std::make_unique<TTestDatabase>(TDbEngine::PostgreSQL);
            TDatabase& d = m_pg->Db();
            m_args = {QStringLiteral("--pg"), QStringLiteral("host=%1 port=%2 dbname=%3 user=%4")
                                                  .arg(d.ConnProperty(QStringLiteral("Data Source")), d.ConnProperty(QStringLiteral("Port")),
                                                       d.ConnProperty(QStringLiteral("Initial Catalog")), d.ConnProperty(QStringLiteral("User ID")))};
            d.Close();
        }
        QProcess p;
        // The demo command fills the database, waiting up to ten minutes; a nonzero exit code
        // fails the test with the CLI's error output.
        p.start(QStringLiteral(LZJXC_CLI), QStringList{QStringLiteral("demo"), QStringLiteral("--lines"), QStringLiteral("300")} + m_args);
        p.waitForFinished(600000);
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    }
    const QStringList& Args() const { return m_args; }
    QString ConnectionString() const
    {
        // For SQLite m_args[1] is the database file set in the constructor.
        return m_engine == TDbEngine::SQLite ? QStringLiteral("Provider=SQLite;Data Source=%1;").arg(m_args[1]) : m_pg->ConnectionString();
    }

private:
    TDbEngine m_engine;
    QTemporaryDir m_dir;
    std::unique_ptr<TTestDatabase> m_pg;
    QStringList m_args;
};

// Goods 1 to 20 and dates within one year stay the same for every call; only kind, count and seed
// vary.
QStringList Simulate(const QString& kind, int count, int seed)
{
    return {QStringLiteral("simulate"), QStringLiteral("--kind"), kind, QStringLiteral("--count"), QString::number(count),
            QStringLiteral("--seed"), QString::number(seed), QStringLiteral("--goods"), QStringLiteral("1-20"),
            QStringLiteral("--from"), QStringLiteral("2024-01-01"), QStringLiteral("--to"), QStringLiteral("2024-12-31")};
}

// Every fault a crash or a race could leave, as readable lines; empty when the database is sound.
QStringList Faults(TDatabase& db)
{
    // Each fault becomes one readable line, so a test can show them all together with the trial
    // that left them.
    QStringList out;
    if (db.Engine() == TDbEngine::SQLite && db.Scalar(QStringLiteral("pragma integrity_check")).toString() != u"ok")
        out << QStringLiteral("integrity_check failed");
    for (const char* h : kHeaders) {
        const QString m = QLatin1String(h), d = m + QStringLiteral("dl");
        // For each header table: headers without lines, lines without a header, repeated codes and
        // repeated keys; count(*) - count(distinct ...) gives the extra rows, e.g. codes A, A, B
        // give 1.
        if (int n = db.Scalar(QStringLiteral("select count(*) from %1 m where not exists (select 1 from %2 d where d.MastId=m.Id)").arg(m, d)).toInt())
            out << QStringLiteral("%1: %2 headers without lines").arg(m).arg(n);
        if (int n = db.Scalar(QStringLiteral("select count(*) from %2 d where not exists (select 1 from %1 m where m.Id=d.MastId)").arg(m, d)).toInt())
            out << QStringLiteral("%1: %2 lines without header").arg(d).arg(n);
        if (int n = db.Scalar(QStringLiteral("select count(*) - count(distinct Code) from %1").arg(m)).toInt())
            out << QStringLiteral("%1: %2 repeated codes").arg(m).arg(n);
        if (int n = db.Scalar(QStringLiteral("select count(*) - count(distinct Id) from %1").arg(m)).toInt())
            out << QStringLiteral("%1: %2 repeated keys").arg(m).arg(n);
    }
    // Stock of every warehouse by the replay against the plain sum of the surviving movements.
    TDatabaseScope scope(&db);
    // The sums: a buy adds Qty times its type's Sign, a sale subtracts it, a move subtracts from
    // OutId and adds to InId, and a regulate adds Qty; e.g. moving 5 of a ware from house 1 to 2
    // gives -5 and +5.
    LoadGlobalOptions();
    QMap<QPair<int, int>, double> sums;
    auto q = db.Select(QStringLiteral(
        "select h, w, sum(q) from ("
        " select m.HouseId as h, d.WareId as w, d.Qty * t.Sign as q from buy m, buydl d, buytype t where d.MastId=m.Id and t.Id=m.TypeId"
        " union all select m.HouseId, d.WareId, -d.Qty * t.Sign from sale m, saledl d, saletype t where d.MastId=m.Id and t.Id=m.TypeId"
        " union all select m.InId, d.WareId, d.Qty from move m, movedl d where d.MastId=m.Id"
        " union all select m.OutId, d.WareId, -d.Qty from move m, movedl d where d.MastId=m.Id"
        " union all select m.HouseId, d.WareId, d.Qty from regulate m, regulatedl d where d.MastId=m.Id) x group by h, w"));
    // Sums near zero are dropped, as in the replay, so a ware whose movements cancel out is absent
    // from both maps.
    while (q.next())
        if (std::abs(q.value(2).toDouble()) > 1e-9)
            sums.insert({q.value(0).toInt(), q.value(1).toInt()}, q.value(2).toDouble());
    q.finish();
    QMap<QPair<int, int>, double> replay;
    auto houses = db.Select(QStringLiteral("select Id from warehouse order by Id"));
    QList<int> ids;
    while (houses.next())
        ids << houses.value(0).toInt();
    houses.finish();
    // The replay is the program's own stock calculation, run once for each warehouse.
    for (int house : ids) {
        TStockSet stock;
        stock.Where()->HouseIdFld->SetValue(house);
        stock.Calculate();
        TDataSet* ds = stock.DataSet();
        for (int r = 0; r < ds->RecordCount(); ++r) {
            const double qty = ds->ValueAt(r, stock.StockQtyFld->Index()).toDouble();
            if (std::abs(qty) > 1e-9)
                replay.insert({house, ds->ValueAt(r, stock.WareIdFld->Index()).toInt()}, qty);
        }
    }
    // A key in the sums is compared with value(), which gives 0 when the replay lacks it, so a
    // missing key is still found when the sum is not zero; keys only in the replay are counted by
    // the second loop.
    int differ = 0;
    for (auto it = sums.begin(); it != sums.end(); ++it)
        differ += std::abs(replay.value(it.key()) - it.value()) > 1e-6;
    for (auto it = replay.begin(); it != replay.end(); ++it)
        differ += !sums.contains(it.key());
    if (differ)
        out << QStringLiteral("stock differs from the replay in %1 places").arg(differ);
    return out;
}

struct TSimResult {
    int Saved = 0, Refused = 0, Failed = 0;
    bool Parsed = false;
};

// Looks for a line such as "saved=12 refused=3 failed=0" anywhere in the output; without one it
// gives zero counts and Parsed false.
TSimResult ParseResult(const QString& out)
{
    static const QRegularExpression re(QStringLiteral("saved=(\\d+)\\s+refused=(\\d+)\\s+failed=(\\d+)"));
    const QRegularExpressionMatch m = re.match(out);
    if (!m.hasMatch())
        return {};
    return {m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), true};
}
} // namespace

class WorkstationTest : public ::testing::TestWithParam<TDbEngine> {
protected:
    void SetUp() override
    {
        if (!HasSimulate())
            GTEST_SKIP() << "lzjxc-cli has no simulate command yet";
    }
};

TEST_P(WorkstationTest, SavingKilledAtRandomLosesNothing)
{
    TWorkDb work(GetParam());
    const QStringList kinds{QStringLiteral("buy"), QStringLiteral("sale"), QStringLiteral("move"), QStringLiteral("regulate")};
    // A fixed seed gives the same kill times on every run.
    QRandomGenerator rng(2029);
    int killed = 0;
    QStringList faults;
    for (int trial = 0; trial < 20; ++trial) {
        QProcess p;
        // The count is large enough for the process to be still saving when the wait below ends,
        // so it gets killed; kinds rotate through the four and the seed is trial + 1.
        p.start(QStringLiteral(LZJXC_CLI), Simulate(kinds[trial % 4], 100000, trial + 1) + work.Args());
        p.waitForStarted();
        // The wait lasts 200 to 799 ms, since bounded(600u) gives 0 to 599.
        if (!p.waitForFinished(200 + int(rng.bounded(600u)))) {
            p.kill();
            p.waitForFinished();
            ++killed;
        }
        // The database is checked after every trial, so each fault is tied to the kill that left
        // it.
        TDatabase db;
        db.Open(work.ConnectionString());
        for (const QString& f : Faults(db))
            faults << QStringLiteral("trial %1: %2").arg(trial).arg(f);
    }
    TDatabase db;
    db.Open(work.ConnectionString());
    int bills = 0;
    for (const char* h : kHeaders)
        bills += db.Scalar(QStringLiteral("select count(*) from ") + QLatin1String(h)).toInt();
    std::printf("crash during save (%s): trials=20 killed=%d bills_after=%d faults=%d\n", GetParam() == TDbEngine::SQLite ? "SQLite" : "PostgreSQL",
                killed, bills, int(faults.size()));
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
    EXPECT_GT(killed, 0);
}

TEST_P(WorkstationTest, SeveralWorkstationsAtOnce)
{
    TWorkDb work(GetParam());
    // SQLite gets two stations and PostgreSQL four; each takes its kind by i % 4 and its own seed,
    // 100 + i.
    const int stations = GetParam() == TDbEngine::SQLite ? 2 : 4;
    const QStringList kinds{QStringLiteral("buy"), QStringLiteral("sale"), QStringLiteral("move"), QStringLiteral("regulate")};
    std::vector<std::unique_ptr<QProcess>> procs;
    for (int i = 0; i < stations; ++i) {
        procs.push_back(std::make_unique<QProcess>());
        procs.back()->start(QStringLiteral(LZJXC_CLI), Simulate(kinds[i % 4], 250, 100 + i) + work.Args());
    }
    TSimResult total;
    for (auto& p : procs) {
        // Waits up to fifteen minutes for each process in turn.
        ASSERT_TRUE(p->waitForFinished(900000));
        const QString out = QString::fromUtf8(p->readAllStandardOutput());
        const TSimResult r = ParseResult(out);
        EXPECT_TRUE(r.Parsed) << out.toStdString() << p->readAllStandardError().toStdString();
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
        total.Saved += r.Saved;
        total.Refused += r.Refused;
        total.Failed += r.Failed;
    }
    TDatabase db;
    db.Open(work.ConnectionString());
    const QStringList faults = Faults(db);
    std::printf("several workstations (%s): processes=%d bills=%d saved=%d refused=%d failed=%d faults=%d\n",
                GetParam() == TDbEngine::SQLite ? "SQLite" : "PostgreSQL", stations, stations * 250, total.Saved, total.Refused, total.Failed,
                int(faults.size()));
    EXPECT_EQ(total.Failed, 0);
    // Every requested bill must end saved or refused, e.g. 500 in all with two stations.
    EXPECT_EQ(total.Saved + total.Refused, stations * 250);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
}

INSTANTIATE_DB_TEST(WorkstationTest);
