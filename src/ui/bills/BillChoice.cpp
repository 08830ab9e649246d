/*
 * Implements the bill record drop-down on top of TqdRecordCombo. Refill and ChooseById work
 * through the inherited list of choices and the inner combo.
 */
#include "ui/bills/BillChoice.h"

#include "ui/core/QdControls.h"

#include <QToolButton>

TBillChoice::TBillChoice(TChoiceKind kind, bool withPicker, QWidget* parent) : TqdRecordCombo(kind, parent)
{
    if (!withPicker)
        PickButton()->setVisible(false);
}

void TBillChoice::Refill()
{
    // SelectById is used instead of ChooseById, so a refill fires no Changed. If the kept Id is no
    // longer among the rows, nothing is selected.
    const int keep = SelectedId();
    Fill();
    SelectById(keep);
}

bool TBillChoice::ChooseById(int id)
{
    // Linear search; if no choice has the Id, index is -1 and setting it clears the selection.
    const int index = [&] {
        for (int i = 0; i < Choices().Count(); ++i)
            if (Choices().Item(i).Id == id)
                return i;
        return -1;
    }();
    Combo()->setCurrentIndex(index);
    return index >= 0;
}
