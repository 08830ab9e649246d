/*
 * Runs the line grid of a bill. Only the fields in the editable list can be edited; every other
 * cell is read-only and shaded by row, and column widths are capped when the columns are rebuilt.
 * Enter, on the grid or inside a cell editor, moves to the next editable cell in screen order.
 * After the last editable cell of the last row it emits LeaveToKeyword. A cell editor that was
 * only passed through, with nothing typed, posts nothing.
 */
#include "ui/bills/BillGrid.h"

#include "ui/core/QdControls.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>

namespace {
constexpr int kOddReadOnly = 15793151;  // record numbers 1, 3, 5, ...
constexpr int kEvenReadOnly = 12639424; // record numbers 2, 4, 6, ...
} // namespace

TqdBillGrid::TqdBillGrid(QWidget* parent) : TqdDBGrid(parent)
{
    setObjectName(QStringLiteral("qdBillGrid"));
    // A filtered bill would hide lines the operator still saves and totals.
    SetFilterOffered(false);
    // Rows count from 0, so row 0 (record 1) gets kOddReadOnly and row 1 (record 2) gets
    // kEvenReadOnly.
    OnCellColor = [this](int row, const TqdColumn& c) {
        if (IsEditableColumn(&c))
            return ColorFromNumber(kColorWhite);
        return ColorFromNumber(row % 2 == 0 ? kOddReadOnly : kEvenReadOnly);
    };
    connect(this, &TqdDBGrid::ColumnsRebuilt, this, [this] {
        // Before a saved layout is applied, so the operator's widths still win; without one
        // the long goods texts must not push the quantities and prices out of sight.
        const int widest = fontMetrics().horizontalAdvance(QLatin1Char('0')) * 16;
        // The cap is 16 widths of the digit '0'. For example, with a 7-pixel '0' the cap is 112,
        // so a 200-pixel column becomes 112 and an 80-pixel one is left as it is.
        for (int i = 0; i < ColumnCount(); ++i)
            if (Column(i)->Width() > widest)
                Column(i)->SetWidth(widest);
        // Rebuilt columns take their read-only flags from the editable list again.
        ApplyReadOnly();
    });
}

void TqdBillGrid::SetEditableFields(const QStringList& fields)
{
    m_editable = fields;
    ApplyReadOnly();
}

bool TqdBillGrid::IsEditableColumn(const TqdColumn* c) const
{
    if (!c)
        return false;
    // Field names match without regard to case, so "qty" unlocks the field "Qty". An empty list
    // leaves every column read-only.
    for (const QString& f : m_editable)
        if (f.compare(c->FieldName(), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void TqdBillGrid::ApplyReadOnly()
{
    for (int i = 0; i < ColumnCount(); ++i) {
        TqdColumn* c = Column(i);
        c->SetReadOnly(!IsEditableColumn(c));
    }
    viewport()->update();
}

void TqdBillGrid::SetLinesEditable(bool on)
{
    // An open editor is closed with its typed text discarded, so an unfinished cell is not posted
    // once the lines turn read-only.
    if (!on && state() == QAbstractItemView::EditingState)
        if (QWidget* w = indexWidget(currentIndex()))
            closeEditor(w, QAbstractItemDelegate::RevertModelCache);
    SetReadOnly(!on);
    // The triggers are only added here. When the lines are turned off, the read-only flag and the
    // checks in edit() keep cells shut.
    if (on)
        setEditTriggers(editTriggers() | QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked);
    viewport()->update();
}

QList<int> TqdBillGrid::EditablePositions() const
{
    QList<int> out;
    for (int i = 0; i < ColumnCount(); ++i) {
        const TqdColumn* c = Column(i);
        // Hidden columns are skipped. The result holds visual positions, sorted, so the walk
        // follows columns as the operator has dragged them.
        if (c->Visible() && IsEditableColumn(c))
            out << horizontalHeader()->visualIndex(c->LogicalIndex());
    }
    std::sort(out.begin(), out.end());
    return out;
}

void TqdBillGrid::EditCell(int row, const QString& fieldName)
{
    const TqdColumn* c = FindColumn(fieldName);
    if (!c || !DataModel() || row < 0 || row >= DataModel()->rowCount())
        return;
    const QModelIndex idx = DataModel()->index(row, c->LogicalIndex());
    setFocus();
    setCurrentIndex(idx);
    scrollTo(idx);
    // In a read-only grid the cell is only selected and scrolled into view.
    if (!IsReadOnly() && state() != QAbstractItemView::EditingState)
        edit(idx);
}

void TqdBillGrid::PostEditor()
{
    if (state() != QAbstractItemView::EditingState)
        return;
    if (QWidget* editor = indexWidget(currentIndex())) {
        commitData(editor);
        TqdDBGrid::closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void TqdBillGrid::EnterNext()
{
    if (!DataModel() || !currentIndex().isValid())
        return;
    const QModelIndex cur = currentIndex();
    // Example: editable positions are [2, 5]. From position 2, the walk goes to 5 on the same row.
    // From 5 on the last row, it leaves to the keyword box. Otherwise it opens position 2 on the
    // next row. Visual position 0 is never chosen for the next row.
    const QList<int> positions = EditablePositions();
    const int at = horizontalHeader()->visualIndex(cur.column());
    for (int p : positions)
        if (p > at) {
            EditCell(cur.row(), ColumnOfLogical(horizontalHeader()->logicalIndex(p))->FieldName());
            return;
        }
    if (cur.row() + 1 >= DataModel()->rowCount()) {
        Q_EMIT LeaveToKeyword();
        return;
    }
    for (int p : positions)
        if (p >= 1) {
            EditCell(cur.row() + 1, ColumnOfLogical(horizontalHeader()->logicalIndex(p))->FieldName());
            return;
        }
    // No editable column: just the next row.
    setCurrentIndex(DataModel()->index(cur.row() + 1, cur.column()));
}

bool TqdBillGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    // The column and read-only checks apply only when a trigger is given.
    if (trigger != QAbstractItemView::NoEditTriggers) {
        if (IsReadOnly() || !IsEditableColumn(ColumnOfLogical(index.column())))
            return false;
    }
    const bool opened = TqdDBGrid::edit(index, trigger, event);
    if (opened && trigger != QAbstractItemView::NoEditTriggers)
        if (auto* le = qobject_cast<QLineEdit*>(indexWidget(index))) {
            // The connection is unique and the filter is removed before it is installed, so
            // reopening the same editor adds no second connection or filter.
            connect(le, &QLineEdit::textEdited, this, &TqdBillGrid::LineEditStarted, Qt::UniqueConnection);
            le->removeEventFilter(this);
            le->installEventFilter(this); // after the delegate's: sees Enter first
        }
    return opened;
}

void TqdBillGrid::keyPressEvent(QKeyEvent* e)
{
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && e->modifiers() == Qt::NoModifier) {
        EnterNext();
        // The OnKeyDown hook still sees Enter after the walk. Other keys go to the base grid only.
        if (OnKeyDown)
            OnKeyDown(e);
        return;
    }
    TqdDBGrid::keyPressEvent(e);
}

void TqdBillGrid::commitData(QWidget* editor)
{
    // A cell left without typing is not posted: moving through a bill does not change it.
    if (auto* le = qobject_cast<QLineEdit*>(editor); le && !le->isModified())
        return;
    TqdDBGrid::commitData(editor);
}

bool TqdBillGrid::eventFilter(QObject* o, QEvent* e)
{
    // Enter in a cell editor posts the cell and walks on (the editor's own filter would only
    // close it).
    if (e->type() == QEvent::KeyPress && o->isWidgetType() && static_cast<QWidget*>(o)->parentWidget() == viewport()) {
        auto* k = static_cast<QKeyEvent*>(e);
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && k->modifiers() == Qt::NoModifier) {
            PostEditor();
            EnterNext();
            return true;
        }
    }
    return TqdDBGrid::eventFilter(o, e);
}
