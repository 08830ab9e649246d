// Expressions in template texts, evaluated against a print job's data.
#include "BillFixture.h"
#include "data/Helpers.h"
#include "reports/Rep.h"
#include "reports/ReportExpr.h"

#include <gtest/gtest.h>

namespace {

class ReportExprTest : public ::testing::Test {
protected:
    // Each case expands against a five-line purchase bill. u_Tel is registered with an empty value
    // so the one-space rule can be checked. SupplierBalall holds numeric text so the tests can see
    // how + treats a number held in a text.
    ReportExprTest() : bill(5)
    {
        // The data sets are added before any expansion, because every d0, d1 and d2 reference in
        // the cases below resolves against this list.
        job.AddDataSets(bill.Sets());
        job.AddVariable(QStringLiteral("u_Company"), QStringLiteral("岚舟商贸"));
        job.AddVariable(QStringLiteral("u_Tel"), QString());
        job.AddVariable(QStringLiteral("SupplierBalall"), QStringLiteral("1234.5"));
    }
    // Passes the job's data, the given evaluation state and a default item text format, and
    // appends any errors to the fixture's list. The list is never cleared here, so each caller
    // clears it before the expansion it checks.
    QString Expand(const QString& text, const TEvalState& state = {}) { return ExpandText(text, job.Data(), state, {}, &errors); }

    // Owns the data sets that the job refers to, so it is declared before the job and outlives it.
    TPurchaseBillFixture bill;
    TRep job;
    // Collects error messages across calls until a test clears it.
    QStringList errors;
};

} // namespace

TEST_F(ReportExprTest, TextsAndExpressions)
{
    // lines: qty i%7+1, price 10+i*0.5  -> 1: 2 x 10.5, 2: 3 x 11, 3: 4 x 11.5, 4: 5 x 12, 5: 6 x 12.5
    const double total = 21 + 33 + 46 + 60 + 75;
    // Pairs a template text with the exact string it must expand to.
    struct Case {
        QString Text;
        QString Expected;
    };
    // The line data gives these numbers. Qty runs 2 to 6, so Count is 5, Max is 6 and Avg is 20/5
    // = 4. Sum(Fund1) is 21+33+46+60+75 = 235, printed as 235.00 by the field's format. [-d1.Qty]
    // reads the first row, giving -2. ShldFund1*100 = 23,500.00 implies ShldFund1 is 235. Show1
    // with no flags set yields 1, so 1*5 = 5. [1/0] is empty and reports no error. Copy counts
    // from 1.
    const Case cases[] = {
        {QStringLiteral("单号: [d0.Code]"), QStringLiteral("单号: CG24050001")},
        {QStringLiteral("[D0.code]"), QStringLiteral("CG24050001")},              // names without case
        {QStringLiteral("[d0.BizDate]"), QStringLiteral("2024-05-08")},           // the field's own format
        {QStringLiteral("[d1.WareName]"), TPurchaseBillFixture::WareName(1)},     // first row outside a data band
        {QStringLiteral("[d1.Fund1]"), QStringLiteral("21.00")},                  // display format "0.00"
        {QStringLiteral("[d0.NoSuchField]|[d7.Code]"), QStringLiteral("|")},     // missing: empty, no error
        {QStringLiteral("[u_Company]"), QStringLiteral("岚舟商贸")},
        {QStringLiteral("[u.u_Company]"), QStringLiteral("岚舟商贸")},
        {QStringLiteral("[u.u_Fax]|[U.ClientBalall]"), QStringLiteral("u_Fax|ClientBalall")}, // unknown in u: its name
        {QStringLiteral("[u_Tel]"), QStringLiteral(" ")},                         // empty variable: one space
        {QStringLiteral("[NoSuchVariable]"), QString()},
        {QStringLiteral("[Show1('name', 1)]"), QStringLiteral("1")},
        {QStringLiteral("[Show1('Qty', 2) * 5]"), QStringLiteral("5")},
        {QStringLiteral("[Sum(d1.Fund1)]"), QStringLiteral("235.00")},
        {QStringLiteral("[Sum(d1.Qty * d1.Price1)]"), QString::number(total)},
        {QStringLiteral("[Count(d1)] 行, [Max(d1.Qty)] 最多"), QStringLiteral("5 行, 6 最多")},
        {QStringLiteral("[Avg(d1.Qty)]"), QStringLiteral("4")},
        {QStringLiteral("[MoneyInWords(Sum(d1.Fund1))]"), MoneyInWords(total)},
        {QStringLiteral("[MoneyInWords(d0.Missing)]"), QString()},
        {QStringLiteral("[FormatFloat('#,0.00', d0.ShldFund1 * 100)]"), QStringLiteral("23,500.00")},
        {QStringLiteral("[FormatFloat('0.##', d1.Price1)]"), QStringLiteral("10.5")},
        {QStringLiteral("[FormatDate('yyyy年m月d日', d0.BizDate)]"), QStringLiteral("2024年5月8日")},
        {QStringLiteral("[FormatDate('yy-mm-dd hh:nn', d0.BizDate)]"), QStringLiteral("24-05-08 00:00")},
        {QStringLiteral("[IIf(d0.Checkman = '', '未审核', '已审核')]"), QStringLiteral("已审核")},
        {QStringLiteral("[d0.SupplierName + '(' + d0.HouseName + ')']"), QStringLiteral("华东钢材贸易有限公司(一号仓库)")},
        {QStringLiteral("[1 + 2 * 3] [(1 + 2) * 3] [-d1.Qty] [7 / 2]"), QStringLiteral("7 9 -2 3.5")},
        {QStringLiteral("[SupplierBalall + 0.5]"), QStringLiteral("1235")},          // a number in a text adds
        {QStringLiteral("[SupplierBalall + '元']"), QStringLiteral("1234.5元")},     // two texts join
        {QStringLiteral("['第' + Page + '页']"), QStringLiteral("第1页")},
        {QStringLiteral("[1 / 0]"), QString()},
        {QStringLiteral("[Round(2.675, 2)] [Abs(-3)] [Copy('进货单据', 3, 2)] [Length('abc')]"), QStringLiteral("2.68 3 单据 3")},
        {QStringLiteral("[[d0.Code] [] a]b"), QStringLiteral("[d0.Code] [] a]b")}, // literal brackets
        {QStringLiteral("[Page]/[TotalPages]"), QStringLiteral("1/1")},
    };
    // Clearing the list before each case makes a failure point at the text that produced it.
    for (const Case& c : cases) {
        errors.clear();
        EXPECT_EQ(Expand(c.Text), c.Expected) << c.Text.toStdString();
        // Every case in the table must expand without reporting an error, including those for
        // missing fields, unknown variables and division by zero.
        EXPECT_TRUE(errors.isEmpty()) << c.Text.toStdString() << ": " << errors.join(u';').toStdString();
    }
}

TEST_F(ReportExprTest, RowsAndGroupsComeFromTheState)
{
    TEvalState s;
    // Row index 3 (counted from 0) of d1 is the fourth line, so a plain field reads WareName(4),
    // not the first row.
    s.Rows[QStringLiteral("d1")] = 3;
    // The pair is a half-open index range: indexes 1 and 2 hold qty 3 and 4. Sum therefore gives 7
    // and Count gives 2, instead of 20 and 5 for the whole set.
    s.Ranges[QStringLiteral("d1")] = qMakePair(1, 3); // rows 2 and 3 of a group
    s.Page = 2;
    s.TotalPages = 5;
    s.Line = 4;
    EXPECT_EQ(Expand(QStringLiteral("[d1.WareName]"), s), TPurchaseBillFixture::WareName(4));
    EXPECT_EQ(Expand(QStringLiteral("[Sum(d1.Qty)] [Count(d1)]"), s), QStringLiteral("7 2"));
    EXPECT_EQ(Expand(QStringLiteral("第[Page]页 共[TotalPages]页 第[Line]行"), s), QStringLiteral("第2页 共5页 第4行"));
    // Now drives Date, Time and the Now variable, so the expected output is fixed rather than read
    // from the clock.
    s.Now = QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5));
    EXPECT_EQ(Expand(QStringLiteral("[Date] [Time] [FormatDate('hh:nn:ss', Now)]"), s), QStringLiteral("2024-01-02 03:04:05 03:04:05"));
}

TEST_F(ReportExprTest, Show1ReadsTheJobsFlags)
{
    // Flags are written as name plus digit, '=' and value. Spaces around '=' are allowed.
    job.Flags() << QStringLiteral("WareName1=0") << QStringLiteral("Price2 = 3");
    // WareName2 has no flag, so it gives the default 1. 'price' matches Price2 although the case
    // differs.
    EXPECT_EQ(Expand(QStringLiteral("[Show1('WareName', 1)],[Show1('WareName', 2)],[Show1('price', 2)]")), QStringLiteral("0,1,3"));
}

TEST_F(ReportExprTest, TextFormatOfAnItem)
{
    // The template text is built once and then expanded with an item format made of a pattern and
    // a hide-zeros flag.
    const TTemplateText t(QStringLiteral("[d0.RecpFund1]|[d1.Qty - d1.Qty]|[d0.BizDate]|[d0.Code]"));
    // a number format leaves dates and texts alone; zeros vanish
    EXPECT_EQ(ExpandText(t, job.Data(), {}, {QStringLiteral("#,0.0"), true}), QStringLiteral("1,000.0||2024-05-08|CG24050001"));
    // A date pattern applies to a date field.
    EXPECT_EQ(ExpandText(TTemplateText(QStringLiteral("[d0.BizDate]")), job.Data(), {}, {QStringLiteral("yyyy/mm/dd"), false}),
              QStringLiteral("2024/05/08"));
    // A date pattern leaves a number alone: the first row's qty prints as plain 2.
    EXPECT_EQ(ExpandText(TTemplateText(QStringLiteral("[d1.Qty]")), job.Data(), {}, {QStringLiteral("yyyy/mm/dd"), false}), QStringLiteral("2"));
}

TEST_F(ReportExprTest, ErrorsPrintTheExpressionAndAreReported)
{
    struct Case {
        QString Text;
        // Only a fragment is matched, so the full wording of the message may change.
        QString Error; // a fragment of the reported error
    };
    const Case cases[] = {
        {QStringLiteral("a[NoSuchFunction(1)]b"), QStringLiteral("未知的函数")},
        {QStringLiteral("a[Sum(d1.Qty]b"), QStringLiteral("缺少")},
        {QStringLiteral("a[d0.Code +]b"), QStringLiteral("不完整")},
        {QStringLiteral("a[d0.Code 'x']b"), QStringLiteral("多余")},
        {QStringLiteral("a[Sum(1)]b"), QStringLiteral("汇总函数")},
        {QStringLiteral("a[FormatFloat('0')]b"), QStringLiteral("参数个数")},
    };
    // Each broken expression must leave the text around it in place, print the expression with its
    // opening bracket, and report exactly one error.
    for (const Case& c : cases) {
        errors.clear();
        const QString out = Expand(c.Text);
        EXPECT_TRUE(out.startsWith(u'a') && out.endsWith(u'b') && out.contains(u'[')) << out.toStdString();
        // ASSERT stops the test here, so errors[0] below is only read when exactly one error
        // exists.
        ASSERT_EQ(errors.size(), 1) << c.Text.toStdString();
        EXPECT_TRUE(errors[0].contains(c.Error)) << errors[0].toStdString();
    }
}

TEST(ReportJob, VariablesAndDataSetNames)
{
    TRep job;
    // A variable with an empty name is dropped. An empty value is stored as a single space, as the
    // next checks show.
    job.AddVariable(QString(), QStringLiteral("ignored"));
    job.AddVariable(QStringLiteral("BeginDate"), QString());
    job.AddVariable(QStringLiteral("EndDate"), QStringLiteral("2024-05-31"));
    EXPECT_EQ(job.VariableNames(), (QStringList{QStringLiteral("BeginDate"), QStringLiteral("EndDate")}));
    EXPECT_EQ(job.VariableValues(), (QStringList{QStringLiteral(" "), QStringLiteral("2024-05-31")}));

    // two jobs with three sets each name them d0, d1, d2 in the order given
    TPurchaseBillFixture a(1), b(2);
    // Each job numbers its sets from d0 by itself, so the second job's names do not continue from
    // the first job's.
    TRep first, second;
    first.AddDataSets(a.Sets());
    second.AddDataSets(b.Sets());
    for (TRep* j : {&first, &second}) {
        ASSERT_EQ(j->Data().DataSets.size(), 3);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(j->Data().DataSets[i].first, QStringLiteral("d%1").arg(i));
    }
    // FindDataSet ignores case. In the fixture's order, Lines is d1 and Condition is d2.
    EXPECT_EQ(second.Data().FindDataSet(QStringLiteral("D1")), b.Lines.DataSet());
    EXPECT_EQ(first.Data().FindDataSet(QStringLiteral("d2")), a.Condition.DataSet());
}
