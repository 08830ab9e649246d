#pragma once
// The purchase bill (进货单): records, the class-level operations and the in-memory line set.
#include "bills/BillCore.h"
#include "bills/TradeLines.h"
#include "data/RecordSet.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVector>

#include <functional>

using RBuydlSizes = RDlSize;

struct RBuydl : RTradeLine {};
using RBuydls = QVector<RBuydl>;

struct RBuy {
    int Id = 0; // 0: a new bill
    QString Code;
    QDate BizDate;
    int HouseId = 0;
    QString HouseName;
    int BuymanId = 0;
    QString BuymanName;
    int SupplierId = 0; // column ClientId
    QString SupplierName;
    int TypeId = 0; // 1 进货, 2 退货
    QString TypeName;
    int BizhongId = 0;
    QString BizhongName;
    int RecpBankId = 0;
    QString RecpBankName;
    double ShldFund = 0;
    double RecpFund = 0;
    double ShldFund1 = 0;
    double RecpFund1 = 0;
    int TaxRate = 0;
    double BizhongRate = 1;
    QString Note;
    QString Billman;
    QString Checkman;
    QDateTime BillTime;
    QDateTime CheckTime; // invalid: not approved
    RBuydls Lines;
};

// Called inside the saving transaction after every row is written (the shortage check);
// false rolls the save back.
using TBuyCheck = std::function<bool(const RBuy&)>;

class TBuyBill {
public:
    // Found when exactly one bill has the record's Id; fills the record with its lines.
    static bool Load(RBuy& bill);
    // New bill (Id 0): fills Id, Code, BillTime and Billman; new lines get their dlId.
    // False with the reason in message; a refusal of check leaves message empty.
    static bool Save(RBuy& bill, QString& message, const TBuyCheck& check = {});
    static bool Delete(const RBuy& bill, QString& message);
    // Approves (right 55) or withdraws the approval (only its approver).
    static bool ToggleCheck(RBuy& bill);
    static int PriorId(const RBuy& bill);
    static int NextId(const RBuy& bill);
    static bool LastId(int& id);

    // Line amounts in base money at rate r: Price = Price1*r by the price format, Fund = Price*Qty
    // by money; header ShldFund and RecpFund likewise.
    static void ApplyRate(RBuy& bill, double rate);
};

// The lines of the bill being edited.
class TBuydlSet : public TTradeDlSet {
    Q_OBJECT
public:
    explicit TBuydlSet(QObject* owner = nullptr);
    // Posts a pending edit and reads every line in order; the cursor stays where it was.
    RBuydls AsDatas() { return ReadLines<RBuydl>(); }
    // Replaces the lines; Fund1 is recomputed as each line is posted.
    void SetAsDatas(const RBuydls& lines) { WriteLines(lines); }
};
