#pragma once
// The shortage window the save of a bill shows when the negative-stock setting asks for it:
// the goods items whose stock in the bill's warehouse would end below zero. It only informs;
// whether the save goes on is the setting's decision (1 saves, 2 refuses).
#include "core/Forms.h"

#include <functional>

class QLabel;
class QPushButton;
class TStockCheckSet;
class TqdDBGrid;

class TStockNotEnoughDlgFrm : public TADlgFrm {
    Q_OBJECT
public:
    // Shows the rows left in shortages (the set stays the caller's).
    explicit TStockNotEnoughDlgFrm(TStockCheckSet& shortages, QWidget* parent = nullptr);

    TqdDBGrid* Grid() const { return m_grid; }
    QLabel* TextLabel() const { return m_text; }
    QPushButton* FunctionButton() const { return m_function; }
    // "打印" of the grid menu: the rows through report group 54.
    void PrintRows();
    QSize sizeHint() const override { return {800, 320}; }

private:
    TStockCheckSet& m_set;
    QLabel* m_text;
    TqdDBGrid* m_grid;
    QPushButton* m_function;
};

// How the window is run: modally by default. Tests put a driver here that looks at the shown
// window and presses 确定 instead of entering a modal loop.
std::function<void(TStockNotEnoughDlgFrm&)>& StockNotEnoughRunner();
