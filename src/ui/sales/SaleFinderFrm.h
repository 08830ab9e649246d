#pragma once
// "销售查找": the sales bills by condition (grid 220); behind "查找", "上一单" and "下一单" of
// the sales bill window. Also home of the sales side's description shared by the
// sales query windows.
#include "ui/bills/TradeFinderFrm.h"

class TSaleSet;

// The sales side of the query windows.
const TTradeWinSide& SaleWinSide();

class TSaleFinderFrm : public TTradeFinderFrm {
    Q_OBJECT
public:
    explicit TSaleFinderFrm(QWidget* parent = nullptr);
    TSaleSet* Bills() const;
};
