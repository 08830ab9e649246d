#pragma once
// The line grid of every bill window: the program grid with editable and read-only columns,
// the editor opening as soon as an editable cell becomes current, Enter walking through the
// editable cells of a row and on to the next row (from the last row back to the keyword box),
// read-only cells striped 15793151 / 12639424 by record number, editable cells white, and
// Shift-click selecting a range of rows.
#include "ui/reports/QdDBGrid.h"

#include <QStringList>

class TqdBillGrid : public TqdDBGrid {
    Q_OBJECT
public:
    explicit TqdBillGrid(QWidget* parent = nullptr);
    using TqdDBGrid::edit;

    // The fields the operator may type into; every other column is read-only. Kept across
    // layout loads.
    void SetEditableFields(const QStringList& fields);
    const QStringList& EditableFields() const { return m_editable; }
    bool IsEditableColumn(const TqdColumn* c) const;

    // Editable lines open the cell editor as soon as an editable cell becomes current.
    void SetLinesEditable(bool on);

    // Enter from the current cell: the next visible editable column of the row; after the
    // last one the next row's first visible editable column from the second column on; from
    // the last row LeaveToKeyword.
    void EnterNext();
    // Posts what the open cell editor holds and closes it (before saving).
    void PostEditor();
    // Puts the cursor on a row's field and opens its editor when the grid is editable.
    void EditCell(int row, const QString& fieldName);

Q_SIGNALS:
    // The operator typed into a cell (the line is being edited).
    void LineEditStarted();
    // Enter on the last editable cell of the last row.
    void LeaveToKeyword();

protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void commitData(QWidget* editor) override;

private:
    void ApplyReadOnly();
    // Display positions of the visible editable columns.
    QList<int> EditablePositions() const;

    QStringList m_editable;
};
