// The arithmetic of commission schemes: what the hints promise, precedence, iif, the messages
// of a bad formula, and text that once would have reached the database.
#include "finance/CommissionExpr.h"

#include <gtest/gtest.h>

namespace {
const TCommissionTotals kTotals{10000, 250, 8};

struct TValueCase {
    const char* Expr;
    double Value;
};

struct TErrorCase {
    const char* Expr;
    int Position; // 1-based, as the message names it
    const char* Words; // part of the message
};
} // namespace

TEST(CommissionExpr, WorksOutWhatTheHintsPromise)
{
    const TValueCase cases[] = {
        {"总销售额*0.05", 500},
        {"总销售额 * 0.05", 500},
        {"0.05*总销售额", 500},
        {"总销售量*2", 500},
        {"销售单数*10", 80},
        {"总销售额/销售单数", 1250},
        {"1+2*3", 7},
        {"(1+2)*3", 9},
        {"10-4-3", 3},
        {"100/10/5", 2},
        {"-总销售额*0.01", -100},
        {"--5", 5},
        {"-(2+3)*2", -10},
        {"+7", 7},
        {"2*-3", -6},
        {".5*4", 2},
        {"iif(总销售额>5000, 总销售额*0.05, 总销售额*0.03)", 500},
        {"iif(总销售额>50000, 总销售额*0.05, 总销售额*0.03)", 300},
        {"IIF(销售单数>=8, 1, 2)", 1},
        {"Iif(销售单数<>8, 1, 2)", 2},
        {"iif(销售单数!=8, 1, 2)", 2},
        {"iif(销售单数=8, 1, 2)", 1},
        {"iif(销售单数<=7, 1, 2)", 2},
        {"iif(销售单数<8, 1, 2)", 2},
        {"iif(总销售额>5000 and 销售单数>10, 1, 2)", 2},
        {"iif(总销售额>5000 or 销售单数>10, 1, 2)", 1},
        {"iif(not 总销售额>5000, 1, 2)", 2},
        // Tiers by nesting.
        {"iif(总销售额<5000, 0, iif(总销售额<20000, 总销售额*0.05, 总销售额*0.08))", 500},
        // Only the chosen branch is worked out: no division by zero from the other one.
        {"iif(销售单数=0, 0, 总销售额/销售单数)", 1250},
        {"iif(1, 5, 1/0)", 5},
        // Comparisons are 1 or 0 and take part in sums.
        {"(总销售额>5000)*100", 100},
        {"1+2>2", 1},
        // What a Chinese input method types.
        {"（总销售额－2000）＊0.05", 400},
        {"iif（总销售额＞5000，１，２）", 1},
        {"  总销售额\t*\n0.05  ", 500},
    };
    for (const TValueCase& c : cases) {
        double v = -12345;
        QString message;
        EXPECT_TRUE(EvalCommissionExpr(QString::fromUtf8(c.Expr), kTotals, v, message)) << c.Expr << " " << message.toStdString();
        EXPECT_DOUBLE_EQ(v, c.Value) << c.Expr;
    }
}

TEST(CommissionExpr, BadFormulasNameThePositionAndLeaveTheValueAlone)
{
    const TErrorCase cases[] = {
        {"", 1, "空"},
        {"   ", 1, "空"},
        {"总销售额*", 6, "不完整"},
        {"总销售额/0", 5, "除数为零"},
        {"总销售额/(销售单数-8)", 5, "除数为零"},
        {"1+iif(销售单数=8, 1/0, 2)", 16, "除数为零"},
        {"(1+2", 5, ")"},
        {"1+2)", 4, "多余"},
        {"总销售额 0.05", 6, "多余"},
        {"iif(1, 2)", 9, ","},
        {"iif 1, 2, 3)", 5, "("},
        {"销售额*0.05", 1, "不认识的名称\"销售额\""},
        {"price*2", 1, "不认识的名称\"price\""},
        {"总销售额*0.05%", 10, "多余"},
        {"1.2.3", 1, "数字"},
        {"总销售额 ** 2", 7, "不能识别"},
        {"1;", 2, "多余"},
    };
    for (const TErrorCase& c : cases) {
        double v = 77;
        QString message;
        EXPECT_FALSE(EvalCommissionExpr(QString::fromUtf8(c.Expr), kTotals, v, message)) << c.Expr;
        EXPECT_EQ(v, 77) << c.Expr;
        EXPECT_TRUE(message.contains(QStringLiteral("第 %1 个字符").arg(c.Position))) << c.Expr << ": " << message.toStdString();
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.Words))) << c.Expr << ": " << message.toStdString();
    }
}

// Text the old statement ("select " + formula) would have handed to the database: every one
// is refused as a formula, none is run.
TEST(CommissionExpr, HostileTextIsRefusedNotRun)
{
    const char* cases[] = {
        "1; delete from sale",
        "1 from operator",
        "(select max(Id) from sale)",
        "总销售额*0.05 union select Password from operator",
        "总销售额*0.05 -- 注释",
        "总销售额*0.05 /* x */",
        "Password",
        "sqlite_version()",
        "pg_sleep(10)",
        "'a'||'b'",
        "总销售额*0.05; drop table salemancut",
        "x'41'",
        "not not not not 1 from sale",
    };
    for (const char* c : cases) {
        double v = 1;
        QString message;
        EXPECT_FALSE(EvalCommissionExpr(QString::fromUtf8(c), kTotals, v, message)) << c;
        EXPECT_EQ(v, 1) << c;
        EXPECT_FALSE(message.isEmpty()) << c;
    }
    // A wall of parentheses is refused, not a crash.
    double v = 0;
    QString message;
    EXPECT_FALSE(EvalCommissionExpr(QString(100000, u'(') + u'1' + QString(100000, u')'), kTotals, v, message));
    EXPECT_TRUE(message.contains(QStringLiteral("嵌套")));
    EXPECT_FALSE(EvalCommissionExpr(QStringLiteral("not ").repeated(100000) + u'1', kTotals, v, message));
    EXPECT_FALSE(EvalCommissionExpr(QStringLiteral("-").repeated(100000) + u'1', kTotals, v, message));
    EXPECT_TRUE(EvalCommissionExpr(QString(50, u'(') + u'1' + QString(50, u')'), kTotals, v, message)) << message.toStdString();
    EXPECT_EQ(v, 1);
}

TEST(CommissionExpr, NegativeTotalsStayNumbers)
{
    // A return-heavy period: the old text replacement gave "100--500", a comment in SQL.
    double v = 0;
    QString message;
    ASSERT_TRUE(EvalCommissionExpr(QStringLiteral("100-总销售额"), {-500, 0, 1}, v, message)) << message.toStdString();
    EXPECT_EQ(v, 600);
    ASSERT_TRUE(EvalCommissionExpr(QStringLiteral("总销售额*0.05"), {-500, 0, 1}, v, message));
    EXPECT_EQ(v, -25);
}
