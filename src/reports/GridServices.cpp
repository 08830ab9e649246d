/*
 * Supplies a list grid's non-visual services: stored column layouts, sort texts from title markers
 * or the sort dialog, keyword and field filters, data checks, and a batch update of one field over
 * chosen rows. Layouts travel as "Name=TrueWidth" lines that GridLayoutText writes and
 * ApplyGridLayout reads, stored in syscols under the grid number. Sort and filter texts are plain
 * strings handed to the data set, and the filter functions set both the filter text and the
 * Filtered flag. Messages go through Prompter; bad input and failures in the batch procedure
 * surface as thrown exceptions.
 */
#include "GridServices.h"

#include "core/Operator.h"
#include "data/Database.h"
#include "data/Dialect.h"
#include "data/Errors.h"
#include "data/Numbers.h"
#include "data/Prompter.h"

#include <QPair>

#include <algorithm>
#include <optional>

// ---------------------------------------------------------------- column layouts

namespace {
QStringList LayoutLines(const QString& text)
{
    // CR LF and a lone CR both become LF before splitting. "a\r\nb\r\n" gives ["a", "b"], and only
    // one trailing empty line is dropped.
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(u'\r', u'\n');
    QStringList lines = t.split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast(); // the line break after the last line
    return lines;
}

// "Name=Value": the name is the part before the first '=' (none without one).
QString LineName(const QString& line)
{
    // A line without '=' has an empty name, so it never matches a column name.
    const qsizetype eq = line.indexOf(u'=');
    return eq < 0 ? QString() : line.left(eq);
}

QString LineValue(const QString& line)
{
    const qsizetype eq = line.indexOf(u'=');
    return eq < 0 ? QString() : line.mid(eq + 1);
}

int FindLine(const QStringList& lines, const QString& name)
{
    // Names are compared without regard to case, and the first matching line wins when a name
    // appears twice.
    for (int i = 0; i < lines.size(); ++i)
        if (LineName(lines[i]).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int FindColumn(const QVector<TGridColumnState>& columns, const QString& name)
{
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].FieldName.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}
} // namespace

QString GridLayoutText(const QVector<TGridColumnState>& columns)
{
    // Visibility and width are written with no separator between them, as in "Code=True80";
    // ApplyGridLayout separates them by removing the words.
    QString text;
    for (const TGridColumnState& c : columns)
        text += c.FieldName + u'=' + (c.Visible ? QStringLiteral("True") : QStringLiteral("False")) + QString::number(c.Width) +
                QStringLiteral("\r\n");
    return text;
}

bool ApplyGridLayout(QVector<TGridColumnState>& columns, const QString& text)
{
    const QStringList lines = LayoutLines(text);
    for (TGridColumnState& c : columns) {
        // First pass: visibility and width only, with no moves.
        const int at = FindLine(lines, c.FieldName);
        if (at < 0)
            continue;
        // Example: "Name=False120" sets Visible to false and leaves "120" as the width text.
        const QString value = LineValue(lines[at]);
        c.Visible = value.contains(QStringLiteral("True"));
        QString width = value;
        width.remove(QStringLiteral("True"), Qt::CaseInsensitive);
        width.remove(QStringLiteral("False"), Qt::CaseInsensitive);
        bool ok = false;
        const int w = width.trimmed().toInt(&ok);
        // A width that is not a non-negative integer ends the whole call. Columns already updated
        // keep their new state, and the reordering pass does not run.
        if (!ok || w < 0)
            return false;
        c.Width = w;
    }
    // Walking backwards puts every named column at its line's position in the end.
    for (int i = int(lines.size()) - 1; i >= 0; --i) {
        const QString name = LineName(lines[i]);
        if (name.isEmpty())
            continue;
        const int from = FindColumn(columns, name);
        if (from < 0)
            continue;
        // Example: lines for B and then A over columns [A, B, C]. At i = 1, A moves from 0 to 1,
        // giving [B, A, C]; at i = 0, B is already at 0. Nameless lines still count toward a
        // line's index, and positions past the end clamp to the last column.
        const int to = std::min(i, int(columns.size()) - 1);
        if (from != to)
            columns.move(from, to);
    }
    return true;
}

QString LoadGridLayout(int gridId)
{
    // A grid with no row, or with a null F06, yields an empty string through toString.
    return Database().Scalar(QStringLiteral("select F06 from syscols where F02=:KeyId"), {{QStringLiteral("KeyId"), gridId}}).toString();
}

void StoreGridLayout(int gridId, const QString& text)
{
    // Existence is tested first, so this function never adds a second row for the same grid
    // number.
    const QVariant found = Database().Scalar(QStringLiteral("select 1 from syscols where F02=:Id"), {{QStringLiteral("Id"), gridId}});
    if (!found.isNull())
        Database().ExecSql(QStringLiteral("update syscols set F06=:Value where F02=:KeyId"),
                           {{QStringLiteral("Value"), text}, {QStringLiteral("KeyId"), gridId}});
    else
        Database().ExecSql(QStringLiteral("insert into syscols (F02,F06) values (:Id, :S)"),
                           {{QStringLiteral("Id"), gridId}, {QStringLiteral("S"), text}});
}

void SaveGridLayout(int gridId, const QVector<TGridColumnState>& columns)
{
    // The right is checked before anything is stored or announced.
    CheckRight(Rights::SaveGridLayout);
    StoreGridLayout(gridId, GridLayoutText(columns));
    Prompter().Info(QStringLiteral("列样式保存成功."));
}

// ---------------------------------------------------------------- sorting

TSortMarker NextSortMarker(TSortMarker m)
{
    switch (m) {
    case TSortMarker::None:
        return TSortMarker::Down;
    case TSortMarker::Down:
        return TSortMarker::Up;
    case TSortMarker::Up:
        return TSortMarker::None;
    }
    // Reached only for a value outside the three enumerators.
    return TSortMarker::None;
}

QString SortTextOfMarks(const QVector<TSortMark>& marks)
{
    QString text;
    for (const TSortMark& m : marks) {
        if (m.Marker == TSortMarker::None)
            continue;
        text += m.FieldName + (m.Marker == TSortMarker::Up ? QStringLiteral(" DESC , ") : QStringLiteral(", "));
    }
    // Example: Code marked Up and then Name marked Down give "Code DESC , Name, ", and chop(2)
    // leaves "Code DESC , Name". Chopping an empty text does nothing.
    text.chop(2);
    return text;
}

namespace {
bool IsDataField(const TField* f) { return !f->Calculated; }
bool IsTextField(const TField* f) { return f->Kind() == TFieldKind::String || f->Kind() == TFieldKind::WideString; }
} // namespace

QVector<TSortItem> SortItemsOf(const TDataSet* ds, const QString& sortText)
{
    QVector<TSortItem> items;
    if (!ds)
        return items;
    // The list starts in field order with every direction empty; calculated, blob and memo fields
    // are left out.
    for (const TField* f : ds->Fields())
        if (IsDataField(f) && f->Kind() != TFieldKind::Blob && f->Kind() != TFieldKind::Memo)
            items.append({f->FieldName(), f->DisplayLabel, QString()});
    // pos is where the next named field goes. The search starts there, so a field already placed
    // is not found again and a second mention is ignored.
    int pos = 0;
    for (const QString& part : sortText.split(u',', Qt::SkipEmptyParts)) {
        QStringList words = part.simplified().split(u' ', Qt::SkipEmptyParts);
        if (words.isEmpty())
            continue;
        QString dir = QStringLiteral("ASC");
        // A direction word is split off only when other words precede it, so a field named just
        // "DESC" stays a name.
        if (words.size() > 1) {
            const QString last = words.last().toUpper();
            if (last == u"ASC" || last == u"DESC") {
                dir = last;
                words.removeLast();
            }
        }
        QString name = words.join(u' ');
        // Brackets around a name are removed before matching.
        if (name.startsWith(u'[') && name.endsWith(u']'))
            name = name.mid(1, name.size() - 2);
        int at = -1;
        for (int i = pos; i < items.size() && at < 0; ++i)
            if (items[i].FieldName.compare(name, Qt::CaseInsensitive) == 0)
                at = i;
        if (at < 0)
            continue; // not listed, or named twice
        items[at].Direction = dir;
        // Example: fields [Code, Name, Qty] with "Name DESC, [Code]" give [Name DESC, Code ASC,
        // Qty]. Name moves to 0, and Code, then found at 1 where pos stands, stays in place.
        items.move(at, pos++);
    }
    return items;
}

QString SortTextOfItems(const QVector<TSortItem>& items)
{
    QString text;
    for (const TSortItem& i : items)
        if (!i.Direction.isEmpty())
            text += u',' + i.FieldName + u' ' + i.Direction;
    // mid(1) drops the leading comma; a list with no directions gives "".
    return text.mid(1);
}

QString NextSortDirection(const QString& direction)
{
    if (direction == u"ASC")
        return QStringLiteral("DESC");
    if (direction == u"DESC")
        return QString();
    // Any value other than the two words counts as none and turns to ASC.
    return QStringLiteral("ASC");
}

QString SortDirectionCaption(const QString& direction)
{
    if (direction == u"ASC")
        return QStringLiteral("升序");
    if (direction == u"DESC")
        return QStringLiteral("降序");
    return QString();
}

// ---------------------------------------------------------------- filtering

namespace {
// Typed text is looked for as it stands: the wildcards of the filter syntax (% _ * ?) and the
// escape character itself are escaped, a quote is doubled.
QString LikeCondition(const QString& fieldName, const QString& keyword)
{
    QString kw;
    kw.reserve(keyword.size() + 8);
    bool escaped = false;
    for (const QChar c : keyword) {
        // Each wildcard and '!' gets a '!' in front, and the escape clause is added only then.
        // "50%" yields "Code like '%50!%%' escape '!'", and "O'Neil" gets its quote doubled.
        if (c == u'!' || c == u'%' || c == u'_' || c == u'*' || c == u'?') {
            kw += u'!';
            escaped = true;
        }
        kw += c;
        if (c == u'\'')
            kw += c;
    }
    return fieldName + QStringLiteral(" like '%") + kw + QStringLiteral("%'") + (escaped ? QStringLiteral(" escape '!'") : QString());
}
} // namespace

QString KeywordFilterText(const TDataSet* ds, const QString& keyword)
{
    if (!ds || keyword.isEmpty())
        return QString();
    QString text;
    // Conditions are joined with " or ", and mid(4) drops the first one; a set without string
    // fields gives "".
    for (const TField* f : ds->Fields())
        if (IsDataField(f) && IsTextField(f))
            text += QStringLiteral(" or ") + LikeCondition(f->FieldName(), keyword);
    return text.mid(4);
}

void KeywordFilter(TDataSet* ds, const QString& keyword)
{
    if (!ds)
        return;
    const QString text = KeywordFilterText(ds, keyword);
    ds->SetFilterText(text);
    // An empty keyword clears the filter text and turns filtering off.
    ds->SetFiltered(!text.isEmpty());
}

QString FieldFilterText(const TField* field, const QString& keyword)
{
    return !field || keyword.isEmpty() ? QString() : LikeCondition(field->FieldName(), keyword);
}

void FieldFilter(TDataSet* ds, const TField* field, const QString& keyword)
{
    if (!ds)
        return;
    ds->SetFilterText(FieldFilterText(field, keyword));
    ds->SetFiltered(true);
}

// A closed set, or a filter text made only of spaces, counts as unfiltered.
bool GridFiltered(const TDataSet* ds) { return ds && ds->Active() && !ds->FilterText().trimmed().isEmpty(); }

void ClearGridFilter(TDataSet* ds)
{
    if (!ds)
        return;
    ds->SetFilterText(QString());
    // A set that narrows through its record filter (the master lists) keeps narrowing.
    ds->SetFiltered(bool(ds->OnFilterRecord));
}

QList<TField*> FilterableFields(const TDataSet* ds)
{
    QList<TField*> out;
    if (ds)
        for (TField* f : ds->Fields())
            if (f->Visible && IsDataField(f) && IsTextField(f))
                out.append(f);
    return out;
}

// ---------------------------------------------------------------- checks

bool CheckGridData(bool hasSource, const TDataSet* ds)
{
    // Checked in order: source, set, then open. The first failure shows its message; a missing
    // source or set is shown as an error, a closed set only as information.
    if (!hasSource) {
        Prompter().Error(QStringLiteral("系统错误: 没有为DBGrid指定DataSource对象,请与作者联系!"));
        return false;
    }
    if (!ds) {
        Prompter().Error(QStringLiteral("系统错误: 没有为DBGrid.DataSource指定DataSet对象,请与作者联系!"));
        return false;
    }
    if (!ds->Active()) {
        Prompter().Info(QStringLiteral("系统提示: 请先打开数据再操作!"));
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- batch update

bool CheckBatchUpdate(const TDataSet* ds, const TBatchProc& proc)
{
    if (!ds) {
        Prompter().Info(QStringLiteral("没有指定数据集DataSet, 操作被取消."));
        return false;
    }
    if (!proc) {
        Prompter().Info(QStringLiteral("没有指定更新过程BatchProc, 操作被取消."));
        return false;
    }
    return true;
}

bool CanBatchUpdate(const TField* field)
{
    // Hidden, read-only, calculated and blob fields are never offered.
    return field && field->Visible && !field->ReadOnly && !field->Calculated && field->Kind() != TFieldKind::Blob;
}

QVariant FieldValueOfText(const TField* field, const QString& text)
{
    const QString t = text.trimmed();
    // Text-like kinds keep the typed text untrimmed, even when it is empty, and blobs take its
    // UTF-8 bytes. Every other kind is trimmed, and a blank becomes a null value.
    switch (field->Kind()) {
    case TFieldKind::String:
    case TFieldKind::WideString:
    case TFieldKind::Memo:
    case TFieldKind::Variant:
        return text;
    case TFieldKind::Blob:
        return text.toUtf8();
    default:
        break;
    }
    if (t.isEmpty())
        return QVariant();
    switch (field->Kind()) {
    case TFieldKind::Integer: {
        bool ok = false;
        const int n = t.toInt(&ok);
        if (!ok)
            throw EqdError(QStringLiteral("\"%1\" 不是有效的整数.").arg(t));
        return n;
    }
    case TFieldKind::Float:
    case TFieldKind::Currency: {
        double v = 0;
        if (!ParseDouble(t, v))
            throw EqdError(QStringLiteral("\"%1\" 不是有效的数字.").arg(t));
        return v;
    }
    case TFieldKind::Date:
    case TFieldKind::DateTime: {
        const QDateTime dt = VariantToDateTime(t);
        if (!dt.isValid())
            throw EqdError(QStringLiteral("\"%1\" 不是有效的日期.").arg(t));
        return field->Kind() == TFieldKind::Date ? QVariant(dt.date()) : QVariant(dt);
    }
    case TFieldKind::Boolean: {
        // Matched after lowering the case, so "TRUE" and "Yes" work as well.
        const QString s = t.toLower();
        if (s == u"true" || s == u"1" || s == u"是" || s == u"yes")
            return true;
        if (s == u"false" || s == u"0" || s == u"否" || s == u"no")
            return false;
        throw EqdError(QStringLiteral("\"%1\" 不是有效的逻辑值(是/否).").arg(t));
    }
    default:
        // Kinds not handled here keep the untrimmed text.
        return text;
    }
}

int BatchUpdate(TDataSet* ds, QList<int> rows, TField* field, const QString& value, const TBatchProc& proc)
{
    if (!CheckBatchUpdate(ds, proc) || !field || rows.isEmpty())
        return 0;
    const QVariant v = FieldValueOfText(field, value); // a bad value stops before any row changes
    // Rows are sorted and duplicates dropped, so [5, 2, 5] changes rows 2 and 5 once each.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());

    // All rows or none: the writes of BatchProc share one transaction, and when a row fails
    // the rows changed before it get their old values back on the screen as well.
    std::optional<TTransaction> transaction;
    // Without a connected database no transaction is opened, and proc's writes are not grouped.
    if (HasDatabase() && Database().Connected())
        transaction.emplace();
    // Controls stay disabled for the whole run; restore re-enables them on both the normal and the
    // error path.
    ds->DisableControls();
    const TBookmark keep = ds->GetBookmark();
    QList<QPair<TBookmark, QVariant>> changedRows;
    int changed = 0;
    auto restore = [&] {
        if (ds->State() == TDataSetState::Edit || ds->State() == TDataSetState::Insert)
            ds->Cancel();
        if (ds->BookmarkValid(keep))
            ds->GotoBookmark(keep);
        ds->EnableControls();
    };
    try {
        // Bookmarks first: a posted row may move when the set is sorted by the changed field.
        QList<TBookmark> marks;
        for (int r : rows) {
            // Positions outside the record count are skipped silently.
            if (r < 0 || r >= ds->RecordCount())
                continue;
            ds->SetRecNo(r);
            marks.append(ds->GetBookmark());
        }
        for (TBookmark b : marks) {
            if (!ds->BookmarkValid(b))
                continue; // filtered away by an earlier change
            ds->GotoBookmark(b);
            // The old value is saved before the edit so that a failure can put it back.
            const QVariant old = field->Value();
            ds->Edit();
            field->SetValue(v);
            ds->Post();
            // The row is recorded before proc runs, so a throwing proc still has that row's value
            // reverted.
            changedRows.append({b, old});
            ++changed;
            proc(*ds);
        }
        // Committed only after every row has passed; an exception skips the commit.
        if (transaction)
            transaction->Commit();
    } catch (...) {
        if (ds->State() == TDataSetState::Edit || ds->State() == TDataSetState::Insert)
            ds->Cancel();
        // Old values are written back newest first, skipping rows whose bookmark is no longer
        // valid. Then the cursor and controls are restored and the exception is rethrown.
        for (auto it = changedRows.crbegin(); it != changedRows.crend(); ++it) {
            if (!ds->BookmarkValid(it->first))
                continue;
            ds->GotoBookmark(it->first);
            ds->Edit();
            field->SetValue(it->second);
            ds->Post();
        }
        restore();
        throw;
    }
    restore();
    // changed counts the posted rows, which can be fewer than requested when positions were out of
    // range or rows were filtered away.
    return changed;
}
