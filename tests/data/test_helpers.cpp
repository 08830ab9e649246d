// Bill numbers, money in capital numerals, message texts and dates.
#include "DbTest.h"

#include "data/Helpers.h"

TEST(MoneyInWords, Examples)
{
    // Each case pairs an amount with its capital-numeral text; zero and 1e13 both expect an empty
    // string, while 9999999999999.99 still gets full text, and a negative amount gets a leading
    // sign word.
    const struct {
        double amount;
        const char* words;
    } cases[] = {
        {100, "壹佰元整"},
        {100.50, "壹佰元伍角"},
        {100.05, "壹佰元零伍分"},
        {0.50, "伍角"},
        {1002003.04, "壹佰万贰仟零叁元零肆分"},
        {0, ""},
        {12345.67, "壹万贰仟叁佰肆拾伍元陆角柒分"},
        {10000.10, "壹万元壹角"},
        {100010000, "壹亿零壹万元整"},
        {10, "壹拾元整"},
        {100000000, "壹亿元整"},
        {0.01, "壹分"},
        {1, "壹元整"},
        {101, "壹佰零壹元整"},
        {1010.1, "壹仟零壹拾元壹角"},
        {9999999999999.99, "玖万玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分"},
        {-25.5, "负贰拾伍元伍角"},
        {1e13, ""},
    };
    // Streaming the amount after the check names the failing row among the eighteen cases.
    for (const auto& c : cases)
        EXPECT_EQ(MoneyInWords(c.amount), QString::fromUtf8(c.words)) << c.amount;
}

TEST(MessageBoxes, TextsAreExact)
{
    // The scope object is handed the scripted prompter, and every message shown below is then read
    // back from p.All.
    TScriptedPrompter p;
    TPrompterScope scope(&p);
    ShowInfo(QStringLiteral("保存成功"));
    // The three answers are consumed in order by the three confirmations; ShowInfo runs before any
    // answer is queued and asks for none.
    p.Answers << true << false << true;
    EXPECT_TRUE(ConfirmDelete(QStringLiteral("进货单 CG13090001")));
    EXPECT_FALSE(ConfirmDelete());
    EXPECT_TRUE(Confirm(QStringLiteral("要保存吗?")));
    // One info entry plus three confirmations, recorded in call order.
    ASSERT_EQ(p.All.size(), 4);
    EXPECT_EQ(p.All[0].Kind, QStringLiteral("info"));
    // The text is compared with its carriage returns and tabs, so any change in padding fails
    // here.
    EXPECT_EQ(p.All[0].Text, QStringLiteral("\r\n保存成功\t"));
    EXPECT_EQ(p.All[1].Kind, QStringLiteral("okcancel"));
    EXPECT_EQ(p.All[1].Text, QStringLiteral("\r您确定要删除 进货单 CG13090001 吗?\t\t"));
    // With no argument, ConfirmDelete puts a default subject where the bill name went.
    EXPECT_EQ(p.All[2].Text, QStringLiteral("\r您确定要删除 当前记录 吗?\t\t"));
    EXPECT_EQ(p.All[3].Kind, QStringLiteral("yesno"));
    EXPECT_EQ(p.All[3].Text, QStringLiteral("\r要保存吗?"));
}

TEST(Dates, FirstDayAndText)
{
    const QDate first = FirstDayOfMonth();
    EXPECT_EQ(first.day(), 1);
    EXPECT_EQ(first.month(), QDate::currentDate().month());
    // Month and day are padded to two digits: 2013, 9, 3 gives 2013-09-03.
    EXPECT_EQ(DateText(QDate(2013, 9, 3)), QStringLiteral("2013-09-03"));
}

class BillCodeTest : public DbTest {
protected:
    // The stem is the prefix plus the server clock's two-digit year and month, e.g. CG with a
    // server date in September 2013 gives CG1309.
    QString Stem(const QString& prefix) { return prefix + Db().ServerNow().toString(QStringLiteral("yyMM")); }
    void AddBuy(int id, const QString& code)
    {
        Db().ExecSql(QStringLiteral("insert into buy (Id, Code) values (:Id, :Code)"), {{QStringLiteral("Id"), id}, {QStringLiteral("Code"), code}});
    }
};

TEST_P(BillCodeTest, SequenceWithinTheMonth)
{
    const QString stem = Stem(QStringLiteral("CG"));
    EXPECT_EQ(NewBillCode(QStringLiteral("CG"), QStringLiteral("buy")), stem + QStringLiteral("0001"));
    AddBuy(1, stem + QStringLiteral("0009"));
    // With only one row stored, 0010 comes from the highest number 0009 plus one, not from the row
    // count.
    EXPECT_EQ(NewBillCode(QStringLiteral("CG"), QStringLiteral("buy")), stem + QStringLiteral("0010"));
    // Another month's codes and another prefix do not count.
    AddBuy(2, QStringLiteral("CG99010500"));
    Db().ExecSql(QStringLiteral("insert into sale (Id, Code) values (1, :C)"), {{QStringLiteral("C"), QString(Stem(QStringLiteral("XS")) + QStringLiteral("0777"))}});
    // CG99010500 belongs to another month and the XS code lives in sale, so the buy sequence stays
    // at 0010.
    EXPECT_EQ(NewBillCode(QStringLiteral("CG"), QStringLiteral("buy")), stem + QStringLiteral("0010"));
    EXPECT_EQ(NewBillCode(QStringLiteral("XS"), QStringLiteral("sale")), Stem(QStringLiteral("XS")) + QStringLiteral("0778"));
}

TEST_P(BillCodeTest, SequenceGrowsPast9999AndNeverRepeats)
{
    const QString stem = Stem(QStringLiteral("CG"));
    AddBuy(1, stem + QStringLiteral("9998"));
    AddBuy(2, stem + QStringLiteral("9999"));
    const QString a = NewBillCode(QStringLiteral("CG"), QStringLiteral("buy"));
    // After 9999 the sequence widens to five digits rather than wrapping to 0001.
    EXPECT_EQ(a, stem + QStringLiteral("10000"));
    AddBuy(3, a);
    const QString b = NewBillCode(QStringLiteral("CG"), QStringLiteral("buy"));
    // As text, stem plus 10000 sorts below stem plus 9999 (its first differing character is 1
    // against 9), so a text maximum would give 10000 again; 10001 shows the numbers are compared
    // as numbers.
    EXPECT_EQ(b, stem + QStringLiteral("10001"));
    AddBuy(4, b);
    EXPECT_EQ(NewBillCode(QStringLiteral("CG"), QStringLiteral("buy")), stem + QStringLiteral("10002"));
}

INSTANTIATE_DB_TEST(BillCodeTest);
