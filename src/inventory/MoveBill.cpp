/*
 * Defines how a transfer bill is stored and how its lines are edited. One static definition holds
 * the statements that read the header with the names of both warehouses and the handler, insert
 * and update the header and lines, and the lambdas that move values between those statements and
 * RMove. The header update only matches a bill whose Billman is the one given and whose CheckTime
 * is still null, so it cannot change a checked bill. TMovedlSet is the line grid: it declares the
 * fields, recomputes each line's amount on post, and converts all rows to and from RMovedls.
 */
#include "MoveBill.h"

#include "StockBillDef.h"

namespace {
const TBillTables& T = BillTables::Move;
} // namespace

template <>
const TStockBillDef<RMove>& StockBillDef<RMove>()
{
    // Built once, on the first call; every later call returns the same definition.
    static const TStockBillDef<RMove> def{
        .T = T,
        .Select = QStringLiteral("select p.*, h1.Name as InName, h2.Name as OutName, e.Name as HandmanName from (((move p left join "
                                 "warehouse h1 on p.InId=h1.Id) left join warehouse h2 on p.OutId=h2.Id) left join employee e on "
                                 "p.HandmanId=e.Id) where p.Id=:Id"),
        .InsertHeader = QStringLiteral("insert into move(Code,BizDate,InId,OutId,HandmanId, WareFund, Billman, BillTime, [Note], Id)values("
                                       ":Code,:BizDate,:InId,:OutId,:HandmanId, :Fund, :Billman, :BillTime, :Note, :Id)"),
        .UpdateHeader = QStringLiteral("update move set BizDate=:BizDate,InId=:InId,OutId=:OutId,HandmanId=:HandmanId,WareFund=:Fund, "
                                       "[Note]=:Note where Id=:Id and Billman=:Billman and CheckTime is null"),
        .InsertLine = QStringLiteral("insert into movedl(MastId, WareId, Color, [Size], Qty, Price, Fund, dlNote, dlOutId, dlInId, dlBizDate, "
                                     "dlId)values(:MastId,:WareId,:Color,:Size,:Qty,:Price,:Fund,:dlNote,:dlOutId,:dlInId,:dlBizDate,:dlId)"),
        .UpdateLine = QStringLiteral("update movedl set MastId=:MastId, WareId=:WareId, Color=:Color, [Size]=:Size, Qty=:Qty, Price=:Price, "
                                     "Fund=:Fund, dlNote=:dlNote, dlOutId=:dlOutId, dlInId=:dlInId, dlBizDate=:dlBizDate where dlId=:dlId"),
        .ReadHeader =
            [](const TQueryRows& q, RMove& b) {
                // The names come from left joins, so a bill whose warehouse or handler row is gone
                // still loads, with an empty name.
                b.InId = q.value(QStringLiteral("InId")).toInt();
                b.InName = q.value(QStringLiteral("InName")).toString();
                b.OutId = q.value(QStringLiteral("OutId")).toInt();
                b.OutName = q.value(QStringLiteral("OutName")).toString();
                // WareFund stays empty when the column is null, so a bill stored empty is saved
                // back empty.
                const QVariant fund = q.value(QStringLiteral("WareFund"));
                if (!fund.isNull())
                    b.WareFund = fund.toDouble();
            },
        .HeaderParams =
            [](const RMove& b) {
                // An empty WareFund is bound as a typed null double, which stores null rather than
                // 0.
                return TDBParameters{{QStringLiteral("InId"), IdParam(b.InId)},
                                     {QStringLiteral("OutId"), IdParam(b.OutId)},
                                     {QStringLiteral("Fund"), b.WareFund ? QVariant(*b.WareFund) : QVariant(QMetaType(QMetaType::Double))}};
            },
        .ReadLine = [](const TQueryRows&, RMovedl&) {},
        // A line carries its bill's two warehouses and date (see the goods indexes of the lines).
        .LineParams =
            [](const RMove& b, const RMovedl&) {
                // Each line is written with the header's current warehouses and date, so saving
                // the bill keeps them in step on every line.
                return TDBParameters{{QStringLiteral("dlOutId"), IdParam(b.OutId)},
                                     {QStringLiteral("dlInId"), IdParam(b.InId)},
                                     {QStringLiteral("dlBizDate"), DateParam(b.BizDate)}};
            },
        .LoadSizes = [](int mastId) { return BillStore::LoadSizes(T, mastId); },
        .WriteSizes = [](const RMovedls& lines) { return BillSave::WriteSizes(T, lines); },
    };
    return def;
}

// Paired with the extern template declaration in MoveBill.h: the members of TStockBill<RMove> are
// compiled here only.
template class TStockBill<RMove>;

// ---- TMovedlSet --------------------------------------------------------------------------

TMovedlSet::TMovedlSet(QObject* owner) : TStoredDlSet(owner)
{
    dlIdFld = AddField(TFieldKind::Integer, QStringLiteral("dlId"), false, QStringLiteral("dlId"));
    MastIdFld = AddField(TFieldKind::Integer, QStringLiteral("MastId"), false, QStringLiteral("MastId"));
    Ware.Declare(*this, 50, 100, 250, 50, 50, 30);
    ColorFld = AddFieldDef(TFieldKind::WideString, QStringLiteral("Color"), 10, true, QStringLiteral("颜色"));
    SizeFld = AddFieldDef(TFieldKind::WideString, QStringLiteral("Size"), 10, true, QStringLiteral("尺码"));
    QtyFld = AddField(TFieldKind::Float, QStringLiteral("Qty"), true, QStringLiteral("数量"));
    PriceFld = AddField(TFieldKind::Float, QStringLiteral("Price"), true, QStringLiteral("单价"));
    FundFld = AddField(TFieldKind::Float, QStringLiteral("Fund"), true, QStringLiteral("金额"));
    FundFld->DisplayFormat = QStringLiteral("0.00");
    // Fund is never typed in; BeforePost sets it.
    FundFld->ReadOnly = true;
    // As long as movedl.dlNote holds: a longer note would fail the save on PostgreSQL.
    dlNoteFld = AddFieldDef(TFieldKind::WideString, QStringLiteral("dlNote"), 50, true, QStringLiteral("备注"));
    SizeKeyFld = AddField(TFieldKind::Integer, QStringLiteral("SizeKey"), false, QStringLiteral("SizeKey"));
    CreateDataSet();
    // Fund is recomputed on every post, before the row is stored. For example, Qty 4 at Price 2.5
    // stores 10.
    m_ds->BeforePost = [this](TDataSet&) { FundFld->SetValue(RoundMoney(QtyFld->AsFloat() * PriceFld->AsFloat())); };
}

RMovedls TMovedlSet::AsDatas()
{
    // ReadStored fills each line from its row in turn.
    return ReadAllLines<RMovedl>(m_ds, [this](RMovedl& l) { ReadStored(l); });
}

void TMovedlSet::SetAsDatas(const RMovedls& lines)
{
    // Size data held from earlier lines is dropped, so the new lines start without it.
    m_sizes.clear();
    WriteAllLines(m_ds, lines, [this](const RMovedl& l, int) { WriteStored(l); });
}
