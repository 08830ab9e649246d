// Guessing passwords gets slower with each miss of one login id, and text the database cannot
// keep is refused with the field named, on both engines, before it reaches the database.
#include "DbTest.h"

#include "core/Operator.h"
#include "data/Errors.h"

namespace {
// Records the waits instead of sleeping them.
struct TWaits {
    QList<int> Ms;
    TLoginWait Prev;
    TWaits()
    {
        Prev = SetLoginWait([this](int ms) { Ms << ms; });
    }
    ~TWaits() { SetLoginWait(Prev); }
};
} // namespace

TEST(LoginDelay, GrowsWithConsecutiveMissesUpToAHalfMinute)
{
    const int expected[] = {0, 0, 1000, 2000, 4000, 8000, 16000, 30000, 30000};
    for (int n = 1; n <= 9; ++n)
        EXPECT_EQ(LoginDelayMs(n), expected[n - 1]) << n;
}

class LoginGuardTest : public DbTest {
protected:
    void AddPlain(const QString& id, const QString& password)
    {
        Db().ExecSql(QStringLiteral("insert into operator (LoginId, [Password], Name, Rights) values (:Id, :P, :Id, '')"),
                     {{QStringLiteral("Id"), id}, {QStringLiteral("P"), password}});
    }
};

// Before, a wrong password was answered at once however often it was tried.
TEST_P(LoginGuardTest, MissesOfOneLoginIdAreAnsweredMoreSlowly)
{
    AddPlain(QStringLiteral("bob"), QStringLiteral("right"));
    AddPlain(QStringLiteral("amy"), QStringLiteral("hers"));
    TWaits waits;
    TOperator op;
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(TryLogin(op, QStringLiteral("bob"), QStringLiteral("wrong%1").arg(i)));
    EXPECT_EQ(waits.Ms, (QList<int>{1000, 2000, 4000}));
    // Another login id counts on its own; an unknown one is slowed like a known one.
    EXPECT_FALSE(TryLogin(op, QStringLiteral("amy"), QStringLiteral("x")));
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(TryLogin(op, QStringLiteral("ghost%1").arg(GetParam() == TDbEngine::SQLite ? 1 : 2), QStringLiteral("x")));
    EXPECT_EQ(waits.Ms, (QList<int>{1000, 2000, 4000, 1000}));
    // Success starts the count again.
    EXPECT_TRUE(TryLogin(op, QStringLiteral("bob"), QStringLiteral("right")));
    EXPECT_EQ(LoginFailureCount(QStringLiteral("bob")), 0);
    waits.Ms.clear();
    EXPECT_FALSE(TryLogin(op, QStringLiteral("bob"), QStringLiteral("wrong")));
    EXPECT_EQ(waits.Ms, QList<int>());
    EXPECT_TRUE(TryLogin(op, QStringLiteral("amy"), QStringLiteral("hers")));
    EXPECT_TRUE(TryLogin(op, QStringLiteral("bob"), QStringLiteral("right"))); // the next engine starts clean
}

// Before, PostgreSQL failed with a server error on a NUL and both engines changed half of a
// surrogate pair into something else without a word.
TEST_P(LoginGuardTest, TextTheDatabaseCannotKeepIsRefusedNamingTheField)
{
    const struct {
        const char* Case;
        QString Text;
        const char* Says;
    } cases[] = {
        {"NUL", QStringLiteral("甲") + QChar(u'\0') + QStringLiteral("乙"), "NUL"},
        {"lone high surrogate", QStringLiteral("a") + QChar(0xD83D), "D83D"},
        {"lone low surrogate", QChar(0xDE00) + QStringLiteral("b"), "DE00"},
        {"pair reversed", QString(QChar(0xDE00)) + QChar(0xD83D), "DE00"},
    };
    for (const auto& c : cases) {
        try {
            Db().ExecSql(QStringLiteral("insert into warehouse (Id, Name, [Note]) values (1, '仓', :Note)"), {{QStringLiteral("Note"), c.Text}});
            ADD_FAILURE() << c.Case << ": stored";
        } catch (const EDatabaseError& e) {
            ADD_FAILURE() << c.Case << ": reached the database: " << e.Message().toStdString();
        } catch (const EqdError& e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("Note"))) << c.Case << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains(QString::fromLatin1(c.Says))) << c.Case << e.Message().toStdString();
        }
        EXPECT_EQ(Db().Scalar(QStringLiteral("select count(*) from warehouse")).toInt(), 0) << c.Case;
    }
    // Characters outside the basic plane, as pairs, are ordinary text and come back unchanged.
    const QString emoji = QStringLiteral("仓库😀𠀀");
    Db().ExecSql(QStringLiteral("insert into warehouse (Id, Name) values (1, :Name)"), {{QStringLiteral("Name"), emoji}});
    EXPECT_EQ(Db().Scalar(QStringLiteral("select Name from warehouse where Id=1")).toString(), emoji);
}

INSTANTIATE_DB_TEST(LoginGuardTest);
