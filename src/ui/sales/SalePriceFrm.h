#pragma once
// "历史售价信息": past sales lines of one goods item (grids 262 one client, 263 all).
#include "ui/bills/PriceHistoryFrm.h"

class TSalePriceFrm : public TPriceHistoryFrm {
    Q_OBJECT
public:
    explicit TSalePriceFrm(QWidget* parent = nullptr);
};

// Runs the window for a goods item and a client (0: none).
void ShowSalePrice(QWidget* owner, int wareId, int clientId);
