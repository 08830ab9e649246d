#pragma once
// The transfer bill (调拨单): goods leave the issuing warehouse (OutId) and enter the receiving
// one (InId); the line price carries the cost from one to the other.
#include "bills/BillCore.h"
#include "bills/TradeLines.h"
#include "data/RecordSet.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVector>

#include <functional>
#include <optional>

using RMovedlSize = RDlSize;

struct RMovedl : RLineWare {
    int dlId = 0;
    int MastId = 0;
    QString Color;
    QString Size;
    double Qty = 0;
    double Price = 0;
    double Fund = 0;
    QString dlNote;
    QVector<RMovedlSize> Sizes;
};
using RMovedls = QVector<RMovedl>;

struct RMove {
    int Id = 0;
    QString Code;
    QDate BizDate;
    int InId = 0;
    QString InName;
    int OutId = 0;
    QString OutName;
    int HandmanId = 0;
    QString HandmanName;
    std::optional<double> WareFund; // never filled by the window: stored empty, kept as read
    QString Billman;
    QDateTime BillTime;
    QString Checkman;
    QDateTime CheckTime;
    QString Note;
    RMovedls Lines;
};

using TMoveCheck = std::function<bool(const RMove&)>;

class TMoveBill {
public:
    static bool Load(RMove& bill);
    static bool Save(RMove& bill, QString& message, const TMoveCheck& check = {});
    static bool Delete(const RMove& bill, QString& message);
    // Approves (right 54) or withdraws the approval (only its approver).
    static bool ToggleCheck(RMove& bill);
    static int PriorId(const RMove& bill);
    static int NextId(const RMove& bill);
    static bool LastId(int& id);
};

class TMovedlSet : public TStoredDlSet<RMovedlSize> {
    Q_OBJECT
public:
    explicit TMovedlSet(QObject* owner = nullptr);
    RMovedls AsDatas();
    void SetAsDatas(const RMovedls& lines);
};
