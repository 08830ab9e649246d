// Stock engine: stock list, cost layers, carry-forward and sales costs.
#include "CliCommon.h"

#include "core/AppInfo.h"
#include "data/Errors.h"
#include "data/Helpers.h"
#include "inventory/CostCalc.h"
#include "inventory/StockBook.h"
#include "inventory/StockCarrier.h"
#include "inventory/StockSet.h"

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {
// Stock-engine commands, each of which opens a business session and writes CSV or a short message.
// The report commands set a report's where-fields from the options, calculate it and print its
// rows; stock formats its five columns itself, with decimal places from the global options but
// never fewer than six. layers and ledger first check that the goods id exists. carry, uncarry and
// fill-costs change stored data and report progress or the number of removed carry points.
int Stock(const TCliOptions& o)
{
    TBizSession session(o);
    TStockSet stock;
    stock.Where()->HouseIdFld->SetValue(int(o.Int(QStringLiteral("house"), true)));
    const QDate date = o.Date(QStringLiteral("date"), false);
    // --date is optional; without it the date is invalid and the end date keeps the set's own
    // default.
    if (date.isValid())
        stock.Where()->EndDateFld->SetValue(date);
    // Rows are sorted by WareId, so the output order stays the same from run to run.
    stock.Where()->SortStringFld->SetValue(QStringLiteral("WareId"));
    stock.Calculate();
    const TGlobalOptions& g = GlobalOptions();
    OutUtf8(QStringLiteral("WareId,WareCode,StockQty,AvgPrice,CostFund"));
    TDataSet* ds = stock.DataSet();
    for (int r = 0; r < ds->RecordCount(); ++r)
        OutUtf8(QStringLiteral("%1,%2,%3,%4,%5")
                    .arg(ds->ValueAt(r, stock.WareIdFld->Index()).toInt())
                    .arg(CsvText(ds->ValueAt(r, stock.WareCodeFld->Index()).toString()),
                         Plain(ds->ValueAt(r, stock.StockQtyFld->Index()).toDouble(), std::max(g.QtyDecimals, 6)),
                         Plain(ds->ValueAt(r, stock.AvgPriceFld->Index()).toDouble(), std::max(g.PriceDecimals, 6)),
                         Plain(ds->ValueAt(r, stock.CostFundFld->Index()).toDouble(), 4)));
    std::fprintf(stderr, "用时 %f 秒\n", stock.ElapsedSeconds());
    return 0;
}

int Layers(const TCliOptions& o)
{
    TBizSession session(o);
    const int house = int(o.Int(QStringLiteral("house"), true));
    const int ware = int(o.Int(QStringLiteral("ware"), true));
    // The goods item's CostId is read here; an invalid result means no goods item has that id, and
    // CalcWare needs the value.
    const QVariant costId = session.db.Scalar(QStringLiteral("select CostId from ware where Id=:Id"), {{QStringLiteral("Id"), ware}});
    if (!costId.isValid())
        throw EqdError(QStringLiteral("找不到货品 %1").arg(ware));
    TCostCalc calc;
    // The moves for this warehouse and goods pair are loaded before CalcWare is run on them; the
    // layers are read only afterwards.
    calc.LoadWareMoves(house, ware);
    calc.CalcWare(house, ware, costId.toInt());
    OutUtf8(QStringLiteral("StockQty,InPrice,CostFund"));
    for (const TCostLayer& l : calc.Layers())
        OutUtf8(QStringLiteral("%1,%2,%3").arg(Plain(l.StockQty, 6), Plain(l.InPrice, 6), Plain(l.CostFund, 4)));
    return 0;
}

int Carry(const TCliOptions& o)
{
    TBizSession session(o);
    const QDate date = o.Date(QStringLiteral("date"), true);
    TStockCarrier carrier;
    // Progress is attached before CarryForward so that the carry reports to stderr while it runs.
    carrier.OnProgress = StderrProgress(QStringLiteral("结转"));
    carrier.CarryForward(date);
    Out(QStringLiteral("已结转至 %1.").arg(DateText(date)));
    return 0;
}

int Uncarry(const TCliOptions& o)
{
    TBizSession session(o);
    const QDate date = o.Date(QStringLiteral("date"), true);
    TStockCarrier carrier;
    carrier.UndoCarry(date);
    // Removed gives the number of carry points that UndoCarry deleted.
    Out(QStringLiteral("已删除 %1 个结转点.").arg(carrier.Removed()));
    return 0;
}

int FillCosts(const TCliOptions& o)
{
    TBizSession session(o);
    FillMissingSaleCosts(StderrProgress(QStringLiteral("销售成本")));
    Out(QStringLiteral("销售成本已更新."));
    return 0;
}

int Ledger(const TCliOptions& o)
{
    TBizSession session(o);
    const int house = int(o.Int(QStringLiteral("house"), true));
    const int ware = int(o.Int(QStringLiteral("ware"), true));
    const QDate from = o.Date(QStringLiteral("from"), true);
    const QDate to = o.Date(QStringLiteral("to"), true);
    if (!session.db.Scalar(QStringLiteral("select Id from ware where Id=:Id"), {{QStringLiteral("Id"), ware}}).isValid())
        throw EqdError(QStringLiteral("找不到货品 %1").arg(ware));
    TStockBook book;
    // Build takes the end date before the start date, the reverse of the option order.
    book.Build(house, ware, to, from);
    OutColumns(book, {QStringLiteral("BizDate"), QStringLiteral("Brief"), QStringLiteral("InQty"), QStringLiteral("InPrice"),
                      QStringLiteral("InFund"), QStringLiteral("CostPrice"), QStringLiteral("CostFund"), QStringLiteral("OutQty"),
                      QStringLiteral("OutPrice"), QStringLiteral("OutFund"), QStringLiteral("StockQty"), QStringLiteral("StockPrice"),
                      QStringLiteral("StockFund"), QStringLiteral("BillCode"), QStringLiteral("TypeId")});
    std::fprintf(stderr, "用时 %f 秒\n", book.LostTime / 1000.0);
    return 0;
}

int IoSum(const TCliOptions& o)
{
    TBizSession session(o);
    const bool byType = o.Flag(QStringLiteral("by-type"));
    // Both report kinds are held through the TStockIoSums base, so the code below serves either
    // one.
    std::unique_ptr<TStockIoSums> sums = byType ? std::make_unique<TStockIoTypeSums>() : std::make_unique<TStockIoSums>();
    sums->Where()->HouseIdFld->SetValue(int(o.Int(QStringLiteral("house"), true)));
    sums->Where()->BeginDateFld->SetValue(o.Date(QStringLiteral("from"), true));
    sums->Where()->EndDateFld->SetValue(o.Date(QStringLiteral("to"), true));
    sums->OnProgress = StderrProgress(QStringLiteral("汇总"));
    sums->Calculate();
    QStringList names{QStringLiteral("WareId"), QStringLiteral("WareCode")};
    // The balance and period columns in their order, from StockA on.
    for (int c = sums->StockAFld->Index(); c < sums->DataSet()->FieldCount(); ++c)
        names << sums->DataSet()->Field(c)->FieldName();
    OutColumns(*sums, names);
    std::fprintf(stderr, "用时 %f 秒\n", sums->ElapsedSeconds());
    return 0;
}

int Warnings(const TCliOptions& o)
{
    TBizSession session(o);
    TStockWarning warnings;
    // No where-fields are set, so the warnings cover all warehouses.
    warnings.Calculate();
    OutColumns(warnings, {QStringLiteral("WareId"), QStringLiteral("WareCode"), QStringLiteral("WareMinQty"), QStringLiteral("WareMaxQty"),
                          QStringLiteral("StockQty")});
    return 0;
}

const TCliCommandRegistrar kLedger(QStringLiteral("ledger"),
                                   QStringLiteral("  ledger --house H --ware W --from yyyy-mm-dd --to yyyy-mm-dd  存货明细账 (CSV)"), Ledger);
const TCliCommandRegistrar kIoSum(QStringLiteral("iosum"),
                                  QStringLiteral("  iosum --house H --from D --to D [--by-type]  收发存汇总表, --by-type: 收发类型汇总表 (CSV)"),
                                  IoSum, {QStringLiteral("by-type")});
const TCliCommandRegistrar kWarnings(QStringLiteral("warnings"), QStringLiteral("  warnings                   库存报警表, 所有仓库 (CSV)"),
                                     Warnings);
const TCliCommandRegistrar kStock(QStringLiteral("stock"),
                                  QStringLiteral("  stock --house H [--date yyyy-mm-dd]  仓库的库存报表 (CSV)"), Stock);
const TCliCommandRegistrar kLayers(QStringLiteral("layers"),
                                   QStringLiteral("  layers --house H --ware W  货品在仓库中的当前成本层 (CSV)"), Layers);
const TCliCommandRegistrar kCarry(QStringLiteral("carry"),
                                  QStringLiteral("  carry --date yyyy-mm-dd    库存结转至该日并写入销售成本"), Carry);
const TCliCommandRegistrar kUncarry(QStringLiteral("uncarry"),
                                    QStringLiteral("  uncarry --date yyyy-mm-dd  反结转: 删除该日及以后的结转点"), Uncarry);
const TCliCommandRegistrar kFillCosts(QStringLiteral("fill-costs"),
                                      QStringLiteral("  fill-costs                 重新计算没有成本的销售明细的成本"), FillCosts);
} // namespace
