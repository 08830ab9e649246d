/*
 * Gives the shared price history window its sales settings: the client as partner, grids 262 and
 * 263, sales details and a client lookup.
 */
#include "ui/sales/SalePriceFrm.h"

#include "masterdata/PartnerSet.h"
#include "sales/SaleQueries.h"

namespace {
TPriceHistoryInfo SalePriceInfo()
{
    TPriceHistoryInfo i;
    i.ObjectName = QStringLiteral("SalePriceFrm");
    i.Caption = QStringLiteral("历史售价信息");
    i.CheckText = QStringLiteral("指定客户");
    i.PartnerKind = THolderKind::Client;
    i.GridOnePartner = 262;
    i.GridAllPartners = 263;
    i.MakeDetails = [] { return std::make_unique<TSaleDetails>(); };
    i.FindPartner = [](int id, QVariantMap& values) {
        RClient c;
        // An unknown client id returns false and leaves values untouched.
        if (!TClientSet::FindClient(id, c))
            return false;
        values = c.Values();
        return true;
    };
    return i;
}
} // namespace

TSalePriceFrm::TSalePriceFrm(QWidget* parent) : TPriceHistoryFrm(SalePriceInfo(), parent) {}

void ShowSalePrice(QWidget* owner, int wareId, int clientId)
{
    // The window lives on the stack only for the runner's call.
    TSalePriceFrm frm(owner);
    frm.Open(wareId, clientId);
    PriceHistoryRunner()(frm);
}
