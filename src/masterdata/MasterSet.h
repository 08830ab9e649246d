#pragma once
// What every master-data set and list object shares:
//  - narrowing on the client: numbered slots of conditions joined with "and", the quick filter
//    and the list windows' one-field search. Text typed by the operator is matched as it is:
//    a quote, % or _ in it is looked for literally and never widens or breaks the narrowing,
//    which a filter text built with like '%...%' could not promise;
//  - like patterns for SQL that find typed text literally (bound as parameters);
//  - the list objects (add, edit, delete, refresh, print, narrow, pick) with the hooks through
//    which the window layer supplies the editors and the print request.
#include "MasterConsts.h"
#include "MasterRecords.h"
#include "data/Errors.h"
#include "data/Helpers.h"
#include "data/RecordSet.h"
#include "core/Operator.h"

#include <QStringList>
#include <functional>
#include <map>

// ---------------------------------------------------------------- SQL patterns

// The escape clause to write after a like whose pattern comes from LikeContains or LikePrefix.
inline const QString LikeEscape = QStringLiteral(" escape '!'");
// '%' + text with !, % and _ escaped + '%': finds text anywhere, literally.
QString LikeContains(const QString& text);
// text escaped + '%': values that start with text.
QString LikePrefix(const QString& text);

// ---------------------------------------------------------------- client-side narrowing

struct TNarrowCond {
    enum Kind { None, Contains, Prefix, IsNull, NotNull };
    Kind Op = None;
    QStringList Fields; // Contains: any of these fields; the others use the first
    QString Text;

    static TNarrowCond Containing(const QStringList& fields, const QString& text);
    static TNarrowCond StartingWith(const QString& field, const QString& text);
    static TNarrowCond Null(const QString& field);
    static TNarrowCond NotNullValue(const QString& field);

    bool IsEmpty() const { return Op == None; }
    bool Matches(const TDataSet& ds) const;
    // The condition in the client-side filter syntax ("Name like '%x%'"), for display.
    QString Expression() const;
};

// A record set with narrowing slots. The narrowing works through the data set's record
// filter, so a filter text set on the same data set (a grid's own filter) applies as well.
class TMasterSet : public TRecordSet {
    Q_OBJECT
public:
    explicit TMasterSet(QObject* owner = nullptr);

    // Slot numbers below QuickSlot are the set's own; empty conditions clear a slot.
    static constexpr int QuickSlot = 100;
    static constexpr int SearchSlot = 101;
    static constexpr int KeywordSlot = 102;
    void SetNarrow(int slot, const TNarrowCond& cond);
    TNarrowCond Narrowing(int slot) const;
    void ClearNarrowing();
    // The expressions of the non-empty slots in slot order joined with " and ".
    QString NarrowExpression() const;
    bool Narrowed() const { return !m_slots.empty(); }

    // Rows in which any of QuickFields() contains text; empty text shows all again. Sets
    // without quick fields ignore it.
    void QuickFilter(const QString& text);
    virtual QStringList QuickFields() const { return {}; }
    // The list windows' search: rows whose field contains text; an empty field name does
    // nothing, an empty text removes the search.
    void SearchField(const QString& fieldName, const QString& text);
    // The pickers' search box: rows in which any text column (shown or not) contains text;
    // empty text removes it.
    void KeywordFilter(const QString& text);

    // After a successful save: the row with this Id is edited (or appended) and posted.
    void Mirror(const QVariantMap& values);

protected:
    void ApplyNarrowing();

private:
    std::map<int, TNarrowCond> m_slots;
};

// ---------------------------------------------------------------- list objects

// The print request of the lists (the window layer installs PrintDataSets here).
using TListPrintHook = std::function<void(const QList<TDataSet*>& sets, int group)>;
void SetListPrintHook(TListPrintHook hook);

// The message shown when the database refuses to delete a row that bills still use.
QString RefusedDeleteText();
// Shows RefusedDeleteText() followed by the database's message.
void ShowRefusedDelete(const QString& databaseMessage);

// The seven operations every list window and picker calls.
class TInfoList {
public:
    explicit TInfoList(TListInfo info) : m_info(std::move(info)) {}
    virtual ~TInfoList() = default;
    TInfoList(const TInfoList&) = delete;
    TInfoList& operator=(const TInfoList&) = delete;

    const TListInfo& Info() const { return m_info; }
    virtual TMasterSet* Set() = 0;
    // Opens all rows (the list windows' first load).
    virtual void OpenAll() = 0;

    // add, edit, delete and print first require Info().Right (a refusal ends the action).
    virtual bool Add() = 0;
    virtual bool Edit() = 0;
    virtual bool Delete() = 0;
    // Re-opens the set keeping the current row (opens it when closed).
    virtual void Refresh();
    // The generic list window's refresh: a closed set shows "\r\n请先打开数据集再操作.\t" and
    // gives false; an open one is read again.
    bool RefreshOpen();
    // The generic list window's status line for the search text.
    static QString NarrowStatusText(const QString& text);
    virtual void Print();
    // The search box: the quick filter where the list has one, else nothing.
    virtual void Narrow(const QString& text);
    // Hands the current row to the caller's pick callback (the typed one of the list, else
    // OnPickRow); its answer says whether the picker may close (false without a row or a
    // callback).
    virtual bool Pick() = 0;
    // The current row by column name (empty without a row).
    virtual QVariantMap CurrentValues() = 0;
    // Pick callback of callers that handle every kind of list alike (the pick controls).
    std::function<bool(const QVariantMap& values)> OnPickRow;

    // The batch update of the list windows. The columns it may change: the record's own
    // stored columns, not its key, the ids of other tables or what is joined for display.
    virtual QStringList BatchFields() const = 0;
    // Writes the current row after the grid changed it: needs Info().Right (a refusal ends
    // the update), checks the record as the editor would and saves it; a refusal or a failed
    // save throws EqdError with the reason, which stops the whole update.
    virtual void BatchSave() = 0;

protected:
    void RequireRight() const { CheckRight(m_info.Right); }

private:
    TListInfo m_info;
};

// The list object of one set and record type. TSet must offer AsData(), a static
// Save(R&) -> bool and a static Delete(int) -> bool.
template <class TSet, class R>
class TRecordList : public TSet, public TInfoList {
public:
    using Record = R;
    using TSaveFn = std::function<bool(R&)>;
    // Opens the editor on the record; the editor calls save with the record it built and
    // closes with OK only when save succeeds; returns whether it closed with OK.
    using TEditorHook = std::function<bool(R& record, const TSaveFn& save)>;

    // The editor of this kind of list, installed once by the window layer.
    static TEditorHook& Editor()
    {
        static TEditorHook hook;
        return hook;
    }
    // The caller's pick callback (bill windows, pick controls).
    std::function<bool(const R&)> OnPick;

    TRecordList(TListInfo info, bool catchRefusal, QObject* owner)
        : TSet(owner), TInfoList(std::move(info)), m_catchRefusal(catchRefusal)
    {
    }

    TMasterSet* Set() override { return this; }
    void OpenAll() override { TSet::OpenAll(); }
    // The list's refresh (opens a closed set) rather than the record set's.
    void Refresh() override { TInfoList::Refresh(); }

    bool Add() override
    {
        RequireRight();
        R record = NewRecord();
        return RunEditor(record, record);
    }

    bool Edit() override
    {
        RequireRight();
        if (!this->Active() || this->DataSet()->IsEmpty())
            return false;
        const R current = this->AsData();
        R record = current;
        return RunEditor(record, current);
    }

    bool Delete() override
    {
        RequireRight();
        if (!this->Active() || this->DataSet()->IsEmpty())
            return false;
        const R current = this->AsData();
        if (!ConfirmDelete(current.Name))
            return false;
        try {
            TSet::Delete(current.Id);
        } catch (const EDatabaseError& e) {
            if (!m_catchRefusal || !Database().Dialect().IsForeignKeyViolation(e.Message(), e.NativeCode()))
                throw;
            ShowRefusedDelete(e.Message());
            return false;
        }
        // Gone from the database (or already gone before): gone from the list.
        this->DeleteLocal(QStringLiteral("Id"), current.Id);
        return true;
    }

    bool Pick() override
    {
        if (!this->Active() || this->DataSet()->IsEmpty())
            return false;
        if (OnPick)
            return OnPick(this->AsData());
        if (OnPickRow)
            return OnPickRow(CurrentValues());
        return false;
    }

    QVariantMap CurrentValues() override
    {
        QVariantMap values;
        if (this->Active() && !this->DataSet()->IsEmpty())
            for (const TField* f : this->DataSet()->Fields())
                values.insert(f->FieldName(), f->Value());
        return values;
    }

    QStringList BatchFields() const override
    {
        QStringList fields;
        const QStringList fixed = FixedFields();
        const QVariantMap values = R{}.Values();
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            if (it.key().compare(QStringLiteral("Id"), Qt::CaseInsensitive) != 0 && !fixed.contains(it.key(), Qt::CaseInsensitive))
                fields << it.key();
        return fields;
    }

    void BatchSave() override
    {
        RequireRight();
        if (!this->Active() || this->DataSet()->IsEmpty())
            return;
        R record = this->AsData();
        const QString problem = BatchProblem(record);
        if (!problem.isEmpty())
            throw EqdError(problem);
        if (!SaveRecord(record, record))
            throw EqdError(QStringLiteral("\r\n%1 没有保存: 该资料可能已被别人删除.\t").arg(record.Name));
    }

    // Saves through the class-level save and, on success, shows the row in the open set.
    bool SaveRecord(R& record, const R& original)
    {
        BeforeSave(record, original);
        if (!TSet::Save(record))
            return false;
        this->Mirror(MirrorValues(record));
        return true;
    }

protected:
    virtual R NewRecord() { return R{}; }
    // Columns of the record the batch update leaves alone (ids and joined display columns).
    virtual QStringList FixedFields() const { return {}; }
    // Why a record changed by the batch update cannot be saved; empty when it can.
    virtual QString BatchProblem(const R& record) const
    {
        return record.Name.trimmed().isEmpty() ? QStringLiteral("名称不能为空") : QString();
    }
    // Last changes before a save (original: the row the editor was opened on).
    virtual void BeforeSave(R& record, const R& original) {}
    virtual QVariantMap MirrorValues(const R& record) { return record.Values(); }

private:
    bool RunEditor(R& record, const R& original)
    {
        const TEditorHook& hook = Editor();
        if (!hook)
            throw EqdError(QStringLiteral("没有可用的编辑窗口."));
        const R kept = original;
        return hook(record, [this, kept](R& r) { return SaveRecord(r, kept); });
    }

    bool m_catchRefusal;
};
