#pragma once
// "盘点单": the stock-count window (grid 15, print group 4). Each line holds the book quantity
// of its goods item in the counted warehouse at the bill date, the counted quantity the operator
// types and their difference, which alone moves stock.
#include "inventory/RegulateBill.h"
#include "inventory/StockBillSets.h"
#include "ui/inventory/StockBillFrm.h"

class TRegulateBillFrm : public TStockBillFrmOf<RRegulate, TRegulateBill, TRegulatedlSet, TRegulateSet> {
    Q_OBJECT
public:
    explicit TRegulateBillFrm(QWidget* parent = nullptr);
    // "属性": the goods stock window of the current line's goods item.
    void ShowWareProp();

protected:
    void ShowHead(const RRegulate& b) override;
    void ReadHead(RRegulate& b) override;
};

// Opens a count bill window on bill id (the latest for id <= 0); true when a bill was loaded.
bool OpenRegulateBillFrm(QWidget* owner, int billId);
