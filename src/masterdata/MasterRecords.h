#pragma once
// Row records of the master tables. A record travels between a set's current row, the
// editors, the pick controls and the class-level saves. Every record reads itself from any
// row (a data set's current row or a map of values) and gives its values by column name,
// so that a saved record can be mirrored into whatever open set shows that table.
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QVector>

class TDataSet;

// Read access to one row by column name; missing columns and nulls read as 0 or empty text.
class TRowValues {
public:
    virtual ~TRowValues() = default;
    virtual QVariant Value(const QString& name) const = 0;
    int Int(const QString& name) const;
    double Float(const QString& name) const;
    QString Text(const QString& name) const;
};

// The current row of a data set (the edit buffer while editing).
class TDataSetRow : public TRowValues {
public:
    explicit TDataSetRow(const TDataSet* ds) : m_ds(ds) {}
    QVariant Value(const QString& name) const override;

private:
    const TDataSet* m_ds;
};

// A row held as a map (pick controls keep their records this way).
class TMapRow : public TRowValues {
public:
    explicit TMapRow(const QVariantMap& values) : m_values(values) {}
    QVariant Value(const QString& name) const override;

private:
    QVariantMap m_values;
};

// Writes every value whose column the data set has into its current row (which must be in
// edit or insert state).
void WriteRowValues(TDataSet* ds, const QVariantMap& values);

// A nullable key as stored: 0 or less means none.
QVariant NullableId(int id);

// ---------------------------------------------------------------- goods

struct RWare {
    int Id = 0;
    int ClassId = 0; // 0 = not classified (stored as NULL)
    QString CataCode;
    QString CataName;
    QString Code;
    QString Name;
    QString LookId;
    QString PartNo;
    QString Brand;
    QString Package;
    QString Barcode;
    QString Unit;
    double InPrice = 0;
    double OutPrice = 0;
    double MinQty = 0;
    double MaxQty = 0;
    int CostId = 0; // 0 weighted average, 1 moving average, 2 FIFO, 3 LIFO
    QString CostName;
    QString Note;

    static RWare Read(const TRowValues& row);
    QVariantMap Values() const;
};

// A node of a path-coded tree: goods categories and districts.
struct RTreeRow {
    int Id = 0;
    QString Code; // "1.", "1.2."
    QString Name;
    QString Note;
    int SlfId = 0; // pre-order position from 1
    int PrtId = 0; // SlfId of the parent, 0 at the top
    QString Path;

    static RTreeRow Read(const TRowValues& row);
    QVariantMap Values() const;
};
using RWareCata = RTreeRow;
using RWareCatas = QVector<RWareCata>;
using RDistrict = RTreeRow;
using RDistricts = QVector<RDistrict>;

// ---------------------------------------------------------------- partners

struct RSupplier {
    int Id = 0;
    QString Name;
    QString LookId;
    QString TaxId;
    QString LawMan;
    QString Bank;
    QString BankId;
    QString Linkman;
    QString Tel;
    QString Fax;
    QString Addr;
    QString Zip;
    QString Url;
    QString Email;
    QString Note;

    static RSupplier Read(const TRowValues& row);
    QVariantMap Values() const;
};

struct RClient : RSupplier {
    int DistrictId = 0; // 0 = no district (stored as NULL)
    QString DistCode;
    QString DistName;

    static RClient Read(const TRowValues& row);
    QVariantMap Values() const;
};

// ---------------------------------------------------------------- dictionaries

struct REmployee {
    int Id = 0;
    QString Name;
    QString Sex; // "男" or "女"
    QString Tel;
    QString Addr;
    QString Note;

    static REmployee Read(const TRowValues& row);
    QVariantMap Values() const;
};

struct RHouse {
    int Id = 0;
    QString Name;
    QString Mgr;
    QString Tel;
    QString Addr;
    QString Note;

    static RHouse Read(const TRowValues& row);
    QVariantMap Values() const;
};

struct RBizhong {
    int Id = 0;
    QString Name;
    double Rate = 1; // base money per unit; a new currency starts at 1

    static RBizhong Read(const TRowValues& row);
    QVariantMap Values() const;
};

struct RBank {
    int Id = 0;
    QString Name;
    double Balance = 0; // opening balance
    QString Note;

    static RBank Read(const TRowValues& row);
    QVariantMap Values() const;
};

struct RSize {
    int Id = 0;
    QString Name;
    QString Note;

    static RSize Read(const TRowValues& row);
    QVariantMap Values() const;
};

// The four finance item tables share their columns.
struct RFnItem {
    int Id = 0;
    QString Name;
    QString Note;

    static RFnItem Read(const TRowValues& row);
    QVariantMap Values() const;
};
using RShldinItem = RFnItem;
using RShldoutItem = RFnItem;
using RIncomeItem = RFnItem;
using ROutlayItem = RFnItem;

// A row of buytype or saletype: Sign is +1 for an ordinary bill, -1 for a return.
struct RBillSign {
    int Id = 0;
    QString Name;
    int Sign = 1;

    static RBillSign Read(const TRowValues& row);
    QVariantMap Values() const;
};
using RBuySign = RBillSign;
using RSaleSign = RBillSign;
