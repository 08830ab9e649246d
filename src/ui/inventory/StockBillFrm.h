#pragma once
// The transfer and count windows share one shape: the date, their warehouse boxes and the
// handler above the lines; the amount total and the note below them. TStockBillFrm builds that
// shape over TBillFrm; TStockBillFrmOf moves a bill record between it and the bill class. A
// window is then its header (which warehouses, how a record's header is shown and read) and a
// TStockBillInfo of texts, rights and line columns.
#include "core/Operator.h"
#include "data/Database.h"
#include "inventory/StockCheck.h"
#include "reports/Rep.h"
#include "ui/bills/BillFrm.h"
#include "ui/reports/ReportPrint.h"

class QLabel;
class TBillChoice;
class TField;
class TqdDateTimePicker;
struct TLineWareFields;

struct TStockBillInfo {
    TBillWindowInfo Window;
    // The header's warehouse boxes in order; the first is where goods are added and priced.
    QStringList HouseLabels;
    QStringList EditableFields;
    QStringList FooterSums;
    int PrintGroup = 0;
};

class TStockBillFrm : public TBillFrm {
    Q_OBJECT
public:
    TqdDateTimePicker* DateEdit() const { return m_date; }
    TBillChoice* HouseBox(int i = 0) const { return m_houses.value(i); }
    QLabel* HouseLabel(int i = 0) const { return m_houseLabels.value(i); }
    TBillChoice* HandmanBox() const { return m_handman; }
    QLabel* HandmanLabel() const { return m_handmanLabel; }
    // "合计": the amount sum of the lines.
    TqdEdit* TotalEdit() const { return m_total; }
    TqdEdit* NoteEdit() const { return m_note; }
    // The goods item of the current line (0 without lines).
    int CurrentWareId() const;

protected:
    TStockBillFrm(const TStockBillInfo& info, QWidget* parent);
    // Binds the line set; its goods, key, note and price fields fill a new line.
    void SetStockLines(TDataSet* lines, const TLineWareFields* ware, TField* dlId, TField* note, TField* price);
    void SyncTotal();
    void PrintWith(TDataSet* header, TDataSet* condition);

    // A new line: the goods fields, an empty note and the goods item's current unit cost in the
    // first warehouse of the header.
    void FillWareLine(const RWare& ware) override;
    bool HouseChosen() const override;
    void FocusHouse() override;
    // Only the maker may change a bill; a transfer needs two different warehouses; then the
    // line checks.
    QString LineErrors() override;

    TStockBillInfo m_stock;

private:
    TqdDateTimePicker* m_date;
    QList<TBillChoice*> m_houses;
    QList<QLabel*> m_houseLabels;
    TBillChoice* m_handman;
    QLabel* m_handmanLabel;
    TqdEdit* m_total;
    TqdEdit* m_note;
    const TLineWareFields* m_ware = nullptr;
    TField* m_dlId = nullptr;
    TField* m_dlNote = nullptr;
    TField* m_price = nullptr;
};

// Bill, Store (TMoveBill, TRegulateBill), LineSet and ListSet (with Condition()->BillIdFld).
template <class Bill, class Store, class LineSet, class ListSet>
class TStockBillFrmOf : public TStockBillFrm {
public:
    TBillKeeper<Bill, Store>& Keeper() { return m_keeper; }
    LineSet& Lines_() { return m_lines; }
    // The record the last save attempt built from the controls.
    const Bill& Built() const { return m_built; }

protected:
    TStockBillFrmOf(const TStockBillInfo& info, QWidget* parent) : TStockBillFrm(info, parent), m_lines(this)
    {
        SetKeeper(&m_keeper);
        SetStockLines(m_lines.DataSet(), &m_lines.Ware, m_lines.dlIdFld, m_lines.dlNoteFld, m_lines.PriceFld);
    }

    // The header of a record into the controls, and the controls into a record's header.
    virtual void ShowHead(const Bill& b) = 0;
    virtual void ReadHead(Bill& b) = 0;

    void ShowRecord(const Bill& b)
    {
        ShowHead(b);
        m_lines.SetAsDatas(b.Lines);
        SyncTotal();
    }

    void ShowBill() override { ShowRecord(m_keeper.Current); }

    void ShowNewBill(bool copy) override
    {
        Bill b;
        if (copy) {
            b = m_keeper.Current;
            for (auto& l : b.Lines) {
                l.dlId = 0;
                l.MastId = 0;
            }
        }
        b.Id = 0;
        b.Code.clear();
        b.BizDate = Database().ServerNow().date();
        b.Billman = CurrentOperator().LoginId;
        b.BillTime = Database().ServerNow();
        b.Checkman.clear();
        b.CheckTime = QDateTime();
        ShowRecord(b);
    }

    void BuildBill() override
    {
        Bill b = Mode() == TBillMode::Edit ? m_keeper.Current : Bill();
        if (Mode() == TBillMode::New) {
            b.Billman = CurrentOperator().LoginId;
            b.BillTime = Database().ServerNow();
        }
        b.Lines = m_lines.AsDatas();
        ReadHead(b);
        m_built = std::move(b);
    }

    bool StoreBill(QString& message) override
    {
        Bill b = m_built;
        if (!Store::Save(b, message, [](const Bill& x) { return CheckStock(x); }))
            return false;
        m_keeper.Current = std::move(b);
        return true;
    }

    void PrintBill() override
    {
        ListSet list;
        list.Condition()->BillIdFld->SetValue(m_keeper.Current.Id);
        list.OpenWhere();
        PrintWith(list.DataSet(), list.Condition()->DataSet());
    }

    TBillKeeper<Bill, Store> m_keeper;
    LineSet m_lines;
    Bill m_built;
};
