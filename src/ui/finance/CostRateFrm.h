#pragma once
// "成本率报表": a period's purchases against its sales, per goods category ("成本率货品类别报表")
// or per goods item ("成本率货品报表"), each report with its own grid. The footer shows the
// purchases in all and the total cost rate; "打印" prints the chosen report as a book.
#include "ui/reports/ReportPrint.h"
#include "ui/reports/ReportWinFrm.h"

#include <functional>

class QLabel;
class TCostRateSet;
class TRep;
class TqdRecordCombo;

class TBWCCRateFrm : public TReportWinFrm {
    Q_OBJECT
public:
    explicit TBWCCRateFrm(QWidget* parent = nullptr);
    QSize sizeHint() const override { return QSize(1100, 680); }

    enum TReport { ByClass = 0, ByGoods = 1 };
    // "查找": the chosen report on the boxes' conditions; the row count.
    int Find() override;
    // "重置": empties every box.
    void ResetBoxes() override;
    // "打印": group 43 or 44 with the rows, the condition and the totals.
    void Print();

    TCostRateSet* Rates(int report) const { return m_sets[report]; }
    TqdRecordCombo* BuymanBox() const { return m_buyman; }
    TqdRecordCombo* SalemanBox() const { return m_saleman; }
    QLabel* SaleFundLabel() const { return m_saleFund; }

private:
    TCostRateSet* m_sets[2];
    TqdRecordCombo* m_buyman;
    TqdRecordCombo* m_saleman;
    QLabel* m_saleFund;
};

TBWCCRateFrm* OpenCostRates();
