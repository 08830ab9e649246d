#pragma once
// The shortage window the save of a bill shows when the negative-stock setting asks for it:
// the goods items whose stock in the bill's warehouse would end below zero. Whether the save
// goes on is the setting's decision (1 saves, 2 refuses); under 2 the window says so.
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
    // "本单据没有保存" and why; shown only when the setting refuses negative stock.
    QLabel* RefusedLabel() const { return m_refused; }
    QPushButton* FunctionButton() const { return m_function; }
    // "打印" of the grid menu: the rows through report group 54.
    void PrintRows();
    QSize sizeHint() const override { return {960, 340}; }
    // Narrows the goods text columns until every column, the stock last, fits the grid.
    void FitColumns();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    TStockCheckSet& m_set;
    QLabel* m_text = nullptr;
    QLabel* m_refused = nullptr;
    TqdDBGrid* m_grid = nullptr;
    QPushButton* m_function = nullptr;
};

// How the window is run: modally by default. Tests put a driver here that looks at the shown
// window and presses 确定 instead of entering a modal loop.
std::function<void(TStockNotEnoughDlgFrm&)>& StockNotEnoughRunner();
