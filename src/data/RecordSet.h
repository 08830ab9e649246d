#pragma once
// The four set classes every business object stands on.
//  TRecordSet / TQuerySet  rows read by SQL on the current connection, kept as a local copy;
//  TQdClientDataSet        an in-memory table (bill lines being edited, computed reports);
//  TCustomWhere            one row of condition values that becomes a WHERE clause.
// The database is written only by explicit statements (TDatabase::ExecSql); the local rows
// are mirrored after a statement succeeds.
#include "DataSet.h"
#include "Database.h"

#include <QElapsedTimer>
#include <QObject>
#include <functional>

using TCalcProgressEvent = std::function<void(int count, int position)>;
using TProgressEvent = std::function<void(int count, int position, const QString& hint)>;

class TRecordSet : public QObject {
    Q_OBJECT
public:
    explicit TRecordSet(QObject* owner = nullptr);
    ~TRecordSet() override;

    TDataSet* DataSet() const { return m_ds; }
    QString SqlText() const { return m_sql; }

    // Runs the select and replaces the rows; returns the record count. A failing statement
    // shows "SQL语句错误,原文如下:..." and ends the action (EAbort).
    virtual int Open(const QString& sql, const TDBParameters& params = {});
    // Reopens on the same text and parameters, keeping the current row where it still exists.
    void Refresh();
    void Close() { m_ds->Close(); }
    bool Active() const { return m_ds->Active(); }

    // size >= 0 is applied (strings: maximum length), -1 keeps the default.
    TField* AddField(TFieldKind kind, const QString& name, int size, bool visible, const QString& label);
    TField* FieldByName(const QString& name) const { return m_ds->FieldByName(name); }
    TField* FindField(const QString& name) const { return m_ds->FindField(name); }

    virtual void DeleteCurrent();
    virtual void DeleteAll();
    double SumField(TField* field) const;
    QString JoinValues(TField* field, const QString& separator) const;
    void SetSort(const QString& sort) { m_ds->SetSort(sort); }

    // Mirrors a written row: moves to the row whose keyField equals key, or appends one,
    // and puts the data set in edit state; the caller sets the fields and calls Post().
    void EditOrAppend(const QString& keyField, const QVariant& key);
    // Deletes the local row whose keyField equals key, when there is one.
    void DeleteLocal(const QString& keyField, const QVariant& key);

    int RecordCount() const { return m_ds->RecordCount(); }

protected:
    // Runs sql and loads its rows into the data set.
    int Load(const QString& sql, const TDBParameters& params);

    TDataSet* m_ds;
    QString m_sql;
    TDBParameters m_params;
    int m_defaultWidth = 0; // display width given to every new field (0 = by size)
    int m_declared = 0;     // fields declared by AddField; the rest follow each query
};

class TQuerySet : public TRecordSet {
    Q_OBJECT
public:
    explicit TQuerySet(QObject* owner = nullptr);
    int Tag = 0;
    // Nothing to do: bound controls write through at once here.
    void PostEdits() {}
};

class TQdClientDataSet : public QObject {
    Q_OBJECT
public:
    explicit TQdClientDataSet(QObject* owner = nullptr);
    ~TQdClientDataSet() override;

    TDataSet* DataSet() const { return m_ds; }
    TField* AddField(TFieldKind kind, const QString& name, bool visible, const QString& label);
    // Sizes up to 20 keep the default of 20 characters; larger ones are capped at 140.
    TField* AddFieldDef(TFieldKind kind, const QString& name, int size, bool visible, const QString& label);
    void CreateDataSet() { m_ds->CreateDataSet(); }
    TField* FieldByName(const QString& name) const { return m_ds->FieldByName(name); }
    double SumField(TField* field) const;

    TCalcProgressEvent OnProgress; // also known as CalcProgressEvent
    TProgressEvent OnProgress2;
    double LostTime = 0; // milliseconds of the last calculation

protected:
    void Progress(int count, int position) const
    {
        if (OnProgress)
            OnProgress(count, position);
    }
    TDataSet* m_ds;
};

class TCustomWhere : public TQdClientDataSet {
    Q_OBJECT
public:
    explicit TCustomWhere(QObject* owner = nullptr);
    // Cancels the current row and appends a fresh empty one (fields declared by subclasses,
    // then CreateDataSet() and Clear()).
    virtual void Clear();
    void PostEdits() {}

    // Turns the first " and " of conditions into " where ".
    static QString MakeWhere(const QString& conditions);
    // Puts the where text in place of "%where" in a select template.
    static QString ApplyWhere(const QString& sqlTemplate, const QString& conditions);
};

// Sums field over all rows of ds, keeping the current row.
double SumDataSetField(TDataSet* ds, TField* field);

// The shared scratch set for one-off lookups on the current thread's connection.
TRecordSet& SharedSet();
