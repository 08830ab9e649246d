// The receivable books on the demo database: the summary of all clients (and of all
// suppliers) over the whole history against one plain aggregate statement summing the same
// bill amounts per partner, and the statement of the busiest client over the whole history
// against a plain scan of that client's bills.
#include "BenchDemo.h"

#include "accounts/PartnerBooks.h"
#include "data/Dialect.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

namespace {
// The shared demo as this build would have it: a demo of an older schema lacks the indexes the
// books read by, so the benchmarks then work on an upgraded copy, removed at exit.
struct TDemoCopy {
    QString Location = BenchDemo::Ensure();
    bool Copied = false;
    TDemoCopy()
    {
        TDatabase db;
        db.Open(BenchDemo::ConnectionString(Location));
        const bool older = SchemaIsOlder(db, kSchemaVersion);
        db.Close();
        if (older) {
            std::fprintf(stderr, "the demo is of an older schema: working on an upgraded copy\n");
            Location = BenchDemo::Copy(QStringLiteral("books"), Location);
            Copied = true;
        }
    }
    ~TDemoCopy()
    {
        if (Copied)
            BenchDemo::RemoveCopy(QStringLiteral("books"));
    }
};

BenchDemo::Session& Demo()
{
    static TDemoCopy copy; // made before the session, so removed after it is closed
    static BenchDemo::Session session(copy.Location);
    return session;
}

QDate First() { return DemoFirstDay().addDays(-1); }
QDate Last() { return DemoLastDay().addDays(1); }

// The client with the most bills of the kinds its statement lists (sales and returns, other
// receivables, receipts).
int BusiestClient()
{
    static const int client =
        Demo()
            .db.Scalar(QStringLiteral("select ClientId from (select ClientId from sale union all select ClientId from fn_shouldin union all "
                                      "select ClientId from receipt) x group by ClientId order by count(*) desc, ClientId limit 1"))
            .toInt();
    return client;
}

// Every amount the summary adds up, per partner, in one statement.
void PlainSums(benchmark::State& state, const TPartnerSide& side)
{
    Demo();
    const QString sql = side.Sql(QStringLiteral(
        "select ClientId, sum(f) from (select ClientId, ShldFund-RecpFund as f from {Trade} union all select ClientId, Fund from {Should} "
        "union all select ClientId, {MoneyFund}+OtherFund+Prefund+DisFund from {Money}) x group by ClientId"));
    size_t rows = 0;
    for (auto _ : state) {
        std::vector<std::pair<int, double>> out;
        TQueryRows q = Database().Select(sql);
        while (q.next())
            out.emplace_back(q.value(0).toInt(), q.value(1).toDouble());
        rows = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["partners"] = double(rows);
}

void FundSummary(benchmark::State& state, const TPartnerSide& side)
{
    Demo();
    int rows = 0;
    for (auto _ : state) {
        TPartnerFundSet s(side);
        s.Build(QString(), QString(), QString(), First(), Last());
        rows = s.DataSet()->RecordCount();
    }
    state.counters["partners"] = rows;
}

void BM_PlainClientSums(benchmark::State& state) { PlainSums(state, PartnerSide::Client); }
void BM_FundSummary(benchmark::State& state) { FundSummary(state, PartnerSide::Client); }
void BM_PlainSupplierSums(benchmark::State& state) { PlainSums(state, PartnerSide::Supplier); }
void BM_FundSummarySuppliers(benchmark::State& state) { FundSummary(state, PartnerSide::Supplier); }

struct PlainRow {
    QString BizDate, BillTime, Code, Note;
    double Fund1 = 0, Fund2 = 0;
    int Id = 0, Kind = 0;
};

void BM_ScanClientBills(benchmark::State& state)
{
    Demo();
    const QString sql = QStringLiteral(
                            "select BizDate, BillTime, Code, [Note], ShldFund, RecpFund, Id, 1 from sale where ClientId=%1 "
                            "union all select BizDate, BillTime, Code, [Note], Fund, 0, Id, 6 from fn_shouldin where ClientId=%1 "
                            "union all select BizDate, BillTime, Code, [Note], RecFund+OtherFund+Prefund, DisFund, Id, 8 from receipt "
                            "where ClientId=%1")
                            .arg(BusiestClient());
    size_t rows = 0;
    for (auto _ : state) {
        std::vector<PlainRow> out;
        TQueryRows q = Database().Select(sql);
        while (q.next())
            out.push_back({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                           q.value(4).toDouble(), q.value(5).toDouble(), q.value(6).toInt(), q.value(7).toInt()});
        rows = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["rows"] = double(rows);
    state.counters["client"] = BusiestClient();
}

void BM_Statement(benchmark::State& state)
{
    Demo();
    int rows = 0;
    // The window keeps its set and rebuilds it on each 查找.
    TShldinBook b;
    for (auto _ : state) {
        b.Build(BusiestClient(), First(), Last());
        rows = b.DataSet()->RecordCount();
    }
    state.counters["rows"] = rows;
}
} // namespace

// Repetitions as asked on the command line (--benchmark_repetitions=5); compare the medians
// of the pairs: BM_FundSummary / BM_PlainClientSums, BM_FundSummarySuppliers /
// BM_PlainSupplierSums, BM_Statement / BM_ScanClientBills.
BENCHMARK(BM_PlainClientSums)->Unit(benchmark::kMillisecond)->DisplayAggregatesOnly(true);
BENCHMARK(BM_FundSummary)->Unit(benchmark::kMillisecond)->DisplayAggregatesOnly(true);
BENCHMARK(BM_PlainSupplierSums)->Unit(benchmark::kMillisecond)->DisplayAggregatesOnly(true);
BENCHMARK(BM_FundSummarySuppliers)->Unit(benchmark::kMillisecond)->DisplayAggregatesOnly(true);
BENCHMARK(BM_ScanClientBills)->Unit(benchmark::kMillisecond)->DisplayAggregatesOnly(true);
BENCHMARK(BM_Statement)->Unit(benchmark::kMillisecond)->DisplayAggregatesOnly(true);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
