#pragma once
// What the bills with lines (purchase, sales, transfer, stock count) share: the goods fields
// of a line, size entries, the statements common to every bill table (refusal reasons,
// delete, approval, neighbours), the carry-forward lock, and the way new bills are stamped.
#include "data/Database.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QSqlQuery>
#include <QString>
#include <QVector>

#include <functional>
#include <memory>

class TQdClientDataSet;
class TField;
class TDataSet;

// The goods columns every line carries after loading (joined from ware).
struct RLineWare {
    int WareId = 0;
    QString WareCode;
    QString WareName;
    QString WarePartNo;
    QString WareBrand;
    QString WarePackage;
    QString WareUnit;
    double WareInPrice = 0;
    double WareOutPrice = 0;
    int WareCostId = 0;
};

// Quantity of one line per size (purchase, sales and transfer lines).
struct RDlSize {
    int Id = 0;
    int SizeId = 0;
    int Qty = 0;
};

// The tables and numbers that tell one kind of bill from another.
struct TBillTables {
    QString Master; // "sale"
    QString Lines;  // "saledl"
    QString Sizes;  // "saledlsizes"
    QString Prefix; // "XS"
    int CheckRight; // right needed to approve or withdraw
    // Stock bills are frozen by a carry-forward; money-only bills (receipts, payments) are not.
    bool Carried = true;
};

namespace BillTables {
extern const TBillTables Buy;
extern const TBillTables Sale;
extern const TBillTables Move;
extern const TBillTables Regulate;
} // namespace BillTables

// Messages of the savers.
namespace BillText {
inline const QString InsertFailed = QStringLiteral("主表insert未返回正确标识,原因未知.");
inline const QString UpdateFailed = QStringLiteral("主表update未返回正确标识,未知原因.");
inline const QString BillGone = QStringLiteral("单据已经被删除.");
inline const QString RecordGone = QStringLiteral("记录已经被其他用户删除.");
inline const QString Unknown = QStringLiteral("未知原因.");
inline const QString NotChecker = QStringLiteral("不能反审核该单据,因为您不是该单据的审核人.");
} // namespace BillText

// ---- how new bills are numbered and stamped -------------------------------------------

// The program numbers a new bill with NewBillCode and stamps it with the computer's clock.
// A bulk writer (the demo generator) numbers by the bill's own month and stamps the bill
// date, so that the same seed always gives the same database.
struct TBillStamp {
    std::function<QString(const QString& prefix, const QString& table, const QDate& bizDate)> Code;
    std::function<QDateTime(const QDate& bizDate)> Time;
};

class TBillStampScope {
public:
    explicit TBillStampScope(TBillStamp stamp);
    ~TBillStampScope();
    TBillStampScope(const TBillStampScope&) = delete;
    TBillStampScope& operator=(const TBillStampScope&) = delete;

private:
    TBillStamp* m_prev;
    std::unique_ptr<TBillStamp> m_stamp;
};

QString StampBillCode(const QString& prefix, const QString& table, const QDate& bizDate);
QDateTime StampBillTime(const QDate& bizDate);

// ---- prepared statements ----------------------------------------------------------------

// Keeps each statement prepared for the life of the scope. Bill savers run their statements
// through BillExec/BillScalar, which use the cache of the current connection when one is
// installed: writing a hundred thousand bills then parses each statement once.
class TStatementCache {
public:
    explicit TStatementCache(TDatabase& db);
    ~TStatementCache();
    TStatementCache(const TStatementCache&) = delete;
    TStatementCache& operator=(const TStatementCache&) = delete;

    TDatabase& Db() { return m_db; }
    int Exec(const QString& sql, const TDBParameters& params);
    QVariant Scalar(const QString& sql, const TDBParameters& params);

private:
    QSqlQuery& Prepared(const QString& sql, const TDBParameters& params);
    TDatabase& m_db;
    QHash<QString, QSqlQuery*> m_queries;
};

class TStatementCacheScope {
public:
    explicit TStatementCacheScope(TDatabase& db);
    ~TStatementCacheScope();
    TStatementCacheScope(const TStatementCacheScope&) = delete;
    TStatementCacheScope& operator=(const TStatementCacheScope&) = delete;

private:
    std::unique_ptr<TStatementCache> m_cache;
    TStatementCache* m_prev;
};

// Rows affected / first value, through the installed cache when it serves this connection.
int BillExec(const QString& sql, const TDBParameters& params = {});
QVariant BillScalar(const QString& sql, const TDBParameters& params = {});

// A key column: 0 or less is written as NULL (the convention "null reads as 0").
QVariant IdParam(int id);
// A date or date-time column; an invalid one is written as NULL.
QVariant DateParam(const QDate& d);
QVariant DateTimeParam(const QDateTime& dt);

// ---- the carry-forward lock -----------------------------------------------------------------

// A bill is either in a carry's figures or refused by its date: a save, change or delete of a
// bill and a carry-forward (or its undoing) never overlap. Savers take the carry gate shared
// at the start of their transaction, before the date check; carrying takes it exclusive.
void LockCarryGate(bool exclusive = false);
// The latest carry-forward date, invalid when stock was never carried.
QDate LastCarryDate();
// A bill dated on or before the last carry date is inside the carried stock: a later replay
// starts from the carried layers and would never see the change. False with the message
// naming that date when `date` is such a date; `action` is "保存", "修改" or "删除".
bool CarryAllows(const QDate& date, const QString& action, QString& message);

// ---- statements every bill table shares --------------------------------------------------

namespace BillStore {
// The current operator's login id, as bills store it in Billman and Checkman.
QString OperatorId();
// Why an update of the header changed no row.
QString UpdateRefusal(const TBillTables& t, int id);
// Stored date of a bill (invalid when there is no such bill).
QDate StoredDate(const TBillTables& t, int id);
// Removes the stored lines (and their size rows, where the kind has them) that are not among
// keptIds; with no kept lines at all every stored line goes.
void DeleteDroppedLines(const TBillTables& t, int mastId, const QVector<int>& keptIds);
// Deletes the bill with its lines and size rows in one transaction: only its maker, only while
// not approved, only after the last carry date. guard (optional) runs first inside the
// transaction and may refuse with a message (a bill that others still refer to).
bool Delete(const TBillTables& t, int id, QString& message, const std::function<bool(int id, QString& message)>& guard = {});
// Approves (empty checkman) or withdraws; needs the kind's approval right. On success the
// values are updated.
bool ToggleCheck(const TBillTables& t, int id, QString& checkman, QDateTime& checkTime);
int PriorId(const TBillTables& t, int id);
int NextId(const TBillTables& t, int id);
bool LastId(const TBillTables& t, int& id);
// Size rows of one line (purchase, sales, transfer): a non-zero quantity is updated or
// inserted, zero deletes the row. True when the last write affected one row (or none ran).
bool SaveSizes(const TBillTables& t, int dlId, const QVector<RDlSize>& sizes);
// Size rows of a whole bill, grouped by line key.
QHash<int, QVector<RDlSize>> LoadSizes(const TBillTables& t, int mastId);
// Fills the goods fields of a line from a loaded row.
void ReadLineWare(const TQueryRows& q, RLineWare& w);
} // namespace BillStore

// ---- the goods columns of the in-memory line sets ---------------------------------------

// Declares WareId (hidden) to WareCostId (hidden) with the captions of the goods labels;
// code, name, part number, brand and package widths as given.
struct TLineWareFields {
    TField* WareId = nullptr;
    TField* WareCode = nullptr;
    TField* WareName = nullptr;
    TField* WarePartNo = nullptr;
    TField* WareBrand = nullptr;
    TField* WarePackage = nullptr;
    TField* WareUnit = nullptr;
    TField* WareInPrice = nullptr;
    TField* WareOutPrice = nullptr;
    TField* WareCostId = nullptr;
    void Declare(TQdClientDataSet& set, int codeWidth, int nameWidth, int partNoWidth, int brandWidth, int packageWidth, int unitWidth);
    void Write(const RLineWare& w) const;
    void Read(RLineWare& w) const;
};

// Captions of the four goods columns (settings 10 to 13) with their usual defaults.
QString WareNameCaption();
QString WarePartNoCaption();
QString WareBrandCaption();
QString WarePackageCaption();

// Money by format ("0.00"), prices and quantities by the configured decimals.
double RoundMoney(double v);
double RoundPrice(double v);
double RoundQty(double v);

// Walks every line of an in-memory line set in order, after posting a pending edit; the
// cursor returns to the line that was current.
template <class Line, class Read>
QVector<Line> ReadAllLines(TDataSet* ds, Read read);
// Replaces every line of an in-memory line set; write sets the fields of the appended row.
template <class Line, class Write>
void WriteAllLines(TDataSet* ds, const QVector<Line>& lines, Write write);

#include "data/DataSet.h"

template <class Line, class Read>
QVector<Line> ReadAllLines(TDataSet* ds, Read read)
{
    QVector<Line> out;
    if (!ds->Active())
        return out;
    if (ds->State() == TDataSetState::Edit || ds->State() == TDataSetState::Insert)
        ds->Post();
    const int keep = ds->RecNo();
    ds->DisableControls();
    out.reserve(ds->RecordCount());
    for (int i = 0; i < ds->RecordCount(); ++i) {
        ds->SetRecNo(i);
        Line l;
        read(l);
        out.append(std::move(l));
    }
    if (keep >= 0 && keep < ds->RecordCount())
        ds->SetRecNo(keep);
    ds->EnableControls();
    return out;
}

template <class Line, class Write>
void WriteAllLines(TDataSet* ds, const QVector<Line>& lines, Write write)
{
    if (!ds->Active())
        ds->CreateDataSet();
    ds->Cancel();
    ds->DisableControls();
    ds->EmptyDataSet();
    for (int i = 0; i < lines.size(); ++i) {
        ds->Append();
        write(lines[i], i);
        ds->Post();
    }
    if (!ds->IsEmpty())
        ds->First();
    ds->EnableControls();
}
