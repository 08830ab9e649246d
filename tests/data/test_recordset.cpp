// The sets business objects stand on: rows read by SQL on both engines, the in-memory
// client set and the condition row that becomes a WHERE clause.
#include "DbTest.h"

#include "data/DataSetModel.h"
#include "data/Errors.h"
#include "data/RecordSet.h"

#include <gtest/gtest.h>

#include <QDate>

namespace {

// ------------------------------------------------------------------ TRecordSet on both engines

class RecordSetTest : public DbTest {
protected:
    // Values go in through named parameters, so a default QVariant note is stored as SQL null,
    // which tests read back with IsNull.
    void AddWarehouse(int id, const QVariant& name, const QVariant& note = QVariant())
    {
        Db().ExecSql(QStringLiteral("insert into warehouse (Id, Name, Note) values (:id, :name, :note)"),
                     {{QStringLiteral("id"), id}, {QStringLiteral("name"), name}, {QStringLiteral("note"), note}});
    }
    // Row 2 gets no note; the null-note, filter and sort tests below rely on it.
    void AddThree()
    {
        AddWarehouse(1, QStringLiteral("总仓"), QStringLiteral("甲"));
        AddWarehouse(2, QStringLiteral("分仓"));
        AddWarehouse(3, QStringLiteral("门市"), QStringLiteral("丙"));
    }
    // Counts rows in the table itself, so it shows whether changes made in a set reached the
    // database.
    int WarehouseCount() { return Db().Scalar(QStringLiteral("select count(*) from warehouse")).toInt(); }
};

TEST_P(RecordSetTest, OpenMapsDeclaredFieldsByNameAndKeepsTheRestHidden)
{
    AddThree();
    TRecordSet rs;
    // Declared before Open with the name in a different case from the select's column; -1 is the
    // size given for non-string kinds.
    TField* id = rs.AddField(TFieldKind::Integer, QStringLiteral("ID"), -1, true, QStringLiteral("编号"));
    TField* name = rs.AddField(TFieldKind::WideString, QStringLiteral("name"), 20, true, QStringLiteral("名称"));
    // Open returns the row count; the select lists undeclared Note first and Mgr, which was never
    // declared.
    EXPECT_EQ(rs.Open(QStringLiteral("select Note, Id, Name, Mgr from warehouse order by Id")), 3);
    EXPECT_EQ(rs.FieldByName(QStringLiteral("Id")), id); // the declared field, whatever case either side uses
    EXPECT_EQ(rs.FieldByName(QStringLiteral("NAME")), name);
    // Declared fields keep positions 0 and 1 even though Note comes first in the select.
    EXPECT_EQ(id->Index(), 0); // declared order, not the select's
    EXPECT_EQ(name->Index(), 1);
    // Four fields: the two declared ones plus Note and Mgr built from the result.
    EXPECT_EQ(rs.DataSet()->FieldCount(), 4);
    TField* note = rs.FieldByName(QStringLiteral("Note"));
    // Fields built from the result rather than declared start hidden.
    EXPECT_FALSE(note->Visible);
    EXPECT_FALSE(rs.FieldByName(QStringLiteral("mgr"))->Visible);
    EXPECT_TRUE(id->Visible);

    TDataSet* ds = rs.DataSet();
    ds->First();
    EXPECT_EQ(id->AsInteger(), 1);
    EXPECT_EQ(name->AsString(), QStringLiteral("总仓"));
    EXPECT_EQ(note->AsString(), QStringLiteral("甲"));
    // The second row is Id 2, whose note was stored as null.
    ds->Next();
    EXPECT_TRUE(note->IsNull());
    EXPECT_TRUE(rs.FieldByName(QStringLiteral("Mgr"))->IsNull());

    // Reopening on another statement keeps the declared fields and follows the new columns.
    EXPECT_EQ(rs.Open(QStringLiteral("select Id, Name, Tel from warehouse where Id > 1")), 2);
    // The reopen drops Note, which the new select lacks, and adds Tel; the declared Id keeps the
    // same object, so pointers taken earlier stay valid.
    EXPECT_EQ(rs.FindField(QStringLiteral("Note")), nullptr);
    EXPECT_NE(rs.FindField(QStringLiteral("Tel")), nullptr);
    EXPECT_EQ(rs.FieldByName(QStringLiteral("Id")), id);
}

TEST_P(RecordSetTest, ADeclaredFieldMissingFromTheResultThrows)
{
    TRecordSet rs;
    rs.AddField(TFieldKind::Integer, QStringLiteral("Id"), -1, true, QString());
    rs.AddField(TFieldKind::WideString, QStringLiteral("Addr"), 50, true, QString());
    // The declared Addr has no column in the result, so Open throws EDatabaseError and leaves the
    // set closed.
    EXPECT_THROW(rs.Open(QStringLiteral("select Id, Name from warehouse")), EDatabaseError);
    EXPECT_FALSE(rs.Active());

    // Calculated fields are not read, so they need no column.
    TRecordSet calc;
    calc.AddField(TFieldKind::Integer, QStringLiteral("Id"), -1, true, QString());
    TField* twice = calc.AddField(TFieldKind::Integer, QStringLiteral("Twice"), -1, true, QString());
    twice->Calculated = true;
    // The handler fills Twice from Id whenever fields are calculated, so on the last row (Id 3) it
    // reads 6.
    calc.DataSet()->OnCalcFields = [&](TDataSet& d) { twice->SetValue(d.FieldByName(QStringLiteral("Id"))->AsInteger() * 2); };
    AddThree();
    // Open succeeds with only the Id column, because the calculated field is not looked for in the
    // result.
    EXPECT_EQ(calc.Open(QStringLiteral("select Id from warehouse order by Id")), 3);
    calc.DataSet()->Last();
    EXPECT_EQ(twice->AsInteger(), 6);
}

TEST_P(RecordSetTest, SharedSetFollowsEachStatement)
{
    AddThree();
    TRecordSet& rs = SharedSet();
    // Both calls return the same object, so everything opened on the shared set replaces what was
    // there before.
    EXPECT_EQ(&rs, &SharedSet());
    rs.Open(QStringLiteral("select Id, Name from warehouse order by Id"));
    EXPECT_EQ(rs.FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("总仓"));

    Db().ExecSql(QStringLiteral("insert into buy (Id, Code, BizDate) values (7, 'CG0001', :d)"), {{QStringLiteral("d"), QDate(2024, 3, 9)}});
    // The reopen discards Name and builds Code and BizDate from the new result, giving exactly two
    // fields.
    rs.Open(QStringLiteral("select Code, BizDate from buy"));
    EXPECT_EQ(rs.FindField(QStringLiteral("Name")), nullptr);
    EXPECT_EQ(rs.DataSet()->FieldCount(), 2);
    EXPECT_EQ(rs.FieldByName(QStringLiteral("Code"))->AsString(), QStringLiteral("CG0001"));
    EXPECT_EQ(rs.FieldByName(QStringLiteral("BizDate"))->AsDate(), QDate(2024, 3, 9));

    rs.Open(QStringLiteral("select count(*) as N from warehouse"));
    EXPECT_EQ(rs.DataSet()->FieldCount(), 1);
    // Lookup ignores case: the alias N is found as n.
    EXPECT_EQ(rs.FieldByName(QStringLiteral("n"))->AsInteger(), 3);

    // Name returns as an integer alias; the field is rebuilt with Integer kind rather than keeping
    // the string kind of the first statement.
    rs.Open(QStringLiteral("select Id as Name from warehouse where Id = 2")); // an old name with a new kind
    EXPECT_EQ(rs.FieldByName(QStringLiteral("Name"))->AsInteger(), 2);
    EXPECT_EQ(rs.FieldByName(QStringLiteral("Name"))->Kind(), TFieldKind::Integer);
    // Closed so the shared set does not carry this result into other tests.
    rs.Close();
}

TEST_P(RecordSetTest, AWrongStatementIsShownWithItsTextAndEndsTheAction)
{
    // A syntax error, an unknown table and an unknown column: three different engine failures.
    const QString sqls[] = {
        QStringLiteral("selec Id from warehouse"),
        QStringLiteral("select Id from no_such_table"),
        QStringLiteral("select NoSuchColumn from warehouse where Name = '总仓'"),
    };
    for (const QString& sql : sqls) {
        SCOPED_TRACE(sql.toStdString());
        // The fixture's prompter record is emptied so each statement is checked against its own
        // single message.
        prompter.ClearShown();
        TRecordSet rs;
        // A bad statement is shown through the prompter and then raises EAbort, unlike the
        // EDatabaseError of a missing declared field.
        EXPECT_THROW(rs.Open(sql), EAbort);
        ASSERT_EQ(prompter.All.size(), 1);
        EXPECT_EQ(prompter.All[0].Kind, QStringLiteral("info"));
        // The expected layout is header, statement, blank line, second header, then the engine's
        // message.
        const QString head = QStringLiteral("SQL语句错误,原文如下:\r\n") + sql + QStringLiteral("\r\n\r\n错误提示:\r\n");
        const QString text = prompter.Last();
        EXPECT_TRUE(text.startsWith(head)) << text.toStdString();
        const QString message = text.mid(head.size());
        EXPECT_FALSE(message.trimmed().isEmpty()); // the engine's own words
        // The engine text must not end with the statement, so the statement appears only in the
        // header part.
        EXPECT_FALSE(message.endsWith(sql)) << message.toStdString(); // the statement is shown once
        EXPECT_FALSE(rs.Active());
    }
    // The connection is still usable afterwards (PostgreSQL aborts only the failed statement).
    AddThree();
    // After three failed statements the same connection still answers a query.
    EXPECT_EQ(SharedSet().Open(QStringLiteral("select Id from warehouse")), 3);
}

TEST_P(RecordSetTest, RefreshKeepsTheCurrentRowByItsFirstField)
{
    AddThree();
    // Without declared fields the first field is one of the hidden ones Refresh rebuilds.
    for (const bool declared : {false, true}) {
        SCOPED_TRACE(declared ? "declared" : "undeclared");
        TRecordSet rs;
        if (declared)
            rs.AddField(TFieldKind::Integer, QStringLiteral("Id"), -1, true, QString());
        rs.Open(QStringLiteral("select Id, Name from warehouse order by Id desc"));
        // Ordered by Id descending, Id 3 is the first row, so at is 0.
        ASSERT_TRUE(rs.DataSet()->Locate(QStringLiteral("Id"), 3));
        const int at = rs.DataSet()->RecNo();

        // Id 10 in the first pass and 11 in the second sort ahead under the descending order,
        // pushing Id 3 down one position, hence at + 1.
        AddWarehouse(10 + declared, QStringLiteral("新仓")); // sorts ahead of the others
        rs.Refresh();
        // First pass: 1, 2, 3 and 10 give 4 rows; second pass keeps 10 and adds 11, giving 5.
        EXPECT_EQ(rs.RecordCount(), declared ? 5 : 4);
        EXPECT_EQ(rs.FieldByName(QStringLiteral("Id"))->AsInteger(), 3);
        EXPECT_EQ(rs.DataSet()->RecNo(), at + 1);
        // Controls are enabled again once Refresh has finished.
        EXPECT_FALSE(rs.DataSet()->ControlsDisabled());

        // The row went away: the cursor stays at the same position.
        Db().ExecSql(QStringLiteral("delete from warehouse where Id = 3"));
        const int pos = rs.DataSet()->RecNo();
        rs.Refresh();
        // In the first pass the order is 10, 3, 2, 1 with Id 3 at position 1; after the delete it
        // is 10, 2, 1 and position 1 now holds Id 2. The min covers a deleted last row.
        EXPECT_EQ(rs.DataSet()->RecNo(), std::min(pos, rs.RecordCount() - 1));
        // Id 3 is put back so the next pass starts from the same rows plus Id 10.
        AddWarehouse(3, QStringLiteral("门市"), QStringLiteral("丙"));
    }
}

TEST_P(RecordSetTest, SumFieldAndJoinValues)
{
    TRecordSet rs;
    rs.Open(QStringLiteral("select Id, Name, Balance from fn_bank order by Id"));
    TField* balance = rs.FieldByName(QStringLiteral("Balance"));
    // On an empty result SumField gives 0 and JoinValues an empty string.
    EXPECT_EQ(rs.SumField(balance), 0.0);
    EXPECT_EQ(rs.JoinValues(rs.FieldByName(QStringLiteral("Name")), QStringLiteral(",")), QString());

    // The null balance is skipped, so the sum is 1.5 + 2.25 - 0.75 = 3.0.
    const QVariant balances[] = {1.5, QVariant(), 2.25, -0.75};
    for (int i = 0; i < 4; ++i)
        Db().ExecSql(QStringLiteral("insert into fn_bank (Id, Name, Balance) values (:id, :name, :b)"),
                     {{QStringLiteral("id"), i + 1}, {QStringLiteral("name"), QStringLiteral("银行%1").arg(i + 1)}, {QStringLiteral("b"), balances[i]}});
    rs.Refresh();
    // The pointer is fetched again because Refresh rebuilds undeclared fields.
    balance = rs.FieldByName(QStringLiteral("Balance"));
    rs.DataSet()->SetRecNo(2);
    EXPECT_DOUBLE_EQ(rs.SumField(balance), 3.0);
    // SumField and JoinValues walk every row yet leave the cursor where it was.
    EXPECT_EQ(rs.DataSet()->RecNo(), 2);
    EXPECT_EQ(rs.JoinValues(rs.FieldByName(QStringLiteral("Name")), QStringLiteral(",")),
              QStringLiteral("银行1,银行2,银行3,银行4"));
    EXPECT_EQ(rs.JoinValues(rs.FieldByName(QStringLiteral("Id")), QStringLiteral(" | ")), QStringLiteral("1 | 2 | 3 | 4"));
    EXPECT_EQ(rs.DataSet()->RecNo(), 2);

    // An edit in progress counts as it stands.
    rs.DataSet()->Edit();
    // Position 2 is the third row, Id 3, with 2.25; setting it to 10 gives 1.5 + 10 - 0.75 =
    // 10.75.
    balance->SetValue(10);
    EXPECT_DOUBLE_EQ(rs.SumField(balance), 10.75);
    // Cancel drops the edit so the stored balances stand again.
    rs.DataSet()->Cancel();

    rs.SetSort(QStringLiteral("Id DESC"));
    // JoinValues follows the local sort order set just above.
    EXPECT_EQ(rs.JoinValues(rs.FieldByName(QStringLiteral("Id")), QStringLiteral(",")), QStringLiteral("4,3,2,1"));

    rs.Close();
    // After Close, an old field pointer still gives a 0 sum and an empty join.
    EXPECT_EQ(rs.SumField(balance), 0.0);
    EXPECT_EQ(rs.JoinValues(balance, QStringLiteral(",")), QString());
}

TEST_P(RecordSetTest, LocalChangesNeverReachTheDatabase)
{
    TRecordSet rs;
    rs.Open(QStringLiteral("select Id, Name from warehouse"));
    // Deleting from an empty open set or a never-opened set does not throw.
    EXPECT_NO_THROW(rs.DeleteCurrent());
    EXPECT_NO_THROW(rs.DeleteAll());
    TRecordSet closed;
    EXPECT_NO_THROW(closed.DeleteCurrent());
    EXPECT_NO_THROW(closed.DeleteAll());

    AddThree();
    rs.Refresh();
    TDataSet* ds = rs.DataSet();
    ds->Append();
    rs.FieldByName(QStringLiteral("Id"))->SetValue(9);
    rs.FieldByName(QStringLiteral("Name"))->SetValue(QStringLiteral("本地"));
    ds->Post();
    // The appended Id 9 exists only in the set: four rows here while the table still holds three.
    EXPECT_EQ(rs.RecordCount(), 4);
    ds->First();
    ds->Edit();
    rs.FieldByName(QStringLiteral("Name"))->SetValue(QStringLiteral("改名"));
    ds->Post();
    // This deletes the row just renamed, yet the table keeps Id 1 under its first name.
    rs.DeleteCurrent();
    EXPECT_EQ(rs.RecordCount(), 3);
    EXPECT_EQ(WarehouseCount(), 3);
    EXPECT_EQ(Db().Scalar(QStringLiteral("select Name from warehouse where Id = 1")).toString(), QStringLiteral("总仓"));
    rs.DeleteAll();
    EXPECT_EQ(rs.RecordCount(), 0);
    // DeleteAll empties the rows but the set stays open and can take new ones.
    EXPECT_TRUE(rs.Active());
    EXPECT_EQ(WarehouseCount(), 3);

    // Mirroring a written row: edit the one with the key, or add it.
    rs.EditOrAppend(QStringLiteral("Id"), 2);
    rs.FieldByName(QStringLiteral("Name"))->SetValue(QStringLiteral("新"));
    ds->Post();
    EXPECT_EQ(rs.RecordCount(), 1);
    rs.EditOrAppend(QStringLiteral("Id"), 2);
    EXPECT_EQ(ds->State(), TDataSetState::Edit);
    ds->Post();
    EXPECT_EQ(rs.RecordCount(), 1);
    // An absent key such as 5 removes nothing; key 2 removes the one row.
    rs.DeleteLocal(QStringLiteral("Id"), 5);
    EXPECT_EQ(rs.RecordCount(), 1);
    rs.DeleteLocal(QStringLiteral("Id"), 2);
    EXPECT_EQ(rs.RecordCount(), 0);
    EXPECT_EQ(WarehouseCount(), 3);
}

// Whatever the engine hands over, the fields hold dates, booleans and numbers.
TEST_P(RecordSetTest, ValuesComeBackInTheirOwnKindOnBothEngines)
{
    const QDate day(2024, 2, 29);
    const QDateTime stamp(QDate(2024, 3, 1), QTime(8, 30, 5));
    // A QDate, a QDateTime, a double and an int are bound so each kind can be checked on the way
    // back.
    Db().ExecSql(QStringLiteral("insert into buy (Id, Code, BizDate, BillTime, ShldFund, TaxRate) values (1, 'CG1', :d, :t, :f, :r)"),
                 {{QStringLiteral("d"), day}, {QStringLiteral("t"), stamp}, {QStringLiteral("f"), 1234.56}, {QStringLiteral("r"), 17}});
    Db().ExecSql(QStringLiteral("insert into fn_bnktransfer (Id, Code, BizDate, OutFund, Exchange) values (1, 'BT1', :d, 5, :x)"),
                 {{QStringLiteral("d"), day}, {QStringLiteral("x"), true}});
    Db().ExecSql(QStringLiteral("insert into fn_bnktransfer (Id, Code, BizDate, OutFund, Exchange) values (2, 'BT2', :d, 6, :x)"),
                 {{QStringLiteral("d"), day}, {QStringLiteral("x"), false}});
    Db().ExecSql(QStringLiteral("insert into keyvalue (KeyId, Vint, Vstr, Vfloat, Vbool) values (1, 42, '文字', 2.5, :b)"),
                 {{QStringLiteral("b"), true}});

    TRecordSet rs;
    rs.Open(QStringLiteral("select BizDate, BillTime, ShldFund, TaxRate, Code from buy"));
    // The date column comes back as QDate whichever engine stored it.
    EXPECT_EQ(rs.FieldByName(QStringLiteral("BizDate"))->Value().typeId(), QMetaType::QDate);
    EXPECT_EQ(rs.FieldByName(QStringLiteral("BizDate"))->Value().toDate(), day);
    EXPECT_EQ(rs.FieldByName(QStringLiteral("BizDate"))->Kind(), TFieldKind::Date);
    EXPECT_EQ(rs.FieldByName(QStringLiteral("BillTime"))->Value().typeId(), QMetaType::QDateTime);
    EXPECT_EQ(rs.FieldByName(QStringLiteral("BillTime"))->AsDateTime(), stamp);
    EXPECT_EQ(rs.FieldByName(QStringLiteral("ShldFund"))->Value().typeId(), QMetaType::Double);
    EXPECT_EQ(rs.FieldByName(QStringLiteral("ShldFund"))->AsFloat(), 1234.56);
    EXPECT_TRUE(rs.FieldByName(QStringLiteral("ShldFund"))->IsNumeric());
    EXPECT_EQ(rs.FieldByName(QStringLiteral("TaxRate"))->Value().typeId(), QMetaType::Int);
    EXPECT_EQ(rs.FieldByName(QStringLiteral("TaxRate"))->AsInteger(), 17);
    EXPECT_EQ(rs.FieldByName(QStringLiteral("Code"))->Value().typeId(), QMetaType::QString);

    // Exchange was bound as true for Id 1 and false for Id 2, and both rows read back as Bool.
    rs.Open(QStringLiteral("select Id, Exchange from fn_bnktransfer order by Id"));
    TField* exchange = rs.FieldByName(QStringLiteral("Exchange"));
    EXPECT_EQ(exchange->Kind(), TFieldKind::Boolean);
    EXPECT_EQ(exchange->Value().typeId(), QMetaType::Bool);
    EXPECT_TRUE(exchange->AsBoolean());
    rs.DataSet()->Next();
    EXPECT_FALSE(exchange->AsBoolean());
    EXPECT_EQ(exchange->Value().typeId(), QMetaType::Bool);
    // The filter compares with true, so only the Id 1 row passes.
    rs.DataSet()->SetFilterText(QStringLiteral("Exchange = true"));
    rs.DataSet()->SetFiltered(true);
    EXPECT_EQ(rs.RecordCount(), 1);
    rs.DataSet()->SetFilterText(QString());

    rs.Open(QStringLiteral("select Vint, Vstr, Vfloat, Vbool from keyvalue"));
    EXPECT_EQ(rs.FieldByName(QStringLiteral("Vbool"))->Value().typeId(), QMetaType::Bool);
    EXPECT_TRUE(rs.FieldByName(QStringLiteral("Vbool"))->AsBoolean());
    EXPECT_EQ(rs.FieldByName(QStringLiteral("Vint"))->AsInteger(), 42);
    EXPECT_EQ(rs.FieldByName(QStringLiteral("Vfloat"))->AsFloat(), 2.5);
    EXPECT_EQ(rs.FieldByName(QStringLiteral("Vstr"))->AsString(), QStringLiteral("文字"));

    // Computed from dates: SQLite hands over text, PostgreSQL dates.
    rs.Open(QStringLiteral("select max(BizDate) as D, min(BillTime) as T, max(Code) as C from buy"));
    // Even an aggregate over dates is converted to QDate, and an aggregate over times to
    // QDateTime.
    EXPECT_EQ(rs.FieldByName(QStringLiteral("D"))->Value().typeId(), QMetaType::QDate);
    EXPECT_EQ(rs.FieldByName(QStringLiteral("D"))->AsDate(), day);
    EXPECT_EQ(rs.FieldByName(QStringLiteral("T"))->Value().typeId(), QMetaType::QDateTime);
    EXPECT_EQ(rs.FieldByName(QStringLiteral("T"))->AsDateTime(), stamp);
    // A text aggregate that is not a date stays QString.
    EXPECT_EQ(rs.FieldByName(QStringLiteral("C"))->Value().typeId(), QMetaType::QString);

    // Declared fields convert whatever the engine gives.
    TRecordSet declared;
    declared.AddField(TFieldKind::Date, QStringLiteral("BizDate"), -1, true, QString());
    declared.AddField(TFieldKind::Boolean, QStringLiteral("Exchange"), -1, true, QString());
    declared.AddField(TFieldKind::Currency, QStringLiteral("OutFund"), -1, true, QString());
    declared.Open(QStringLiteral("select BizDate, Exchange, OutFund from fn_bnktransfer order by Id"));
    EXPECT_EQ(declared.FieldByName(QStringLiteral("BizDate"))->Value().toDate(), day);
    EXPECT_TRUE(declared.FieldByName(QStringLiteral("Exchange"))->AsBoolean());
    // A Currency field shows two decimals: 5 reads as 5.00.
    EXPECT_EQ(declared.FieldByName(QStringLiteral("OutFund"))->DisplayText(), QStringLiteral("5.00"));
}

// Computed columns: the kind must suit every row, not only the first one.
TEST_P(RecordSetTest, ComputedColumnsKeepEveryRowsValue)
{
    AddThree();
    TRecordSet rs;
    // F is integer 0 on the first row but 2.5 and 3.5 later, and N is null first and then 20 and
    // 30; a kind taken from the first row alone would truncate or lose them.
    rs.Open(QStringLiteral("select Id, case when Id = 1 then 0 else Id + 0.5 end as F, "
                           "case when Id = 1 then null else Id * 10 end as N, count(*) over () as C "
                           "from warehouse order by Id"));
    TField* f = rs.FieldByName(QStringLiteral("F"));
    TField* n = rs.FieldByName(QStringLiteral("N"));
    QList<double> fs, ns;
    for (rs.DataSet()->First(); !rs.DataSet()->Eof(); rs.DataSet()->Next()) {
        fs << f->AsFloat();
        ns << n->AsFloat();
    }
    EXPECT_EQ(fs, (QList<double>{0, 2.5, 3.5}));
    // The null N of the first row reads as 0 through AsFloat.
    EXPECT_EQ(ns, (QList<double>{0, 20, 30}));
    EXPECT_TRUE(f->IsNumeric());
    EXPECT_EQ(rs.FieldByName(QStringLiteral("C"))->AsInteger(), 3);

    // A left join whose first row has no match: SQLite gives an integer 0 there.
    Db().ExecSql(QStringLiteral("insert into fn_bank (Id, Name, Balance) values (2, '银行', 2.5)"));
    // Warehouse 1 and 3 have no bank, so their Total is the coalesced 0; only warehouse 2 gives
    // 2.5, and the sum is 2.5.
    rs.Open(QStringLiteral("select w.Id, coalesce(b.Balance, 0) as Total from warehouse w "
                           "left join fn_bank b on b.Id = w.Id order by w.Id"));
    TField* total = rs.FieldByName(QStringLiteral("Total"));
    // Position 1 is the second row, warehouse 2.
    rs.DataSet()->SetRecNo(1);
    EXPECT_EQ(total->AsFloat(), 2.5);
    EXPECT_EQ(rs.SumField(total), 2.5);
}

TEST_P(RecordSetTest, NamedParametersAreBoundByValue)
{
    // A quote, a semicolon with a comment marker, and colon tokens: bound by value, each must
    // match its one row exactly.
    const QString names[] = {QStringLiteral("O'Brien's"), QStringLiteral("总仓 ; -- 注释"), QStringLiteral("a:b :name")};
    for (int i = 0; i < 3; ++i)
        AddWarehouse(i + 1, names[i], i == 1 ? QVariant() : QVariant(QStringLiteral("备注")));
    TRecordSet rs;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(names[i].toStdString());
        EXPECT_EQ(rs.Open(QStringLiteral("select Id, Name, Note from warehouse where Name = :name"), {{QStringLiteral("name"), names[i]}}), 1);
        EXPECT_EQ(rs.FieldByName(QStringLiteral("Id"))->AsInteger(), i + 1);
        EXPECT_EQ(rs.FieldByName(QStringLiteral("Name"))->AsString(), names[i]);
        EXPECT_EQ(rs.FieldByName(QStringLiteral("Note"))->IsNull(), i == 1); // null went in as null
    }
    // Ids 2 to 3 inclusive give 2 rows.
    EXPECT_EQ(rs.Open(QStringLiteral("select Id from warehouse where Id >= :lo and Id <= :hi order by Id"),
                      {{QStringLiteral("lo"), 2}, {QStringLiteral("hi"), 3}}), 2);
    // Refresh runs with the same values.
    AddWarehouse(4, QStringLiteral("新"));
    // Refresh reuses lo 2 and hi 3, so the new Id 4 stays out and the count is still 2.
    rs.Refresh();
    EXPECT_EQ(rs.RecordCount(), 2);
    // No stored name equals this shorter text exactly, so nothing matches.
    EXPECT_EQ(rs.Open(QStringLiteral("select Id from warehouse where Name = :name"), {{QStringLiteral("name"), QStringLiteral("总仓")}}), 0);
}

// A filter or sort naming a column the new statement lacks is refused, and leaves the set
// closed rather than showing the old rows.
TEST_P(RecordSetTest, AFilterOrSortForAnotherStatementIsRefusedCleanly)
{
    AddThree();
    for (const bool bySort : {false, true}) {
        SCOPED_TRACE(bySort ? "sort" : "filter");
        TRecordSet rs;
        rs.Open(QStringLiteral("select Id, Name, Note from warehouse"));
        if (bySort) {
            rs.SetSort(QStringLiteral("Note DESC"));
        } else {
            rs.DataSet()->SetFilterText(QStringLiteral("Note is not null"));
            rs.DataSet()->SetFiltered(true);
        }
        // The filter drops row 2 with its null note, leaving 2; the sort keeps all 3.
        EXPECT_EQ(rs.RecordCount(), bySort ? 3 : 2);
        // The new select lacks Note, so the kept filter or sort fails: EDatabaseError, set closed,
        // no rows.
        EXPECT_THROW(rs.Open(QStringLiteral("select Id from warehouse")), EDatabaseError);
        EXPECT_FALSE(rs.Active());
        EXPECT_EQ(rs.RecordCount(), 0);
        // The same statement again works as before.
        EXPECT_EQ(rs.Open(QStringLiteral("select Id, Name, Note from warehouse")), bySort ? 3 : 2);
        rs.DataSet()->SetFilterText(QString());
        rs.SetSort(QString());
        EXPECT_EQ(rs.Open(QStringLiteral("select Id from warehouse")), 3);
    }
}

// A grid bound to a set whose reopen failed must not read fields that are gone.
TEST_P(RecordSetTest, AGridSurvivesAFailedReopen)
{
    AddThree();
    TRecordSet rs;
    // The model is bound to the set before it is ever opened.
    TDataSetModel model(rs.DataSet());
    rs.Open(QStringLiteral("select Id, Name from warehouse order by Id"));
    // Both fields are undeclared and so hidden; Name shows only after it is made visible and the
    // columns are rebuilt.
    EXPECT_EQ(model.columnCount(), 0); // undeclared fields are hidden
    rs.FieldByName(QStringLiteral("Name"))->Visible = true;
    model.RebuildColumns();
    ASSERT_EQ(model.columnCount(), 1);
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.index(0, 0).data().toString(), QStringLiteral("总仓"));

    // The misspelt column makes Open fail, and the model then reports no rows, no columns, no
    // header and no field for column 0.
    EXPECT_THROW(rs.Open(QStringLiteral("select Id, Nme from warehouse")), EAbort);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.columnCount(), 0);
    EXPECT_FALSE(model.headerData(0, Qt::Horizontal).isValid());
    EXPECT_EQ(model.FieldOfColumn(0), nullptr);
}

INSTANTIATE_DB_TEST(RecordSetTest);

// ------------------------------------------------------------------ TQdClientDataSet

TEST(QdClientDataSet, StringSizesAreAtLeastTwentyAndAtMost140)
{
    TQdClientDataSet cds;
    // Each pair is declared size to held size: declared sizes are raised to 20 and capped at 140.
    const std::pair<int, int> cases[] = {{0, 20}, {10, 20}, {20, 20}, {21, 21}, {50, 50}, {140, 140}, {141, 140}, {500, 140}};
    QList<TField*> fields;
    for (const auto& [declared, held] : cases)
        fields << cds.AddFieldDef(TFieldKind::String, QStringLiteral("S%1").arg(declared), declared, true, QString());
    TField* wide = cds.AddFieldDef(TFieldKind::WideString, QStringLiteral("W"), 500, true, QString());
    TField* memo = cds.AddFieldDef(TFieldKind::Memo, QStringLiteral("M"), 10, true, QString());
    TField* num = cds.AddFieldDef(TFieldKind::Float, QStringLiteral("N"), 10, true, QString());
    cds.CreateDataSet();

    // Three hundred characters go into every field except num: strings keep their held size, the
    // wide string 140 although 500 was declared, the memo all 300.
    const QString longText = QString(300, QChar(u'货'));
    cds.DataSet()->Append();
    for (TField* f : cds.DataSet()->Fields())
        if (f != num)
            f->SetValue(longText);
    num->SetValue(12345678.5);
    cds.DataSet()->Post();
    for (int i = 0; i < int(std::size(cases)); ++i) {
        SCOPED_TRACE(cases[i].first);
        EXPECT_EQ(fields[i]->Size, cases[i].second);
        EXPECT_EQ(fields[i]->AsString().size(), cases[i].second);
    }
    EXPECT_EQ(wide->AsString().size(), 140);
    EXPECT_EQ(memo->AsString().size(), 300); // memos have no limit
    EXPECT_EQ(num->AsFloat(), 12345678.5);
}

TEST(QdClientDataSet, CreateDataSetThenRows)
{
    TQdClientDataSet cds;
    TField* name = cds.AddField(TFieldKind::WideString, QStringLiteral("Name"), true, QStringLiteral("名称"));
    TField* fund = cds.AddField(TFieldKind::Currency, QStringLiteral("Fund"), true, QStringLiteral("金额"));
    // A Currency field added this way gets the grouped two-decimal display format.
    EXPECT_EQ(fund->DisplayFormat, QStringLiteral(",0.00"));
    // The set is inactive until CreateDataSet.
    EXPECT_FALSE(cds.DataSet()->Active());
    cds.CreateDataSet();
    EXPECT_TRUE(cds.DataSet()->Active());
    EXPECT_EQ(cds.SumField(fund), 0.0);
    for (double v : {1000.25, 0.5, 2000.0}) {
        cds.DataSet()->Append();
        name->SetValue(QStringLiteral("行"));
        fund->SetValue(v);
        cds.DataSet()->Post();
    }
    EXPECT_EQ(cds.DataSet()->RecordCount(), 3);
    // Lookup is case-insensitive; 1000.25 + 0.5 + 2000 = 3000.75.
    EXPECT_DOUBLE_EQ(cds.SumField(cds.FieldByName(QStringLiteral("fund"))), 3000.75);
    // The current row is the last one posted, 2000, shown with grouping.
    EXPECT_EQ(fund->DisplayText(), QStringLiteral("2,000.00"));
    EXPECT_EQ(name->DisplayLabel, QStringLiteral("名称"));
    // A second CreateDataSet starts over empty.
    cds.CreateDataSet();
    EXPECT_EQ(cds.DataSet()->RecordCount(), 0);
}

// ------------------------------------------------------------------ TCustomWhere

class TBuyWhere : public TCustomWhere {
public:
    TBuyWhere()
    {
        // The four condition fields are declared, then CreateDataSet, then Clear, which leaves the
        // single empty row the tests expect.
        AddField(TFieldKind::Date, QStringLiteral("Date1"), true, QStringLiteral("开始日期"));
        AddField(TFieldKind::Date, QStringLiteral("Date2"), true, QStringLiteral("结束日期"));
        AddField(TFieldKind::Integer, QStringLiteral("ClientId"), true, QStringLiteral("供货商"));
        AddField(TFieldKind::WideString, QStringLiteral("Code"), true, QStringLiteral("单号"));
        CreateDataSet();
        Clear();
    }
};

TEST(CustomWhere, HoldsExactlyOneEmptyRowAfterClear)
{
    TBuyWhere w;
    TDataSet* ds = w.DataSet();
    EXPECT_EQ(ds->RecordCount(), 1);
    for (TField* f : ds->Fields())
        EXPECT_TRUE(f->IsNull()) << f->FieldName().toStdString();
    // Ready for the condition panel to type into.
    w.FieldByName(QStringLiteral("ClientId"))->SetValue(7);
    w.FieldByName(QStringLiteral("Code"))->SetValue(QStringLiteral("CG"));
    w.FieldByName(QStringLiteral("Date1"))->SetValue(QDate(2024, 1, 1));
    EXPECT_EQ(w.FieldByName(QStringLiteral("ClientId"))->AsInteger(), 7);

    w.Clear();
    EXPECT_EQ(ds->RecordCount(), 1);
    for (TField* f : ds->Fields())
        EXPECT_TRUE(f->IsNull()) << f->FieldName().toStdString();

    // Also after the values were posted, and when cleared twice.
    w.FieldByName(QStringLiteral("Code"))->SetValue(QStringLiteral("XS"));
    // After a Post and two Clears there is still exactly one row, with its values null and
    // settable again.
    ds->Post();
    w.Clear();
    w.Clear();
    EXPECT_EQ(ds->RecordCount(), 1);
    EXPECT_TRUE(w.FieldByName(QStringLiteral("Code"))->IsNull());
    w.FieldByName(QStringLiteral("Code"))->SetValue(QStringLiteral("XS"));
    EXPECT_EQ(w.FieldByName(QStringLiteral("Code"))->AsString(), QStringLiteral("XS"));
}

TEST(CustomWhere, MakeWhereTurnsOnlyTheFirstAndIntoWhere)
{
    // Only the leading " and " becomes " where "; the one inside the like pattern stays, an empty
    // string stays empty, and text without a leading and is returned unchanged.
    const std::pair<const char*, const char*> cases[] = {
        {" and a.ClientId = 7", " where a.ClientId = 7"},
        {" and a.ClientId = 7 and a.HouseId = 2", " where a.ClientId = 7 and a.HouseId = 2"},
        {" and a.Note like '% and %' and b.x = 1", " where a.Note like '% and %' and b.x = 1"},
        {"", ""},
        {"a.Id = 1", "a.Id = 1"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(TCustomWhere::MakeWhere(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}

TEST(CustomWhere, ApplyWherePutsTheConditionsInTheTemplate)
{
    // %where is the spot where the conditions go; with no conditions it disappears and no where
    // keyword is left in the statement.
    const QString tpl = QStringLiteral("select a.* from buy a%where order by a.Id");
    EXPECT_EQ(TCustomWhere::ApplyWhere(tpl, QString()), QStringLiteral("select a.* from buy a order by a.Id"));
    EXPECT_FALSE(TCustomWhere::ApplyWhere(tpl, QString()).contains(QStringLiteral("where"), Qt::CaseInsensitive));
    EXPECT_EQ(TCustomWhere::ApplyWhere(tpl, QStringLiteral(" and a.ClientId = 7 and a.Code like 'CG%'")),
              QStringLiteral("select a.* from buy a where a.ClientId = 7 and a.Code like 'CG%' order by a.Id"));
}

} // namespace
