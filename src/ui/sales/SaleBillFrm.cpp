/*
 * Sets up the sales bill window. SaleInfo fills the trade bill description with the client as
 * partner, the sales setting keys and print group 2, and the constructor adds three line menu
 * entries.
 */
#include "ui/sales/SaleBillFrm.h"

#include "ui/bills/BillChoice.h"
#include "ui/core/Mall.h"
#include "ui/sales/SalePriceFrm.h"

namespace {
TTradeBillInfo SaleInfo()
{
    TTradeBillInfo i;
    i.Window = {QStringLiteral("SaleBillFrm"), QStringLiteral("销货单"), BillKind::Sale, 17, 8};
    i.PartnerKind = TChoiceKind::Client;
    i.PartnerLabel = QStringLiteral("客户");
    i.TypeKind = TChoiceKind::SaleType;
    i.PersonLabel = QStringLiteral("销售");
    i.TaxRateKey = Keys::SaleTaxRate;
    i.HouseKey = Keys::SaleHouse;
    i.PriceModeKey = Keys::SalePriceMode;
    i.ReferenceIsOutPrice = true;
    i.PrintGroup = 2;
    i.BalancePrefix = QStringLiteral("Client");
    return i;
}
} // namespace

TSaleBillFrm::TSaleBillFrm(QWidget* parent) : TTradeBillFrmOf<TSaleBillTraits>(SaleInfo(), parent)
{
    SetTradeLines(&m_lines, {
        {QStringLiteral("库存信息"), [this] {
             // Stock information opens only when the current line has a goods item; an id of 0
             // does nothing.
             if (const int ware = CurrentWareId())
                 Mall().ShowWareProp(this, ware, 0);
         }},
        {QStringLiteral("历史售价信息"), [this] { ShowPriceHistory(); }},
        {QStringLiteral("查看收款过程..."), [this] { Mall().ShowReceiptHistory(this, ShownStamp().Id); }},
    });
}

void TSaleBillFrm::ShowPriceHistory()
{
    if (const int ware = CurrentWareId())
        ShowSalePrice(this, ware, PartnerBox()->SelectedId());
}

bool OpenSaleBillFrm(QWidget* owner, int billId)
{
    // The window is made with owner as parent, and the result is whatever OpenBill reports.
    auto* frm = new TSaleBillFrm(owner);
    return frm->OpenBill(billId);
}
