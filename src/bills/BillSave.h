#pragma once
// The saving steps every bill with lines shares; the bill classes supply their statements.
//   one transaction: carry gate and carry-date lock, header (insert or author-only update), lines (dropped
//   ones deleted, new ones keyed max+1, others updated), sizes, then the check callback.
// A failed or refused save leaves the database and the record as they were, so that the
// operator can correct the bill and save it again.
#include "BillCore.h"

#include "data/Errors.h"

#include <functional>

namespace BillSave {

template <class Bill, class InsertHeader, class UpdateHeader, class WriteRest>
bool Run(const TBillTables& t, Bill& bill, QString& message, InsertHeader insertHeader, UpdateHeader updateHeader, WriteRest writeRest,
         const std::function<bool(const Bill&)>& check)
{
    message.clear();
    const Bill before = bill;
    bool ok = false;
    try {
        TTransaction tr;
        ok = [&] {
            const bool isNew = bill.Id <= 0;
            if (t.Carried) {
                LockCarryGate();
                if (!isNew && !CarryAllows(BillStore::StoredDate(t, bill.Id), QStringLiteral("修改"), message))
                    return false;
                if (!CarryAllows(bill.BizDate, isNew ? QStringLiteral("保存") : QStringLiteral("修改"), message))
                    return false;
            }
            if (isNew) {
                bill.Id = Database().NewId(t.Master);
                bill.BillTime = StampBillTime(bill.BizDate);
                bill.Code = StampBillCode(t.Prefix, t.Master, bill.BizDate);
                bill.Billman = BillStore::OperatorId();
                if (insertHeader(bill) != 1) {
                    message = BillText::InsertFailed;
                    return false;
                }
            } else if (updateHeader(bill) != 1) {
                message = BillStore::UpdateRefusal(t, bill.Id);
                return false;
            }
            if (!writeRest(bill, isNew, message))
                return false;
            return check ? check(bill) : true;
        }();
        if (ok)
            tr.Commit();
    } catch (...) {
        bill = before;
        throw;
    }
    if (!ok)
        bill = before;
    return ok;
}

// The columns every goods line has (trade, transfer and count lines alike).
template <class Line>
TDBParameters GoodsLineParams(const Line& l)
{
    return {{QStringLiteral("MastId"), l.MastId}, {QStringLiteral("WareId"), IdParam(l.WareId)},
            {QStringLiteral("Color"), l.Color},   {QStringLiteral("Size"), l.Size},
            {QStringLiteral("Qty"), l.Qty},       {QStringLiteral("Price"), l.Price},
            {QStringLiteral("Fund"), l.Fund},     {QStringLiteral("dlNote"), l.dlNote},
            {QStringLiteral("dlId"), l.dlId}};
}

// Writes the lines in order: those no longer present are deleted first (not needed for a new
// bill, which has none yet), new lines get the next keys, the others are updated.
template <class Line, class Params>
bool WriteLines(const TBillTables& t, int mastId, bool isNew, QVector<Line>& lines, const QString& insertSql, const QString& updateSql,
                Params params, QString& message)
{
    if (!isNew) {
        QVector<int> kept;
        kept.reserve(lines.size());
        for (const Line& l : lines)
            kept.append(l.dlId);
        BillStore::DeleteDroppedLines(t, mastId, lines.isEmpty() ? QVector<int>() : kept);
    }
    int next = 0;
    for (Line& l : lines) {
        l.MastId = mastId;
        int n;
        if (l.dlId < 1) {
            // One read of the largest key under the table's allocation lock; the lock is
            // held to the end of the transaction, so counting on is the same as re-reading.
            if (next == 0)
                next = Database().NewId(t.Lines, QStringLiteral("dlId"));
            l.dlId = next++;
            n = BillExec(insertSql, params(l));
        } else {
            n = BillExec(updateSql, params(l));
        }
        if (n != 1) {
            message = BillText::InsertFailed;
            return false;
        }
    }
    return true;
}

// Size rows of purchase, sales and transfer lines.
template <class Line>
bool WriteSizes(const TBillTables& t, const QVector<Line>& lines)
{
    bool ok = true;
    for (const Line& l : lines)
        if (!l.Sizes.isEmpty())
            ok = BillStore::SaveSizes(t, l.dlId, l.Sizes);
    return ok;
}

} // namespace BillSave
