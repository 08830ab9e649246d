/*
 * Implements the base windows and the helpers they share: centring a window on the mouse pointer,
 * deriving the help topic from the object name, and moving focus field by field. TaFrm and TWinFrm
 * are modeless and deleted on close, and TWinFrm adds the title band and an Esc filter. TADlgFrm
 * lays out a body above 确定/取消/帮助 and lets OnOk veto acceptance. From its first showing it also
 * installs an application-wide filter, so Enter in line edits and combo boxes moves to the next
 * field. F1 in each window, and the 帮助 button, open HelpTopicOf(this) through ShowHelpTopic.
 */
#include "Forms.h"

#include "QtPrompter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTextEdit>
#include <QVBoxLayout>

void CenterOnMouse(QWidget* w)
{
    const QPoint mouse = QCursor::pos();
    QScreen* screen = QGuiApplication::screenAt(mouse);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    // A visible window's frame size includes its title bar. Before the first show the frame is not
    // known, so the size hint, grown to at least the current size, is used instead.
    const QSize size = w->frameGeometry().size().isValid() && w->isVisible() ? w->frameGeometry().size() : w->sizeHint().expandedTo(w->size());
    int left = mouse.x() - size.width() / 2;
    int top = mouse.y() - size.height() / 2;
    // The lower bound wins when the window is larger than the screen. Example: on a 1920x1080
    // screen, with the mouse at (100, 100) and a 400x300 window, left = 100 - 200 = -100, which is
    // clamped up to 20; top = 100 - 150 = -50, also clamped up to 20. Near the bottom right the
    // limits are 1920 - 400 - 20 = 1500 and 1080 - 300 - 50 = 730.
    left = std::max(area.left() + 20, std::min(left, area.left() + area.width() - size.width() - 20));
    top = std::max(area.top() + 20, std::min(top, area.top() + area.height() - size.height() - 50));
    w->move(left, top);
}

QString HelpTopicOf(const QWidget* w)
{
    const QString name = w->objectName();
    // A name of three characters or fewer comes back whole rather than empty.
    return name.size() > 3 ? name.left(name.size() - 3) : name;
}

TTitleBand::TTitleBand(const QString& title, QWidget* parent) : QWidget(parent), m_label(new QLabel(title, this))
{
    setFixedHeight(50);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    QFont f = m_label->font();
    f.setPointSize(f.pointSize() + 4);
    f.setBold(true);
    m_label->setFont(f);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 0, 16, 0);
    layout->addWidget(m_label);
}

void TTitleBand::SetTitle(const QString& title) { m_label->setText(title); }

namespace {
// Enter moves on in a window, except where Enter has its own meaning (buttons, multi-line text).
bool EnterMovesOn(QWidget* w)
{
    // Item views are matched by class name through inherits(), which also catches every subclass
    // of QAbstractItemView.
    return w && !qobject_cast<QAbstractButton*>(w) && !qobject_cast<QPlainTextEdit*>(w) && !qobject_cast<QTextEdit*>(w) &&
           !w->inherits("QAbstractItemView");
}

bool IsEnter(const QKeyEvent* k) { return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter; }
} // namespace

void FocusNextField(QWidget* from, bool backwards)
{
    QWidget* w = from;
    // Skip what cannot take input: labels and the like never get focus anyway.
    for (int guard = 0; guard < 200; ++guard) {
        w = backwards ? w->previousInFocusChain() : w->nextInFocusChain();
        // Coming back round to from means no other field qualifies, so focus stays where it is.
        if (!w || w == from)
            return;
        // The parts of a compound control (the text box inside an editable drop-down hands its
        // focus back to the drop-down) are not the next field.
        QWidget* taker = w;
        while (taker->focusProxy())
            taker = taker->focusProxy();
        if (taker == from || from->isAncestorOf(taker))
            continue;
        // The test is on w itself, not on the proxy it hands focus to. Qt::TabFocus excludes
        // widgets that take focus only by click or not at all, and widgets of other top-level
        // windows in the chain are skipped.
        if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) && w->window() == from->window()) {
            w->setFocus(backwards ? Qt::BacktabFocusReason : Qt::TabFocusReason);
            return;
        }
    }
}

// ---------------------------------------------------------------- TaFrm

TaFrm::TaFrm(const QString& name, QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(name);
    // Qt deletes the window when it closes, so a raw pointer to it must not be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
}

void TaFrm::ShowWindow()
{
    // The window is centred only the first time, so a window the operator moved keeps its place
    // when shown again.
    if (!m_centred) {
        CenterOnMouse(this);
        m_centred = true;
    }
    show();
    raise();
    activateWindow();
}

void TaFrm::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F1) {
        ShowHelpTopic(HelpTopicOf(this));
        return;
    }
    QWidget::keyPressEvent(e);
}

// ---------------------------------------------------------------- TADlgFrm

TADlgFrm::TADlgFrm(const QString& name, QWidget* parent) : QDialog(parent)
{
    setObjectName(name);
    setWindowTitle(AppTitle());
    // The outer layout has no side margins, so a title band inserted later spans the full width;
    // the body and the button row bring their own 12-pixel margins.
    m_outer = new QVBoxLayout(this);
    m_outer->setContentsMargins(0, 0, 0, 8);
    m_body = new QVBoxLayout;
    m_body->setContentsMargins(12, 12, 12, 4);
    m_outer->addLayout(m_body, 1);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(12, 0, 12, 0);
    buttons->addStretch();
    m_ok = new QPushButton(QStringLiteral("确定(&O)"), this);
    m_cancel = new QPushButton(QStringLiteral("取消"), this);
    m_help = new QPushButton(QStringLiteral("帮助"), this);
    // No button is default or auto-default, so QDialog never turns Enter into a click by itself;
    // keyPressEvent and the event filter decide what Enter does.
    m_ok->setDefault(false);
    m_ok->setAutoDefault(false);
    m_cancel->setAutoDefault(false);
    m_help->setAutoDefault(false);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_help);
    m_outer->addLayout(buttons);
    connect(m_ok, &QPushButton::clicked, this, &TADlgFrm::OkClicked);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_help, &QPushButton::clicked, this, [this] { ShowHelpTopic(HelpTopicOf(this)); });
}

TTitleBand* TADlgFrm::AddTitleBand(const QString& title)
{
    auto* band = new TTitleBand(title, this);
    // Index 0 places the band above both the body and the button row.
    m_outer->insertWidget(0, band);
    return band;
}

bool TADlgFrm::Execute() { return exec() == QDialog::Accepted; }

void TADlgFrm::OkClicked()
{
    if (OnOk())
        accept();
}

void TADlgFrm::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!m_centred) {
        m_centred = true;
        CenterOnMouse(this);
        // Only from the first showing on: filtering from the constructor would hand a derived
        // dialog's filter the events of its own construction, before its members are set.
        qApp->installEventFilter(this);
    }
}

void TADlgFrm::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F1) {
        ShowHelpTopic(HelpTopicOf(this));
        return;
    }
    if (IsEnter(e)) {
        QWidget* f = focusWidget();
        if (f && qobject_cast<QAbstractButton*>(f)) {
            // Enter on a focused button clicks it, as Space would.
            static_cast<QAbstractButton*>(f)->click();
            return;
        }
        if (EnterMovesOn(f)) {
            FocusNextField(f, e->modifiers() & Qt::ShiftModifier);
            return;
        }
    }
    QDialog::keyPressEvent(e); // Esc cancels
}

bool TADlgFrm::eventFilter(QObject* o, QEvent* e)
{
    // Plain line edits and combo boxes swallow Enter before the dialog sees it.
    if (e->type() == QEvent::KeyPress && isVisible()) {
        auto* k = static_cast<QKeyEvent*>(e);
        auto* w = qobject_cast<QWidget*>(o);
        // The filter sees the events of the whole application, so it keeps to line edits and combo
        // boxes inside this dialog. A widget whose qdOwnEnter property is true keeps its Enter,
        // and a hidden dialog takes no part.
        if (IsEnter(k) && w && w->window() == this && (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w)) &&
            !w->property("qdOwnEnter").toBool()) {
            FocusNextField(w, k->modifiers() & Qt::ShiftModifier);
            // Returning true stops the event, so the edit never sees this Enter.
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

// ---------------------------------------------------------------- TAInfoDlgFrm

TAInfoDlgFrm::TAInfoDlgFrm(const QString& name, QWidget* parent) : QDialog(parent)
{
    setObjectName(name);
    setWindowTitle(AppTitle());
    auto* outer = new QVBoxLayout(this);
    m_body = new QVBoxLayout;
    outer->addLayout(m_body, 1);
    auto* row = new QHBoxLayout;
    row->addStretch();
    m_close = new QPushButton(QStringLiteral("关闭"), this);
    row->addWidget(m_close);
    outer->addLayout(row);
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);
}

void TAInfoDlgFrm::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!m_centred) {
        m_centred = true;
        CenterOnMouse(this);
    }
}

void TAInfoDlgFrm::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F1) {
        ShowHelpTopic(HelpTopicOf(this));
        return;
    }
    QDialog::keyPressEvent(e);
}

// ---------------------------------------------------------------- TWinFrm

namespace {
// Esc closes a report window: nothing typed in it is lost. The filter sees the key only after
// the box that had it let it pass (an open drop-down or an edit in progress keeps its Esc).
class TEscCloses : public QObject {
public:
    explicit TEscCloses(QWidget* window) : QObject(window), m_window(window) {}
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (watched == m_window && e->type() == QEvent::KeyPress) {
            const auto* k = static_cast<QKeyEvent*>(e);
            // Esc with any modifier passes on untouched.
            if (k->key() == Qt::Key_Escape && k->modifiers() == Qt::NoModifier) {
                m_window->close();
                return true;
            }
        }
        return false;
    }

private:
    QWidget* m_window;
};
} // namespace

TWinFrm::TWinFrm(const QString& name, const QString& title, QWidget* parent) : TaFrm(name, parent)
{
    setWindowTitle(title);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_band = new TTitleBand(title, this);
    outer->addWidget(m_band);
    m_body = new QVBoxLayout;
    m_body->setContentsMargins(6, 6, 6, 6);
    outer->addLayout(m_body, 1);
    // The filter's parent is the window, so it is deleted together with the window.
    installEventFilter(new TEscCloses(this));
}
