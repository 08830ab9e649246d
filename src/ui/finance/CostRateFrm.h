#pragma once
// "成本率报表": a period's purchases against its sales, per goods category ("成本率货品类别报表")
// or per goods item ("成本率货品报表"), each report with its own grid. The footer shows the
// purchases in all and the total cost rate; "打印" prints the chosen report as a book.
#include "ui/core/Forms.h"
#include "ui/reports/ReportPrint.h"

#include <functional>

class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class TCostRateSet;
class TRep;
class TTradeConditionBoxes;
class TqdDBGrid;
class TqdRecordCombo;

class TBWCCRateFrm : public TWinFrm {
    Q_OBJECT
public:
    explicit TBWCCRateFrm(QWidget* parent = nullptr);
    ~TBWCCRateFrm() override;
    QSize sizeHint() const override { return QSize(1100, 680); }

    enum TReport { ByClass = 0, ByGoods = 1 };
    void SelectReport(int report);
    int CurrentReport() const { return m_current; }
    // "查找": the chosen report on the boxes' conditions; the row count.
    int Find();
    // "重置": empties every box.
    void ResetBoxes();
    // "打印": group 43 or 44 with the rows, the condition and the totals.
    void Print();
    void ShowMenu();

    TCostRateSet* Rates(int report) const { return m_sets[report]; }
    TqdDBGrid* Grid(int report) const { return m_grids[report]; }
    TTradeConditionBoxes* Boxes() const { return m_boxes; }
    TqdRecordCombo* BuymanBox() const { return m_buyman; }
    TqdRecordCombo* SalemanBox() const { return m_saleman; }
    QListWidget* ReportList() const { return m_list; }
    QLabel* SaleFundLabel() const { return m_saleFund; }
    QLabel* StatusLabel() const { return m_status; }
    QProgressBar* Progress() const { return m_progress; }

protected:
    // Esc closes the window, as every report window.
    void keyPressEvent(QKeyEvent* e) override;

private:
    TCostRateSet* m_sets[2];
    TqdDBGrid* m_grids[2];
    int m_current = 0;
    QListWidget* m_list;
    TTradeConditionBoxes* m_boxes;
    TqdRecordCombo* m_buyman;
    TqdRecordCombo* m_saleman;
    QPushButton* m_find;
    QPushButton* m_reset;
    QPushButton* m_menu;
    QStackedWidget* m_stack;
    QLabel* m_saleFund;
    QLabel* m_status;
    QProgressBar* m_progress;
};

TBWCCRateFrm* OpenCostRates();
