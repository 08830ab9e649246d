/*
 * Fills the generic price-history window with the purchase side: suppliers as partners, the
 * purchase detail query as its data, and a supplier lookup. ShowBuyPrice opens it for one goods
 * item and runs it through PriceHistoryRunner.
 */
#include "ui/purchase/BuyPriceFrm.h"

#include "masterdata/PartnerSet.h"
#include "purchase/BuyQueries.h"

namespace {
TPriceHistoryInfo BuyPriceInfo()
{
    TPriceHistoryInfo i;
    i.ObjectName = QStringLiteral("BuyPriceFrm");
    i.Caption = QStringLiteral("历史进价信息");
    i.CheckText = QStringLiteral("特定供应商");
    i.PartnerKind = THolderKind::Supplier;
    i.GridOnePartner = 260;
    i.GridAllPartners = 261;
    i.MakeDetails = [] { return std::make_unique<TBuyDetails>(); };
    // A supplier id that is not found returns false and leaves values untouched.
    i.FindPartner = [](int id, QVariantMap& values) {
        RSupplier s;
        if (!TSupplierSet::FindSupplier(id, s))
            return false;
        values = s.Values();
        return true;
    };
    return i;
}
} // namespace

TBuyPriceFrm::TBuyPriceFrm(QWidget* parent) : TPriceHistoryFrm(BuyPriceInfo(), parent) {}

void ShowBuyPrice(QWidget* owner, int wareId, int supplierId)
{
    TBuyPriceFrm frm(owner);
    frm.Open(wareId, supplierId);
    PriceHistoryRunner()(frm);
}
