#pragma once
// The bill windows without lines of the money side: other income (其他收入) and expenses
// (费用开支), one window with two descriptions, and deposits/withdrawals (存取款单), each on the
// shared window of the bills without lines.
#include "finance/FnBills.h"
#include "ui/bills/SingleBillFrm.h"

class QCheckBox;

class TFnBillFrm : public TSingleBillOf<RFnBill> {
    Q_OBJECT
public:
    TFnBillFrm(const TFnBillKind& kind, QWidget* parent = nullptr);

    TBillChoice* ItemBox() const { return Choice(QStringLiteral("ItemBox")); }
    TqdEdit* FundEdit() const { return Edit(QStringLiteral("FundEdit")); }
    TBillChoice* BankBox() const { return Choice(QStringLiteral("BankBox")); }
    TBillChoice* HandmanBox() const { return Choice(QStringLiteral("HandmanBox")); }
    TBillChoice* ClientBox() const { return Choice(QStringLiteral("ClientBox")); }
    TqdEdit* NoteEdit() const { return Edit(QStringLiteral("NoteEdit")); }
};

class TIncomeBillFrm : public TFnBillFrm {
    Q_OBJECT
public:
    explicit TIncomeBillFrm(QWidget* parent = nullptr) : TFnBillFrm(FnKinds::Income, parent) {}
};

class TOutlayBillFrm : public TFnBillFrm {
    Q_OBJECT
public:
    explicit TOutlayBillFrm(QWidget* parent = nullptr) : TFnBillFrm(FnKinds::Outlay, parent) {}
};

class TBnkTransferBillFrm : public TSingleBillOf<RBnkTransfer> {
    Q_OBJECT
public:
    explicit TBnkTransferBillFrm(QWidget* parent = nullptr);

    TBillChoice* OutBox() const { return Choice(QStringLiteral("OutBox")); }
    TqdEdit* OutFundEdit() const { return Edit(QStringLiteral("OutFundEdit")); }
    TBillChoice* InBox() const { return Choice(QStringLiteral("InBox")); }
    TqdEdit* InFundEdit() const { return Edit(QStringLiteral("InFundEdit")); }
    TBillChoice* HandmanBox() const { return Choice(QStringLiteral("HandmanBox")); }
    TqdEdit* NoteEdit() const { return Edit(QStringLiteral("NoteEdit")); }
    QCheckBox* ExchangeBox() const { return m_exchange; }

protected:
    void AfterShow() override { SyncExchange(false); }
    void ShowExtras(const RBnkTransfer& b) override;
    void TakeExtras(RBnkTransfer& b) override;

private:
    // The amount put in follows the amount taken out unless the transfer is an exchange.
    void SyncExchange(bool focus);
    QCheckBox* m_exchange;
};

bool OpenIncomeBillFrm(QWidget* owner, int billId);
bool OpenOutlayBillFrm(QWidget* owner, int billId);
bool OpenBnkTransferBillFrm(QWidget* owner, int billId);
