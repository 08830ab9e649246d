// The profit summary over the whole history against one plain aggregate statement over the
// same sales lines, income and expense rows, on the demo with its money bills. Compare the
// medians.
#include "BenchDemo.h"

#include "finance/ProfitReport.h"

#include <benchmark/benchmark.h>

namespace {
BenchDemo::Session& Demo()
{
    // The shared demo: the generator writes its income, expense and transfer bills too.
    static BenchDemo::Session session(BenchDemo::Ensure());
    return session;
}

const QString kPlain = QStringLiteral(
    "select sum(t.Sign*d.Fund), sum(t.Sign*d.Cost) from sale m, saledl d, saletype t where m.Id=d.MastId and m.TypeId=t.Id "
    "union all select sum(Fund), 0 from fn_income "
    "union all select 0, sum(Fund) from fn_outlay");

void BM_PlainProfitAggregate(benchmark::State& state)
{
    Demo();
    double total = 0;
    for (auto _ : state) {
        total = 0;
        TQueryRows q = Database().Select(kPlain);
        while (q.next())
            total += q.value(0).toDouble() - q.value(1).toDouble();
        benchmark::DoNotOptimize(total);
    }
    state.counters["saledl"] = Database().Scalar(QStringLiteral("select count(*) from saledl")).toDouble();
    state.counters["outlays"] = Database().Scalar(QStringLiteral("select count(*) from fn_outlay")).toDouble();
    state.counters["incomes"] = Database().Scalar(QStringLiteral("select count(*) from fn_income")).toDouble();
}

void BM_ProfitWholeHistory(benchmark::State& state)
{
    Demo();
    int rows = 0;
    for (auto _ : state) {
        TProfitSumset s;
        s.Build();
        rows = s.DataSet()->RecordCount();
        benchmark::DoNotOptimize(s.TotalProfit());
    }
    state.counters["rows"] = rows;
}
} // namespace

BENCHMARK(BM_PlainProfitAggregate)->Unit(benchmark::kMillisecond)->Repetitions(7)->DisplayAggregatesOnly(true);
BENCHMARK(BM_ProfitWholeHistory)->Unit(benchmark::kMillisecond)->Repetitions(7)->DisplayAggregatesOnly(true);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
