// Grid services without windows: layouts in syscols, sort texts, filters, checks, batch update.
#include "DbTest.h"

#include "core/Operator.h"
#include "data/DataSet.h"
#include "data/Errors.h"
#include "reports/GridServices.h"

namespace {
// Builds a seven-field set of three goods. Their codes are loaded out of order (B02, A01, C03) so
// that sorting visibly moves them. Only B02 has a memo containing 钢, which shows that memos are
// not searched, and C03's name carries an apostrophe for the quote tests. Id is the only field
// added with false as the fourth argument, which the batch test treats as hidden, and Tag is
// marked calculated.
std::unique_ptr<TDataSet> MakeGoods()
{
    auto ds = std::make_unique<TDataSet>();
    ds->AddField(TFieldKind::Integer, QStringLiteral("Id"), 0, false, QStringLiteral("编号"));
    ds->AddField(TFieldKind::String, QStringLiteral("Code"), 20, true, QStringLiteral("货号"));
    ds->AddField(TFieldKind::WideString, QStringLiteral("Name"), 30, true, QStringLiteral("品名"));
    ds->AddField(TFieldKind::Float, QStringLiteral("Qty"), 0, true, QStringLiteral("数量"));
    ds->AddField(TFieldKind::Memo, QStringLiteral("Note"), 0, true, QStringLiteral("备注"));
    ds->AddField(TFieldKind::Blob, QStringLiteral("Pic"), 0, true, QStringLiteral("图片"));
    TField* calc = ds->AddField(TFieldKind::String, QStringLiteral("Tag"), 20, true, QStringLiteral("标记"));
    calc->Calculated = true;
    std::vector<QVector<QVariant>> rows;
    rows.push_back({1, QStringLiteral("B02"), QStringLiteral("螺丝刀"), 5.0, QStringLiteral("钢"), QVariant(), QVariant()});
    rows.push_back({2, QStringLiteral("A01"), QStringLiteral("钢丝钳"), 2.0, QString(), QVariant(), QVariant()});
    rows.push_back({3, QStringLiteral("C03"), QStringLiteral("O'Neil 扳手"), 7.0, QString(), QVariant(), QVariant()});
    ds->Load(std::move(rows));
    return ds;
}

// Reads the field as text for each record the set currently exposes, so the result follows the
// active sort and filter and shrinks when rows are filtered out.
QStringList Column(TDataSet* ds, const QString& field)
{
    QStringList out;
    for (int r = 0; r < ds->RecordCount(); ++r)
        out << ds->ValueAt(r, ds->FieldByName(field)->Index()).toString();
    return out;
}

// The grid state used before a layout is applied: three visible columns with widths 64, 120 and
// 200. Id is not among them.
QVector<TGridColumnState> ThreeColumns()
{
    return {{QStringLiteral("Code"), true, 64}, {QStringLiteral("Name"), true, 120}, {QStringLiteral("Note"), true, 200}};
}

// Renders each column as name:visible:width in its current order, so comparing two results checks
// order as well as state.
QString Describe(const QVector<TGridColumnState>& cols)
{
    QStringList parts;
    for (const auto& c : cols)
        parts << QStringLiteral("%1:%2:%3").arg(c.FieldName).arg(c.Visible ? 1 : 0).arg(c.Width);
    return parts.join(u' ');
}

// Every prompt raised during a test goes to the scripted prompter and can be inspected. The scope
// is declared after the prompter, so it is built after it and destroyed before it.
class GridChecks : public ::testing::Test {
protected:
    TScriptedPrompter prompter;
    TPrompterScope scope{&prompter};
};
} // namespace

// ---------------------------------------------------------------- layout text

TEST(GridLayout, TextRoundTripRestoresVisibilityWidthsAndOrder)
{
    const QVector<TGridColumnState> saved = {
        {QStringLiteral("Note"), false, 33}, {QStringLiteral("Code"), true, 80}, {QStringLiteral("Name"), true, 150}};
    const QString text = GridLayoutText(saved);
    // Each line is the name, then True or False, then the width with no separator. Every line, the
    // last included, ends with CRLF.
    EXPECT_EQ(text, QStringLiteral("Note=False33\r\nCode=True80\r\nName=True150\r\n"));

    QVector<TGridColumnState> fresh = ThreeColumns();
    // The fresh columns start in Code, Name, Note order, so success here also means they were
    // reordered to Note, Code, Name.
    EXPECT_TRUE(ApplyGridLayout(fresh, text));
    EXPECT_EQ(Describe(fresh), Describe(saved));
    EXPECT_EQ(GridLayoutText(fresh), text);
}

TEST(GridLayout, ReadsTheValueLooselyAsTheStoredTextsDo)
{
    // Names without case, LF-only line ends, "true" counting as not visible (the value must
    // contain "True") while still being removed from the width.
    QVector<TGridColumnState> cols = ThreeColumns();
    // NAME matches Name at line position 1. Note has no line and stays last, at its old place.
    EXPECT_TRUE(ApplyGridLayout(cols, QStringLiteral("code=true70\nNAME=True90")));
    EXPECT_EQ(Describe(cols), QStringLiteral("Code:0:70 Name:1:90 Note:1:200"));
}

TEST(GridLayout, MalformedWidthKeepsWhatWasAppliedAndStops)
{
    QVector<TGridColumnState> cols = ThreeColumns();
    // Lines in reverse order, so that a completed apply would also move the columns.
    const QString text = QStringLiteral("Note=False30\r\nName=FalseWide\r\nCode=True80\r\n");
    // Name's value FalseWide loses False as its visibility, and the remaining "Wide" is not a
    // number, so the apply returns false.
    EXPECT_FALSE(ApplyGridLayout(cols, text));
    // Code (before the bad column) applied; Name took its visibility before its width failed;
    // Note was never reached and nothing moved.
    EXPECT_EQ(Describe(cols), QStringLiteral("Code:1:80 Name:0:120 Note:1:200"));

    QVector<TGridColumnState> empty = ThreeColumns();
    // After True is removed nothing is left for the width, and an empty width counts as malformed
    // too. The expected state equals the untouched defaults.
    EXPECT_FALSE(ApplyGridLayout(empty, QStringLiteral("Code=True\r\n")));
    EXPECT_EQ(Describe(empty), QStringLiteral("Code:1:64 Name:1:120 Note:1:200"));
}

TEST(GridLayout, LinesOfFieldsThatNoLongerExistAreIgnored)
{
    QVector<TGridColumnState> cols = ThreeColumns();
    // Gone still takes position 0 although it is ignored. Name therefore lands at index 1 and Code
    // at index 2, which pushes Note to the front.
    EXPECT_TRUE(ApplyGridLayout(cols, QStringLiteral("Gone=True50\r\nName=True90\r\nCode=False70\r\n")));
    // Note has no line and keeps its state; Name and Code go to their lines' positions.
    EXPECT_EQ(Describe(cols), QStringLiteral("Note:1:200 Name:1:90 Code:0:70"));

    // Positions beyond the columns put the column last.
    QVector<TGridColumnState> shifted = ThreeColumns();
    // Code's line is at position 4 while there are only three columns, so Code goes last and Name
    // and Note move up in their old order.
    EXPECT_TRUE(ApplyGridLayout(shifted, QStringLiteral("Old1=True1\r\nOld2=True1\r\nOld3=True1\r\nOld4=True1\r\nCode=True64\r\n")));
    EXPECT_EQ(Describe(shifted), QStringLiteral("Name:1:120 Note:1:200 Code:1:64"));
}

// ---------------------------------------------------------------- layouts in the database

class GridLayoutDbTest : public DbTest {
protected:
    // Resets the current operator after every test, so rights set by one test do not carry over
    // into the next.
    void TearDown() override
    {
        CurrentOperator() = TOperator();
        DbTest::TearDown();
    }
};

TEST_P(GridLayoutDbTest, StoreInsertsThenUpdatesOneRowPerGrid)
{
    // A grid with no stored row loads as an empty string rather than failing.
    EXPECT_EQ(LoadGridLayout(103), QString());
    StoreGridLayout(103, QStringLiteral("Code=True80\r\n"));
    StoreGridLayout(104, QStringLiteral("Name=False10\r\n"));
    StoreGridLayout(103, QStringLiteral("Code=False81\r\nName=True90\r\n"));
    EXPECT_EQ(LoadGridLayout(103), QStringLiteral("Code=False81\r\nName=True90\r\n"));
    EXPECT_EQ(LoadGridLayout(104), QStringLiteral("Name=False10\r\n"));
    // The second store for grid 103 updated its row instead of adding one, so the syscols table
    // still holds exactly one row with F02 equal to 103.
    EXPECT_EQ(Db().Scalar(QStringLiteral("select count(*) from syscols where F02=103")).toInt(), 1);
}

TEST_P(GridLayoutDbTest, SaveNeedsRight10006AndConfirms)
{
    TOperator clerk;
    clerk.LoginId = QStringLiteral("clerk");
    // Rights are a comma-delimited list. ",9," holds no 10006, so the save is refused after one
    // prompt, and nothing reaches the table.
    clerk.Rights = QStringLiteral(",9,");
    CurrentOperator() = clerk;
    EXPECT_THROW(SaveGridLayout(20, ThreeColumns()), EAbort);
    ASSERT_EQ(prompter.All.size(), 1);
    EXPECT_EQ(prompter.Last(), QStringLiteral("对不起,您没有该功能的操作权限,请与管理员联系(10006)."));
    EXPECT_EQ(LoadGridLayout(20), QString());

    prompter.ClearShown();
    // Adding 10006 to the list is enough for the same save to pass and confirm with a single
    // prompt.
    clerk.Rights = QStringLiteral(",9,,10006,");
    CurrentOperator() = clerk;
    SaveGridLayout(20, ThreeColumns());
    ASSERT_EQ(prompter.All.size(), 1);
    EXPECT_EQ(prompter.Last(), QStringLiteral("列样式保存成功."));
    // The stored text is the layout text of the three default columns, in their order.
    EXPECT_EQ(LoadGridLayout(20), QStringLiteral("Code=True64\r\nName=True120\r\nNote=True200\r\n"));
}

INSTANTIATE_DB_TEST(GridLayoutDbTest);

// ---------------------------------------------------------------- sort texts

TEST(GridSort, MarkerCyclesNoneDownUpNone)
{
    // Clicking a column header cycles the marker through three states and returns to none after
    // the third click.
    EXPECT_EQ(NextSortMarker(TSortMarker::None), TSortMarker::Down);
    EXPECT_EQ(NextSortMarker(TSortMarker::Down), TSortMarker::Up);
    EXPECT_EQ(NextSortMarker(TSortMarker::Up), TSortMarker::None);
}

TEST(GridSort, TextOfMarkedColumnsInMarkingOrder)
{
    using M = TSortMarker;
    // A Down marker writes the bare field name and an Up marker appends " DESC ", with its
    // surrounding spaces. Marks are joined with ", " in the order they were made, and None marks
    // are skipped.
    const struct {
        QVector<TSortMark> marks;
        const char* text;
    } cases[] = {
        {{}, ""},
        {{{QStringLiteral("Code"), M::Down}}, "Code"},
        {{{QStringLiteral("Code"), M::Up}}, "Code DESC "},
        {{{QStringLiteral("Code"), M::Up}, {QStringLiteral("Name"), M::Down}}, "Code DESC , Name"},
        {{{QStringLiteral("Name"), M::Down}, {QStringLiteral("Code"), M::Up}}, "Name, Code DESC "},
        {{{QStringLiteral("Name"), M::None}, {QStringLiteral("Code"), M::Down}}, "Code"},
    };
    auto ds = MakeGoods();
    for (const auto& c : cases) {
        const QString text = SortTextOfMarks(c.marks);
        EXPECT_EQ(text, QString::fromUtf8(c.text));
        ds->SetSort(text); // the data set takes every text the markers make
    }
    // An Up marker on Qty sorts by Qty descending, 7, 5, 2, which gives C03, B02, A01.
    ds->SetSort(SortTextOfMarks({{QStringLiteral("Qty"), TSortMarker::Up}}));
    EXPECT_EQ(Column(ds.get(), QStringLiteral("Code")), (QStringList{"C03", "B02", "A01"}));
}

TEST(GridSort, DialogListReadsTheCurrentSortAndWritesItsOwnText)
{
    auto ds = MakeGoods();
    // Blob and memo fields are not offered; calculated ones are not data fields.
    const QVector<TSortItem> items = SortItemsOf(ds.get(), QStringLiteral("Qty DESC , Gone, Name"));
    QStringList shown;
    for (const TSortItem& i : items)
        shown << i.FieldName + u'/' + i.Label + u'/' + SortDirectionCaption(i.Direction);
    EXPECT_EQ(shown, (QStringList{"Qty/数量/降序", "Name/品名/升序", "Id/编号/", "Code/货号/"}));
    // Only items that have a direction are written. ASC is spelled out, and items are joined with
    // a bare comma.
    EXPECT_EQ(SortTextOfItems(items), QStringLiteral("Qty DESC,Name ASC"));
    EXPECT_EQ(SortTextOfItems(SortItemsOf(ds.get(), QString())), QString());

    // The dialog's direction cycle: empty, ASC, DESC, then empty again.
    EXPECT_EQ(NextSortDirection(QString()), QStringLiteral("ASC"));
    EXPECT_EQ(NextSortDirection(QStringLiteral("ASC")), QStringLiteral("DESC"));
    EXPECT_EQ(NextSortDirection(QStringLiteral("DESC")), QString());

    // Qty descending decides the whole order because the three quantities differ, so the Name part
    // never breaks a tie.
    ds->SetSort(SortTextOfItems(items));
    EXPECT_EQ(Column(ds.get(), QStringLiteral("Code")), (QStringList{"C03", "B02", "A01"}));
}

// ---------------------------------------------------------------- filters

TEST(GridFilter, KeywordFilterOverTextFields)
{
    auto ds = MakeGoods();
    // Only the String and WideString fields are searched, joined with or. The integer, float,
    // memo, blob and calculated fields are left out.
    EXPECT_EQ(KeywordFilterText(ds.get(), QStringLiteral("钢")), QStringLiteral("Code like '%钢%' or Name like '%钢%'"));
    KeywordFilter(ds.get(), QStringLiteral("钢"));
    EXPECT_TRUE(ds->Filtered());
    // The memo "钢" of B02 is not searched.
    EXPECT_EQ(Column(ds.get(), QStringLiteral("Code")), (QStringList{"A01"}));

    KeywordFilter(ds.get(), QStringLiteral("o'n"));
    // The apostrophe is doubled inside the quoted pattern. The match against "O'Neil" shows that
    // the comparison ignores case.
    EXPECT_EQ(ds->FilterText(), QStringLiteral("Code like '%o''n%' or Name like '%o''n%'"));
    EXPECT_EQ(Column(ds.get(), QStringLiteral("Code")), (QStringList{"C03"}));

    // An empty keyword removes the filter text and also turns filtering off.
    KeywordFilter(ds.get(), QString());
    EXPECT_FALSE(ds->Filtered());
    EXPECT_EQ(ds->FilterText(), QString());
    EXPECT_EQ(ds->RecordCount(), 3);
}

TEST(GridFilter, FieldFilterOfTheDialog)
{
    auto ds = MakeGoods();
    QStringList offered;
    for (const TField* f : FilterableFields(ds.get()))
        offered << f->FieldName();
    // The dialog offers the same text fields that the keyword filter searches.
    EXPECT_EQ(offered, (QStringList{"Code", "Name"}));

    FieldFilter(ds.get(), ds->FieldByName(QStringLiteral("Name")), QStringLiteral("丝"));
    EXPECT_EQ(ds->FilterText(), QStringLiteral("Name like '%丝%'"));
    EXPECT_TRUE(ds->Filtered());
    // 丝 occurs in the names of B02 and A01, which keep their load order.
    EXPECT_EQ(Column(ds.get(), QStringLiteral("Code")), (QStringList{"B02", "A01"}));
    // Unlike KeywordFilter, an empty text here leaves filtering switched on with an empty
    // condition, so all three rows show.
    FieldFilter(ds.get(), ds->FieldByName(QStringLiteral("Name")), QString());
    EXPECT_EQ(ds->FilterText(), QString());
    EXPECT_TRUE(ds->Filtered());
    EXPECT_EQ(ds->RecordCount(), 3);
}

// Whatever the operator types is looked for as it stands: wildcards of the filter syntax,
// the escape character, quotes and characters outside the basic plane.
TEST(GridFilter, TypedTextIsMatchedLiterally)
{
    auto ds = std::make_unique<TDataSet>();
    ds->AddField(TFieldKind::String, QStringLiteral("Code"), 20, true, QStringLiteral("货号"));
    ds->AddField(TFieldKind::WideString, QStringLiteral("Name"), 30, true, QStringLiteral("品名"));
    std::vector<QVector<QVariant>> rows;
    // Each name contains a character that is special to the filter syntax, or lies outside the
    // basic plane. Codes are the strings "1" to "10", in load order.
    for (const char* name : {"打五折50%", "A_1型", "星*号", "问?号", "感叹!号", "\xF0\x9F\x98\x80笑脸", "\xF0\xA0\x80\x80字",
                             "O'Neil", "普通扳手", "50x"})
        rows.push_back({QString::number(rows.size() + 1), QString::fromUtf8(name)});
    ds->Load(std::move(rows));

    QStringList warnings;
    // QtMessageHandler is a plain function pointer, so the lambda cannot capture. It reaches the
    // list through this static pointer instead, and any Qt warning raised while parsing a filter
    // lands in the list.
    static QStringList* sink = nullptr;
    sink = &warnings;
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) { sink->append(m); });

    struct Case {
        const char* typed;
        QStringList codes;
    };
    // The last case matches nothing because no name holds "%_*?" literally. Read as wildcards, it
    // would match most rows.
    const Case cases[] = {
        {"%", {"1"}},       {"50%", {"1"}},  {"_", {"2"}},          {"A_1", {"2"}}, {"*", {"3"}},        {"?", {"4"}},
        {"!", {"5"}},       {"!号", {"5"}},  {"\xF0\x9F\x98\x80", {"6"}}, {"\xF0\x9F\x98\x80笑", {"6"}},
        {"\xF0\xA0\x80\x80", {"7"}}, {"'", {"8"}}, {"o'n", {"8"}}, {"扳手", {"9"}}, {"%_*?", {}},
    };
    for (const Case& c : cases) {
        const QString typed = QString::fromUtf8(c.typed);
        SCOPED_TRACE(typed.toStdString());
        // Each typed text runs through both the keyword filter and the field filter, and both must
        // give the same rows.
        KeywordFilter(ds.get(), typed);
        EXPECT_EQ(Column(ds.get(), QStringLiteral("Code")), c.codes) << ds->FilterText().toStdString();
        FieldFilter(ds.get(), ds->FieldByName(QStringLiteral("Name")), typed);
        EXPECT_EQ(Column(ds.get(), QStringLiteral("Code")), c.codes) << ds->FilterText().toStdString();
    }
    // The previous handler is restored before the assertion, so a failure cannot leave this
    // handler installed.
    qInstallMessageHandler(previous);
    EXPECT_EQ(warnings, QStringList());

    // Plain text keeps the plain condition; special characters bring the escape clause.
    EXPECT_EQ(FieldFilterText(ds->FieldByName(QStringLiteral("Name")), QStringLiteral("扳手")), QStringLiteral("Name like '%扳手%'"));
    // The escape character itself is doubled and the percent sign is prefixed with '!'. An escape
    // clause is then appended, so "5!0%" becomes "%5!!0!%%".
    EXPECT_EQ(FieldFilterText(ds->FieldByName(QStringLiteral("Name")), QStringLiteral("5!0%")),
              QStringLiteral("Name like '%5!!0!%%' escape '!'"));
}

TEST(GridFilter, ClearingTheFilterBringsTheRowsBackAndKeepsARecordFilter)
{
    auto ds = MakeGoods();
    EXPECT_FALSE(GridFiltered(ds.get()));
    KeywordFilter(ds.get(), QStringLiteral("钢"));
    EXPECT_TRUE(GridFiltered(ds.get()));
    // ClearGridFilter switches off the filter that KeywordFilter switched on, and all three rows
    // come back.
    ClearGridFilter(ds.get());
    EXPECT_FALSE(GridFiltered(ds.get()));
    EXPECT_FALSE(ds->Filtered());
    EXPECT_EQ(ds->RecordCount(), 3);

    // A set narrowing through its own record filter goes on narrowing.
    ds->OnFilterRecord = [](TDataSet& d) { return d.FieldByName(QStringLiteral("Qty"))->AsFloat() > 3; };
    // With the record filter keeping only Qty above 3 (B02 at 5 and C03 at 7), the name filter
    // leaves only B02.
    FieldFilter(ds.get(), ds->FieldByName(QStringLiteral("Name")), QStringLiteral("螺"));
    EXPECT_EQ(Column(ds.get(), QStringLiteral("Code")), (QStringList{"B02"}));
    ClearGridFilter(ds.get());
    // Clearing removes only the text filter. The record filter still keeps A01 out, because its
    // Qty is 2.
    EXPECT_EQ(Column(ds.get(), QStringLiteral("Code")), (QStringList{"B02", "C03"}));
}

// ---------------------------------------------------------------- checks

TEST_F(GridChecks, DataChecksNameWhatIsMissing)
{
    auto ds = MakeGoods();
    TDataSet closed;
    closed.AddField(TFieldKind::String, QStringLiteral("Code"), 10, true, QString());
    // Each failing check prompts once, in this order: no data source (first argument false), a
    // null data set, and a set that has fields but was never loaded. The loaded set passes without
    // a prompt.
    EXPECT_FALSE(CheckGridData(false, ds.get()));
    EXPECT_FALSE(CheckGridData(true, nullptr));
    EXPECT_FALSE(CheckGridData(true, &closed));
    EXPECT_TRUE(CheckGridData(true, ds.get()));
    EXPECT_EQ(prompter.Texts(), (QStringList{"系统错误: 没有为DBGrid指定DataSource对象,请与作者联系!",
                                             "系统错误: 没有为DBGrid.DataSource指定DataSet对象,请与作者联系!",
                                             "系统提示: 请先打开数据再操作!"}));

    prompter.ClearShown();
    const TBatchProc proc = [](TDataSet&) {};
    // A null set and an empty proc are each refused with their own prompt. The valid pair prompts
    // nothing.
    EXPECT_FALSE(CheckBatchUpdate(nullptr, proc));
    EXPECT_FALSE(CheckBatchUpdate(ds.get(), TBatchProc()));
    EXPECT_TRUE(CheckBatchUpdate(ds.get(), proc));
    EXPECT_EQ(prompter.Texts(), (QStringList{"没有指定数据集DataSet, 操作被取消.", "没有指定更新过程BatchProc, 操作被取消."}));
}

// ---------------------------------------------------------------- batch update

TEST_F(GridChecks, BatchUpdateEditsSelectedRowsInOrderAndRestoresThePosition)
{
    auto ds = MakeGoods();
    ds->SetSort(QStringLiteral("Code")); // A01, B02, C03
    // Index 1 in Code order is B02, the row the later check expects to be current again.
    ds->SetRecNo(1);
    QStringList seen;
    // The proc records each row as code=qty. The state check shows it runs only after the edit was
    // posted.
    const TBatchProc proc = [&](TDataSet& d) {
        seen << d.FieldByName(QStringLiteral("Code"))->AsString() + u'=' + d.FieldByName(QStringLiteral("Qty"))->AsString();
        EXPECT_EQ(d.State(), TDataSetState::Browse);
    };
    // Rows given out of order; sorted by the changed field the rows move while being posted.
    ds->SetSort(QStringLiteral("Qty"));                                                    // A01 2, B02 5, C03 7
    // Indexes 2 and 0 refer to the Qty order, which selects C03 and A01. They are processed as A01
    // then C03, each set to 6, and the call returns the number of rows handled.
    const int n = BatchUpdate(ds.get(), {2, 0}, ds->FieldByName(QStringLiteral("Qty")), QStringLiteral("6"), proc);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(seen, (QStringList{"A01=6", "C03=6"}));
    // The position is restored to B02 even though posting moved A01 within the Qty order.
    EXPECT_EQ(ds->FieldByName(QStringLiteral("Code"))->AsString(), QStringLiteral("B02")); // the row current before
    EXPECT_TRUE(prompter.All.isEmpty());

    // A value that does not fit the field changes nothing.
    seen.clear();
    try {
        // The text is converted before any row is edited, so the error stops the update before the
        // proc runs on any row.
        BatchUpdate(ds.get(), {0, 1}, ds->FieldByName(QStringLiteral("Qty")), QStringLiteral("六"), proc);
        ADD_FAILURE() << "no error";
    } catch (const EqdError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("\"六\" 不是有效的数字."));
    }
    EXPECT_TRUE(seen.isEmpty());
    // In the current Qty order the rows are B02 5, A01 6 and C03 6, the values left by the first
    // update.
    EXPECT_EQ(Column(ds.get(), QStringLiteral("Qty")), (QStringList{"5", "6", "6"}));

    // Without a proc nothing runs.
    EXPECT_EQ(BatchUpdate(ds.get(), {0}, ds->FieldByName(QStringLiteral("Qty")), QStringLiteral("1"), TBatchProc()), 0);
    // The missing proc is caught by the same check as CheckBatchUpdate and raises its prompt.
    EXPECT_EQ(prompter.Last(), QStringLiteral("没有指定更新过程BatchProc, 操作被取消."));
}

TEST(GridBatch, FieldValueOfText)
{
    auto ds = MakeGoods();
    // Spaces are trimmed before a numeric field's text is parsed. An empty text yields a null
    // value.
    EXPECT_EQ(FieldValueOfText(ds->FieldByName(QStringLiteral("Qty")), QStringLiteral(" 2.5 ")).toDouble(), 2.5);
    EXPECT_TRUE(FieldValueOfText(ds->FieldByName(QStringLiteral("Qty")), QString()).isNull());
    // A string field keeps the text as typed, spaces included.
    EXPECT_EQ(FieldValueOfText(ds->FieldByName(QStringLiteral("Name")), QStringLiteral(" a ")).toString(), QStringLiteral(" a "));
    // Hidden and calculated fields are refused. A visible data field is accepted.
    EXPECT_FALSE(CanBatchUpdate(ds->FieldByName(QStringLiteral("Id"))));  // hidden
    EXPECT_FALSE(CanBatchUpdate(ds->FieldByName(QStringLiteral("Tag"))));  // calculated
    EXPECT_TRUE(CanBatchUpdate(ds->FieldByName(QStringLiteral("Name"))));
    // The comma is not accepted as a decimal separator for the float field, and a fraction is
    // rejected for the integer Id.
    const struct {
        const char* field;
        const char* text;
        const char* message;
    } bad[] = {
        {"Qty", "1,2", "\"1,2\" 不是有效的数字."},
        {"Id", "1.5", "\"1.5\" 不是有效的整数."},
    };
    for (const auto& b : bad) {
        try {
            // Each bad text must throw EqdError, whose message quotes the text and names the
            // expected kind of number.
            FieldValueOfText(ds->FieldByName(QString::fromUtf8(b.field)), QString::fromUtf8(b.text));
            ADD_FAILURE() << b.text;
        } catch (const EqdError& e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(b.message));
        }
    }
}
