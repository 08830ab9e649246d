#pragma once
// The bill windows without lines: other income (其他收入) and expenses (费用开支), one window
// with two descriptions, and deposits/withdrawals (存取款单). Each stands on the shared bill
// window with its line grid put away: the header is the whole bill.
#include "finance/FnBills.h"
#include "ui/bills/BillFrm.h"

class QCheckBox;
class QLabel;
class TBillChoice;
class TqdDateTimePicker;

// The current income or expense bill and its kind's operations.
class TFnBillKeeper : public IBillKeeper {
public:
    explicit TFnBillKeeper(const TFnBillKind& kind) : m_kind(kind) {}
    RFnBill Current;

    TBillIdentity Stamp() const override
    {
        return {Current.Id, Current.Code, Current.Billman, Current.BillTime, Current.Checkman, Current.CheckTime};
    }
    void Clear() override { Current = RFnBill(); }
    bool Load(int id) override
    {
        RFnBill b;
        b.Id = id;
        if (!TFnBillStore::Load(m_kind, b))
            return false;
        Current = std::move(b);
        return true;
    }
    bool Delete(QString& message) override { return TFnBillStore::Delete(m_kind, Current, message); }
    bool ToggleCheck() override { return TFnBillStore::ToggleCheck(m_kind, Current); }
    int PriorId() const override { return TFnBillStore::PriorId(m_kind, Current); }
    int NextId() const override { return TFnBillStore::NextId(m_kind, Current); }
    bool LastId(int& id) const override { return TFnBillStore::LastId(m_kind, id); }

private:
    const TFnBillKind& m_kind;
};

class TFnBillFrm : public TBillFrm {
    Q_OBJECT
public:
    TFnBillFrm(const TFnBillKind& kind, QWidget* parent = nullptr);
    QSize sizeHint() const override { return QSize(760, 330); }

    const RFnBill& Current() const { return m_keeper.Current; }
    TqdDateTimePicker* DateBox() const { return m_date; }
    TBillChoice* ItemBox() const { return m_item; }
    TqdEdit* FundEdit() const { return m_fund; }
    TBillChoice* BankBox() const { return m_bank; }
    TBillChoice* HandmanBox() const { return m_handman; }
    TBillChoice* ClientBox() const { return m_client; }
    TqdEdit* NoteEdit() const { return m_note; }

protected:
    void ShowBill() override;
    void ShowNewBill(bool copy) override;
    void BuildBill() override;
    bool StoreBill(QString& message) override;
    void PrintBill() override;
    void FillWareLine(const RWare&) override {}
    bool HouseChosen() const override { return true; }
    void FocusHouse() override {}

private:
    void ShowRecord(const RFnBill& b);
    const TFnBillKind& m_kind;
    TFnBillKeeper m_keeper;
    RFnBill m_build;
    TqdDateTimePicker* m_date;
    TBillChoice* m_item;
    TqdEdit* m_fund;
    TBillChoice* m_bank;
    TBillChoice* m_handman;
    TBillChoice* m_client;
    TqdEdit* m_note;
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

class TBnkTransferBillFrm : public TBillFrm {
    Q_OBJECT
public:
    explicit TBnkTransferBillFrm(QWidget* parent = nullptr);
    QSize sizeHint() const override { return QSize(760, 330); }

    const RBnkTransfer& Current() const { return m_keeper.Current; }
    TqdDateTimePicker* DateBox() const { return m_date; }
    TBillChoice* OutBox() const { return m_out; }
    TqdEdit* OutFundEdit() const { return m_outFund; }
    TBillChoice* InBox() const { return m_in; }
    TqdEdit* InFundEdit() const { return m_inFund; }
    TBillChoice* HandmanBox() const { return m_handman; }
    TqdEdit* NoteEdit() const { return m_note; }
    QCheckBox* ExchangeBox() const { return m_exchange; }

protected:
    void ShowBill() override;
    void ShowNewBill(bool copy) override;
    void BuildBill() override;
    bool StoreBill(QString& message) override;
    void PrintBill() override;
    void FillWareLine(const RWare&) override {}
    bool HouseChosen() const override { return true; }
    void FocusHouse() override {}
    void AfterShow() override { SyncExchange(false); }

private:
    void ShowRecord(const RBnkTransfer& b);
    // The amount put in follows the amount taken out unless the transfer is an exchange.
    void SyncExchange(bool focus);
    TBillKeeper<RBnkTransfer, TBnkTransferBill> m_keeper;
    RBnkTransfer m_build;
    TqdDateTimePicker* m_date;
    TBillChoice* m_out;
    TqdEdit* m_outFund;
    TBillChoice* m_in;
    TqdEdit* m_inFund;
    TBillChoice* m_handman;
    TqdEdit* m_note;
    QCheckBox* m_exchange;
};

bool OpenIncomeBillFrm(QWidget* owner, int billId);
bool OpenOutlayBillFrm(QWidget* owner, int billId);
bool OpenBnkTransferBillFrm(QWidget* owner, int billId);
