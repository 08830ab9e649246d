#pragma once
// The purchase and sales bill windows share one shape: date, partner, warehouse, bill type
// and tax rate above the lines; total, cash paid now and its account, the buyer or salesman,
// note and the partner's balance below them. TTradeBillFrm builds that shape over TBillFrm;
// TTradeBillFrmOf<Traits> moves a bill record between it and the bill class. A window is
// then its Traits (record, bill class, line set, list set, balance calculator, the partner and
// employee members of the record) and a TTradeBillInfo of texts, rights and setting keys.
#include "accounts/BalanceCalc.h"
#include "bills/TradeQueries.h"
#include "core/KeyValue.h"
#include "core/Operator.h"
#include "data/Database.h"
#include "data/Numbers.h"
#include "inventory/StockCheck.h"
#include "masterdata/PickControls.h"
#include "reports/Rep.h"
#include "ui/bills/BillFrm.h"
#include "ui/reports/ReportPrint.h"

#include <memory>

class QLabel;
class QPushButton;
class TBillChoice;
class TTradeDlSet;
class TqdComboBox;
class TqdDateTimePicker;

struct TTradeBillInfo {
    TBillWindowInfo Window;
    TChoiceKind PartnerKind = TChoiceKind::Supplier;
    QString PartnerLabel; // "供货"
    TChoiceKind TypeKind = TChoiceKind::BuyType;
    QString PersonLabel; // "采购"
    int TaxRateKey = 0;   // default tax rate of a new bill
    int HouseKey = 0;     // default warehouse of a new bill (Vint, 1 when unset)
    int PriceModeKey = 0; // price of a new line: 0 none, 1 reference price, 2 the partner's last price
    bool ReferenceIsOutPrice = false;
    int PrintGroup = 0;
    QString BalancePrefix; // "Supplier": variables SupplierBaladay and SupplierBalall
};

// One entry of the line grid's menu.
struct TGridMenuEntry {
    QString Text;
    std::function<void()> Run;
};

class TTradeBillFrm : public TBillFrm {
    Q_OBJECT
public:
    TqdDateTimePicker* DateEdit() const { return m_date; }
    TBillChoice* PartnerBox() const { return m_partner; }
    TBillChoice* HouseBox() const { return m_house; }
    TBillChoice* TypeBox() const { return m_type; }
    TqdComboBox* TaxRateBox() const { return m_tax; }
    TqdEdit* TotalEdit() const { return m_total; }
    TqdEdit* CashEdit() const { return m_cash; }
    TBillChoice* BankBox() const { return m_bank; }
    TBillChoice* PersonBox() const { return m_person; }
    TqdEdit* NoteEdit() const { return m_note; }
    TqdEdit* BalanceEdit() const { return m_balance; }
    QPushButton* BalanceButton() const { return m_calcButton; }
    QLabel* PartnerLabel() const { return m_partnerLabel; }
    QLabel* HouseLabel() const { return m_houseLabel; }
    QLabel* TypeLabel() const { return m_typeLabel; }
    QLabel* PersonLabel() const { return m_personLabel; }

    // "计算": the partner's balance before the bill date and up to now into "欠款".
    void ComputeBalance();
    double BalanceBefore() const { return m_before; }
    double BalanceAll() const { return m_all; }
    int PriceMode() const { return m_priceMode; }
    // The goods item of the current line (0 without lines).
    int CurrentWareId() const;

protected:
    TTradeBillFrm(const TTradeBillInfo& info, QWidget* parent);
    // Binds the line set (editable quantity, unit price, colour, size, note; sums of quantity
    // and amount) and adds the window's grid menu entries in the order given.
    void SetTradeLines(TTradeDlSet* lines, const QList<TGridMenuEntry>& menu);

    // The price option 2: the partner's last unit price of a goods item (any partner's
    // while none is chosen); null when there is none.
    virtual QVariant LastPrice(int wareId, int partnerId) = 0;
    virtual std::unique_ptr<TPartnerBalanceCalc> MakeBalanceCalc() const = 0;

    // Header and footer values to and from the controls (the record's own members are the
    // concrete window's business).
    struct THead {
        QDate BizDate;
        int PartnerId = 0;
        QString PartnerName;
        int HouseId = 0;
        QString HouseName;
        int TypeId = 0;
        QString TypeName;
        int TaxRate = 0;
        double ShldFund1 = 0;
        double RecpFund1 = 0;
        int RecpBankId = 0;
        QString RecpBankName;
        int PersonId = 0;
        QString PersonName;
        QString Note;
    };
    void ShowHead(const THead& h);
    // The controls' values; throws on a tax rate or cash text that is no number.
    THead ReadHead() const;
    // A new bill's header: today, type 1, the default tax rate and warehouse.
    THead NewHead() const;
    // The total box follows the amount sum of the lines.
    void SyncTotal();
    void PrintWith(TDataSet* header, TDataSet* condition);

    void FillWareLine(const RWare& ware) override;
    bool HouseChosen() const override;
    void FocusHouse() override;
    void AfterShow() override { ComputeBalance(); }

    TTradeBillInfo m_trade;

private:
    TTradeDlSet* m_tradeLines = nullptr;
    TqdDateTimePicker* m_date;
    TBillChoice* m_partner;
    TBillChoice* m_house;
    TBillChoice* m_type;
    TqdComboBox* m_tax;
    TqdEdit* m_total;
    TqdEdit* m_cash;
    TBillChoice* m_bank;
    TBillChoice* m_person;
    TqdEdit* m_note;
    TqdEdit* m_balance;
    QPushButton* m_calcButton;
    QLabel* m_partnerLabel;
    QLabel* m_houseLabel;
    QLabel* m_typeLabel;
    QLabel* m_personLabel;
    int m_priceMode = 0;
    double m_before = 0;
    double m_all = 0;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
};

// Traits of a trade bill window:
//   using Bill, Store, LineSet, ListSet, BalanceCalc;
//   template <class B> static auto& PartnerId(B&), PartnerName, PersonId, PersonName
//   (the record's own members, const or not);
//   static TField* ListBillId(ListSet&) (the list's condition field for one bill);
//   using Details (the line query of the side: TBuyDetails, TSaleDetails).
template <class T>
class TTradeBillFrmOf : public TTradeBillFrm {
public:
    using Bill = typename T::Bill;
    using Store = typename T::Store;

    TBillKeeper<Bill, Store>& Keeper() { return m_keeper; }
    typename T::LineSet& LineSet() { return m_lines; }
    // The record the last save attempt built from the controls.
    const Bill& Built() const { return m_built; }

protected:
    TTradeBillFrmOf(const TTradeBillInfo& info, QWidget* parent) : TTradeBillFrm(info, parent), m_lines(this)
    {
        SetKeeper(&m_keeper);
    }

    void ShowRecord(const Bill& b)
    {
        const Bill& r = b;
        THead h;
        h.BizDate = b.BizDate;
        h.PartnerId = T::PartnerId(r);
        h.PartnerName = T::PartnerName(r);
        h.HouseId = b.HouseId;
        h.HouseName = b.HouseName;
        h.TypeId = b.TypeId;
        h.TypeName = b.TypeName;
        h.TaxRate = b.TaxRate;
        h.ShldFund1 = b.ShldFund1;
        h.RecpFund1 = b.RecpFund1;
        h.RecpBankId = b.RecpBankId;
        h.RecpBankName = b.RecpBankName;
        h.PersonId = T::PersonId(r);
        h.PersonName = T::PersonName(r);
        h.Note = b.Note;
        ShowHead(h);
        m_lines.SetAsDatas(b.Lines);
        SyncTotal();
    }

    void ShowBill() override { ShowRecord(m_keeper.Current); }

    void ShowNewBill(bool copy) override
    {
        Bill b;
        if (copy) {
            b = m_keeper.Current;
            for (auto& l : b.Lines) {
                l.dlId = 0;
                l.MastId = 0;
            }
        } else {
            const THead h = NewHead();
            b.TypeId = h.TypeId;
            b.TaxRate = h.TaxRate;
            b.HouseId = h.HouseId;
        }
        b.Id = 0;
        b.Code.clear();
        b.BizDate = Database().ServerNow().date();
        b.Billman = CurrentOperator().LoginId;
        b.BillTime = Database().ServerNow();
        b.Checkman.clear();
        b.CheckTime = QDateTime();
        ShowRecord(b);
    }

    void BuildBill() override
    {
        Bill b = Mode() == TBillMode::Edit ? m_keeper.Current : Bill();
        if (Mode() == TBillMode::New) {
            b.Billman = CurrentOperator().LoginId;
            b.BillTime = Database().ServerNow();
        }
        const THead h = ReadHead();
        b.BizDate = h.BizDate;
        b.HouseId = h.HouseId;
        b.HouseName = h.HouseName;
        T::PartnerId(b) = h.PartnerId;
        T::PartnerName(b) = h.PartnerName;
        T::PersonId(b) = h.PersonId;
        T::PersonName(b) = h.PersonName;
        b.TypeId = h.TypeId;
        b.TypeName = h.TypeName;
        b.TaxRate = h.TaxRate;
        b.BizhongId = 0;
        b.BizhongName.clear();
        b.BizhongRate = 1;
        b.ShldFund1 = h.ShldFund1;
        b.RecpFund1 = h.RecpFund1;
        b.RecpBankId = h.RecpBankId;
        b.RecpBankName = h.RecpBankName;
        b.Note = h.Note;
        b.Lines = m_lines.AsDatas();
        Store::ApplyRate(b, 1);
        m_built = std::move(b);
    }

    bool StoreBill(QString& message) override
    {
        Bill b = m_built;
        if (!Store::Save(b, message, [](const Bill& x) { return CheckStock(x); }))
            return false;
        m_keeper.Current = std::move(b);
        return true;
    }

    void PrintBill() override
    {
        typename T::ListSet list;
        T::ListBillId(list)->SetValue(m_keeper.Current.Id);
        list.OpenWhere();
        PrintWith(list.DataSet(), list.Condition()->DataSet());
    }

    std::unique_ptr<TPartnerBalanceCalc> MakeBalanceCalc() const override { return std::make_unique<typename T::BalanceCalc>(); }

    // The newest line of the goods item (of the partner when one is chosen), purchases and
    // returns alike.
    QVariant LastPrice(int wareId, int partnerId) override
    {
        typename T::Details d;
        TTradeCondition* c = d.Condition();
        c->WareIdFld->SetValue(wareId);
        if (partnerId > 0)
            c->PartnerIdFld->SetValue(partnerId);
        c->TopFld->SetValue(1);
        c->OrderByDateDescFld->SetValue(true);
        d.OpenWhere();
        if (d.DataSet()->IsEmpty())
            return QVariant();
        return d.PriceFld->Value();
    }

    TBillKeeper<Bill, Store> m_keeper;
    typename T::LineSet m_lines;
    Bill m_built;
};
