#pragma once
// "销售汇总": sales by client, salesman, goods item, category, district, warehouse or year over
// months, quarters or weekdays, with the chart beside the grid.
#include "ui/bills/TradeSumFrm.h"

class TSaleSumFrm : public TTradeSumFrm {
    Q_OBJECT
public:
    explicit TSaleSumFrm(QWidget* parent = nullptr);
};

// Opens a sales summary window, maximised.
TSaleSumFrm* OpenSaleSum();
