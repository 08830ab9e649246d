#pragma once
// A record drop-down of a bill header or footer (supplier, client, warehouse, bill type,
// employee, account): the shared TqdRecordCombo read the way bill records keep their keys,
// as plain integers with 0 for none. Loading a bill selects without any event; the
// operator's choices (drop-down, Delete clearing it, "...") fire Changed.
#include "ui/masterdata/PickWidgets.h"

class TBillChoice : public TqdRecordCombo {
    Q_OBJECT
public:
    // withPicker false hides "..." (warehouses, accounts and bill types are short lists).
    TBillChoice(TChoiceKind kind, bool withPicker, QWidget* parent = nullptr);

    // Reads the rows again, keeping the selected Id.
    void Refill();
    // 0 or an absent Id selects nothing. No Changed.
    bool SelectById(int id) { return TqdRecordCombo::SelectById(id > 0 ? id : -1); }
    // The operator's selection by Id (as the drop-down does): fires Changed.
    bool ChooseById(int id);
    // 0 when nothing is selected.
    int SelectedId() const { return qMax(0, Selected().Id); }
    bool HasChoice() const { return SelectedId() != 0; }
    TqdComboBox* Box() const { return Combo(); }
};
