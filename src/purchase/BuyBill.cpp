/*
 * Implements the purchase bill's class-level operations by handing each one to the shared bill
 * code. Load and Save go through a single TTradeBillDef bound to the buy tables and to RBuy's
 * supplier and buyer members. Delete, approval and prior/next/last navigation call BillStore with
 * the same tables T, and ApplyRate uses the template's own static.
 */
#include "BuyBill.h"

#include "bills/TradeBill.h"

namespace {
const TBillTables& T = BillTables::Buy;

const TTradeBillDef<RBuy, RBuydl>& Def()
{
    // A function-local static, so the definition is built once on the first Load or Save and then
    // shared; it binds the names to the RBuy members holding the supplier and buyer ids and names.
    static const TTradeBillDef<RBuy, RBuydl> def(T, QStringLiteral("supplier"), QStringLiteral("buytype"), QStringLiteral("BuymanId"),
                                              QStringLiteral("SupplierName"), QStringLiteral("BuymanName"), &RBuy::SupplierId,
                                              &RBuy::SupplierName, &RBuy::BuymanId, &RBuy::BuymanName);
    return def;
}
} // namespace

bool TBuyBill::Load(RBuy& bill) { return Def().Load(bill); }

bool TBuyBill::Save(RBuy& bill, QString& message, const TBuyCheck& check) { return Def().Save(bill, message, check); }

bool TBuyBill::Delete(const RBuy& bill, QString& message)
{
    // The lambda lets SettleGuard judge, for the bill's id and with its message, whether the bill
    // may be deleted.
    return BillStore::Delete(T, bill.Id, message, [](int id, QString& m) { return SettleGuard::AllowsDelete(T, id, m); });
}

bool TBuyBill::ToggleCheck(RBuy& bill) { return BillStore::ToggleCheck(T, bill.Id, bill.Checkman, bill.CheckTime); }

int TBuyBill::PriorId(const RBuy& bill) { return BillStore::PriorId(T, bill.Id); }

int TBuyBill::NextId(const RBuy& bill) { return BillStore::NextId(T, bill.Id); }

bool TBuyBill::LastId(int& id) { return BillStore::LastId(T, id); }

void TBuyBill::ApplyRate(RBuy& bill, double rate) { TTradeBillDef<RBuy, RBuydl>::ApplyRate(bill, rate); }

// ---- TBuydlSet --------------------------------------------------------------------------

TBuydlSet::TBuydlSet(QObject* owner) : TTradeDlSet(owner, TWidths{30, 30, 200, 30, 20, 10}, QStringLiteral("本币金额")) {}
