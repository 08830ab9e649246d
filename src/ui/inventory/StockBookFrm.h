#pragma once
// The stock ledger window ("存货明细账"): every movement of one goods item in one warehouse over
// a period with its cost and running balance. Picking a goods item (or "<<" / ">>") runs the
// query at once; "调出单据" opens the row's bill, "★" the goods stock window.
#include "core/Forms.h"
#include "masterdata/MasterRecords.h"

#include <QDate>

class QLabel;
class QPushButton;
class TStockBook;
class TqdDBGrid;
class TqdDateTimePicker;
class TqdEdit;
class TqdRecordCombo;
class TqdRecordEdit;

class TStockBookFrm : public TWinFrm {
    Q_OBJECT
public:
    explicit TStockBookFrm(QWidget* parent = nullptr);
    ~TStockBookFrm() override;
    QSize sizeHint() const override { return QSize(1180, 700); }

    // Shows the goods item (no query); false when it is not there.
    bool SetWare(int wareId);
    void SetHouse(int houseId);
    void SetPeriod(const QDate& begin, const QDate& end);
    // "查找": the ledger of the boxes' goods item, warehouse and period; the row count.
    int Find();
    // "<<" and ">>": the goods item before or after this one by Id, queried at once.
    void PriorWare();
    void NextWare();
    // "调出单据": the bill of the current row (nothing on the opening row).
    void OpenBill();
    // "打印": report group 25 with the rows and the goods fields as variables.
    void Print();
    // "★": the goods stock window of this goods item and warehouse.
    void ShowWareProp();
    void ShowMenu();

    TStockBook* Book() const { return m_book; }
    const RWare& Ware() const { return m_ware; }
    TqdRecordCombo* HouseBox() const { return m_house; }
    TqdRecordEdit* WareBox() const { return m_wareBox; }
    TqdDateTimePicker* BeginBox() const { return m_begin; }
    TqdDateTimePicker* EndBox() const { return m_end; }
    TqdDBGrid* Grid() const { return m_grid; }
    QLabel* StatusLabel() const { return m_status; }
    QPushButton* FindButton() const { return m_find; }
    QPushButton* MenuButton() const { return m_menu; }
    // How many times the ledger was built in this window (a drill-down builds it once).
    int BuildCount() const { return m_builds; }

    // The ledger window opened last (the drill-downs set its period).
    static TStockBookFrm* LastOpened();

private:
    void ShowWareFields();
    void StepWare(bool forward);

    TStockBook* m_book;
    RWare m_ware;
    TqdRecordCombo* m_house;
    TqdRecordEdit* m_wareBox;
    QPushButton* m_prior;
    QPushButton* m_next;
    TqdEdit* m_partNo;
    TqdEdit* m_brand;
    TqdEdit* m_unit;
    TqdEdit* m_costName;
    TqdDateTimePicker* m_begin;
    TqdDateTimePicker* m_end;
    QPushButton* m_find;
    QPushButton* m_menu;
    QPushButton* m_star;
    TqdDBGrid* m_grid;
    QLabel* m_status;
    int m_builds = 0;
};

// Opens a ledger window on a goods item (0 or less: none chosen) and warehouse (0 or less: the
// first) over the period (an invalid date keeps the preset) and runs it once when a goods item
// is given.
TStockBookFrm* OpenStockBook(int wareId, int houseId, const QDate& begin = QDate(), const QDate& end = QDate());
