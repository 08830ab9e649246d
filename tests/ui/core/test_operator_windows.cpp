// The login window, the operator list and editor, the change-password window and the about box.
#include "DbTest.h"
#include "Shots.h"

#include "core/AboutFrm.h"
#include "core/LoginFrm.h"
#include "core/OperatorFrm.h"
#include "core/PasswordFrm.h"
#include "core/QdControls.h"
#include "core/AppInfo.h"
#include "core/Operator.h"
#include "data/Configer.h"
#include "data/DataDir.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

namespace {
// Builds the exact text an info prompt is expected to record: the message with a CRLF before it
// and a tab after it, so Info("x") gives "\r\nx\t". Tests compare whole prompt texts against this.
QString Info(const QString& text) { return QStringLiteral("\r\n") + text + u'\t'; }

// Stores an operator directly through TOperatorSet with only these four fields set, without any
// window. The password is passed exactly as given, and later TryLogin and CheckPassword calls
// depend on it matching that text.
void AddOp(const QString& id, const QString& password, const QString& rights = QString(), const QString& name = QString())
{
    TOperator op;
    op.LoginId = id;
    op.Password = password;
    op.Rights = rights;
    op.Name = name;
    TOperatorSet set;
    set.AddOperator(op);
}

// Reads an operator back from the database and ignores LoadOperator's result. An id that is not
// stored therefore gives a default TOperator, and the tests treat its empty LoginId as "not
// stored".
TOperator Stored(const QString& id)
{
    TOperator op;
    LoadOperator(op, id);
    return op;
}

// Maps a right caption to its row in RightItems, which the editor's rights list mirrors row for
// row. An unknown caption records a non-fatal failure and returns row 0, so the test keeps running
// and reports its other checks.
int RowOf(const QString& caption)
{
    const auto& items = RightItems();
    for (int i = 0; i < items.size(); ++i)
        if (items[i].Caption == caption)
            return i;
    ADD_FAILURE() << "no right " << caption.toStdString();
    return 0;
}

// Collects the texts of all rows in display order, so a whole list can be compared at once.
QStringList ListTexts(QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// True when some QLabel anywhere under the widget shows exactly this text; a partial match does
// not count.
bool HasLabel(QWidget* w, const QString& text)
{
    for (QLabel* l : w->findChildren<QLabel*>())
        if (l->text() == text)
            return true;
    return false;
}

// While it lives, acts once on every modal window that opens (each window once).
class TModalDriver {
public:
    // The timer polls every 5 ms but only fires while an event loop runs, which here means inside
    // a modal exec(). The act therefore runs with the window already open and the blocking call
    // still waiting for it.
    explicit TModalDriver(std::function<void(QWidget*)> act) : m_act(std::move(act))
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget* w = QApplication::activeModalWidget();
            // The "driven" mark is stored on the window itself. A window that stays open after the
            // act, such as after a failed OK, is skipped at later ticks, while a new window starts
            // unmarked.
            if (!w || w->property("driven").toBool())
                return;
            w->setProperty("driven", true);
            ++Count;
            m_act(w);
        });
        m_timer.start();
    }
    // Number of distinct modal windows acted on so far. Tests read it after the blocking call
    // returns to tell whether any window opened at all.
    int Count = 0;

private:
    std::function<void(QWidget*)> m_act;
    // Declared after m_act so it is destroyed first. The timer stops before the callable it
    // invokes goes away, so leaving the driver's scope ends the driving.
    QTimer m_timer;
};

void SendEnter(QWidget* w)
{
    // Only a key press is sent, synchronously. QLineEdit reacts to Return on the press, so the
    // triggered login attempt has finished by the time this returns.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
}

// A double click the way the mouse sends it, on the caption of a list row.
void DoubleClickRow(QListWidget* list, int row)
{
    // The row rectangle is in viewport coordinates, which is what the local position of the mouse
    // events needs.
    const QRect r = list->visualItemRect(list->item(row));
    // The point is 4 px inside the row's right edge, at mid height, which keeps it within the
    // row's rectangle whatever the row's width.
    const QPoint p(r.right() - 4, r.center().y());
    const QPointF global = list->viewport()->mapToGlobal(QPointF(p));
    QMouseEvent press(QEvent::MouseButtonPress, p, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, p, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QMouseEvent dbl(QEvent::MouseButtonDblClick, p, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release2(QEvent::MouseButtonRelease, p, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    // Press, release, double click, release is the order Qt delivers for a real double click. All
    // four go to the viewport, the widget of the list that receives mouse input.
    QApplication::sendEvent(list->viewport(), &press);
    QApplication::sendEvent(list->viewport(), &release);
    QApplication::sendEvent(list->viewport(), &dbl);
    QApplication::sendEvent(list->viewport(), &release2);
}
} // namespace

class OperatorWindows : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // If the temporary folder could not be made, this ASSERT returns from SetUp and gtest
        // skips the test body, so no test writes its settings somewhere else.
        ASSERT_TRUE(m_dataDir.isValid());
        SetDataDirectoryOverride(m_dataDir.path()); // cfg.ini of this test only
        // CurrentOperator() is process-wide state. It is saved here and cleared so each test
        // starts with nobody logged in, and TearDown puts it back.
        m_savedOperator = CurrentOperator();
        CurrentOperator() = TOperator();
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse order. The data folder override is reset even for tests that
        // changed it themselves.
        CurrentOperator() = m_savedOperator;
        SetDataDirectoryOverride(QString());
        DbTest::TearDown();
    }

private:
    // Created with the fixture and removed when the fixture is destroyed, which happens after
    // TearDown has dropped the override that points at it.
    QTemporaryDir m_dataDir;
    TOperator m_savedOperator;
};

// ---------------------------------------------------------------- login

TEST_P(OperatorWindows, LoginAsSaWithEmptyPassword)
{
    TLoginFrm frm;
    frm.show();
    EXPECT_EQ(frm.windowTitle(), QStringLiteral("登陆"));
    EXPECT_EQ(frm.LoginBox()->currentText(), QStringLiteral("sa")) << "nothing remembered yet";
    EXPECT_EQ(frm.PasswordEdit()->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(HasLabel(&frm, AppInfo::Title));
    EXPECT_TRUE(HasLabel(&frm, QStringLiteral("请输入您的用户名和密码:")));

    // A fresh database lets sa in with an empty password. The click accepts the dialog, sets the
    // process-wide operator and remembers sa as the last id, all without showing a prompt.
    frm.OkButton()->click();
    EXPECT_EQ(frm.result(), QDialog::Accepted);
    EXPECT_EQ(CurrentOperator().LoginId, QStringLiteral("sa"));
    EXPECT_EQ(TConfiger::LastLoginId(), QStringLiteral("sa"));
    EXPECT_TRUE(prompter.All.isEmpty());
}

TEST_P(OperatorWindows, WrongPasswordKeepsTheWindowOpenWithoutAWord)
{
    // Rights are stored as comma-wrapped ids, here the single right ",9,". They must reach
    // CurrentOperator() unchanged after the successful retry below.
    AddOp(QStringLiteral("zhang"), QStringLiteral("123"), QStringLiteral(",9,"));
    TLoginFrm frm;
    frm.show();
    frm.LoginBox()->setEditText(QStringLiteral("zhang"));
    frm.PasswordEdit()->setText(QStringLiteral("12"));
    frm.OkButton()->click();

    // A failed attempt leaves the dialog open and silent, with the password selected and focused
    // so the same window can be used for the next attempt.
    EXPECT_TRUE(frm.isVisible());
    EXPECT_NE(frm.result(), QDialog::Accepted);
    EXPECT_TRUE(prompter.All.isEmpty()) << prompter.Last().toStdString();
    EXPECT_EQ(frm.focusWidget(), frm.PasswordEdit());
    EXPECT_EQ(frm.PasswordEdit()->selectedText(), QStringLiteral("12")) << "ready to be typed over";
    EXPECT_TRUE(CurrentOperator().LoginId.isEmpty());
    EXPECT_TRUE(TConfiger::LastLoginId().isEmpty()) << "only a successful login is remembered";

    frm.PasswordEdit()->setText(QStringLiteral("123"));
    frm.OkButton()->click();
    EXPECT_EQ(frm.result(), QDialog::Accepted);
    EXPECT_EQ(CurrentOperator().LoginId, QStringLiteral("zhang"));
    EXPECT_EQ(CurrentOperator().Rights, QStringLiteral(",9,"));
}

TEST_P(OperatorWindows, UnknownIdAfterAFailedKnownOneFails)
{
    // An operator stored with no password, used for the attempt where a password is typed anyway.
    AddOp(QStringLiteral("nopw"), QString());
    TLoginFrm frm;
    frm.show();
    const struct {
        QString Id;
        QString Password;
    } attempts[] = {
        {QStringLiteral("sa"), QStringLiteral("x")},        // known, wrong password
        {QStringLiteral("nobody"), QString()},              // unknown: the sa loaded before must not count
        {QStringLiteral("nopw"), QStringLiteral("x")},      // no password stored, one typed
        {QStringLiteral("nobody"), QStringLiteral("x")},
    };
    // TryAccept reports the outcome as a bool and needs no click. After every failed attempt
    // CurrentOperator() must still be empty, whatever an earlier attempt looked up.
    for (const auto& a : attempts) {
        frm.LoginBox()->setEditText(a.Id);
        frm.PasswordEdit()->setText(a.Password);
        EXPECT_FALSE(frm.TryAccept()) << a.Id.toStdString();
        EXPECT_TRUE(CurrentOperator().LoginId.isEmpty()) << a.Id.toStdString();
    }
    EXPECT_TRUE(prompter.All.isEmpty());
}

TEST_P(OperatorWindows, LastLoginIdIsPrefilledAndOnlyOthersAreListed)
{
    AddOp(QStringLiteral("zhang"), QStringLiteral("1"));
    AddOp(QStringLiteral("wang"), QStringLiteral("2"));
    // Built but never shown: the combo box is already filled after construction, and TryAccept
    // works on a window that is not visible.
    TLoginFrm first;
    QStringList items;
    for (int i = 0; i < first.LoginBox()->count(); ++i)
        items << first.LoginBox()->itemText(i);
    EXPECT_EQ(items, (QStringList{QStringLiteral("wang"), QStringLiteral("zhang")})) << "sa is typed, not listed";
    first.LoginBox()->setEditText(QStringLiteral("wang"));
    first.PasswordEdit()->setText(QStringLiteral("2"));
    ASSERT_TRUE(first.TryAccept());
    EXPECT_EQ(TConfiger::LastLoginId(), QStringLiteral("wang"));

    // A second window, built after the successful attempt, reads the remembered id back from this
    // test's cfg.ini and puts it in the box.
    TLoginFrm next;
    EXPECT_EQ(next.LoginBox()->currentText(), QStringLiteral("wang"));
}

TEST_P(OperatorWindows, EnterInThePasswordFieldLogsIn)
{
    AddOp(QStringLiteral("zhang"), QStringLiteral("123"));
    TLoginFrm frm;
    frm.show();
    frm.LoginBox()->setEditText(QStringLiteral("zhang"));
    frm.PasswordEdit()->setText(QStringLiteral("bad"));
    // Return in the password field with a wrong password keeps the window up and the focus in that
    // field, so a second Return retries rather than moving the focus on.
    SendEnter(frm.PasswordEdit());
    EXPECT_TRUE(frm.isVisible());
    EXPECT_EQ(frm.focusWidget(), frm.PasswordEdit()) << "Enter must not move on after a failed attempt";

    frm.PasswordEdit()->setText(QStringLiteral("123"));
    SendEnter(frm.PasswordEdit());
    EXPECT_EQ(frm.result(), QDialog::Accepted);
    EXPECT_EQ(CurrentOperator().LoginId, QStringLiteral("zhang"));
}

TEST_P(OperatorWindows, CommandLineLoginOnlyAtStartUpWithThreeArguments)
{
    AddOp(QStringLiteral("zhang"), QStringLiteral("123"));
    // The argument list includes the program name at index 0, so "three arguments" means four
    // entries in the list.
    const QString prog = QStringLiteral("lzjxc");
    const struct {
        const char* Case;
        bool FirstTime;
        QStringList Args;
        bool WindowShown;
        bool Result;
    } cases[] = {
        {"right password", true, {prog, QStringLiteral("zhang"), QStringLiteral("123"), QStringLiteral("x")}, false, true},
        {"wrong password", true, {prog, QStringLiteral("zhang"), QStringLiteral("12"), QStringLiteral("x")}, false, false},
        {"two arguments", true, {prog, QStringLiteral("zhang"), QStringLiteral("123")}, true, false},
        {"four arguments", true, {prog, QStringLiteral("zhang"), QStringLiteral("123"), QStringLiteral("x"), QStringLiteral("y")}, true, false},
        {"re-login", false, {prog, QStringLiteral("zhang"), QStringLiteral("123"), QStringLiteral("x")}, true, false},
    };
    for (const auto& c : cases) {
        // Each case starts logged out with no remembered id, so the checks on both values reflect
        // only that case.
        CurrentOperator() = TOperator();
        TConfiger::SetLastLoginId(QString());
        bool sawLogin = false;
        // The driver cancels whatever modal window opens and is destroyed at the end of each
        // iteration, so cases never share one. The static_cast assumes the window is the login
        // form, which sawLogin then confirms through the object name.
        TModalDriver driver([&](QWidget* w) {
            sawLogin = w->objectName() == QStringLiteral("LoginFrm");
            static_cast<TLoginFrm*>(w)->CancelButton()->click();
        });
        // Only a first start-up call with exactly three arguments logs in without a window, and a
        // wrong password there fails with no window at all. Every other case shows the window, and
        // cancelling it makes Login return false.
        EXPECT_EQ(Login(c.FirstTime, c.Args), c.Result) << c.Case;
        EXPECT_EQ(driver.Count > 0, c.WindowShown) << c.Case;
        if (c.WindowShown) {
            EXPECT_TRUE(sawLogin) << c.Case;
        }
        // A successful login sets both the working operator and the remembered id. Every failed or
        // cancelled case leaves both of them empty.
        EXPECT_EQ(CurrentOperator().LoginId, c.Result ? QStringLiteral("zhang") : QString()) << c.Case;
        EXPECT_EQ(TConfiger::LastLoginId(), c.Result ? QStringLiteral("zhang") : QString()) << c.Case;
    }
    // Only the failed command-line login says why (before, it ended the program in silence).
    ASSERT_EQ(prompter.All.size(), 1);
    EXPECT_EQ(prompter.All[0].Kind, QStringLiteral("error"));
    EXPECT_TRUE(prompter.All[0].Text.contains(QStringLiteral("命令行登录失败"))) << prompter.All[0].Text.toStdString();
}

// Before, a data folder where cfg.ini could not be written turned a right password into the end
// of the program ("无法保存设置文件…", exit status 0): the last login id is only a convenience.
TEST_P(OperatorWindows, LoginSucceedsWhereTheSettingsCannotBeKept)
{
    AddOp(QStringLiteral("zhang"), QStringLiteral("123"));
    SetDataDirectoryOverride(QStringLiteral("/proc/1")); // a folder nobody can write, not even root
    EXPECT_TRUE(Login(true, {QStringLiteral("lzjxc"), QStringLiteral("zhang"), QStringLiteral("123"), QStringLiteral("x")}));
    EXPECT_EQ(CurrentOperator().LoginId, QStringLiteral("zhang"));
    // Cleared so the second check cannot pass on the operator that the command-line login left
    // behind.
    CurrentOperator() = TOperator();
    // The same again through the window: the driver types the credentials and clicks OK in the
    // modal login form. Login(false, {}) must then return true without any prompt about the
    // settings file.
    TModalDriver driver([](QWidget* w) {
        auto* frm = static_cast<TLoginFrm*>(w);
        frm->LoginBox()->setEditText(QStringLiteral("zhang"));
        frm->PasswordEdit()->setText(QStringLiteral("123"));
        frm->OkButton()->click();
    });
    EXPECT_TRUE(Login(false, {}));
    EXPECT_EQ(CurrentOperator().LoginId, QStringLiteral("zhang"));
    EXPECT_TRUE(prompter.All.isEmpty()) << prompter.Last().toStdString();
}

TEST_P(OperatorWindows, CancelledReloginKeepsTheOperatorWhoWasWorking)
{
    AddOp(QStringLiteral("zhang"), QStringLiteral("123"), QStringLiteral(",16,"));
    AddOp(QStringLiteral("wang"), QStringLiteral("456"), QStringLiteral(",17,"));
    // zhang becomes the working operator directly through TryLogin, without any window.
    ASSERT_TRUE(TryLogin(CurrentOperator(), QStringLiteral("zhang"), QStringLiteral("123")));

    {
        // One act does both clicks. OK with a bad password leaves the window open without a
        // prompt, so the following cancel reaches the same window.
        TModalDriver driver([](QWidget* w) {
            auto* frm = static_cast<TLoginFrm*>(w);
            frm->LoginBox()->setEditText(QStringLiteral("wang"));
            frm->PasswordEdit()->setText(QStringLiteral("bad"));
            frm->OkButton()->click(); // fails, stays open
            frm->CancelButton()->click();
        });
        // A cancelled re-login returns false and must leave zhang, together with his rights, as
        // the working operator.
        EXPECT_FALSE(Login(false, {}));
        EXPECT_EQ(driver.Count, 1);
    }
    EXPECT_EQ(CurrentOperator().LoginId, QStringLiteral("zhang"));
    EXPECT_EQ(CurrentOperator().Rights, QStringLiteral(",16,"));

    {
        // The first driver's block has ended by now. Had that driver still been running, it could
        // claim this window first, and the shared "driven" mark would then stop this driver from
        // acting.
        TModalDriver driver([](QWidget* w) {
            auto* frm = static_cast<TLoginFrm*>(w);
            frm->LoginBox()->setEditText(QStringLiteral("wang"));
            frm->PasswordEdit()->setText(QStringLiteral("456"));
            frm->OkButton()->click();
        });
        EXPECT_TRUE(Login(false, {}));
    }
    // A completed re-login replaces the working operator and his rights.
    EXPECT_EQ(CurrentOperator().LoginId, QStringLiteral("wang"));
    EXPECT_EQ(CurrentOperator().Rights, QStringLiteral(",17,"));
    EXPECT_TRUE(prompter.All.isEmpty());
}

// ---------------------------------------------------------------- operator editor

TEST_P(OperatorWindows, EditorRefusesAnEmptyLoginIdOrDifferentPasswords)
{
    const struct {
        const char* Case;
        QString Id;
        QString Password;
        QString Password2;
        QString Message; // empty: accepted
    } cases[] = {
        {"no login id", QString(), QStringLiteral("a"), QStringLiteral("a"), QStringLiteral("必须填写登陆名.")},
        {"blank login id", QStringLiteral("   "), QString(), QString(), QStringLiteral("必须填写登陆名.")},
        {"passwords differ", QStringLiteral("li"), QStringLiteral("a"), QStringLiteral("b"),
         QStringLiteral("两次输入的密码不一样,请重新输入.")},
        {"second password missing", QStringLiteral("li"), QStringLiteral("a"), QString(),
         QStringLiteral("两次输入的密码不一样,请重新输入.")},
        {"fine", QStringLiteral("li"), QStringLiteral("a"), QStringLiteral("a"), QString()},
        {"fine without password", QStringLiteral("li"), QString(), QString(), QString()},
    };
    // Each case clears the recorded prompts and uses a fresh editor for a new operator (second
    // argument true), so the prompt count applies to that case alone.
    for (const auto& c : cases) {
        prompter.ClearShown();
        TOperatorEditFrm ed;
        ed.SetOperator(TOperator(), true);
        ed.show();
        ed.LoginIdEdit()->setText(c.Id);
        ed.NameEdit()->setText(QStringLiteral("李四"));
        ed.PasswordEdit()->setText(c.Password);
        ed.Password2Edit()->setText(c.Password2);
        // OK validates inside the dialog. A refusal shows one info prompt and keeps the window
        // open, while an accepted case closes it with Accepted.
        ed.OkButton()->click();
        if (c.Message.isEmpty()) {
            EXPECT_EQ(ed.result(), QDialog::Accepted) << c.Case;
            EXPECT_TRUE(prompter.All.isEmpty()) << c.Case;
            continue;
        }
        EXPECT_TRUE(ed.isVisible()) << c.Case;
        ASSERT_EQ(prompter.All.size(), 1) << c.Case;
        EXPECT_EQ(prompter.All[0].Text, Info(c.Message)) << c.Case;
        EXPECT_EQ(ed.NameEdit()->text(), QStringLiteral("李四")) << c.Case << ": the input stays";
        // "   " counts as empty because the id is trimmed. An empty id sends the focus back to the
        // id field, while a password mismatch clears both password fields and focuses the first
        // one.
        if (c.Id.trimmed().isEmpty()) {
            EXPECT_EQ(ed.focusWidget(), ed.LoginIdEdit()) << c.Case;
        } else {
            EXPECT_TRUE(ed.PasswordEdit()->text().isEmpty()) << c.Case;
            EXPECT_TRUE(ed.Password2Edit()->text().isEmpty()) << c.Case;
            EXPECT_EQ(ed.focusWidget(), ed.PasswordEdit()) << c.Case;
        }
    }
}

TEST_P(OperatorWindows, EditorTicksExactlyTheRightsOfTheText)
{
    TOperatorEditFrm ed;
    // The editor lists exactly the RightItems captions in the same order, which is what RowOf
    // depends on.
    ASSERT_EQ(ed.RightsList()->count(), RightItems().size());
    for (int i = 0; i < RightItems().size(); ++i)
        EXPECT_EQ(ed.RightsList()->item(i)->text(), RightItems()[i].Caption);

    // ",100001," contains "10" and "10000" as text, but not as ",10," or ",10000,".
    TOperator op;
    op.LoginId = QStringLiteral("li");
    // As the checks below show, 55 ticks the two approval rows, -9 ticks 数据清理 and 100001 ticks
    // 操作员及权限管理. Rows are matched on whole comma-wrapped ids, never on substrings.
    op.Rights = QStringLiteral(",100001,,55,,-9,");
    // false marks an existing operator; the rights text is parsed into ticks at this call.
    ed.SetOperator(op, false);
    QStringList ticked;
    for (int i = 0; i < ed.RightsList()->count(); ++i)
        if (ed.IsRightTicked(i))
            ticked << ed.RightsList()->item(i)->text();
    EXPECT_EQ(ticked, (QStringList{QStringLiteral("采购审核"), QStringLiteral("盘点审核"), QStringLiteral("数据清理"),
                                   QStringLiteral("操作员及权限管理")}));
    // Operator() rebuilds the text from the ticked rows in list order, one ",id," per row. The
    // shared 55 therefore appears twice, and the order of the input text is not kept.
    EXPECT_EQ(ed.Operator().Rights, QStringLiteral(",55,,55,,-9,,100001,")) << "list order";

    // Reused for a new operator: nothing stays ticked.
    ed.SetOperator(TOperator(), true);
    EXPECT_TRUE(ed.TickedRights().isEmpty());
    // For a new operator the login id becomes editable again.
    EXPECT_FALSE(ed.LoginIdEdit()->isReadOnly());
}

TEST_P(OperatorWindows, TheTwoApprovalItemsOfRight55MoveTogether)
{
    TOperatorEditFrm ed;
    ed.SetOperator(TOperator(), true);
    ed.show();
    const int buy = RowOf(QStringLiteral("采购审核"));
    const int count = RowOf(QStringLiteral("盘点审核"));
    const int sale = RowOf(QStringLiteral("销售审核"));

    // Ticking either approval row ticks its partner, and unticking either one unticks both. This
    // holds both for SetRightTicked and for the mouse.
    ed.SetRightTicked(buy, true);
    EXPECT_TRUE(ed.IsRightTicked(count));
    ed.SetRightTicked(count, false);
    EXPECT_FALSE(ed.IsRightTicked(buy));

    // A double click on a caption toggles it, and the pair follows.
    DoubleClickRow(ed.RightsList(), count);
    EXPECT_TRUE(ed.IsRightTicked(count));
    EXPECT_TRUE(ed.IsRightTicked(buy));
    // 销售审核 is not part of the pair. Two double clicks turn it on and off again, leaving only the
    // two 55 rows ticked.
    DoubleClickRow(ed.RightsList(), sale);
    EXPECT_TRUE(ed.IsRightTicked(sale));
    DoubleClickRow(ed.RightsList(), sale);
    EXPECT_FALSE(ed.IsRightTicked(sale));
    EXPECT_EQ(ed.TickedRights(), (QVector<int>{55, 55}));
}

// ---------------------------------------------------------------- operator window

TEST_P(OperatorWindows, AddStoresAHashedPasswordAndListsTheOperator)
{
    AddOp(QStringLiteral("zhang"), QStringLiteral("1"));
    TOperatorFrm frm;
    frm.show();
    EXPECT_EQ(frm.windowTitle(), QStringLiteral("操作员及权限"));
    EXPECT_EQ(ListTexts(frm.List()), QStringList{QStringLiteral("zhang")}) << "sa is not in the list";
    // With nothing selected, the properties and delete buttons are disabled.
    EXPECT_FALSE(frm.PropButton()->isEnabled());
    EXPECT_FALSE(frm.DeleteButton()->isEnabled());

    int opened = 0;
    // RunEditor takes the place of running the editor modally. It receives the prepared editor,
    // and its return value is taken as whether the editor was accepted; here TryAccept decides.
    frm.RunEditor = [&](TOperatorEditFrm& ed) {
        ++opened;
        EXPECT_EQ(ed.windowTitle(), QStringLiteral("操作员属性"));
        EXPECT_TRUE(ed.LoginIdEdit()->text().isEmpty());
        EXPECT_FALSE(ed.LoginIdEdit()->isReadOnly());
        EXPECT_TRUE(ed.PasswordEdit()->text().isEmpty());
        EXPECT_TRUE(ed.TickedRights().isEmpty());
        EXPECT_FALSE(ed.PasswordHint()->isVisibleTo(&ed)) << "nothing to keep for a new operator";
        ed.LoginIdEdit()->setText(QStringLiteral("li"));
        ed.NameEdit()->setText(QStringLiteral("李四"));
        ed.ContactEdit()->setText(QStringLiteral("13800000000"));
        ed.NoteEdit()->setText(QStringLiteral("仓管"));
        ed.PasswordEdit()->setText(QStringLiteral("pw"));
        ed.Password2Edit()->setText(QStringLiteral("pw"));
        // 客户资料设置 is the row whose id is 9, as the stored rights further down show.
        ed.SetRightTicked(RowOf(QStringLiteral("客户资料设置")), true);
        return ed.TryAccept();
    };
    // AddOperator opens the editor once, stores the accepted operator, reloads the list and
    // selects the new entry, which enables both buttons.
    frm.AddOperator();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(ListTexts(frm.List()), (QStringList{QStringLiteral("li"), QStringLiteral("zhang")}));
    EXPECT_EQ(frm.SelectedLoginId(), QStringLiteral("li"));
    EXPECT_TRUE(frm.PropButton()->isEnabled());
    EXPECT_TRUE(frm.DeleteButton()->isEnabled());

    const TOperator li = Stored(QStringLiteral("li"));
    EXPECT_EQ(li.Name, QStringLiteral("李四"));
    EXPECT_EQ(li.Contact, QStringLiteral("13800000000"));
    EXPECT_EQ(li.Note, QStringLiteral("仓管"));
    EXPECT_EQ(li.Rights, QStringLiteral(",9,"));
    // What is stored is a hash, not "pw", yet CheckPassword still matches the typed text.
    EXPECT_TRUE(IsPasswordHash(li.Password));
    EXPECT_TRUE(CheckPassword(li, QStringLiteral("pw")));
    EXPECT_TRUE(prompter.All.isEmpty());
}

TEST_P(OperatorWindows, RefusedAddShowsWhyAndReopensWithTheTypedValues)
{
    AddOp(QStringLiteral("zhang"), QStringLiteral("1"), QString(), QStringLiteral("张三"));
    const struct {
        QString Id;
        QString Says;
    } cases[] = {
        {QStringLiteral("zhang"), QStringLiteral("已经存在")},
        {QStringLiteral("sa"), QStringLiteral("系统用户(sa)")},
    };
    // Two refusals that pass the editor's own checks but that the window rejects: an id that is
    // already stored, and the sa id.
    for (const auto& c : cases) {
        prompter.ClearShown();
        TOperatorFrm frm;
        int opened = 0;
        // The first run fills in the form and accepts. The window then shows one prompt and runs
        // the editor again for the same new operator with everything typed kept, and the second
        // run cancels.
        frm.RunEditor = [&](TOperatorEditFrm& ed) {
            ++opened;
            if (opened == 1) {
                ed.LoginIdEdit()->setText(c.Id);
                ed.NameEdit()->setText(QStringLiteral("重名"));
                ed.NoteEdit()->setText(QStringLiteral("备注一"));
                ed.PasswordEdit()->setText(QStringLiteral("p"));
                ed.Password2Edit()->setText(QStringLiteral("p"));
                // 销售开单 carries right 17, as the second run's TickedRights shows.
                ed.SetRightTicked(RowOf(QStringLiteral("销售开单")), true);
                return ed.TryAccept();
            }
            EXPECT_EQ(ed.LoginIdEdit()->text(), c.Id);
            EXPECT_FALSE(ed.LoginIdEdit()->isReadOnly()) << "still a new operator";
            EXPECT_EQ(ed.NameEdit()->text(), QStringLiteral("重名"));
            EXPECT_EQ(ed.NoteEdit()->text(), QStringLiteral("备注一"));
            EXPECT_EQ(ed.PasswordEdit()->text(), QStringLiteral("p"));
            EXPECT_EQ(ed.Password2Edit()->text(), QStringLiteral("p"));
            EXPECT_EQ(ed.TickedRights(), QVector<int>{17});
            return false; // 取消
        };
        frm.AddOperator();
        // Exactly two runs: the refusal reopens the editor once, and the cancel ends the loop.
        EXPECT_EQ(opened, 2) << c.Id.toStdString();
        ASSERT_EQ(prompter.All.size(), 1) << c.Id.toStdString();
        EXPECT_TRUE(prompter.All[0].Text.contains(c.Says)) << prompter.All[0].Text.toStdString();
        EXPECT_EQ(ListTexts(frm.List()), QStringList{QStringLiteral("zhang")});
    }
    // The refused adds leave the existing zhang's name and password as they were.
    EXPECT_EQ(Stored(QStringLiteral("zhang")).Name, QStringLiteral("张三"));
    EXPECT_TRUE(CheckPassword(Stored(QStringLiteral("zhang")), QStringLiteral("1")));
}

TEST_P(OperatorWindows, UpdateWithAnEmptyPairKeepsThePassword)
{
    AddOp(QStringLiteral("zhang"), QStringLiteral("123"), QStringLiteral(",9,"), QStringLiteral("张三"));
    TOperatorFrm frm;
    // Select returns false when the id is not in the list; the editor below opens on the selected
    // row.
    ASSERT_TRUE(frm.Select(QStringLiteral("zhang")));

    // An existing operator opens with a read-only id, empty password fields and the hint shown.
    // Leaving both password fields empty must keep the stored password.
    frm.RunEditor = [&](TOperatorEditFrm& ed) {
        EXPECT_EQ(ed.LoginIdEdit()->text(), QStringLiteral("zhang"));
        EXPECT_TRUE(ed.LoginIdEdit()->isReadOnly());
        EXPECT_EQ(ed.NameEdit()->text(), QStringLiteral("张三"));
        EXPECT_TRUE(ed.PasswordEdit()->text().isEmpty()) << "the stored hash is never shown";
        EXPECT_TRUE(ed.Password2Edit()->text().isEmpty());
        EXPECT_TRUE(ed.PasswordHint()->isVisibleTo(&ed));
        EXPECT_EQ(ed.PasswordHint()->text(), QStringLiteral("不修改密码请留空"));
        ed.NameEdit()->setText(QStringLiteral("张三丰"));
        return ed.TryAccept();
    };
    frm.EditSelected();
    TOperator zhang = Stored(QStringLiteral("zhang"));
    EXPECT_EQ(zhang.Name, QStringLiteral("张三丰"));
    EXPECT_TRUE(CheckPassword(zhang, QStringLiteral("123")));

    // A typed pair replaces it.
    frm.RunEditor = [&](TOperatorEditFrm& ed) {
        EXPECT_EQ(ed.NameEdit()->text(), QStringLiteral("张三丰")) << "the list shows what was stored";
        ed.PasswordEdit()->setText(QStringLiteral("new"));
        ed.Password2Edit()->setText(QStringLiteral("new"));
        return ed.TryAccept();
    };
    frm.EditSelected();
    zhang = Stored(QStringLiteral("zhang"));
    EXPECT_TRUE(CheckPassword(zhang, QStringLiteral("new")));
    EXPECT_FALSE(CheckPassword(zhang, QStringLiteral("123")));
    EXPECT_TRUE(prompter.All.isEmpty());
}

TEST_P(OperatorWindows, RightsRoundTripThroughTheWindowIncludingThe55Pair)
{
    AddOp(QStringLiteral("zhang"), QStringLiteral("1"));
    TOperatorFrm frm;
    ASSERT_TRUE(frm.Select(QStringLiteral("zhang")));
    // Ticking 盘点审核 also ticks 采购审核, so three calls store four ids: 9, 55 twice and 100001, in list
    // order.
    frm.RunEditor = [&](TOperatorEditFrm& ed) {
        ed.SetRightTicked(RowOf(QStringLiteral("操作员及权限管理")), true);
        ed.SetRightTicked(RowOf(QStringLiteral("盘点审核")), true);
        ed.SetRightTicked(RowOf(QStringLiteral("客户资料设置")), true);
        return ed.TryAccept();
    };
    frm.EditSelected();
    EXPECT_EQ(Stored(QStringLiteral("zhang")).Rights, QStringLiteral(",9,,55,,55,,100001,"));

    frm.RunEditor = [&](TOperatorEditFrm& ed) {
        EXPECT_EQ(ed.TickedRights(), (QVector<int>{9, 55, 55, 100001}));
        EXPECT_TRUE(ed.IsRightTicked(RowOf(QStringLiteral("采购审核"))));
        // Unticking one approval row drops both 55 entries from the stored text.
        ed.SetRightTicked(RowOf(QStringLiteral("采购审核")), false);
        return ed.TryAccept();
    };
    frm.EditSelected();
    const TOperator zhang = Stored(QStringLiteral("zhang"));
    EXPECT_EQ(zhang.Rights, QStringLiteral(",9,,100001,"));
    EXPECT_FALSE(HasRight(zhang, 55));
    EXPECT_TRUE(HasRight(zhang, Rights::Operators));
}

TEST_P(OperatorWindows, DeleteAsksFirst)
{
    AddOp(QStringLiteral("zhang"), QStringLiteral("1"));
    AddOp(QStringLiteral("wang"), QStringLiteral("2"));
    TOperatorFrm frm;
    frm.show();
    ASSERT_TRUE(frm.Select(QStringLiteral("zhang")));

    // Answers are used in order by confirmation prompts. false answers the okcancel question with
    // cancel, so zhang stays both in the list and in the table.
    prompter.Answers.enqueue(false);
    frm.DeleteButton()->click();
    ASSERT_EQ(prompter.All.size(), 1);
    EXPECT_EQ(prompter.All[0].Kind, QStringLiteral("okcancel"));
    EXPECT_TRUE(prompter.All[0].Text.contains(QStringLiteral("zhang")));
    EXPECT_EQ(ListTexts(frm.List()), (QStringList{QStringLiteral("wang"), QStringLiteral("zhang")}));
    EXPECT_FALSE(Stored(QStringLiteral("zhang")).LoginId.isEmpty());

    // With true, the operator is removed from both the list and the table.
    prompter.Answers.enqueue(true);
    frm.DeleteButton()->click();
    EXPECT_EQ(ListTexts(frm.List()), QStringList{QStringLiteral("wang")});
    EXPECT_TRUE(Stored(QStringLiteral("zhang")).LoginId.isEmpty());
    EXPECT_EQ(Db().Scalar(QStringLiteral("select count(*) from operator")).toInt(), 2) << "sa and wang";
    // The list may move the selection to the neighbour; the buttons follow whatever it shows.
    EXPECT_EQ(frm.DeleteButton()->isEnabled(), !frm.SelectedLoginId().isEmpty());

    // Deleting the last listed operator leaves an empty list and both buttons disabled.
    ASSERT_TRUE(frm.Select(QStringLiteral("wang")));
    prompter.Answers.enqueue(true);
    frm.DeleteButton()->click();
    EXPECT_TRUE(ListTexts(frm.List()).isEmpty());
    EXPECT_FALSE(frm.PropButton()->isEnabled()) << "nothing left to act on";
    EXPECT_FALSE(frm.DeleteButton()->isEnabled());
}

TEST_P(OperatorWindows, EditingAnOperatorDeletedElsewhereDropsItFromTheList)
{
    AddOp(QStringLiteral("zhang"), QStringLiteral("1"));
    TOperatorFrm frm;
    ASSERT_TRUE(frm.Select(QStringLiteral("zhang")));
    // The row is removed behind the window's back, so the list still shows zhang when the editor
    // opens.
    Db().ExecSql(QStringLiteral("delete from operator where LoginId='zhang'"));
    int opened = 0;
    frm.RunEditor = [&](TOperatorEditFrm& ed) {
        ++opened;
        return ed.TryAccept();
    };
    // The editor accepts. The window then shows one prompt naming zhang and drops him from the
    // list.
    frm.EditSelected();
    EXPECT_EQ(opened, 1) << "no point reopening the editor on a deleted operator";
    EXPECT_TRUE(ListTexts(frm.List()).isEmpty());
    ASSERT_EQ(prompter.All.size(), 1);
    EXPECT_TRUE(prompter.All[0].Text.contains(QStringLiteral("zhang")));
}

// ---------------------------------------------------------------- change password

TEST_P(OperatorWindows, ChangePasswordPaths)
{
    AddOp(QStringLiteral("zhang"), QStringLiteral("123"));
    // The window works on CurrentOperator(), so zhang must be logged in; his id appears as a
    // label.
    ASSERT_TRUE(TryLogin(CurrentOperator(), QStringLiteral("zhang"), QStringLiteral("123")));
    TPasswordFrm frm;
    frm.show();
    EXPECT_EQ(frm.windowTitle(), QStringLiteral("更改密码"));
    EXPECT_TRUE(HasLabel(&frm, QStringLiteral("zhang")));

    // New passwords differ: nothing is checked or stored yet.
    frm.CurrentEdit()->setText(QStringLiteral("123"));
    frm.NewEdit()->setText(QStringLiteral("abc"));
    frm.ConfirmEdit()->setText(QStringLiteral("abd"));
    // A mismatch clears only the two new-password fields; the current password stays typed.
    frm.OkButton()->click();
    EXPECT_TRUE(frm.isVisible());
    ASSERT_EQ(prompter.All.size(), 1);
    EXPECT_EQ(prompter.All[0].Kind, QStringLiteral("info"));
    EXPECT_EQ(prompter.All[0].Text, Info(QStringLiteral("两次输入的新密码不一样,请确认并重新输入.")));
    EXPECT_TRUE(frm.NewEdit()->text().isEmpty());
    EXPECT_TRUE(frm.ConfirmEdit()->text().isEmpty());
    EXPECT_EQ(frm.CurrentEdit()->text(), QStringLiteral("123"));

    // Wrong current password.
    prompter.ClearShown();
    frm.CurrentEdit()->setText(QStringLiteral("12"));
    frm.NewEdit()->setText(QStringLiteral("abc"));
    frm.ConfirmEdit()->setText(QStringLiteral("abc"));
    // The new pair matches this time, so the current password is checked and refused, and the
    // stored password stays as it was.
    frm.OkButton()->click();
    EXPECT_TRUE(frm.isVisible());
    ASSERT_EQ(prompter.All.size(), 1);
    EXPECT_EQ(prompter.All[0].Text, Info(QStringLiteral("当前密码验证失败,请确认并重新输入.")));
    EXPECT_TRUE(CheckPassword(Stored(QStringLiteral("zhang")), QStringLiteral("123")));

    // Right one.
    prompter.ClearShown();
    frm.CurrentEdit()->setText(QStringLiteral("123"));
    // Only the current password is retyped: the new and confirm fields still hold "abc" because a
    // wrong current password does not clear them.
    frm.OkButton()->click();
    EXPECT_EQ(frm.result(), QDialog::Accepted);
    ASSERT_EQ(prompter.All.size(), 1);
    EXPECT_EQ(prompter.All[0].Text, Info(QStringLiteral("密码更改成功! 下次登陆时请使用新密码.")));
    TOperator again;
    EXPECT_TRUE(TryLogin(again, QStringLiteral("zhang"), QStringLiteral("abc")));
    EXPECT_FALSE(TryLogin(again, QStringLiteral("zhang"), QStringLiteral("123")));
    EXPECT_TRUE(CheckPassword(CurrentOperator(), QStringLiteral("abc"))) << "the working operator knows it too";
}

TEST_P(OperatorWindows, ChangeMyPasswordRunsModally)
{
    // sa logs in with an empty password, so the current-password field in the modal window can
    // stay empty.
    ASSERT_TRUE(TryLogin(CurrentOperator(), QStringLiteral("sa"), QString()));
    TModalDriver driver([](QWidget* w) {
        auto* frm = static_cast<TPasswordFrm*>(w);
        frm->NewEdit()->setText(QStringLiteral("s3cret"));
        frm->ConfirmEdit()->setText(QStringLiteral("s3cret"));
        frm->OkButton()->click();
    });
    // ChangeMyPassword blocks in a modal window until the driver's OK closes it. Afterwards only
    // the new password logs sa in.
    ChangeMyPassword();
    EXPECT_EQ(driver.Count, 1);
    TOperator sa;
    EXPECT_FALSE(TryLogin(sa, QStringLiteral("sa"), QString()));
    EXPECT_TRUE(TryLogin(sa, QStringLiteral("sa"), QStringLiteral("s3cret")));
}

// ---------------------------------------------------------------- about

TEST_P(OperatorWindows, AboutShowsVersionAndDatabase)
{
    // Built without being shown: the labels already exist after construction.
    TAboutFrm frm;
    EXPECT_EQ(frm.windowTitle(), QStringLiteral("关于"));
    // Besides the AppInfo strings, qVersion() gives the Qt version the program is running with.
    for (const QString& text : {AppInfo::Title, AppInfo::Version, AppInfo::Build, AppInfo::ProductCode, QString::fromLatin1(qVersion())})
        EXPECT_TRUE(HasLabel(&frm, text)) << text.toStdString();
    // DatabaseText starts with the name of this test instance's backend and includes the
    // connection's Data Source.
    const QString db = TAboutFrm::DatabaseText();
    EXPECT_TRUE(db.startsWith(IsPg() ? QStringLiteral("PostgreSQL") : QStringLiteral("SQLite"))) << db.toStdString();
    EXPECT_TRUE(db.contains(Db().ConnProperty(QStringLiteral("Data Source")))) << db.toStdString();
    EXPECT_TRUE(HasLabel(&frm, db));
}

// ---------------------------------------------------------------- pictures

TEST_P(OperatorWindows, Screenshots)
{
    // zhang gets four rights so the editor picture shows ticked rows, including the 55 pair.
    AddOp(QStringLiteral("zhang"), QStringLiteral("1"), QStringLiteral(",9,,14,,16,,55,"), QStringLiteral("张三"));
    AddOp(QStringLiteral("wang"), QStringLiteral("2"));
    AddOp(QStringLiteral("lisi"), QStringLiteral("3"));
    // The login picture shows zhang filled in from the remembered id.
    TConfiger::SetLastLoginId(QStringLiteral("zhang"));
    // The -pg suffix keeps the PostgreSQL pictures from overwriting the others.
    const QString suffix = IsPg() ? QStringLiteral("-pg") : QString();
    {
        TLoginFrm frm;
        SaveShot(&frm, QStringLiteral("login") + suffix);
    }
    {
        TOperatorFrm frm;
        frm.Select(QStringLiteral("wang"));
        SaveShot(&frm, QStringLiteral("operators") + suffix);
    }
    {
        TOperatorEditFrm ed;
        TOperator op = Stored(QStringLiteral("zhang"));
        // The stored hash is cleared before the operator reaches the editor.
        op.Password.clear();
        ed.SetOperator(op, false);
        SaveShot(&ed, QStringLiteral("operator-edit") + suffix);
    }
    // The password window shows the working operator, so zhang logs in before its picture is
    // taken.
    ASSERT_TRUE(TryLogin(CurrentOperator(), QStringLiteral("zhang"), QStringLiteral("1")));
    {
        TPasswordFrm frm;
        SaveShot(&frm, QStringLiteral("password") + suffix);
    }
    {
        TAboutFrm frm;
        SaveShot(&frm, QStringLiteral("about") + suffix);
    }
}

// Instantiates the parameterized fixture through the DbTest macro; IsPg() tells its instances
// apart.
INSTANTIATE_DB_TEST(OperatorWindows);
