// Operators: rights, passwords, login, the operator list and the desktop layout.
#include "DbTest.h"

#include "core/Operator.h"
#include "data/Errors.h"

#include <QRegularExpression>
#include <QSet>

namespace {
// A minimal operator carrying only a login id and a rights text, enough for the rights checks.
TOperator Op(const QString& id, const QString& rights)
{
    TOperator op;
    op.LoginId = id;
    op.Rights = rights;
    return op;
}
} // namespace

// Rights are stored as ",n," items. HasRight matches whole numbers, so ",1,,14," grants 1 and 14
// but not 4, 41 or 11, which appear only as digit runs inside them.
TEST(Rights, HeldRightsAreWholeNumbers)
{
    const TOperator clerk = Op(QStringLiteral("zhang"), QStringLiteral(",1,,14,"));
    const struct {
        int number;
        bool held;
    } cases[] = {{1, true}, {14, true}, {4, false}, {41, false}, {11, false}, {-1, false}, {-9, false}, {10000, false}};
    for (const auto& c : cases)
        EXPECT_EQ(HasRight(clerk, c.number), c.held) << c.number;

    // The login id sa, exactly in lower case, holds every right, negative and large numbers
    // included. "SA" is refused, and an operator with no id holds nothing.
    const TOperator sa = Op(QStringLiteral("sa"), QString());
    for (int n : {-9, 1, 8, 10000, 100001, 10007})
        EXPECT_TRUE(HasRight(sa, n)) << n;
    EXPECT_FALSE(HasRight(Op(QStringLiteral("SA"), QString()), -9)) << "only the login id sa";
    EXPECT_FALSE(HasRight(TOperator(), 8));
}

// RightItems is the fixed list of 58 tickable rights in display order; the spot checks pin the
// first item, the last item and a few in between to their captions and numbers.
TEST(Rights, TickedItemsGrantExactlyThemselves)
{
    const QVector<TRightItem>& items = RightItems();
    ASSERT_EQ(items.size(), 58);
    EXPECT_EQ(items.first().Caption, QStringLiteral("仓库及店铺设置"));
    EXPECT_EQ(items.first().Number, 12);
    EXPECT_EQ(items[19].Caption, QStringLiteral("盘点审核"));
    EXPECT_EQ(items[19].Number, 55);
    EXPECT_EQ(items[48].Caption, QStringLiteral("数据清理"));
    EXPECT_EQ(items[48].Number, Rights::ClearData);
    EXPECT_EQ(items[50].Number, Rights::Operators);
    EXPECT_EQ(items.last().Caption, QStringLiteral("工具菜单设置"));
    EXPECT_EQ(items.last().Number, Rights::ToolLinks);

    // RightsText wraps each number in commas and joins them, {9, 14, 10002} giving
    // ",9,,14,,10002,", and an empty list gives empty text.
    EXPECT_EQ(RightsText({9, 14, 10002}), QStringLiteral(",9,,14,,10002,"));
    EXPECT_EQ(RightsText({}), QString());

    // Leaving one item out takes away that right and no other, whatever the numbers share.
    for (const TRightItem& left : items) {
        // Each item in turn is left out; the rest are ticked, and only the left-out number must be
        // refused.
        QVector<int> ticked;
        for (const TRightItem& i : items)
            if (i.Number != left.Number)
                ticked << i.Number;
        const TOperator op = Op(QStringLiteral("li"), RightsText(ticked));
        EXPECT_FALSE(HasRight(op, left.Number)) << left.Caption.toStdString();
        for (int n : ticked)
            EXPECT_TRUE(HasRight(op, n)) << n;
    }
}

// A held right returns true with no prompt. A refused one shows an info prompt naming the number
// in parentheses, then throws EAbort, or returns false when the third argument is false. The texts
// show SeeCost as 48 and ClearData as -9.
TEST(Rights, RefusalShowsTheNumberAndStops)
{
    TScriptedPrompter prompter;
    TPrompterScope scope(&prompter);
    const TOperator clerk = Op(QStringLiteral("zhang"), QStringLiteral(",16,"));
    EXPECT_TRUE(CheckRight(clerk, 16));
    EXPECT_TRUE(prompter.All.isEmpty());

    EXPECT_THROW(CheckRight(clerk, Rights::SeeCost), EAbort);
    EXPECT_FALSE(CheckRight(clerk, Rights::ClearData, false));
    ASSERT_EQ(prompter.All.size(), 2);
    EXPECT_EQ(prompter.All[0].Kind, QStringLiteral("info"));
    EXPECT_EQ(prompter.All[0].Text, QStringLiteral("对不起,您没有该功能的操作权限,请与管理员联系(48)."));
    EXPECT_EQ(prompter.All[1].Text, QStringLiteral("对不起,您没有该功能的操作权限,请与管理员联系(-9)."));

    // The current operator's overload.
    const TOperator saved = CurrentOperator();
    // The one-argument overload checks CurrentOperator(), shared global state, so the test saves
    // and restores it. Only the clerk's refusal adds a prompt, which brings the count to 3.
    CurrentOperator() = clerk;
    EXPECT_THROW(CheckRight(Rights::Options), EAbort);
    CurrentOperator() = Op(QStringLiteral("sa"), QString());
    EXPECT_TRUE(CheckRight(Rights::Options));
    CurrentOperator() = saved;
    EXPECT_EQ(prompter.All.size(), 3);

    // RequireSa accepts only the sa login id. A clerk holding -9 and 100001 is still refused, with
    // its own message.
    prompter.ClearShown();
    EXPECT_NO_THROW(RequireSa(Op(QStringLiteral("sa"), QString())));
    EXPECT_THROW(RequireSa(Op(QStringLiteral("zhang"), QStringLiteral(",-9,,100001,"))), EAbort);
    ASSERT_EQ(prompter.All.size(), 1);
    EXPECT_EQ(prompter.All[0].Text, QStringLiteral("只有系统用户(sa)才能执行此操作."));
}

TEST(Passwords, StoredAsSaltedHash)
{
    const QString password = QStringLiteral("秘密pass1");
    const QString a = HashPassword(password);
    const QString b = HashPassword(password);
    // Hash form: "pbkdf2$<iterations>$<32 hex salt>$<64 hex digest>", at most 255 characters and
    // never containing the password. Two hashes of one password differ because each gets its own
    // salt, yet both check.
    const QRegularExpression form(QStringLiteral("^pbkdf2\\$%1\\$[0-9a-f]{32}\\$[0-9a-f]{64}$").arg(PasswordHashIterations));
    EXPECT_TRUE(form.match(a).hasMatch()) << a.toStdString();
    EXPECT_LE(a.size(), 255);
    EXPECT_FALSE(a.contains(password));
    EXPECT_NE(a, b) << "each hash has its own salt";
    EXPECT_TRUE(IsPasswordHash(a));
    EXPECT_EQ(HashPassword(QString()), QString()) << "no password stays no password";

    TOperator op;
    op.LoginId = QStringLiteral("zhang");
    op.Password = a;
    EXPECT_TRUE(CheckPassword(op, password));
    op.Password = b;
    EXPECT_TRUE(CheckPassword(op, password));
    // Refused inputs: a prefix, a trailing space, empty text, and the stored hash text itself.
    for (const QString& wrong : {QStringLiteral("秘密pass"), QStringLiteral("秘密pass1 "), QString(), a})
        EXPECT_FALSE(CheckPassword(op, wrong)) << wrong.toStdString();

    // One changed digit of the hash and the password no longer matches; broken forms are not hashes.
    QString damaged = a;
    // The last hex digit is flipped (0 to 1, anything else to 0), so the hash differs by exactly
    // one digit.
    damaged[damaged.size() - 1] = damaged.back() == u'0' ? u'1' : u'0';
    op.Password = damaged;
    EXPECT_FALSE(CheckPassword(op, password));
    // Refused forms: zero iterations with short fields, non-numeric iterations, no digest part,
    // and a digest one digit short.
    for (const QString& bad : {QStringLiteral("pbkdf2$0$00$00"), QStringLiteral("pbkdf2$x$%1$%2").arg(QString(32, u'a'), QString(64, u'b')),
                               QStringLiteral("pbkdf2$1000$%1").arg(QString(32, u'a')), a.left(a.size() - 1)})
        EXPECT_FALSE(IsPasswordHash(bad)) << bad.toStdString();

    // A text in the hash form that does not parse is a damaged hash: before, it was taken for
    // a plain password and its own text let anyone in.
    for (const QString& bad : {QStringLiteral("pbkdf2$0$00$00"), a.left(a.size() - 1), QStringLiteral("pbkdf2$")}) {
        op.Password = bad;
        EXPECT_FALSE(IsOldPlainPassword(bad)) << bad.toStdString();
        EXPECT_FALSE(CheckPassword(op, bad)) << bad.toStdString();
        EXPECT_FALSE(CheckPassword(op, password)) << bad.toStdString();
    }

    // Old plain text: exactly as typed; no login id never checks.
    op.Password = QStringLiteral("abc");
    EXPECT_TRUE(CheckPassword(op, QStringLiteral("abc")));
    EXPECT_FALSE(CheckPassword(op, QStringLiteral("ABC")));
    op.Password.clear();
    // An empty stored password accepts only empty input, and only while the operator has a login
    // id.
    EXPECT_TRUE(CheckPassword(op, QString()));
    EXPECT_FALSE(CheckPassword(op, QStringLiteral("abc")));
    op.LoginId.clear();
    EXPECT_FALSE(CheckPassword(op, QString()));
}

// ---------------------------------------------------------------------------------------------

class OperatorTest : public DbTest {
protected:
    // The base SetUp runs first. The previous wait hook is kept in m_wait and restored before the
    // base TearDown, so other tests see the original hook.
    void SetUp() override
    {
        DbTest::SetUp();
        m_wait = SetLoginWait([](int) {}); // failed attempts here must not sleep
    }
    void TearDown() override
    {
        SetLoginWait(m_wait);
        DbTest::TearDown();
    }
    TLoginWait m_wait;
    // Writes the password column raw, as old plain text that never went through hashing. The name
    // is the id followed by "名", so tests can tell which row a loaded name came from.
    void AddPlain(const QString& id, const QString& password, const QString& rights = QString())
    {
        Db().ExecSql(QStringLiteral("insert into operator (LoginId, [Password], Name, Rights) values (:Id, :P, :N, :R)"),
                     {{QStringLiteral("Id"), id}, {QStringLiteral("P"), password}, {QStringLiteral("N"), QString(id + QStringLiteral("名"))}, {QStringLiteral("R"), rights}});
    }
    QString StoredPassword(const QString& id)
    {
        return Db().Scalar(QStringLiteral("select [Password] from operator where LoginId=:Id"), {{QStringLiteral("Id"), id}}).toString();
    }
    // Fills every operator field, so list round trips can compare each one.
    static TOperator Full(const QString& id, const QString& password)
    {
        TOperator op;
        op.LoginId = id;
        op.Password = password;
        op.Name = QStringLiteral("张三");
        op.Contact = QStringLiteral("13800000000");
        op.Note = QStringLiteral("仓库");
        op.Rights = QStringLiteral(",16,,17,");
        return op;
    }
};

// A lookup that fails returns false and leaves the target unchanged. Login ids are compared
// exactly, so "ZHANG" does not find "zhang".
TEST_P(OperatorTest, LoadOperator)
{
    AddPlain(QStringLiteral("zhang"), QStringLiteral("abc"), QStringLiteral(",16,"));
    TOperator op = Op(QStringLiteral("keep"), QStringLiteral(",1,"));
    EXPECT_FALSE(LoadOperator(op, QStringLiteral("nobody")));
    EXPECT_EQ(op.LoginId, QStringLiteral("keep"));
    EXPECT_EQ(op.Rights, QStringLiteral(",1,"));
    EXPECT_FALSE(LoadOperator(op, QStringLiteral("ZHANG"))) << "login ids are exact";
    ASSERT_TRUE(LoadOperator(op, QStringLiteral("zhang")));
    EXPECT_EQ(op.LoginId, QStringLiteral("zhang"));
    EXPECT_EQ(op.Password, QStringLiteral("abc"));
    EXPECT_EQ(op.Name, QStringLiteral("zhang名"));
    EXPECT_EQ(op.Rights, QStringLiteral(",16,"));
}

// A failed attempt changes neither the stored password nor op. The first success replaces the
// plain text with a hash and copies the row into op. Later logins check that hash without
// rewriting it, and typing the hash text itself is refused.
TEST_P(OperatorTest, LoginUpgradesAPlainPasswordOnce)
{
    AddPlain(QStringLiteral("zhang"), QStringLiteral("abc"));
    TOperator op;
    EXPECT_FALSE(TryLogin(op, QStringLiteral("zhang"), QStringLiteral("abd")));
    EXPECT_EQ(StoredPassword(QStringLiteral("zhang")), QStringLiteral("abc")) << "a failed login changes nothing";
    EXPECT_TRUE(op.LoginId.isEmpty());

    ASSERT_TRUE(TryLogin(op, QStringLiteral("zhang"), QStringLiteral("abc")));
    const QString stored = StoredPassword(QStringLiteral("zhang"));
    EXPECT_TRUE(IsPasswordHash(stored)) << stored.toStdString();
    EXPECT_EQ(op.Password, stored);
    EXPECT_EQ(op.Name, QStringLiteral("zhang名"));

    // The next login checks the hash and leaves it as it is.
    TOperator again;
    EXPECT_TRUE(TryLogin(again, QStringLiteral("zhang"), QStringLiteral("abc")));
    EXPECT_EQ(StoredPassword(QStringLiteral("zhang")), stored);
    EXPECT_FALSE(TryLogin(again, QStringLiteral("zhang"), stored)) << "the stored text is not the password";

    // No password stays no password.
    TOperator sa;
    // sa exists in the test database without AddPlain, logs in with no password and keeps an empty
    // stored password.
    ASSERT_TRUE(TryLogin(sa, QStringLiteral("sa"), QString()));
    EXPECT_EQ(sa.Name, QStringLiteral("系统管理员"));
    EXPECT_EQ(StoredPassword(QStringLiteral("sa")), QString());
}

// Every refused attempt leaves op empty: a wrong password against no password, an unknown id with
// or without a password, and an empty id. Only then does the empty password for li succeed.
TEST_P(OperatorTest, FailedAttemptsLeaveNothingBehind)
{
    AddPlain(QStringLiteral("li"), QString()); // no password
    AddPlain(QStringLiteral("zhang"), QStringLiteral("abc"));
    TOperator op;
    EXPECT_FALSE(TryLogin(op, QStringLiteral("li"), QStringLiteral("x")));
    EXPECT_FALSE(TryLogin(op, QStringLiteral("ghost"), QString()));
    EXPECT_FALSE(TryLogin(op, QStringLiteral("zhang"), QStringLiteral("x")));
    EXPECT_FALSE(TryLogin(op, QStringLiteral("ghost"), QStringLiteral("abc")));
    EXPECT_FALSE(TryLogin(op, QString(), QString()));
    EXPECT_TRUE(op.LoginId.isEmpty());
    EXPECT_TRUE(TryLogin(op, QStringLiteral("li"), QString()));
    EXPECT_EQ(op.LoginId, QStringLiteral("li"));
}

// A login happens only when the list holds the program and exactly three more entries, the second
// and third being the id and password. Every refusal leaves LoginId and Rights empty.
TEST_P(OperatorTest, CommandLineLoginNeedsExactlyThreeArguments)
{
    AddPlain(QStringLiteral("zhang"), QStringLiteral("abc"), QStringLiteral(",16,"));
    const QString prog = QStringLiteral("lzjxc");
    const struct {
        QStringList arguments;
        bool loggedIn;
    } cases[] = {
        {{prog, QStringLiteral("zhang"), QStringLiteral("abc")}, false},
        {{prog, QStringLiteral("zhang"), QStringLiteral("abc"), QStringLiteral("x"), QStringLiteral("y")}, false},
        {{prog}, false},
        {{prog, QStringLiteral("zhang"), QStringLiteral("abd"), QStringLiteral("x")}, false},
        {{prog, QStringLiteral("zhang"), QStringLiteral("abc"), QStringLiteral("x")}, true},
    };
    for (const auto& c : cases) {
        TOperator op;
        EXPECT_EQ(CommandLineLogin(c.arguments, op), c.loggedIn) << c.arguments.join(u' ').toStdString();
        EXPECT_EQ(op.LoginId, c.loggedIn ? QStringLiteral("zhang") : QString());
        EXPECT_EQ(op.Rights, c.loggedIn ? QStringLiteral(",16,") : QString());
    }
}

// A wrong current password leaves both the stored password and op.Password alone. A right one
// stores a new hash in both, and an empty new password is stored as empty text, which then logs in
// with no password.
TEST_P(OperatorTest, ChangePassword)
{
    AddPlain(QStringLiteral("zhang"), QStringLiteral("abc"));
    TOperator op;
    ASSERT_TRUE(TryLogin(op, QStringLiteral("zhang"), QStringLiteral("abc")));
    const QString before = StoredPassword(QStringLiteral("zhang"));

    EXPECT_FALSE(ChangePassword(op, QStringLiteral("wrong"), QStringLiteral("新密码")));
    EXPECT_EQ(StoredPassword(QStringLiteral("zhang")), before);
    EXPECT_EQ(op.Password, before);

    ASSERT_TRUE(ChangePassword(op, QStringLiteral("abc"), QStringLiteral("新密码")));
    EXPECT_EQ(op.Password, StoredPassword(QStringLiteral("zhang")));
    EXPECT_TRUE(IsPasswordHash(op.Password));
    TOperator check;
    EXPECT_FALSE(TryLogin(check, QStringLiteral("zhang"), QStringLiteral("abc")));
    EXPECT_TRUE(TryLogin(check, QStringLiteral("zhang"), QStringLiteral("新密码")));

    // Back to no password.
    ASSERT_TRUE(ChangePassword(op, QStringLiteral("新密码"), QString()));
    EXPECT_EQ(StoredPassword(QStringLiteral("zhang")), QString());
    EXPECT_TRUE(TryLogin(check, QStringLiteral("zhang"), QString()));
}

// The list shows every operator except sa and hides the password column. AddOperator stores a hash
// for a typed password and empty text for none.
TEST_P(OperatorTest, OperatorList)
{
    TOperatorSet set;
    set.OpenAll();
    EXPECT_EQ(set.RecordCount(), 0) << "sa is not listed";
    EXPECT_EQ(set.LoginIdFld->DisplayLabel, QStringLiteral("登陆名"));
    EXPECT_FALSE(set.PasswordFld->Visible);

    set.AddOperator(Full(QStringLiteral("zhang"), QStringLiteral("abc")));
    set.AddOperator(Full(QStringLiteral("li"), QString()));
    ASSERT_EQ(set.RecordCount(), 2);
    const QString zhangHash = StoredPassword(QStringLiteral("zhang"));
    EXPECT_TRUE(IsPasswordHash(zhangHash));
    EXPECT_EQ(StoredPassword(QStringLiteral("li")), QString());
    ASSERT_TRUE(set.DataSet()->Locate(QStringLiteral("LoginId"), QStringLiteral("zhang")));
    EXPECT_EQ(set.PasswordFld->AsString(), zhangHash);
    EXPECT_EQ(set.NameFld->AsString(), QStringLiteral("张三"));
    TOperator op;
    ASSERT_TRUE(TryLogin(op, QStringLiteral("zhang"), QStringLiteral("abc")));
    EXPECT_EQ(op.Contact, QStringLiteral("13800000000"));
    EXPECT_EQ(op.Note, QStringLiteral("仓库"));
    EXPECT_EQ(op.Rights, QStringLiteral(",16,,17,"));

    // A duplicate login id is refused by the database; the list stays as it was.
    TOperator dup = Full(QStringLiteral("zhang"), QStringLiteral("xyz"));
    dup.Name = QStringLiteral("冒名");
    // The unique login id makes the database throw EDatabaseError; the list keeps its two rows,
    // and zhang's name and hash stay as they were.
    EXPECT_THROW(set.AddOperator(dup), EDatabaseError);
    EXPECT_EQ(set.RecordCount(), 2);
    ASSERT_TRUE(set.DataSet()->Locate(QStringLiteral("LoginId"), QStringLiteral("zhang")));
    EXPECT_EQ(set.NameFld->AsString(), QStringLiteral("张三"));
    EXPECT_EQ(StoredPassword(QStringLiteral("zhang")), zhangHash);

    // An empty password keeps the stored one; a typed one replaces it.
    TOperator changed = Full(QStringLiteral("zhang"), QString());
    changed.Name = QStringLiteral("张三丰");
    changed.Rights = QStringLiteral(",18,");
    // An empty Password keeps the stored hash while the other fields change, and the list row
    // shows the new name with the old hash.
    set.UpdateOperator(changed);
    EXPECT_EQ(StoredPassword(QStringLiteral("zhang")), zhangHash);
    EXPECT_TRUE(TryLogin(op, QStringLiteral("zhang"), QStringLiteral("abc")));
    EXPECT_EQ(op.Name, QStringLiteral("张三丰"));
    EXPECT_EQ(op.Rights, QStringLiteral(",18,"));
    ASSERT_TRUE(set.DataSet()->Locate(QStringLiteral("LoginId"), QStringLiteral("zhang")));
    EXPECT_EQ(set.NameFld->AsString(), QStringLiteral("张三丰"));
    EXPECT_EQ(set.PasswordFld->AsString(), zhangHash);

    changed.Password = QStringLiteral("def");
    set.UpdateOperator(changed);
    EXPECT_FALSE(TryLogin(op, QStringLiteral("zhang"), QStringLiteral("abc")));
    EXPECT_TRUE(TryLogin(op, QStringLiteral("zhang"), QStringLiteral("def")));
    ASSERT_TRUE(set.DataSet()->Locate(QStringLiteral("LoginId"), QStringLiteral("zhang")));
    EXPECT_EQ(set.PasswordFld->AsString(), StoredPassword(QStringLiteral("zhang")));

    // DeleteOperator removes the row from both the list and the table.
    set.DeleteOperator(QStringLiteral("li"));
    EXPECT_EQ(set.RecordCount(), 1);
    EXPECT_FALSE(set.DataSet()->Locate(QStringLiteral("LoginId"), QStringLiteral("li")));
    EXPECT_EQ(Db().Scalar(QStringLiteral("select count(*) from operator where LoginId='li'")).toInt(), 0);

    // The same rows after reopening.
    set.OpenAll();
    // After reopening, only zhang remains, with the updated name.
    ASSERT_EQ(set.RecordCount(), 1);
    EXPECT_EQ(set.LoginIdFld->AsString(), QStringLiteral("zhang"));
    EXPECT_EQ(set.NameFld->AsString(), QStringLiteral("张三丰"));
    EXPECT_TRUE(prompter.All.isEmpty());
}

// Each refusal throws EAbort after a prompt, in this order: an empty id, an id over 20 characters
// (21 given), sa in add, update and delete, a name over 30 characters (31 given), and a row
// someone else deleted.
TEST_P(OperatorTest, OperatorListRefusesBadInput)
{
    TOperatorSet set;
    set.OpenAll();
    set.AddOperator(Full(QStringLiteral("zhang"), QStringLiteral("abc")));

    TOperator blank = Full(QString(), QStringLiteral("abc"));
    EXPECT_THROW(set.AddOperator(blank), EAbort);
    EXPECT_THROW(set.AddOperator(Full(QString(21, u'z'), QString())), EAbort);
    EXPECT_THROW(set.AddOperator(Full(QStringLiteral("sa"), QString())), EAbort);
    EXPECT_THROW(set.UpdateOperator(Full(QStringLiteral("sa"), QStringLiteral("x"))), EAbort);
    EXPECT_THROW(set.DeleteOperator(QStringLiteral("sa")), EAbort);
    TOperator longName = Full(QStringLiteral("zhang"), QStringLiteral("xyz"));
    longName.Name = QString(31, u'名');
    EXPECT_THROW(set.UpdateOperator(longName), EAbort);
    // Someone else removed the row: said so, and the list drops it.
    Db().ExecSql(QStringLiteral("delete from operator where LoginId='zhang'"));
    // The update finds no row, so the list drops zhang as well, leaving a count of 0.
    EXPECT_THROW(set.UpdateOperator(Full(QStringLiteral("zhang"), QString())), EAbort);
    EXPECT_EQ(set.RecordCount(), 0);

    // The table count of 1 afterwards is sa alone, still able to log in with no password.
    EXPECT_EQ(prompter.Texts(), QStringList({QStringLiteral("登陆名不能为空."), QStringLiteral("登陆名不能超过20个字符."),
                                             QStringLiteral("系统用户(sa)不能在操作员列表中添加、修改或删除."),
                                             QStringLiteral("系统用户(sa)不能在操作员列表中添加、修改或删除."),
                                             QStringLiteral("系统用户(sa)不能在操作员列表中添加、修改或删除."),
                                             QStringLiteral("姓名不能超过30个字符."), QStringLiteral("操作员 zhang 不存在,可能已被删除.")}));
    EXPECT_EQ(Db().Scalar(QStringLiteral("select count(*) from operator")).toInt(), 1);
    TOperator sa;
    EXPECT_TRUE(TryLogin(sa, QStringLiteral("sa"), QString())) << "sa untouched";
}

TEST_P(OperatorTest, Layout)
{
    const QStringList actions{QStringLiteral("actBuy"), QStringLiteral("actSale"), QStringLiteral("actStock")};
    QHash<QString, TIconPos> positions;
    positions.insert(QStringLiteral("actBuy"), {120, 40});
    positions.insert(QStringLiteral("actSale"), {0, 300});
    // One "name=x,y" line per action, in the order of actions, joined by CRLF. An action with no
    // position is written at 10,10, as actStock shows.
    const QString text = LayoutText(actions, positions);
    EXPECT_EQ(text, QStringLiteral("actBuy=120,40\r\nactSale=0,300\r\nactStock=10,10"));

    const QHash<QString, TIconPos> parsed = ParseLayout(text);
    ASSERT_EQ(parsed.size(), 3);
    EXPECT_EQ(parsed.value(QStringLiteral("actBuy")).X, 120);
    EXPECT_EQ(parsed.value(QStringLiteral("actBuy")).Y, 40);
    EXPECT_EQ(parsed.value(QStringLiteral("actSale")).X, 0);
    EXPECT_EQ(parsed.value(QStringLiteral("actSale")).Y, 300);
    EXPECT_EQ(LayoutText(actions, parsed), text);

    // Junk is skipped; never-placed icons and missing lines sit at 10,10.
    const QHash<QString, TIconPos> messy = ParseLayout(QStringLiteral("\r\n  actBuy = 5 , 6 \n=1,2\nactSale=0,0\r\nbroken\nx=1\ny=a,b\nz=1,2,3\n\n"));
    // Spaces around names and numbers are trimmed, so "  actBuy = 5 , 6 " gives 5,6. Lines with no
    // name, no '=', one number, non-numbers or three numbers are skipped. actSale=0,0 stays a key
    // but is written back at 10,10.
    EXPECT_EQ(LayoutText({QStringLiteral("actBuy"), QStringLiteral("actSale"), QStringLiteral("actStock")}, messy),
              QStringLiteral("actBuy=5,6\r\nactSale=10,10\r\nactStock=10,10"));
    EXPECT_EQ(QSet<QString>(messy.keyBegin(), messy.keyEnd()), QSet<QString>({QStringLiteral("actBuy"), QStringLiteral("actSale")}));
    EXPECT_TRUE(ParseLayout(QString()).isEmpty());

    // Stored per operator; an operator without one gets sa's.
    AddPlain(QStringLiteral("zhang"), QString());
    // An operator with no layout and none stored for sa gets empty text. Once sa has one, zhang
    // reads sa's until saving its own, and that save leaves sa's unchanged.
    EXPECT_EQ(LoadLayoutText(QStringLiteral("zhang")), QString());
    SaveLayoutText(QStringLiteral("sa"), text);
    EXPECT_EQ(LoadLayoutText(QStringLiteral("zhang")), text);
    SaveLayoutText(QStringLiteral("zhang"), QStringLiteral("actBuy=1,2"));
    EXPECT_EQ(LoadLayoutText(QStringLiteral("zhang")), QStringLiteral("actBuy=1,2"));
    EXPECT_EQ(LoadLayoutText(QStringLiteral("sa")), text);
}

INSTANTIATE_DB_TEST(OperatorTest);
