#pragma once
// What the money windows share: how they print (tests look at the job instead of opening the
// template chooser) and the bill finder of the income, expense and transfer windows.
#include "ui/bills/BillFinder.h"
#include "ui/core/Forms.h"

#include <QDate>

#include <functional>

class QPushButton;
class TDataSet;
class TField;
class TQuerySet;
class TRep;
class TqdDBGrid;
class TqdDateTimePicker;

// Bills and reports print through the chooser of their group (PrintJob); books through
// PrintBook.
std::function<void(TRep& job, int group, bool book)>& FinancePrintHook();

class TFnBillFinderFrm;
// How a finder runs modally; tests replace it to play the operator on the shown dialog.
std::function<bool(TFnBillFinderFrm&)>& FnFinderRunner();

// The bill finder ("查找") of the bill windows without lines: "时间段" ... "至" (either may be
// left empty), "查询", "重置", and the list; "打开" or a double click hands the current bill
// to the bill window. It opens on the bills since the first day of this month.
class TFnBillFinderFrm : public TADlgFrm, public IBillFinder {
    Q_OBJECT
public:
    using TSearch = std::function<int(const QDate& begin, const QDate& end)>;
    // set is made with this finder as its owner; idField is its bill key.
    TFnBillFinderFrm(const QString& name, int gridNo, TQuerySet* set, TField* idField, TSearch search, QWidget* parent);

    bool Execute() override;
    int OpenedId() const override { return m_opened; }
    QVector<int> ResultIds() const override;

    int Search();
    void ResetDates();
    // "打开": takes the current row's bill; false when the list is empty.
    bool OpenCurrent() { return OnOk(); }
    int CurrentId() const;

    TqdDateTimePicker* BeginBox() const { return m_begin; }
    TqdDateTimePicker* EndBox() const { return m_end; }
    TqdDBGrid* Grid() const { return m_grid; }
    TDataSet* List() const;

protected:
    bool OnOk() override;

private:
    TQuerySet* m_set;
    TField* m_id;
    TSearch m_search;
    TqdDateTimePicker* m_begin;
    TqdDateTimePicker* m_end;
    QPushButton* m_find;
    QPushButton* m_reset;
    TqdDBGrid* m_grid;
    int m_opened = 0;
};
