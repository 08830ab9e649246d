#pragma once
// A Qt item model over any data set, so list views and grids can show a set's rows.
// Columns are the visible fields; the display text follows each field's display format.
#include "DataSet.h"

#include <QAbstractTableModel>
#include <QPointer>

class TDataSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TDataSetModel(TDataSet* ds, QObject* parent = nullptr);

    TDataSet* DataSet() const { return m_ds; }
    // The field shown in a column.
    TField* FieldOfColumn(int column) const;
    int ColumnOfField(const TField* field) const;
    // Rebuilds the columns from the visible fields (after fields were shown or hidden).
    void RebuildColumns();
    bool ReadOnly = true;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    QPointer<TDataSet> m_ds;
    QList<int> m_columns; // field indexes of the visible fields
};
