#pragma once
// "查找" of the other receivable and payable bill windows: the bill list of a period (either
// end may be left empty), opened on the first day of the month; "打开" or a double click opens
// the bill in the window that asked. Grid layouts 232 (receivable) and 230 (payable).
#include "accounts/ShldBill.h"
#include "ui/bills/BillFinder.h"
#include "ui/core/Forms.h"

class QPushButton;
class TqdDBGrid;
class TqdDateTimePicker;

class TShldFinderFrm : public TADlgFrm, public IBillFinder {
    Q_OBJECT
public:
    TShldFinderFrm(const TShldSide& side, QWidget* owner);
    ~TShldFinderFrm() override;

    bool Execute() override;
    int OpenedId() const override { return m_opened; }
    QVector<int> ResultIds() const override;

    // "查询": the list between the two boxes (an empty box leaves that end open).
    void Search();
    // "重置": empties both boxes.
    void ResetDates();
    // "打开": takes the current row; false on an empty list.
    bool OpenCurrent();

    TShldSet* Set() const { return m_set; }
    TqdDBGrid* Grid() const { return m_grid; }
    TqdDateTimePicker* BeginBox() const { return m_begin; }
    TqdDateTimePicker* EndBox() const { return m_end; }

protected:
    bool OnOk() override { return OpenCurrent(); }

private:
    TShldSet* m_set;
    TqdDBGrid* m_grid;
    TqdDateTimePicker* m_begin;
    TqdDateTimePicker* m_end;
    int m_opened = 0;
};
