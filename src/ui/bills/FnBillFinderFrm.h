#pragma once
// The bill finder ("查找") of the bill windows without goods lines: other receivables and
// payables, income, expenses, deposits/withdrawals and commission. "时间段" ... "至" (either may
// be left empty), "查询", "重置" and the bill list; "打开" or a double click hands the current
// bill to the bill window. It opens on the bills since the first day of this month.
//
// One window for all of them: a description names the window (and so its help page), its
// caption and its grid layout; the list is any bill list with an Id field and a period search.
#include "ui/bills/BillFinder.h"
#include "ui/core/Forms.h"

#include <QDate>

#include <functional>
#include <memory>

class QPushButton;
class TDataSet;
class TField;
class TQuerySet;
class TqdDBGrid;
class TqdDateTimePicker;

// What tells one finder from another.
struct TFnFinderInfo {
    QString ObjectName;                           // "FnBillFinderFrm": help page FnBillFinder.htm
    QString Title = QStringLiteral("查找");
    QString DateCaption = QStringLiteral("时间段");
    int GridNo = 0;                               // the list's saved layout
};

class TFnBillFinderFrm;
// How a finder runs modally; tests replace it to play the operator on the shown dialog.
std::function<bool(TFnBillFinderFrm&)>& FnFinderRunner();

class TFnBillFinderFrm : public TADlgFrm, public IBillFinder {
    Q_OBJECT
public:
    using TSearch = std::function<int(const QDate& begin, const QDate& end)>;
    // set is owned by the finder from here on; idField is its bill key.
    TFnBillFinderFrm(const TFnFinderInfo& info, TQuerySet* set, TField* idField, TSearch search, QWidget* parent);
    ~TFnBillFinderFrm() override;

    bool Execute() override;
    int OpenedId() const override { return m_opened; }
    QVector<int> ResultIds() const override;

    // "查询": the bills between the two boxes; the row count.
    int Search();
    // "重置": empties both boxes.
    void ResetDates();
    // "打开": takes the current row's bill; false when the list is empty.
    bool OpenCurrent();
    int CurrentId() const;

    TqdDateTimePicker* BeginBox() const { return m_begin; }
    TqdDateTimePicker* EndBox() const { return m_end; }
    TqdDBGrid* Grid() const { return m_grid; }
    TDataSet* List() const;

protected:
    // The button: an empty list says so and keeps the finder open.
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

// The finder over a bill list Set (with IdFld and Search(begin, end)), made from args.
template <class Set, class... Args>
std::unique_ptr<IBillFinder> MakeFnBillFinder(const TFnFinderInfo& info, QWidget* owner, Args&&... args)
{
    auto* set = new Set(std::forward<Args>(args)...);
    return std::make_unique<TFnBillFinderFrm>(
        info, set, set->IdFld, [set](const QDate& b, const QDate& e) { return set->Search(b, e); }, owner);
}
