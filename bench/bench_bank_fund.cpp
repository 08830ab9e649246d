// The balance table of all accounts at today against one plain aggregate statement over the
// same money columns (the cash parts of sales and purchases, receipts, payments, other income,
// expenses and transfers), on the demo with its money bills. Compare the medians.
#include "BenchDemo.h"

#include "finance/BankFund.h"

#include <benchmark/benchmark.h>

namespace {
BenchDemo::Session& Demo()
{
    // The shared demo: the generator writes its income, expense and transfer bills too.
    static BenchDemo::Session session(BenchDemo::Ensure());
    return session;
}

QString PlainSql()
{
    const QString d = Database().DateLiteral(QDate::currentDate());
    return QStringLiteral(
               "select sum(RecpFund1) from sale where RecpFund1>0 and BizDate<=%d "
               "union all select sum(RecpFund1) from buy where RecpFund1>0 and BizDate<=%d "
               "union all select sum(RecFund1+OtherFund1+Prefund1) from receipt where BizDate<=%d "
               "union all select sum(PayFund1+OtherFund1+Prefund1) from payment where BizDate<=%d "
               "union all select sum(Fund1) from fn_income where BizDate<=%d "
               "union all select sum(Fund1) from fn_outlay where BizDate<=%d "
               "union all select sum(InFund) from fn_bnktransfer where BizDate<=%d "
               "union all select sum(OutFund) from fn_bnktransfer where BizDate<=%d "
               "union all select sum(Balance) from fn_bank")
        .replace(QStringLiteral("%d"), d);
}

void BM_PlainMoneyAggregate(benchmark::State& state)
{
    Demo();
    const QString sql = PlainSql();
    double total = 0;
    for (auto _ : state) {
        total = 0;
        TQueryRows q = Database().Select(sql);
        while (q.next())
            total += q.value(0).toDouble();
        benchmark::DoNotOptimize(total);
    }
    state.counters["outlays"] = Database().Scalar(QStringLiteral("select count(*) from fn_outlay")).toDouble();
    state.counters["transfers"] = Database().Scalar(QStringLiteral("select count(*) from fn_bnktransfer")).toDouble();
}

void BM_BalanceTableToday(benchmark::State& state)
{
    Demo();
    int accounts = 0;
    for (auto _ : state) {
        TBankFundSet table;
        table.Build(QString(), QDate::currentDate());
        accounts = table.DataSet()->RecordCount();
    }
    state.counters["accounts"] = accounts;
}
} // namespace

BENCHMARK(BM_PlainMoneyAggregate)->Unit(benchmark::kMillisecond)->Repetitions(7)->DisplayAggregatesOnly(true);
BENCHMARK(BM_BalanceTableToday)->Unit(benchmark::kMillisecond)->Repetitions(7)->DisplayAggregatesOnly(true);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
