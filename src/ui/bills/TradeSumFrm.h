#pragma once
// The summary window of purchases ("采购汇总") and of sales ("销售汇总"): the amounts of the
// chosen object (supplier or client, buyer or salesman, goods item, category, ...) spread over
// months, quarters or weekdays, with a bar chart of the leading rows beside the grid.
// "汇总" makes the view of the chosen object, copies the conditions into it and calculates with
// a progress bar; the period choice and "隐藏为零的记录" then act on the view on show. Each object
// and period has its own grid number and report group.
#include "bills/TradeQueries.h"
#include "ui/bills/TradeFinderFrm.h"
#include "ui/core/Forms.h"

#include <QPointer>
#include <QStringList>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QRadioButton;
class QSplitter;
class QTimer;

QT_BEGIN_NAMESPACE
class QChart;
class QChartView;
QT_END_NAMESPACE

struct TTradeSumDesc {
    QString Name;    // object name ("BuySumFrm")
    QString Caption; // "采购汇总"
    TTradeWinSide Side;
    QList<TSumObject> Objects;
    QList<TCondBoxDef> Boxes;
};

// What the chart shows of each of its rows.
enum class TSumChartMeasure { Total = 0, Periods = 1 };

class TTradeSumFrm : public TWinFrm {
    Q_OBJECT
public:
    TTradeSumFrm(const TTradeSumDesc& desc, QWidget* parent = nullptr);
    ~TTradeSumFrm() override;
    QSize sizeHint() const override { return QSize(1180, 700); }

    // The chart shows at most this many rows.
    static constexpr int ChartRows = 10;

    // "汇总": the view of the chosen object, calculated on the boxes' conditions.
    void Summarize();
    // "重置": refills the drop-downs and empties the rest.
    void ResetBoxes();
    // The period choice; before "汇总" it only marks the choice.
    void SetPeriod(TSumPeriod period);
    TSumPeriod Period() const;
    // "隐藏为零的记录": ticking hides the rows no line reached; unticking calculates again.
    void SetHideZero(bool on);
    // "功能 ▼": the grid menu, or the request to summarize first.
    void ShowMenu();
    // "打印": the view's rows as "d0" and its condition as "d1" in the group of the view on show.
    void Print();

    // The chart: on or off, and what its bars measure.
    void SetChartVisible(bool on);
    void SetChartMeasure(TSumChartMeasure measure);
    // Draws the chart of the view on show again (done by itself whenever the grid changes).
    void RefreshChart();
    // What the chart shows: its row names top to bottom, its series and each series' values
    // in the order of the rows.
    QStringList ChartRowNames() const { return m_chartRows; }
    QStringList ChartSeriesNames() const;
    QList<double> ChartValues(int series) const;

    const TTradeSumDesc& Desc() const { return m_desc; }
    // Null before "汇总".
    TTradeSumView* View() const { return m_view; }
    // The object of the view on show (-1 before "汇总").
    int ViewObject() const { return m_viewObject; }
    int GridNo() const;
    int ReportGroup() const;
    TTradeConditionBoxes* Boxes() const { return m_boxes; }
    QComboBox* ObjectBox() const { return m_object; }
    QRadioButton* PeriodButton(TSumPeriod p) const;
    QCheckBox* HideZeroBox() const { return m_hideZero; }
    QCheckBox* ChartBox() const { return m_chartBox; }
    QComboBox* ChartMeasureBox() const { return m_measure; }
    QPushButton* SumButton() const { return m_sum; }
    QPushButton* MenuButton() const { return m_menuButton; }
    TqdDBGrid* Grid() const { return m_grid; }
    QChartView* ChartView() const { return m_chartView; }
    QProgressBar* Progress() const { return m_progress; }
    QLabel* StatusLabel() const { return m_status; }

private:
    void BindGrid();
    void ScheduleChart();
    // The column naming a row in the chart.
    TField* RowNameField() const;
    QList<TField*> ChartFields() const;

    TTradeSumDesc m_desc;
    TTradeSumView* m_view = nullptr;
    int m_viewObject = -1;
    TTradeConditionBoxes* m_boxes;
    QComboBox* m_object;
    QButtonGroup* m_periods;
    QCheckBox* m_hideZero;
    QCheckBox* m_chartBox;
    QComboBox* m_measure;
    QPushButton* m_sum;
    QPushButton* m_reset;
    QPushButton* m_menuButton;
    QSplitter* m_split;
    TqdDBGrid* m_grid;
    QWidget* m_chartPanel;
    QChartView* m_chartView;
    QProgressBar* m_progress;
    QLabel* m_status;
    QTimer* m_chartTimer;
    QStringList m_chartRows;
    QList<QPair<QString, QList<double>>> m_chartSeries;
};
