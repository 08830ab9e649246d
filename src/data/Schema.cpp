/*
 * Describes every table, column and index of the database as data, then turns that description
 * into the SQL for either engine. Small builders make column lists, and BuildTables assembles them
 * once into the vector that SchemaTables keeps for the life of the program. SchemaDdl walks that
 * vector through TableDdl and IndexDdl with a TSqlDialect. CreateSchema runs that SQL and the
 * fixed rows in one transaction, and CheckSchema and DatabaseVersion compare an open database
 * against the description. EnsureDatabaseFile makes a new SQLite file through CreateSchema, or a
 * given creator, when none usable exists.
 */
#include "Schema.h"

#include "Database.h"
#include "Errors.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QSqlRecord>

// Takes the first word of each comma-separated entry, lowercases it, and joins the words with
// underscores after "ix_" and the lowercased table. For example, ("saledl",
// "WareId,dlHouseId,dlBizDate,dlTypeId,Qty") gives
// "ix_saledl_wareid_dlhouseid_dlbizdate_dltypeid_qty". "Code binary" on sale gives "ix_sale_code",
// the same name a plain Code index would get. The upgrade steps drop old indexes by this name, so
// changing the derivation would leave existing indexes unfound.
QString IndexName(const QString& table, const QString& columns)
{
    QStringList names;
    for (const QString& c : columns.split(u','))
        names << c.split(u' ', Qt::SkipEmptyParts).value(0).toLower();
    return QStringLiteral("ix_%1_%2").arg(table.toLower(), names.join(u'_'));
}

// Each entry's first word is quoted as a column name. Only an entry of exactly two words whose
// second word is "binary" is wrapped in the dialect's BinaryText; any other extra word is ignored.
QString IndexSql(const QString& table, const QString& columns, bool unique, const TSqlDialect& d)
{
    QStringList quoted;
    for (const QString& c : columns.split(u',')) {
        const QStringList words = c.split(u' ', Qt::SkipEmptyParts);
        // Requiring exactly two words means "Code binary x" falls back to a plain column.
        const bool binary = words.size() == 2 && words[1] == QStringLiteral("binary");
        quoted << (binary ? d.BinaryText(d.IdentifierQuote(words[0])) : d.IdentifierQuote(words[0]));
    }
    return QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
        .arg(unique ? QStringLiteral("UNIQUE ") : QString(), d.IdentifierQuote(IndexName(table, columns)), d.IdentifierQuote(table),
             quoted.join(QStringLiteral(", ")));
}

// The one list of these four column names, in this order: CarryColumns appends them to new carry
// tables, and an upgrade step adds whichever of them an older carry table lacks.
QStringList CarryFirstBillColumns()
{
    return {QStringLiteral("FirstSaleId"), QStringLiteral("FirstBuyId"), QStringLiteral("FirstMoveId"), QStringLiteral("FirstRegulateId")};
}

// Maps the column kind to the engine's type name, taking the length of VARCHAR from Width. For
// example, Text("Code", 20) gives VARCHAR(20) on both engines, and Float gives DOUBLE PRECISION
// only on PostgreSQL.
QString ColumnType(const TColumnDef& c, TDbEngine e)
{
    const bool pg = e == TDbEngine::PostgreSQL;
    switch (c.Kind) {
    case TColKind::Integer:
        return QStringLiteral("INTEGER");
    case TColKind::Float:
        return pg ? QStringLiteral("DOUBLE PRECISION") : QStringLiteral("DOUBLE");
    case TColKind::Text:
        return QStringLiteral("VARCHAR(%1)").arg(c.Width);
    case TColKind::Memo:
        return QStringLiteral("TEXT");
    case TColKind::Date:
        return QStringLiteral("DATE");
    case TColKind::DateTime:
        return pg ? QStringLiteral("TIMESTAMP(0)") : QStringLiteral("DATETIME");
    case TColKind::Boolean:
        return QStringLiteral("BOOLEAN");
    case TColKind::Blob:
        return pg ? QStringLiteral("BYTEA") : QStringLiteral("BLOB");
    case TColKind::Variant:
        return pg ? QStringLiteral("TEXT") : QString(); // SQLite keeps each value's own type
    }
    // Reached only for a kind value outside the enum, and yields an untyped column.
    return {};
}

namespace {
// Kind keeps its Integer default, so keys are integers unless the caller changes Kind, as
// operator's LoginId does.
TColumnDef Key(const QString& n = QStringLiteral("Id"))
{
    TColumnDef c;
    c.Name = n;
    c.Key = true;
    return c;
}
// An integer column with no reference and no key; the dl... copies and SlfId/PrtId are plain
// columns made this way.
TColumnDef Int(const QString& n)
{
    TColumnDef c;
    c.Name = n;
    return c;
}
// A reference to another table's Id; bills and lines enforce theirs.
TColumnDef Ref(const QString& n, const QString& table, bool enforced = true, const QString& column = QStringLiteral("Id"))
{
    // Kind stays Integer, matching the integer Id or dlId it points to. With enforced false the
    // column is only a plain integer: TableDdl writes no FOREIGN KEY for it.
    TColumnDef c;
    c.Name = n;
    c.RefTable = table;
    c.RefColumn = column;
    c.Enforced = enforced;
    return c;
}
// Width matters only for Text; the other kinds ignore it.
TColumnDef Col(const QString& n, TColKind k, int width = 0)
{
    TColumnDef c;
    c.Name = n;
    c.Kind = k;
    c.Width = width;
    return c;
}
TColumnDef Text(const QString& n, int width) { return Col(n, TColKind::Text, width); }
TColumnDef Memo(const QString& n) { return Col(n, TColKind::Memo); }
TColumnDef Float(const QString& n) { return Col(n, TColKind::Float); }
TColumnDef Date(const QString& n) { return Col(n, TColKind::Date); }
TColumnDef DateTime(const QString& n) { return Col(n, TColKind::DateTime); }
TColumnDef Bool(const QString& n) { return Col(n, TColKind::Boolean); }

using Cols = std::vector<TColumnDef>;

// Takes the left list by value and appends the right one, so chains like Cols{Key()} +
// BillColumns() + ... keep the key first and the table's own columns last, the order the columns
// get in CREATE TABLE.
Cols operator+(Cols a, const Cols& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The bookkeeping columns every bill header shares.
Cols BillColumns()
{
    return {Text("Code", 20), Date("BizDate"), Text("Billman", 20), DateTime("BillTime"),
            Text("Checkman", 20), DateTime("CheckTime"), Text("Note", 50)};
}

// Shared by supplier and client; client appends DistrictId after these.
Cols PartnerColumns()
{
    return {Key(), Text("Name", 50), Text("LookId", 20), Text("TaxId", 30), Text("Lawman", 20), Text("Bank", 50),
            Text("BankId", 30), Text("Linkman", 30), Text("Tel", 50), Text("Fax", 50), Text("Addr", 50),
            Text("Zip", 6), Text("Url", 50), Text("Email", 50), Memo("Note")};
}

// SlfId and PrtId are plain integers, not references, so the tree links are not checked by the
// database.
Cols TreeColumns()
{
    return {Key(), Text("Code", 50), Text("Name", 30), Text("Note", 50), Int("SlfId"), Int("PrtId")};
}

Cols ItemColumns() { return {Key(), Text("Name", 30), Text("Note", 50)}; }

// partner names the table ClientId refers to (supplier for buy, client for sale), type names the
// type table, and man is the name of the employee reference column, for example BuymanId or
// SalemanId.
Cols TradeHeader(const QString& partner, const QString& type, const QString& man)
{
    return Cols{Key()} + BillColumns() +
           Cols{Ref("ClientId", partner), Ref("HouseId", QStringLiteral("warehouse")), Ref("TypeId", type), Int("TaxRate"),
                Ref(man, QStringLiteral("employee")), Float("ShldFund"), Float("RecpFund"),
                Ref("RecpBankId", QStringLiteral("fn_bank")), Ref("BizhongId", QStringLiteral("bizhong")),
                Float("BizhongRate"), Float("ShldFund1"), Float("RecpFund1")};
}

// The key is dlId, not Id; the size rows and the upgrade's index names rely on that name.
// dlHouseId, dlBizDate and dlTypeId are unreferenced copies that must be written along with each
// line.
Cols TradeLines(const QString& master)
{
    return {Key("dlId"), Ref("MastId", master), Ref("WareId", QStringLiteral("ware")), Text("Color", 10), Text("Size", 10),
            Float("Qty"), Float("Price"), Float("Fund"), Float("Price1"), Text("dlNote", 50), Int("dlHouseId"), Date("dlBizDate"),
            Int("dlTypeId")};
}

// One row per size of a line: BilldlId refers to the lines table's dlId with the reference
// enforced, and SizeId refers to sizes.
Cols SizeLines(const QString& lines)
{
    return {Key(), Ref("BilldlId", lines, true, QStringLiteral("dlId")), Ref("SizeId", QStringLiteral("sizes")), Int("Qty")};
}

// fund is used twice, as given and with '1' appended, so MoneyHeader("client", "RecFund") yields
// both RecFund and RecFund1.
Cols MoneyHeader(const QString& partner, const QString& fund)
{
    return Cols{Key()} + BillColumns() +
           Cols{Ref("ClientId", partner), Float("Prefund"), Float("OtherFund"), Float(fund), Float("DisFund"), Int("Sign"),
                Ref("BankId", QStringLiteral("fn_bank")), Ref("HandmanId", QStringLiteral("employee")),
                Ref("BizhongId", QStringLiteral("bizhong")), Float("BizhongRate"), Float("Prefund1"), Float("OtherFund1"),
                Float(fund + u'1'), Float("DisFund1")};
}

Cols ShouldHeader(const QString& partner, const QString& item)
{
    return Cols{Key()} + BillColumns() +
           Cols{Ref("ClientId", partner), Ref("ItemId", item), Float("Fund"), Float("Fund1"), Int("Sign"),
                Ref("HandmanId", QStringLiteral("employee")), Ref("BizhongId", QStringLiteral("bizhong")), Float("BizhongRate")};
}

// Unlike the other headers, ClientId here refers to client for every finance bill, whatever the
// item table.
Cols FinanceHeader(const QString& item)
{
    return Cols{Key()} + BillColumns() +
           Cols{Ref("ClientId", QStringLiteral("client")), Ref("ItemId", item), Ref("BankId", QStringLiteral("fn_bank")),
                Float("Fund"), Float("Fund1"), Ref("HandmanId", QStringLiteral("employee")),
                Ref("BizhongId", QStringLiteral("bizhong")), Float("BizhongRate")};
}

// Key, EndDate, then the four First...Id columns as plain integers, in the order
// CarryFirstBillColumns lists them.
Cols CarryColumns()
{
    Cols c{Key(), DateTime("EndDate")};
    for (const QString& n : CarryFirstBillColumns())
        c.push_back(Int(n));
    return c;
}

// Bill codes are searched by prefix range (NewBillCode), which needs byte-wise order.
const QStringList kHeaderIndexes{QStringLiteral("Code binary"), QStringLiteral("BizDate")};
// Lines that move stock carry copies of their bill's warehouse, date and type (the dl... columns,
// written with every line), so that the stock of a few goods items in one warehouse is read from
// the goods index alone: its entries hold all a sum needs, and no bill is looked up per line.
const QStringList kTradeLineIndexes{QStringLiteral("MastId"), QStringLiteral("WareId,dlHouseId,dlBizDate,dlTypeId,Qty")};
// Adjustment lines have no type column, so their goods index stops at the date and quantity.
const QStringList kRegulateLineIndexes{QStringLiteral("MastId"), QStringLiteral("WareId,dlHouseId,dlBizDate,Qty")};
// A move touches two warehouses, so there is one covering index per side: the out warehouse and
// the in warehouse.
const QStringList kMoveLineIndexes{QStringLiteral("MastId"), QStringLiteral("WareId,dlOutId,dlBizDate,Qty"),
                                   QStringLiteral("WareId,dlInId,dlBizDate,Qty")};

// Each entry is {name, columns, indexes, unique indexes, optional fill factor}. Every table named
// by an enforced reference is pushed before the table that refers to it. That order is needed
// because SchemaDdl creates tables in this order, and PostgreSQL refuses a FOREIGN KEY to a table
// that does not exist yet.
std::vector<TTableDef> BuildTables()
{
    const QString ware = QStringLiteral("ware");
    std::vector<TTableDef> t;
    // Master data. Categories and districts are rebuilt as whole trees, so the goods and
    // clients that point into them are checked by the program, not the database.
    t.push_back({"costing", {Key(), Text("Name", 20)}, {}, {}});
    t.push_back({"wareclass", TreeColumns(), {"Code"}, {}});
    t.push_back({"districts", TreeColumns(), {"Code"}, {}});
    // CostId is enforced against costing, whose rows 0 to 3 FixedRowsSql inserts, so a goods item
    // needs one of those ids or a costing row added first.
    t.push_back({"ware",
                 {Key(), Ref("ClassId", "wareclass", false), Text("Code", 30), Text("Name", 30), Text("LookId", 20),
                  Text("PartNo", 200), Text("Brand", 30), Text("Package", 20), Text("Barcode", 20), Text("Unit", 10),
                  Float("InPrice"), Float("OutPrice"), Float("MinQty"), Float("MaxQty"), Ref("CostId", "costing"),
                  Text("Note", 50)},
                 {"ClassId", "Code", "Barcode"},
                 {}});
    t.push_back({"supplier", PartnerColumns(), {}, {}});
    // DistrictId is appended after the partner columns and indexed; like ClassId it is not
    // enforced.
    t.push_back({"client", PartnerColumns() + Cols{Ref("DistrictId", "districts", false)}, {"DistrictId"}, {}});
    t.push_back({"employee", {Key(), Text("Name", 30), Text("Sex", 2), Text("Tel", 30), Text("Addr", 50), Memo("Note")}, {}, {}});
    t.push_back({"warehouse", {Key(), Text("Name", 20), Text("Mgr", 30), Text("Tel", 50), Text("Addr", 50), Text("Note", 50)}, {}, {}});
    t.push_back({"bizhong", {Key(), Text("Name", 30), Float("Rate")}, {}, {}});
    t.push_back({"fn_bank", {Key(), Text("Name", 30), Float("Balance"), Text("Note", 50)}, {}, {}});
    t.push_back({"sizes", ItemColumns(), {}, {}});
    // Four item tables with the same three columns, one per kind of receivable, payable, income
    // and outlay item.
    for (const char* item : {"fn_shouldin_item", "fn_shouldout_item", "fn_income_item", "fn_outlay_item"})
        t.push_back({item, ItemColumns(), {}, {}});
    // Sign is 1 or -1 in the fixed rows, telling a purchase from a return; saletype below works
    // the same way.
    t.push_back({"buytype", {Key(), Text("Name", 20), Int("Sign")}, {}, {}});
    t.push_back({"saletype", {Key(), Text("Name", 20), Int("Sign")}, {}, {}});

    // Purchasing and sales.
    t.push_back({"buy", TradeHeader("supplier", "buytype", "BuymanId"), kHeaderIndexes + QStringList{"HouseId", kPartnerDateIndex}, {}});
    t.push_back({"buydl", TradeLines("buy"), kTradeLineIndexes, {}});
    t.push_back({"buydlsizes", SizeLines("buydl"), {"BilldlId"}, {}});
    t.push_back({"sale", TradeHeader("client", "saletype", "SalemanId"), kHeaderIndexes + QStringList{"HouseId", kPartnerDateIndex}, {}});
    // Carrying forward writes the cost into every sales line: with half of each page free the
    // server keeps the new row beside the old one instead of adding it to every index again.
    // The table reaches that size after the first carry anyway, as dead rows.
    t.push_back({"saledl", TradeLines("sale") + Cols{Float("Cost")}, kTradeLineIndexes, {}, kSaleLineFillFactor});
    t.push_back({"saledlsizes", SizeLines("saledl"), {"BilldlId"}, {}});
    t.push_back({"salemancutformula", {Key(), Text("Name", 50), Memo("Expression"), Text("Notex", 255)}, {}, {}});
    t.push_back({"salemancut",
                 {Key(), Text("Code", 20), Date("BizDate"), Text("Billman", 20), DateTime("BillTime"), Text("Checkman", 20),
                  DateTime("CheckTime"), Ref("SalemanId", "employee"), Ref("FormulaId", "salemancutformula"), Int("Billt"),
                  Float("Qtyt"), Float("Fundt"), Float("Cutfund"), Text("Notex", 255)},
                 kHeaderIndexes + QStringList{"SalemanId"},
                 {}});
    // SaleId is the only unique index in the schema: a sale can appear in at most one salemancutdl
    // row.
    t.push_back({"salemancutdl", {Key("dlId"), Ref("MastId", "salemancut"), Ref("SaleId", "sale")}, {"MastId"}, {"SaleId"}});

    // Stock.
    t.push_back({"move",
                 Cols{Key()} + BillColumns() +
                     Cols{Ref("OutId", "warehouse"), Ref("InId", "warehouse"), Float("WareFund"), Ref("HandmanId", "employee")},
                 kHeaderIndexes + QStringList{"OutId", "InId"},
                 {}});
    // Move lines carry copies of both warehouses and the date, but no type, since move has no
    // TypeId.
    t.push_back({"movedl",
                 {Key("dlId"), Ref("MastId", "move"), Ref("WareId", ware), Text("Color", 10), Text("Size", 10), Float("Qty"),
                  Float("Price"), Float("Fund"), Text("dlNote", 50), Int("dlOutId"), Int("dlInId"), Date("dlBizDate")},
                 kMoveLineIndexes,
                 {}});
    t.push_back({"movedlsizes", SizeLines("movedl"), {"BilldlId"}, {}});
    t.push_back({"regulate",
                 Cols{Key()} + BillColumns() + Cols{Ref("HouseId", "warehouse"), Float("Fund"), Ref("HandmanId", "employee")},
                 kHeaderIndexes + QStringList{"HouseId"},
                 {}});
    t.push_back({"regulatedl",
                 {Key("dlId"), Ref("MastId", "regulate"), Ref("WareId", ware), Text("Color", 10), Text("Size", 10),
                  Float("BookQty"), Float("ReguQty"), Float("Qty"), Float("Price"), Float("Fund"), Text("dlNote", 50),
                  Int("dlHouseId"), Date("dlBizDate")},
                 kRegulateLineIndexes,
                 {}});
    // Not built with SizeLines because adjustment sizes carry book, counted and difference
    // quantities instead of one Qty.
    t.push_back({"regulatedlsizes",
                 {Key(), Ref("BilldlId", "regulatedl", true, "dlId"), Ref("SizeId", "sizes"), Int("BookQty"), Int("ReguQty"), Int("Qty")},
                 {"BilldlId"},
                 {}});
    // The First...Id columns held, per bill table, the smallest key a bill dated after the point
    // could have; no longer written since the lines carry their bill's date.
    t.push_back({"carry", CarryColumns(), {"EndDate"}, {}});
    t.push_back({"carrystock",
                 // LayerNo keeps the carried cost layers in their order (oldest first).
                 {Ref("MastId", "carry"), Ref("HouseId", "warehouse"), Ref("WareId", ware), Float("Qty"), Float("Price"), Int("LayerNo")},
                 // The shortage check reads a few goods items' layers of one carry point and warehouse.
                 {"MastId,HouseId,WareId", "WareId"},
                 {}});
    // Plain integer columns with no key, no references and no indexes.
    t.push_back({"carryshldin", {Int("MastId"), Int("ClientId"), Float("Fund")}, {}, {}});
    t.push_back({"carryshldout", {Int("MastId"), Int("ClientId"), Float("Fund")}, {}, {}});

    // Receivables, payables and money.
    t.push_back({"receipt", MoneyHeader("client", "RecFund"), kHeaderIndexes + QStringList{kPartnerDateIndex}, {}});
    // SaleId is enforced, so a sale named by a receipt line cannot be deleted while that line
    // exists. SaleCode is a separate text copy.
    t.push_back({"receiptdl",
                 {Key("dlId"), Ref("MastId", "receipt"), Ref("SaleId", "sale"), Text("SaleCode", 20), Float("dlRecFund"),
                  Float("dlDisFund"), Text("dlNote", 50)},
                 {"MastId", "SaleId"},
                 {}});
    t.push_back({"payment", MoneyHeader("supplier", "PayFund"), kHeaderIndexes + QStringList{kPartnerDateIndex}, {}});
    t.push_back({"paymentdl",
                 {Key("dlId"), Ref("MastId", "payment"), Ref("BuyId", "buy"), Text("BuyCode", 30), Float("dlPayFund"),
                  Float("dlDisFund"), Text("dlNote", 50)},
                 {"MastId", "BuyId"},
                 {}});
    t.push_back({"fn_shouldin", ShouldHeader("client", "fn_shouldin_item"), kHeaderIndexes + QStringList{kPartnerDateIndex}, {}});
    t.push_back({"fn_shouldout", ShouldHeader("supplier", "fn_shouldout_item"), kHeaderIndexes + QStringList{kPartnerDateIndex}, {}});
    t.push_back({"fn_income", FinanceHeader("fn_income_item"), kHeaderIndexes + QStringList{"BankId"}, {}});
    t.push_back({"fn_outlay", FinanceHeader("fn_outlay_item"), kHeaderIndexes + QStringList{"BankId"}, {}});
    // Both ends of the transfer refer to fn_bank, and each side keeps its own amount.
    t.push_back({"fn_bnktransfer",
                 Cols{Key()} + BillColumns() +
                     Cols{Ref("OutId", "fn_bank"), Float("OutFund"), Ref("InId", "fn_bank"), Float("InFund"), Bool("Exchange"),
                          Ref("HandmanId", "employee")},
                 kHeaderIndexes,
                 {}});

    // System tables.
    t.push_back({"Company",
                 {Key(), Text("CompanyName", 100), Text("Manager", 50), Text("Tel", 50), Text("Fax", 50), Text("Address", 100),
                  Text("Zip", 20), Memo("Profile"), Bool("Updated")},
                 {},
                 {}});
    // The only text key: Kind stays Text and Key makes TableDdl write NOT NULL PRIMARY KEY for it.
    TColumnDef login = Text("LoginId", 20);
    login.Key = true;
    t.push_back({"operator",
                 {login, Text("Password", 255), Text("Name", 30), Text("Contact", 50), Text("Note", 50), Memo("Rights"), Memo("Menus")},
                 {},
                 {}});
    // Value is a Variant: untyped on SQLite, TEXT on PostgreSQL.
    t.push_back({"keyvalue",
                 {Key("KeyId"), Col("Value", TColKind::Variant), Int("Vint"), Memo("Vstr"), Float("Vfloat"), Bool("Vbool")},
                 {},
                 {}});
    t.push_back({"options", {Key("Key"), Text("Label", 50), Memo("List")}, {}, {}});
    t.push_back({"syscols", {Key("F02"), Memo("F06")}, {}, {}});
    t.push_back({"report", {Key(), Int("GrpId"), Text("Title", 100), Col("Fr3File", TColKind::Blob)}, {"GrpId"}, {}});
    // The only key with Auto set, so the only one TableDdl makes database-assigned.
    TColumnDef linkId = Key();
    linkId.Auto = true;
    t.push_back({"link",
                 {linkId, Int("GroupId"), Text("Title", 100), Text("lpFile", 255), Text("lpParameters", 255), Text("Note", 100)},
                 {},
                 {}});
    t.push_back({"upgrade", {Key(), Text("Version", 50), Memo("SqlText")}, {}, {}});
    t.push_back({"backup", {Int("TypeId"), Text("BackDir", 255)}, {}, {}});
    // dbversion has a single plain column; DatabaseVersion reads its max and the upgrade replaces
    // its rows.
    t.push_back({"dbversion", {Int("Version")}, {}, {}});
    return t;
}

// Writes each column as quoted name, type when ColumnType gives one, and key clause. The enforced
// references follow as table constraints after all columns, and the dialect's fill factor clause
// goes after the closing parenthesis. For example, link.Id becomes "Id INTEGER PRIMARY KEY
// AUTOINCREMENT" on SQLite and "Id INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY" on
// PostgreSQL.
QString TableDdl(const TTableDef& t, const TSqlDialect& d)
{
    const bool pg = d.Engine() == TDbEngine::PostgreSQL;
    QStringList parts;
    for (const TColumnDef& c : t.Columns) {
        QString s = d.IdentifierQuote(c.Name);
        const QString type = ColumnType(c, d.Engine());
        if (!type.isEmpty())
            s += u' ' + type;
        if (c.Key) {
            if (c.Auto)
                s += pg ? QStringLiteral(" GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY") : QStringLiteral(" PRIMARY KEY AUTOINCREMENT");
            else
                s += QStringLiteral(" NOT NULL PRIMARY KEY");
        }
        parts << s;
    }
    // A second pass, so the constraints come after every column definition. References with
    // Enforced false are skipped.
    for (const TColumnDef& c : t.Columns)
        if (!c.RefTable.isEmpty() && c.Enforced)
            parts << QStringLiteral("FOREIGN KEY (%1) REFERENCES %2 (%3)")
                         .arg(d.IdentifierQuote(c.Name), d.IdentifierQuote(c.RefTable), d.IdentifierQuote(c.RefColumn));
    return QStringLiteral("CREATE TABLE %1 (\n  %2\n)%3")
        .arg(d.IdentifierQuote(t.Name), parts.join(QStringLiteral(",\n  ")), d.FillFactorClause(t.FillFactor));
}

// Plain indexes first, then unique ones, all named by IndexName.
QStringList IndexDdl(const TTableDef& t, const TSqlDialect& d)
{
    QStringList out;
    for (const QString& ix : t.Indexes)
        out << IndexSql(t.Name, ix, false, d);
    for (const QString& ix : t.Unique)
        out << IndexSql(t.Name, ix, true, d);
    return out;
}

// Functions the business SQL uses that PostgreSQL lacks under these names.
const QStringList kPostgresFunctions{
    QStringLiteral("CREATE OR REPLACE FUNCTION year(d timestamp) RETURNS integer AS 'SELECT CAST(extract(year FROM d) AS integer)' LANGUAGE sql IMMUTABLE"),
    QStringLiteral("CREATE OR REPLACE FUNCTION month(d timestamp) RETURNS integer AS 'SELECT CAST(extract(month FROM d) AS integer)' LANGUAGE sql IMMUTABLE"),
    QStringLiteral("CREATE OR REPLACE FUNCTION day(d timestamp) RETURNS integer AS 'SELECT CAST(extract(day FROM d) AS integer)' LANGUAGE sql IMMUTABLE"),
    QStringLiteral("CREATE OR REPLACE FUNCTION iif(c boolean, a anycompatible, b anycompatible) RETURNS anycompatible AS 'SELECT CASE WHEN c THEN a ELSE b END' LANGUAGE sql IMMUTABLE"),
};
} // namespace

// Case-insensitive, first match wins; null when the table has no such column.
const TColumnDef* TTableDef::Column(const QString& name) const
{
    for (const TColumnDef& c : Columns)
        if (c.Name.compare(name, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

// Built on the first call only; the vector is never changed afterwards, so the pointers that
// SchemaTable and Column return stay valid for the rest of the program.
const std::vector<TTableDef>& SchemaTables()
{
    static const std::vector<TTableDef> tables = BuildTables();
    return tables;
}

// The six headers that carry kPartnerDateIndex; the upgrade step that builds that index walks this
// list, so a new partner bill table must be added here and given the index in BuildTables.
QStringList PartnerBillTables()
{
    return {QStringLiteral("sale"),        QStringLiteral("buy"),          QStringLiteral("receipt"),
            QStringLiteral("payment"),     QStringLiteral("fn_shouldin"), QStringLiteral("fn_shouldout")};
}

// Case-insensitive lookup; null for a name the schema does not have.
const TTableDef* SchemaTable(const QString& name)
{
    for (const TTableDef& t : SchemaTables())
        if (t.Name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

// The helper functions come first, on PostgreSQL only, then every table, then every index, so that
// each index finds its table already made.
QStringList SchemaDdl(TDbEngine engine)
{
    const TSqlDialect d(engine);
    QStringList out;
    if (engine == TDbEngine::PostgreSQL)
        out << kPostgresFunctions;
    for (const TTableDef& t : SchemaTables())
        out << TableDdl(t, d);
    for (const TTableDef& t : SchemaTables())
        out << IndexDdl(t, d);
    return out;
}

// The version row takes kSchemaVersion, so a newly created database starts at the current version
// and needs no upgrade steps.
QStringList FixedRowsSql()
{
    return {
        QStringLiteral("insert into buytype (Id, Name, Sign) values (1, '进货', 1)"),
        QStringLiteral("insert into buytype (Id, Name, Sign) values (2, '退货', -1)"),
        QStringLiteral("insert into saletype (Id, Name, Sign) values (1, '销货', 1)"),
        QStringLiteral("insert into saletype (Id, Name, Sign) values (2, '退货', -1)"),
        QStringLiteral("insert into costing (Id, Name) values (0, '加权平均法')"),
        QStringLiteral("insert into costing (Id, Name) values (1, '移动加权平均法')"),
        QStringLiteral("insert into costing (Id, Name) values (2, '先进先出法')"),
        QStringLiteral("insert into costing (Id, Name) values (3, '后进先出法')"),
        QStringLiteral("insert into operator (LoginId, [Password], Name, Contact, [Note], Rights, Menus) "
                       "values ('sa', '', '系统管理员', '', '', '', '')"),
        QStringLiteral("insert into Company (Id, CompanyName, Manager, Tel, Fax, Address, Zip, Profile, Updated) "
                       "values (1, '', '', '', '', '', '', '', false)"),
        QStringLiteral("insert into [backup] (TypeId, BackDir) values (0, '')"),
        QStringLiteral("insert into dbversion (Version) values (%1)").arg(kSchemaVersion),
    };
}

// Runs the DDL, then the fixed rows, then commits. The commit is reached only when every statement
// has run, because a throwing Execute leaves the loop first.
void CreateSchema(TDatabase& db)
{
    TTransaction tr(db);
    for (const QString& sql : SchemaDdl(db.Engine()))
        db.Execute(sql);
    for (const QString& sql : FixedRowsSql())
        db.Execute(sql);
    tr.Commit();
}

// Reports only missing tables and missing columns; extra tables, extra columns and differing types
// pass unnoticed. A table is matched case-insensitively, and its record is read under the name the
// database itself reports.
QStringList CheckSchema(TDatabase& db)
{
    QStringList problems;
    const QStringList present = db.Handle().tables(QSql::Tables);
    for (const TTableDef& t : SchemaTables()) {
        const auto it = std::find_if(present.begin(), present.end(),
                                     [&](const QString& p) { return p.compare(t.Name, Qt::CaseInsensitive) == 0; });
        if (it == present.end()) {
            problems << QStringLiteral("表 %1 不存在").arg(t.Name);
            continue;
        }
        const QSqlRecord rec = db.Handle().record(*it);
        for (const TColumnDef& c : t.Columns) {
            bool found = false;
            for (int i = 0; i < rec.count() && !found; ++i)
                found = rec.fieldName(i).compare(c.Name, Qt::CaseInsensitive) == 0;
            if (!found)
                problems << QStringLiteral("表 %1 缺少字段 %2").arg(t.Name, c.Name);
        }
    }
    return problems;
}

// Returns 0 when there is no dbversion table. With several rows the highest version wins, and an
// empty table gives a null value that toInt turns into 0.
int DatabaseVersion(TDatabase& db)
{
    const QStringList present = db.Handle().tables(QSql::Tables);
    const bool has = std::any_of(present.begin(), present.end(),
                                 [](const QString& p) { return p.compare(u"dbversion", Qt::CaseInsensitive) == 0; });
    if (!has)
        return 0;
    return db.Scalar(QStringLiteral("select max(Version) from dbversion")).toInt();
}

// Versions from 1 up to kSchemaVersion pass. Only a newer version or a missing version (0) is
// refused; bringing an older one up is left to the upgrade.
void CheckDatabaseVersion(TDatabase& db)
{
    const int version = DatabaseVersion(db);
    if (version > kSchemaVersion)
        throw EDatabaseError(QStringLiteral("数据库的版本(%1)比本程序(%2)新,请使用新版程序打开该数据库.").arg(version).arg(kSchemaVersion));
    if (version == 0)
        throw EDatabaseError(QStringLiteral("该数据库不是本系统的数据库(没有版本信息),请先用 lzjxc-cli init 建立数据库."));
}

// Returns false for an existing non-empty file without opening it, so such a file is neither
// checked nor changed here.
bool EnsureDatabaseFile(const QString& path, const std::function<void(TDatabase&)>& create)
{
    const QFileInfo info(path);
    if (info.exists() && info.size() > 0)
        return false;
    // An empty file holds no database (a crash while creating, an old tool's leftover): it is
    // made anew like a missing one.
    if (info.exists() && !QFile::remove(path))
        throw EDatabaseError(QStringLiteral("无法替换空的数据库文件%1").arg(QDir::toNativeSeparators(path)));
    TDatabase db;
    try {
        db.Create(QStringLiteral("Provider=SQLite;Data Source=%1;").arg(path));
        create(db);
    } catch (...) {
        db.Close();
        QFile::remove(path); // never leave a half-made default database behind
        throw;
    }
    // Reached only when create returned normally; the new database is left in place.
    return true;
}
