// The stock list window opening on the busiest warehouse (window, query, model, grid, footer)
// against the business calculation alone (TStockSet::Calculate of the same warehouse). The
// window's own overhead is the difference of the two medians.
#include "BenchDemo.h"

#include "bills/TradeFinderFrm.h"
#include "core/QdControls.h"
#include "inventory/StockListFrm.h"
#include "inventory/StockSet.h"
#include "masterdata/PickWidgets.h"
#include "reports/QdDBGrid.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>

namespace {
BenchDemo::Session& Demo()
{
    static BenchDemo::Session session(BenchDemo::Ensure());
    return session;
}

int House()
{
    static const int house = BenchDemo::BusiestHouse(Demo().db);
    return house;
}

void BM_StockSetCalculate(benchmark::State& state)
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
    state.counters["house"] = House();
}

// Opening as the operator does: the window, the warehouse chosen, 查找, shown and painted.
// Besides the time, each iteration splits itself: calc_ms is the calculation inside the
// window (its own clock, progress display included), rest_ms everything else.
void BM_StockListWindow(benchmark::State& state)
{
    Demo();
    int goods = 0;
    double calc = 0, rest = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        auto* f = new TStockListFrm;
        f->resize(1280, 800);
        f->show();
        f->Boxes()->Combo(TCondBox::House)->SelectById(House());
        goods = f->Find();
        QApplication::processEvents();
        benchmark::DoNotOptimize(f->grab());
        benchmark::DoNotOptimize(f->Grid()->FooterSum(QStringLiteral("CostFund")));
        const double lost = f->Stock()->LostTime;
        delete f;
        const double total = double(clock.nsecsElapsed()) / 1e6;
        calc += lost;
        rest += total - lost;
    }
    state.counters["goods"] = goods;
    state.counters["calc_ms"] = benchmark::Counter(calc, benchmark::Counter::kAvgIterations);
    state.counters["rest_ms"] = benchmark::Counter(rest, benchmark::Counter::kAvgIterations);
    state.counters["rest_ratio"] = calc > 0 ? rest / calc : 0;
}
} // namespace

BENCHMARK(BM_StockSetCalculate)->Unit(benchmark::kMillisecond)->Repetitions(7)->DisplayAggregatesOnly(true)->UseRealTime();
BENCHMARK(BM_StockListWindow)->Unit(benchmark::kMillisecond)->Repetitions(7)->DisplayAggregatesOnly(true)->UseRealTime();

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
