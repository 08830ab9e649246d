#pragma once
// The expense query window ("费用查询"): expense bills by period, expense item, employee and
// related party, with the total of their amounts; a bill opens from its row.
#include "ui/core/Forms.h"

class QLabel;
class QPushButton;
class TOutlaySet;
class TqdDBGrid;
class TqdDateTimePicker;
class TqdRecordCombo;

class TOutlayListFrm : public TWinFrm {
    Q_OBJECT
public:
    explicit TOutlayListFrm(QWidget* parent = nullptr);
    ~TOutlayListFrm() override;
    QSize sizeHint() const override { return QSize(1200, 700); }

    // "查找": the bills of the boxes' conditions; the row count.
    int Find();
    // "重置": empties every box.
    void Reset();
    // "调出单据": the expense bill of the current row.
    void OpenBill();
    // "打印...": report group 56, the list as d0 and the conditions as d1.
    void Print();
    void ShowMenu();

    TOutlaySet* List() const { return m_set; }
    TqdDateTimePicker* BeginBox() const { return m_begin; }
    TqdDateTimePicker* EndBox() const { return m_end; }
    TqdRecordCombo* ItemBox() const { return m_item; }
    TqdRecordCombo* HandmanBox() const { return m_handman; }
    TqdRecordCombo* PartyBox() const { return m_party; }
    TqdDBGrid* Grid() const { return m_grid; }
    QLabel* StatusLabel() const { return m_status; }

private:
    TOutlaySet* m_set;
    TqdDateTimePicker* m_begin;
    TqdDateTimePicker* m_end;
    TqdRecordCombo* m_item;
    TqdRecordCombo* m_handman;
    TqdRecordCombo* m_party;
    QPushButton* m_find;
    QPushButton* m_reset;
    QPushButton* m_menu;
    TqdDBGrid* m_grid;
    QLabel* m_status;
};

TOutlayListFrm* OpenOutlayList();
