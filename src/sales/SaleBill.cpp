/*
 * Implements the sales bill's class-level operations by forwarding to shared trade-bill code bound
 * to the sale tables T. Load and Save go through one TTradeBillDef that maps the client, sale type
 * and salesman columns onto RSale fields. Delete, approval and moving between bills go to
 * BillStore with the same tables. Delete also asks SettleGuard whether the bill may go.
 */
#include "SaleBill.h"

#include "bills/TradeBill.h"

namespace {
const TBillTables& T = BillTables::Sale;

const TTradeBillDef<RSale, RSaledl>& Def()
{
    // Built once, on the first call, and shared by every Load and Save afterwards. The lambda
    // copies the Cost column into each line as it is read, because Cost is the one field RSaledl
    // adds to RTradeLine.
    static const TTradeBillDef<RSale, RSaledl> def(T, QStringLiteral("client"), QStringLiteral("saletype"), QStringLiteral("SalemanId"),
                                              QStringLiteral("ClientName"), QStringLiteral("SalemanName"), &RSale::ClientId,
                                              &RSale::ClientName, &RSale::SalemanId, &RSale::SalemanName,
                                              [](const TQueryRows& row, RSaledl& line) { line.Cost = row.value(QStringLiteral("Cost")).toDouble(); });
    return def;
}
} // namespace

bool TSaleBill::Load(RSale& bill) { return Def().Load(bill); }

bool TSaleBill::Save(RSale& bill, QString& message, const TSaleCheck& check) { return Def().Save(bill, message, check); }

bool TSaleBill::Delete(const RSale& bill, QString& message)
{
    // The guard receives the bill's Id and the message. When the guard returns false, the message
    // it filled is what the caller sees.
    return BillStore::Delete(T, bill.Id, message, [](int id, QString& m) { return SettleGuard::AllowsDelete(T, id, m); });
}

bool TSaleBill::ToggleCheck(RSale& bill) { return BillStore::ToggleCheck(T, bill.Id, bill.Checkman, bill.CheckTime); }

int TSaleBill::PriorId(const RSale& bill) { return BillStore::PriorId(T, bill.Id); }

int TSaleBill::NextId(const RSale& bill) { return BillStore::NextId(T, bill.Id); }

bool TSaleBill::LastId(int& id) { return BillStore::LastId(T, id); }

void TSaleBill::ApplyRate(RSale& bill, double rate) { TTradeBillDef<RSale, RSaledl>::ApplyRate(bill, rate); }

// ---- TSaledlSet --------------------------------------------------------------------------

TSaledlSet::TSaledlSet(QObject* owner) : TTradeDlSet(owner, TWidths{30, 50, 200, 30, 20, 20}, QStringLiteral("本币额")) {}
