#pragma once
// What the transfer and count bills share: a header with a handler and no partner, lines that
// only move stock, and the class-level operations. TMoveBill and TRegulateBill are this over
// their own records; each describes its columns in its own source (StockBillDef.h).
#include "bills/BillCore.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVector>

#include <functional>

// A stored line of a stock bill; S is its size entry.
template <class S>
struct RStockLine : RLineWare {
    using TSize = S;
    int dlId = 0;
    int MastId = 0;
    QString Color;
    QString Size;
    double Qty = 0;
    double Price = 0;
    double Fund = 0;
    QString dlNote;
    QVector<S> Sizes;
};

// The header columns of a stock bill with its lines L.
template <class L>
struct RStockBillHead {
    using TLine = L;
    int Id = 0; // 0: a new bill
    QString Code;
    QDate BizDate;
    int HandmanId = 0;
    QString HandmanName;
    QString Billman;
    QDateTime BillTime;
    QString Checkman;
    QDateTime CheckTime; // invalid: not approved
    QString Note;
    QVector<L> Lines;
};

template <class R>
class TStockBill {
public:
    // Called inside the saving transaction after every row is written (the shortage check);
    // false rolls the save back.
    using TCheck = std::function<bool(const R&)>;

    // Found when exactly one bill has the record's Id; fills the record with its lines.
    static bool Load(R& bill);
    // New bill (Id 0): fills Id, Code, BillTime and Billman; new lines get their dlId.
    // False with the reason in message; a refusal of check leaves message empty.
    static bool Save(R& bill, QString& message, const TCheck& check = {});
    static bool Delete(const R& bill, QString& message);
    // Approves (the kind's right) or withdraws the approval (only its approver).
    static bool ToggleCheck(R& bill);
    static int PriorId(const R& bill);
    static int NextId(const R& bill);
    static bool LastId(int& id);
};
