#pragma once
// An in-memory table with a cursor: the local copy of rows every set holds. Rows are read
// from the database once; edits stay local (the database is written only by statements).
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>
#include <memory>
#include <vector>

class TDataSet;

enum class TFieldKind { Integer, Float, Currency, String, WideString, Memo, Boolean, Date, DateTime, Blob, Variant };

class TField {
public:
    TField(TDataSet* ds, TFieldKind kind, QString name, int size, bool visible, QString label);

    TDataSet* DataSet() const { return m_ds; }
    TFieldKind Kind() const { return m_kind; }
    const QString& FieldName() const { return m_name; }
    int Index() const { return m_index; }

    QString DisplayLabel;
    int Size;           // strings: maximum length; 0 = no limit
    bool Visible;
    int DisplayWidth;   // in characters
    QString DisplayFormat;
    bool Calculated = false;
    bool ReadOnly = false;
    bool RightAligned = false; // a text shown as numbers are (a rate with its percent sign)

    QVariant Value() const;
    void SetValue(const QVariant& v);
    bool IsNull() const;
    void Clear() { SetValue(QVariant()); }

    // Null reads as 0, false or empty text.
    int AsInteger() const;
    double AsFloat() const;
    QString AsString() const;
    bool AsBoolean() const;
    QDateTime AsDateTime() const;
    QDate AsDate() const;
    QByteArray AsBytes() const;
    void SetAsInteger(int v) { SetValue(v); }
    void SetAsFloat(double v) { SetValue(v); }
    void SetAsString(const QString& v) { SetValue(v); }
    void SetAsBoolean(bool v) { SetValue(v); }
    void SetAsDateTime(const QDateTime& v) { SetValue(v); }
    void SetAsDate(const QDate& v) { SetValue(v); }

    // The value as grids show it (display format applied).
    QString DisplayText() const { return FormatValue(Value()); }
    // Any value of this field as grids show it.
    QString FormatValue(const QVariant& v) const;
    bool IsNumeric() const { return m_kind == TFieldKind::Integer || m_kind == TFieldKind::Float || m_kind == TFieldKind::Currency; }
    // Grids put numbers, and texts marked so, against the right edge.
    bool AlignsRight() const { return RightAligned || IsNumeric(); }
    // A value converted to this field's kind (empty text becomes null for non-text kinds).
    QVariant Normalize(const QVariant& v) const;

private:
    friend class TDataSet;
    TDataSet* m_ds;
    TFieldKind m_kind;
    QString m_name;
    int m_index = -1;
};

// Money shown as ",0.00".
class TCurrencyField : public TField {
public:
    TCurrencyField(TDataSet* ds, QString name, bool visible, QString label);
};

enum class TDataSetState { Inactive, Browse, Edit, Insert };

using TBookmark = quint64;

class TDataSet : public QObject {
    Q_OBJECT
public:
    explicit TDataSet(QObject* parent = nullptr);
    ~TDataSet() override;

    // Fields, in grid order.
    TField* AddField(TFieldKind kind, const QString& name, int size, bool visible, const QString& label);
    TField* AddField(std::unique_ptr<TField> field);
    void ClearFields();
    // Drops the fields from index count on (the data set must be closed).
    void TruncateFields(int count);
    int FieldCount() const { return int(m_fields.size()); }
    TField* Field(int i) const { return m_fields[size_t(i)].get(); }
    // Case-insensitive; FieldByName throws EDatabaseError when missing, FindField gives nullptr.
    TField* FieldByName(const QString& name) const;
    TField* FindField(const QString& name) const;
    QList<TField*> Fields() const;

    // Opening: an empty table (CreateDataSet) or rows loaded by the owner.
    void CreateDataSet();
    void Close();
    bool Active() const { return m_state != TDataSetState::Inactive; }
    TDataSetState State() const { return m_state; }
    // Replaces all rows with `rows` (values in field order) and opens; used by the sets.
    void Load(std::vector<QVector<QVariant>>&& rows);

    // Visible rows (after filter), cursor 0-based.
    int RecordCount() const { return int(m_view.size()); }
    bool IsEmpty() const { return m_view.empty(); }
    int RecNo() const { return m_cur; }
    void SetRecNo(int row);
    void First();
    void Last();
    void Next();
    void Prior();
    bool Eof() const { return m_eof; }
    bool Bof() const { return m_bof; }

    void Append();
    void Insert() { Append(); }
    void Edit();
    void Post();
    void Cancel();
    void Delete();
    void EmptyDataSet();

    // fields: "Id" or "Id;Name"; values one per field.
    bool Locate(const QString& fields, const QVariantList& values, bool caseInsensitive = false, bool partialKey = false);
    bool Locate(const QString& field, const QVariant& value) { return Locate(field, QVariantList{value}); }
    QVariant Lookup(const QString& keyFields, const QVariantList& keyValues, const QString& resultField);

    TBookmark GetBookmark() const;
    bool BookmarkValid(TBookmark b) const;
    void GotoBookmark(TBookmark b);

    // Bound views stop following the cursor while disabled (nesting counts).
    void DisableControls() { ++m_disabled; }
    void EnableControls();
    bool ControlsDisabled() const { return m_disabled > 0; }

    // Client-side filter: like, =, <>, <, >, <=, >=, = null, <> null, and, or, not, ().
    // In a like pattern % and * match any run, _ and ? one character, without case;
    // "like '%!%%' escape '!'" looks for the character after the escape literally.
    void SetFilterText(const QString& text);
    QString FilterText() const { return m_filterText; }
    void SetFiltered(bool on);
    bool Filtered() const { return m_filtered; }
    // Local sort: "Name, Code DESC".
    void SetSort(const QString& text);
    QString Sort() const { return m_sortText; }

    // Value of field `col` in visible row `row` (for views).
    QVariant ValueAt(int row, int col) const;
    void SetValueAt(int row, int col, const QVariant& v);

    // Events. OnCalcFields runs for each row with the row current; calculated fields may be set.
    std::function<void(TDataSet&)> OnCalcFields;
    std::function<void(TDataSet&)> OnNewRecord;
    std::function<void(TDataSet&)> BeforePost;
    std::function<void(TDataSet&)> AfterPost;
    std::function<void(TDataSet&)> AfterScroll;
    std::function<bool(TDataSet&)> OnFilterRecord;

    // Re-applies filter, sort and calculated fields (after OnFilterRecord's criteria changed).
    void Resync();

Q_SIGNALS:
    void LayoutChanged();          // fields or everything changed
    void RowsReset();              // rows replaced, filter or sort changed
    void RowChanged(int row);
    // Each insertion and removal is announced before the view changes and reported after it,
    // as item models must (beginInsertRows/endInsertRows).
    void RowAboutToBeInserted(int row);
    void RowInserted(int row);
    void RowAboutToBeRemoved(int row);
    void RowRemoved(int row);
    void CurrentChanged(int row);

private:
    struct Row {
        TBookmark id;
        QVector<QVariant> values;
    };
    friend class TField;
    QVariant CurrentValue(int index) const;
    void SetCurrentValue(int index, const QVariant& v);
    Row* CurrentRow() const;
    void RequireActive() const;
    void RequireBrowse();
    void Rebuild(TBookmark keep);
    bool Accept(const Row& r);
    void CalcRow(Row& r);
    void Scrolled();
    int ViewIndexOf(TBookmark id) const;
    // View index of the first row matching, or -1; never moves the cursor.
    int FindRow(const QString& fields, const QVariantList& values, bool caseInsensitive, bool partialKey) const;
    QVector<QPair<int, bool>> ParseSort(const QString& text) const;

    std::vector<std::unique_ptr<TField>> m_fields;
    std::vector<std::unique_ptr<Row>> m_rows; // in insertion order
    std::vector<Row*> m_view;                 // filtered and sorted
    int m_cur = -1;
    bool m_eof = true;
    bool m_bof = true;
    TDataSetState m_state = TDataSetState::Inactive;
    QVector<QVariant> m_buffer;                // edit or insert buffer
    Row* m_editRow = nullptr;
    int m_insertAt = -1;
    TBookmark m_nextId = 1;
    int m_disabled = 0;
    QString m_filterText;
    bool m_filtered = false;
    std::shared_ptr<struct TFilterNode> m_filter;
    QString m_sortText;
    QVector<QPair<int, bool>> m_sort; // field index, descending
    Row* m_calcRow = nullptr;         // row whose calculated fields are being set
};

// Compares two field values the way sorting and filtering do (nulls first; text without case).
int CompareValues(const QVariant& a, const QVariant& b);
