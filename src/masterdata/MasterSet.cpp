/*
 * Implements client-side narrowing and the shared list operations. TNarrowCond holds one
 * condition: Matches tests it against the current row, case-insensitively and literally, and
 * Expression renders it only for display. TMasterSet keeps its conditions in a map ordered by
 * slot. It installs a record-filter callback that requires every slot to match, and each change of
 * the slots goes through ApplyNarrowing. TInfoList supplies refresh, print and narrow for the list
 * objects; printing goes through a single hook installed by SetListPrintHook. The file also holds
 * the like-pattern helpers and the captions for goods labels and costing methods.
 */
#include "MasterSet.h"

#include "core/AppInfo.h"
#include "data/Prompter.h"

namespace {
// Puts '!' before each '!', '%' and '_': "5%_a!" becomes "5!%!_a!!". This escaping matches the
// escape '!' clause of LikeEscape.
QString EscapeLike(const QString& text)
{
    QString out;
    out.reserve(text.size() + 4);
    for (const QChar c : text) {
        if (c == u'!' || c == u'%' || c == u'_')
            out += u'!';
        out += c;
    }
    return out;
}

// Doubles embedded quotes and wraps the text: it's becomes 'it''s'.
QString Quoted(const QString& text)
{
    QString t = text;
    t.replace(u'\'', QStringLiteral("''"));
    return u'\'' + t + u'\'';
}

// A function-local static, so the hook exists on first use and is shared by every list.
TListPrintHook& PrintHook()
{
    static TListPrintHook hook;
    return hook;
}
} // namespace

// Example: "a_b" gives "%a!_b%".
QString LikeContains(const QString& text) { return u'%' + EscapeLike(text) + u'%'; }

QString LikePrefix(const QString& text) { return EscapeLike(text) + u'%'; }

TWareLabels WareLabels()
{
    const TGlobalOptions& o = GlobalOptions();
    // A whitespace-only setting counts as empty; a non-empty setting is returned untrimmed.
    auto pick = [](const QString& setting, const QString& fallback) { return setting.trimmed().isEmpty() ? fallback : setting; };
    return {pick(o.WareNameLabel, QStringLiteral("品名")), pick(o.WarePartNoLabel, QStringLiteral("规格")),
            pick(o.WareBrandLabel, QStringLiteral("品牌")), pick(o.WarePackageLabel, QStringLiteral("封装"))};
}

// The switch order matches RWare::CostId; any other id gives an empty string.
QString CostingName(int costId)
{
    switch (costId) {
    case 0:
        return QStringLiteral("加权平均法");
    case 1:
        return QStringLiteral("移动加权平均法");
    case 2:
        return QStringLiteral("先进先出法");
    case 3:
        return QStringLiteral("后进先出法");
    default:
        return {};
    }
}

// ---------------------------------------------------------------- conditions

TNarrowCond TNarrowCond::Containing(const QStringList& fields, const QString& text)
{
    TNarrowCond c;
    // Empty text or no fields give a None condition, which SetNarrow treats as clearing the slot.
    if (text.isEmpty() || fields.isEmpty())
        return c;
    c.Op = Contains;
    c.Fields = fields;
    c.Text = text;
    return c;
}

TNarrowCond TNarrowCond::StartingWith(const QString& field, const QString& text)
{
    TNarrowCond c;
    if (text.isEmpty())
        return c;
    c.Op = Prefix;
    c.Fields = QStringList{field};
    c.Text = text;
    return c;
}

TNarrowCond TNarrowCond::Null(const QString& field)
{
    TNarrowCond c;
    c.Op = IsNull;
    c.Fields = QStringList{field};
    return c;
}

TNarrowCond TNarrowCond::NotNullValue(const QString& field)
{
    TNarrowCond c;
    c.Op = NotNull;
    c.Fields = QStringList{field};
    return c;
}

bool TNarrowCond::Matches(const TDataSet& ds) const
{
    // A field the set lacks reads as invalid and so counts as null. IsNull then matches, while
    // Prefix and Contains do not.
    auto valueOf = [&ds](const QString& name) {
        const TField* f = ds.FindField(name);
        return f ? f->Value() : QVariant();
    };
    auto isNull = [](const QVariant& v) { return v.isNull() || !v.isValid(); };
    switch (Op) {
    case None:
        return true;
    case IsNull:
        return isNull(valueOf(Fields.value(0)));
    case NotNull:
        return !isNull(valueOf(Fields.value(0)));
    case Prefix: {
        const QVariant v = valueOf(Fields.value(0));
        // Matching is by plain case-insensitive string test, so a '%' or '_' in the typed text is
        // looked for literally.
        return !isNull(v) && v.toString().startsWith(Text, Qt::CaseInsensitive);
    }
    case Contains:
        for (const QString& field : Fields) {
            const QVariant v = valueOf(field);
            if (!isNull(v) && v.toString().contains(Text, Qt::CaseInsensitive))
                return true;
        }
        return false;
    }
    return true;
}

// Example: Contains on Name and Code with "ab" gives ((Name like '%ab%') or (Code like '%ab%')). A
// single field gives no parentheses.
QString TNarrowCond::Expression() const
{
    switch (Op) {
    case None:
        return {};
    case IsNull:
        return Fields.value(0) + QStringLiteral(" = null");
    case NotNull:
        return Fields.value(0) + QStringLiteral("<>null");
    case Prefix:
        return Fields.value(0) + QStringLiteral(" like ") + Quoted(Text + u'%');
    case Contains: {
        QStringList parts;
        for (const QString& f : Fields)
            parts << f + QStringLiteral(" like ") + Quoted(u'%' + Text + u'%');
        return Fields.size() == 1 ? parts.first() : QStringLiteral("((") + parts.join(QStringLiteral(") or (")) + QStringLiteral("))");
    }
    }
    return {};
}

// ---------------------------------------------------------------- sets

TMasterSet::TMasterSet(QObject* owner) : TRecordSet(owner)
{
    // A row passes only when every slot matches; with no slots, every row passes.
    m_ds->OnFilterRecord = [this](TDataSet& ds) {
        for (const auto& [slot, cond] : m_slots)
            if (!cond.Matches(ds))
                return false;
        return true;
    };
}

void TMasterSet::SetNarrow(int slot, const TNarrowCond& cond)
{
    if (cond.IsEmpty())
        m_slots.erase(slot);
    else
        m_slots[slot] = cond;
    // Reapplied on every call, even when the condition did not change.
    ApplyNarrowing();
}

TNarrowCond TMasterSet::Narrowing(int slot) const
{
    const auto it = m_slots.find(slot);
    return it == m_slots.end() ? TNarrowCond() : it->second;
}

void TMasterSet::ClearNarrowing()
{
    m_slots.clear();
    ApplyNarrowing();
}

QString TMasterSet::NarrowExpression() const
{
    QStringList parts;
    // std::map iterates in ascending slot order, so the set's own slots come before the quick,
    // search and keyword slots.
    for (const auto& [slot, cond] : m_slots)
        parts << cond.Expression();
    return parts.join(QStringLiteral(" and "));
}

void TMasterSet::ApplyNarrowing()
{
    // A filter text someone else set on the data set keeps filtering switched on.
    const bool on = !m_slots.empty() || !m_ds->FilterText().trimmed().isEmpty();
    // When filtering must stay on and already is, the rows are resynced (if the set is open) so
    // that the changed conditions are evaluated again. Otherwise the filtered flag is switched to
    // match.
    if (on && m_ds->Filtered()) {
        if (m_ds->Active())
            m_ds->Resync();
    } else {
        m_ds->SetFiltered(on);
    }
}

void TMasterSet::QuickFilter(const QString& text)
{
    const QStringList fields = QuickFields();
    // Sets without quick fields return before touching the slot, so the search text leaves their
    // rows as they are.
    if (fields.isEmpty())
        return;
    SetNarrow(QuickSlot, TNarrowCond::Containing(fields, text));
}

void TMasterSet::SearchField(const QString& fieldName, const QString& text)
{
    if (fieldName.isEmpty())
        return;
    SetNarrow(SearchSlot, TNarrowCond::Containing({fieldName}, text));
}

void TMasterSet::KeywordFilter(const QString& text)
{
    QStringList fields;
    // Columns are gathered at call time: every non-calculated string or wide-string field. With
    // none found, the condition is empty and the keyword slot is cleared.
    for (const TField* f : m_ds->Fields())
        if (!f->Calculated && (f->Kind() == TFieldKind::String || f->Kind() == TFieldKind::WideString))
            fields << f->FieldName();
    SetNarrow(KeywordSlot, TNarrowCond::Containing(fields, text));
}

void TMasterSet::Mirror(const QVariantMap& values)
{
    const QVariant id = values.value(QStringLiteral("Id"));
    // Moves to the row with this Id, or appends one, before writing.
    EditOrAppend(QStringLiteral("Id"), id);
    try {
        WriteRowValues(m_ds, values);
        m_ds->Post();
    } catch (...) {
        // On any failure, the edit buffer is discarded so the set is not left in edit state, and
        // the error is rethrown.
        m_ds->Cancel();
        throw;
    }
}

// ---------------------------------------------------------------- lists

void SetListPrintHook(TListPrintHook hook) { PrintHook() = std::move(hook); }

QString RefusedDeleteText()
{
    return QStringLiteral("为了数据的完整性,现在不能删除该资料,因为有的单据中已引用了,除非先把相关的单据删除.\r\n"
                          "如果是初始使用，请选择“文件”菜单里的初始数据功能来清除. 系统描述如下:\r\n");
}

void ShowRefusedDelete(const QString& databaseMessage)
{
    // The data layer appends the statement to the engine's text; the operator needs only the latter.
    QString message = databaseMessage;
    // The cut is case-insensitive, for example at "\r\nDELETE FROM". A message without that text
    // is shown whole.
    const qsizetype cut = message.indexOf(QStringLiteral("\r\ndelete from"), 0, Qt::CaseInsensitive);
    if (cut >= 0)
        message.truncate(cut);
    Prompter().Info(RefusedDeleteText() + message);
}

void TInfoList::Refresh()
{
    TMasterSet* set = Set();
    // An open set is read again; a closed one is opened with all rows.
    if (set->Active())
        set->Refresh();
    else
        OpenAll();
}

bool TInfoList::RefreshOpen()
{
    TMasterSet* set = Set();
    if (!set->Active()) {
        ShowInfo(QStringLiteral("请先打开数据集再操作."));
        return false;
    }
    set->Refresh();
    return true;
}

QString TInfoList::NarrowStatusText(const QString& text)
{
    return text.isEmpty() ? QStringLiteral("当前表格记录完全显示.") : QStringLiteral("当前表格过滤的关键字是: %1.").arg(text);
}

void TInfoList::Print()
{
    // The right is checked before the hook, so a refused operator never reaches printing. A closed
    // set is opened so the report has rows.
    RequireRight();
    const TListPrintHook& hook = PrintHook();
    if (!hook)
        throw EqdError(QStringLiteral("没有可用的打印功能."));
    if (!Set()->Active())
        OpenAll();
    hook({Set()->DataSet()}, m_info.ReportGroup);
}

void TInfoList::Narrow(const QString& text)
{
    // Lists whose Narrows is false ignore the text.
    if (m_info.Narrows)
        Set()->QuickFilter(text);
}
