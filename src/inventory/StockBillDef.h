#pragma once
// How a stock bill reads and writes itself, for the sources of the kinds only: each defines
// StockBillDef<R>() with its statements and own columns, then instantiates TStockBill<R>.
#include "StockBill.h"

#include "bills/BillHeader.h"
#include "bills/BillSave.h"
#include "bills/TradeLines.h"
#include "data/Dialect.h"

#include <QHash>
#include <QSqlQuery>

template <class R>
struct TStockBillDef {
    using L = typename R::TLine;
    using S = typename L::TSize;

    const TBillTables& T;
    QString Select; // the header with its names joined, by :Id
    QString InsertHeader;
    QString UpdateHeader; // only the author's, only while not approved
    QString InsertLine;
    QString UpdateLine;
    // The kind's own header columns, read and written beside the shared ones.
    void (*ReadHeader)(const TQueryRows& q, R& b);
    TDBParameters (*HeaderParams)(const R& b);
    // The kind's own line columns; the copies of the bill's warehouse(s) and date go in here.
    void (*ReadLine)(const TQueryRows& d, L& l);
    TDBParameters (*LineParams)(const R& b, const L& l);
    QHash<int, QVector<S>> (*LoadSizes)(int mastId);
    bool (*WriteSizes)(const QVector<L>& lines);
};

template <class R>
const TStockBillDef<R>& StockBillDef();

template <class R>
bool TStockBill<R>::Load(R& bill)
{
    using L = typename R::TLine;
    const TStockBillDef<R>& def = StockBillDef<R>();
    std::optional<R> head = BillStore::LoadHeader<R>(def.Select, bill.Id, [&def](const TQueryRows& q, R& b) {
        b.HandmanId = q.value(QStringLiteral("HandmanId")).toInt();
        b.HandmanName = q.value(QStringLiteral("HandmanName")).toString();
        def.ReadHeader(q, b);
    });
    if (!head)
        return false;
    R& b = *head;
    const auto sizes = def.LoadSizes(b.Id);
    TQueryRows d = TradeLines::Select(def.T.Lines, b.Id);
    while (d.next()) {
        L l;
        TradeLines::ReadStored(d, l);
        def.ReadLine(d, l);
        l.Sizes = sizes.value(l.dlId);
        b.Lines.append(std::move(l));
    }
    bill = std::move(b);
    return true;
}

template <class R>
bool TStockBill<R>::Save(R& bill, QString& message, const TCheck& check)
{
    using L = typename R::TLine;
    const TStockBillDef<R>& def = StockBillDef<R>();
    return BillSave::Run(
        def.T, bill, message,
        [&def](const R& b) {
            return BillExec(def.InsertHeader, TDBParameters{{QStringLiteral("Code"), b.Code},
                                                            {QStringLiteral("BizDate"), DateParam(b.BizDate)},
                                                            {QStringLiteral("HandmanId"), IdParam(b.HandmanId)},
                                                            {QStringLiteral("Billman"), b.Billman},
                                                            {QStringLiteral("BillTime"), DateTimeParam(b.BillTime)},
                                                            {QStringLiteral("Note"), b.Note},
                                                            {QStringLiteral("Id"), b.Id}} +
                                                  def.HeaderParams(b));
        },
        [&def](const R& b) {
            return BillExec(def.UpdateHeader, TDBParameters{{QStringLiteral("BizDate"), DateParam(b.BizDate)},
                                                            {QStringLiteral("HandmanId"), IdParam(b.HandmanId)},
                                                            {QStringLiteral("Note"), b.Note},
                                                            {QStringLiteral("Id"), b.Id},
                                                            {QStringLiteral("Billman"), BillStore::OperatorId()}} +
                                                  def.HeaderParams(b));
        },
        [&def](R& b, bool isNew, QString& msg) {
            // A line carries the columns every line has and the kind's own, copies of the bill's included.
            const auto params = [&def, &b](const L& l) { return BillSave::GoodsLineParams(l) + def.LineParams(b, l); };
            return BillSave::WriteLines(def.T, b.Id, isNew, b.Lines, def.InsertLine, def.UpdateLine, params, msg) &&
                   def.WriteSizes(b.Lines);
        },
        check);
}

template <class R>
bool TStockBill<R>::Delete(const R& bill, QString& message)
{
    return BillStore::Delete(StockBillDef<R>().T, bill.Id, message);
}

template <class R>
bool TStockBill<R>::ToggleCheck(R& bill)
{
    return BillStore::ToggleCheck(StockBillDef<R>().T, bill.Id, bill.Checkman, bill.CheckTime);
}

template <class R>
int TStockBill<R>::PriorId(const R& bill)
{
    return BillStore::PriorId(StockBillDef<R>().T, bill.Id);
}

template <class R>
int TStockBill<R>::NextId(const R& bill)
{
    return BillStore::NextId(StockBillDef<R>().T, bill.Id);
}

template <class R>
bool TStockBill<R>::LastId(int& id)
{
    return BillStore::LastId(StockBillDef<R>().T, id);
}
