#pragma once
// "历史进价信息": past purchase lines of one goods item (grids 260 one supplier, 261 all).
#include "ui/bills/PriceHistoryFrm.h"

class TBuyPriceFrm : public TPriceHistoryFrm {
    Q_OBJECT
public:
    explicit TBuyPriceFrm(QWidget* parent = nullptr);
};

// Runs the window for a goods item and a supplier (0: none).
void ShowBuyPrice(QWidget* owner, int wareId, int supplierId);
