/*
 * Input widgets that read and write typed values through their text and recolour themselves while
 * they hold the focus. TqdEdit filters keys by EditType through Accepts and converts its text with
 * the file-local Shortest and ParseDateTime helpers, throwing EqdError when the text does not
 * convert. TqdComboBox, TqdDateTimePicker and TqdMemo reuse Paint for their focus colours. The
 * edit and the combo box pass Enter to FocusNextField when TabOnEnter is set, and the picker
 * always does; the picker works through an event filter on its inner QDateTimeEdit, because the
 * key reaches that child and not the picker.
 */
#include "QdControls.h"

#include "Forms.h"
#include "data/Errors.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>

// Splits a 0x00BBGGRR number so that the low byte is red: 0x0000FF gives red 255, green 0, blue 0,
// and 0xFF0000 gives blue 255.
QColor ColorFromNumber(int bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

namespace {
// Sets only the Base role, the background of text input areas, so every other palette role keeps
// its value.
void Paint(QWidget* w, int bgr)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::Base, ColorFromNumber(bgr));
    w->setPalette(pal);
}

bool IsEnter(const QKeyEvent* k) { return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter; }

// Writes v with up to 15 significant digits. When that form uses an exponent, it switches to ten
// fixed decimals and then drops trailing zeros and a bare point. So 1e-7 becomes "0.0000001000"
// and then "0.0000001", and a value below 5e-11 rounds to "0.0000000000" and ends as "0".
QString Shortest(double v)
{
    QString s = QString::number(v, 'g', 15);
    if (s.contains(u'e') || s.contains(u'E')) {
        s = QString::number(v, 'f', 10);
        while (s.endsWith(u'0'))
            s.chop(1);
        if (s.endsWith(u'.'))
            s.chop(1);
    }
    return s;
}

// Tries the date-and-time formats first, then the date-only ones, and returns the first that
// parses; a date alone gets midnight. *ok is written on every path, so callers need not set it
// first.
QDateTime ParseDateTime(const QString& text, bool* ok)
{
    const QString t = text.trimmed();
    for (const char* f : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd H:mm:ss", "yyyy-MM-dd HH:mm", "yyyy-M-d H:mm:ss", "yyyy-M-d H:mm"}) {
        const QDateTime dt = QDateTime::fromString(t, QString::fromLatin1(f));
        if (dt.isValid()) {
            *ok = true;
            return dt;
        }
    }
    for (const char* f : {"yyyy-MM-dd", "yyyy-M-d", "yyyy/M/d", "yyyyMMdd"}) {
        const QDate d = QDate::fromString(t, QString::fromLatin1(f));
        if (d.isValid()) {
            *ok = true;
            return QDateTime(d, QTime(0, 0));
        }
    }
    *ok = false;
    return {};
}
} // namespace

// ---------------------------------------------------------------- TqdEdit

TqdEdit::TqdEdit(QWidget* parent) : QLineEdit(parent) { setProperty("qdOwnEnter", true); }

double TqdEdit::AsDouble() const
{
    const QString t = text().trimmed();
    if (t.isEmpty())
        return 0;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok)
        throw EqdError(QStringLiteral("\"%1\" 不是有效的数字.").arg(text()));
    return v;
}

// Zero becomes an empty box, matching AsDouble's reading of an empty box as 0, so zero survives a
// round trip through the box.
void TqdEdit::SetAsDouble(double v) { setText(v == 0 ? QString() : Shortest(v)); }

// Same trimming and message rule as AsDouble; text outside the int range also fails toInt and
// throws.
int TqdEdit::AsInteger() const
{
    const QString t = text().trimmed();
    if (t.isEmpty())
        return 0;
    bool ok = false;
    const int v = t.toInt(&ok);
    if (!ok)
        throw EqdError(QStringLiteral("\"%1\" 不是有效的整数.").arg(text()));
    return v;
}

void TqdEdit::SetAsInteger(int v) { setText(v == 0 ? QString() : QString::number(v)); }

QDate TqdEdit::AsDate() const { return AsDateTime().date(); }

// Empty text gives an invalid QDateTime instead of throwing, and AsDate then yields an invalid
// QDate.
QDateTime TqdEdit::AsDateTime() const
{
    if (text().trimmed().isEmpty())
        return {};
    bool ok = false;
    const QDateTime dt = ParseDateTime(text(), &ok);
    if (!ok)
        throw EqdError(QStringLiteral("\"%1\" 不是有效的日期.").arg(text()));
    return dt;
}

// The written form is one that ParseDateTime accepts, so SetAsDate followed by AsDate returns the
// same day.
void TqdEdit::SetAsDate(const QDate& d) { setText(d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QString()); }

void TqdEdit::SetAsDateTime(const QDateTime& d)
{
    // Milliseconds are dropped by this format, so reading the box back loses them.
    setText(d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString());
}

// May throw EqdError from AsDouble or AsInteger; etFree returns the raw, untrimmed text.
QVariant TqdEdit::AsVariant() const
{
    if (text().trimmed().isEmpty())
        return {};
    switch (EditType) {
    case TEditType::etNumber:
        return AsDouble();
    case TEditType::etInteger:
        return AsInteger();
    default:
        return text();
    }
}

// Only a Double goes through SetAsDouble, so a double 0 clears the box while an integer 0 is
// written as "0" by toString.
void TqdEdit::SetAsVariant(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        clear();
    else if (v.typeId() == QMetaType::Double)
        SetAsDouble(v.toDouble());
    else
        setText(v.toString());
}

// Judges one character against the text it would be appended to. For etNumber, '.' is refused on
// empty text and on "3.1", and '0' is refused after a leading "0" unless a point is present, so
// "00" cannot be typed but "0.0" can. Signs and exponents fail isDigit in both numeric types.
bool TqdEdit::Accepts(TEditType type, const QString& text, QChar ch)
{
    switch (type) {
    case TEditType::etFree:
        return true;
    case TEditType::etInteger:
        return ch.isDigit();
    case TEditType::etNumber:
        if (ch == u'.')
            return !text.isEmpty() && !text.contains(u'.');
        if (ch == u'0')
            return text.contains(u'.') || !text.startsWith(u'0');
        return ch.isDigit();
    }
    return true;
}

void TqdEdit::focusInEvent(QFocusEvent* e)
{
    // With ParentColor set the palette is left alone; otherwise a read-only box gets
    // ColorOnReadOnly and an editable one gets ColorOnEnter.
    if (!ParentColor) {
        // Focus can arrive twice (window activation); keep the colour from before the first.
        if (!m_hasSaved)
            m_saved = palette();
        m_hasSaved = true;
        Paint(this, isReadOnly() ? ColorOnReadOnly : ColorOnEnter);
    }
    QLineEdit::focusInEvent(e);
}

void TqdEdit::focusOutEvent(QFocusEvent* e)
{
    // Restores the palette saved at the first focus-in and clears the flag, so the next focus-in
    // saves again; with ParentColor nothing was saved, so nothing is restored.
    if (m_hasSaved) {
        setPalette(m_saved);
        m_hasSaved = false;
    }
    QLineEdit::focusOutEvent(e);
}

void TqdEdit::keyPressEvent(QKeyEvent* e)
{
    // When TabOnEnter is set, Enter never reaches QLineEdit, so returnPressed is not emitted;
    // Shift+Enter passes true to FocusNextField.
    if (IsEnter(e) && TabOnEnter) {
        FocusNextField(this, e->modifiers() & Qt::ShiftModifier);
        return;
    }
    const QString t = e->text();
    // Only single printable characters typed without Ctrl are filtered, so Ctrl shortcuts such as
    // paste pass, and pasted text is not checked by Accepts.
    if (EditType != TEditType::etFree && t.size() == 1 && t[0].isPrint() && !(e->modifiers() & Qt::ControlModifier)) {
        // The whole text decides, as typed keys are appended.
        QString current = text();
        // Removing the selection first models a replacement: with "12.5" fully selected, typing
        // '.' is judged against empty text and refused.
        if (hasSelectedText())
            current.remove(selectionStart(), selectedText().size());
        if (!Accepts(EditType, current, t[0]))
            return;
    }
    QLineEdit::keyPressEvent(e);
}

// ---------------------------------------------------------------- TqdComboBox

TqdComboBox::TqdComboBox(QWidget* parent) : QComboBox(parent)
{
    setProperty("qdOwnEnter", true);
    // NoInsert stops text typed into an editable box from being added as a new item.
    setInsertPolicy(QComboBox::NoInsert);
}

void TqdComboBox::focusInEvent(QFocusEvent* e)
{
    // Unlike TqdEdit, the combo box keeps no saved palette, and focus-out always paints it white.
    Paint(this, kColorOnEnter);
    QComboBox::focusInEvent(e);
}

void TqdComboBox::focusOutEvent(QFocusEvent* e)
{
    Paint(this, kColorWhite);
    QComboBox::focusOutEvent(e);
}

void TqdComboBox::keyPressEvent(QKeyEvent* e)
{
    if (IsEnter(e) && TabOnEnter) {
        FocusNextField(this, e->modifiers() & Qt::ShiftModifier);
        return;
    }
    // In a non-editable box, Delete clears the selection to index -1 so no item is shown; in an
    // editable box, Delete goes to the line edit as usual.
    if (e->key() == Qt::Key_Delete && !isEditable()) {
        setCurrentIndex(-1); // fires the change signals
        return;
    }
    QComboBox::keyPressEvent(e);
}

// ---------------------------------------------------------------- TqdDateTimePicker

TqdDateTimePicker::TqdDateTimePicker(QWidget* parent, bool showCheckBox, bool withTime) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    // When the tick box is shown, it starts unticked and the editor disabled, so the picker reads
    // null until the box is ticked or a valid value is set. Toggling the box emits Changed, as
    // does each change in the editor.
    if (showCheckBox) {
        m_check = new QCheckBox(this);
        row->addWidget(m_check);
        connect(m_check, &QCheckBox::toggled, this, [this](bool on) {
            m_edit->setEnabled(on);
            Q_EMIT Changed();
        });
    }
    m_edit = new QDateTimeEdit(QDateTime::currentDateTime(), this);
    m_edit->setDisplayFormat(withTime ? QStringLiteral("yyyy-MM-dd HH:mm:ss") : QStringLiteral("yyyy-MM-dd"));
    m_edit->setCalendarPopup(true);
    // The filter lets eventFilter see the editor's focus and key events, which never reach the
    // picker itself.
    m_edit->installEventFilter(this);
    row->addWidget(m_edit, 1);
    // Giving the picker the focus passes it on to the editor.
    setFocusProxy(m_edit);
    connect(m_edit, &QDateTimeEdit::dateTimeChanged, this, &TqdDateTimePicker::Changed);
    if (m_check)
        m_edit->setEnabled(false);
}

// Without a tick box, the value always counts as present.
bool TqdDateTimePicker::Checked() const { return !m_check || m_check->isChecked(); }

void TqdDateTimePicker::SetChecked(bool on)
{
    if (m_check)
        m_check->setChecked(on);
}

QDate TqdDateTimePicker::AsDate() const { return Checked() ? m_edit->date() : QDate(); }

QDateTime TqdDateTimePicker::AsDateTime() const { return Checked() ? m_edit->dateTime() : QDateTime(); }

QTime TqdDateTimePicker::AsTime() const { return Checked() ? m_edit->time() : QTime(); }

void TqdDateTimePicker::SetAsDate(const QDate& d) { SetAsDateTime(d.isValid() ? QDateTime(d, QTime(0, 0)) : QDateTime()); }

// The invalid branch still moves the editor to the current time, so ticking the box later shows
// now, not the old value. Either branch can emit Changed twice, once from the editor and once from
// the tick box.
void TqdDateTimePicker::SetAsDateTime(const QDateTime& dt)
{
    if (!dt.isValid()) {
        m_edit->setDateTime(QDateTime::currentDateTime());
        SetChecked(false);
        return;
    }
    m_edit->setDateTime(dt);
    SetChecked(true);
}

// Moves only the date, keeping the time of day, and unticks the box, so with a tick box AsDate
// reads null until the box is ticked.
void TqdDateTimePicker::SetToday()
{
    m_edit->setDate(QDate::currentDate());
    SetChecked(false);
}

// Sets day 1 of the current month, keeps the editor's time of day and ticks the box.
void TqdDateTimePicker::SetFirstDayOfMonth()
{
    const QDate t = QDate::currentDate();
    m_edit->setDate(QDate(t.year(), t.month(), 1));
    SetChecked(true);
}

// daysInMonth gives 28 to 31 for the current month, so the built date is always valid, for example
// day 29 in a leap-year February.
void TqdDateTimePicker::SetLastDayOfMonth()
{
    const QDate t = QDate::currentDate();
    m_edit->setDate(QDate(t.year(), t.month(), t.daysInMonth()));
    SetChecked(true);
}

// Here Enter always moves the focus, since there is no TabOnEnter switch, and returning true keeps
// the key from the editor. Focus events fall through to the base filter, so the editor still
// receives them after being repainted.
bool TqdDateTimePicker::eventFilter(QObject* o, QEvent* e)
{
    if (o == m_edit) {
        if (e->type() == QEvent::FocusIn)
            Paint(m_edit, kColorOnEnter);
        else if (e->type() == QEvent::FocusOut)
            Paint(m_edit, kColorWhite);
        else if (e->type() == QEvent::KeyPress && IsEnter(static_cast<QKeyEvent*>(e))) {
            FocusNextField(m_edit, static_cast<QKeyEvent*>(e)->modifiers() & Qt::ShiftModifier);
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
}

// ---------------------------------------------------------------- TqdMemo

TqdMemo::TqdMemo(QWidget* parent) : QPlainTextEdit(parent) {}

// TqdMemo handles no keys, so Enter inserts a line break as in any QPlainTextEdit; only the
// colours change.
void TqdMemo::focusInEvent(QFocusEvent* e)
{
    Paint(this, isReadOnly() ? kColorReadOnly : kColorOnEnter);
    QPlainTextEdit::focusInEvent(e);
}

void TqdMemo::focusOutEvent(QFocusEvent* e)
{
    Paint(this, kColorWhite);
    QPlainTextEdit::focusOutEvent(e);
}
