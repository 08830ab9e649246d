/*
 * Converts master-table rows to and from typed records. TRowValues turns a single Value lookup
 * into typed readers. TDataSetRow answers that lookup from a data set's fields, and TMapRow from a
 * map whose keys match regardless of case. Each record's Read pulls its columns by name through
 * those readers, and Values builds the reverse map under the same column names. WriteRowValues
 * copies such a map into a data set's current row. Keys of 0 or less become typed nulls through
 * NullableId, and the display columns joined to such a key go out empty with it.
 */
#include "MasterRecords.h"

#include "data/DataSet.h"

#include <cmath>

namespace {
// Column names shared by most records, so every Read and Values spells them the same way.
const QString kId = QStringLiteral("Id");
const QString kName = QStringLiteral("Name");
const QString kNote = QStringLiteral("Note");
} // namespace

// A null, invalid or missing value gives 0.
int TRowValues::Int(const QString& name) const
{
    const QVariant v = Value(name);
    if (v.isNull() || !v.isValid())
        return 0;
    // Floating values are rounded to the nearest integer, halves away from zero: 2.5 gives 3 and
    // -2.5 gives -3.
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
        return int(std::llround(v.toDouble()));
    bool ok = false;
    const int n = v.toInt(&ok);
    // Text that toInt refuses is parsed as a double and rounded: "3.6" gives 4. Text that is no
    // number at all parses to 0 and so gives 0.
    return ok ? n : int(std::llround(v.toString().toDouble()));
}

// A null, invalid or missing value gives 0.0; anything else goes through QVariant's own
// conversion.
double TRowValues::Float(const QString& name) const
{
    const QVariant v = Value(name);
    return v.isNull() || !v.isValid() ? 0.0 : v.toDouble();
}

// A null, invalid or missing value gives an empty QString.
QString TRowValues::Text(const QString& name) const
{
    const QVariant v = Value(name);
    return v.isNull() || !v.isValid() ? QString() : v.toString();
}

// Without a data set, or when the set has no field of that name, the result is an invalid
// QVariant, which the typed readers read as 0 or empty text.
QVariant TDataSetRow::Value(const QString& name) const
{
    const TField* f = m_ds ? m_ds->FindField(name) : nullptr;
    return f ? f->Value() : QVariant();
}

// Scans linearly so that "id" finds "Id"; QVariantMap's own lookup is case-sensitive. When two
// keys differ only in case, the first in key order wins.
QVariant TMapRow::Value(const QString& name) const
{
    for (auto it = m_values.constBegin(); it != m_values.constEnd(); ++it)
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return it.value();
    return {};
}

// Keys with no matching field are skipped silently, so a map carrying extra columns, such as
// RClient's DistId alias, can be written to any set. This function does not put the set into edit
// state; the caller must do that first.
void WriteRowValues(TDataSet* ds, const QVariantMap& values)
{
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        if (TField* f = ds->FindField(it.key()))
            f->SetValue(it.value());
}

// Example: 5 gives QVariant(5), while 0 or -3 give a null QVariant that still has type Int rather
// than an invalid one.
QVariant NullableId(int id) { return id > 0 ? QVariant(id) : QVariant(QMetaType(QMetaType::Int)); }

// ---------------------------------------------------------------- goods

RWare RWare::Read(const TRowValues& r)
{
    RWare w;
    w.Id = r.Int(kId);
    w.ClassId = r.Int(QStringLiteral("ClassId"));
    w.CataCode = r.Text(QStringLiteral("CataCode"));
    w.CataName = r.Text(QStringLiteral("CataName"));
    w.Code = r.Text(QStringLiteral("Code"));
    w.Name = r.Text(kName);
    w.LookId = r.Text(QStringLiteral("LookId"));
    w.PartNo = r.Text(QStringLiteral("PartNo"));
    w.Brand = r.Text(QStringLiteral("Brand"));
    w.Package = r.Text(QStringLiteral("Package"));
    w.Barcode = r.Text(QStringLiteral("Barcode"));
    w.Unit = r.Text(QStringLiteral("Unit"));
    w.InPrice = r.Float(QStringLiteral("InPrice"));
    w.OutPrice = r.Float(QStringLiteral("OutPrice"));
    w.MinQty = r.Float(QStringLiteral("MinQty"));
    w.MaxQty = r.Float(QStringLiteral("MaxQty"));
    w.CostId = r.Int(QStringLiteral("CostId"));
    w.CostName = r.Text(QStringLiteral("CostName"));
    w.Note = r.Text(kNote);
    return w;
}

// With ClassId 0, the category code and name go out as empty QVariants along with the null key. A
// mirrored row then shows no category for unclassified goods.
QVariantMap RWare::Values() const
{
    return {{kId, Id},
            {QStringLiteral("ClassId"), NullableId(ClassId)},
            {QStringLiteral("CataCode"), ClassId > 0 ? QVariant(CataCode) : QVariant()},
            {QStringLiteral("CataName"), ClassId > 0 ? QVariant(CataName) : QVariant()},
            {QStringLiteral("Code"), Code},
            {kName, Name},
            {QStringLiteral("LookId"), LookId},
            {QStringLiteral("PartNo"), PartNo},
            {QStringLiteral("Brand"), Brand},
            {QStringLiteral("Package"), Package},
            {QStringLiteral("Barcode"), Barcode},
            {QStringLiteral("Unit"), Unit},
            {QStringLiteral("InPrice"), InPrice},
            {QStringLiteral("OutPrice"), OutPrice},
            {QStringLiteral("MinQty"), MinQty},
            {QStringLiteral("MaxQty"), MaxQty},
            {QStringLiteral("CostId"), CostId},
            {QStringLiteral("CostName"), CostName},
            {kNote, Note}};
}

// Serves both goods categories and districts, which share these columns.
RTreeRow RTreeRow::Read(const TRowValues& r)
{
    RTreeRow t;
    t.Id = r.Int(kId);
    t.Code = r.Text(QStringLiteral("Code"));
    t.Name = r.Text(kName);
    t.Note = r.Text(kNote);
    t.SlfId = r.Int(QStringLiteral("SlfId"));
    t.PrtId = r.Int(QStringLiteral("PrtId"));
    t.Path = r.Text(QStringLiteral("Path"));
    return t;
}

// SlfId and PrtId are written as plain ints, so a top-level PrtId stays 0 rather than null.
QVariantMap RTreeRow::Values() const
{
    return {{kId, Id},           {QStringLiteral("Code"), Code},   {kName, Name},
            {kNote, Note},       {QStringLiteral("SlfId"), SlfId}, {QStringLiteral("PrtId"), PrtId},
            {QStringLiteral("Path"), Path}};
}

// ---------------------------------------------------------------- partners

RSupplier RSupplier::Read(const TRowValues& r)
{
    RSupplier s;
    s.Id = r.Int(kId);
    s.Name = r.Text(kName);
    s.LookId = r.Text(QStringLiteral("LookId"));
    s.TaxId = r.Text(QStringLiteral("TaxId"));
    // The column is spelled "Lawman" here and in Values; keep both spellings in step with the
    // member LawMan.
    s.LawMan = r.Text(QStringLiteral("Lawman"));
    s.Bank = r.Text(QStringLiteral("Bank"));
    s.BankId = r.Text(QStringLiteral("BankId"));
    s.Linkman = r.Text(QStringLiteral("Linkman"));
    s.Tel = r.Text(QStringLiteral("Tel"));
    s.Fax = r.Text(QStringLiteral("Fax"));
    s.Addr = r.Text(QStringLiteral("Addr"));
    s.Zip = r.Text(QStringLiteral("Zip"));
    s.Url = r.Text(QStringLiteral("Url"));
    s.Email = r.Text(QStringLiteral("Email"));
    s.Note = r.Text(kNote);
    return s;
}

QVariantMap RSupplier::Values() const
{
    return {{kId, Id},
            {kName, Name},
            {QStringLiteral("LookId"), LookId},
            {QStringLiteral("TaxId"), TaxId},
            {QStringLiteral("Lawman"), LawMan},
            {QStringLiteral("Bank"), Bank},
            {QStringLiteral("BankId"), BankId},
            {QStringLiteral("Linkman"), Linkman},
            {QStringLiteral("Tel"), Tel},
            {QStringLiteral("Fax"), Fax},
            {QStringLiteral("Addr"), Addr},
            {QStringLiteral("Zip"), Zip},
            {QStringLiteral("Url"), Url},
            {QStringLiteral("Email"), Email},
            {kNote, Note}};
}

RClient RClient::Read(const TRowValues& r)
{
    RClient c;
    // Fills the inherited supplier part through a base-class reference, then adds the district
    // columns.
    static_cast<RSupplier&>(c) = RSupplier::Read(r);
    c.DistrictId = r.Int(QStringLiteral("DistrictId"));
    c.DistCode = r.Text(QStringLiteral("DistCode"));
    c.DistName = r.Text(QStringLiteral("DistName"));
    return c;
}

// Starts from the supplier map and adds the district entries on top of it.
QVariantMap RClient::Values() const
{
    QVariantMap m = RSupplier::Values();
    m.insert(QStringLiteral("DistrictId"), NullableId(DistrictId));
    // The district key goes out under both DistrictId and DistId, so a set holding either column
    // receives it. WriteRowValues drops whichever name the set lacks.
    m.insert(QStringLiteral("DistId"), NullableId(DistrictId));
    // Without a district, its code and name go out as empty QVariants.
    m.insert(QStringLiteral("DistCode"), DistrictId > 0 ? QVariant(DistCode) : QVariant());
    m.insert(QStringLiteral("DistName"), DistrictId > 0 ? QVariant(DistName) : QVariant());
    return m;
}

// ---------------------------------------------------------------- dictionaries

REmployee REmployee::Read(const TRowValues& r)
{
    REmployee e;
    e.Id = r.Int(kId);
    e.Name = r.Text(kName);
    e.Sex = r.Text(QStringLiteral("Sex"));
    e.Tel = r.Text(QStringLiteral("Tel"));
    e.Addr = r.Text(QStringLiteral("Addr"));
    e.Note = r.Text(kNote);
    return e;
}

QVariantMap REmployee::Values() const
{
    return {{kId, Id}, {kName, Name}, {QStringLiteral("Sex"), Sex}, {QStringLiteral("Tel"), Tel}, {QStringLiteral("Addr"), Addr}, {kNote, Note}};
}

RHouse RHouse::Read(const TRowValues& r)
{
    RHouse h;
    h.Id = r.Int(kId);
    h.Name = r.Text(kName);
    h.Mgr = r.Text(QStringLiteral("Mgr"));
    h.Tel = r.Text(QStringLiteral("Tel"));
    h.Addr = r.Text(QStringLiteral("Addr"));
    h.Note = r.Text(kNote);
    return h;
}

QVariantMap RHouse::Values() const
{
    return {{kId, Id}, {kName, Name}, {QStringLiteral("Mgr"), Mgr}, {QStringLiteral("Tel"), Tel}, {QStringLiteral("Addr"), Addr}, {kNote, Note}};
}

RBizhong RBizhong::Read(const TRowValues& r)
{
    RBizhong b;
    b.Id = r.Int(kId);
    b.Name = r.Text(kName);
    // A missing Rate column reads as 0, overwriting the struct's default of 1.
    b.Rate = r.Float(QStringLiteral("Rate"));
    return b;
}

QVariantMap RBizhong::Values() const { return {{kId, Id}, {kName, Name}, {QStringLiteral("Rate"), Rate}}; }

RBank RBank::Read(const TRowValues& r)
{
    RBank b;
    b.Id = r.Int(kId);
    b.Name = r.Text(kName);
    b.Balance = r.Float(QStringLiteral("Balance"));
    b.Note = r.Text(kNote);
    return b;
}

QVariantMap RBank::Values() const { return {{kId, Id}, {kName, Name}, {QStringLiteral("Balance"), Balance}, {kNote, Note}}; }

RSize RSize::Read(const TRowValues& r)
{
    RSize s;
    s.Id = r.Int(kId);
    s.Name = r.Text(kName);
    s.Note = r.Text(kNote);
    return s;
}

QVariantMap RSize::Values() const { return {{kId, Id}, {kName, Name}, {kNote, Note}}; }

RFnItem RFnItem::Read(const TRowValues& r)
{
    RFnItem i;
    i.Id = r.Int(kId);
    i.Name = r.Text(kName);
    i.Note = r.Text(kNote);
    return i;
}

QVariantMap RFnItem::Values() const { return {{kId, Id}, {kName, Name}, {kNote, Note}}; }

RBillSign RBillSign::Read(const TRowValues& r)
{
    RBillSign s;
    s.Id = r.Int(kId);
    s.Name = r.Text(kName);
    // A missing Sign column reads as 0, not the default of +1.
    s.Sign = r.Int(QStringLiteral("Sign"));
    return s;
}

QVariantMap RBillSign::Values() const { return {{kId, Id}, {kName, Name}, {QStringLiteral("Sign"), Sign}}; }
