/*
 * Implements the two pick controls of the bill headers: a record drop-down wrapping a
 * TRecordChoices and a read-only record box wrapping a TRecordHolder, each with a "..." button.
 * The drop-down copies the choices object into its QComboBox. While items are copied, m_syncing
 * stops the combo's own index signal from writing back. m_quiet stops ChoicesChanged from
 * reporting changes the program made, so OnChanged and Changed follow the operator's changes. The
 * record box shows the holder's text and forwards the holder's change callbacks. Picked rows
 * arrive through RunPicker, or through the category and district pickers, whose runners can be
 * replaced.
 */
#include "PickWidgets.h"

#include "PartnerEditors.h"
#include "PickerFrm.h"
#include "WareEditorFrm.h"

#include "core/ErrorDisplay.h"
#include "core/QdControls.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QSignalBlocker>
#include <QToolButton>

namespace {

// The small "..." button beside a box: as high as the box, never in the tab order (Enter
// and Tab move on to the next field, not onto the button).
QToolButton* MakeDotsButton(QWidget* parent, QWidget* box)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QStringLiteral("PickButton"));
    b->setText(QStringLiteral("..."));
    b->setToolTip(QStringLiteral("选择"));
    b->setFocusPolicy(Qt::NoFocus);
    b->setFixedWidth(26);
    b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    // The button is at least as tall as the box's preferred height, so the two line up in the row.
    b->setMinimumHeight(box->sizeHint().height());
    return b;
}

QHBoxLayout* MakeRow(QWidget* owner)
{
    auto* row = new QHBoxLayout(owner);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    return row;
}

// Sets a flag for the length of a scope.
class TFlagScope {
public:
    // The old value is kept rather than forced back to false, so nested scopes restore correctly:
    // if m_quiet is already true when an inner scope opens, it is still true when that scope ends.
    explicit TFlagScope(bool& flag) : m_flag(flag), m_old(flag) { m_flag = true; }
    ~TFlagScope() { m_flag = m_old; }

private:
    bool& m_flag;
    bool m_old;
};

} // namespace

// ---------------------------------------------------------------- record drop-down

TqdRecordCombo::TqdRecordCombo(TChoiceKind kind, QWidget* parent) : QWidget(parent), m_choices(kind)
{
    auto* row = MakeRow(this);
    m_combo = new TqdComboBox(this);
    m_combo->setObjectName(QStringLiteral("RecordCombo"));
    m_combo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_combo->setMinimumContentsLength(8);
    m_combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    row->addWidget(m_combo, 1);
    m_button = MakeDotsButton(this, m_combo);
    row->addWidget(m_button);
    // Kinds without a picker keep the button, but it stays hidden.
    m_button->setVisible(m_choices.HasPicker());
    // Focusing the widget, from a form's tab order for instance, puts the focus in the combo.
    setFocusProxy(m_combo);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    // Every change of the choices object, whether the program or the operator made it, arrives
    // here; m_quiet decides whether it is reported.
    m_choices.OnChanged = [this] { ChoicesChanged(); };
    connect(m_combo, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Without this check, clear() in SyncItems would emit index -1 and drop the choices'
        // selection while the items are being rebuilt.
        if (!m_syncing)
            m_choices.SetCurrentIndex(index); // the operator's choice (or Delete: none)
    });
    connect(m_button, &QToolButton::clicked, this, [this] { RunGuarded([this] { PickMore(); }); });
}

void TqdRecordCombo::ChoicesChanged()
{
    // The box is brought in line before the quiet check, so a change the program made is still
    // shown.
    SyncIndex();
    if (m_quiet)
        return;
    if (OnChanged)
        OnChanged();
    Q_EMIT Changed();
}

void TqdRecordCombo::SyncItems()
{
    TFlagScope syncing(m_syncing);
    m_combo->clear();
    for (int i = 0; i < m_choices.Count(); ++i)
        m_combo->addItem(m_choices.Item(i).Name, m_choices.Item(i).Id);
    m_combo->setCurrentIndex(m_choices.CurrentIndex());
}

void TqdRecordCombo::SyncIndex()
{
    // A different count means items were added or removed, for example a picked row the drop-down
    // lacked, so the whole list is rebuilt instead of just moving the index.
    if (m_combo->count() != m_choices.Count()) {
        SyncItems();
        return;
    }
    TFlagScope syncing(m_syncing);
    // A picked row may come with a fresher name.
    const int current = m_choices.CurrentIndex();
    // Only a real selection (index 0 or above) has a text to refresh; -1 skips straight to
    // clearing the current index.
    if (current >= 0 && m_combo->itemText(current) != m_choices.Item(current).Name)
        m_combo->setItemText(current, m_choices.Item(current).Name);
    m_combo->setCurrentIndex(current);
}

void TqdRecordCombo::Fill(bool withAll)
{
    // Filling is a change the program makes, so the quiet scope keeps OnChanged and Changed
    // silent.
    TFlagScope quiet(m_quiet);
    m_choices.Fill(withAll);
    SyncItems();
}

void TqdRecordCombo::Clear()
{
    TFlagScope quiet(m_quiet);
    m_choices.Clear();
    SyncItems();
}

bool TqdRecordCombo::SelectById(int id)
{
    TFlagScope quiet(m_quiet);
    const bool found = m_choices.SelectById(id);
    SyncIndex();
    return found;
}

void TqdRecordCombo::SelectId(const QVariant& id)
{
    // A null QVariant and an invalid one both mean no selection.
    if (id.isNull() || !id.isValid()) {
        TFlagScope quiet(m_quiet);
        m_choices.SetCurrentIndex(-1);
        SyncIndex();
        return;
    }
    SelectById(id.toInt());
}

bool TqdRecordCombo::PickMore()
{
    if (m_readOnly)
        return false;
    // Each "..." builds a fresh list object; kinds without one return null, and the pick ends with
    // false.
    std::unique_ptr<TInfoList> list = CreateChoiceList(Kind());
    if (!list)
        return false;
    // The selected Id is located in the picker. The callback hands the row to the choices object
    // outside any quiet scope, so the operator's pick is reported. SyncItems then rebuilds the
    // box, and returning true closes the picker.
    return RunPicker(*list, SelectedId(), [this](const QVariantMap& values) {
        m_choices.TakePicked(values); // fires the change when the selection moved
        SyncItems();
        return true;
    }, window());
}

void TqdRecordCombo::SetReadOnly(bool on)
{
    m_readOnly = on;
    // Both the combo and the button are disabled, so neither the list nor the picker takes input.
    m_combo->setEnabled(!on);
    m_button->setEnabled(!on);
}

// ---------------------------------------------------------------- record edit

std::function<bool(TWarecataPickFrm& picker)>& CataPickerRunner()
{
    // One static function object is shared by every record box; tests assign to the returned
    // reference to drive the picker without showing it.
    static std::function<bool(TWarecataPickFrm&)> runner = [](TWarecataPickFrm& picker) { return picker.Execute(); };
    return runner;
}

TqdRecordEdit::TqdRecordEdit(THolderKind kind, QWidget* parent) : QWidget(parent), m_holder(kind)
{
    auto* row = MakeRow(this);
    m_edit = new TqdEdit(this);
    m_edit->setObjectName(QStringLiteral("RecordEdit"));
    m_edit->setReadOnly(true);
    // The box is read-only, so keys reach the control only through this filter: F4, Alt+Down and
    // Delete.
    m_edit->installEventFilter(this);
    row->addWidget(m_edit, 1);
    m_button = MakeDotsButton(this, m_edit);
    row->addWidget(m_button);
    setFocusProxy(m_edit);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    // The holder's change callback shows the new text before passing the change on, so listeners
    // read the updated box.
    m_holder.OnChanged = [this] {
        ShowText();
        if (OnChanged)
            OnChanged();
        Q_EMIT Changed();
    };
    m_holder.OnWarePicked = [this](const RWare& w) {
        if (OnWarePicked)
            OnWarePicked(w);
    };
    connect(m_button, &QToolButton::clicked, this, [this] { RunGuarded([this] { PickMore(); }); });
}

void TqdRecordEdit::ShowText()
{
    m_edit->setText(m_holder.Text());
    // The cursor goes to the start, so a long name shows its beginning rather than its end.
    m_edit->setCursorPosition(0);
}

void TqdRecordEdit::SetValues(const QVariantMap& values)
{
    m_holder.SetValues(values);
    // The text is shown here directly, since this path is meant to fire no event.
    ShowText();
}

void TqdRecordEdit::Clear()
{
    m_holder.Clear();
    ShowText();
}

void TqdRecordEdit::Take(const QVariantMap& values)
{
    m_holder.TakePicked(values); // suppliers, clients, employees and goods fire OnChanged
    ShowText();
}

bool TqdRecordEdit::PickMore()
{
    if (m_readOnly)
        return false;
    switch (Kind()) {
    // A null held Id is passed as 0, so the category picker starts with nothing selected. A chosen
    // category with Id 0 or below is not taken.
    case THolderKind::WareCata: {
        const QVariant held = m_holder.Id();
        TWarecataPickFrm picker(held.isNull() ? 0 : held.toInt(), window());
        if (!CataPickerRunner()(picker))
            return false;
        const RWareCata cata = picker.Selected();
        if (cata.Id <= 0)
            return false;
        Take(cata.Values());
        return true;
    }
    case THolderKind::District: {
        // The district picker's result is not used; taken records whether its callback actually
        // received a district.
        bool taken = false;
        TDistPickerFrm picker(m_holder.HeldCode(), [this, &taken](const RDistrict& d) {
            Take(d.Values());
            taken = true;
            return true;
        }, window());
        DistPickerRunner()(picker);
        return taken;
    }
    default:
        break;
    }
    std::unique_ptr<TInfoList> list = m_holder.CreatePickList();
    if (!list)
        return false;
    // Only kinds whose holder locates the held row pass its Id; otherwise an invalid QVariant is
    // passed and no row is located.
    const QVariant locate = m_holder.LocatesHeld() ? m_holder.Id() : QVariant();
    return RunPicker(*list, locate, [this](const QVariantMap& values) {
        Take(values);
        return true;
    }, window());
}

void TqdRecordEdit::SetReadOnly(bool on)
{
    m_readOnly = on;
    m_button->setEnabled(!on);
}

bool TqdRecordEdit::eventFilter(QObject* o, QEvent* e)
{
    // A read-only box lets every key through unhandled.
    if (o == m_edit && e->type() == QEvent::KeyPress && !m_readOnly) {
        auto* k = static_cast<QKeyEvent*>(e);
        // F4 (or Alt+Down) opens the picker as it opens a drop-down list.
        if (k->key() == Qt::Key_F4 || (k->key() == Qt::Key_Down && (k->modifiers() & Qt::AltModifier))) {
            RunGuarded([this] { PickMore(); });
            return true;
        }
        // Delete empties an optional box.
        if (k->key() == Qt::Key_Delete && !m_holder.IsEmpty()) {
            Clear();
            if (OnChanged)
                OnChanged();
            Q_EMIT Changed();
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
}
