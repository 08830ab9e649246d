/*
 * Registers the "查找" finders of the other receivable and payable bill kinds and describes the
 * shared window of bills without lines once per side. At load time each static registration puts a
 * finder maker into the slot of its bill kind, and the bill window's "查找" reads that slot. The
 * TShldBillFrm constructor picks one of two descriptions by the side's IsClient, so the receivable
 * and payable windows differ only in title, kind, right, partner and item lists, keeper operations
 * and print call.
 */
#include "ui/accounts/ShldBillFrm.h"

#include "ui/bills/FnBillFinderFrm.h"
#include "ui/core/Mall.h"

#include "ui/reports/ReportPrint.h"

namespace {
// The finders of both kinds; registered here, where the façade's openers keep the file linked.
const TBillFinderRegistration kShldinFinder(BillKind::Shldin, [](QWidget* owner) {
    // Built only when a window first asks for its finder. The grid layout is 232 on the receivable
    // side and 230 on the payable side, matching the finder header.
    return MakeFnBillFinder<TShldSet>({QStringLiteral("ShldFinderFrm"), QStringLiteral("查找"), QStringLiteral("时间段"), 232}, owner,
                                      ShldSide::In);
});
const TBillFinderRegistration kShldoutFinder(BillKind::Shldout, [](QWidget* owner) {
    return MakeFnBillFinder<TShldSet>({QStringLiteral("ShldFinderFrm"), QStringLiteral("查找"), QStringLiteral("时间段"), 230}, owner,
                                      ShldSide::Out);
});

// The side is a template argument, so each side gets its own Desc instance and its own keeper and
// save types (TShldBillOps<S>) at compile time.
template <const TShldSide& S>
TSingleBillDesc<RShld> Desc()
{
    using B = TSingleBox<RShld>;
    const bool client = S.IsClient;
    TSingleBillDesc<RShld> d;
    // The last value is the grid number; 0 makes the bill window hide the lines grid, the keyword
    // row and the footer, so the boxes below are the whole bill.
    d.Info = {QStringLiteral("ShldBillFrm"), S.Title, client ? BillKind::Shldin : BillKind::Shldout, S.NewRight, 0};
    d.Boxes = {B::Date(&RShld::BizDate),
               B::Pick(QStringLiteral("单位"), QStringLiteral("PartnerBox"), client ? TChoiceKind::Client : TChoiceKind::Supplier, 2,
                       &RShld::ClientId, &RShld::ClientName),
               B::Pick(QStringLiteral("项目"), QStringLiteral("ItemBox"), client ? TChoiceKind::ShldinItem : TChoiceKind::ShldoutItem, 1,
                       &RShld::ItemId, &RShld::ItemName),
               B::Amount(QStringLiteral("金额"), QStringLiteral("FundEdit"), &RShld::Fund1),
               B::Direction(&RShld::Sign, 3),
               B::Pick(QStringLiteral("经手人"), QStringLiteral("HandmanBox"), TChoiceKind::Employee, 4, &RShld::HandmanId,
                       &RShld::HandmanName),
               B::Note(&RShld::Note)};
    // The keeper is made through a factory, so each window that takes this description gets a
    // fresh keeper of its own.
    d.MakeKeeper = [] { return std::make_unique<TBillKeeper<RShld, TShldBillOps<S>>>(); };
    d.Save = &TShldBillOps<S>::Save;
    // The print lambda captures nothing; it reaches the side through the template argument S.
    d.Print = [](int id) { PrintBillRow<TShldSet>(id, S.IsClient ? 14 : 6, PrintJobHook(), S); };
    return d;
}
} // namespace

// Both descriptions are named here, but only the one matching side.IsClient is built and passed to
// the base.
TShldBillFrm::TShldBillFrm(const TShldSide& side, QWidget* parent)
    : TSingleBillOf<RShld>(side.IsClient ? Desc<ShldSide::In>() : Desc<ShldSide::Out>(), parent), m_side(side)
{
}

// The window is created with owner as its parent and is not deleted here. OpenBill shows it in
// every case and returns true only when a bill was loaded; an id of 0 or less opens the table's
// last bill.
bool OpenShldinBillFrm(QWidget* owner, int billId) { return (new TShldinBillFrm(owner))->OpenBill(billId); }

bool OpenShldoutBillFrm(QWidget* owner, int billId) { return (new TShldoutBillFrm(owner))->OpenBill(billId); }
