#pragma once
// Other receivable (其他应收, fn_shouldin) and other payable (其他应付, fn_shouldout) bills: one
// amount, one item and a direction that raise or lower what a client owes or what is owed to a
// supplier. Single-row bills: written statement by statement, changed and deleted by Id.
// The two kinds are one implementation with two descriptions (TShldSide).
#include "data/RecordSet.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

struct RShld {
    int Id = 0;
    QString Code;
    QDate BizDate;
    int ClientId = 0; // client for receivables, supplier for payables
    QString ClientName;
    int ItemId = 0;
    QString ItemName;
    int HandmanId = 0;
    QString HandmanName;
    double Fund = 0;  // local currency = Fund1 x BizhongRate
    double Fund1 = 0; // the amount typed, in the bill's currency
    int Sign = 1;     // +1 增加, -1 减少
    int BizhongId = 0;
    double BizhongRate = 1;
    QString Billman;
    QDateTime BillTime;
    QString Checkman;
    QDateTime CheckTime;
    QString Note;
};
using RShldin = RShld;
using RShldout = RShld;

// What tells an other-receivable bill from an other-payable one.
struct TShldSide {
    bool IsClient;
    QString Table;        // "fn_shouldin"
    QString ItemTable;    // "fn_shouldin_item"
    QString PartnerTable; // "client"
    QString PartnerName;  // "ClientName" / "SupplierName" in the list
    QString Prefix;       // "YS"
    int CheckRight;       // 61 / 62
    int NewRight;         // 22 / 23
    QString Title;        // "其他应收"
    QString ItemCaption;  // "应收项目"
};

namespace ShldSide {
extern const TShldSide In;
extern const TShldSide Out;
} // namespace ShldSide

namespace ShldStore {
bool Load(const TShldSide& s, RShld& bill);
// Validates (partner, item, direction, a plain amount), fills Fund from Fund1 and the rate,
// then inserts (new Id and code, maker and time) or updates. A bill that was approved or
// deleted meanwhile is refused with the reason; the record is unchanged on failure.
bool Save(const TShldSide& s, RShld& bill, QString& message);
// Only its maker, only while not approved.
bool Delete(const TShldSide& s, const RShld& bill, QString& message);
bool ToggleCheck(const TShldSide& s, RShld& bill);
int PriorId(const TShldSide& s, int id);
int NextId(const TShldSide& s, int id);
bool LastId(const TShldSide& s, int& id);
} // namespace ShldStore

template <const TShldSide& S>
class TShldBillOps {
public:
    static const TShldSide& Side() { return S; }
    static bool Load(RShld& bill) { return ShldStore::Load(S, bill); }
    static bool Save(RShld& bill, QString& message) { return ShldStore::Save(S, bill, message); }
    static bool Delete(const RShld& bill, QString& message) { return ShldStore::Delete(S, bill, message); }
    static bool ToggleCheck(RShld& bill) { return ShldStore::ToggleCheck(S, bill); }
    static int PriorId(const RShld& bill) { return ShldStore::PriorId(S, bill.Id); }
    static int NextId(const RShld& bill) { return ShldStore::NextId(S, bill.Id); }
    static bool LastId(int& id) { return ShldStore::LastId(S, id); }
};
using TShldinBill = TShldBillOps<ShldSide::In>;
using TShldoutBill = TShldBillOps<ShldSide::Out>;

class TShldWhere : public TCustomWhere {
    Q_OBJECT
public:
    explicit TShldWhere(QObject* owner = nullptr);
    TField* BillIdFld;
    TField* BizDate1Fld;
    TField* BizDate2Fld; // excluded
};

// The bill list; also the finder's list ("查找", "上一单", "下一单").
class TShldSet : public TQuerySet {
    Q_OBJECT
public:
    TShldSet(const TShldSide& side, QObject* owner = nullptr);
    const TShldSide& Side() const { return m_side; }
    TShldWhere* Where() const { return m_where; }
    int OpenWhere();
    // The finder operations: search a period (invalid dates: open ends), walk the list.
    int Search(const QDate& begin, const QDate& end);
    bool PriorId(int& id);
    bool NextId(int& id);
    bool CurrentId(int& id) const;

    TField* IdFld;
    TField* CodeFld;
    TField* BizDateFld;
    TField* ClientIdFld;
    TField* ClientNameFld; // SupplierName on the payable side
    TField* ItemIdFld;
    TField* ItemNameFld;
    TField* FundFld;
    TField* SignFld;
    TField* HandmanIdFld;
    TField* HandmanNameFld;
    TField* BillmanFld;
    TField* BillTimeFld;
    TField* CheckmanFld;
    TField* CheckTimeFld;
    TField* NoteFld;
    TField* FundCnCalcFld;

private:
    const TShldSide& m_side;
    TShldWhere* m_where;
};

class TShldinSet : public TShldSet {
    Q_OBJECT
public:
    explicit TShldinSet(QObject* owner = nullptr) : TShldSet(ShldSide::In, owner) {}
};
class TShldoutSet : public TShldSet {
    Q_OBJECT
public:
    explicit TShldoutSet(QObject* owner = nullptr) : TShldSet(ShldSide::Out, owner) {}
};
using TShldinFinder = TShldinSet;
using TShldoutFinder = TShldoutSet;
