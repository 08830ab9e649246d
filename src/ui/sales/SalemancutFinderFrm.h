#pragma once
// "销售提成查找": the commission bills of a period; "打开" (or a double click) hands the current
// bill to the commission window, whose "上一单" / "下一单" then walk the list.
#include "ui/bills/BillFinder.h"
#include "ui/core/Forms.h"

#include <functional>

class QPushButton;
class TSalemancutSet;
class TqdDBGrid;
class TqdDateTimePicker;

// The finder slot of the commission window (the bill kinds of the façade end at 12).
inline constexpr int SalemancutKind = 13;

class TSalemancutFinderFrm : public TADlgFrm, public IBillFinder {
    Q_OBJECT
public:
    explicit TSalemancutFinderFrm(QWidget* parent = nullptr);

    bool Execute() override;
    int OpenedId() const override { return m_opened; }
    QVector<int> ResultIds() const override;

    // "查询": the bills dated within the boxes (an unticked box sets no limit); the row count.
    int Search();
    int CurrentId() const;

    TSalemancutSet* List() const { return m_list; }
    TqdDateTimePicker* BeginBox() const { return m_begin; }
    TqdDateTimePicker* EndBox() const { return m_end; }
    TqdDBGrid* Grid() const { return m_grid; }

    // How the finder runs modally; tests play the operator here.
    static std::function<bool(TSalemancutFinderFrm&)>& Runner();

protected:
    bool OnOk() override;

private:
    TSalemancutSet* m_list;
    TqdDateTimePicker* m_begin;
    TqdDateTimePicker* m_end;
    TqdDBGrid* m_grid;
    QPushButton* m_search;
    int m_opened = 0;
};
