/*
 * Builds the header of a bill window from a list of box descriptions, and provides the helpers
 * that move single values between boxes and records. The constructor places each box with a
 * right-aligned label in a four-column grid, records the first free row, and registers the
 * required boxes in their declared order. MakeBox creates the widget for each type, connects its
 * user-change signal to Touched, registers it with AddInput and indexes it by name. DateBox,
 * Choice, Edit and Combo look boxes up through that index.
 */
#include "ui/bills/SingleBillFrm.h"

#include "ui/bills/BillChoice.h"

#include <QGridLayout>
#include <QLabel>

#include <algorithm>

namespace {
// A required box, with its place in the check order and the label shown with it.
struct TRequiredBox {
    int Order;
    QLabel* Label;
    QWidget* Box;
};
} // namespace

TSingleBillFrm::TSingleBillFrm(const TBillWindowInfo& info, const QList<TBoxLayout>& boxes, QWidget* parent) : TBillFrm(info, parent)
{
    QGridLayout* head = HeaderGrid();
    QList<TRequiredBox> required;
    int row = 0, col = 0;
    // Labels go in columns 0 and 2 and boxes in 1 and 3; a text box starts a fresh row and spans
    // columns 1 to 3. For example, Date, Choice, Money, Text fill row 0 with Date and Choice, put
    // Money at row 1 column 0, move Text to row 2, and leave NextRow at 3.
    for (const TBoxLayout& box : boxes) {
        QWidget* w = MakeBox(box);
        auto* label = new QLabel(box.Caption, this);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setBuddy(w);
        if (box.Type == TBoxType::Text && col > 0) {
            ++row;
            col = 0;
        }
        head->addWidget(label, row, col);
        if (box.Type == TBoxType::Text) {
            head->addWidget(w, row, 1, 1, 3);
            col = 4;
        } else {
            head->addWidget(w, row, col + 1);
            col += 2;
        }
        if (col >= 4) {
            ++row;
            col = 0;
        }
        if (box.Required > 0)
            required.append({box.Required, label, w});
    }
    // A half-filled last row still counts as used, so extras start below it.
    m_nextRow = col > 0 ? row + 1 : row;
    head->setColumnStretch(1, 1);
    head->setColumnStretch(3, 2);
    // The stretch goes to the row below NextRow, so the boxes stay at the top and NextRow is free
    // for a window's own extras.
    head->setRowStretch(m_nextRow + 1, 1);

    // A stable sort keeps boxes with equal Order in description order.
    std::stable_sort(required.begin(), required.end(), [](const TRequiredBox& a, const TRequiredBox& b) { return a.Order < b.Order; });
    for (const TRequiredBox& item : required) {
        QWidget* w = item.Box;
        std::function<bool()> chosen;
        // A choice must hold a selection and a combo a current index; dates, amounts and text
        // always pass the check.
        if (auto* c = qobject_cast<TBillChoice*>(w))
            chosen = [c] { return c->HasChoice(); };
        else if (auto* d = qobject_cast<TqdComboBox*>(w))
            chosen = [d] { return d->currentIndex() >= 0; };
        else
            chosen = [] { return true; };
        AddRequired(item.Label, w, chosen);
    }
    resize(sizeHint());
}

QWidget* TSingleBillFrm::MakeBox(const TBoxLayout& box)
{
    QWidget* w = nullptr;
    switch (box.Type) {
    case TBoxType::Date: {
        auto* d = new TqdDateTimePicker(this);
        connect(d, &TqdDateTimePicker::Changed, this, &TSingleBillFrm::Touched);
        w = d;
        break;
    }
    case TBoxType::Choice: {
        auto* c = new TBillChoice(box.Choice, box.WithPicker, this);
        c->Refill();
        connect(c, &TBillChoice::Changed, this, &TSingleBillFrm::Touched);
        w = c;
        break;
    }
    case TBoxType::Money:
    case TBoxType::Text: {
        auto* e = new TqdEdit(this);
        if (box.Type == TBoxType::Money) {
            e->EditType = TEditType::etNumber;
            e->setAlignment(Qt::AlignRight);
            e->setMinimumWidth(120);
        } else {
            // A note is limited to 50 characters.
            e->setMaxLength(50);
        }
        connect(e, &QLineEdit::textEdited, this, &TSingleBillFrm::Touched);
        w = e;
        break;
    }
    case TBoxType::Direction: {
        auto* c = new TqdComboBox(this);
        c->addItems({QStringLiteral("增加"), QStringLiteral("减少")});
        // activated, like textEdited above, fires only on operator action. Filling the box through
        // setCurrentIndex or setText therefore does not mark the bill as touched.
        connect(c, qOverload<int>(&QComboBox::activated), this, &TSingleBillFrm::Touched);
        w = c;
        break;
    }
    }
    w->setObjectName(box.Name);
    AddInput(w);
    // QHash::insert replaces an entry, so with duplicate names the lookups find the last box.
    m_boxes.insert(box.Name, w);
    return w;
}

TqdDateTimePicker* TSingleBillFrm::DateBox() const
{
    // Returns the first date picker found in the hash; windows with a single date box get that
    // box.
    for (QWidget* w : m_boxes)
        if (auto* d = qobject_cast<TqdDateTimePicker*>(w))
            return d;
    return nullptr;
}

TBillChoice* TSingleBillFrm::Choice(const QString& name) const { return qobject_cast<TBillChoice*>(m_boxes.value(name)); }

TqdEdit* TSingleBillFrm::Edit(const QString& name) const { return qobject_cast<TqdEdit*>(m_boxes.value(name)); }

TqdComboBox* TSingleBillFrm::Combo(const QString& name) const { return qobject_cast<TqdComboBox*>(m_boxes.value(name)); }

// A sign of 1 selects index 0 ("增加") and -1 selects index 1 ("减少"); any other value leaves the
// combo with no selection.
void ShowDirection(TqdComboBox* box, int sign) { box->setCurrentIndex(sign == -1 ? 1 : sign == 1 ? 0 : -1); }

// Any index other than 1, including no selection, reads back as +1.
int TakenDirection(const TqdComboBox* box) { return box->currentIndex() == 1 ? -1 : 1; }

// An invalid date shows today's date.
void ShowDate(TqdDateTimePicker* box, const QDate& day) { box->SetAsDate(day.isValid() ? day : QDate::currentDate()); }

QDate TakenDate(const TqdDateTimePicker* box) { return box->AsDate(); }

void ShowChoice(TBillChoice* box, int id) { box->SelectById(id); }

// The name is written only when a target is given.
int TakenChoice(const TBillChoice* box, QString* name)
{
    if (name)
        *name = box->SelectedName();
    return box->SelectedId();
}
