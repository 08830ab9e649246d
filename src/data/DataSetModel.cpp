/*
 * Adapts a data set to Qt's table model. Columns map to the set's visible fields by field index,
 * rows map to its visible rows, and cells are read and written through ValueAt and SetValueAt. The
 * constructor forwards each of the set's signals to the matching model notification, so views
 * follow inserts, removals, edits and resets. A layout change rebuilds the column list. Editing
 * needs both the model's ReadOnly flag and the field's to be off.
 */
#include "DataSetModel.h"

TDataSetModel::TDataSetModel(TDataSet* ds, QObject* parent) : QAbstractTableModel(parent), m_ds(ds)
{
    RebuildColumns();
    connect(ds, &TDataSet::LayoutChanged, this, &TDataSetModel::RebuildColumns);
    connect(ds, &TDataSet::RowsReset, this, [this] {
        // A reset that arrives while controls are disabled is not passed on to the views.
        if (!m_ds->ControlsDisabled()) {
            beginResetModel();
            endResetModel();
        }
    });
    connect(ds, &TDataSet::RowChanged, this, [this](int row) {
        // With no visible columns, index(row, -1) would be invalid, so nothing is emitted.
        if (columnCount() > 0)
            Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
    });
    // Views read the old rows between begin and end, so begin must come before the change.
    connect(ds, &TDataSet::RowAboutToBeInserted, this, [this](int row) { beginInsertRows({}, row, row); });
    connect(ds, &TDataSet::RowInserted, this, [this](int) { endInsertRows(); });
    connect(ds, &TDataSet::RowAboutToBeRemoved, this, [this](int row) { beginRemoveRows({}, row, row); });
    connect(ds, &TDataSet::RowRemoved, this, [this](int) { endRemoveRows(); });
}

void TDataSetModel::RebuildColumns()
{
    // Column positions shift when a field is shown or hidden, so the whole model is reset. m_ds is
    // a QPointer, so a destroyed set leaves zero columns.
    beginResetModel();
    m_columns.clear();
    if (m_ds)
        for (const TField* f : m_ds->Fields())
            if (f->Visible)
                m_columns.append(f->Index());
    endResetModel();
}

TField* TDataSetModel::FieldOfColumn(int column) const
{
    // The last test covers a stale column list: after fields are truncated or cleared and before
    // RebuildColumns runs, a stored index can point past the set's fields.
    if (!m_ds || column < 0 || column >= m_columns.size() || m_columns[column] >= m_ds->FieldCount())
        return nullptr;
    return m_ds->Field(m_columns[column]);
}

// A hidden field is not in m_columns, so it gives -1, as a null field does.
int TDataSetModel::ColumnOfField(const TField* field) const { return field ? int(m_columns.indexOf(field->Index())) : -1; }

int TDataSetModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent would be a child level, which a flat table does not have. An inactive or
    // destroyed set shows no rows.
    return parent.isValid() || !m_ds || !m_ds->Active() ? 0 : m_ds->RecordCount();
}

int TDataSetModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_columns.size()); }

QVariant TDataSetModel::data(const QModelIndex& index, int role) const
{
    TField* f = FieldOfColumn(index.column());
    if (!f || !index.isValid())
        return {};
    const QVariant v = m_ds->ValueAt(index.row(), f->Index());
    switch (role) {
    case Qt::DisplayRole:
        return f->FormatValue(v);
    case Qt::EditRole:
        return v;
    case Qt::TextAlignmentRole:
        return f->AlignsRight() ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

bool TDataSetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    TField* f = FieldOfColumn(index.column());
    // Only EditRole writes. Either the model-wide ReadOnly flag or the field's own flag refuses
    // the write.
    if (!f || role != Qt::EditRole || ReadOnly || f->ReadOnly)
        return false;
    m_ds->SetValueAt(index.row(), f->Index(), value);
    return true;
}

QVariant TDataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    const TField* f = FieldOfColumn(section);
    return f ? f->DisplayLabel : QVariant();
}

Qt::ItemFlags TDataSetModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags fl = QAbstractTableModel::flags(index);
    const TField* f = FieldOfColumn(index.column());
    // Calculated fields are not offered an editor.
    if (!ReadOnly && f && !f->ReadOnly && !f->Calculated)
        fl |= Qt::ItemIsEditable;
    return fl;
}
