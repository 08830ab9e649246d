#pragma once
// What every list grid offers beyond showing rows, kept free of windows so that it can be
// used and tested on its own: saved column layouts (table syscols, one row per grid number),
// the sort text of the title markers, the keyword and field filters, the sort dialog's list,
// the batch update and the data checks with their messages. The grid widget
// (ui/reports/qdDBGrid.h) and its dialogs call these.
#include "data/DataSet.h"

#include <QList>
#include <QString>
#include <QVector>
#include <functional>

// ---------------------------------------------------------------- column layouts

// One grid column as a layout stores it.
struct TGridColumnState {
    QString FieldName;
    bool Visible = true;
    int Width = 0; // pixels
};

// The layout text: one line per column in display order, "Code=True80", CR LF after each.
QString GridLayoutText(const QVector<TGridColumnState>& columns);

// Applies a layout text to columns given in display order. First every column named by a
// line takes the line's visibility ("True" in the value) and width (the value without
// "True"/"False", any case, as an integer); then, walking the lines from last to first, each
// column named by a line moves to that line's position (the last position when the line lies
// beyond the columns). Lines naming no column are ignored; columns without a line keep their
// state. A malformed width stops the applying at once: what was applied before it stays and
// false is returned. Whoever stored that text is at fault, not the operator, so this never
// ends the program.
bool ApplyGridLayout(QVector<TGridColumnState>& columns, const QString& text);

// The stored layout text of a grid number; empty when there is none.
QString LoadGridLayout(int gridId);
// Stores the text under the grid number (update when a row exists, else insert).
void StoreGridLayout(int gridId, const QString& text);
// "保存表格样式": needs right 10006 (refusal ends the action), stores, then "列样式保存成功.".
void SaveGridLayout(int gridId, const QVector<TGridColumnState>& columns);

// ---------------------------------------------------------------- sorting

// The marker of a column title; a click cycles None -> Down -> Up -> None. Down sorts
// ascending, Up descending.
enum class TSortMarker { None, Down, Up };
TSortMarker NextSortMarker(TSortMarker m);

struct TSortMark {
    QString FieldName;
    TSortMarker Marker = TSortMarker::None;
};

// The client-side sort text of the marked columns in marking order: each contributes its
// field name followed by " DESC , " when marked Up, otherwise ", "; the last two characters
// are cut off ("Code DESC , Name"). Columns marked None are skipped; no marks give "".
QString SortTextOfMarks(const QVector<TSortMark>& marks);

// The sort dialog's list: every data field except blob and memo fields, with its direction.
struct TSortItem {
    QString FieldName;
    QString Label;
    QString Direction; // "ASC", "DESC" or empty
};
// The list for the current sort text: named fields get the named direction (ascending when
// none is given) and move up to the order in which the text names them; names of fields not
// in the list are ignored.
QVector<TSortItem> SortItemsOf(const TDataSet* ds, const QString& sortText);
// "," + name + " " + direction for every item with a direction, in list order, first comma
// removed: "Name ASC,Code DESC".
QString SortTextOfItems(const QVector<TSortItem>& items);
// A double click: ASC -> DESC -> none -> ASC.
QString NextSortDirection(const QString& direction);
// "升序", "降序" or "".
QString SortDirectionCaption(const QString& direction);

// ---------------------------------------------------------------- filtering

// "Name like '%kw%' or Code like '%kw%'" over every data field of string or wide-string
// type (visible or not); "" for an empty keyword. The keyword is matched literally: a quote
// is doubled, and when it holds a wildcard (% _ * ?) or '!' these are escaped with '!' and
// the condition ends with " escape '!'".
QString KeywordFilterText(const TDataSet* ds, const QString& keyword);
// Sets that text as the data set's filter; filtering is on exactly when the text is not empty.
void KeywordFilter(TDataSet* ds, const QString& keyword);
// The filter dialog: "Name like '%kw%'" ("" for an empty keyword) set as the filter, and
// filtering switched on.
QString FieldFilterText(const TField* field, const QString& keyword);
void FieldFilter(TDataSet* ds, const TField* field, const QString& keyword);
// Whether a filter text (keyword filter or filter dialog) narrows the open set.
bool GridFiltered(const TDataSet* ds);
// "清除筛选": removes the filter text; a set with its own record filter keeps that one on.
void ClearGridFilter(TDataSet* ds);
// Fields the filter dialog offers: visible data fields of string or wide-string type.
QList<TField*> FilterableFields(const TDataSet* ds);

// ---------------------------------------------------------------- checks

// Sorting and filtering need an open data set. Shows "系统错误: 没有为DBGrid指定DataSource对象,
// 请与作者联系!" without a data source, "系统错误: 没有为DBGrid.DataSource指定DataSet对象,请与作者
// 联系!" without a data set and "系统提示: 请先打开数据再操作!" when it is closed; false then.
bool CheckGridData(bool hasSource, const TDataSet* ds);

// ---------------------------------------------------------------- batch update

// Called after each row the batch update changed, with that row current and posted; it
// writes the change to the database.
using TBatchProc = std::function<void(TDataSet&)>;

// "没有指定数据集DataSet, 操作被取消." / "没有指定更新过程BatchProc, 操作被取消."; false then.
bool CheckBatchUpdate(const TDataSet* ds, const TBatchProc& proc);
// Whether the batch update offers a field: visible and modifiable.
bool CanBatchUpdate(const TField* field);
// The typed text as a value of the field's kind; an empty text is null. A text that is not
// a number or date where one is needed throws EqdError ("\"x\" 不是有效的数字." and the like).
QVariant FieldValueOfText(const TField* field, const QString& text);
// Edits the rows at the given positions in data set order: the field takes the value, the
// row is posted and proc runs. The current row is restored afterwards (where it still exists).
// Returns the number of rows changed. Refused like CheckBatchUpdate without a set or proc.
// With a connected database the writes of proc share one transaction. An error from proc
// stops the update and is passed on: the transaction rolls back and every row changed so far
// gets its old value back, so neither the database nor the grid keeps half an update.
int BatchUpdate(TDataSet* ds, QList<int> rows, TField* field, const QString& value, const TBatchProc& proc);
