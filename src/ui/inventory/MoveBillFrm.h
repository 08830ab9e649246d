#pragma once
// "调拨单": the transfer bill window (grid 13, print group 3). Goods leave the issuing warehouse
// (调出仓库) and enter the receiving one (调入仓库) at the line's price.
#include "inventory/MoveBill.h"
#include "inventory/StockBillSets.h"
#include "ui/inventory/StockBillFrm.h"

class TMoveBillFrm : public TStockBillFrmOf<RMove, TMoveBill, TMovedlSet, TMoveSet> {
    Q_OBJECT
public:
    explicit TMoveBillFrm(QWidget* parent = nullptr);
    TBillChoice* OutHouseBox() const { return HouseBox(0); }
    TBillChoice* InHouseBox() const { return HouseBox(1); }

protected:
    void ShowHead(const RMove& b) override;
    void ReadHead(RMove& b) override;
};

// Opens a transfer bill window on bill id (the latest for id <= 0); true when a bill was loaded.
bool OpenMoveBillFrm(QWidget* owner, int billId);
