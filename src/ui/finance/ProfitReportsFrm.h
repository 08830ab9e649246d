#pragma once
// "经营利润汇总表": the gross profit of sales beside the other income and the expenses of a
// period, item by item, with footer totals. The menu prints the summary and recomputes the
// sales costs that are still missing (with the progress bar).
#include "ui/core/Forms.h"
#include "ui/reports/ReportPrint.h"

#include <QList>
#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;
class TDataSet;
class TProfitSumset;
class TTradeConditionBoxes;
class TqdDBGrid;

class TProfitReportsFrm : public TWinFrm {
    Q_OBJECT
public:
    explicit TProfitReportsFrm(QWidget* parent = nullptr);
    ~TProfitReportsFrm() override;
    QSize sizeHint() const override { return QSize(1000, 640); }

    // "查找": the boxes into the condition, then the summary; the row count.
    int Find();
    // "重置": empties every box.
    void ResetBoxes();
    // "打印": report group 34, the summary as "d0" and the condition as "d1".
    void Print();
    // "重新计算销售发货成本...": fills the missing sales costs, then the summary again.
    void FillCosts();
    void ShowMenu();

    TProfitSumset* Sums() const { return m_sums; }
    TTradeConditionBoxes* Boxes() const { return m_boxes; }
    TqdDBGrid* Grid() const { return m_grid; }
    QPushButton* FindButton() const { return m_find; }
    QProgressBar* Progress() const { return m_progress; }
    QLabel* StatusLabel() const { return m_status; }

protected:
    // Esc closes the window, as every report window.
    void keyPressEvent(QKeyEvent* e) override;

private:
    TProfitSumset* m_sums;
    TTradeConditionBoxes* m_boxes;
    TqdDBGrid* m_grid;
    QPushButton* m_find;
    QPushButton* m_reset;
    QPushButton* m_menu;
    QProgressBar* m_progress;
    QLabel* m_status;
};

TProfitReportsFrm* OpenProfitReports();
