// Settings in keyvalue, the global options read from them and the pick lists of options.
#include "DbTest.h"

#include "core/AppInfo.h"
#include "core/KeyValue.h"
#include "data/Errors.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <limits>

class KeyValueTest : public DbTest {
protected:
    // Reads one column of a keyvalue row directly, bypassing the typed getters, so a test can see
    // what was physically written; the column name is pasted into the SQL text, so only fixed
    // column names belong here.
    QVariant Raw(const QString& column, int key)
    {
        return Db().Scalar(QStringLiteral("select %1 from keyvalue where KeyId=:K").arg(column), {{QStringLiteral("K"), key}});
    }
    // Counts the rows for one key, which shows whether a write updated the row or added a second
    // one.
    int Rows(int key) { return Db().Scalar(QStringLiteral("select count(*) from keyvalue where KeyId=:K"), {{QStringLiteral("K"), key}}).toInt(); }
    // A value written by something other than SetValue, as the engine stores the literal.
    void StoreLiteral(int key, const QString& literal)
    {
        // The delete comes first so the insert cannot clash with an earlier row. The literal is
        // spliced in unquoted, so callers pass SQL literals: "'12.0'" stores text, while a bare
        // "12" on SQLite stores a number.
        Db().ExecSql(QStringLiteral("delete from keyvalue where KeyId=:K"), {{QStringLiteral("K"), key}});
        Db().ExecSql(QStringLiteral("insert into keyvalue (KeyId, [Value]) values (:K, %1)").arg(literal), {{QStringLiteral("K"), key}});
    }
};

TEST_P(KeyValueTest, EmptyTableGivesTheDefaults)
{
    // Start from something else so that the load is what puts the defaults in place.
    TGlobalOptions& o = GlobalOptions();
    o.QtyDecimals = 4;
    o.QtyFormat = QStringLiteral("x");
    o.PriceDecimals = 5;
    o.PriceFormat = QStringLiteral("x");
    o.FundFormat = QStringLiteral("x");
    o.AllowRepeatWare = false;
    o.WareNameLabel = QStringLiteral("x");
    o.WarePackageLabel = QStringLiteral("x");
    o.MinusStockMode = 2;

    LoadGlobalOptions();
    // Defaults: whole quantities, two decimals for prices and funds, and format strings built from
    // the decimal count, so "0" for none and "0.00" for two; FundDecimals was not preset but is
    // still expected at 2.
    EXPECT_EQ(o.QtyDecimals, 0);
    EXPECT_EQ(o.QtyFormat, QStringLiteral("0"));
    EXPECT_EQ(o.PriceDecimals, 2);
    EXPECT_EQ(o.PriceFormat, QStringLiteral("0.00"));
    EXPECT_EQ(o.FundDecimals, 2);
    EXPECT_EQ(o.FundFormat, QStringLiteral("0.00"));
    EXPECT_TRUE(o.AllowRepeatWare);
    EXPECT_EQ(o.MinusStockMode, 0);
    EXPECT_EQ(o.WareNameLabel, QString());
    EXPECT_EQ(o.WarePartNoLabel, QString());
    EXPECT_EQ(o.WareBrandLabel, QString());
    EXPECT_EQ(o.WarePackageLabel, QString());

    // Neither the welcome page nor the tips show on a new database; asking for the tips
    // flag creates its row.
    EXPECT_TRUE(GetValue(Keys::ShowWelcome).isNull());
    // GetValue gives null for a key with no row, and GetBool then returns the default it was
    // handed.
    EXPECT_FALSE(GetBool(Keys::ShowWelcome, false));
    // Unlike GetValue, TKeyValue2 inserts a row when it is asked for a key it lacks, which
    // Rows(ShowTips) then counts as one.
    TKeyValue2 kv;
    EXPECT_FALSE(kv.GetBool(Keys::ShowTips));
    EXPECT_EQ(Rows(Keys::ShowTips), 1);
    EXPECT_EQ(kv.GetInt(Keys::TreeNode), 0);
}

TEST_P(KeyValueTest, StoredOptionsAreLoaded)
{
    // Decimals stored as an integer and as text both load, and each format gets that many zeros
    // after the point: 3 gives "0.000", 4 gives "0.0000".
    SetValue(Keys::QtyDecimals, 3);
    SetValue(Keys::PriceDecimals, QStringLiteral("4")); // as text, the way an old options window kept it
    SetValue(Keys::AllowRepeatWare, false);
    SetValue(Keys::MinusStockMode, 2);
    SetValue(Keys::WareNameLabel, QStringLiteral("品名"));
    SetValue(Keys::WarePartNoLabel, QStringLiteral("货号"));
    SetValue(Keys::WareBrandLabel, QStringLiteral("品牌"));
    SetValue(Keys::WarePackageLabel, QStringLiteral("包装"));
    LoadGlobalOptions();
    const TGlobalOptions& o = GlobalOptions();
    EXPECT_EQ(o.QtyDecimals, 3);
    EXPECT_EQ(o.QtyFormat, QStringLiteral("0.000"));
    EXPECT_EQ(o.PriceDecimals, 4);
    EXPECT_EQ(o.PriceFormat, QStringLiteral("0.0000"));
    EXPECT_FALSE(o.AllowRepeatWare);
    EXPECT_EQ(o.MinusStockMode, 2);
    EXPECT_EQ(o.WareNameLabel, QStringLiteral("品名"));
    EXPECT_EQ(o.WarePartNoLabel, QStringLiteral("货号"));
    EXPECT_EQ(o.WareBrandLabel, QStringLiteral("品牌"));
    EXPECT_EQ(o.WarePackageLabel, QStringLiteral("包装"));

    // Zero decimals give whole numbers again.
    SetValue(Keys::QtyDecimals, 0);
    SetValue(Keys::PriceDecimals, 0);
    LoadGlobalOptions();
    EXPECT_EQ(o.QtyFormat, QStringLiteral("0"));
    EXPECT_EQ(o.PriceFormat, QStringLiteral("0"));
}

TEST_P(KeyValueTest, ValueRoundTrips)
{
    struct Case {
        QVariant stored;
        bool boolTrueDefault;  // GetBool(key, true)
        bool boolFalseDefault; // GetBool(key, false)
        int intDefault7;       // GetInt(key, 7)
        QString text;
    };
    // A value that reads as a boolean gives the same answer under either default, while one that
    // does not ("abc", empty text, null) falls back to the default, so only those rows differ
    // between the two bool columns. Every nonzero number reads true, including 12 and -3. 12 and
    // "12" both give 12, but "true" is no integer, so GetInt returns the default 7.
    const Case cases[] = {
        {true, true, true, 1, QStringLiteral("1")},
        {false, false, false, 0, QStringLiteral("0")},
        {12, true, true, 12, QStringLiteral("12")},
        {0, false, false, 0, QStringLiteral("0")},
        {-3, true, true, -3, QStringLiteral("-3")},
        {QStringLiteral("12"), true, true, 12, QStringLiteral("12")},
        {QStringLiteral("true"), true, true, 7, QStringLiteral("true")},
        {QStringLiteral("false"), false, false, 7, QStringLiteral("false")},
        {QStringLiteral("欢迎使用"), true, false, 7, QStringLiteral("欢迎使用")},
        {QStringLiteral("abc"), true, false, 7, QStringLiteral("abc")},
        {QStringLiteral(""), true, false, 7, QString()},
        {QVariant(), true, false, 7, QString()},
    };
    for (const Case& c : cases) {
        SetValue(Keys::ShowWelcome, c.stored);
        // Labels a failure with the stored value and its variant type name, or with "null" for an
        // invalid variant.
        const std::string what = c.stored.isValid() ? c.stored.toString().toStdString() + " (" + c.stored.typeName() + ")" : "null";
        EXPECT_EQ(GetBool(Keys::ShowWelcome, true), c.boolTrueDefault) << what;
        EXPECT_EQ(GetBool(Keys::ShowWelcome, false), c.boolFalseDefault) << what;
        EXPECT_EQ(GetInt(Keys::ShowWelcome, 7), c.intDefault7) << what;
        EXPECT_EQ(GetText(Keys::ShowWelcome), c.text.isNull() ? QString() : c.text) << what;
        EXPECT_EQ(GetValue(Keys::ShowWelcome).isNull(), c.stored.isNull()) << what;
    }
    EXPECT_EQ(Rows(Keys::ShowWelcome), 1) << "later writes update the one row";
    // A missing row reads as null, and the defaults.
    EXPECT_TRUE(GetValue(99).isNull());
    EXPECT_TRUE(GetBool(99, true));
    EXPECT_EQ(GetInt(99, -5), -5);
    EXPECT_EQ(GetText(99), QString());
}

TEST_P(KeyValueTest, ValuesWrittenByOthersConvert)
{
    struct Case {
        const char* literal;
        int asBool; // -1: not a boolean (default)
        int asInt;  // INT_MIN: not an integer (default)
    };
    // INT_MIN marks "not an integer", so no real expected value can collide with the marker.
    const int none = std::numeric_limits<int>::min();
    // Traced cases: surrounding spaces are trimmed (' 12 ' gives 12), and a whole-valued decimal
    // counts, so '12.0' gives 12. '12.5' is no integer yet still reads true, and '-0' is both 0
    // and false. The words true, True and f are booleans but not integers, while 'x1' and '1,5'
    // are neither.
    const Case cases[] = {
        {"'1'", 1, 1},      {"'0'", 0, 0},       {"'true'", 1, none}, {"'True'", 1, none}, {"'f'", 0, none},
        {"' 12 '", 1, 12},  {"'12.0'", 1, 12},   {"'12.5'", 1, none}, {"'-0'", 0, 0},   {"'x1'", -1, none},  {"'1,5'", -1, none},
    };
    for (const Case& c : cases) {
        StoreLiteral(Keys::ShowWelcome, QString::fromLatin1(c.literal));
        // For a non-boolean value the result must follow the default, so both defaults are tried.
        // For a boolean value the default is set opposite to the expected answer, so falling back
        // to it cannot pass by chance.
        if (c.asBool < 0) {
            EXPECT_TRUE(GetBool(Keys::ShowWelcome, true)) << c.literal;
            EXPECT_FALSE(GetBool(Keys::ShowWelcome, false)) << c.literal;
        } else {
            EXPECT_EQ(GetBool(Keys::ShowWelcome, !c.asBool), bool(c.asBool)) << c.literal;
        }
        EXPECT_EQ(GetInt(Keys::ShowWelcome, 77), c.asInt == none ? 77 : c.asInt) << c.literal;
    }
    if (!IsPg()) {
        // SQLite keeps numbers as numbers in the untyped column.
        StoreLiteral(Keys::ShowWelcome, QStringLiteral("1"));
        EXPECT_TRUE(GetBool(Keys::ShowWelcome, false));
        StoreLiteral(Keys::ShowWelcome, QStringLiteral("0"));
        EXPECT_FALSE(GetBool(Keys::ShowWelcome, true));
        StoreLiteral(Keys::ShowWelcome, QStringLiteral("12"));
        EXPECT_EQ(GetInt(Keys::ShowWelcome, 0), 12);
        // 2.5e10 is beyond the int range, so GetInt returns its default 4 instead of a truncated
        // value.
        StoreLiteral(Keys::ShowWelcome, QStringLiteral("2.5e10"));
        EXPECT_EQ(GetInt(Keys::ShowWelcome, 4), 4) << "out of range";
    }
}

// The typed setters write Vint, Vstr, Vfloat and Vbool in one go and leave the Value column alone;
// seeding Value first shows it survives.
TEST_P(KeyValueTest, TypedColumnsAreWrittenTogether)
{
    SetValue(Keys::ShowTips, QStringLiteral("保留"));
    TKeyValue2 kv;
    // After SetBool(true), the row holds Vint 0, Vstr as empty text rather than null, Vfloat 0 and
    // Vbool true.
    ASSERT_TRUE(kv.SetBool(Keys::ShowTips, true));
    EXPECT_EQ(Raw(QStringLiteral("Vint"), Keys::ShowTips).toInt(), 0);
    EXPECT_FALSE(Raw(QStringLiteral("Vint"), Keys::ShowTips).isNull());
    EXPECT_EQ(Raw(QStringLiteral("Vstr"), Keys::ShowTips).toString(), QString());
    EXPECT_FALSE(Raw(QStringLiteral("Vstr"), Keys::ShowTips).isNull()) << "empty text, not null";
    EXPECT_DOUBLE_EQ(Raw(QStringLiteral("Vfloat"), Keys::ShowTips).toDouble(), 0.0);
    EXPECT_TRUE(Raw(QStringLiteral("Vbool"), Keys::ShowTips).toBool());
    EXPECT_EQ(GetText(Keys::ShowTips), QStringLiteral("保留")) << "the Value column is not touched";
    EXPECT_TRUE(kv.GetBool(Keys::ShowTips));

    ASSERT_TRUE(kv.SetBool(Keys::ShowTips, false));
    EXPECT_FALSE(kv.GetBool(Keys::ShowTips));
    EXPECT_FALSE(Raw(QStringLiteral("Vbool"), Keys::ShowTips).toBool());

    // SetInt inserts a missing row and marks it true.
    ASSERT_TRUE(kv.SetInt(Keys::BuyHouse, 5));
    EXPECT_EQ(Rows(Keys::BuyHouse), 1);
    EXPECT_EQ(Raw(QStringLiteral("Vint"), Keys::BuyHouse).toInt(), 5);
    EXPECT_TRUE(Raw(QStringLiteral("Vbool"), Keys::BuyHouse).toBool());
    EXPECT_EQ(kv.GetInt(Keys::BuyHouse), 5);
    // A second SetInt on the same key updates the row, so the count stays at one.
    ASSERT_TRUE(kv.SetInt(Keys::BuyHouse, -2));
    EXPECT_EQ(kv.GetInt(Keys::BuyHouse), -2);
    EXPECT_EQ(Rows(Keys::BuyHouse), 1);

    // A fresh set reads what was stored.
    TKeyValue2 other;
    EXPECT_EQ(other.GetInt(Keys::BuyHouse), -2);
    EXPECT_FALSE(other.GetBool(Keys::ShowTips));
}

// A TKeyValue2 reads from a local copy it loads on first use; a key missing from that copy is
// looked up in the table before anything is inserted.
TEST_P(KeyValueTest, TypedReadSeesRowsAddedAfterOpening)
{
    TKeyValue2 first;
    EXPECT_EQ(first.GetInt(Keys::TreeNode), 0); // opens its local copy
    TKeyValue2 second;
    ASSERT_TRUE(second.SetInt(Keys::SaleHouse, 4));
    // The row exists in the table though not in the first set's copy: no second insert.
    EXPECT_EQ(first.GetInt(Keys::SaleHouse), 4);
    EXPECT_EQ(Rows(Keys::SaleHouse), 1);
    // A new key is inserted once, then read from the copy.
    EXPECT_EQ(first.GetInt(40), 0);
    // Key 40 is not among the Keys constants. GetInt inserted it with Vint 0, so GetBool now reads
    // false from the copy, and Rows stays at one.
    EXPECT_FALSE(first.GetBool(40));
    EXPECT_EQ(Rows(40), 1);
}

// GetVint and SetVint touch only the Vint column. A key with no row gives the default, the first
// SetVint inserts and later calls update, and a row created by SetValue has a null Vint, so the
// default 8 comes back until SetVint fills it, leaving the Value text "Code" as it was.
TEST_P(KeyValueTest, Vint)
{
    EXPECT_EQ(GetVint(Keys::TreeNode, -1), -1) << "missing row";
    EXPECT_TRUE(SetVint(Keys::TreeNode, 17)); // inserts
    EXPECT_EQ(GetVint(Keys::TreeNode, -1), 17);
    EXPECT_TRUE(SetVint(Keys::TreeNode, 0)); // updates
    EXPECT_EQ(GetVint(Keys::TreeNode, -1), 0);
    EXPECT_EQ(Rows(Keys::TreeNode), 1);
    SetValue(Keys::StockListSort, QStringLiteral("Code"));
    EXPECT_EQ(GetVint(Keys::StockListSort, 8), 8) << "null Vint";
    EXPECT_TRUE(SetVint(Keys::StockListSort, 3));
    EXPECT_EQ(GetVint(Keys::StockListSort, 8), 3);
    EXPECT_EQ(GetText(Keys::StockListSort), QStringLiteral("Code"));
}

INSTANTIATE_DB_TEST(KeyValueTest);

// ---------------------------------------------------------------------------------------------

class PickListTest : public DbTest {
protected:
    // Rows added here carry the label 'x', so Stored output can tell them from rows the set writes
    // itself, which get a null or a space label.
    void AddOption(int key, const QString& list)
    {
        Db().ExecSql(QStringLiteral("insert into options ([Key], [Label], [List]) values (:K, 'x', :L)"),
                     {{QStringLiteral("K"), key}, {QStringLiteral("L"), list}});
    }
    // Flattens a query into one string: columns joined by ':', rows by '|', nulls written as
    // "null"; rows (0,"a") and (5,null) give "0:a|5:null".
    QString Stored(const char* sql)
    {
        QStringList out;
        TQueryRows q = Db().Select(QString::fromLatin1(sql));
        while (q.next()) {
            QStringList cols;
            for (int i = 0; i < q.record().count(); ++i)
                cols << (q.value(i).isNull() ? QStringLiteral("null") : q.value(i).toString());
            out << cols.join(u':');
        }
        return out.join(u'|');
    }
};

// With keys 0 and 5 stored, SetCount(6) adds four rows keyed 6 to 9, after the largest key rather
// than in the gap 1 to 4. GetList takes a 0-based position in key order, so position 1 is key 5's
// "@", positions 2 to 5 are the new empty rows, and 6 or -1 give empty text.
TEST_P(PickListTest, SetCountAddsRowsAfterTheLargestKey)
{
    AddOption(0, QStringLiteral("个\r\n箱"));
    AddOption(5, QStringLiteral("@"));
    TPickListSet set;
    set.OpenAll();
    set.SetCount(6);
    EXPECT_EQ(Stored("select [Key], [List] from options order by [Key]"), QStringLiteral("0:个\r\n箱|5:@|6:|7:|8:|9:"));
    ASSERT_EQ(set.RecordCount(), 6);
    EXPECT_EQ(set.GetList(0), QStringLiteral("个\r\n箱"));
    EXPECT_EQ(set.GetList(1), QStringLiteral("@"));
    EXPECT_EQ(set.GetList(5), QString());
    EXPECT_EQ(set.GetList(6), QString()) << "no such position";
    EXPECT_EQ(set.GetList(-1), QString());
    set.SetCount(3); // never removes
    EXPECT_EQ(set.RecordCount(), 6);
    EXPECT_EQ(Db().Scalar(QStringLiteral("select count(*) from options")).toInt(), 6);
}

// With no rows, the new keys start at 0.
TEST_P(PickListTest, SetCountOnAnEmptyTableKeysFromZero)
{
    TPickListSet set;
    set.SetCount(3);
    EXPECT_EQ(Stored("select [Key], [List] from options order by [Key]"), QStringLiteral("0:|1:|2:"));
    EXPECT_EQ(set.RecordCount(), 3);
}

// The false third argument changes only the set's copy, as the unchanged stored "个" shows. The
// true one also writes: with keys 0 and 1 present, position 3 adds key 2 (null label, empty list)
// and key 3 (label " " with the text).
TEST_P(PickListTest, ListsAreStoredOnlyWhenAsked)
{
    AddOption(0, QStringLiteral("个"));
    AddOption(1, QStringLiteral("#"));
    TPickListSet set;
    set.OpenAll();
    set.SetList(0, QStringLiteral("个\r\n件"), false);
    EXPECT_EQ(set.GetList(0), QStringLiteral("个\r\n件"));
    EXPECT_EQ(Stored("select [List] from options where [Key]=0"), QStringLiteral("个"));
    // Growing the set keeps the edit that was not stored yet.
    set.SetList(3, QStringLiteral("红\r\n蓝"), true);
    EXPECT_EQ(set.GetList(0), QStringLiteral("个\r\n件"));
    EXPECT_EQ(Stored("select [Key], [Label], [List] from options order by [Key]"),
              QStringLiteral("0:x:个|1:x:#|2:null:|3: :红\r\n蓝"));

    // Another workstation removed a row meanwhile: SaveAll writes it back.
    Db().ExecSql(QStringLiteral("delete from options where [Key]=1"));
    // SaveAll writes every position back with label " ". That brings back deleted key 1 and stores
    // key 0's edit that was held only in memory.
    set.SaveAll();
    EXPECT_EQ(Stored("select [Key], [Label], [List] from options order by [Key]"),
              QStringLiteral("0: :个\r\n件|1: :#|2: :|3: :红\r\n蓝"));
}

// Lines splits on CRLF or LF, trims each piece and drops the empty ones, so "个\r\n箱\n\n 件
// \r\n\r\n" yields 个, 箱, 件; neither 1 nor 2 yields any line.
TEST_P(PickListTest, OptionLines)
{
    AddOption(0, QStringLiteral("个\r\n箱\n\n 件 \r\n\r\n"));
    AddOption(2, QString());
    TOptions options;
    options.OpenAll();
    EXPECT_EQ(options.Lines(0), QStringList({QStringLiteral("个"), QStringLiteral("箱"), QStringLiteral("件")}));
    EXPECT_EQ(options.Lines(1), QStringList());
    EXPECT_EQ(options.Lines(2), QStringList());
}

INSTANTIATE_DB_TEST(PickListTest);
