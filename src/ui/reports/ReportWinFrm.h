#pragma once
// The report windows share one shape under the title band: the list of reports on the left
// (when there are two or more), the "查询条件" boxes, the 查找/重置/功能 column; one read-only
// grid per report, stacked; then a status line with the time a run took and a progress bar.
// TReportWinFrm builds and wires that shape; a window adds its own boxes, its grid columns and
// menu entries, and what 查找, 重置 and 打印 do.
#include "ui/core/Forms.h"

#include <QList>
#include <QPair>
#include <QStringList>
#include <functional>

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class TDataSet;
class TField;
class TTradeConditionBoxes;
struct TTradeWinSide;
class TqdDBGrid;
class TqdEdit;
struct TCondBoxDef;

// A report window's status line: `lead` (when given), the time a run took, the progress bar.
QHBoxLayout* StatusRow(QWidget* owner, QLabel*& status, QProgressBar*& progress, QLabel* lead = nullptr);

struct TReportWinInfo {
    QString Name;    // object name; its help topic is the name less "Frm"
    QString Title;   // the title band's text (a report list puts the chosen report's name there)
    QString Caption; // the window title
    QStringList Reports = {}; // the report list; one report needs none
    int ListWidth = 150;
    bool EscWithModifiers = false; // Esc closes the window with Shift or Ctrl held as well
};

class TReportWinFrm : public TWinFrm {
    Q_OBJECT
public:
    ~TReportWinFrm() override;

    // "查找": the chosen report on the boxes' conditions; the row count.
    virtual int Find() = 0;
    // "重置".
    virtual void ResetBoxes() = 0;
    void SelectReport(int report);
    int CurrentReport() const { return m_current; }
    void ShowMenu();

    TqdDBGrid* Grid(int report = 0) const { return m_grids.value(report); }
    TTradeConditionBoxes* Boxes() const { return m_boxes; }
    QListWidget* ReportList() const { return m_list; }
    QPushButton* FindButton() const { return m_find; }
    QPushButton* MenuButton() const { return m_menu; }
    QProgressBar* Progress() const { return m_progress; }
    QLabel* StatusLabel() const { return m_status; }
    TqdEdit* PartNoBox() const { return m_partNo; }

protected:
    using TMenuEntries = QList<QPair<QString, std::function<void()>>>;

    TReportWinFrm(const TReportWinInfo& info, QWidget* parent);
    // The row above the grids; `more` puts the window's own boxes into the condition grid.
    void BuildTop(const TTradeWinSide& side, const QList<TCondBoxDef>& boxes, int columns,
                  const std::function<void(QGridLayout*)>& more = {});
    // The next report's grid over its rows: read-only, footer sums, the menu entries on top in
    // the order given; `onDoubleClick` runs on a double-click of a row.
    TqdDBGrid* AddGrid(const QString& name, TDataSet* rows, int layoutId, const QStringList& footerSums,
                       const TMenuEntries& menu, const std::function<void()>& onDoubleClick = {});
    // The status line; `lead` stands before the time.
    void BuildStatusRow(QLabel* lead = nullptr);

    // The goods boxes of a stock report: 类别, 货号, 助查码 and the goods name.
    static QList<TCondBoxDef> GoodsBoxes();
    // The 规格 box beside them, on the condition grid's second row at `column`.
    void AddPartNoBox(QGridLayout* conditions, int column);
    // The goods category box into a condition's code and name fields.
    void TakeWareClass(TField* code, TField* name) const;
    // The goods texts that hold something, trimmed, into a condition's fields.
    void TakeGoodsTexts(TField* code, TField* lookId, TField* name, TField* partNo) const;

    // Runs a report's build with the current grid's footers held: they sum once, at the end.
    void RunHeld(const std::function<void()>& build);
    // One step of a long run; `repaint` lets the screen catch up.
    void ShowProgress(int count, int position, bool repaint);
    // The run is over: the bar full, its time in the status line.
    void ShowElapsed(double seconds, bool fillBar = true);
    // The period of the boxes into the condition's date fields; false (and said) when the
    // beginning is after the end.
    bool TakePeriod(TField* begin, TField* end) const;
    // 打印 of a list: its rows as "d0", the condition record as "d1".
    void PrintRows(TDataSet* rows, TDataSet* condition, int group) const;

    void keyPressEvent(QKeyEvent* e) override;

private:
    TReportWinInfo m_info;
    QList<TqdDBGrid*> m_grids;
    int m_current = 0;
    QListWidget* m_list = nullptr;
    TTradeConditionBoxes* m_boxes = nullptr;
    QPushButton* m_find = nullptr;
    QPushButton* m_reset = nullptr;
    QPushButton* m_menu = nullptr;
    QStackedWidget* m_stack = nullptr;
    QLabel* m_status = nullptr;
    QProgressBar* m_progress = nullptr;
    TqdEdit* m_partNo = nullptr;
};
