#pragma once
// "经营利润汇总表": the gross profit of sales beside the other income and the expenses of a
// period, item by item, with footer totals. The menu prints the summary and recomputes the
// sales costs that are still missing (with the progress bar).
#include "ui/reports/ReportPrint.h"
#include "ui/reports/ReportWinFrm.h"

#include <QList>
#include <functional>

class TDataSet;
class TProfitSumset;

class TProfitReportsFrm : public TReportWinFrm {
    Q_OBJECT
public:
    explicit TProfitReportsFrm(QWidget* parent = nullptr);
    QSize sizeHint() const override { return QSize(1000, 640); }

    // "查找": the boxes into the condition, then the summary; the row count.
    int Find() override;
    // "重置": empties every box.
    void ResetBoxes() override;
    // "打印": report group 34, the summary as "d0" and the condition as "d1".
    void Print();
    // "重新计算销售发货成本...": fills the missing sales costs, then the summary again.
    void FillCosts();

    TProfitSumset* Sums() const { return m_sums; }

private:
    TProfitSumset* m_sums;
};

TProfitReportsFrm* OpenProfitReports();
