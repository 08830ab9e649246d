#pragma once
// The stock warning window (" 库存报警表 "): the goods whose stock over all warehouses is
// below their lower limit or above their upper limit. "查找" sums the stock with a progress bar;
// "打印" in the grid menu prints the list.
#include "core/Forms.h"

class QLabel;
class QProgressBar;
class QPushButton;
class TStockWarning;
class TqdDBGrid;

class TStockWarningFrm : public TWinFrm {
    Q_OBJECT
public:
    explicit TStockWarningFrm(QWidget* parent = nullptr);
    ~TStockWarningFrm() override;
    QSize sizeHint() const override { return QSize(1100, 640); }

    // "查找": the warning rows; their count.
    int Find();
    // "打印": report group 22 with the rows.
    void Print();
    void ShowMenu();

    TStockWarning* Warning() const { return m_warning; }
    TqdDBGrid* Grid() const { return m_grid; }
    QPushButton* FindButton() const { return m_find; }
    QPushButton* MenuButton() const { return m_menu; }
    QProgressBar* Progress() const { return m_progress; }
    QLabel* StatusLabel() const { return m_status; }

private:
    TStockWarning* m_warning;
    TqdDBGrid* m_grid;
    QPushButton* m_find;
    QPushButton* m_menu;
    QProgressBar* m_progress;
    QLabel* m_status;
};

TStockWarningFrm* OpenStockWarning();
