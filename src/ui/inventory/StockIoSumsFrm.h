#pragma once
// The receipt/issue summary window: "收发存汇总表" and "收发类型汇总表" of one warehouse over a
// period, each report with its own grid. "查找" runs the chosen report with a progress bar;
// "明细" (or a double-click) opens the stock ledger of the row's goods item for the period.
#include "core/Forms.h"

class QCheckBox;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class TStockIoSums;
class TTradeConditionBoxes;
class TqdDBGrid;
class TqdEdit;

class TStockIoSumsFrm : public TWinFrm {
    Q_OBJECT
public:
    explicit TStockIoSumsFrm(QWidget* parent = nullptr);
    ~TStockIoSumsFrm() override;
    QSize sizeHint() const override { return QSize(1180, 700); }

    enum TReport { IoSums = 0, IoTypeSums = 1 };
    void SelectReport(int report);
    int CurrentReport() const { return m_current; }
    // "查找": the chosen report on the boxes' conditions; the row count.
    int Find();
    // "重置": presets the dates again, empties the goods boxes and the tick, first warehouse.
    void ResetBoxes();
    // "隐藏未发生的记录".
    void SetHideIdle(bool on);
    // "打印": report group 23 or 24 with the rows and the condition record.
    void Print();
    // "明细": the ledger of the current row's goods item in the chosen warehouse.
    void ShowDetail();
    void ShowMenu();

    TStockIoSums* Sums(int report) const { return m_sums[report]; }
    TqdDBGrid* Grid(int report) const { return m_grids[report]; }
    TTradeConditionBoxes* Boxes() const { return m_boxes; }
    TqdEdit* PartNoBox() const { return m_partNo; }
    QListWidget* ReportList() const { return m_list; }
    QCheckBox* HideIdleBox() const { return m_hideIdle; }
    QPushButton* FindButton() const { return m_find; }
    QPushButton* MenuButton() const { return m_menu; }
    QProgressBar* Progress() const { return m_progress; }
    QLabel* StatusLabel() const { return m_status; }

private:
    void FillWhere(TStockIoSums& sums) const;

    TStockIoSums* m_sums[2];
    TqdDBGrid* m_grids[2];
    int m_current = 0;
    QListWidget* m_list;
    TTradeConditionBoxes* m_boxes;
    TqdEdit* m_partNo;
    QCheckBox* m_hideIdle;
    QPushButton* m_find;
    QPushButton* m_reset;
    QPushButton* m_menu;
    QStackedWidget* m_stack;
    QProgressBar* m_progress;
    QLabel* m_status;
};

TStockIoSumsFrm* OpenStockIoSums();
