#pragma once
// The receipt/issue summary window: "收发存汇总表" and "收发类型汇总表" of one warehouse over a
// period, each report with its own grid. "查找" runs the chosen report with a progress bar;
// "明细" (or a double-click) opens the stock ledger of the row's goods item for the period.
#include "reports/ReportWinFrm.h"

class QCheckBox;
class TStockIoSums;
class TqdEdit;

class TStockIoSumsFrm : public TReportWinFrm {
    Q_OBJECT
public:
    explicit TStockIoSumsFrm(QWidget* parent = nullptr);
    QSize sizeHint() const override { return QSize(1180, 700); }

    enum TReport { IoSums = 0, IoTypeSums = 1 };
    // "查找": the chosen report on the boxes' conditions; the row count.
    int Find() override;
    // "重置": presets the dates again, empties the goods boxes and the tick, first warehouse.
    void ResetBoxes() override;
    // "隐藏未发生的记录".
    void SetHideIdle(bool on);
    // "打印": report group 23 or 24 with the rows and the condition record.
    void Print();
    // "明细": the ledger of the current row's goods item in the chosen warehouse.
    void ShowDetail();

    TStockIoSums* Sums(int report) const { return m_sums[report]; }
    QCheckBox* HideIdleBox() const { return m_hideIdle; }

private:
    void FillWhere(TStockIoSums& sums) const;

    TStockIoSums* m_sums[2];
    QCheckBox* m_hideIdle;
};

TStockIoSumsFrm* OpenStockIoSums();
