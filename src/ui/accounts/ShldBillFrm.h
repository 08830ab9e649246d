#pragma once
// "其他应收" and "其他应付": the other receivable and payable bill windows, one window with two
// descriptions, on the shared bill window with its line grid put away.
#include "accounts/ShldBill.h"
#include "ui/bills/BillFrm.h"

#include <functional>

class TBillChoice;
class TqdComboBox;
class TqdDateTimePicker;
class TDataSet;

class TShldBillKeeper : public IBillKeeper {
public:
    explicit TShldBillKeeper(const TShldSide& side) : m_side(side) {}
    RShld Current;

    TBillIdentity Stamp() const override
    {
        return {Current.Id, Current.Code, Current.Billman, Current.BillTime, Current.Checkman, Current.CheckTime};
    }
    void Clear() override { Current = RShld(); }
    bool Load(int id) override
    {
        RShld b;
        b.Id = id;
        if (!ShldStore::Load(m_side, b))
            return false;
        Current = std::move(b);
        return true;
    }
    bool Delete(QString& message) override { return ShldStore::Delete(m_side, Current, message); }
    bool ToggleCheck() override { return ShldStore::ToggleCheck(m_side, Current); }
    int PriorId() const override { return ShldStore::PriorId(m_side, Current.Id); }
    int NextId() const override { return ShldStore::NextId(m_side, Current.Id); }
    bool LastId(int& id) const override { return ShldStore::LastId(m_side, id); }

private:
    const TShldSide& m_side;
};

class TShldBillFrm : public TBillFrm {
    Q_OBJECT
public:
    TShldBillFrm(const TShldSide& side, QWidget* parent = nullptr);
    QSize sizeHint() const override { return QSize(780, 340); }

    const TShldSide& Side() const { return m_side; }
    const RShld& Current() const { return m_keeper.Current; }
    TqdDateTimePicker* DateBox() const { return m_date; }
    TBillChoice* PartnerBox() const { return m_partner; }
    TBillChoice* ItemBox() const { return m_item; }
    TqdEdit* FundEdit() const { return m_fund; }
    TqdComboBox* SignBox() const { return m_sign; }
    TBillChoice* HandmanBox() const { return m_handman; }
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
    void ShowRecord(const RShld& b);
    const TShldSide& m_side;
    TShldBillKeeper m_keeper;
    RShld m_build;
    TqdDateTimePicker* m_date;
    TBillChoice* m_partner;
    TBillChoice* m_item;
    TqdEdit* m_fund;
    TqdComboBox* m_sign;
    TBillChoice* m_handman;
    TqdEdit* m_note;
};

class TShldinBillFrm : public TShldBillFrm {
    Q_OBJECT
public:
    explicit TShldinBillFrm(QWidget* parent = nullptr) : TShldBillFrm(ShldSide::In, parent) {}
};

class TShldoutBillFrm : public TShldBillFrm {
    Q_OBJECT
public:
    explicit TShldoutBillFrm(QWidget* parent = nullptr) : TShldBillFrm(ShldSide::Out, parent) {}
};

bool OpenShldinBillFrm(QWidget* owner, int billId);
bool OpenShldoutBillFrm(QWidget* owner, int billId);

// How the receivable/payable windows print (sets as d0, d1, ..., variables, report group,
// book or report). Tests look at the job instead.
class TRep;
std::function<void(TRep& job, int group, bool book)>& BookPrintHook();
