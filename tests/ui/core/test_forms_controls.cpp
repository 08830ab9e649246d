// The shared window behaviour and the input controls.
#include "DbTest.h"
#include "Shots.h"

#include "core/ErrorDisplay.h"
#include "core/Forms.h"
#include "core/Mall.h"
#include "core/Operator.h"
#include "core/QdControls.h"
#include "core/ProblemReport.h"
#include "core/Startup.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QTranslator>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QImage>
#include <QVBoxLayout>

namespace {
// Each character goes out as one key press whose key code is 0 and whose text is that character,
// so the control's filter decides on the text alone. No release event is sent, and sendEvent
// delivers to w at once whether or not it has the focus.
void Type(QWidget* w, const QString& text)
{
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
    }
}

// Sends only a Return press. Passing Qt::ShiftModifier makes it the backward move checked in
// EnterMovesTheFocusAndColoursFollow.
void PressEnter(QWidget* w, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, mods);
    QApplication::sendEvent(w, &press);
}
} // namespace

// A fresh edit reads as zero or as an invalid date or variant. Each reader must turn bad text into
// an EqdError carrying exactly the message in the table.
TEST(TqdEdit, ValuesAndTheirMessages)
{
    TqdEdit e;
    EXPECT_EQ(e.AsDouble(), 0.0);
    EXPECT_EQ(e.AsInteger(), 0);
    EXPECT_FALSE(e.AsDate().isValid());
    EXPECT_FALSE(e.AsVariant().isValid());

    // which picks the reader the text is fed to, so one loop covers all three messages.
    const struct {
        const char* text;
        const char* message;
        int which; // 0 double, 1 integer, 2 date
    } bad[] = {
        {"12a", "\"12a\" 不是有效的数字.", 0},
        {"1.5", "\"1.5\" 不是有效的整数.", 1},
        {"2013-13-01", "\"2013-13-01\" 不是有效的日期.", 2},
    };
    for (const auto& c : bad) {
        e.setText(QString::fromUtf8(c.text));
        try {
            if (c.which == 0)
                e.AsDouble();
            else if (c.which == 1)
                e.AsInteger();
            else
                e.AsDate();
            // This is reached only when the reader returned without throwing.
            ADD_FAILURE() << c.text << " was accepted";
        } catch (const EqdError& err) {
            EXPECT_EQ(err.Message(), QString::fromUtf8(c.message));
        }
    }

    // Zero is written as empty text, not "0".
    e.SetAsDouble(0);
    EXPECT_EQ(e.text(), QString());
    e.SetAsDouble(12.5);
    EXPECT_EQ(e.text(), QStringLiteral("12.5"));
    // 0.1 + 0.2 is 0.30000000000000004 as a double. At fifteen significant digits that rounds to
    // 0.300000000000000, and the trailing zeros are dropped, giving "0.3".
    e.SetAsDouble(0.1 + 0.2);
    EXPECT_EQ(e.text(), QStringLiteral("0.3")) << "fifteen significant digits, as amounts are shown";
    // This has ten significant digits, well under fifteen, and .125 is exact in binary, so every
    // digit survives.
    e.SetAsDouble(-1234567.125);
    EXPECT_EQ(e.text(), QStringLiteral("-1234567.125"));
    e.setText(QStringLiteral("2013-09-03"));
    EXPECT_EQ(e.AsDate(), QDate(2013, 9, 3));
    // AsVariant follows EditType at the moment it is read. The same "42" gives an int here and a
    // double once the type becomes etNumber below.
    e.EditType = TEditType::etInteger;
    e.setText(QStringLiteral("42"));
    EXPECT_EQ(e.AsVariant(), QVariant(42));
    e.EditType = TEditType::etNumber;
    EXPECT_EQ(e.AsVariant().toDouble(), 42.0);
    // A null variant clears the text, which matches the empty edit reading as invalid at the top.
    e.SetAsVariant(QVariant());
    EXPECT_TRUE(e.text().isEmpty());
}

// Each keystroke is checked against what the edit already holds. Tracing "007": the first "0" is
// kept, the second is refused because it follows a leading "0", and the "7" is kept, giving "07".
// In "-3a" both "-" and "a" are refused. etFree lets everything through.
TEST(TqdEdit, KeyFilterLooksAtTheWholeText)
{
    const struct {
        TEditType type;
        const char* typed;
        const char* result;
    } cases[] = {
        {TEditType::etNumber, "12.5", "12.5"},
        {TEditType::etNumber, ".5", "5"},        // no leading "."
        {TEditType::etNumber, "1.2.3", "1.23"},  // one "." only
        {TEditType::etNumber, "007", "07"},      // no "0" after a leading "0"
        {TEditType::etNumber, "0.05", "0.05"},
        {TEditType::etNumber, "-3a", "3"},
        {TEditType::etInteger, "1.5x2", "152"},
        {TEditType::etFree, "a.b", "a.b"},
    };
    for (const auto& c : cases) {
        // A new edit for each case, so text left by one case cannot change how the next case's
        // keys are filtered.
        TqdEdit e;
        e.EditType = c.type;
        Type(&e, QString::fromUtf8(c.typed));
        EXPECT_EQ(e.text(), QString::fromUtf8(c.result)) << c.typed;
    }
}

TEST(TqdEdit, EnterMovesTheFocusAndColoursFollow)
{
    QWidget w;
    auto* layout = new QVBoxLayout(&w);
    auto* a = new TqdEdit(&w);
    auto* b = new TqdEdit(&w);
    auto* c = new TqdComboBox(&w);
    layout->addWidget(a);
    layout->addWidget(b);
    layout->addWidget(c);
    // The plain base colour is read before any focus change, so the colour after leaving can be
    // compared with it.
    const QColor normal = a->palette().color(QPalette::Base);
    w.show();
    // The window must be active for setFocus and Enter to move real keyboard focus and deliver
    // focus events.
    QApplication::setActiveWindow(&w);
    a->setFocus();
    // The focus-in that sets the entry colour is queued, so it has to be processed before the
    // colour is checked.
    QApplication::processEvents();
    EXPECT_EQ(a->palette().color(QPalette::Base), ColorFromNumber(kColorOnEnter));
    PressEnter(a);
    QApplication::processEvents();
    EXPECT_TRUE(b->hasFocus());
    EXPECT_EQ(a->palette().color(QPalette::Base), normal) << "the colour comes back on leaving";
    PressEnter(b);
    QApplication::processEvents();
    EXPECT_TRUE(c->hasFocus());
    // Shift+Enter moves back from the combo box to b.
    PressEnter(c, Qt::ShiftModifier);
    QApplication::processEvents();
    EXPECT_TRUE(b->hasFocus());
    // b is made read-only and then gets a fresh focus-in by way of a. The colour it shows on
    // entering must then be the read-only one.
    b->setReadOnly(true);
    a->setFocus();
    b->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(b->palette().color(QPalette::Base), ColorFromNumber(kColorReadOnly));
    // Fixes the two colour numbers as cyan for the entry colour and yellow for the read-only
    // colour.
    EXPECT_EQ(ColorFromNumber(kColorOnEnter), QColor(0, 255, 255));
    EXPECT_EQ(ColorFromNumber(kColorReadOnly), QColor(255, 255, 0));
}

TEST(TqdComboBox, DeleteClearsTheChoice)
{
    TqdComboBox c;
    c.addItems({QStringLiteral("甲"), QStringLiteral("乙")});
    c.setCurrentIndex(1);
    int changes = 0;
    // The connection is made after setCurrentIndex(1), so only the change caused by Delete is
    // counted. That change must move the index to -1 exactly once.
    QObject::connect(&c, &QComboBox::currentIndexChanged, [&](int) { ++changes; });
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(&c, &del);
    EXPECT_EQ(c.currentIndex(), -1);
    EXPECT_EQ(changes, 1);
}

TEST(TqdDateTimePicker, UntickedReadsAsNull)
{
    // Without a tick box the picker reads as today. Passing true as the second argument gives a
    // tick box that starts unticked and reads as an invalid date.
    TqdDateTimePicker plain;
    EXPECT_EQ(plain.AsDate(), QDate::currentDate());
    TqdDateTimePicker p(nullptr, true);
    EXPECT_FALSE(p.AsDate().isValid());
    p.SetAsDate(QDate(2013, 9, 3));
    EXPECT_EQ(p.AsDate(), QDate(2013, 9, 3));
    // Setting a null date unticks the box.
    p.SetAsDate(QDate());
    EXPECT_FALSE(p.AsDate().isValid());
    // The last day is taken in the current month, so the day must equal
    // QDate::currentDate().daysInMonth().
    p.SetLastDayOfMonth();
    EXPECT_EQ(p.AsDate().day(), QDate::currentDate().daysInMonth());
    p.SetFirstDayOfMonth();
    EXPECT_EQ(p.AsDate().day(), 1);
    // After SetFirstDayOfMonth ticked the box, SetToday must still leave it reading as invalid.
    p.SetToday();
    EXPECT_FALSE(p.AsDate().isValid()) << "today with a tick box leaves it unticked";
}

TEST(Forms, OpensCentredOnTheMouseInsideTheScreen)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    TaFrm f(QStringLiteral("SampleFrm"));
    f.resize(300, 200);
    // The two corner positions force clamping. On a 1920x1080 screen at the origin, right() is
    // 1919, so x ≤ 1919 - 300 - 20 + 1 = 1600, putting the right edge at most at 1900. The bottom
    // bound is 1079 - 200 - 50 + 1 = 830, keeping 50 pixels free below.
    for (const QPoint& mouse : {screen.center(), screen.topLeft(), screen.bottomRight()}) {
        QCursor::setPos(mouse);
        CenterOnMouse(&f);
        EXPECT_GE(f.x(), screen.left() + 20);
        EXPECT_LE(f.x(), screen.right() - 300 - 20 + 1);
        EXPECT_GE(f.y(), screen.top() + 20);
        EXPECT_LE(f.y(), screen.bottom() - 200 - 50 + 1);
    }
    // The help topic is the object name without its trailing "Frm".
    EXPECT_EQ(HelpTopicOf(&f), QStringLiteral("Sample"));
}

namespace {
// OnOk counts each call and returns allow. A false return must keep the dialog open with its input
// unchanged.
class SampleDlg : public TADlgFrm {
public:
    SampleDlg() : TADlgFrm(QStringLiteral("SampleDlgFrm"))
    {
        first = new TqdEdit(this);
        // Body() is the dialog's area for the window's own controls.
        Body()->addWidget(first);
    }
    int okCalls = 0;
    bool allow = false;
    TqdEdit* first;

protected:
    bool OnOk() override
    {
        ++okCalls;
        return allow;
    }
};
} // namespace

TEST(Forms, DialogStaysOpenWhenOkRefuses)
{
    SampleDlg d;
    d.show();
    // The text is set before OK so the test can show that a refused OK leaves the input alone.
    d.first->setText(QStringLiteral("输入"));
    d.OkButton()->click();
    EXPECT_EQ(d.okCalls, 1);
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(d.first->text(), QStringLiteral("输入"));
    d.allow = true;
    d.OkButton()->click();
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), QDialog::Accepted);
    // "(&O)" gives the OK button its Alt+O mnemonic.
    EXPECT_EQ(d.OkButton()->text(), QStringLiteral("确定(&O)"));
    EXPECT_EQ(d.CancelButton()->text(), QStringLiteral("取消"));
    EXPECT_EQ(d.HelpButton()->text(), QStringLiteral("帮助"));
}

namespace {
// A dialog whose filter reads a member its constructor sets, as the shortage window's did.
class FilteringDlg : public TADlgFrm {
public:
    // constructed is set only on the last line of the constructor. Any event the filter sees while
    // the widgets are added or focused therefore sets filteredTooEarly.
    FilteringDlg() : TADlgFrm(QStringLiteral("FilteringDlgFrm"))
    {
        // Plain line edits: only the dialog's filter moves on from them on Enter.
        auto* edit = new QLineEdit(this);
        Body()->addWidget(edit);
        second = new QLineEdit(this);
        Body()->addWidget(second);
        edit->setFocus();
        constructed = true;
    }
    bool constructed = false;
    bool filteredTooEarly = false;
    QLineEdit* second = nullptr;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (!constructed)
            filteredTooEarly = true;
        // The event is passed on to TADlgFrm's filter, which is the one that turns Enter into a
        // move to the next control.
        return TADlgFrm::eventFilter(o, e);
    }
};
} // namespace

TEST(Forms, ADialogsFilterSeesNoEventBeforeItIsMadeAndEnterStillMovesOn)
{
    FilteringDlg d;
    // This is checked right after construction, before show() can send further events.
    EXPECT_FALSE(d.filteredTooEarly);
    d.show();
    QApplication::setActiveWindow(&d);
    QWidget* first = d.focusWidget();
    ASSERT_NE(first, nullptr);
    PressEnter(first);
    // A plain QLineEdit does not move on by itself, so reaching second proves the dialog's filter
    // handled Enter.
    EXPECT_EQ(d.focusWidget(), d.second);
    EXPECT_FALSE(d.filteredTooEarly);
}

// A parametrised DbTest, so each TEST_P runs once for every database parameter given by
// INSTANTIATE_DB_TEST below.
class FacadeTest : public DbTest {};

TEST_P(FacadeTest, RefusedRightShowsTheNumberAndOpensNothing)
{
    // Rights ",9," grants right 9 only. The stock list needs right 34, which the clerk lacks.
    Db().ExecSql(QStringLiteral("insert into operator (LoginId, [Password], Rights) values ('clerk', '', ',9,')"));
    TOperator op;
    ASSERT_TRUE(LoadOperator(op, QStringLiteral("clerk")));
    CurrentOperator() = op;
    const int before = int(QApplication::topLevelWidgets().size());
    // RunGuarded runs the call and catches what escapes it, as the program does.
    RunGuarded([] { Mall().ShowStockList(); });
    ASSERT_EQ(prompter.All.size(), 1);
    EXPECT_EQ(prompter.Last(), QStringLiteral("对不起,您没有该功能的操作权限,请与管理员联系(34)."));
    // The count of top-level widgets must not grow: a refusal opens no window.
    EXPECT_EQ(int(QApplication::topLevelWidgets().size()), before);
    // ShowBill with an unused code opens nothing and says nothing.
    prompter.ClearShown();
    // Codes 2 and 3 are among the codes that open nothing. ShowBill still returns true for them,
    // and no message may appear.
    EXPECT_TRUE(Mall().ShowBill(2, nullptr, 1));
    EXPECT_TRUE(Mall().ShowBill(3, nullptr, 1));
    EXPECT_TRUE(prompter.All.isEmpty());
    // The empty operator is restored so later tests do not run as the clerk.
    CurrentOperator() = TOperator();
}

INSTANTIATE_DB_TEST(FacadeTest);

TEST(ErrorDisplay, UnhandledErrorAsksWithTheExactText)
{
    TScriptedPrompter p;
    TPrompterScope scope(&p);
    // The false answer declines the report, so no problem-report window opens.
    p.Answers << false;
    // The expected text wraps the exception's own message between fixed lines.
    RunGuarded([] { throw EDatabaseError(QStringLiteral("磁盘已满")); });
    ASSERT_EQ(p.All.size(), 1);
    EXPECT_EQ(p.All[0].Kind, QStringLiteral("yesno"));
    EXPECT_EQ(p.All[0].Text, QStringLiteral("\r\r\n非常抱歉,系统遇到如下异常:\r\n\r\n磁盘已满\r\n\r\n请参考相关异常说明,如果有必要点击\"是\"将此问题发送到我们的网站上!"));
    // A silent abort shows nothing.
    p.ClearShown();
    RunGuarded([] { throw EAbort(); });
    EXPECT_TRUE(p.All.isEmpty());
}

TEST(ErrorDisplay, ErrorsEscapingAnEventReachTheDisplay)
{
    TScriptedPrompter p;
    TPrompterScope scope(&p);
    p.Answers << false;
    // The exception is thrown from inside Qt's own dispatch of a queued timer call, not from code
    // the test calls directly.
    QTimer::singleShot(0, [] { throw EqdError(QStringLiteral("意外")); });
    QApplication::processEvents();
    ASSERT_EQ(p.All.size(), 1);
    EXPECT_TRUE(p.All[0].Text.contains(QStringLiteral("意外")));
}

TEST(Shots, ProblemReport)
{
    TProblemReportFrm frm(QStringLiteral("\r\n磁盘已满, 无法写入数据库文件.\r\nINSERT INTO buy ..."), QStringLiteral("EDatabaseError"),
                          QStringLiteral("程序: 岚舟进销存管理系统 单机版 3.23.130903\n系统: Debian GNU/Linux 12"));
    EXPECT_TRUE(frm.ReportText().contains(QStringLiteral("磁盘已满")));
    EXPECT_TRUE(frm.ReportText().contains(QStringLiteral("EDatabaseError")));
    // SaveShot returns the path it wrote, and the file there must load as an image.
    const QString path = SaveShot(&frm, QStringLiteral("ProblemReportFrm"));
    EXPECT_FALSE(QImage(path).isNull());
}

// Qt's own buttons (message boxes, file dialogs) speak Chinese beside the program's texts.
TEST(QtTranslations, StandardButtonsInChinese)
{
    // A null return means the Qt translation file could not be found in Qt's translations path.
    QTranslator* translator = InstallQtTranslations();
    ASSERT_NE(translator, nullptr) << "qtbase_zh_CN.qm is missing from " << QLibraryInfo::path(QLibraryInfo::TranslationsPath).toStdString()
                                   << " (Debian package qt6-translations-l10n)";
    QMessageBox box(QMessageBox::Question, QStringLiteral("岚舟进销存管理系统"), QStringLiteral("是否保存?"),
                    QMessageBox::Ok | QMessageBox::Cancel | QMessageBox::Yes | QMessageBox::No);
    // All four captions are read while the translator is still installed.
    const QString ok = box.button(QMessageBox::Ok)->text();
    const QString cancel = box.button(QMessageBox::Cancel)->text();
    const QString yes = box.button(QMessageBox::Yes)->text();
    const QString no = box.button(QMessageBox::No)->text();
    // The translator is removed and deleted so later tests see Qt's untranslated texts again.
    QCoreApplication::removeTranslator(translator);
    delete translator;
    EXPECT_EQ(ok, QStringLiteral("确定"));
    EXPECT_EQ(cancel, QStringLiteral("取消"));
    // Yes and No are checked only for containing the character, not for an exact caption.
    EXPECT_TRUE(yes.contains(QStringLiteral("是"))) << yes.toStdString();
    EXPECT_TRUE(no.contains(QStringLiteral("否"))) << no.toStdString();
}
