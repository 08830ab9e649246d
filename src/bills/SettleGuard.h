#pragma once
// A sales or purchase bill that a receipt or payment line settles must keep existing and keep
// its partner: otherwise the settlement would point at a bill that is gone, or lower one
// partner's balance by money another partner paid. These checks run inside the saving or
// deleting transaction of the sales or purchase bill.
#include "BillCore.h"

#include <QString>

namespace SettleGuard {
// False, with a message naming the receipts or payments, when any of their lines settles the
// bill. t is BillTables::Sale or BillTables::Buy (other kinds are always allowed).
bool AllowsDelete(const TBillTables& t, int billId, QString& message);
// False, with such a message, when a settlement of the bill belongs to another partner than
// partnerId (the bill's partner is being changed).
bool AllowsPartnerChange(const TBillTables& t, int billId, int partnerId, QString& message);
} // namespace SettleGuard
