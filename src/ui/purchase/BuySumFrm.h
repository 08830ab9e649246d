#pragma once
// "采购汇总": purchases by supplier, buyer, goods item, category or year over months, quarters or
// weekdays, with the chart beside the grid.
#include "ui/bills/TradeSumFrm.h"

class TBuySumFrm : public TTradeSumFrm {
    Q_OBJECT
public:
    explicit TBuySumFrm(QWidget* parent = nullptr);
};

// Opens a purchase summary window, maximised.
TBuySumFrm* OpenBuySum();
