#pragma once
// The stock of one goods item in every warehouse: quantity, unit cost and value, costed by
// the item's method from the last carry point on (the current position, whatever the dates).
#include "data/RecordSet.h"

class TStockByHouse : public TQdClientDataSet {
    Q_OBJECT
public:
    explicit TStockByHouse(QObject* owner = nullptr);
    // One row per warehouse in list order, zero or not; the cursor ends on the first row.
    // Unit cost and value are shown only to operators with the cost-price right (48).
    void LoadStock(int wareId);

    TField* HouseIdFld;
    TField* HouseNameFld;
    TField* StockQtyFld;
    TField* AvgPriceFld;
    TField* StockFundFld;
};
