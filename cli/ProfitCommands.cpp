// Profit summary and cost rates.
#include "CliCommon.h"

#include "data/Errors.h"
#include "data/DataSet.h"
#include "finance/ProfitReport.h"

#include <cstdio>
#include <memory>

namespace {
// Two report commands. Each reads a --from/--to period into a report set's where-fields through
// Period, builds the set and writes CSV. profit writes five named columns of the profit summary.
// costrate picks the per-goods or per-class rate set by --by-goods, reports build progress on
// stderr and writes its rows itself so that the percent column can lose its trailing sign, then
// prints the sale, purchase and overall rate totals on stderr.
void Period(const TCliOptions& o, TField* begin, TField* end)
{
    const QDate from = o.Date(QStringLiteral("from"), true);
    const QDate to = o.Date(QStringLiteral("to"), true);
    // A reversed period stops before either field is set; equal dates give a one-day period.
    if (from > to)
        throw EqdError(QStringLiteral("--from 不能晚于 --to"));
    begin->SetValue(from);
    end->SetValue(to);
}

int Profit(const TCliOptions& o)
{
    TBizSession session(o);
    TProfitSumset sums;
    Period(o, sums.Where()->BeginDateFld, sums.Where()->EndDateFld);
    sums.Build();
    OutColumns(sums, {QStringLiteral("TypeName"), QStringLiteral("ItemName"), QStringLiteral("Fund"), QStringLiteral("Cost"),
                      QStringLiteral("Profit")});
    // LostTime is divided by 1000 to be printed as seconds.
    std::fprintf(stderr, "用时 %f 秒\n", sums.LostTime / 1000.0);
    return 0;
}

int CostRate(const TCliOptions& o)
{
    TBizSession session(o);
    const bool byGoods = o.Flag(QStringLiteral("by-goods"));
    std::unique_ptr<TCostRateSet> rates;
    if (byGoods)
        rates = std::make_unique<TWareCostRateSet>();
    else
        rates = std::make_unique<TWareClassCostRateSet>();
    Period(o, rates->Where()->BeginDateFld, rates->Where()->EndDateFld);
    // The progress handler is attached before Build so that it receives the build's events.
    rates->OnProgress = StderrProgress(QStringLiteral("成本率"));
    rates->Build();
    QStringList names = byGoods ? QStringList{QStringLiteral("WareId"), QStringLiteral("WareCode"), QStringLiteral("WareName")}
                                : QStringList{QStringLiteral("WareClassId"), QStringLiteral("WareClassPath")};
    names << QStringLiteral("BuyFund") << QStringLiteral("CostRate") << QStringLiteral("Percent");
    // The share is shown as "12.50%"; the file carries the plain number.
    OutUtf8(names.join(u','));
    TDataSet* ds = rates->DataSet();
    for (int r = 0; r < ds->RecordCount(); ++r) {
        QStringList cells;
        // The loop stops one short of the end to skip Percent, the last name, which is written
        // below from its own field. BuyFund is written to four places and every other column to
        // six.
        for (int i = 0; i < names.size() - 1; ++i) {
            const TField* f = rates->FieldByName(names[i]);
            cells << CsvCell(ds, r, f, names[i] == u"BuyFund" ? 4 : 6);
        }
        QString percent = ds->ValueAt(r, rates->PercentFld->Index()).toString();
        // "12.50%" becomes "12.50"; a value without the sign is kept whole, since chop(0) removes
        // nothing.
        percent.chop(percent.endsWith(u'%') ? 1 : 0);
        cells << percent;
        OutUtf8(cells.join(u','));
    }
    // TotalCostRate is printed as the text it holds, not through Plain.
    std::fprintf(stderr, "销售额 %s, 采购金额 %s, 总成本率 %s\n", qPrintable(Plain(rates->SaleFund, 4)),
                 qPrintable(Plain(rates->TotalBuyFund, 4)), qPrintable(rates->TotalCostRate));
    return 0;
}

const TCliCommandRegistrar kProfit(QStringLiteral("profit"),
                                   QStringLiteral("  profit --from yyyy-mm-dd --to yyyy-mm-dd  经营利润汇总表 (CSV)"), Profit);
const TCliCommandRegistrar kCostRate(QStringLiteral("costrate"),
                                     QStringLiteral("  costrate --from D --to D [--by-goods]  采购成本率, 按货品类别或 --by-goods 按货品 (CSV)"),
                                     CostRate, {QStringLiteral("by-goods")});
} // namespace
