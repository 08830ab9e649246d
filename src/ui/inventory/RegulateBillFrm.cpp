#include "ui/inventory/RegulateBillFrm.h"

#include "data/DataSet.h"
#include "data/Numbers.h"
#include "ui/bills/BillChoice.h"
#include "ui/bills/BillGrid.h"
#include "ui/core/Mall.h"
#include "ui/core/QdControls.h"
#include "ui/inventory/StockFinderFrm.h"

// The count window finds its finder through this registration; the façade opens this window,
// so the file is always linked.
static TBillFinderRegistration regulateFinderRegistration(BillKind::Regulate, [](QWidget* owner) -> std::unique_ptr<IBillFinder> {
    return std::make_unique<TRegulateFinderFrm>(owner);
});

namespace {
TStockBillInfo RegulateInfo()
{
    TStockBillInfo i;
    i.Window = {QStringLiteral("RegulateBillFrm"), QStringLiteral("盘点单"), BillKind::Regulate, 19, GridNo::RegulateBill,
                QStringLiteral("ReguQty"), false};
    i.HouseLabels = {QStringLiteral("盘点仓库")};
    i.EditableFields = {QStringLiteral("ReguQty"), QStringLiteral("Price"), QStringLiteral("Color"), QStringLiteral("Size"),
                        QStringLiteral("dlNote")};
    i.FooterSums = {QStringLiteral("Qty"), QStringLiteral("Fund")};
    i.PrintGroup = 4;
    return i;
}
} // namespace

TRegulateBillFrm::TRegulateBillFrm(QWidget* parent) : TStockBillFrmOf(RegulateInfo(), parent)
{
    // A line is counted against the warehouse and date shown when it is posted, and against
    // every bill but this one; changing them leaves the lines already posted as they are.
    TDataSet* ds = m_lines.DataSet();
    auto before = ds->BeforePost;
    ds->BeforePost = [this, before](TDataSet& d) {
        m_lines.HouseId = HouseBox()->SelectedId();
        m_lines.BizDate = DateEdit()->AsDate();
        m_lines.BillId = Mode() == TBillMode::New ? 0 : ShownStamp().Id;
        if (before)
            before(d);
    };
    Grid()->AddMenuItemBottom(QStringLiteral("属性"), [this] { ShowWareProp(); });
}

void TRegulateBillFrm::ShowWareProp()
{
    if (const int ware = CurrentWareId())
        Mall().ShowWareProp(this, ware, 0);
}

void TRegulateBillFrm::ShowHead(const RRegulate& b)
{
    DateEdit()->SetAsDate(b.BizDate.isValid() ? b.BizDate : QDate::currentDate());
    HouseBox()->SelectById(b.HouseId);
    HandmanBox()->SelectById(b.HandmanId);
    NoteEdit()->setText(b.Note);
}

void TRegulateBillFrm::ReadHead(RRegulate& b)
{
    b.BizDate = DateEdit()->AsDate();
    b.HouseId = HouseBox()->SelectedId();
    b.HouseName = HouseBox()->SelectedName();
    b.HandmanId = HandmanBox()->SelectedId();
    b.HandmanName = HandmanBox()->SelectedName();
    b.Note = NoteEdit()->text();
    double fund = 0;
    for (const RRegulatedl& l : b.Lines)
        fund += l.Fund;
    b.Fund = RoundMoney(fund);
}

bool OpenRegulateBillFrm(QWidget* owner, int billId)
{
    auto* frm = new TRegulateBillFrm(owner);
    return frm->OpenBill(billId);
}
