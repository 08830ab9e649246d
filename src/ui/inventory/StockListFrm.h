#pragma once
// The stock list window ("库存报表"): every goods item of one warehouse at a date with its
// stock, unit cost and value. "查找" costs the goods with a progress bar; the grid menu prints
// the list, opens the goods stock window ("属性") and the stock ledger ("明细", double-click).
// The sort of the goods and its labels are kept in the settings between sessions.
#include "reports/ReportWinFrm.h"

#include <functional>

class QCheckBox;
class QToolButton;
class TGridSortFrm;
class TStockSet;
class TqdEdit;

class TStockListFrm : public TReportWinFrm {
    Q_OBJECT
public:
    explicit TStockListFrm(QWidget* parent = nullptr);
    QSize sizeHint() const override { return QSize(1180, 700); }

    // "查找": the list on the boxes' conditions; the row count shown.
    int Find() override;
    // "重置": end date now, goods boxes and sort labels empty, box unticked, first warehouse.
    void ResetBoxes() override;
    // "不显示库存为零的货物".
    void SetHideZero(bool on);
    // "..." beside 排序: the sort window over the goods columns; on 确定 the new sort is kept
    // and the list runs again.
    void ChooseSort();
    // "打印": report group 21 with the rows and the condition record.
    void Print();
    // "属性": the goods stock window of the row's goods item (its warehouse detail when a
    // warehouse is chosen, else the distribution).
    void ShowProp();
    // "明细": the stock ledger of the row's goods item in the chosen warehouse up to the end date.
    void ShowDetail();

    // The sort and its labels as they stand (settings keys 8 and 9 when the window closes).
    QString SortString() const { return m_sort; }
    QString SortCaption() const { return m_sortCaption; }
    void SetSort(const QString& sortString, const QString& caption);

    TStockSet* Stock() const { return m_stock; }
    TqdEdit* SortBox() const { return m_sortBox; }
    QToolButton* SortButton() const { return m_sortButton; }
    QCheckBox* HideZeroBox() const { return m_hideZero; }
    // True when the row is drawn in red (its stock rounded to a whole number is below 0).
    bool IsRedRow(int row) const;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void FillWhere();
    bool HasRows() const;

    TStockSet* m_stock;
    TqdEdit* m_sortBox;
    QToolButton* m_sortButton;
    QCheckBox* m_hideZero;
    QString m_sort;
    QString m_sortCaption;
    bool m_saved = false;
};

// How the sort window is run: modally by default (true on 确定). Tests drive it instead.
std::function<bool(TGridSortFrm&)>& StockSortRunner();

TStockListFrm* OpenStockList();
