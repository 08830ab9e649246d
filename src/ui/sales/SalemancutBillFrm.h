#pragma once
// "销售提成": the commission bill window. The operator picks the salesman's sales bills that no
// commission bill holds yet ("选择单据"), the window totals their amount, quantity and count,
// and "计提" turns the totals into the commission with the chosen scheme.
#include "sales/SaleQueries.h"
#include "sales/SalemancutBill.h"
#include "ui/bills/BillFrm.h"
#include "ui/reports/ReportPrint.h"

#include <functional>

class QFrame;
class QPushButton;
class QToolButton;
class TBillChoice;
class TDataSet;

class TqdDBGrid;
class TqdDateTimePicker;
class TqdEdit;

// The finder slot of the commission window (the bill kinds of the façade end at 12).
inline constexpr int SalemancutKind = 13;

class TSalemancutBillFrm : public TBillFrm {
    Q_OBJECT
public:
    explicit TSalemancutBillFrm(QWidget* parent = nullptr);
    ~TSalemancutBillFrm() override;

    // "选择单据": the picker panel with the chosen salesman's sales bills in no commission bill.
    void ShowPicker();
    void ClosePicker();
    // "选入": the picker's current bill as a line; a bill already among the lines is not added
    // again, the focus goes to that line's note instead.
    void TakeSale();
    // The picker's rows narrowed to those holding the keyword.
    void FilterPicker(const QString& keyword);
    // "计提": the commission from the three boxes and the scheme; false (box unchanged) when the
    // scheme cannot be worked out.
    bool Calculate();
    // "...": the scheme window; the scheme box is filled again afterwards.
    void EditSchemes();
    // Amount, quantity and count of the lines into the three boxes.
    void SumLines();

    const RSalemancut& Current() const { return m_keeper.Current; }
    TSalemancutdlSet* LineSet() const { return m_lineSet; }
    TqdDateTimePicker* DateBox() const { return m_date; }
    TBillChoice* SalemanBox() const { return m_saleman; }
    TBillChoice* FormulaBox() const { return m_formula; }
    TBillChoice* BizhongBox() const { return m_bizhong; }
    TqdEdit* RateEdit() const { return m_rate; }
    TqdEdit* FundtEdit() const { return m_fundt; }
    TqdEdit* QtytEdit() const { return m_qtyt; }
    TqdEdit* BilltEdit() const { return m_billt; }
    TqdEdit* CutfundEdit() const { return m_cutfund; }
    TqdEdit* NoteEdit() const { return m_note; }
    QPushButton* PickButton() const { return m_pick; }
    QPushButton* CalcButton() const { return m_calc; }
    QFrame* PickerPanel() const { return m_panel; }
    TSaleGathering* PickerRows() const { return m_sales; }
    TqdDBGrid* PickerGrid() const { return m_salesGrid; }
    TqdEdit* PickerKeyword() const { return m_keywordBox; }

protected:
    void ShowBill() override;
    void ShowNewBill(bool copy) override;
    void BuildBill() override;
    bool StoreBill(QString& message) override;
    void PrintBill() override;
    QString LineErrors() override;
    bool CheckInputs() override { return CheckNumbers(); }

private:
    // The three totals and the commission: a text that is no number is refused with a message
    // and the box gets back the value it had.
    struct TNumberBox {
        TqdEdit* Box;
        QString Caption;
        bool Integer;
        QString Good; // the last text that was a number
    };
    bool CheckNumber(TNumberBox& n);
    bool CheckNumbers();
    // After the window filled the boxes itself: what they show is good.
    void KeepNumbers();
    QList<TNumberBox> m_numbers;

    void ShowRate();
    void OpenLineSale();
    bool Editing() const { return Mode() == TBillMode::New || Mode() == TBillMode::Edit; }

    TBillKeeper<RSalemancut, TSalemancutBill> m_keeper;
    RSalemancut m_built;
    TSalemancutdlSet* m_lineSet;
    TqdDateTimePicker* m_date;
    TBillChoice* m_saleman;
    TBillChoice* m_formula;
    TBillChoice* m_bizhong;
    TqdEdit* m_rate;
    TqdEdit* m_fundt;
    TqdEdit* m_qtyt;
    TqdEdit* m_billt;
    TqdEdit* m_cutfund;
    TqdEdit* m_note;
    QPushButton* m_pick;
    QPushButton* m_calc;
    QToolButton* m_schemes;
    QFrame* m_panel;
    TSaleGathering* m_sales;
    TqdDBGrid* m_salesGrid;
    TqdEdit* m_keywordBox;
};

bool OpenSalemancutBillFrm(QWidget* owner, int billId);
