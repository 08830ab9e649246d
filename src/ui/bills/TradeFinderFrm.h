#pragma once
// The pieces the purchase and sales query windows share: what tells the two sides apart in a
// window (TTradeWinSide), the condition boxes that fill a TTradeCondition, and the bill finder
// ("采购查找" / "销售查找") behind "查找", "上一单" and "下一单" of the two bill windows.
#include "masterdata/PickControls.h"
#include "ui/bills/BillFinder.h"
#include "ui/core/Forms.h"

#include <QMap>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariant>
#include <functional>

class QGridLayout;
class QPushButton;
class TDataSet;
class TField;
class TQuerySet;
class TTradeCondition;
class TqdDateTimePicker;
class TqdDBGrid;
class TqdEdit;
class TqdRecordCombo;
class TqdRecordEdit;

// What a query window needs to know of its side.
struct TTradeWinSide {
    int BillKind = 0;          // BillKind:: code of the bills ("调出单据", the finder)
    THolderKind PartnerKind;   // Supplier / Client
    TChoiceKind TypeKind;      // BuyType / SaleType
    QString PartnerLabel;      // "供货商" / "客户"
    QString ManLabel;          // "采购员" / "业务员"
};

// The condition boxes of a query window.
enum class TCondBox {
    Dates,     // "时间段" [begin] "至" [end]
    BeginDate, // a begin date box of its own ("起始日期")
    EndDate,   // an end date box of its own ("截止日期")
    Partner,   // supplier or client, record edit with picker
    House,
    House2,    // a second warehouse (the receiving one of a transfer)
    Man,       // buyer or salesman
    Type,      // bill type
    District,  // the client's district (sales)
    WareClass, // goods category
    Ware,      // one goods item
    WareCode,  // part of the goods code
    WareLookId,
    WareName,
    BillCode,
    Note,
};

// One box and its label (an empty label takes the usual one).
struct TCondBoxDef {
    TCondBox Kind;
    QString Label;
};

// Builds the boxes into a grid of label and box pairs and moves their values into a condition.
// The column beside a report's conditions: the run button, "重置" and "功能 ▼", top-aligned.
QVBoxLayout* ConditionButtons(QWidget* owner, const QString& runCaption, QPushButton*& run, QPushButton*& reset, QPushButton*& menu);

class TTradeConditionBoxes : public QObject {
    Q_OBJECT
public:
    TTradeConditionBoxes(const TTradeWinSide& side, QWidget* parent);

    // Lays the boxes out, `columns` pairs a row, and fills the drop-downs.
    void Build(QGridLayout* grid, const QList<TCondBoxDef>& boxes, int columns);
    // Refills the drop-downs (keeping nothing) and empties every box, dates too.
    void Reset();
    // Clears the condition and sets the fields of the boxes that hold something.
    void Fill(TTradeCondition& condition) const;
    // Shows a condition's values in the boxes (a reports window opened on a given condition).
    void Show(const TTradeCondition& condition);

    bool Has(TCondBox kind) const { return m_widgets.contains(kind); }
    TqdDateTimePicker* BeginDate() const { return m_begin; }
    TqdDateTimePicker* EndDate() const { return m_end; }
    TqdRecordEdit* RecordEdit(TCondBox kind) const; // Partner, District, WareClass, Ware
    TqdRecordCombo* Combo(TCondBox kind) const;     // House, Man, Type
    TqdEdit* TextBox(TCondBox kind) const;          // WareCode ... Note
    // Sets a record box as the picker would (tests, drill-downs).
    void SetRecord(TCondBox kind, const QVariantMap& values);

private:
    QWidget* Make(TCondBox kind);
    QString DefaultLabel(TCondBox kind) const;
    TTradeWinSide m_side;
    QWidget* m_parent;
    QMap<TCondBox, QWidget*> m_widgets;
    TqdDateTimePicker* m_begin = nullptr;
    TqdDateTimePicker* m_end = nullptr;
};

// Query sets give every column room for 75 characters; the query windows start their columns
// at widths that fit the usual contents (a saved layout still decides).
void TidyColumnWidths(TDataSet* ds);

// The bill list a finder shows: the side's list set, its condition and Id field. Bills whose
// condition is no TTradeCondition name their own boxes and how the boxes fill the condition.
struct TFinderList {
    TQuerySet* Set = nullptr;
    TTradeCondition* Condition = nullptr;
    TField* IdField = nullptr;
    std::function<int()> Open;
    QList<TCondBoxDef> Boxes; // empty: the purchase and sales finder's boxes
    std::function<void(const TTradeConditionBoxes& boxes)> Fill;
};

class TTradeFinderFrm;
// How a finder runs modally; tests replace it to play the operator on the shown dialog.
std::function<bool(TTradeFinderFrm&)>& TradeFinderRunner();

// "采购查找" / "销售查找": the condition boxes over the bill list; "查询" runs it, "重置" empties
// the boxes, "打开" (or a double click) hands the current bill to the bill window.
class TTradeFinderFrm : public TADlgFrm, public IBillFinder {
    Q_OBJECT
public:
    // The finder takes over list.Set (made with this as its owner by the caller's factory).
    TTradeFinderFrm(const QString& name, const QString& caption, const TTradeWinSide& side, int gridNo,
                    std::function<TFinderList(QObject* owner)> makeList, QWidget* parent);

    // IBillFinder
    bool Execute() override;
    int OpenedId() const override { return m_opened; }
    QVector<int> ResultIds() const override;

    // "查询": fills the condition from the boxes and runs the list; returns the row count.
    int Search();
    // "重置".
    void ResetBoxes();
    // The bill of the current row; 0 when the list is empty.
    int CurrentId() const;

    TTradeConditionBoxes* Boxes() const { return m_boxes; }
    TqdDBGrid* Grid() const { return m_grid; }
    TDataSet* List() const;
    TQuerySet* ListSet() const { return m_list.Set; }
    TTradeCondition* Condition() const { return m_list.Condition; }
    QPushButton* SearchButton() const { return m_search; }
    QPushButton* ResetButton() const { return m_reset; }

protected:
    bool OnOk() override;

private:
    TFinderList m_list;
    TTradeConditionBoxes* m_boxes;
    TqdDBGrid* m_grid;
    QPushButton* m_search;
    QPushButton* m_reset;
    int m_opened = 0;
};
