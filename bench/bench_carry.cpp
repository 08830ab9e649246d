// Carry-forward of the whole demo database (layers of every warehouse and goods item, and the
// cost of every sales line) against a plain scan of all movement rows.
#include "BenchDemo.h"

#include "inventory/CostCalc.h"
#include "inventory/StockCarrier.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QSqlQuery>

namespace {
// Returns a process-wide session on a private copy named "carry" of the shared demo, made on the
// first call. The benchmarks write costs and layers, so they work on this copy, and main removes
// it at the end.
BenchDemo::Session& Demo()
{
    static BenchDemo::Session session(BenchDemo::Copy(QStringLiteral("carry")));
    return session;
}

void BM_ScanAllMovementRows(benchmark::State& state)
{
    TDatabase& db = Demo().db;
    // Warehouse ids are read once, before the timed loop, so each pass scans the same houses in Id
    // order.
    QVector<int> houses;
    TQueryRows h = db.Select(QStringLiteral("select Id from warehouse order by Id"));
    while (h.next())
        houses.append(h.value(0).toInt());
    size_t rows = 0;
    for (auto _ : state) {
        // Reset on each pass, so the counter reports the rows of one full scan of every warehouse.
        rows = 0;
        for (int house : houses) {
            struct Row {
                double Qty, Price, Fund, Cost;
                int Ord, WareId, HouseId, IsSale, DetailId, BillId, BillType, TypeId;
                QString BizDate;
            };
            std::vector<Row> out;
            TQueryRows q = db.Select(TCostCalc::HouseMovesSql(house, QDate()));
            // Fields are filled in declaration order, so the column numbers jump around: Ord is
            // column 0, BizDate 5 and Cost 8.
            while (q.next())
                out.push_back({q.value(1).toDouble(), q.value(2).toDouble(), q.value(3).toDouble(), q.value(8).toDouble(), q.value(0).toInt(),
                               q.value(4).toInt(), q.value(6).toInt(), q.value(7).toInt(), q.value(9).toInt(), q.value(10).toInt(),
                               q.value(11).toInt(), q.value(12).toInt(), q.value(5).toString()});
            rows += out.size();
            // Keeps the copied rows from being optimised away, so the scan pays for reading every
            // column.
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.counters["rows"] = double(rows);
}

// The first carry of the database: every sales line gets its cost written.
void BM_CarryForward(benchmark::State& state)
{
    TDatabase& db = Demo().db;
    const QDate end = DemoLastDay();
    for (auto _ : state) {
        TStockCarrier carrier;
        carrier.CarryForward(end);
        // The undo and clearing every Cost run untimed, so each repetition is again a first carry.
        state.PauseTiming();
        carrier.UndoCarry(end);
        db.Execute(QStringLiteral("update saledl set Cost=null"));
        state.ResumeTiming();
    }
    state.counters["sales_lines"] = db.Scalar(QStringLiteral("select count(*) from saledl")).toDouble();
}

// Carrying again with every cost already right: only the layers are written.
void BM_CarryForwardCostsWritten(benchmark::State& state)
{
    TDatabase& db = Demo().db;
    const QDate end = DemoLastDay();
    {
        // This untimed carry writes every cost, and the undo leaves them in place, since only an
        // update clears Cost. Every timed carry then finds them right.
        TStockCarrier first;
        first.CarryForward(end);
        first.UndoCarry(end);
    }
    for (auto _ : state) {
        TStockCarrier carrier;
        carrier.CarryForward(end);
        state.PauseTiming();
        carrier.UndoCarry(end);
        state.ResumeTiming();
    }
    // Puts Cost back to null, as the copy was before these benchmarks.
    db.Execute(QStringLiteral("update saledl set Cost=null"));
}
} // namespace

// With Iterations(1), each repetition is a single run; the medians of the repetitions are what to
// compare.
BENCHMARK(BM_ScanAllMovementRows)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->DisplayAggregatesOnly(true);
BENCHMARK(BM_CarryForward)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->DisplayAggregatesOnly(true);
BENCHMARK(BM_CarryForwardCostsWritten)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->DisplayAggregatesOnly(true);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Removes this process's copy after every benchmark has run.
    BenchDemo::RemoveCopy(QStringLiteral("carry"));
    return 0;
}
