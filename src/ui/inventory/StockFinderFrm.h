#pragma once
// "调拨查找" (grid 225) and "盘点查找" (grid 226): the transfer and count bills by condition,
// behind "查找", "上一单" and "下一单" of their bill windows. The same finder as the purchase and
// sales windows', with the boxes of these bills.
#include "ui/bills/TradeFinderFrm.h"

class TMoveSet;
class TRegulateSet;

namespace StockGrids {
inline constexpr int MoveFinder = 225;
inline constexpr int RegulateFinder = 226;
} // namespace StockGrids

class TMoveFinderFrm : public TTradeFinderFrm {
    Q_OBJECT
public:
    explicit TMoveFinderFrm(QWidget* parent = nullptr);
    TMoveSet* Bills() const;
};

class TRegulateFinderFrm : public TTradeFinderFrm {
    Q_OBJECT
public:
    explicit TRegulateFinderFrm(QWidget* parent = nullptr);
    TRegulateSet* Bills() const;
};
