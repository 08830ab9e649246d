#pragma once
// The receivable and payable books: the period calculator (what moved in a period per
// partner), the statement (对账单, one line per bill) and the detailed book (明细账, one line per
// goods row) of one partner, the summary of all clients or all suppliers (应收/应付款汇总) and
// the aging of open amounts (账龄分析). Every figure is computed from the bills when asked for.
// Each exists once, described for clients (sales, other receivables, receipts) or for
// suppliers (purchases, other payables, payments) by a TPartnerSide.
#include "accounts/BalanceCalc.h"
#include "data/RecordSet.h"

#include <QDate>
#include <QHash>
#include <QString>

#include <memory>
#include <vector>

class TPreparedSelect;

struct TPartnerSide {
    bool IsClient;
    QString Partner;     // "client" / "supplier"
    QString Trade;       // "sale" / "buy"
    QString TradeLines;  // "saledl" / "buydl"
    QString TradeType;   // "saletype" / "buytype"
    QString Should;      // "fn_shouldin" / "fn_shouldout"
    QString ShouldItem;  // "fn_shouldin_item" / "fn_shouldout_item"
    QString Money;       // "receipt" / "payment"
    QString MoneyLines;  // "receiptdl" / "paymentdl"
    QString MoneyFund;   // "RecFund" / "PayFund"
    QString LineFund;    // "dlRecFund" / "dlPayFund"
    QString LineBill;    // "SaleId" / "BuyId"
    int TradeKind;       // bill-kind codes: 1 / 0
    int ShouldKind;      // 6 / 7
    int MoneyKind;       // 8 / 9
    QString ShouldBrief; // "应收 " / "应付 "
    QString MoneyBrief;  // "收款 " / "付款 "
    QString BookCaption; // "应收款" / "应付款": the money columns' heading
    // Fills the side's table names into a statement written with {Trade}, {Should}, ...
    QString Sql(QString text) const;
    std::unique_ptr<TPartnerBalanceCalc> MakeBalanceCalc() const;
};

namespace PartnerSide {
extern const TPartnerSide Client;
extern const TPartnerSide Supplier;
} // namespace PartnerSide

// Per partner, what moved from begin to end (both included). One Prepare reads every
// partner's rows; Compute filters them.
class TPartnerPeriodCalc {
public:
    explicit TPartnerPeriodCalc(const TPartnerSide& side) : m_side(side) {}
    void Prepare(const QDate& begin, const QDate& end);
    void Compute(int partnerId);

    double TradeFund = 0;    // sales (sales type 1) / purchases (purchase type 1), unsigned
    double ReturnFund = 0;   // returns (type 2), unsigned
    double SettledFund = 0;  // received / paid: cash on bills plus settled and other amounts
    double OtherFund = 0;    // other receivable / payable, signed
    double AdvanceFund = 0;  // advances received / paid
    double DiscountFund = 0; // discounts

private:
    const TPartnerSide& m_side;
    struct TRow {
        int PartnerId;
        int KindId;
        double Fund;
    };
    QVector<TRow> m_rows;
};

class TShldinPeriodCalc : public TPartnerPeriodCalc {
public:
    TShldinPeriodCalc() : TPartnerPeriodCalc(PartnerSide::Client) {}
};
class TShldoutPeriodCalc : public TPartnerPeriodCalc {
public:
    TShldoutPeriodCalc() : TPartnerPeriodCalc(PartnerSide::Supplier) {}
};

// The statement (对账单) of one partner: an opening line "结存" with the balance on the day
// before the period, then one line per bill amount, cash part, settlement and discount with
// the running balance.
class TPartnerBook : public TQdClientDataSet {
    Q_OBJECT
public:
    TPartnerBook(const TPartnerSide& side, QObject* owner = nullptr);
    ~TPartnerBook() override;
    const TPartnerSide& Side() const { return m_side; }
    void Build(int partnerId, const QDate& begin, const QDate& end);

    TField* BizDateFld;
    TField* BriefFld;
    TField* InFundFld;
    TField* OutFundFld;
    TField* BalanceFld; // BalanceFund
    TField* BillIdFld;
    TField* TypeIdFld;
    TField* BillCodeFld;
    TField* BillNoteFld;
    TField* HouseNameFld;

protected:
    TPartnerBook(const TPartnerSide& side, bool detailed, QObject* owner);
    // One line of a book as read, before its running balance.
    struct TLine {
        QDate Date;
        bool HasTime = false; // a line without a bill time comes first on its date
        qint64 Time = 0;      // the bill time as a number that orders like the time
        int Order = 0;        // within a time stamp: a bill's own amount before its settlements
        int Kind = 0;         // bill-kind code
        int Id = 0;           // bill id
        double Amount = 0;    // signed: above 0 raises the balance
        QString Brief;
        QVariant Code, Note, House; // text or null
        QVector<QVariant> Goods;    // detailed book: goods id, quantity, price, line note, goods code .. maximum
    };
    // Sorts the lines into date and time order, then fills the set: the opening line on the day
    // before the period, then the lines with the running balance.
    void Fill(const QDate& before, double opening, std::vector<TLine>& lines);
    const TPartnerSide& m_side;
    bool m_detailed;
    std::unique_ptr<TPreparedSelect> m_select; // the statement's select, kept between builds
};

class TShldinBook : public TPartnerBook {
    Q_OBJECT
public:
    explicit TShldinBook(QObject* owner = nullptr) : TPartnerBook(PartnerSide::Client, owner) {}
};
class TShldoutBook : public TPartnerBook {
    Q_OBJECT
public:
    explicit TShldoutBook(QObject* owner = nullptr) : TPartnerBook(PartnerSide::Supplier, owner) {}
};

// The detailed book (明细账): as the statement, with one line per goods row of each trading
// bill (quantity x price) and the goods columns.
class TPartnerBookdl : public TPartnerBook {
    Q_OBJECT
public:
    TPartnerBookdl(const TPartnerSide& side, QObject* owner = nullptr);
    void Build(int partnerId, const QDate& begin, const QDate& end);

    TField* WareIdFld;
    TField* WareLookIdFld;
    TField* WareCodeFld;
    TField* WareNameFld;
    TField* WarePartNoFld;
    TField* WareBrandFld;
    TField* WarePackageFld;
    TField* WareUnitFld;
    TField* WareBarCodeFld;
    TField* WareMinQtyFld;
    TField* WareMaxQtyFld;
    TField* QtyFld;
    TField* PriceFld;
    TField* dlNoteFld;
};

class TShldinBookdl : public TPartnerBookdl {
    Q_OBJECT
public:
    explicit TShldinBookdl(QObject* owner = nullptr) : TPartnerBookdl(PartnerSide::Client, owner) {}
};
class TShldoutBookdl : public TPartnerBookdl {
    Q_OBJECT
public:
    explicit TShldoutBookdl(QObject* owner = nullptr) : TPartnerBookdl(PartnerSide::Supplier, owner) {}
};

// The summary of all clients (应收款汇总) or all suppliers (应付款汇总): per partner the opening
// balance, the period's movements and the closing balance. Money fields that are exactly 0
// are left empty.
class TPartnerFundSet : public TQdClientDataSet {
    Q_OBJECT
public:
    TPartnerFundSet(const TPartnerSide& side, QObject* owner = nullptr);
    const TPartnerSide& Side() const { return m_side; }
    // Keywords narrow the partners (look-up code, name, telephone; empty: any).
    void Build(const QString& lookId, const QString& name, const QString& tel, const QDate& begin, const QDate& end);

    TField* PartnerIdFld; // ClientId / SupplierId
    TField* NameFld;
    TField* AddrFld = nullptr; // clients only
    TField* TelFld = nullptr;
    TField* TaxIdFld = nullptr;
    TField* LinkmanFld = nullptr;
    TField* BalanceAFld;
    TField* TradeFundFld;   // SaleFund / Buyfund
    TField* ReturnFundFld;  // ReturnFund / Retfund
    TField* SettledFundFld; // RecpFund / Payfund
    TField* AdvanceFundFld; // PreinFund / PreoutFund
    TField* DiscountFundFld;
    TField* OtherFundFld;   // ShldinFund / ShldoutFund
    TField* BalanceFundFld;

private:
    const TPartnerSide& m_side;
};

class TShldinFundSet : public TPartnerFundSet {
    Q_OBJECT
public:
    explicit TShldinFundSet(QObject* owner = nullptr) : TPartnerFundSet(PartnerSide::Client, owner) {}
};
class TShldoutFundSet : public TPartnerFundSet {
    Q_OBJECT
public:
    explicit TShldoutFundSet(QObject* owner = nullptr) : TPartnerFundSet(PartnerSide::Supplier, owner) {}
};

// The figures of the one-partner summary dialog for a period.
struct TPartnerFundSummary {
    double BalanceA = 0;   // balance on the day before begin
    double TradeNet = 0;   // sales - returns - discount (purchases - returns - discount)
    double Settled = 0;    // received / paid
    double Advance = 0;    // advances
    double Other = 0;      // other receivable / payable
    double BalanceEnd = 0; // balance on end
    double BalanceNow = 0; // balance now
};
TPartnerFundSummary PartnerFundSummary(const TPartnerSide& side, int partnerId, const QDate& begin, const QDate& end);

// The periods the summary dialog offers: "本周" (Monday..Sunday; on a Sunday the coming week),
// "本月" and "上月", counted from today.
enum class TFundPeriod { ThisWeek, ThisMonth, LastMonth };
void FundPeriodDates(TFundPeriod period, const QDate& today, QDate& begin, QDate& end);

// Aging (账龄分析): per partner the open amount at a date, split by the age of the bills it is
// still owed on. Settlements allocated to a bill settle that bill; everything else that lowers
// the balance (unallocated settlements, advances, discounts, returns, decreasing other bills)
// settles the oldest open bills first. A partner in credit shows the credit in Days0_30, so
// the buckets always add up to Open, which is the partner's balance at that date.
class TPartnerAging : public TQdClientDataSet {
    Q_OBJECT
public:
    TPartnerAging(const TPartnerSide& side, QObject* owner = nullptr);
    const TPartnerSide& Side() const { return m_side; }
    // Every partner in Id order; onlyOpen leaves out partners with nothing open.
    void Build(const QDate& date, bool onlyOpen = false);

    TField* PartnerIdFld;
    TField* PartnerCodeFld; // the partner's look-up code
    TField* PartnerNameFld;
    TField* OpenFld;
    TField* Days0_30Fld;
    TField* Days31_60Fld;
    TField* Days61_90Fld;
    TField* Over90Fld;

private:
    const TPartnerSide& m_side;
};

class TShldinAging : public TPartnerAging {
    Q_OBJECT
public:
    explicit TShldinAging(QObject* owner = nullptr) : TPartnerAging(PartnerSide::Client, owner) {}
};
class TShldoutAging : public TPartnerAging {
    Q_OBJECT
public:
    explicit TShldoutAging(QObject* owner = nullptr) : TPartnerAging(PartnerSide::Supplier, owner) {}
};
