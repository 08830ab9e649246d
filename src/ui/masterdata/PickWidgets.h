#pragma once
// The pick controls of every bill header and query window:
//  - TqdRecordCombo: a drop-down of records (warehouses, employees, suppliers, clients, bill
//    types, accounts, ...) with a "..." button beside it that opens the generic picker;
//  - TqdRecordEdit: a read-only box holding one record (supplier, client, employee, goods item,
//    category or district) with a "..." button opening the matching picker.
// Both are one compact row; put them into a form like any input. OnChanged (and the Changed
// signal) fire only for the operator's own changes, so loading a bill into them does not turn
// the bill to 修改.
#include "masterdata/PickControls.h"

#include <QWidget>
#include <functional>

class QToolButton;
class TADlgFrm;
class TDistPickerFrm;
class TWarecataPickFrm;
class TqdComboBox;
class TqdEdit;

class TqdRecordCombo : public QWidget {
    Q_OBJECT
public:
    explicit TqdRecordCombo(TChoiceKind kind, QWidget* parent = nullptr);

    TChoiceKind Kind() const { return m_choices.Kind(); }
    TRecordChoices& Choices() { return m_choices; }
    TqdComboBox* Combo() const { return m_combo; }
    // Hidden for kinds without a list object (bill types, commission formulas).
    QToolButton* PickButton() const { return m_button; }

    // Reads the rows of the kind; withAll adds "(全部)" (Id -1, warehouses) and selects the first
    // item, otherwise nothing is selected.
    void Fill(bool withAll = false);
    // Releases the items.
    void Clear();
    int Count() const { return m_choices.Count(); }
    // No selection when absent (false).
    bool SelectById(int id);
    // Selects by a nullable Id (null: no selection).
    void SelectId(const QVariant& id);
    // The selected item; Id -1 when nothing is selected.
    TPickItem Selected() const { return m_choices.Selected(); }
    template <class R>
    R SelectedRecord() const
    {
        return m_choices.Selected().Record<R>();
    }
    // Null when nothing is selected.
    QVariant SelectedId() const { return m_choices.SelectedId(); }
    QString SelectedName() const { return m_choices.Selected().Name; }

    // "...": the generic picker over a fresh list of the kind with the selected row located;
    // the row taken is selected (added first when the drop-down lacks it). True when taken.
    bool PickMore();
    // Browsing a stored bill: the box and the button take no input.
    void SetReadOnly(bool on);
    bool IsReadOnly() const { return m_readOnly; }

    std::function<void()> OnChanged;

Q_SIGNALS:
    void Changed();

private:
    // Copies the items and selection into the box without firing anything.
    void SyncItems();
    void SyncIndex();
    void ChoicesChanged();

    TRecordChoices m_choices;
    TqdComboBox* m_combo;
    QToolButton* m_button;
    bool m_syncing = false;
    bool m_quiet = false; // inside a change the program made
    bool m_readOnly = false;
};

class TqdRecordEdit : public QWidget {
    Q_OBJECT
public:
    explicit TqdRecordEdit(THolderKind kind, QWidget* parent = nullptr);

    THolderKind Kind() const { return m_holder.Kind(); }
    TRecordHolder& Holder() { return m_holder; }
    TqdEdit* Edit() const { return m_edit; }
    QToolButton* PickButton() const { return m_button; }

    bool IsEmpty() const { return m_holder.IsEmpty(); }
    // The record held, or an empty record.
    template <class R>
    R Record() const
    {
        return m_holder.Record<R>();
    }
    const QVariantMap& Values() const { return m_holder.Values(); }
    // Null when empty.
    QVariant Id() const { return m_holder.Id(); }
    QString Text() const { return m_holder.Text(); }

    // Holds and shows a row without any event (a bill being loaded).
    void SetValues(const QVariantMap& values);
    template <class R>
    void SetRecord(const R& record)
    {
        SetValues(record.Values());
    }
    // Releases the record (no event).
    void Clear();

    // "...": the picker of the kind (generic picker, category picker or district picker) on
    // the held row where the kind locates it; true when a row was taken.
    bool PickMore();
    void SetReadOnly(bool on);
    bool IsReadOnly() const { return m_readOnly; }

    // A picked supplier, client, employee or goods item (and Delete clearing the box).
    std::function<void()> OnChanged;
    // A picked goods item, after OnChanged.
    std::function<void(const RWare&)> OnWarePicked;

Q_SIGNALS:
    void Changed();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void ShowText();
    void Take(const QVariantMap& values);

    TRecordHolder m_holder;
    TqdEdit* m_edit;
    QToolButton* m_button;
    bool m_readOnly = false;
};

// How the record edit box runs the category picker: modally by default; tests replace it.
std::function<bool(TWarecataPickFrm& picker)>& CataPickerRunner();
