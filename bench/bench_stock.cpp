// Stock list of the busiest warehouse at today's date (every goods item replayed and costed)
// against a plain scan that reads the same movement rows into memory.
#include "BenchDemo.h"

#include "inventory/CostCalc.h"
#include "inventory/StockSet.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QSqlQuery>

#include <vector>

namespace {
// One session per process, opened on first use and shared by every benchmark in the file.
BenchDemo::Session& Demo()
{
    static BenchDemo::Session session(BenchDemo::Ensure());
    return session;
}

int House()
{
    // The house is looked up once, after the session exists, and reused by every benchmark.
    static const int house = BenchDemo::BusiestHouse(Demo().db);
    return house;
}

// The baseline: the replay's statement, every column read into a plain row.
struct PlainRow {
    // The fields mirror the thirteen columns of the movement statement, so the baseline pays the
    // same conversion cost as a replay would.
    double Qty, Price, Fund, Cost;
    int Ord, WareId, HouseId, IsSale, DetailId, BillId, BillType, TypeId;
    QString BizDate;
};

// Reads the columns by position 0 to 12, so their order must match the select list of
// TCostCalc::HouseMovesSql.
size_t Scan(const QString& sql)
{
    std::vector<PlainRow> rows;
    TQueryRows q = Database().Select(sql);
    while (q.next()) {
        PlainRow r;
        r.Ord = q.value(0).toInt();
        r.Qty = q.value(1).toDouble();
        r.Price = q.value(2).toDouble();
        r.Fund = q.value(3).toDouble();
        r.WareId = q.value(4).toInt();
        r.BizDate = q.value(5).toString();
        r.HouseId = q.value(6).toInt();
        r.IsSale = q.value(7).toInt();
        r.Cost = q.value(8).toDouble();
        r.DetailId = q.value(9).toInt();
        r.BillId = q.value(10).toInt();
        r.BillType = q.value(11).toInt();
        r.TypeId = q.value(12).toInt();
        rows.push_back(std::move(r));
    }
    // Keeps the filled vector from being optimized away, so the timing includes building it.
    benchmark::DoNotOptimize(rows.data());
    return rows.size();
}

void BM_ScanMovementRows(benchmark::State& state)
{
    // Opening the database happens here, outside the timed loop.
    Demo();
    // The statement is built once; each iteration times only the query and the row copying.
    const QString sql = TCostCalc::HouseMovesSql(House(), QDate::currentDate());
    size_t rows = 0;
    for (auto _ : state)
        rows = Scan(sql);
    state.counters["rows"] = double(rows);
    state.counters["house"] = House();
}

// Returns the number after the key in /proc/self/status, in kB: a line "VmRSS:   12345 kB" gives
// 12345. It returns 0 when the file cannot be opened or the key is absent.
long Kb(const char* key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').value(0).toLong();
    return 0;
}

void BM_StockList(benchmark::State& state)
{
    Demo();
    int goods = 0;
    for (auto _ : state) {
        TStockSet s;
        s.Where()->HouseIdFld->SetValue(House());
        s.Where()->EndDateFld->SetValue(QDate::currentDate());
        s.Calculate();
        goods = s.DataSet()->RecordCount();
    }
    state.counters["goods"] = goods;
}

// Peak memory of one stock list beyond what the process held before, per movement row.
void BM_StockListPeakMemory(benchmark::State& state)
{
    Demo();
    const size_t rows = Scan(TCostCalc::HouseMovesSql(House(), QDate::currentDate()));
    long peak = 0;
    for (auto _ : state) {
        {
            // On Linux, writing 5 to clear_refs resets the VmHWM peak to the current resident
            // size, so the peak read below belongs to this calculation only.
            QFile reset(QStringLiteral("/proc/self/clear_refs"));
            if (reset.open(QIODevice::WriteOnly))
                reset.write("5");
        }
        const long before = Kb("VmRSS:");
        TStockSet s;
        s.Where()->HouseIdFld->SetValue(House());
        s.Where()->EndDateFld->SetValue(QDate::currentDate());
        s.Calculate();
        // The extra memory is the new peak minus the resident size just before the calculation.
        peak = Kb("VmHWM:") - before;
    }
    state.counters["peak_kb"] = double(peak);
    // A peak of 20480 kB over 100000 rows gives 20480 * 1024 / 100000, about 210 bytes per row;
    // zero rows give 0 instead of dividing.
    state.counters["bytes_per_row"] = rows ? double(peak) * 1024.0 / double(rows) : 0;
    // Reported beside the measured bytes per row so the two can be compared.
    state.counters["row_struct_bytes"] = double(sizeof(TMoveRow));
}
} // namespace

BENCHMARK(BM_ScanMovementRows)->Unit(benchmark::kMillisecond)->Repetitions(7)->DisplayAggregatesOnly(true);
BENCHMARK(BM_StockList)->Unit(benchmark::kMillisecond)->Repetitions(7)->DisplayAggregatesOnly(true);
// One iteration, because the peak reset and the reading belong to a single calculation.
BENCHMARK(BM_StockListPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
