#pragma once
// The receipt (收款单) and payment (付款单) windows: one window over the reusable bill window,
// described twice. Above the lines: date, partner with "查看" (the partner's summary dialog),
// direction, and the currency and rate when several currencies are in use. The lines are the
// sales or purchase bills settled, added through "选择单据" (the pick dialog of open bills).
// Below: advance, other amount, total (read-only), account, handling employee and note.
// Also here: the pick dialog, the bill list dialog behind "查找" and the settlement history
// dialog of one sales or purchase bill (收款过程 / 付款过程).
#include "accounts/SettleSets.h"
#include "bills/TradeQueries.h"
#include "core/Operator.h"
#include "data/Database.h"
#include "ui/bills/BillFrm.h"
#include "ui/core/Forms.h"
#include "ui/reports/ReportPrint.h"

#include <QPointer>

#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class TBillChoice;
class TqdComboBox;
class TqdDBGrid;
class TqdDateTimePicker;
class TqdEdit;

// What tells the receipt window from the payment window besides the business side.
struct TSettleWinInfo {
    const TSettleSide* Side = nullptr;
    TBillWindowInfo Window;   // object name, title, kind, new right, grid 51 / 52
    QString PartnerLabel;     // "单位"
    QString PrefundLabel;     // "预收" / "预付"
    QString OtherLabel;       // "其他" / "其他款"
    int PickGrid = 0;         // 249 / 250
    int FinderGrid = 0;       // 231 / 229
    QString FinderName;       // "ReceiptOpenFrm" / "PaymentFinderFrm"
    QString FinderCaption;    // "打开" / "查找"
    int PrintGroup = 0;       // 13 / 5
    QString TradeMenuText;    // "调出销货单" / "调出进货单"
    QString HistoryMenuText;  // "查看收款过程..." / "查看付款过程..."
};
const TSettleWinInfo& ReceiptWinInfo();
const TSettleWinInfo& PaymentWinInfo();

class TSettlePickFrm;
class TRep;

class TSettleBillFrm : public TBillFrm {
    Q_OBJECT
public:
    TqdDateTimePicker* DateEdit() const { return m_date; }
    TBillChoice* PartnerBox() const { return m_partner; }
    TqdComboBox* DirectionBox() const { return m_direction; }
    TBillChoice* BizhongBox() const { return m_bizhong; }
    TqdEdit* RateEdit() const { return m_rate; }
    TqdEdit* PrefundEdit() const { return m_prefund; }
    TqdEdit* OtherEdit() const { return m_other; }
    TqdEdit* TotalEdit() const { return m_total; }
    TBillChoice* BankBox() const { return m_bank; }
    TBillChoice* HandmanBox() const { return m_handman; }
    TqdEdit* NoteEdit() const { return m_note; }
    QPushButton* ViewButton() const { return m_view; }
    TSettlePickFrm* PickDialog() const { return m_pick.data(); }
    const TSettleWinInfo& SettleInfo() const { return m_settle; }

    // "选择单据": shows the pick dialog of open bills (of the chosen partner, or of all).
    void AddLine() override;
    // Adds the pick dialog's current row as a line; false (with the message) when that bill is
    // already among the lines.
    bool PickCurrent();
    // The total box: footer sum of the settled amounts + advance + other.
    void SyncTotal();
    // The sales or purchase bill of the current line (0 without lines).
    int CurrentTradeId() const;

protected:
    TSettleBillFrm(const TSettleWinInfo& info, QWidget* parent);
    void BindLines(TSettledlSet* lines);

    // Header and footer values to and from the controls.
    struct THead {
        QDate BizDate;
        int PartnerId = 0;
        QString PartnerName;
        int Sign = 1;
        int BizhongId = 0;
        double BizhongRate = 1;
        double Prefund1 = 0;
        double OtherFund1 = 0;
        int BankId = 0;
        QString BankName;
        int HandmanId = 0;
        QString HandmanName;
        QString Note;
    };
    void ShowHead(const THead& h);
    // Throws on a text that is no number.
    THead ReadHead() const;
    QString LineErrors() override;
    void PrintWith(TDataSet* header);

    TSettleWinInfo m_settle;
    TSettledlSet* m_settleLines = nullptr;

private:
    TqdDateTimePicker* m_date;
    TBillChoice* m_partner;
    QPushButton* m_view;
    TqdComboBox* m_direction;
    QLabel* m_directionLabel;
    QLabel* m_bizhongLabel;
    TBillChoice* m_bizhong;
    QLabel* m_rateLabel;
    TqdEdit* m_rate;
    TqdEdit* m_prefund;
    TqdEdit* m_other;
    TqdEdit* m_total;
    TBillChoice* m_bank;
    TBillChoice* m_handman;
    TqdEdit* m_note;
    QPointer<TSettlePickFrm> m_pick;
};

// Traits: using Bill, Store, LineSet, ListSet; static auto& PartnerId(B&), PartnerName(B&),
// Lines(B&).
template <class T>
class TSettleBillFrmOf : public TSettleBillFrm {
public:
    using Bill = typename T::Bill;
    using Store = typename T::Store;
    TBillKeeper<Bill, Store>& Keeper() { return m_keeper; }
    typename T::LineSet& LineSet() { return m_lines; }
    const Bill& Built() const { return m_built; }

protected:
    TSettleBillFrmOf(const TSettleWinInfo& info, QWidget* parent) : TSettleBillFrm(info, parent), m_lines(this)
    {
        SetKeeper(&m_keeper);
        BindLines(&m_lines);
    }

    void ShowRecord(const Bill& b)
    {
        THead h;
        h.BizDate = b.BizDate;
        h.PartnerId = T::PartnerId(b);
        h.PartnerName = T::PartnerName(b);
        h.Sign = b.Sign;
        h.BizhongId = b.BizhongId;
        h.BizhongRate = b.BizhongRate;
        h.Prefund1 = b.Prefund1;
        h.OtherFund1 = b.OtherFund1;
        h.BankId = b.BankId;
        h.BankName = b.BankName;
        h.HandmanId = b.HandmanId;
        h.HandmanName = b.HandmanName;
        h.Note = b.Note;
        ShowHead(h);
        m_lines.SetAsDatas(b.Lines);
        SyncTotal();
    }
    void ShowBill() override { ShowRecord(m_keeper.Current); }
    void ShowNewBill(bool) override
    {
        Bill b;
        b.BizDate = Database().ServerNow().date();
        b.Billman = CurrentOperator().LoginId;
        b.BillTime = Database().ServerNow();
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
        T::PartnerId(b) = h.PartnerId;
        T::PartnerName(b) = h.PartnerName;
        b.Sign = h.Sign;
        b.BizhongId = h.BizhongId;
        b.BizhongRate = h.BizhongRate;
        b.Prefund1 = h.Prefund1;
        b.OtherFund1 = h.OtherFund1;
        b.BankId = h.BankId;
        b.BankName = h.BankName;
        b.HandmanId = h.HandmanId;
        b.HandmanName = h.HandmanName;
        b.Note = h.Note;
        b.Lines = m_lines.AsDatas();
        Store::Totals(b);
        m_built = std::move(b);
    }
    QString LineErrors() override
    {
        TSettleBillFrm::LineErrors();
        return Store::DuplicateText(m_lines.AsDatas());
    }
    bool StoreBill(QString& message) override
    {
        Bill b = m_built;
        if (!Store::Save(b, message))
            return false;
        m_keeper.Current = std::move(b);
        return true;
    }
    void PrintBill() override
    {
        typename T::ListSet list;
        list.Where()->BillIdFld->SetValue(m_keeper.Current.Id);
        list.OpenWhere();
        PrintWith(list.DataSet());
    }

    TBillKeeper<Bill, Store> m_keeper;
    typename T::LineSet m_lines;
    Bill m_built;
};

struct TReceiptBillTraits {
    using Bill = RReceipt;
    using Store = TReceiptBill;
    using LineSet = TReceiptdlSet;
    using ListSet = TReceiptSet;
    template <class B>
    static auto& PartnerId(B& b) { return b.ClientId; }
    template <class B>
    static auto& PartnerName(B& b) { return b.ClientName; }
};

struct TPaymentBillTraits {
    using Bill = RPayment;
    using Store = TPaymentBill;
    using LineSet = TPaymentdlSet;
    using ListSet = TPaymentSet;
    template <class B>
    static auto& PartnerId(B& b) { return b.SupplierId; }
    template <class B>
    static auto& PartnerName(B& b) { return b.SupplierName; }
};

class TReceiptBillFrm : public TSettleBillFrmOf<TReceiptBillTraits> {
    Q_OBJECT
public:
    explicit TReceiptBillFrm(QWidget* parent = nullptr);
};

class TPaymentBillFrm : public TSettleBillFrmOf<TPaymentBillTraits> {
    Q_OBJECT
public:
    explicit TPaymentBillFrm(QWidget* parent = nullptr);
};

bool OpenReceiptBillFrm(QWidget* owner, int billId);
bool OpenPaymentBillFrm(QWidget* owner, int billId);

// ---- the pick dialog ("选择") --------------------------------------------------------------

// The open sales or purchase bills (rest not 0) of one partner, or of all while none is
// chosen; a keyword above the list filters it. "选入" or a double click adds the current row
// to the bill; the dialog stays open for more.
class TSettlePickFrm : public TADlgFrm {
    Q_OBJECT
public:
    TSettlePickFrm(const TSettleWinInfo& info, QWidget* parent);
    // Requeries the open bills of the partner (0: all partners).
    int Requery(int partnerId);
    TTradeGathering* Gathering() const { return m_set; }
    TqdDBGrid* Grid() const { return m_grid; }
    TqdEdit* KeywordEdit() const { return m_keyword; }
    QPushButton* PickButton() const { return m_pickButton; }
    std::function<void()> OnPick;

protected:
    // "选入" adds the row and keeps the dialog open.
    bool OnOk() override;

private:
    TTradeGathering* m_set;
    TqdDBGrid* m_grid;
    TqdEdit* m_keyword;
    QPushButton* m_pickButton;
    int m_tradeKind;
};

// ---- the bill list behind "查找" ---------------------------------------------------------

class TSettleFinderFrm;
// How the list dialog runs modally; tests replace it to play the operator.
std::function<bool(TSettleFinderFrm&)>& SettleFinderRunner();

// The receipt window's open dialog ("打开") and the payment finder ("查找"): the bills of a
// period (both dates may be left empty), "查询" (or "查找"), "重置", "打开" or a double click.
// It opens on the bills from the first day of this month.
class TSettleFinderFrm : public TADlgFrm, public IBillFinder {
    Q_OBJECT
public:
    TSettleFinderFrm(const TSettleWinInfo& info, QWidget* parent);
    bool Execute() override;
    int OpenedId() const override { return m_opened; }
    QVector<int> ResultIds() const override;
    int Search();
    void ResetDates();
    int CurrentId() const;
    TSettleSet* List() const { return m_list; }
    TqdDBGrid* Grid() const { return m_grid; }
    TqdDateTimePicker* BeginDate() const { return m_begin; }
    TqdDateTimePicker* EndDate() const { return m_end; }

protected:
    bool OnOk() override;

private:
    TSettleSet* m_list;
    TqdDBGrid* m_grid;
    TqdDateTimePicker* m_begin;
    TqdDateTimePicker* m_end;
    int m_opened = 0;
};

// ---- the settlement history of one sales or purchase bill --------------------------------

class TSettleHistoryFrm : public TAInfoDlgFrm {
    Q_OBJECT
public:
    TSettleHistoryFrm(const TSettleSide& side, int tradeBillId, QWidget* parent);
    TSettleHistorySet* History() const { return m_set; }
    TqdDBGrid* Grid() const { return m_grid; }
    // The header values by caption ("客户名称:" -> "北城商行").
    QString HeadValue(const QString& caption) const;
    // "查看单据": the bill of the current history row.
    void OpenCurrent();

private:
    TSettleHistorySet* m_set;
    TqdDBGrid* m_grid;
    QMap<QString, QLabel*> m_values;
};

void ShowSettleHistory(const TSettleSide& side, QWidget* owner, int tradeBillId);
