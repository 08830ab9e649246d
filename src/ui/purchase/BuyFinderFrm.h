#pragma once
// "采购查找": the purchase bills by condition (grid 212); behind "查找", "上一单" and "下一单" of
// the purchase bill window. Also home of the purchase side's description shared by the
// purchase query windows.
#include "ui/bills/TradeFinderFrm.h"

class TBuySet;

// The purchase side of the query windows.
const TTradeWinSide& BuyWinSide();

class TBuyFinderFrm : public TTradeFinderFrm {
    Q_OBJECT
public:
    explicit TBuyFinderFrm(QWidget* parent = nullptr);
    TBuySet* Bills() const;
};
