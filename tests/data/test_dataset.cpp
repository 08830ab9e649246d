// The in-memory table every set stands on: cursor, editing, locate, filter, sort,
// calculated fields, and the item model grids show it through.
#include "data/DataSet.h"
#include "data/DataSetModel.h"
#include "data/Errors.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QStringList>

#include <functional>
#include <ostream>

// Gives gtest a readable form for QString values, so a failing EXPECT_EQ on text prints the string
// in quotes, converted through toStdString (UTF-8), instead of raw bytes.
static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using IdList = QList<int>;

// Runs fn, expecting EDatabaseError; gives its message.
QString DatabaseErrorOf(const std::function<void()>& fn)
{
    // Only EDatabaseError is caught here. Any other exception leaves this helper and fails the
    // test through gtest's own handler.
    try {
        fn();
    } catch (const EDatabaseError& e) {
        return e.Message();
    }
    // Reached only when fn returned normally. ADD_FAILURE marks the test failed but lets it go on,
    // and the empty message returned makes any later contains() or HasChinese() check on it fail
    // as well.
    ADD_FAILURE() << "no EDatabaseError";
    return {};
}

// Scans the UTF-16 code units and stops at the first one in the basic CJK Unified Ideographs block
// (0x4E00–0x9FFF). Tests use it to check that error messages are the localized ones. Ideographs
// outside that block, including surrogate pairs, do not count.
bool HasChinese(const QString& s)
{
    for (QChar c : s)
        if (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF)
            return true;
    return false;
}

// Goods-like rows with the awkward values a filter or locate meets: mixed case, Chinese text,
// nulls, a quote, numbers whose text order differs from their value order.
class GoodsSet : public ::testing::Test {
protected:
    // Defines the fields and then fills five rows before each test. The five rows, in posting
    // order, are Ids 1 to 5. AddField takes the kind, the name, a size (used for text fields), a
    // visibility flag and a display label. ModelTest passes false for its hidden key, and its
    // column count drops by one.
    void SetUp() override
    {
        ds.AddField(TFieldKind::Integer, QStringLiteral("Id"), 0, true, QString());
        ds.AddField(TFieldKind::String, QStringLiteral("Code"), 10, true, QStringLiteral("编号"));
        ds.AddField(TFieldKind::WideString, QStringLiteral("Name"), 30, true, QStringLiteral("名称"));
        ds.AddField(TFieldKind::Float, QStringLiteral("Qty"), 0, true, QStringLiteral("数量"));
        ds.AddField(TFieldKind::Date, QStringLiteral("BizDate"), 0, true, QStringLiteral("日期"));
        ds.AddField(TFieldKind::String, QStringLiteral("Note"), 20, true, QStringLiteral("备注"));
        // CreateDataSet runs after every AddField call. It opens the set with these fields and no
        // rows.
        ds.CreateDataSet();
        // Row 1 holds the quoted note. Row 2 has a null note, row 4 a null name and date, and row
        // 5 a null Qty, an empty note and a Code containing the like wildcard %. Qty values 10, 9,
        // 100 and 2.5 sort differently as text than as numbers.
        Add(1, "A01", "螺丝钉", 10, QDate(2024, 1, 5), "O'Brien");
        Add(2, "a02", "Screw", 9, QDate(2024, 1, 6), QVariant());
        Add(3, "B10", "扳手", 100, QDate(2024, 2, 1), "x");
        Add(4, "b2", QVariant(), 2.5, QVariant(), "x");
        Add(5, "C%", "螺母", QVariant(), QDate(2024, 1, 5), "");
        // Every GoodsSet test starts with the cursor on Id 1, RecNo 0.
        ds.First();
    }

    // Append, set every field, then Post. This is the same order a user takes. With a filter or
    // sort active, the posted row can land anywhere in the view or be hidden.
    void Add(int id, const QVariant& code, const QVariant& name, const QVariant& qty, const QVariant& date, const QVariant& note)
    {
        ds.Append();
        F("Id")->SetValue(id);
        F("Code")->SetValue(code);
        F("Name")->SetValue(name);
        F("Qty")->SetValue(qty);
        F("BizDate")->SetValue(date);
        F("Note")->SetValue(note);
        ds.Post();
    }

    // Ids of the visible rows, in view order.
    IdList Ids() const
    {
        // Walks view rows through ValueAt, using field index 0 (Id), and never calls First or
        // Next. The result reflects the current filter and sort, and RecordCount counts only
        // visible rows.
        IdList out;
        for (int r = 0; r < ds.RecordCount(); ++r)
            out << ds.ValueAt(r, 0).toInt();
        return out;
    }
    // Reads the Id field, which shows the current row, or the edit buffer while editing.
    int CurrentId() const { return F("Id")->AsInteger(); }
    // Latin-1 is enough because every field name passed here is ASCII. Lookup is case-insensitive
    // (see FieldNamesAreFoundWithoutRegardToCase).
    TField* F(const char* name) const { return ds.FieldByName(QString::fromLatin1(name)); }

    TDataSet ds;
};

// ------------------------------------------------------------------ cursor and editing

TEST_F(GoodsSet, ForwardLoopVisitsEveryRowOnceInOrder)
{
    IdList seen;
    // First leaves Eof false on a non-empty set. Next from the last row sets Eof, so each of the
    // five rows is visited once.
    for (ds.First(); !ds.Eof(); ds.Next())
        seen << CurrentId();
    EXPECT_EQ(seen, (IdList{1, 2, 3, 4, 5}));
    EXPECT_EQ(ds.RecNo(), 4); // Eof leaves the cursor on the last row
    EXPECT_EQ(CurrentId(), 5);

    ds.First();
    EXPECT_TRUE(ds.Bof());
    EXPECT_FALSE(ds.Eof());
    EXPECT_EQ(ds.RecNo(), 0);
    // Prior on the first row cannot move. RecNo stays 0 and Bof stays true.
    ds.Prior();
    EXPECT_TRUE(ds.Bof());
    EXPECT_EQ(ds.RecNo(), 0);
    ds.Next();
    EXPECT_FALSE(ds.Bof());
    EXPECT_EQ(CurrentId(), 2);

    // Unlike First, Last sets Eof at once. The backward loop below therefore tests Bof, which only
    // turns true when Prior fails to move from row 0, so row 0 is still collected.
    ds.Last();
    EXPECT_TRUE(ds.Eof());
    EXPECT_EQ(CurrentId(), 5);
    IdList back;
    for (ds.Last(); !ds.Bof(); ds.Prior())
        back << CurrentId();
    EXPECT_EQ(back, (IdList{5, 4, 3, 2, 1}));

    // SetRecNo clamps to the valid range. With 5 rows, 99 becomes 4 (count − 1) and −3 becomes 0.
    ds.SetRecNo(99);
    EXPECT_EQ(ds.RecNo(), 4);
    ds.SetRecNo(-3);
    EXPECT_EQ(ds.RecNo(), 0);
}

// An empty open set sits at both ends with RecNo −1. Delete is a no-op rather than an error,
// fields read null, and the bookmark of "no row" is 0, which BookmarkValid rejects.
TEST(DataSet, EmptySetIsAtBothEndsAndDeleteDoesNothing)
{
    TDataSet ds;
    ds.AddField(TFieldKind::Integer, QStringLiteral("Id"), 0, true, QString());
    ds.CreateDataSet();
    EXPECT_TRUE(ds.IsEmpty());
    ds.First();
    EXPECT_TRUE(ds.Bof());
    EXPECT_TRUE(ds.Eof());
    EXPECT_EQ(ds.RecNo(), -1);
    ds.Last();
    EXPECT_TRUE(ds.Eof());
    ds.Next();
    EXPECT_TRUE(ds.Eof());
    EXPECT_NO_THROW(ds.Delete());
    EXPECT_NO_THROW(ds.Delete());
    EXPECT_EQ(ds.RecordCount(), 0);
    EXPECT_EQ(ds.State(), TDataSetState::Browse);
    EXPECT_TRUE(ds.FieldByName(QStringLiteral("Id"))->IsNull());
    EXPECT_EQ(ds.GetBookmark(), TBookmark(0));
    EXPECT_FALSE(ds.BookmarkValid(ds.GetBookmark()));
}

// The cursor is on row 1, yet Append still posts at the end. RecNo becomes 5, the old count, and
// the cursor follows the new row.
TEST_F(GoodsSet, AppendPostsAtTheEndAndMovesThere)
{
    ds.SetRecNo(1);
    ds.Append();
    EXPECT_EQ(ds.State(), TDataSetState::Insert);
    EXPECT_TRUE(F("Id")->IsNull()); // the new row starts empty
    F("Id")->SetValue(6);
    F("Name")->SetValue(QStringLiteral("垫圈"));
    EXPECT_EQ(ds.RecordCount(), 5); // not there before Post
    ds.Post();
    EXPECT_EQ(ds.State(), TDataSetState::Browse);
    EXPECT_EQ(ds.RecordCount(), 6);
    EXPECT_EQ(ds.RecNo(), 5);
    EXPECT_EQ(CurrentId(), 6);
    EXPECT_EQ(F("Name")->AsString(), QStringLiteral("垫圈"));
    EXPECT_FALSE(ds.Eof());
    EXPECT_FALSE(ds.Bof());
}

// Hook order: OnNewRecord runs inside Append, so Qty is already 1 before anything is set.
// BeforePost throwing aborts the Post. The row stays in Insert with its values, the count stays 5,
// and AfterPost does not run. A second Post after correcting the name succeeds and fires AfterPost
// once.
TEST_F(GoodsSet, NewRecordDefaultsAndARefusedPost)
{
    int posted = 0;
    ds.OnNewRecord = [&](TDataSet&) { F("Qty")->SetValue(1); };
    ds.BeforePost = [&](TDataSet&) {
        if (F("Name")->IsNull())
            throw EDatabaseError(QStringLiteral("名称不能为空"));
    };
    ds.AfterPost = [&](TDataSet&) { ++posted; };
    ds.Append();
    EXPECT_EQ(F("Qty")->AsFloat(), 1);
    // The exception from BeforePost reaches the caller of Post unchanged in type.
    EXPECT_THROW(ds.Post(), EDatabaseError);
    EXPECT_EQ(ds.State(), TDataSetState::Insert); // still open for correction
    EXPECT_EQ(ds.RecordCount(), 5);
    EXPECT_EQ(posted, 0);
    F("Name")->SetValue(QStringLiteral("垫圈"));
    ds.Post();
    EXPECT_EQ(ds.RecordCount(), 6);
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(F("Qty")->AsFloat(), 1);
}

// A closed set reports 0 rows and null fields instead of throwing, but each cursor or search call
// must raise EDatabaseError. DatabaseErrorOf adds a failure if any of them returns normally.
TEST_F(GoodsSet, AClosedSetRefusesCursorWork)
{
    ds.Close();
    EXPECT_FALSE(ds.Active());
    EXPECT_EQ(ds.RecordCount(), 0);
    EXPECT_TRUE(F("Id")->IsNull());
    DatabaseErrorOf([&] { ds.First(); });
    DatabaseErrorOf([&] { ds.Append(); });
    DatabaseErrorOf([&] { ds.Delete(); });
    DatabaseErrorOf([&] { ds.Locate(QStringLiteral("Id"), 1); });
    DatabaseErrorOf([&] { ds.Lookup(QStringLiteral("Id"), {1}, QStringLiteral("Name")); });
}

// Starts on Id 3 (RecNo 2). Cancel restores the stored value, which the field shows again once
// back in Browse.
TEST_F(GoodsSet, CancelDropsTheEditsAndTheNewRow)
{
    ds.SetRecNo(2);
    ds.Edit();
    F("Name")->SetValue(QStringLiteral("改过"));
    EXPECT_EQ(F("Name")->AsString(), QStringLiteral("改过")); // fields read the buffer while editing
    ds.Cancel();
    EXPECT_EQ(ds.State(), TDataSetState::Browse);
    EXPECT_EQ(F("Name")->AsString(), QStringLiteral("扳手"));

    // Cancelling an Append discards the unposted row and returns the cursor to the row it was on
    // before Append, Id 3.
    ds.Append();
    F("Id")->SetValue(9);
    ds.Cancel();
    EXPECT_EQ(ds.RecordCount(), 5);
    EXPECT_EQ(CurrentId(), 3);

    // Delete while inserting only drops the new row.
    ds.Append();
    // In Insert state, Delete discards only the new row. The count and the current row are as
    // before Append.
    ds.Delete();
    EXPECT_EQ(ds.RecordCount(), 5);
    EXPECT_EQ(CurrentId(), 3);
}

TEST_F(GoodsSet, EditPostKeepsThePlaceAndMovingPostsFirst)
{
    ds.SetRecNo(1);
    ds.Edit();
    F("Qty")->SetValue(7);
    ds.Post();
    EXPECT_EQ(ds.RecNo(), 1);
    EXPECT_EQ(F("Qty")->AsFloat(), 7);

    ds.Edit();
    F("Qty")->SetValue(8);
    ds.Next(); // moving on posts, as bound grids expect
    EXPECT_EQ(ds.State(), TDataSetState::Browse);
    // The cursor is now on row 2, so the value posted by Next is read from row 1 directly with
    // ValueAt.
    EXPECT_EQ(ds.ValueAt(1, F("Qty")->Index()).toDouble(), 8);
}

// Delete keeps the same RecNo where it can. Deleting Id 2 at RecNo 1 leaves Id 3 there. Deleting
// the last row (Id 5) moves back to the new last, Id 4, without setting Eof.
TEST_F(GoodsSet, DeleteMovesToTheFollowingRowOrTheNewLast)
{
    ds.SetRecNo(1);
    ds.Delete();
    EXPECT_EQ(Ids(), (IdList{1, 3, 4, 5}));
    EXPECT_EQ(CurrentId(), 3);
    ds.Last();
    ds.Delete();
    EXPECT_EQ(CurrentId(), 4);
    EXPECT_FALSE(ds.Eof());
    // Deleting until empty ends with RecNo −1 and both Bof and Eof, as in the empty-set test. One
    // more Delete still does nothing.
    while (!ds.IsEmpty())
        ds.Delete();
    EXPECT_TRUE(ds.Eof());
    EXPECT_TRUE(ds.Bof());
    EXPECT_EQ(ds.RecNo(), -1);
    EXPECT_NO_THROW(ds.Delete());
}

// In Browse state SetValue, SetAsFloat and Clear all throw a localized EDatabaseError and leave
// the stored value as it was. A closed set refuses as well.
TEST_F(GoodsSet, SettingAFieldOutsideEditStateThrows)
{
    ds.SetRecNo(0);
    const QString message = DatabaseErrorOf([&] { F("Name")->SetValue(QStringLiteral("x")); });
    EXPECT_TRUE(HasChinese(message)) << message.toStdString();
    EXPECT_EQ(F("Name")->AsString(), QStringLiteral("螺丝钉"));
    DatabaseErrorOf([&] { F("Qty")->SetAsFloat(1); });
    DatabaseErrorOf([&] { F("Qty")->Clear(); });
    EXPECT_EQ(F("Qty")->AsFloat(), 10);

    ds.Close();
    DatabaseErrorOf([&] { F("Id")->SetAsInteger(1); });
}

// FieldByName and FindField ignore case. FindField returns nullptr for an unknown name, while
// FieldByName throws a localized message naming it.
TEST_F(GoodsSet, FieldNamesAreFoundWithoutRegardToCase)
{
    EXPECT_EQ(ds.FieldByName(QStringLiteral("bizdate")), F("BizDate"));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("BIZDATE")), F("BizDate"));
    EXPECT_EQ(ds.FindField(QStringLiteral("nAmE")), F("Name"));
    EXPECT_EQ(ds.FindField(QStringLiteral("Nope")), nullptr);
    const QString message = DatabaseErrorOf([&] { ds.FieldByName(QStringLiteral("Nope")); });
    EXPECT_TRUE(message.contains(QStringLiteral("Nope")));
    EXPECT_TRUE(HasChinese(message));
    // Names differing only in case are one field.
    ds.Close();
    // "ID" clashes with the existing "Id" because names compare without case, so AddField must
    // throw.
    DatabaseErrorOf([&] { ds.AddField(TFieldKind::Integer, QStringLiteral("ID"), 0, true, QString()); });
}

// ------------------------------------------------------------------ field values

TEST(DataSet, NullReadsAsZeroEmptyFalseOrInvalid)
{
    // One field of each of the eleven kinds, named "F" plus the kind's enum value. Every kind must
    // read null as 0, 0.0, empty text, false and invalid dates, and display as empty text.
    TDataSet ds;
    const TFieldKind kinds[] = {TFieldKind::Integer,    TFieldKind::Float, TFieldKind::Currency, TFieldKind::String,
                                TFieldKind::WideString, TFieldKind::Memo,  TFieldKind::Boolean,  TFieldKind::Date,
                                TFieldKind::DateTime,   TFieldKind::Blob,  TFieldKind::Variant};
    for (TFieldKind k : kinds)
        ds.AddField(k, QStringLiteral("F%1").arg(int(k)), 0, true, QString());
    ds.CreateDataSet();
    // Before any row, and on a new row nothing was set in.
    for (int pass = 0; pass < 2; ++pass) {
        for (TField* f : ds.Fields()) {
            SCOPED_TRACE(f->FieldName().toStdString() + (pass ? " (row)" : " (no row)"));
            EXPECT_TRUE(f->IsNull());
            EXPECT_EQ(f->AsInteger(), 0);
            EXPECT_EQ(f->AsFloat(), 0.0);
            EXPECT_EQ(f->AsString(), QString());
            EXPECT_FALSE(f->AsBoolean());
            EXPECT_FALSE(f->AsDateTime().isValid());
            EXPECT_FALSE(f->AsDate().isValid());
            EXPECT_EQ(f->DisplayText(), QString());
        }
        // Append and Post with nothing set create an all-null row and make it current, so pass 1
        // checks a real row. The loop appends again after pass 1, which nothing reads.
        ds.Append();
        ds.Post();
    }
}

// Blank text (here two spaces) stored into a number, date, datetime or boolean field becomes null
// rather than failing or turning into zero. The String field keeps the spaces.
TEST(DataSet, EmptyTextInANumberOrDateCellIsNull)
{
    TDataSet ds;
    for (TFieldKind k : {TFieldKind::Integer, TFieldKind::Float, TFieldKind::Currency, TFieldKind::Date, TFieldKind::DateTime,
                         TFieldKind::Boolean})
        ds.AddField(k, QStringLiteral("F%1").arg(int(k)), 0, true, QString());
    ds.AddField(TFieldKind::String, QStringLiteral("Text"), 10, true, QString());
    ds.CreateDataSet();
    ds.Append();
    for (TField* f : ds.Fields())
        f->SetValue(QStringLiteral("  "));
    ds.Post();
    for (TField* f : ds.Fields()) {
        // Compares against a char16_t literal, so no QString is built for each field.
        if (f->FieldName() != u"Text") {
            EXPECT_TRUE(f->IsNull()) << f->FieldName().toStdString();
        }
    }
    EXPECT_EQ(ds.FieldByName(QStringLiteral("Text"))->AsString(), QStringLiteral("  ")); // text keeps what was typed
}

// SQLite hands booleans over as 0/1 integers, PostgreSQL as bools; both read the same.
TEST(DataSet, BooleansReadFromIntegersTextAndBools)
{
    TDataSet ds;
    TField* b = ds.AddField(TFieldKind::Boolean, QStringLiteral("B"), 0, true, QString());
    TField* v = ds.AddField(TFieldKind::Variant, QStringLiteral("V"), 0, true, QString());
    ds.CreateDataSet();
    // Integers of both widths, bools, the texts "1", "0", "true" and "false", and doubles. Each
    // pair gives the input and the AsBoolean answer expected from both the Boolean and the Variant
    // field.
    const std::pair<QVariant, bool> cases[] = {
        {QVariant(qlonglong(1)), true}, {QVariant(qlonglong(0)), false}, {QVariant(1), true},
        {QVariant(0), false},           {QVariant(true), true},          {QVariant(false), false},
        {QVariant(QStringLiteral("1")), true}, {QVariant(QStringLiteral("0")), false},
        {QVariant(QStringLiteral("true")), true}, {QVariant(QStringLiteral("false")), false},
        {QVariant(1.0), true},          {QVariant(0.0), false},
    };
    for (const auto& [value, expected] : cases) {
        SCOPED_TRACE(value.toString().toStdString() + " " + value.typeName());
        ds.Append();
        b->SetValue(value);
        v->SetValue(value);
        ds.Post();
        EXPECT_EQ(b->AsBoolean(), expected);
        // Whatever type comes in, the Boolean field stores a bool. Its display text is one of two
        // fixed Chinese labels.
        EXPECT_EQ(b->Value().typeId(), QMetaType::Bool);
        EXPECT_EQ(v->AsBoolean(), expected);
        EXPECT_EQ(b->DisplayText(), expected ? QStringLiteral("是") : QStringLiteral("否"));
    }
}

// SetValue converts text into the field's kind when it is stored. " 2.5 " is trimmed to 2.5. Dates
// and datetimes are parsed from ISO text and print back in the same form. A Float prints without
// padding, "2.5" rather than "2.50".
TEST(DataSet, ValuesAreKeptInTheFieldsKind)
{
    TDataSet ds;
    TField* i = ds.AddField(TFieldKind::Integer, QStringLiteral("I"), 0, true, QString());
    TField* f = ds.AddField(TFieldKind::Float, QStringLiteral("F"), 0, true, QString());
    TField* s = ds.AddField(TFieldKind::String, QStringLiteral("S"), 5, true, QString());
    TField* d = ds.AddField(TFieldKind::Date, QStringLiteral("D"), 0, true, QString());
    TField* t = ds.AddField(TFieldKind::DateTime, QStringLiteral("T"), 0, true, QString());
    ds.CreateDataSet();
    ds.Append();
    i->SetValue(QStringLiteral("42"));
    f->SetValue(QStringLiteral(" 2.5 "));
    // The String field has size 5, and truncation counts characters, not bytes: seven CJK
    // characters keep the first five.
    s->SetValue(QStringLiteral("一二三四五六七")); // longer than the field
    d->SetValue(QStringLiteral("2024-03-09"));
    t->SetValue(QStringLiteral("2024-03-09 13:45:10"));
    ds.Post();
    EXPECT_EQ(i->Value().typeId(), QMetaType::Int);
    EXPECT_EQ(i->AsInteger(), 42);
    EXPECT_EQ(f->Value().typeId(), QMetaType::Double);
    EXPECT_EQ(f->AsFloat(), 2.5);
    EXPECT_EQ(f->AsString(), QStringLiteral("2.5"));
    EXPECT_EQ(s->AsString(), QStringLiteral("一二三四五"));
    EXPECT_EQ(d->Value().typeId(), QMetaType::QDate);
    EXPECT_EQ(d->AsDate(), QDate(2024, 3, 9));
    EXPECT_EQ(d->AsString(), QStringLiteral("2024-03-09"));
    EXPECT_EQ(t->Value().typeId(), QMetaType::QDateTime);
    EXPECT_EQ(t->AsDateTime(), QDateTime(QDate(2024, 3, 9), QTime(13, 45, 10)));
    EXPECT_EQ(t->AsString(), QStringLiteral("2024-03-09 13:45:10"));
    ds.Edit();
    // Integer fields round rather than truncate: 2.6 is stored as 3.
    i->SetValue(2.6); // whole numbers round
    ds.Post();
    EXPECT_EQ(i->AsInteger(), 3);
}

// ------------------------------------------------------------------ bookmarks, locate, lookup

TEST_F(GoodsSet, BookmarksSurviveSortingAndFiltering)
{
    // The bookmark is taken on Id 3 (RecNo 2). It must follow that row through a sort and a filter
    // that still shows it.
    ds.SetRecNo(2);
    const TBookmark b = ds.GetBookmark();
    ASSERT_TRUE(ds.BookmarkValid(b));

    ds.SetSort(QStringLiteral("Code DESC"));
    EXPECT_EQ(CurrentId(), 3); // the cursor stays with the row
    ds.First();
    ds.GotoBookmark(b);
    EXPECT_EQ(CurrentId(), 3);

    // Id 3 has Qty 100, so "Qty > 50" keeps it visible and GotoBookmark still lands on it.
    ds.SetFilterText(QStringLiteral("Qty > 50"));
    ds.SetFiltered(true);
    ds.First();
    ds.GotoBookmark(b);
    EXPECT_EQ(CurrentId(), 3);

    // With Filtered already on, a new filter text applies at once. "Qty < 50" hides Id 3, so its
    // bookmark is reported invalid and GotoBookmark throws a localized error. Turning the filter
    // off makes it valid again.
    ds.SetFilterText(QStringLiteral("Qty < 50"));
    EXPECT_FALSE(ds.BookmarkValid(b)); // filtered out
    const QString message = DatabaseErrorOf([&] { ds.GotoBookmark(b); });
    EXPECT_TRUE(HasChinese(message));
    ds.SetFiltered(false);
    EXPECT_TRUE(ds.BookmarkValid(b));
    ds.GotoBookmark(b);
    EXPECT_EQ(CurrentId(), 3);

    // A deleted row's bookmark is gone for good.
    ds.Delete();
    // Deleting the row invalidates its bookmark for good. Bookmark 0 is never valid.
    EXPECT_FALSE(ds.BookmarkValid(b));
    EXPECT_FALSE(ds.BookmarkValid(0));
}

// One Locate call. fields is a semicolon-separated name list, values holds one value per name in
// the same order, and the two flags are passed straight to Locate.
struct LocateCase {
    const char* fields;
    QVariantList values;
    bool caseInsensitive;
    bool partial;
    int expectedId; // 0: not found
};

TEST_F(GoodsSet, LocateTable)
{
    // "b" with case kept matches only "b2" (Id 4). Ignoring case, "B10" (Id 3) comes first.
    // Numeric fields compare by value, so "2.50" finds 2.5 and the integer 10 never matches the
    // text "B10". The midnight QDateTime finds Id 1, the first of the two rows dated that day.
    const LocateCase cases[] = {
        {"Code", {"A01"}, false, false, 1},
        {"Code", {"a01"}, false, false, 0},          // case counts unless asked
        {"Code", {"a01"}, true, false, 1},
        {"Code", {"A0"}, false, false, 0},           // whole value unless partial
        {"Code", {"A0"}, false, true, 1},
        {"Code", {"B"}, false, true, 3},
        {"Code", {"b"}, false, true, 4},
        {"Code", {"b"}, true, true, 3},              // first in view order
        {"Name", {"螺"}, false, true, 1},
        {"Name", {"螺母"}, false, false, 5},
        {"Name;Code", {"螺母", "C%"}, false, false, 5},
        {"name; code", {"螺丝钉", "B10"}, false, false, 0},
        {"Note;Code", {"x", "b2"}, false, false, 4},
        {"Id", {3}, false, false, 3},
        {"Id", {"3"}, false, false, 3},              // text for a number field
        {"Id", {3.0}, false, false, 3},
        {"Qty", {"2.50"}, false, false, 4},
        {"Qty", {100}, false, false, 3},
        {"Qty", {qlonglong(9)}, false, false, 2},
        {"Code", {10}, false, false, 0},
        {"Id", {99}, false, false, 0},
        {"Name", {QVariant()}, false, false, 4},     // null finds null
        {"Note", {QVariant()}, false, false, 2},     // "" is not null in a text field
        {"Note", {""}, false, false, 5},
        {"Qty", {QVariant()}, false, false, 5},
        {"Qty", {"abc"}, false, false, 0},           // not a number: finds nothing, not the null row
        {"BizDate", {"2024-02-01"}, false, false, 3},
        {"BizDate", {QDate(2024, 1, 6)}, false, false, 2},
        {"BizDate", {QDateTime(QDate(2024, 1, 5), QTime(0, 0))}, false, false, 1},
        {"Note", {"o'brien"}, true, false, 1},
    };
    for (const LocateCase& c : cases) {
        SCOPED_TRACE(std::string(c.fields) + " = " + c.values.value(0).toString().toStdString());
        // Each case starts from Id 2. A miss can then be told from a hit, because the cursor must
        // stay on Id 2. A hit must move to the first match in view order, even when that match is
        // before the cursor.
        ds.SetRecNo(1); // Id 2
        const bool found = ds.Locate(QString::fromLatin1(c.fields), c.values, c.caseInsensitive, c.partial);
        EXPECT_EQ(found, c.expectedId != 0);
        EXPECT_EQ(CurrentId(), c.expectedId ? c.expectedId : 2); // not found: the cursor stays
    }
}

TEST_F(GoodsSet, LocateRefusesUnknownFieldsAndMismatchedValues)
{
    // An unknown field, and two field names with only one value, must both throw rather than
    // return false.
    DatabaseErrorOf([&] { ds.Locate(QStringLiteral("Nope"), QVariantList{1}); });
    DatabaseErrorOf([&] { ds.Locate(QStringLiteral("Id;Code"), QVariantList{1}); });
}

// With "Id > 2" the view holds Ids 3, 4 and 5. Id 1 is not found even though it is stored. Id 4 is
// found at RecNo 1, because RecNo counts visible rows only.
TEST_F(GoodsSet, LocateSearchesOnlyTheVisibleRows)
{
    ds.SetFilterText(QStringLiteral("Id > 2"));
    ds.SetFiltered(true);
    EXPECT_FALSE(ds.Locate(QStringLiteral("Id"), 1));
    EXPECT_TRUE(ds.Locate(QStringLiteral("Id"), 4));
    EXPECT_EQ(ds.RecNo(), 1);
}

// Lookup returns the result field's value from the first matching row and leaves the cursor where
// it was. A miss gives a null QVariant. The result field name is matched without case ("id").
TEST_F(GoodsSet, LookupLeavesTheCursorAndAPendingEditAlone)
{
    ds.SetRecNo(3);
    EXPECT_EQ(ds.Lookup(QStringLiteral("Code"), {QStringLiteral("B10")}, QStringLiteral("Name")).toString(), QStringLiteral("扳手"));
    EXPECT_EQ(CurrentId(), 4);
    EXPECT_TRUE(ds.Lookup(QStringLiteral("Code"), {QStringLiteral("ZZ")}, QStringLiteral("Name")).isNull());
    EXPECT_EQ(CurrentId(), 4);
    EXPECT_EQ(ds.Lookup(QStringLiteral("Name;Code"), {QStringLiteral("螺母"), QStringLiteral("C%")}, QStringLiteral("id")).toInt(), 5);

    // Looking something up in the middle of an edit neither posts nor loses it.
    ds.Edit();
    F("Name")->SetValue(QStringLiteral("新名称"));
    // Lookup reads stored rows. With an edit pending on Id 4, it neither posts that edit nor drops
    // it, and after Cancel the row's stored null name is back.
    EXPECT_EQ(ds.Lookup(QStringLiteral("Id"), {1}, QStringLiteral("Name")).toString(), QStringLiteral("螺丝钉"));
    EXPECT_EQ(ds.State(), TDataSetState::Edit);
    EXPECT_EQ(F("Name")->AsString(), QStringLiteral("新名称"));
    ds.Cancel();
    EXPECT_TRUE(F("Name")->IsNull());

    // A failing lookup leaves the bound views working.
    DatabaseErrorOf([&] { ds.Lookup(QStringLiteral("Nope"), {1}, QStringLiteral("Name")); });
    // Even when Lookup throws, the set must not be left with its controls disabled, and the cursor
    // must stay on Id 4.
    EXPECT_FALSE(ds.ControlsDisabled());
    DatabaseErrorOf([&] { ds.Lookup(QStringLiteral("Id"), {1}, QStringLiteral("Nope")); });
    EXPECT_FALSE(ds.ControlsDisabled());
    EXPECT_EQ(CurrentId(), 4);
}

// Counts what a bound grid would hear during one Lookup. RowsReset and AfterScroll must not fire.
// At most one CurrentChanged is allowed, and the cursor must end on Id 3 as before.
TEST_F(GoodsSet, LookupDoesNotDisturbBoundViews)
{
    ds.SetRecNo(2);
    int resets = 0, moves = 0, scrolls = 0;
    QObject::connect(&ds, &TDataSet::RowsReset, [&] { ++resets; });
    QObject::connect(&ds, &TDataSet::CurrentChanged, [&] { ++moves; });
    ds.AfterScroll = [&](TDataSet&) { ++scrolls; };
    ds.Lookup(QStringLiteral("Id"), {5}, QStringLiteral("Name"));
    EXPECT_EQ(resets, 0); // a reset would throw away the grid's selection and scroll position
    EXPECT_EQ(scrolls, 0);
    EXPECT_LE(moves, 1);
    EXPECT_EQ(CurrentId(), 3);
}

// ------------------------------------------------------------------ filter

struct FilterCase {
    const char* expression;
    IdList expected;
};

TEST_F(GoodsSet, FilterTable)
{
    // like ignores case and accepts %, _, * and ? as wildcards. A null never matches like, and the
    // escape character makes the next wildcard literal. Comparisons are numeric or date-based per
    // field, and "= null" means "is null". A doubled '' or double quotes embed a quote. "and"
    // binds tighter than "or" and "not" tighter than both. Dates may be quoted or written between
    // #.
    const FilterCase cases[] = {
        {"Name like '螺%'", {1, 5}},
        {"Code like 'a%'", {1, 2}},                 // like ignores case
        {"Code like '%0%'", {1, 2, 3}},
        {"Code like 'B_0'", {3}},
        {"Name like '%REW'", {2}},
        {"Name like '%'", {1, 2, 3, 5}},            // null is like nothing
        {"Name not like '螺%'", {2, 3}},
        {"Code like 'C!%' escape '!'", {5}},        // the escaped wildcard is itself
        {"Code like '%!%' escape '!'", {5}},
        {"Code like '%!_%' escape '!'", {}},
        {"Code like 'C*'", {5}},                    // * and ? are wildcards too
        {"Code like '?01'", {1}},
        {"Name like '_丝%'", {1}},
        {"Qty > 9", {1, 3}},                        // 10 > 9 and 100 > 9: numbers, not text
        {"Qty >= 10", {1, 3}},
        {"Qty < 10", {2, 4}},
        {"Qty <= 9", {2, 4}},
        {"Qty = 2.5", {4}},
        {"Qty > -1", {1, 2, 3, 4}},
        {"9 < Qty", {1, 3}},
        {"Id <> 3 and Id <> 4", {1, 2, 5}},
        {"Id != 3 and Id <> 4", {1, 2, 5}},
        {"Name = null", {4}},
        {"Name is null", {4}},
        {"null = Name", {4}},
        {"Name <> null", {1, 2, 3, 5}},
        {"Name is not null", {1, 2, 3, 5}},
        {"Note = null", {2}},
        {"Note = ''", {5}},
        {"Note = 'O''Brien'", {1}},
        {"Note = \"O'Brien\"", {1}},
        {"Name = '扳手'", {3}},
        {"Code = 'C%'", {5}},                       // no wildcard outside like
        {"[Code] = 'B10'", {3}},
        {"Id = 2 or Id = 3 and Qty > 50", {2, 3}}, // and binds tighter than or
        {"(Id = 2 or Id = 3) and Qty > 50", {3}},
        {"not Id = 1 and Qty > 5", {2, 3}},         // not binds to the comparison
        {"not (Id = 1 or Id = 2)", {3, 4, 5}},
        {"not not Id = 1", {1}},
        {"((Id = 1))", {1}},
        {"Name LIKE '螺%' AND Qty > 5 OR Id = 4", {1, 4}},
        {"BizDate = '2024-01-05'", {1, 5}},
        {"BizDate >= #2024-01-06#", {2, 3}},
        {"BizDate < '2024-02-01'", {1, 2, 5}},
        {"BizDate > '2024-01-05' and BizDate < '2024-02-01'", {2}},
        {"BizDate like '2024-01%'", {1, 2, 5}},
        {"BizDate is null", {4}},
    };
    // Filtered is switched on once. After that, each SetFilterText re-filters immediately, and
    // RecordCount must equal the number of visible Ids.
    ds.SetFiltered(true);
    for (const FilterCase& c : cases) {
        SCOPED_TRACE(c.expression);
        ds.SetFilterText(QString::fromUtf8(c.expression));
        EXPECT_EQ(Ids(), c.expected);
        EXPECT_EQ(ds.RecordCount(), c.expected.size());
    }
}

// Each malformed expression must throw a message with the fixed Chinese filter-error phrase, and
// leave both FilterText and the visible rows as they were. The list includes null used with < or
// on both sides, like with a number, a lone escape, and a two-character escape.
TEST_F(GoodsSet, BadFilterExpressionsThrowAndKeepTheOldFilter)
{
    ds.SetFilterText(QStringLiteral("Id > 3"));
    ds.SetFiltered(true);
    ASSERT_EQ(Ids(), (IdList{4, 5}));
    const char* bad[] = {
        "Name like",  "Name =",        "(Id = 1",         "Id = 1)",        "Id 1",          "Name = 'abc",
        "Id = 1 and", "Id = 1 or or",  "Id < null",       "null = null",    "Qty ~ 1",       "Name like 5",
        "Name is 1",  "Name not = 1",  "BizDate = #2024", "[Code = 1",      "and Id = 1",    "Id = 1 Id = 2", "Name like 'a' escape", "Name like 'a' escape 'xy'",
    };
    for (const char* expression : bad) {
        SCOPED_TRACE(expression);
        const QString message = DatabaseErrorOf([&] { ds.SetFilterText(QString::fromUtf8(expression)); });
        EXPECT_TRUE(message.contains(QStringLiteral("过滤条件有误"))) << message.toStdString();
        EXPECT_EQ(ds.FilterText(), QStringLiteral("Id > 3"));
        EXPECT_EQ(Ids(), (IdList{4, 5}));
    }
    // An unknown field name gives its own localized error naming the field.
    const QString unknown = DatabaseErrorOf([&] { ds.SetFilterText(QStringLiteral("Nope = 1")); });
    EXPECT_TRUE(unknown.contains(QStringLiteral("Nope"))) << unknown.toStdString();
    EXPECT_TRUE(HasChinese(unknown));
}

// SetFilterText alone hides nothing while Filtered is off. Empty or blank text means no filter.
// CreateDataSet empties the rows, and switching Filtered off on an empty set keeps 0.
TEST_F(GoodsSet, ChangingTheFilterUpdatesTheRowCount)
{
    ds.SetFilterText(QStringLiteral("Qty > 9"));
    EXPECT_EQ(ds.RecordCount(), 5); // not filtered yet
    ds.SetFiltered(true);
    EXPECT_EQ(ds.RecordCount(), 2);
    ds.SetFilterText(QStringLiteral("Qty > 99"));
    EXPECT_EQ(ds.RecordCount(), 1);
    EXPECT_EQ(CurrentId(), 3);
    ds.SetFilterText(QString());
    EXPECT_EQ(ds.RecordCount(), 5);
    ds.SetFilterText(QStringLiteral("Id = 2"));
    EXPECT_EQ(ds.RecordCount(), 1);
    ds.SetFilterText(QStringLiteral("  ")); // blank is no filter, also when rows are reloaded
    EXPECT_EQ(ds.RecordCount(), 5);
    ds.CreateDataSet();
    EXPECT_EQ(ds.RecordCount(), 0);
    ds.SetFilterText(QStringLiteral("Name like '螺%'"));
    ds.SetFiltered(false);
    EXPECT_EQ(ds.RecordCount(), 0);
}

TEST_F(GoodsSet, PostedRowsAreFilteredToo)
{
    ds.SetFilterText(QStringLiteral("Qty > 9"));
    ds.SetFiltered(true);
    // A posted row is checked against the filter. Id 6 (Qty 50) appears at the end and becomes
    // current. Id 7 (Qty 1) is stored but stays hidden.
    Add(6, "D1", "新", 50, QVariant(), QVariant());
    EXPECT_EQ(Ids(), (IdList{1, 3, 6}));
    EXPECT_EQ(CurrentId(), 6);
    Add(7, "D2", "旧", 1, QVariant(), QVariant());
    EXPECT_EQ(Ids(), (IdList{1, 3, 6}));
    ds.Locate(QStringLiteral("Id"), 1);
    // Editing Id 1's Qty down to 1 makes it fail "Qty > 9", so posting removes it from the view.
    ds.Edit();
    F("Qty")->SetValue(1);
    ds.Post();
    EXPECT_EQ(Ids(), (IdList{3, 6}));
}

// A pending edit is posted before the view changes, so the row being edited and the
// current row never part.
TEST_F(GoodsSet, FilteringWhileEditingPostsTheEditFirst)
{
    ds.Locate(QStringLiteral("Id"), 1);
    ds.Edit();
    F("Qty")->SetValue(1);
    // The pending Qty 1 on Id 1 is posted before the filter applies. Id 1 then fails "Qty > 5",
    // leaving Ids 2 and 3, and the cursor must end on a row that passes.
    ds.SetFilterText(QStringLiteral("Qty > 5"));
    ds.SetFiltered(true);
    EXPECT_EQ(ds.State(), TDataSetState::Browse);
    EXPECT_EQ(Ids(), (IdList{2, 3}));
    for (int r = 0; r < ds.RecordCount(); ++r)
        EXPECT_GT(ds.ValueAt(r, F("Qty")->Index()).toDouble(), 5);
    EXPECT_GT(F("Qty")->AsFloat(), 5);
}

// OnFilterRecord and the filter text must both accept a row for it to show. The callback reads
// limit by reference, and Resync re-runs the filter so the lowered limit takes effect.
TEST_F(GoodsSet, OnFilterRecordCombinesWithTheExpression)
{
    int limit = 3;
    ds.OnFilterRecord = [&](TDataSet& d) { return d.FieldByName(QStringLiteral("Id"))->AsInteger() <= limit; };
    ds.SetFiltered(true);
    EXPECT_EQ(Ids(), (IdList{1, 2, 3}));
    ds.SetFilterText(QStringLiteral("Code like 'a%'"));
    EXPECT_EQ(Ids(), (IdList{1, 2}));
    limit = 1;
    ds.Resync();
    EXPECT_EQ(Ids(), (IdList{1}));
}

// Field names in CJK characters work as bare identifiers in filter expressions. Only the row with
// 数量 2 passes both tests.
TEST(DataSet, FilterOnChineseFieldNames)
{
    TDataSet ds;
    ds.AddField(TFieldKind::WideString, QStringLiteral("名称"), 0, true, QString());
    ds.AddField(TFieldKind::Float, QStringLiteral("数量"), 0, true, QString());
    ds.CreateDataSet();
    for (const auto& [name, qty] : {std::pair{"甲", 1.0}, std::pair{"乙", 2.0}, std::pair{"丙", 3.0}}) {
        ds.Append();
        ds.FieldByName(QStringLiteral("名称"))->SetValue(QString::fromUtf8(name));
        ds.FieldByName(QStringLiteral("数量"))->SetValue(qty);
        ds.Post();
    }
    ds.SetFilterText(QStringLiteral("数量 >= 2 and 名称 <> '丙'"));
    ds.SetFiltered(true);
    ASSERT_EQ(ds.RecordCount(), 1);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("名称"))->AsString(), QStringLiteral("乙"));
}

// ------------------------------------------------------------------ sort

TEST(DataSet, SortByNameThenCodeDescending)
{
    TDataSet ds;
    ds.AddField(TFieldKind::Integer, QStringLiteral("Id"), 0, true, QString());
    ds.AddField(TFieldKind::String, QStringLiteral("Name"), 10, true, QString());
    ds.AddField(TFieldKind::String, QStringLiteral("Code"), 10, true, QString());
    ds.AddField(TFieldKind::Float, QStringLiteral("Qty"), 0, true, QString());
    ds.CreateDataSet();
    const struct {
        int id;
        QVariant name, code, qty;
    } rows[] = {
        {1, "b", "x", 10}, {2, "a", "y", 9}, {3, "B", "z", 100}, {4, "a", "w", 2.5}, {5, QVariant(), "q", QVariant()}, {6, "A", "y", 9},
    };
    for (const auto& r : rows) {
        ds.Append();
        ds.Field(0)->SetValue(r.id);
        ds.Field(1)->SetValue(r.name);
        ds.Field(2)->SetValue(r.code);
        ds.Field(3)->SetValue(r.qty);
        ds.Post();
    }
    auto ids = [&] {
        IdList out;
        for (int r = 0; r < ds.RecordCount(); ++r)
            out << ds.ValueAt(r, 0).toInt();
        return out;
    };
    // Ascending puts nulls first and descending puts them last. Names compare without case, and
    // equal keys keep posting order. For "Name, Code DESC": null (5); then a/a/A by code y, y, w
    // give 2, 6, 4; then b (x) and B (z) give 3, 1. A trailing comma is ignored, and empty text
    // restores posting order.
    const FilterCase cases[] = {
        {"Name, Code DESC", {5, 2, 6, 4, 3, 1}}, // nulls first; a/A and b/B are equal names
        {"Name", {5, 2, 4, 6, 1, 3}},            // equal keys keep their order
        {"name asc, code asc", {5, 4, 2, 6, 1, 3}},
        {"Name DESC", {1, 3, 2, 4, 6, 5}},
        {"Qty", {5, 4, 2, 6, 1, 3}},             // 2.5 < 9 < 10 < 100
        {"Qty DESC, Id DESC", {3, 1, 6, 2, 4, 5}},
        {"[Code]", {5, 4, 1, 2, 6, 3}},
        {"Qty, ", {5, 4, 2, 6, 1, 3}},
        {"", {1, 2, 3, 4, 5, 6}},
        {"  ", {1, 2, 3, 4, 5, 6}},
    };
    for (const FilterCase& c : cases) {
        SCOPED_TRACE(c.expression);
        ds.SetSort(QString::fromUtf8(c.expression));
        EXPECT_EQ(ids(), c.expected);
    }

    // Unknown field: an error, and the old order stays.
    ds.SetSort(QStringLiteral("Qty"));
    // A sort naming an unknown field throws, naming the field. Sort and the row order stay at
    // "Qty".
    const QString message = DatabaseErrorOf([&] { ds.SetSort(QStringLiteral("Name, Nope DESC")); });
    EXPECT_TRUE(message.contains(QStringLiteral("Nope")));
    EXPECT_EQ(ds.Sort(), QStringLiteral("Qty"));
    EXPECT_EQ(ids(), (IdList{5, 4, 2, 6, 1, 3}));
}

// Sorted by Qty DESC, the order is 3 (100), 1 (10), 2 (9), 4 (2.5), 5 (null). Raising Id 2 to 1000
// moves it to the top, and the cursor follows. Id 6 with 50 is placed between 3 and 1 and becomes
// current.
TEST_F(GoodsSet, SortedSetsKeepTheCursorOnItsRowAndPlaceEditedRows)
{
    ds.Locate(QStringLiteral("Id"), 2);
    ds.SetSort(QStringLiteral("Qty DESC"));
    EXPECT_EQ(Ids(), (IdList{3, 1, 2, 4, 5}));
    EXPECT_EQ(CurrentId(), 2);
    ds.Edit();
    F("Qty")->SetValue(1000);
    ds.Post();
    EXPECT_EQ(Ids(), (IdList{2, 3, 1, 4, 5}));
    EXPECT_EQ(CurrentId(), 2);
    Add(6, "Z", "新", 50, QVariant(), QVariant());
    EXPECT_EQ(Ids(), (IdList{2, 3, 6, 1, 4, 5}));
    EXPECT_EQ(CurrentId(), 6);
}

// ------------------------------------------------------------------ calculated fields

class CalcSet : public ::testing::Test {
protected:
    // Fund is a Calculated Currency field filled by OnCalcFields as Qty × Price. SetUp does not
    // open the set, so each test calls Load or CreateDataSet first.
    void SetUp() override
    {
        qty = ds.AddField(TFieldKind::Float, QStringLiteral("Qty"), 0, true, QString());
        price = ds.AddField(TFieldKind::Float, QStringLiteral("Price"), 0, true, QString());
        fund = ds.AddField(TFieldKind::Currency, QStringLiteral("Fund"), 0, true, QString());
        fund->Calculated = true;
        ds.OnCalcFields = [this](TDataSet&) {
            ++calcs;
            // This SetValue runs inside OnCalcFields, also during Load, where no Append or Edit is
            // in progress.
            fund->SetValue(qty->AsFloat() * price->AsFloat());
        };
    }
    void Add(double q, double p)
    {
        ds.Append();
        qty->SetValue(q);
        price->SetValue(p);
        ds.Post();
    }
    TDataSet ds;
    TField *qty = nullptr, *price = nullptr, *fund = nullptr;
    int calcs = 0;
};

TEST_F(CalcSet, ComputedOnLoadAndAfterPost)
{
    std::vector<QVector<QVariant>> rows;
    rows.push_back({2.0, 3.0, QVariant()});
    rows.push_back({4.0, 0.5, 999.0}); // a stale value is recomputed
    // Load takes rows whose values are in field order (Qty, Price, Fund). Fund is computed per
    // row: 2 × 3 = 6 and 4 × 0.5 = 2, replacing the 999.
    ds.Load(std::move(rows));
    ASSERT_EQ(ds.RecordCount(), 2);
    EXPECT_EQ(ds.ValueAt(0, fund->Index()).toDouble(), 6);
    EXPECT_EQ(ds.ValueAt(1, fund->Index()).toDouble(), 2);
    ds.First();
    EXPECT_EQ(fund->AsFloat(), 6); // computed without moving the cursor there first

    // Posting recomputes: 5 × 5 = 25. After Qty on row 0 is edited to 10, the stored Fund becomes
    // 10 × 3 = 30, displayed with two decimals.
    Add(5, 5);
    EXPECT_EQ(fund->AsFloat(), 25);
    ds.SetRecNo(0);
    ds.Edit();
    qty->SetValue(10);
    ds.Post();
    EXPECT_EQ(fund->AsFloat(), 30);
    EXPECT_EQ(ds.ValueAt(0, fund->Index()).toDouble(), 30);
    EXPECT_EQ(fund->DisplayText(), QStringLiteral("30.00"));
}

// Funds are 1, 100 and 9. "Fund > 5" keeps 100 and 9, and sorting puts 9 first. Adding 2 × 2 = 4
// computes Fund before filtering, so the row stays hidden.
TEST_F(CalcSet, FilterAndSortSeeTheComputedValues)
{
    ds.CreateDataSet();
    Add(1, 1);
    Add(10, 10);
    Add(3, 3);
    ds.SetFilterText(QStringLiteral("Fund > 5"));
    ds.SetFiltered(true);
    EXPECT_EQ(ds.RecordCount(), 2);
    ds.SetSort(QStringLiteral("Fund"));
    EXPECT_EQ(ds.ValueAt(0, fund->Index()).toDouble(), 9);
    EXPECT_EQ(ds.ValueAt(1, fund->Index()).toDouble(), 100);
    Add(2, 2); // 4: filtered out at once
    EXPECT_EQ(ds.RecordCount(), 2);
}

// Rows replaced by a failing load must not leave the old ones reachable.
TEST_F(CalcSet, AFailingCalculationDuringLoadLeavesNoStaleRows)
{
    ds.CreateDataSet();
    Add(1, 1);
    Add(2, 2);
    // The hook now throws for every row, so Load must throw. Afterwards any visible row must be a
    // new one (Qty 7). Zero rows also passes this loop.
    ds.OnCalcFields = [](TDataSet&) { throw EDatabaseError(QStringLiteral("计算失败")); };
    std::vector<QVector<QVariant>> rows;
    rows.push_back({7.0, 7.0, QVariant()});
    EXPECT_THROW(ds.Load(std::move(rows)), EDatabaseError);
    for (int r = 0; r < ds.RecordCount(); ++r)
        EXPECT_EQ(ds.ValueAt(r, qty->Index()).toDouble(), 7);
}

// ------------------------------------------------------------------ controls

TEST_F(GoodsSet, DisabledControlsHearNothingUntilEnabled)
{
    int resets = 0, inserts = 0, removes = 0, changes = 0, moves = 0;
    QObject::connect(&ds, &TDataSet::RowsReset, [&] { ++resets; });
    QObject::connect(&ds, &TDataSet::RowInserted, [&] { ++inserts; });
    QObject::connect(&ds, &TDataSet::RowRemoved, [&] { ++removes; });
    QObject::connect(&ds, &TDataSet::RowChanged, [&] { ++changes; });
    QObject::connect(&ds, &TDataSet::CurrentChanged, [&] { ++moves; });
    ds.DisableControls();
    ds.DisableControls();
    Add(6, "Z", "新", 1, QVariant(), QVariant());
    ds.First();
    ds.Edit();
    F("Qty")->SetValue(1);
    ds.Post();
    ds.Delete();
    ds.EnableControls();
    EXPECT_TRUE(ds.ControlsDisabled()); // nested
    EXPECT_EQ(inserts + removes + changes + moves, 0);
    ds.EnableControls();
    EXPECT_FALSE(ds.ControlsDisabled());
    EXPECT_EQ(inserts + removes + changes, 0);
    EXPECT_EQ(resets, 1); // one refresh at the end
    EXPECT_EQ(moves, 1);
    ds.EnableControls(); // one too many does no harm
    EXPECT_FALSE(ds.ControlsDisabled());
}

// ------------------------------------------------------------------ item model

// Checks what views rely on: counts before and after each structural change, and the rows
// next to an insertion or removal keep their data.
class TModelChecker : public QObject {
public:
    // Each "about to" handler records the row count, the announced range and the column-0 data of
    // the rows either side. The matching "done" handler checks the new count and that those
    // neighbours kept their data. The pending members are shared between each pair.
    explicit TModelChecker(QAbstractItemModel* m) : model(m)
    {
        connect(m, &QAbstractItemModel::rowsAboutToBeInserted, this, [this](const QModelIndex& p, int first, int last) {
            pendingCount = model->rowCount(p);
            pendingFirst = first;
            pendingLast = last;
            // first may equal the row count, which is an append. For example, adding to 4 rows
            // announces 4..4.
            if (first < 0 || first > pendingCount || last < first)
                Problem(QStringLiteral("about to insert %1..%2 into %3 rows").arg(first).arg(last).arg(pendingCount));
            before = first > 0 ? model->index(first - 1, 0).data() : QVariant();
            // A missing neighbour is stored as an invalid QVariant. When appending to 4 rows,
            // before holds row 3's data and after stays invalid.
            after = first < pendingCount ? model->index(first, 0).data() : QVariant();
        });
        connect(m, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex& p, int first, int last) {
            const int n = model->rowCount(p);
            if (first != pendingFirst || last != pendingLast)
                Problem(QStringLiteral("inserted %1..%2, announced %3..%4").arg(first).arg(last).arg(pendingFirst).arg(pendingLast));
            // The count must grow by the announced span. Inserting 4..4 into 4 rows must give 5.
            if (n != pendingCount + (last - first + 1))
                Problem(QStringLiteral("inserted %1 rows into %2, now %3").arg(last - first + 1).arg(pendingCount).arg(n));
            if (first > 0 && model->index(first - 1, 0).data() != before)
                Problem(QStringLiteral("row before the insertion changed"));
            // After insertion, the old row at first has moved to last + 1 and must still carry the
            // data captured before.
            if (last + 1 < n && model->index(last + 1, 0).data() != after)
                Problem(QStringLiteral("row after the insertion changed"));
            ++inserted;
        });
        connect(m, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this](const QModelIndex& p, int first, int last) {
            pendingCount = model->rowCount(p);
            pendingFirst = first;
            pendingLast = last;
            // The whole range must lie inside the current rows.
            if (first < 0 || last >= pendingCount || last < first)
                Problem(QStringLiteral("about to remove %1..%2 of %3 rows").arg(first).arg(last).arg(pendingCount));
            before = first > 0 ? model->index(first - 1, 0).data() : QVariant();
            after = last + 1 < pendingCount ? model->index(last + 1, 0).data() : QVariant();
        });
        connect(m, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex& p, int first, int last) {
            const int n = model->rowCount(p);
            if (n != pendingCount - (last - first + 1))
                Problem(QStringLiteral("removed %1 rows of %2, now %3").arg(last - first + 1).arg(pendingCount).arg(n));
            if (first > 0 && model->index(first - 1, 0).data() != before)
                Problem(QStringLiteral("row before the removal changed"));
            // After removal, the row that followed the range now sits at first and must match the
            // captured data.
            if (first < n && model->index(first, 0).data() != after)
                Problem(QStringLiteral("row after the removal is not the one that followed"));
            ++removed;
        });
        // Only the corners are checked, to be inside the model. Roles and the order of the corners
        // are not checked.
        connect(m, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& tl, const QModelIndex& br) {
            if (!tl.isValid() || !br.isValid() || br.row() >= model->rowCount() || br.column() >= model->columnCount())
                Problem(QStringLiteral("dataChanged outside the model"));
            ++changed;
        });
        connect(m, &QAbstractItemModel::modelReset, this, [this] { ++resets; });
    }
    // Problems are collected, not asserted, so tests print every one of them in a single failure
    // message.
    void Problem(const QString& p) { problems << p; }

    // Not owned. ModelTest destroys the checker before the model it points at.
    QAbstractItemModel* model;
    QStringList problems;
    int pendingCount = 0, pendingFirst = 0, pendingLast = 0;
    QVariant before, after;
    int inserted = 0, removed = 0, changed = 0, resets = 0;
};

// Starts from GoodsSet's rows, then closes the set, drops its fields and defines four new ones
// with Id hidden, so column 0 of the model is Name. The model and checker are created before
// CreateDataSet and the four AddRow calls, so the checker sees those insertions too. Prices run
// 1234.5 to 4234.5 and dates 2024-01-01 to 2024-01-04.
class ModelTest : public GoodsSet {
protected:
    void SetUp() override
    {
        GoodsSet::SetUp();
        ds.Close();
        ds.ClearFields();
        ds.AddField(TFieldKind::Integer, QStringLiteral("Id"), 0, false, QString()); // hidden key
        ds.AddField(TFieldKind::WideString, QStringLiteral("Name"), 20, true, QStringLiteral("名称"));
        ds.AddField(TFieldKind::Currency, QStringLiteral("Price"), 0, true, QStringLiteral("单价"));
        ds.AddField(TFieldKind::Date, QStringLiteral("BizDate"), 0, true, QString());
        // Members are destroyed in reverse order, checker then model, both before the base class's
        // ds they point at.
        model = std::make_unique<TDataSetModel>(&ds);
        checker = std::make_unique<TModelChecker>(model.get());
        ds.CreateDataSet();
        for (int i = 1; i <= 4; ++i)
            AddRow(i, QStringLiteral("货品%1").arg(i), 1000.0 * i + 234.5);
    }
    void AddRow(int id, const QString& name, double price)
    {
        ds.Append();
        F("Id")->SetValue(id);
        F("Name")->SetValue(name);
        F("Price")->SetValue(price);
        F("BizDate")->SetValue(QDate(2024, 1, id));
        ds.Post();
    }
    // data() with no role argument, so the display text.
    QString Text(int row, int col) const { return model->index(row, col).data().toString(); }

    std::unique_ptr<TDataSetModel> model;
    std::unique_ptr<TModelChecker> checker;
};

TEST_F(ModelTest, ColumnsAreTheVisibleFieldsShownInTheirFormat)
{
    // Hidden Id gives no column, leaving 3. Headers use the label, or the field name when the
    // label is empty. Vertical headers count rows from 1. Currency displays with grouping and two
    // decimals, EditRole gives the raw double, and the cell aligns right. ColumnOfField gives −1
    // for a hidden field.
    EXPECT_EQ(model->columnCount(), 3);
    EXPECT_EQ(model->rowCount(), 4);
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("名称"));
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("单价"));
    EXPECT_EQ(model->headerData(2, Qt::Horizontal).toString(), QStringLiteral("BizDate")); // no label: the name
    EXPECT_EQ(model->headerData(0, Qt::Vertical).toInt(), 1);
    EXPECT_EQ(Text(0, 0), QStringLiteral("货品1"));
    EXPECT_EQ(Text(0, 1), QStringLiteral("1,234.50"));
    EXPECT_EQ(Text(3, 1), QStringLiteral("4,234.50"));
    EXPECT_EQ(Text(1, 2), QStringLiteral("2024-01-02"));
    EXPECT_EQ(model->index(0, 1).data(Qt::EditRole).toDouble(), 1234.5);
    EXPECT_TRUE(model->index(0, 1).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight);
    EXPECT_EQ(model->FieldOfColumn(1), F("Price"));
    EXPECT_EQ(model->ColumnOfField(F("Id")), -1);

    // A new DisplayFormat shows at the next data() call. With the date format, 2024-01-02 comes
    // out with month 01 and day 02.
    F("Price")->DisplayFormat = QStringLiteral("0.000");
    EXPECT_EQ(Text(0, 1), QStringLiteral("1234.500"));
    F("BizDate")->DisplayFormat = QStringLiteral("yyyy年mm月dd日");
    EXPECT_EQ(Text(1, 2), QStringLiteral("2024年01月02日"));

    // After hiding Name the test calls RebuildColumns. Price then becomes column 0, and 2 columns
    // remain.
    F("Name")->Visible = false;
    model->RebuildColumns();
    EXPECT_EQ(model->columnCount(), 2);
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("单价"));
    EXPECT_TRUE(checker->problems.isEmpty()) << checker->problems.join(u'\n').toStdString();
}

TEST_F(ModelTest, AppendAndDeleteAnnounceConsistentRowChanges)
{
    const int inserted = checker->inserted, removed = checker->removed;
    // Each AddRow must announce exactly one insertion. The new row appears at the end as row 4.
    AddRow(5, QStringLiteral("货品5"), 1);
    EXPECT_EQ(checker->inserted, inserted + 1);
    EXPECT_EQ(model->rowCount(), 5);
    EXPECT_EQ(Text(4, 0), QStringLiteral("货品5"));

    ds.SetRecNo(1);
    // Deleting row 1 removes the second row, so the third row's name moves up to row 1.
    ds.Delete();
    EXPECT_EQ(checker->removed, removed + 1);
    EXPECT_EQ(model->rowCount(), 4);
    EXPECT_EQ(Text(1, 0), QStringLiteral("货品3"));

    ds.Last();
    ds.Delete();
    ds.First();
    ds.Delete();
    EXPECT_EQ(model->rowCount(), 2);

    ds.First();
    ds.Edit();
    F("Name")->SetValue(QStringLiteral("改名"));
    // Posting an edit announces it through dataChanged rather than a removal and insertion.
    ds.Post();
    EXPECT_EQ(Text(0, 0), QStringLiteral("改名"));
    EXPECT_GE(checker->changed, 1);
    EXPECT_TRUE(checker->problems.isEmpty()) << checker->problems.join(u'\n').toStdString();
}

TEST_F(ModelTest, FilterSortCloseAndReloadResetTheModel)
{
    // Prices above 2000 leave three rows, and sorting by descending price puts the fourth row
    // first. A row added while sorted and filtered is placed by a reset at the top. Close and
    // CreateDataSet empty the model but keep its 3 columns. The reset count is a lower bound over
    // these steps.
    ds.SetFilterText(QStringLiteral("Price > 2000"));
    ds.SetFiltered(true);
    EXPECT_EQ(model->rowCount(), 3);
    ds.SetSort(QStringLiteral("Price DESC"));
    EXPECT_EQ(Text(0, 0), QStringLiteral("货品4"));
    AddRow(9, QStringLiteral("贵"), 9999); // sorted and filtered: placed by a reset
    EXPECT_EQ(Text(0, 0), QStringLiteral("贵"));
    EXPECT_EQ(model->rowCount(), 4);
    ds.Close();
    EXPECT_EQ(model->rowCount(), 0);
    ds.CreateDataSet();
    EXPECT_EQ(model->rowCount(), 0);
    EXPECT_EQ(model->columnCount(), 3);
    EXPECT_GE(checker->resets, 4);
    EXPECT_TRUE(checker->problems.isEmpty()) << checker->problems.join(u'\n').toStdString();
}

TEST_F(ModelTest, EditingThroughTheModel)
{
    const QModelIndex cell = model->index(2, 1);
    // The model starts read-only: no editable flag, and setData refuses.
    EXPECT_FALSE(model->flags(cell) & Qt::ItemIsEditable); // read-only by default
    EXPECT_FALSE(model->setData(cell, 5.0));
    model->ReadOnly = false;
    EXPECT_TRUE(model->flags(cell) & Qt::ItemIsEditable);
    // With ReadOnly off, setData accepts text for the Currency cell, moves the cursor to that row,
    // converts and posts in one step, and leaves the set in Browse. A ReadOnly field still blocks
    // both the flag and setData.
    EXPECT_TRUE(model->setData(cell, QStringLiteral("5.5")));
    EXPECT_EQ(Text(2, 1), QStringLiteral("5.50"));
    EXPECT_EQ(ds.RecNo(), 2);
    EXPECT_EQ(ds.State(), TDataSetState::Browse);
    F("Name")->ReadOnly = true;
    EXPECT_FALSE(model->flags(model->index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model->setData(model->index(0, 0), QStringLiteral("x")));
    EXPECT_TRUE(checker->problems.isEmpty()) << checker->problems.join(u'\n').toStdString();
}

TEST_F(ModelTest, ALookupDoesNotResetTheGrid)
{
    // A Lookup with the cursor on row 2 must not send a model reset, which would make a grid lose
    // its selection.
    const int resets = checker->resets;
    ds.SetRecNo(2);
    EXPECT_EQ(ds.Lookup(QStringLiteral("Id"), {4}, QStringLiteral("Name")).toString(), QStringLiteral("货品4"));
    EXPECT_EQ(checker->resets, resets);
}

} // namespace
