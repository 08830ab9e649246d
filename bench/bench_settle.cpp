// Saving a receipt that settles twenty sales bills, on the demo database and on one that holds
// the same master data but no bills. The twenty credit sales bills of each receipt are written
// outside the timing.
#include "BenchDemo.h"

#include "accounts/SettleBill.h"
#include "bills/BillCore.h"

#include <benchmark/benchmark.h>

namespace {
// Times one TReceiptBill::Save per iteration on two database copies, with the clock paused while
// OpenSales writes the twenty sale rows for client 7 in one transaction and returns the receipt
// lines that point at them. Each copy path is made once per process through a function-local
// static, so every repetition keeps adding receipts and bills to the same copy. main deletes both
// copies by the same names after all runs have finished.
QString EmptyPath() { return BenchDemo::Ensure(BenchDemo::Location(QStringLiteral("empty-1")), 1); }

// Twenty credit sales bills of one client, written directly; their ids.
QVector<RReceiptdl> OpenSales(int client, int round)
{
    QVector<RReceiptdl> lines;
    TTransaction tr;
    // Only the first id is requested; the loop hands out the following ones itself, so a NewId of
    // 500 gives the bills 500 to 519.
    int id = Database().NewId(QStringLiteral("sale"));
    for (int i = 0; i < 20; ++i, ++id) {
        // The round number keeps codes distinct between iterations: round 3 writes BS3-0 to
        // BS3-19.
        const QString code = QStringLiteral("BS%1-%2").arg(round).arg(i);
        // Each bill is due 120 with nothing received yet, dated 45 days back, in the rate-1
        // currency columns.
        Database().Execute(QStringLiteral("insert into sale(Id, Code, BizDate, ClientId, HouseId, TypeId, SalemanId, ShldFund, RecpFund, "
                                          "ShldFund1, RecpFund1, BizhongRate, Billman) values (:Id, :Code, :BizDate, :ClientId, 1, 1, 1, "
                                          "120, 0, 120, 0, 1, 'sa')"),
                           {{QStringLiteral("Id"), id},
                            {QStringLiteral("Code"), code},
                            {QStringLiteral("BizDate"), QDate::currentDate().addDays(-45)},
                            {QStringLiteral("ClientId"), client}});
        RReceiptdl l;
        l.SaleId = id;
        l.SaleCode = code;
        // 115 received plus 5 discount equals the bill's 120, so each line settles its bill in
        // full.
        l.dlRecFund = 115;
        l.dlDisFund = 5;
        lines.append(l);
    }
    // A single commit covers all twenty inserts.
    tr.Commit();
    return lines;
}

void SaveReceipts(benchmark::State& state, const QString& path)
{
    BenchDemo::Session session(path);
    const int client = 7;
    QString message;
    int round = 0;
    for (auto _ : state) {
        // Building the receipt and writing its bills stays outside the measured time; only the
        // save below is timed.
        state.PauseTiming();
        RReceipt r;
        r.BizDate = QDate::currentDate();
        r.ClientId = client;
        r.BankId = 1;
        r.HandmanId = 1;
        r.Prefund1 = 50;
        // round++ keeps bill codes unique across all iterations and repetitions on the same copy.
        r.Lines = OpenSales(client, round++);
        state.ResumeTiming();
        // A failed save reports the save's own message as the reason the run was skipped.
        if (!TReceiptBill::Save(r, message))
            state.SkipWithError(message.toUtf8().constData());
    }
}

QString EmptyCopy()
{
    // The empty copy is taken from EmptyPath; the demo copy below passes no source to Copy.
    static const QString path = BenchDemo::Copy(QStringLiteral("settle-empty"), EmptyPath());
    return path;
}

QString DemoCopy()
{
    static const QString path = BenchDemo::Copy(QStringLiteral("settle"));
    return path;
}

void BM_SaveReceiptEmptyDatabase(benchmark::State& state) { SaveReceipts(state, EmptyCopy()); }
void BM_SaveReceiptDemoDatabase(benchmark::State& state) { SaveReceipts(state, DemoCopy()); }
} // namespace

// 50 iterations times 7 repetitions gives 350 receipts and 7000 sale bills per copy; only the
// aggregates are printed.
BENCHMARK(BM_SaveReceiptEmptyDatabase)->Unit(benchmark::kMillisecond)->Iterations(50)->Repetitions(7)->DisplayAggregatesOnly(true);
BENCHMARK(BM_SaveReceiptDemoDatabase)->Unit(benchmark::kMillisecond)->Iterations(50)->Repetitions(7)->DisplayAggregatesOnly(true);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // These names must match those given to Copy, or the copies stay on disk.
    BenchDemo::RemoveCopy(QStringLiteral("settle-empty"));
    BenchDemo::RemoveCopy(QStringLiteral("settle"));
    return 0;
}
