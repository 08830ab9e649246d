/*
 * Configures the transfer bill window. A static registration stores a factory for its finder under
 * BillKind::Move. MoveInfo supplies the window texts, two warehouse labels, the editable and
 * summed columns and the print group. ShowHead and ReadHead copy the date, the issuing and
 * receiving warehouses, the handler and the note between an RMove and the header controls.
 */
#include "ui/inventory/MoveBillFrm.h"

#include "ui/bills/BillChoice.h"
#include "ui/core/Mall.h"
#include "ui/core/QdControls.h"
#include "ui/inventory/StockFinderFrm.h"

// The transfer window finds its finder through this registration; the façade opens this
// window, so the file is always linked.
static TBillFinderRegistration moveFinderRegistration(BillKind::Move, [](QWidget* owner) -> std::unique_ptr<IBillFinder> {
    // Each call builds a new finder and hands it back through a unique_ptr.
    return std::make_unique<TMoveFinderFrm>(owner);
});

namespace {
TStockBillInfo MoveInfo()
{
    TStockBillInfo i;
    // The order of HouseLabels fixes the box indices: index 0 is the issuing warehouse, which the
    // base window uses to price new lines.
    i.Window = {QStringLiteral("MoveBillFrm"), QStringLiteral("调拨单"), BillKind::Move, 18, GridNo::MoveBill};
    i.HouseLabels = {QStringLiteral("调出仓库"), QStringLiteral("调入仓库")};
    i.EditableFields = {QStringLiteral("Qty"), QStringLiteral("Price"), QStringLiteral("Color"), QStringLiteral("Size"), QStringLiteral("dlNote")};
    i.FooterSums = {QStringLiteral("Qty"), QStringLiteral("Fund")};
    i.PrintGroup = 3;
    return i;
}
} // namespace

TMoveBillFrm::TMoveBillFrm(QWidget* parent) : TStockBillFrmOf(MoveInfo(), parent) {}

void TMoveBillFrm::ShowHead(const RMove& b)
{
    // A record without a valid date shows today's local date instead.
    DateEdit()->SetAsDate(b.BizDate.isValid() ? b.BizDate : QDate::currentDate());
    OutHouseBox()->SelectById(b.OutId);
    InHouseBox()->SelectById(b.InId);
    HandmanBox()->SelectById(b.HandmanId);
    NoteEdit()->setText(b.Note);
}

void TMoveBillFrm::ReadHead(RMove& b)
{
    b.BizDate = DateEdit()->AsDate();
    // Each warehouse and the handler are read as both id and name, so the record carries both.
    b.OutId = OutHouseBox()->SelectedId();
    b.OutName = OutHouseBox()->SelectedName();
    b.InId = InHouseBox()->SelectedId();
    b.InName = InHouseBox()->SelectedName();
    b.HandmanId = HandmanBox()->SelectedId();
    b.HandmanName = HandmanBox()->SelectedName();
    b.Note = NoteEdit()->text();
}

bool OpenMoveBillFrm(QWidget* owner, int billId)
{
    auto* frm = new TMoveBillFrm(owner);
    return frm->OpenBill(billId);
}
