#pragma once
// The master-data import without its wizard: the target set of one kind of master data
// (opened empty), the target fields with their labels, the title mapping, the conversion
// of worksheet rows into target rows, deleting rows before the save, and the save of all
// rows in one transaction, all or nothing.
#include "MasterSet.h"
#include "Workbook.h"

#include <memory>

enum class TImportKind { Ware, Supplier, Client, Employee };

class TImporter : public QObject {
    Q_OBJECT
public:
    explicit TImporter(TImportKind kind, QObject* owner = nullptr);
    ~TImporter() override;

    TImportKind Kind() const { return m_kind; }
    // The open, empty target set; converted rows are appended to it (page 4 shows them).
    TMasterSet* Target() const { return m_target.get(); }
    // The target fields in the order the mapping page lists them; their display labels are
    // the names the mapping and the example workbook use. Clients end with DistCode, labelled
    // "区域": a district's code or exact name.
    QList<TField*> TargetFields() const { return m_fields; }

    // "ware.xlsx", "supplier.xlsx", "client.xlsx" or "employee.xlsx".
    QString ExampleFileName() const;
    // That file in the folder of the program (LZJXC_FILES_DIR when set).
    QString ExamplePath() const;
    static QString ExampleDirectory();

    // For each target field the worksheet column whose title equals its label (blanks and
    // case aside), else -1.
    QVector<int> DefaultMapping(const QStringList& titles) const;

    // Sets a target field of the row being converted. Text fields take any cell as text;
    // number fields take numbers or number text and throw EqdError "\"%s\" 不是有效的数字."
    // otherwise; the costing method must be 0 to 3.
    void SetValue(TField* field, const QVariant& value);

    // Page 3: one target row per worksheet row that has a non-blank cell, with the mapped
    // columns (mapping[i] = column of target field i, -1 for none). A value the field cannot
    // take stops with EqdError naming the worksheet row; the rows converted before it stay.
    // Returns the number of rows added.
    int Convert(const TSheet& sheet, const QVector<int>& mapping, const TCalcProgressEvent& progress = {});
    // Page 4 "上一步": the converted rows go.
    void ClearRows();
    int RowCount() const;
    // Page 4 "删除": asks "确定要删除所选中的行吗?" and deletes the rows (target row numbers
    // from 0); false when cancelled or nothing was given.
    bool DeleteRows(QList<int> rows);
    // What the conversion could not keep: goods whose category Id does not exist and
    // clients whose district was not found are imported without one; where the district
    // column is mapped, the clients whose cell is empty are named too. One line per row.
    QStringList Remarks() const { return m_remarks; }

    // Saves every target row from the first with its kind's save in one transaction; stops
    // at the first save that writes nothing (FailedRow() gives it, from 1) and rolls back;
    // commits when all succeeded. An exception rolls back and propagates.
    bool SaveAll(const TCalcProgressEvent& progress = {});
    int FailedRow() const { return m_failedRow; }
    // "确定": refuses rows without a name (they would make nameless records), then SaveAll;
    // tells the operator the outcome ("\r\n恭喜,数据导入成功.\t\t" on success).
    bool Import(const TCalcProgressEvent& progress = {});

private:
    void ResolveReferences(int sheetRow);
    QString NameOfCurrent() const;

    TImportKind m_kind;
    std::unique_ptr<TMasterSet> m_target;
    QList<TField*> m_fields;
    QStringList m_remarks;
    int m_failedRow = 0;
    QHash<int, RTreeRow> m_cats;     // goods categories by Id, read when converting
    QVector<RTreeRow> m_districts;   // districts in tree order, read when converting
    bool m_districtMapped = false;   // the conversion fills DistCode from a column
};
