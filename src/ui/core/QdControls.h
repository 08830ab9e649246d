#pragma once
// The program's input controls, used by every editor and bill window: they change colour
// while they have the focus, move the focus on Enter and read their value with a clear
// message when the text is not a valid number or date.
#include <QColor>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVariant>

class QCheckBox;

// Delphi-style colour numbers of the program (0x00BBGGRR).
QColor ColorFromNumber(int bgr);
inline constexpr int kColorOnEnter = 16776960; // aqua
inline constexpr int kColorReadOnly = 65535;   // yellow
inline constexpr int kColorWhite = 16777215;

enum class TEditType { etFree, etNumber, etInteger };

class TqdEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TqdEdit(QWidget* parent = nullptr);

    int ColorOnEnter = kColorOnEnter;
    int ColorOnReadOnly = kColorReadOnly;
    bool TabOnEnter = true;
    bool ParentColor = false; // follow the parent's colour instead of changing on entering
    TEditType EditType = TEditType::etFree;

    // Empty reads as 0; a non-number throws EqdError "\"%s\" 不是有效的数字.".
    double AsDouble() const;
    // Writing 0 empties the box; other values are written in their shortest form.
    void SetAsDouble(double v);
    int AsInteger() const; // "\"%s\" 不是有效的整数."
    void SetAsInteger(int v);
    // Empty reads as null (invalid date); a non-date throws "\"%s\" 不是有效的日期.".
    QDate AsDate() const;
    QDateTime AsDateTime() const;
    void SetAsDate(const QDate& d);
    void SetAsDateTime(const QDateTime& d);
    // Empty reads as null; otherwise a double (etNumber), an int (etInteger) or the text.
    QVariant AsVariant() const;
    void SetAsVariant(const QVariant& v);

    // Whether a typed character would be accepted given the current text (the key filter).
    static bool Accepts(TEditType type, const QString& text, QChar ch);

protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    QPalette m_saved;
    bool m_hasSaved = false;
};

class TqdComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TqdComboBox(QWidget* parent = nullptr);
    bool TabOnEnter = true;

protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
};

// A date (and time) box with an optional tick box; unticked means "no date".
class TqdDateTimePicker : public QWidget {
    Q_OBJECT
public:
    explicit TqdDateTimePicker(QWidget* parent = nullptr, bool showCheckBox = false, bool withTime = false);

    bool ShowCheckBox() const { return m_check != nullptr; }
    bool Checked() const;
    void SetChecked(bool on);
    // Null (invalid) while the tick box is shown and not ticked.
    QDate AsDate() const;
    QDateTime AsDateTime() const;
    QTime AsTime() const;
    // An invalid value sets the current date and time and unticks the box.
    void SetAsDate(const QDate& d);
    void SetAsDateTime(const QDateTime& dt);
    void SetToday();
    void SetFirstDayOfMonth();
    void SetLastDayOfMonth();
    QDateTimeEdit* Editor() const { return m_edit; }

Q_SIGNALS:
    void Changed();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    QCheckBox* m_check = nullptr;
    QDateTimeEdit* m_edit;
};

class TqdMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TqdMemo(QWidget* parent = nullptr);

protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
};
