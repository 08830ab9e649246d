// Saving a 20-line sales bill with its shortage check, on the demo database and on one that
// holds the same master data but no bills. The ratio demo ÷ empty is what a save pays for the
// history before it.
//
// The demo is the one a firm that closes its months has (BenchDemo::EnsureMonthly): carried
// forward at every month end but the last, so a month of bills (and every bill saved here)
// lies after the last carry point, and the check reads the carried layers plus that month.
// The ...NeverCarried variants measure the shared demo as generated, without carry points:
// there the check sums every line the bill's goods ever had in the warehouse.
//
// Compare ratios from one run with --benchmark_enable_random_interleaving=true: the
// repetitions of the three then share the machine's slow and fast spells.
#include "BenchDemo.h"

#include "data/Helpers.h"
#include "inventory/CostCalc.h"
#include "inventory/StockCheck.h"
#include "sales/SaleBill.h"

#include <benchmark/benchmark.h>

#include <QFile>

namespace {
// The same master data, no bills.
QString EmptyPath() { return BenchDemo::Ensure(BenchDemo::Location(QStringLiteral("empty-1")), 1); }

// Goods of a bill: spread over the range of the demo's goods (a typical bill), or its twenty
// busiest items (the demo's popular goods have the lowest ids; each has about 1,500 lines).
enum class Goods { Spread, Busiest };

void SaveBills(benchmark::State& state, const QString& path, Goods goods, int minusStockMode = 1)
{
    BenchDemo::Session session(path);
    GlobalOptions().MinusStockMode = minusStockMode; // 1: the check runs, shortages only warn
    TStockShortageViewScope quiet([](TStockCheckSet&) {});
    const int house = 1; // the demo's busiest warehouse
    RSale bill;
    bill.BizDate = QDate::currentDate();
    bill.HouseId = house;
    bill.ClientId = 1;
    bill.SalemanId = 1;
    bill.TypeId = 1;
    QString message;
    int round = 0;
    for (auto _ : state) {
        // Spread goods change from bill to bill (as they do in a shop), so that the saved bills
        // do not pile up on twenty items; the busiest goods stay the same.
        RSale b = bill;
        for (int i = 1; i <= 20; ++i) {
            RSaledl l;
            l.WareId = goods == Goods::Spread ? (i * 997 + round * 7) % 20000 + 1 : i;
            l.Qty = 1;
            l.Price = l.Price1 = 10;
            l.Fund = l.Fund1 = 10;
            b.Lines.append(l);
        }
        ++round;
        if (!TSaleBill::Save(b, message, [](const RSale& s) { return CheckStock(s); }))
            state.SkipWithError(message.toUtf8().constData());
    }
    state.counters["house"] = house;
}

QString EmptyCopy()
{
    static const QString path = BenchDemo::Copy(QStringLiteral("empty"), EmptyPath());
    return path;
}

QString DemoCopy()
{
    static const QString path = BenchDemo::Copy(QStringLiteral("save"), BenchDemo::EnsureMonthly());
    return path;
}

QString NeverCarriedCopy()
{
    static const QString path = BenchDemo::Copy(QStringLiteral("save-never-carried"));
    return path;
}

void BM_SaveSaleEmptyDatabase(benchmark::State& state) { SaveBills(state, EmptyCopy(), Goods::Spread); }

void BM_SaveSaleDemoDatabase(benchmark::State& state) { SaveBills(state, DemoCopy(), Goods::Spread); }

// Without the check (setting 0): what the bigger tables and indexes cost the save itself.
void BM_SaveSaleDemoDatabaseNoCheck(benchmark::State& state) { SaveBills(state, DemoCopy(), Goods::Spread, 0); }

void BM_SaveSaleEmptyDatabaseNoCheck(benchmark::State& state) { SaveBills(state, EmptyCopy(), Goods::Spread, 0); }

void BM_SaveSaleEmptyDatabaseBusiestGoods(benchmark::State& state) { SaveBills(state, EmptyCopy(), Goods::Busiest); }

void BM_SaveSaleDemoDatabaseBusiestGoods(benchmark::State& state) { SaveBills(state, DemoCopy(), Goods::Busiest); }

void BM_SaveSaleDemoDatabaseNeverCarried(benchmark::State& state) { SaveBills(state, NeverCarriedCopy(), Goods::Spread); }

void BM_SaveSaleDemoDatabaseBusiestGoodsNeverCarried(benchmark::State& state) { SaveBills(state, NeverCarriedCopy(), Goods::Busiest); }

// The parts of a save that grow with the database: the shortage check's quantities of the
// bill's goods, and the bill number.
void BM_CheckQuantitiesDemoDatabase(benchmark::State& state)
{
    BenchDemo::Session session(DemoCopy());
    QVector<int> wares;
    for (int i = 1; i <= 20; ++i)
        wares.append(i * 997);
    for (auto _ : state)
        benchmark::DoNotOptimize(TCostCalc::NetQuantities(1, QDate::currentDate(), wares));
}

// The check with other goods each time, as the saves have: pages not read before.
void CheckChangingGoods(benchmark::State& state, const QString& database)
{
    BenchDemo::Session session(database);
    int round = 0;
    for (auto _ : state) {
        QVector<int> wares;
        for (int i = 1; i <= 20; ++i)
            wares.append((i * 997 + round * 7) % 20000 + 1);
        ++round;
        benchmark::DoNotOptimize(TCostCalc::NetQuantities(1, QDate::currentDate(), wares));
    }
}

void BM_CheckQuantitiesDemoDatabaseChangingGoods(benchmark::State& state) { CheckChangingGoods(state, DemoCopy()); }

// The check without carry points, with other goods each time.
void BM_CheckQuantitiesDemoDatabaseNeverCarriedChangingGoods(benchmark::State& state) { CheckChangingGoods(state, NeverCarriedCopy()); }

// The same on the empty database: what the check's statements cost when they find nothing.
void BM_CheckQuantitiesEmptyDatabaseChangingGoods(benchmark::State& state) { CheckChangingGoods(state, EmptyCopy()); }

void BM_NewBillCodeDemoDatabase(benchmark::State& state)
{
    BenchDemo::Session session(DemoCopy());
    for (auto _ : state)
        benchmark::DoNotOptimize(NewBillCode(QStringLiteral("XS"), QStringLiteral("sale")));
}
} // namespace

BENCHMARK(BM_CheckQuantitiesDemoDatabase)->Unit(benchmark::kMillisecond)->Repetitions(5)->DisplayAggregatesOnly(true);
BENCHMARK(BM_CheckQuantitiesDemoDatabaseChangingGoods)->Unit(benchmark::kMillisecond)->Iterations(50)->Repetitions(7)->DisplayAggregatesOnly(true);
BENCHMARK(BM_CheckQuantitiesDemoDatabaseNeverCarriedChangingGoods)->Unit(benchmark::kMillisecond)->Iterations(50)->Repetitions(7)->DisplayAggregatesOnly(true);
BENCHMARK(BM_CheckQuantitiesEmptyDatabaseChangingGoods)->Unit(benchmark::kMillisecond)->Iterations(50)->Repetitions(7)->DisplayAggregatesOnly(true);
BENCHMARK(BM_NewBillCodeDemoDatabase)->Unit(benchmark::kMillisecond)->Repetitions(5)->DisplayAggregatesOnly(true);
BENCHMARK(BM_SaveSaleEmptyDatabase)->Unit(benchmark::kMillisecond)->Iterations(50)->Repetitions(7)->DisplayAggregatesOnly(true);
BENCHMARK(BM_SaveSaleDemoDatabase)->Unit(benchmark::kMillisecond)->Iterations(50)->Repetitions(7)->DisplayAggregatesOnly(true);
BENCHMARK(BM_SaveSaleDemoDatabaseNoCheck)->Unit(benchmark::kMillisecond)->Iterations(50)->Repetitions(7)->DisplayAggregatesOnly(true);
BENCHMARK(BM_SaveSaleEmptyDatabaseNoCheck)->Unit(benchmark::kMillisecond)->Iterations(50)->Repetitions(7)->DisplayAggregatesOnly(true);
BENCHMARK(BM_SaveSaleEmptyDatabaseBusiestGoods)->Unit(benchmark::kMillisecond)->Iterations(50)->Repetitions(7)->DisplayAggregatesOnly(true);
BENCHMARK(BM_SaveSaleDemoDatabaseBusiestGoods)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(7)->DisplayAggregatesOnly(true);
BENCHMARK(BM_SaveSaleDemoDatabaseNeverCarried)->Unit(benchmark::kMillisecond)->Iterations(50)->Repetitions(7)->DisplayAggregatesOnly(true);
BENCHMARK(BM_SaveSaleDemoDatabaseBusiestGoodsNeverCarried)->Unit(benchmark::kMillisecond)->Iterations(50)->Repetitions(7)->DisplayAggregatesOnly(true);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    BenchDemo::RemoveCopy(QStringLiteral("empty"));
    BenchDemo::RemoveCopy(QStringLiteral("save"));
    BenchDemo::RemoveCopy(QStringLiteral("save-never-carried"));
    return 0;
}
