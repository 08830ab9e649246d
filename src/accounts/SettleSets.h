#pragma once
// The data sets of receipts and payments: the bill list with its condition record, the lines
// being edited, and the settlement history of one sales or purchase bill. Each set is written
// once over a TSettleSide; the receipt and payment classes only choose their side.
#include "SettleBill.h"
#include "bills/BillListColumns.h"
#include "data/RecordSet.h"

// Condition of the bill list: one bill, a first and a last date (both included).
class TSettleWhere : public TCustomWhere {
    Q_OBJECT
public:
    explicit TSettleWhere(QObject* owner = nullptr);
    TField* BillIdFld;
    TField* BizDate1Fld;
    TField* BizDate2Fld;
};
using TReceiptWhere = TSettleWhere;
using TPaymentWhere = TSettleWhere;

// The bill list ("单号", "日期", partner, advance, other, settled, discount, "合计", ...), ordered
// by date and Id. TotalFundCalc = settled + advance + other; TotalFundCnCalc is its amount in
// words with "负" in front of a negative total.
class TSettleSet : public TQuerySet, public TBillListClosing {
    Q_OBJECT
public:
    TSettleSet(const TSettleSide& side, QObject* owner);
    const TSettleSide& Side() const { return m_side; }
    TSettleWhere* Where() const { return m_where; }
    int OpenWhere();
    // The condition text (" and ..." clauses) and its parameters.
    QString ConditionText(TDBParameters* params) const;

    TField* IdFld;
    TField* CodeFld;
    TField* BizDateFld;
    TField* PartnerIdFld;   // ClientId / SupplierId
    TField* PartnerNameFld; // ClientName / SupplierName
    TField* PrefundFld;
    TField* OtherFundFld;
    TField* FundFld;        // RecFund / PayFund
    TField* DisFundFld;
    TField* TotalFundCalcFld;
    TField* SignFld;
    TField* BankIdFld;
    TField* BankNameFld;
    TField* TotalFundCnCalcFld;

private:
    const TSettleSide& m_side;
    TSettleWhere* m_where;
};

class TReceiptSet : public TSettleSet {
    Q_OBJECT
public:
    explicit TReceiptSet(QObject* owner = nullptr) : TSettleSet(ReceiptSide(), owner) {}
};

class TPaymentSet : public TSettleSet {
    Q_OBJECT
public:
    explicit TPaymentSet(QObject* owner = nullptr) : TSettleSet(PaymentSide(), owner) {}
};

// The lines of the bill being edited: only the amount, the discount and the note are editable.
class TSettledlSet : public TQdClientDataSet {
    Q_OBJECT
public:
    TSettledlSet(const TSettleSide& side, QObject* owner);
    const TSettleSide& Side() const { return m_side; }

    TField* dlIdFld;
    TField* MastIdFld;
    TField* TradeIdFld;   // SaleId / BuyId
    TField* TradeCodeFld; // SaleCode / BuyCode
    TField* TradeDateFld;
    TField* TradeTypeFld;
    TField* TradeManFld;
    TField* BizhongNameFld;
    TField* ShldFundFld;
    TField* RecpFundFld;
    TField* LineFundFld; // dlRecFund / dlPayFund
    TField* dlDisFundFld;
    TField* dlNoteFld;

protected:
    void ReadCommon(RSettledl& l) const;
    void WriteCommon(const RSettledl& l) const;

private:
    const TSettleSide& m_side;
};

class TReceiptdlSet : public TSettledlSet {
    Q_OBJECT
public:
    explicit TReceiptdlSet(QObject* owner = nullptr) : TSettledlSet(ReceiptSide(), owner) {}
    RReceiptdls AsDatas();
    void SetAsDatas(const RReceiptdls& lines);
};

class TPaymentdlSet : public TSettledlSet {
    Q_OBJECT
public:
    explicit TPaymentdlSet(QObject* owner = nullptr) : TSettledlSet(PaymentSide(), owner) {}
    RPaymentdls AsDatas();
    void SetAsDatas(const RPaymentdls& lines);
};

// How one sales or purchase bill was settled: the cash taken on the bill itself (when it named
// an account) and every receipt or payment line, signed by the settling bill's direction.
class TSettleHistorySet : public TQuerySet {
    Q_OBJECT
public:
    TSettleHistorySet(const TSettleSide& side, QObject* owner);
    int OpenFor(int tradeBillId);

    TField* RecdateFld;
    TField* BillCodeFld;
    TField* RecbankFld;
    TField* RecfundFld;
    TField* DisfundFld;
    TField* HandmanFld;
    TField* BillTypeFld;
    TField* BillIdFld;

private:
    const TSettleSide& m_side;
};

class TRecetailSet : public TSettleHistorySet {
    Q_OBJECT
public:
    explicit TRecetailSet(QObject* owner = nullptr) : TSettleHistorySet(ReceiptSide(), owner) {}
};

class TPaycordSet : public TSettleHistorySet {
    Q_OBJECT
public:
    explicit TPaycordSet(QObject* owner = nullptr) : TSettleHistorySet(PaymentSide(), owner) {}
};
