#pragma once
// The money bills without lines: other income (其他收入, fn_income), expenses (费用开支,
// fn_outlay) and deposits/withdrawals between accounts (存取款单, fn_bnktransfer).
// Income and expense are one bill with two descriptions; each is written statement by
// statement, and a new one takes its key and code under the table's allocation lock.
#include "bills/BillCore.h"
#include "bills/BillListColumns.h"
#include "data/RecordSet.h"

#include <QDate>
#include <QDateTime>
#include <QString>

// What tells income from expense.
struct TFnBillKind {
    TBillTables Tables;  // Master "fn_income", Prefix "SL", CheckRight 59
    QString ItemTable;   // "fn_income_item"
    int NewRight;        // 26 income, 27 expense
};

namespace FnKinds {
extern const TFnBillKind Income;
extern const TFnBillKind Outlay;
} // namespace FnKinds

struct RFnBill {
    int Id = 0;
    QString Code;
    QDate BizDate;
    int ItemId = 0;
    int BankId = 0;
    int ClientId = 0; // 0: no related party, stored as null
    int HandmanId = 0;
    QString ItemName;
    QString BankName;
    QString ClientName;
    QString HandmanName;
    double Fund = 0;  // local currency = Fund1 x BizhongRate
    double Fund1 = 0; // the amount typed, in the bill's currency
    int BizhongId = 0;
    double BizhongRate = 1;
    QString Billman;
    QString Checkman;
    QDateTime BillTime;
    QDateTime CheckTime; // invalid while unapproved
    QString Note;
};
using RIncome = RFnBill;
using ROutlay = RFnBill;

// The class-level operations of one kind.
class TFnBillStore {
public:
    static bool Load(const TFnBillKind& k, RFnBill& bill);
    // Insert (Id <= 0: new key, code, maker and time) or update by Id; Fund is recomputed
    // from Fund1 and the rate. True when one row was written; the record then holds the key.
    static bool Save(const TFnBillKind& k, RFnBill& bill, QString& message);
    static bool Delete(const TFnBillKind& k, const RFnBill& bill, QString& message);
    static bool ToggleCheck(const TFnBillKind& k, RFnBill& bill);
    static int PriorId(const TFnBillKind& k, const RFnBill& bill);
    static int NextId(const TFnBillKind& k, const RFnBill& bill);
    static bool LastId(const TFnBillKind& k, int& id);
};

template <const TFnBillKind& K>
class TFnBillOf {
public:
    static const TFnBillKind& Kind() { return K; }
    static bool Load(RFnBill& b) { return TFnBillStore::Load(K, b); }
    static bool Save(RFnBill& b, QString& message) { return TFnBillStore::Save(K, b, message); }
    static bool Delete(const RFnBill& b, QString& message) { return TFnBillStore::Delete(K, b, message); }
    static bool ToggleCheck(RFnBill& b) { return TFnBillStore::ToggleCheck(K, b); }
    static int PriorId(const RFnBill& b) { return TFnBillStore::PriorId(K, b); }
    static int NextId(const RFnBill& b) { return TFnBillStore::NextId(K, b); }
    static bool LastId(int& id) { return TFnBillStore::LastId(K, id); }
};
using TIncomeBill = TFnBillOf<FnKinds::Income>;
using TOutlayBill = TFnBillOf<FnKinds::Outlay>;

// ---- lists ---------------------------------------------------------------------------------

// Conditions of the income list (bill, dates); the expense list adds the rest.
class TFnBillWhere : public TCustomWhere {
    Q_OBJECT
public:
    explicit TFnBillWhere(bool full, QObject* owner = nullptr);
    TField* BillIdFld;
    TField* BizDate1Fld;
    TField* BizDate2Fld;
    // Expense list only (null for income).
    TField* CodeFld = nullptr;
    TField* ItemIdFld = nullptr;
    TField* ItemNameFld = nullptr;
    TField* BankIdFld = nullptr;
    TField* BankNameFld = nullptr;
    TField* Fund1Fld = nullptr; // amount from (inclusive)
    TField* Fund2Fld = nullptr; // amount below
    TField* ClientIdFld = nullptr;
    TField* ClientNameFld = nullptr;
    TField* HandmanIdFld = nullptr;
    TField* HandmanNameFld = nullptr;
};

class TIncomeWhere : public TFnBillWhere {
    Q_OBJECT
public:
    explicit TIncomeWhere(QObject* owner = nullptr) : TFnBillWhere(false, owner) {}
};

class TOutlayWhere : public TFnBillWhere {
    Q_OBJECT
public:
    explicit TOutlayWhere(QObject* owner = nullptr) : TFnBillWhere(true, owner) {}
};

// The list of one kind; also the finder of its bill window (Search, then walk the rows).
class TFnBillSet : public TQuerySet, public TBillListClosing {
    Q_OBJECT
public:
    TFnBillSet(const TFnBillKind& kind, TFnBillWhere* where, QObject* owner);
    const TFnBillKind& Kind() const { return m_kind; }
    TFnBillWhere* Where() const { return m_where; }
    int OpenWhere();
    // Clears the conditions, sets the two dates (invalid: none) and reopens.
    int Search(const QDate& date1, const QDate& date2);
    QString ConditionText() const;
    // The current row as a record.
    RFnBill AsData() const;

    TField* IdFld;
    TField* CodeFld;
    TField* BizDateFld;
    TField* ItemIdFld;
    TField* ItemNameFld;
    TField* BankIdFld;
    TField* BankNameFld;
    TField* FundFld;
    TField* ClientIdFld;
    TField* ClientNameFld;
    TField* FundCnCalcFld;

private:
    const TFnBillKind& m_kind;
    TFnBillWhere* m_where;
};

class TIncomeSet : public TFnBillSet {
    Q_OBJECT
public:
    explicit TIncomeSet(QObject* owner = nullptr) : TFnBillSet(FnKinds::Income, new TIncomeWhere, owner) {}
};

class TOutlaySet : public TFnBillSet {
    Q_OBJECT
public:
    explicit TOutlaySet(QObject* owner = nullptr) : TFnBillSet(FnKinds::Outlay, new TOutlayWhere, owner) {}
};

// ---- transfers -----------------------------------------------------------------------------

struct RBnkTransfer {
    int Id = 0;
    QString Code;
    QDate BizDate;
    int InId = 0;
    int OutId = 0;
    int HandmanId = 0;
    QString InName;
    QString OutName;
    QString HandmanName;
    double OutFund = 0;
    double InFund = 0;
    bool Exchange = false; // a currency exchange: the two amounts may differ
    QString Billman;
    QString Checkman;
    QDateTime BillTime;
    QDateTime CheckTime;
    QString Note;
};

class TBnkTransferBill {
public:
    static const TBillTables& Tables();
    static bool Load(RBnkTransfer& bill);
    // Without an exchange the amount put in is the amount taken out.
    static bool Save(RBnkTransfer& bill, QString& message);
    static bool Delete(const RBnkTransfer& bill, QString& message);
    // Approves (right 58) or withdraws (only its approver).
    static bool ToggleCheck(RBnkTransfer& bill);
    static int PriorId(const RBnkTransfer& bill);
    static int NextId(const RBnkTransfer& bill);
    static bool LastId(int& id);
};

class TBnkTransferWhere : public TCustomWhere {
    Q_OBJECT
public:
    explicit TBnkTransferWhere(QObject* owner = nullptr);
    TField* BillIdFld;
    TField* BizDate1Fld;
    TField* BizDate2Fld; // excluded
};

class TBnkTransferSet : public TQuerySet, public TBillListClosing {
    Q_OBJECT
public:
    explicit TBnkTransferSet(QObject* owner = nullptr);
    TBnkTransferWhere* Where() const { return m_where; }
    int OpenWhere();
    int Search(const QDate& date1, const QDate& date2);
    RBnkTransfer AsData() const;

    TField* IdFld;
    TField* CodeFld;
    TField* BizDateFld;
    TField* InIdFld;
    TField* InNameFld;
    TField* OutIdFld;
    TField* OutNameFld;
    TField* OutFundFld;
    TField* InFundFld;
    TField* FundCnCalcFld;

private:
    TBnkTransferWhere* m_where;
};
