#pragma once
// The reports window of purchases ("采购报表") and of sales ("销售报表"): a list of five fixed
// reports (line detail, bill sums, settlement per bill, day and month sums), the condition
// boxes, and one grid per report made on its first choice. "查找" fills the chosen report's
// condition and runs it; the grid menu prints the report with its condition record and, for
// the reports with one row per bill or line, "调出单据" opens the row's bill through the façade.
#include "bills/TradeQueries.h"
#include "ui/bills/TradeFinderFrm.h"
#include "ui/core/Forms.h"
#include "ui/reports/ReportPrint.h"

#include <QList>
#include <functional>
#include <vector>

class QListWidget;
class QStackedWidget;

// What a reports window is made of; the purchase and sales windows differ only in this.
struct TTradeReportsDesc {
    QString Name;    // object name ("BuyReportsFrm")
    QString Caption; // "采购报表"
    TTradeWinSide Side;
    QList<TTradeReport> Reports;
    // Makes the set of report `index` (a TTradeDetails, TTradeBillSums, TTradeGathering or
    // TTradeObjSums of the side), owned by owner.
    std::function<QObject*(int index, QObject* owner)> CreateSet;
    QList<TCondBoxDef> Boxes;
};

// The report sets of a side in the order of the reports list.
template <class Details, class BillSums, class Gathering, class DaySums, class MonthSums>
QObject* CreateTradeReportSet(int index, QObject* owner)
{
    switch (index) {
    case 0:
        return new Details(owner);
    case 1:
        return new BillSums(owner);
    case 2:
        return new Gathering(owner);
    case 3:
        return new DaySums(owner);
    default:
        return new MonthSums(owner);
    }
}

class TTradeReportsFrm : public TWinFrm {
    Q_OBJECT
public:
    TTradeReportsFrm(const TTradeReportsDesc& desc, QWidget* parent = nullptr);
    ~TTradeReportsFrm() override;
    QSize sizeHint() const override { return QSize(1060, 660); }

    // Shows report index, making its set and grid on first choice.
    void SelectReport(int index);
    int CurrentReport() const { return m_current; }
    // "查找": the boxes into the current report's condition, then the report runs; row count.
    int Find();
    // "重置": empties every box.
    void ResetBoxes();
    // Copies a condition into the first report's, shows it in the boxes and runs that report.
    void RunWith(const TCustomWhere& condition);
    // "调出单据" (and a double click): the façade opens the bill of the current row.
    void OpenBill();
    // "打印": the report's rows as "d0" and its condition record as "d1", in the report's group.
    void Print();
    // "功能 ▼": the grid menu of the current report.
    void ShowMenu();

    const TTradeReportsDesc& Desc() const { return m_desc; }
    TTradeConditionBoxes* Boxes() const { return m_boxes; }
    QListWidget* ReportList() const { return m_list; }
    QPushButton* FindButton() const { return m_find; }
    QPushButton* ResetButton() const { return m_reset; }
    QPushButton* MenuButton() const { return m_menu; }
    // Null before the report was first chosen.
    TqdDBGrid* Grid(int index) const;
    TDataSet* Data(int index) const;
    TTradeCondition* ReportCondition(int index) const;
    QObject* ReportSet(int index) const;

private:
    struct TPage;
    TPage* Page(int index) const;
    TPage& MakePage(int index);
    // A part of page index; null before the report was first chosen.
    template <class T>
    T* FromPage(int index, T* TPage::*member) const;

    TTradeReportsDesc m_desc;
    std::vector<std::unique_ptr<TPage>> m_pages;
    int m_current = -1;
    TTradeConditionBoxes* m_boxes;
    QListWidget* m_list;
    QStackedWidget* m_stack;
    QPushButton* m_find;
    QPushButton* m_reset;
    QPushButton* m_menu;
};
