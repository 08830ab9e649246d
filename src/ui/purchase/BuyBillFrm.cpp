/*
 * Sets up the purchase bill window on the generic trade bill window. BuyInfo gives the supplier
 * and buyer roles, the settings keys for tax rate, house and price mode, and the print group. The
 * constructor adds menu entries for payment history, past purchase prices and stock.
 */
#include "ui/purchase/BuyBillFrm.h"

#include "ui/bills/BillChoice.h"
#include "ui/core/Mall.h"
#include "ui/purchase/BuyPriceFrm.h"

namespace {
TTradeBillInfo BuyInfo()
{
    TTradeBillInfo i;
    i.Window = {QStringLiteral("BuyBillFrm"), QStringLiteral("进货单"), BillKind::Buy, 16, 2};
    i.PartnerKind = TChoiceKind::Supplier;
    i.PartnerLabel = QStringLiteral("供货");
    i.TypeKind = TChoiceKind::BuyType;
    i.PersonLabel = QStringLiteral("采购");
    i.TaxRateKey = Keys::BuyTaxRate;
    i.HouseKey = Keys::BuyHouse;
    i.PriceModeKey = Keys::BuyPriceMode;
    i.ReferenceIsOutPrice = false;
    i.PrintGroup = 1;
    i.BalancePrefix = QStringLiteral("Supplier");
    return i;
}
} // namespace

TBuyBillFrm::TBuyBillFrm(QWidget* parent) : TTradeBillFrmOf<TBuyBillTraits>(BuyInfo(), parent)
{
    SetTradeLines(&m_lines, {
        {QStringLiteral("查看付款过程..."), [this] { Mall().ShowPaymentHistory(this, ShownStamp().Id); }},
        {QStringLiteral("历史进价信息"), [this] { ShowPriceHistory(); }},
        {QStringLiteral("库存信息"), [this] {
             // Nothing opens when the current line has no goods item (id 0). The stock view also
             // gets the warehouse chosen on the bill.
             if (const int ware = CurrentWareId())
                 Mall().ShowWareProp(this, ware, HouseBox()->SelectedId());
         }},
    });
}

void TBuyBillFrm::ShowPriceHistory()
{
    // The history is narrowed to the supplier now chosen in the partner box, and it stays silent
    // for a line without goods.
    if (const int ware = CurrentWareId())
        ShowBuyPrice(this, ware, PartnerBox()->SelectedId());
}

bool OpenBuyBillFrm(QWidget* owner, int billId)
{
    auto* frm = new TBuyBillFrm(owner);
    return frm->OpenBill(billId);
}
