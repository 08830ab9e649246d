#pragma once
// The sales bill (销货单): records, the class-level operations and the in-memory line set.
#include "bills/BillCore.h"
#include "bills/TradeLines.h"
#include "data/RecordSet.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVector>

#include <functional>

using RSaledlSize = RDlSize;

struct RSaledl : RTradeLine {
    double Cost = 0; // cost of goods sold, written only by the carry-forward and the cost fill
};
using RSaledls = QVector<RSaledl>;

struct RSale {
    int Id = 0; // 0: a new bill
    QString Code;
    QDate BizDate;
    int HouseId = 0;
    QString HouseName;
    int SalemanId = 0;
    QString SalemanName;
    int ClientId = 0;
    QString ClientName;
    int TypeId = 0; // saletype: 1 销货, 2 退货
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
    RSaledls Lines;
};

// Called inside the saving transaction after every row is written (the shortage check);
// false rolls the save back.
using TSaleCheck = std::function<bool(const RSale&)>;

class TSaleBill {
public:
    // Found when exactly one bill has the record's Id; fills the record with its lines.
    static bool Load(RSale& bill);
    // New bill (Id 0): fills Id, Code, BillTime and Billman; new lines get their dlId.
    // False with the reason in message; a refusal of check leaves message empty.
    static bool Save(RSale& bill, QString& message, const TSaleCheck& check = {});
    static bool Delete(const RSale& bill, QString& message);
    // Approves (right 53) or withdraws the approval (only its approver).
    static bool ToggleCheck(RSale& bill);
    static int PriorId(const RSale& bill);
    static int NextId(const RSale& bill);
    static bool LastId(int& id);

    // Line amounts in base money at rate r: Price = Price1*r by the price format, Fund = Price*Qty
    // by money; header ShldFund and RecpFund likewise.
    static void ApplyRate(RSale& bill, double rate);
};

// The lines of the bill being edited.
class TSaledlSet : public TTradeDlSet {
    Q_OBJECT
public:
    explicit TSaledlSet(QObject* owner = nullptr);
    // Posts a pending edit and reads every line in order; the cursor stays where it was.
    RSaledls AsDatas() { return ReadLines<RSaledl>(); }
    // Replaces the lines; Fund1 is recomputed as each line is posted.
    void SetAsDatas(const RSaledls& lines) { WriteLines(lines); }
};
