/*
 * Fills an empty target set of one kind of master data from worksheet rows, then saves those rows
 * as new records in one transaction. The constructor opens the kind's set empty and collects its
 * target fields in TargetNames order, and that order is the index space of every mapping.
 * DefaultMapping matches worksheet titles against the field labels. Convert appends one target row
 * per non-blank sheet row, using SetValue for each mapped cell and ResolveReferences for category
 * or district lookups, and records remarks as it goes. DeleteRows and ClearRows edit the converted
 * rows; Import checks names and then SaveAll inserts every row, committing only when all succeed.
 */
#include "Importer.h"
#include "data/DataDir.h"

#include "DictSets.h"
#include "PartnerSet.h"
#include "WareSet.h"
#include "data/Numbers.h"
#include "data/Prompter.h"

#include <QCoreApplication>
#include <QDir>
#include <cmath>

namespace {
// The position of a name here is the field's index in m_fields and in a mapping. Clients reuse the
// 14 partner names, so DistCode comes last, at index 14; goods have 15 fields.
QStringList TargetNames(TImportKind kind)
{
    static const QStringList partner{QStringLiteral("Name"),   QStringLiteral("LookId"), QStringLiteral("TaxId"),   QStringLiteral("Lawman"),
                                     QStringLiteral("Bank"),   QStringLiteral("BankId"), QStringLiteral("Linkman"), QStringLiteral("Tel"),
                                     QStringLiteral("Fax"),    QStringLiteral("Addr"),   QStringLiteral("Zip"),     QStringLiteral("Url"),
                                     QStringLiteral("Email"),  QStringLiteral("Note")};
    switch (kind) {
    case TImportKind::Ware:
        return {QStringLiteral("LookId"),  QStringLiteral("Code"),     QStringLiteral("Name"),   QStringLiteral("PartNo"),
                QStringLiteral("Brand"),   QStringLiteral("Package"),  QStringLiteral("Barcode"), QStringLiteral("Unit"),
                QStringLiteral("InPrice"), QStringLiteral("OutPrice"), QStringLiteral("MinQty"), QStringLiteral("MaxQty"),
                QStringLiteral("Note"),    QStringLiteral("ClassId"),  QStringLiteral("CostId")};
    case TImportKind::Supplier:
        return partner;
    case TImportKind::Client:
        return partner + QStringList{QStringLiteral("DistCode")};
    case TImportKind::Employee:
        return {QStringLiteral("Name"), QStringLiteral("Tel"), QStringLiteral("Sex"), QStringLiteral("Addr"), QStringLiteral("Note")};
    }
    // Reached only for a value outside the four listed kinds, which gets no target fields.
    return {};
}

bool IsText(const TField* f)
{
    return f->Kind() == TFieldKind::String || f->Kind() == TFieldKind::WideString || f->Kind() == TFieldKind::Memo;
}

// Whitespace-only text counts as blank, so a cell holding "  " clears the field rather than
// setting it to empty text.
bool BlankCell(const QVariant& v) { return v.isNull() || !v.isValid() || CellText(v).trimmed().isEmpty(); }

// A number from a cell: numbers as they are, text when it reads as one (thousands commas
// allowed); false otherwise.
bool CellNumber(const QVariant& v, double& out)
{
    // Only these four numeric types are taken directly; any other cell type goes through its text.
    // A NaN or infinite value is rejected.
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float || v.typeId() == QMetaType::Int ||
        v.typeId() == QMetaType::LongLong) {
        out = v.toDouble();
        return std::isfinite(out);
    }
    QString text = v.toString().trimmed();
    // Commas are removed only when the text has no space: "1,234.5" becomes "1234.5", while "1,
    // 234" reaches ParseDouble unchanged.
    if (text.contains(u',') && !text.contains(u' '))
        text.remove(u',');
    return ParseDouble(text, out);
}
} // namespace

TImporter::TImporter(TImportKind kind, QObject* owner) : QObject(owner), m_kind(kind)
{
    // Each set is opened empty before its fields are looked up by name below.
    switch (kind) {
    case TImportKind::Ware: {
        auto set = std::make_unique<TWareSet>();
        set->OpenEmpty();
        m_target = std::move(set);
        break;
    }
    case TImportKind::Supplier: {
        auto set = std::make_unique<TSupplierSet>();
        set->OpenEmpty();
        m_target = std::move(set);
        break;
    }
    case TImportKind::Client: {
        auto set = std::make_unique<TClientSet>();
        set->OpenEmpty();
        // Relabelling DistCode lets DefaultMapping match a worksheet column titled "区域".
        set->DistCodeFld->DisplayLabel = QStringLiteral("区域");
        m_target = std::move(set);
        break;
    }
    case TImportKind::Employee: {
        auto set = std::make_unique<TEmployeeSet>();
        set->OpenEmpty();
        m_target = std::move(set);
        break;
    }
    }
    for (const QString& name : TargetNames(kind))
        m_fields << m_target->FieldByName(name);
}

TImporter::~TImporter() = default;

QString TImporter::ExampleFileName() const
{
    switch (m_kind) {
    case TImportKind::Ware:
        return QStringLiteral("ware.xlsx");
    case TImportKind::Supplier:
        return QStringLiteral("supplier.xlsx");
    case TImportKind::Client:
        return QStringLiteral("client.xlsx");
    case TImportKind::Employee:
        return QStringLiteral("employee.xlsx");
    }
    return {};
}

QString TImporter::ExampleDirectory() { return ProgramFilesDirectory(); }

QString TImporter::ExamplePath() const { return QDir(ExampleDirectory()).filePath(ExampleFileName()); }

// Each field takes the first matching column, because the inner loop stops once column is set.
// With titles {"A", "b ", " B"} and label "B", the field maps to column 1. Two fields with the
// same label would map to the same column.
QVector<int> TImporter::DefaultMapping(const QStringList& titles) const
{
    QVector<int> mapping;
    for (const TField* f : m_fields) {
        int column = -1;
        for (int c = 0; c < titles.size() && column < 0; ++c)
            if (titles[c].trimmed().compare(f->DisplayLabel.trimmed(), Qt::CaseInsensitive) == 0)
                column = c;
        mapping << column;
    }
    return mapping;
}

void TImporter::SetValue(TField* field, const QVariant& value)
{
    // A blank cell clears the field whatever its kind, so an empty number cell leaves the field
    // null rather than zero.
    if (BlankCell(value)) {
        field->Clear();
        return;
    }
    if (IsText(field)) {
        field->SetValue(CellText(value).trimmed());
        return;
    }
    double number = 0;
    if (!CellNumber(value, number))
        throw EqdError(QStringLiteral("\"%1\" 不是有效的数字.").arg(CellText(value).trimmed()));
    // 3.0 is stored as 3. 3.5 fails the floor test and 3000000000 exceeds the bound. -2147483648
    // also fails, because its absolute value is above 2147483647.
    if (field->Kind() == TFieldKind::Integer) {
        if (std::floor(number) != number || std::fabs(number) > 2147483647.0)
            throw EqdError(QStringLiteral("\"%1\" 不是有效的整数.").arg(CellText(value).trimmed()));
        // For goods, CostId must lie in [0, CostingCount) before it is stored.
        if (m_kind == TImportKind::Ware && field->FieldName() == u"CostId" && (number < 0 || number >= CostingCount))
            throw EqdError(QStringLiteral("成本编码只能是 0 到 3,不能是 \"%1\".").arg(CellText(value).trimmed()));
        field->SetValue(int(number));
        return;
    }
    field->SetValue(number);
}

int TImporter::Convert(const TSheet& sheet, const QVector<int>& mapping, const TCalcProgressEvent& progress)
{
    // The category map and the district list are read again on every conversion, so a repeated
    // Convert sees the current trees.
    if (m_kind == TImportKind::Ware) {
        m_cats.clear();
        for (const RTreeRow& r : ReadTreeRows(CataTreeKind()))
            m_cats.insert(r.Id, r);
    } else if (m_kind == TImportKind::Client) {
        m_districts = ReadTreeRows(DistTreeKind());
        m_districtMapped = false;
        // This is true only when DistCode has a mapped column (>= 0). ResolveReferences uses it to
        // decide whether an empty district deserves a remark.
        for (int i = 0; i < m_fields.size() && i < mapping.size(); ++i)
            m_districtMapped = m_districtMapped || (m_fields[i]->FieldName() == u"DistCode" && mapping[i] >= 0);
    }
    TDataSet* ds = m_target->DataSet();
    int added = 0;
    const int count = int(sheet.Rows.size());
    for (int r = 0; r < count; ++r) {
        if (progress)
            progress(count, r + 1);
        const QVector<QVariant>& cells = sheet.Rows[r];
        int blanks = 0;
        for (const QVariant& v : cells)
            if (BlankCell(v))
                ++blanks;
        // A row whose cells are all blank is skipped and not counted. So is a row with no cells at
        // all, since 0 equals 0.
        if (blanks == cells.size())
            continue;
        // This row number appears in errors and remarks. Without RowNumbers, the first data row (r
        // = 0) is reported as 2.
        const int sheetRow = r < sheet.RowNumbers.size() ? sheet.RowNumbers[r] : r + 2;
        ds->Append();
        for (int i = 0; i < m_fields.size() && i < mapping.size(); ++i) {
            const int column = mapping[i];
            if (column < 0)
                continue;
            // A mapped column past the end of a short row gives an invalid QVariant, which
            // BlankCell treats as blank, so the field is cleared.
            const QVariant cell = column < cells.size() ? cells[column] : QVariant();
            try {
                SetValue(m_fields[i], cell);
            } catch (const EqdError& e) {
                // Cancel drops only the row being appended; rows already posted stay in the
                // target. The error is then re-raised with the sheet row and column title added.
                ds->Cancel();
                const QString title = column < sheet.Titles.size() ? sheet.Titles[column] : QString();
                throw EqdError(QStringLiteral("工作表第 %1 行 \"%2\" 列: %3").arg(sheetRow).arg(title, e.Message()));
            }
        }
        // Runs after every mapped field is set, so it sees the ClassId and DistCode taken from the
        // sheet.
        ResolveReferences(sheetRow);
        ds->Post();
        ++added;
    }
    return added;
}

void TImporter::ResolveReferences(int sheetRow)
{
    TDataSet* ds = m_target->DataSet();
    if (m_kind == TImportKind::Ware) {
        TField* classId = ds->FieldByName(QStringLiteral("ClassId"));
        const int id = classId->AsInteger();
        // A category Id of zero or below means "no category".
        if (id <= 0) {
            classId->Clear();
            return;
        }
        const auto it = m_cats.constFind(id);
        if (it == m_cats.constEnd()) {
            m_remarks << QStringLiteral("第 %1 行 %2: 类别ID %3 不存在,导入后不分类.").arg(sheetRow).arg(NameOfCurrent()).arg(id);
            classId->Clear();
            return;
        }
        // A known category also fills the category code and name shown with the good.
        ds->FieldByName(QStringLiteral("CataCode"))->SetValue(it->Code);
        ds->FieldByName(QStringLiteral("CataName"))->SetValue(it->Name);
        return;
    }
    if (m_kind != TImportKind::Client)
        return;
    const QString wanted = ds->FieldByName(QStringLiteral("DistCode"))->AsString().trimmed();
    const RTreeRow* found = nullptr;
    // The whole list is searched for an exact code match before any name match. A code therefore
    // wins over another district whose trimmed name equals the same text.
    if (!wanted.isEmpty()) {
        for (const RTreeRow& d : m_districts)
            if (d.Code == wanted) {
                found = &d;
                break;
            }
        if (!found)
            for (const RTreeRow& d : m_districts)
                if (d.Name.trimmed() == wanted) {
                    found = &d;
                    break;
                }
    }
    TField* districtId = ds->FieldByName(QStringLiteral("DistrictId"));
    if (found) {
        // DistrictId and DistId both get the district's Id. DistCode is rewritten to the canonical
        // code, so a cell holding a district's name ends up storing its code.
        districtId->SetValue(found->Id);
        ds->FieldByName(QStringLiteral("DistId"))->SetValue(found->Id);
        ds->FieldByName(QStringLiteral("DistCode"))->SetValue(found->Code);
        ds->FieldByName(QStringLiteral("DistName"))->SetValue(found->Name);
        return;
    }
    // When nothing is found, the ids and name are cleared but DistCode keeps the text as typed.
    districtId->Clear();
    ds->FieldByName(QStringLiteral("DistId"))->Clear();
    ds->FieldByName(QStringLiteral("DistName"))->Clear();
    // A remark is made for text that matched nothing, or for an empty cell in a mapped district
    // column. An unmapped column gives no remark.
    if (!wanted.isEmpty())
        m_remarks << QStringLiteral("第 %1 行 %2: 没有找到区域 \"%3\",导入后没有区域.").arg(sheetRow).arg(NameOfCurrent(), wanted);
    else if (m_districtMapped)
        m_remarks << QStringLiteral("第 %1 行 %2: 没有填写区域,导入后没有区域.").arg(sheetRow).arg(NameOfCurrent());
}

QString TImporter::NameOfCurrent() const { return m_target->DataSet()->FieldByName(QStringLiteral("Name"))->AsString(); }

void TImporter::ClearRows()
{
    TDataSet* ds = m_target->DataSet();
    // Cancel first drops any row still being edited before the set is emptied.
    ds->Cancel();
    ds->EmptyDataSet();
    m_remarks.clear();
    m_failedRow = 0;
}

int TImporter::RowCount() const { return m_target->RecordCount(); }

bool TImporter::DeleteRows(QList<int> rows)
{
    TDataSet* ds = m_target->DataSet();
    // Out-of-range numbers are dropped before the prompt, so a selection with no valid rows
    // returns false without asking.
    rows.erase(std::remove_if(rows.begin(), rows.end(), [ds](int r) { return r < 0 || r >= ds->RecordCount(); }), rows.end());
    if (rows.isEmpty())
        return false;
    if (!Prompter().OkCancel(QStringLiteral("确定要删除所选中的行吗?")))
        return false;
    std::sort(rows.begin(), rows.end());
    // Sorting and removing duplicates means, for example, {3, 1, 3} becomes {1, 3}; row 3 is
    // deleted first, then row 1.
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    // From the last so that the numbers of the others stay right.
    for (auto it = rows.crbegin(); it != rows.crend(); ++it) {
        ds->SetRecNo(*it);
        ds->Delete();
    }
    return true;
}

bool TImporter::SaveAll(const TCalcProgressEvent& progress)
{
    m_failedRow = 0;
    TDataSet* ds = m_target->DataSet();
    // Posting first ensures a row still being edited is counted and saved.
    ds->Post();
    TTransaction tr;
    const int count = ds->RecordCount();
    for (int r = 0; r < count; ++r) {
        if (progress)
            progress(count, r + 1);
        ds->SetRecNo(r);
        const TDataSetRow row(ds);
        bool ok = false;
        switch (m_kind) {
        case TImportKind::Ware: {
            RWare w = RWare::Read(row);
            // Id 0 makes every save an insert, which gets a new Id, even when the source data
            // carried an Id.
            w.Id = 0;
            ok = TWareSet::SaveWare(w);
            break;
        }
        case TImportKind::Supplier: {
            RSupplier s = RSupplier::Read(row);
            s.Id = 0;
            ok = TSupplierSet::SaveSupplier(s);
            break;
        }
        case TImportKind::Client: {
            RClient c = RClient::Read(row);
            c.Id = 0;
            ok = TClientSet::SaveClient(c);
            break;
        }
        case TImportKind::Employee: {
            REmployee e = REmployee::Read(row);
            e.Id = 0;
            ok = TEmployeeSet::Save(e);
            break;
        }
        }
        if (!ok) {
            // FailedRow is counted from 1 in target row order, so a failure on the first row (r =
            // 0) gives 1.
            m_failedRow = r + 1;
            return false; // the transaction rolls back as it goes
        }
    }
    tr.Commit();
    return true;
}

bool TImporter::Import(const TCalcProgressEvent& progress)
{
    TDataSet* ds = m_target->DataSet();
    ds->Post();
    // Posting first ensures a pending edit counts toward RecordCount.
    if (ds->RecordCount() == 0) {
        ShowInfo(QStringLiteral("没有可以导入的数据."));
        return false;
    }
    const TField* name = ds->FieldByName(QStringLiteral("Name"));
    // A whitespace-only Name blocks the whole import. SetRecNo moves the cursor to the offending
    // row, and the message gives its target row number from 1, not its worksheet row.
    for (int r = 0; r < ds->RecordCount(); ++r)
        if (ds->ValueAt(r, name->Index()).toString().trimmed().isEmpty()) {
            ds->SetRecNo(r);
            Prompter().Warning(QStringLiteral("\r\n第 %1 行的 %2 是空白,必须填写. 请删除该行或在源文件中补上后再导入.\t").arg(r + 1).arg(name->DisplayLabel));
            return false;
        }
    if (!SaveAll(progress)) {
        Prompter().Warning(QStringLiteral("\r\n第 %1 行没有保存成功,全部数据都没有导入.\t").arg(m_failedRow));
        return false;
    }
    Prompter().Info(QStringLiteral("\r\n恭喜,数据导入成功.\t\t"));
    return true;
}
