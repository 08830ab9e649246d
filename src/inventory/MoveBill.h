#pragma once
// The transfer bill (调拨单): goods leave the issuing warehouse (OutId) and enter the receiving
// one (InId); the line price carries the cost from one to the other.
#include "StockBill.h"
#include "bills/TradeLines.h"
#include "data/RecordSet.h"

#include <QString>
#include <QVector>

#include <optional>

using RMovedlSize = RDlSize;

struct RMovedl : RStockLine<RMovedlSize> {};
using RMovedls = QVector<RMovedl>;

struct RMove : RStockBillHead<RMovedl> {
    int InId = 0;
    QString InName;
    int OutId = 0;
    QString OutName;
    std::optional<double> WareFund; // never filled by the window: stored empty, kept as read
};

using TMoveCheck = TStockBill<RMove>::TCheck;

// Approval needs right 54.
class TMoveBill : public TStockBill<RMove> {};
extern template class TStockBill<RMove>;

class TMovedlSet : public TStoredDlSet<RMovedlSize> {
    Q_OBJECT
public:
    explicit TMovedlSet(QObject* owner = nullptr);
    RMovedls AsDatas();
    void SetAsDatas(const RMovedls& lines);
};
