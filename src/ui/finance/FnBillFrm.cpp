/*
 * Describes the single-bill windows of the money side, each as boxes, a record keeper, a save
 * function and a print function. Other income and expenses share FnDesc over the RFnBill record;
 * deposits/withdrawals have their own description over RBnkTransfer. Finder makers for all three
 * kinds are registered by namespace-scope objects. The transfer window adds an exchange check box.
 * While it is unchecked, the amount put in follows the amount taken out, both as the user types
 * and when the record is taken from the window; when checked, that amount can be edited.
 */
#include "FnBillFrm.h"

#include "FinanceUi.h"

#include "ui/bills/BillChoice.h"
#include "ui/core/Mall.h"

#include <QCheckBox>
#include <QGridLayout>

namespace {
// Returns a maker that builds a finder of Set on grid layout gridNo when it is given an owner.
template <class Set>
TBillFinderMaker Finder(int gridNo)
{
    return [gridNo](QWidget* owner) {
        return MakeFnBillFinder<Set>({QStringLiteral("FnBillFinderFrm"), QStringLiteral("查找"), QStringLiteral("时间段"), gridNo}, owner);
    };
}

// Each registration object ties a bill kind to its finder maker when this file's statics are
// initialised. The grid layouts are 235 for income, 236 for outlay and 255 for transfers.
const TBillFinderRegistration kIncomeFinder(BillKind::Income, Finder<TIncomeSet>(235));
const TBillFinderRegistration kOutlayFinder(BillKind::Outlay, Finder<TOutlaySet>(236));
const TBillFinderRegistration kTransferFinder(BillKind::BnkTransfer, Finder<TBnkTransferSet>(255));

// K is a reference template argument, so each kind gets its own keeper and save code from
// TFnBillOf<K>. The new-bill right comes from that kind object.
template <const TFnBillKind& K, class Set>
TSingleBillDesc<RFnBill> FnDesc(const QString& objectName, const QString& title, int kind, TChoiceKind item, int printGroup)
{
    using B = TSingleBox<RFnBill>;
    TSingleBillDesc<RFnBill> d;
    d.Info = {objectName, title, kind, K.NewRight, 0};
    d.Boxes = {B::Date(&RFnBill::BizDate),
               B::Pick(QStringLiteral("项目"), QStringLiteral("ItemBox"), item, 1, &RFnBill::ItemId, &RFnBill::ItemName),
               B::Amount(QStringLiteral("金额"), QStringLiteral("FundEdit"), &RFnBill::Fund1),
               B::Pick(QStringLiteral("帐户"), QStringLiteral("BankBox"), TChoiceKind::Bank, 2, &RFnBill::BankId, &RFnBill::BankName, false),
               B::Pick(QStringLiteral("经手人"), QStringLiteral("HandmanBox"), TChoiceKind::Employee, 3, &RFnBill::HandmanId,
                       &RFnBill::HandmanName),
               B::Pick(QStringLiteral("相关单位"), QStringLiteral("ClientBox"), TChoiceKind::Client, 0, &RFnBill::ClientId,
                       &RFnBill::ClientName),
               B::Note(&RFnBill::Note)};
    // The lambda makes a new keeper each time it is called.
    d.MakeKeeper = [] { return std::make_unique<TBillKeeper<RFnBill, TFnBillOf<K>>>(); };
    d.Save = &TFnBillOf<K>::Save;
    // The print group is captured by value: 32 for income and 33 for outlay.
    d.Print = [printGroup](int id) { PrintBillRow<Set>(id, printGroup, PrintJobHook()); };
    return d;
}

// The kind is matched by address, not by value. Any object other than FnKinds::Income itself gets
// the outlay description.
TSingleBillDesc<RFnBill> Desc(const TFnBillKind& k)
{
    if (&k == &FnKinds::Income)
        return FnDesc<FnKinds::Income, TIncomeSet>(QStringLiteral("IncomeBillFrm"), QStringLiteral("其他收入"), BillKind::Income,
                                                   TChoiceKind::IncomeItem, 32);
    return FnDesc<FnKinds::Outlay, TOutlaySet>(QStringLiteral("OutlayBillFrm"), QStringLiteral("费用开支"), BillKind::Outlay,
                                               TChoiceKind::OutlayItem, 33);
}

TSingleBillDesc<RBnkTransfer> TransferDesc()
{
    using B = TSingleBox<RBnkTransfer>;
    TSingleBillDesc<RBnkTransfer> d;
    d.Info = {QStringLiteral("BnkTransferBillFrm"), QStringLiteral("存取款单"), BillKind::BnkTransfer, 28, 0};
    d.Boxes = {B::Date(&RBnkTransfer::BizDate),
               B::Pick(QStringLiteral("经手人"), QStringLiteral("HandmanBox"), TChoiceKind::Employee, 3, &RBnkTransfer::HandmanId,
                       &RBnkTransfer::HandmanName),
               B::Pick(QStringLiteral("支出帐户"), QStringLiteral("OutBox"), TChoiceKind::Bank, 2, &RBnkTransfer::OutId,
                       &RBnkTransfer::OutName, false),
               B::Amount(QStringLiteral("支出金额"), QStringLiteral("OutFundEdit"), &RBnkTransfer::OutFund),
               B::Pick(QStringLiteral("存入帐户"), QStringLiteral("InBox"), TChoiceKind::Bank, 1, &RBnkTransfer::InId, &RBnkTransfer::InName,
                       false),
               B::Amount(QStringLiteral("存入金额"), QStringLiteral("InFundEdit"), &RBnkTransfer::InFund),
               B::Note(&RBnkTransfer::Note)};
    d.MakeKeeper = [] { return std::make_unique<TBillKeeper<RBnkTransfer, TBnkTransferBill>>(); };
    d.Save = &TBnkTransferBill::Save;
    d.Print = [](int id) { PrintBillRow<TBnkTransferSet>(id, 51, PrintJobHook()); };
    return d;
}
} // namespace

// ---------------------------------------------------------------- income and expense

TFnBillFrm::TFnBillFrm(const TFnBillKind& kind, QWidget* parent) : TSingleBillOf<RFnBill>(Desc(kind), parent) {}

// ---------------------------------------------------------------- transfers

TBnkTransferBillFrm::TBnkTransferBillFrm(QWidget* parent) : TSingleBillOf<RBnkTransfer>(TransferDesc(), parent)
{
    m_exchange = new QCheckBox(QStringLiteral("外币兑换"), this);
    m_exchange->setObjectName(QStringLiteral("ExchangeBox"));
    m_exchange->setVisible(Mall().MultiCurrency);
    HeaderGrid()->addWidget(m_exchange, 2, 4);
    AddInput(m_exchange);
    HeaderGrid()->setColumnStretch(1, 2);
    HeaderGrid()->setColumnStretch(3, 1);
    // textEdited fires only on user edits, not on setText, so loading a bill does not overwrite
    // the amount put in.
    connect(OutFundEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
        if (!m_exchange->isChecked())
            InFundEdit()->setText(text);
    });
    // Qt emits clicked only for a user click, not for setChecked. The sync therefore runs with
    // focus only when the user toggles the box.
    connect(m_exchange, &QCheckBox::clicked, this, [this] {
        SyncExchange(true);
        Touched();
    });
}

// With no exchange, the in-amount box is read-only and is made equal to the out-amount box. This
// copy is skipped while loading, so a loaded record shows the amount as stored. With an exchange
// and focus requested, the in-amount box takes focus with its text selected, ready to be
// overwritten.
void TBnkTransferBillFrm::SyncExchange(bool focus)
{
    const bool exchange = m_exchange->isChecked();
    TqdEdit* in = InFundEdit();
    in->setReadOnly(!exchange);
    if (!exchange) {
        if (!Loading() && in->text() != OutFundEdit()->text())
            in->setText(OutFundEdit()->text());
    } else if (focus) {
        in->setFocus();
        in->selectAll();
    }
}

// The read-only state is set here directly because setChecked does not emit clicked.
void TBnkTransferBillFrm::ShowExtras(const RBnkTransfer& b)
{
    m_exchange->setChecked(b.Exchange);
    InFundEdit()->setReadOnly(!b.Exchange);
}

// For a non-exchange the amount put in is forced to equal the amount taken out, whatever the box
// shows. Out 500 with 480 in the in-amount box saves an in-amount of 500.
void TBnkTransferBillFrm::TakeExtras(RBnkTransfer& b)
{
    b.Exchange = m_exchange->isChecked();
    if (!b.Exchange)
        b.InFund = b.OutFund;
}

// ---------------------------------------------------------------- opening

bool OpenIncomeBillFrm(QWidget* owner, int billId) { return (new TIncomeBillFrm(owner))->OpenBill(billId); }
// The window is created with the owner as its parent even when OpenBill returns false.
bool OpenOutlayBillFrm(QWidget* owner, int billId) { return (new TOutlayBillFrm(owner))->OpenBill(billId); }
bool OpenBnkTransferBillFrm(QWidget* owner, int billId) { return (new TBnkTransferBillFrm(owner))->OpenBill(billId); }
