#pragma once
// Receipts (收款单, money from clients) and payments (付款单, money to suppliers): a header with
// an advance, an "other" amount and a direction, and lines that settle individual sales or
// purchase bills with an amount and a discount. The two are one implementation (TSettleBillDef
// below) with two descriptions (TSettleSide): tables, column names, rights and words.
//
// Amounts are typed in the bill's currency (the fields ending in 1); the local amounts are those
// times BizhongRate, unrounded. The settled total (RecFund1 / PayFund1) is the sum of the lines'
// amounts and the discount total the sum of their discounts. All amounts are stored unsigned:
// Sign (+1 money in the usual direction, -1 back) is applied by every reader.
#include "bills/BillCore.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

// What tells receipts from payments.
struct TSettleSide {
    bool IsReceipt = false;
    TBillTables Tables;       // receipt/receiptdl, "SK", approval right 57
    int NewRight = 0;         // 25 / 24
    int BillKind = 0;         // 8 / 9
    int TradeKind = 0;        // 1 / 0: the kind of the settled bills
    QString Partner;          // "client" / "supplier"
    QString PartnerIdName;    // "ClientId" / "SupplierId"
    QString PartnerNameName;  // "ClientName" / "SupplierName"
    QString Fund;             // "RecFund" / "PayFund"
    QString LineFund;         // "dlRecFund" / "dlPayFund"
    QString Trade;            // "sale" / "buy"
    QString TradeType;        // "saletype" / "buytype"
    QString TradeMan;         // "SalemanId" / "BuymanId"
    QString TradeId;          // "SaleId" / "BuyId"
    QString TradeCode;        // "SaleCode" / "BuyCode"
    QString TradeDate;        // "SaleDate" / "BuyDate"
    QString TradeTypeName;    // "SaleType" / "TypeName"
    QString TradeManName;     // "Saleman" / "Buyman"
    QString Title;            // "收款单" / "付款单"
    QString TradeTitle;       // "销货单" / "进货单"
    QString Directions[2];    // "收入","退回" / "支出","收入"
};
const TSettleSide& ReceiptSide();
const TSettleSide& PaymentSide();

// ---- records ---------------------------------------------------------------------------

// What every settlement line has.
struct RSettledl {
    int dlId = 0; // 0 or less: not stored yet
    int MastId = 0;
    QString BizhongName;
    QVariant ShldFund; // the settled bill's amount in its currency, signed by its type
    QVariant RecpFund; // its cash part, signed by its type
    double dlDisFund = 0;
    QString dlNote;
};

struct RReceiptdl : RSettledl {
    int SaleId = 0;
    QString SaleCode;
    QString Saleman;
    QString SaleType;
    QVariant SaleDate;
    double dlRecFund = 0;
};
using RReceiptdls = QVector<RReceiptdl>;

struct RPaymentdl : RSettledl {
    int BuyId = 0;
    QString BuyCode;
    QString Buyman;
    QString TypeName;
    QVariant BuyDate;
    double dlPayFund = 0;
};
using RPaymentdls = QVector<RPaymentdl>;

// What every settlement header has.
struct RSettle {
    int Id = 0; // 0: a new bill
    QString Code;
    QDate BizDate;
    double Prefund = 0, OtherFund = 0, DisFund = 0, Total = 0;     // local currency
    double Prefund1 = 0, OtherFund1 = 0, DisFund1 = 0, Total1 = 0; // bill currency
    int Sign = 1;
    int BizhongId = 0;
    double BizhongRate = 1;
    int BankId = 0;
    int HandmanId = 0;
    QString BankName;
    QString HandmanName;
    QString Billman;
    QString Checkman;
    QDateTime BillTime;
    QDateTime CheckTime; // invalid: not approved
    QString Note;
};

struct RReceipt : RSettle {
    int ClientId = 0;
    QString ClientName;
    double RecFund = 0;
    double RecFund1 = 0;
    RReceiptdls Lines;
};

struct RPayment : RSettle {
    int SupplierId = 0;
    QString SupplierName;
    double PayFund = 0;
    double PayFund1 = 0;
    RPaymentdls Lines;
};

// ---- the bill classes --------------------------------------------------------------------

class TReceiptBill {
public:
    // Found when exactly one bill has the record's Id; fills the record with its lines.
    static bool Load(RReceipt& bill);
    // New bill (Id 0): fills Id, Code, BillTime and Billman; new lines get their dlId. The
    // totals are taken from the lines and the local amounts from the rate first (Totals).
    // False with the reason in message; the record and the database are then as before.
    static bool Save(RReceipt& bill, QString& message);
    static bool Delete(const RReceipt& bill, QString& message);
    // Approves (right 57) or withdraws the approval (only its approver).
    static bool ToggleCheck(RReceipt& bill);
    static int PriorId(const RReceipt& bill);
    static int NextId(const RReceipt& bill);
    static bool LastId(int& id);
    // RecFund1 and DisFund1 from the lines, Total1, and the local amounts at BizhongRate.
    static void Totals(RReceipt& bill);
    // "\r\n明细第 %d 行与第 %d 行的记录重复" for every ordered pair of lines naming the same
    // sales bill; empty when there is none.
    static QString DuplicateText(const RReceiptdls& lines);
};

class TPaymentBill {
public:
    static bool Load(RPayment& bill);
    static bool Save(RPayment& bill, QString& message);
    static bool Delete(const RPayment& bill, QString& message);
    // Approves (right 56) or withdraws the approval (only its approver).
    static bool ToggleCheck(RPayment& bill);
    static int PriorId(const RPayment& bill);
    static int NextId(const RPayment& bill);
    static bool LastId(int& id);
    static void Totals(RPayment& bill);
    static QString DuplicateText(const RPaymentdls& lines);
};
