// The stock ledger of the busiest goods item of the busiest warehouse over the whole history,
// against a plain scan of that item's movement rows there; and the receipt/issue summary of
// the busiest warehouse for one year, against a plain scan of all its movement rows up to the
// year's end.
#include "BenchDemo.h"

#include "data/Dialect.h"
#include "inventory/CostCalc.h"
#include "inventory/StockBook.h"

#include <benchmark/benchmark.h>

#include <QSqlQuery>

#include <vector>

namespace {
// A single session per process, opened on first use and shared by all the benchmarks below.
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

// The goods item with the most lines in the busiest warehouse.
int BusiestWare()
{
    // Counts sale and purchase detail lines per goods item in the busiest house and adds the two
    // counts per item. Ties go to the lower WareId. Adjustment and transfer lines are not counted.
    // The result is computed once.
    static const int ware = Demo()
                                .db
                                .Scalar(QStringLiteral("select WareId from (select d.WareId, count(*) as n from sale m, saledl d where "
                                                       "d.MastId=m.Id and m.HouseId=%1 group by d.WareId union all select d.WareId, count(*) "
                                                       "from buy m, buydl d where d.MastId=m.Id and m.HouseId=%1 group by d.WareId) x "
                                                       "group by WareId order by sum(n) desc, WareId limit 1")
                                            .arg(House()))
                                .toInt();
    return ware;
}

// The last whole year of the data.
QDate YearEnd()
{
    // If the latest sale falls in year Y, the end is 31 December of Y-1, so the summarized year is
    // complete.
    static const QDate end = [] {
        const QDate last = VariantToDateTime(Demo().db.Scalar(QStringLiteral("select max(BizDate) from sale"))).date();
        return QDate(last.year() - 1, 12, 31);
    }();
    return end;
}

struct PlainRow {
    double Qty, Price, Fund, Cost;
    int Ord, WareId, HouseId, IsSale, DetailId, BillId, BillType, TypeId;
    QString BizDate, Code;
};

// Reads every column of every row into plain rows.
size_t Scan(const QString& sql, bool withCode)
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
        // Reading column 13 adds the cost of one more string per row to the baseline.
        if (withCode)
            r.Code = q.value(13).toString();
        rows.push_back(std::move(r));
    }
    benchmark::DoNotOptimize(rows.data());
    return rows.size();
}

// The movement rows of one goods item in one warehouse, each branch found by the goods item.
QString WareRowsSql(int house, int ware)
{
    // There are five branches: sales (Ord 1, quantity negated by the type's sign, IsSale 1, cost
    // kept, BillType 1) and purchases (signed by type, BillType 0). Adjustments have BillType 5.
    // Transfers have BillType 4 and are matched on InId for incoming rows and on OutId for
    // outgoing rows, which are negated with Ord 1. Column 13 carries the bill code.
    QString sql = QStringLiteral(
        "select 1, -1*t.Sign*d.Qty, d.Price, d.Fund, d.WareId, m.BizDate, m.HouseId, 1, d.Cost, d.dlId, m.Id, 1, m.TypeId, m.Code "
        "from saledl d, sale m, saletype t where d.WareId=%w and d.MastId=m.Id and m.HouseId=%h and m.TypeId=t.Id "
        "union all select 0, t.Sign*d.Qty, d.Price, d.Fund, d.WareId, m.BizDate, m.HouseId, 0, 0, d.dlId, m.Id, 0, m.TypeId, m.Code "
        "from buydl d, buy m, buytype t where d.WareId=%w and d.MastId=m.Id and m.HouseId=%h and m.TypeId=t.Id "
        "union all select 0, d.Qty, d.Price, d.Fund, d.WareId, m.BizDate, m.HouseId, 0, 0, d.dlId, m.Id, 5, 0, m.Code "
        "from regulatedl d, regulate m where d.WareId=%w and d.MastId=m.Id and m.HouseId=%h "
        "union all select 0, d.Qty, d.Price, d.Fund, d.WareId, m.BizDate, m.InId, 0, 0, d.dlId, m.Id, 4, 0, m.Code "
        "from movedl d, move m where d.WareId=%w and d.MastId=m.Id and m.InId=%h "
        "union all select 1, -d.Qty, d.Price, d.Fund, d.WareId, m.BizDate, m.OutId, 0, 0, d.dlId, m.Id, 4, 0, m.Code "
        "from movedl d, move m where d.WareId=%w and d.MastId=m.Id and m.OutId=%h");
    // Plain text replacement fills every occurrence of each placeholder, five of each here.
    sql.replace(QStringLiteral("%w"), QString::number(ware));
    sql.replace(QStringLiteral("%h"), QString::number(house));
    return sql;
}

void BM_ScanWareRows(benchmark::State& state)
{
    Demo();
    // The statement is built once, so the timed loop covers only the query and the row copying.
    const QString sql = WareRowsSql(House(), BusiestWare());
    size_t rows = 0;
    for (auto _ : state)
        rows = Scan(sql, true);
    state.counters["rows"] = double(rows);
    state.counters["ware"] = BusiestWare();
}

void BM_Ledger(benchmark::State& state)
{
    Demo();
    int rows = 0;
    for (auto _ : state) {
        TStockBook b;
        // Both bounds are null QDates, the form this benchmark uses for the whole history of the
        // item.
        b.Build(House(), BusiestWare(), QDate(), QDate());
        // Keeps the ledger's row count so it can be reported next to the scan's row count.
        rows = b.DataSet()->RecordCount();
    }
    state.counters["rows"] = rows;
}

void BM_ScanHouseToYearEnd(benchmark::State& state)
{
    Demo();
    // The scan runs up to the year's end only, the same end date the year summary below is given.
    const QString sql = TCostCalc::HouseMovesSql(House(), YearEnd());
    size_t rows = 0;
    for (auto _ : state)
        rows = Scan(sql, false);
    state.counters["rows"] = double(rows);
    // Reports which year was chosen, since it comes from the data rather than a fixed value.
    state.counters["year"] = YearEnd().year();
}

// A template, so that both summary classes, which share the same Where fields and Calculate, are
// timed by one body.
template <class TSums>
void BM_IoSums(benchmark::State& state)
{
    Demo();
    int goods = 0;
    for (auto _ : state) {
        TSums s;
        s.Where()->HouseIdFld->SetValue(House());
        // The period runs from 1 January through YearEnd of the same year.
        s.Where()->BeginDateFld->SetValue(QDate(YearEnd().year(), 1, 1));
        s.Where()->EndDateFld->SetValue(YearEnd());
        s.Calculate();
        goods = s.DataSet()->RecordCount();
    }
    state.counters["goods"] = goods;
}
} // namespace

BENCHMARK(BM_ScanWareRows)->Unit(benchmark::kMillisecond)->Repetitions(7)->DisplayAggregatesOnly(true);
BENCHMARK(BM_Ledger)->Unit(benchmark::kMillisecond)->Repetitions(7)->DisplayAggregatesOnly(true);
// These three use 5 repetitions instead of 7.
BENCHMARK(BM_ScanHouseToYearEnd)->Unit(benchmark::kMillisecond)->Repetitions(5)->DisplayAggregatesOnly(true);
BENCHMARK_TEMPLATE(BM_IoSums, TStockIoSums)->Unit(benchmark::kMillisecond)->Repetitions(5)->DisplayAggregatesOnly(true);
BENCHMARK_TEMPLATE(BM_IoSums, TStockIoTypeSums)->Unit(benchmark::kMillisecond)->Repetitions(5)->DisplayAggregatesOnly(true);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
