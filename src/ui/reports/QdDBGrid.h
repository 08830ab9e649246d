#pragma once
// The program's list grid. Every list, report and bill window shows its rows in a TqdDBGrid
// bound to a data set; the grid adds what all of them share: columns from the set's visible
// fields with one- or two-level titles ("收入|数量" shows 收入 over 数量), a footer row of sums,
// click-to-sort markers, the keyword filter, a layout saved per grid number, the grid menu
// (排序, 筛选…, 清除筛选, 批量修改…, 列选择, 保存表格样式, 导出到Excel文档, 导出到Html网页文件) and the sort, column, filter,
// batch update and export dialogs.
//
// A list window typically does:
//   grid->SetDataSet(set->DataSet());
//   grid->SetLayoutId(103);                 // loads the saved layout of grid number 103
//   grid->SetFooterSum("StockQty");         // footer sums after the layout is loaded
//   grid->AddMenuItemTop("打印", [this] { Print(); });
//   grid->OnRowStyle = [](int row, TqdDBGrid::TRowStyle& s) { ... s.Text = Qt::red; };
#include "data/DataSetModel.h"
#include "reports/GridExport.h"
#include "reports/GridServices.h"

#include <QColor>
#include <QPointer>
#include <QTableView>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QMenu;
class QScrollBar;
class TqdDBGrid;
class TqdGridFooter;

enum class TFooterKind { None, Sum, Text };

// One column of the grid, for one field of the bound set. Pointers stay valid until the
// columns are rebuilt (another set bound, the set's fields changed, a layout loaded).
class TqdColumn {
public:
    TqdDBGrid* Grid() const { return m_grid; }
    const QString& FieldName() const { return m_fieldName; }
    // The field shown; nullptr when the set no longer has it.
    TField* Field() const;
    // Position in display order (hidden columns count).
    int Index() const;
    void SetIndex(int position);
    // The model column (stable while the columns are not rebuilt).
    int LogicalIndex() const { return m_logical; }

    // Title text; "上|下" gives a two-level title, adjacent columns with the same upper part share it.
    const QString& Title() const { return m_title; }
    void SetTitle(const QString& title);
    bool Visible() const { return m_visible; }
    void SetVisible(bool on);
    int Width() const { return m_width; } // pixels, also while hidden
    void SetWidth(int pixels);
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool on);
    // Calculated fields have no title button: clicking their title does not sort.
    bool TitleButton() const;
    TSortMarker SortMarker() const { return m_marker; }

    TFooterKind FooterKind() const { return m_footer; }
    void SetFooterSum();
    void SetFooterText(const QString& text);
    void ClearFooter();
    // The sum over all rows (footer sums), 0 for other footers.
    double FooterValue() const { return m_footerValue; }
    // The footer cell's text.
    QString FooterDisplay() const;

private:
    friend class TqdDBGrid;
    TqdColumn(TqdDBGrid* grid, int logical, const QString& fieldName) : m_grid(grid), m_logical(logical), m_fieldName(fieldName) {}
    TqdDBGrid* m_grid;
    int m_logical;
    QString m_fieldName;
    QString m_title;
    bool m_visible = true;
    int m_width = 64;
    bool m_readOnly = false;
    TSortMarker m_marker = TSortMarker::None;
    TFooterKind m_footer = TFooterKind::None;
    QString m_footerText;
    double m_footerValue = 0;
};

// A column as the column choice dialog lists it.
struct RColItem {
    int Index = 0; // display position in the grid
    QString Caption;
    bool Visible = true;
};
using RColItems = QVector<RColItem>;

class TqdDBGrid : public QTableView {
    Q_OBJECT
public:
    explicit TqdDBGrid(QWidget* parent = nullptr);
    ~TqdDBGrid() override;
    using QTableView::edit;

    // ---- binding
    // Binds a set (nullptr unbinds): the grid makes its own model (its data source) over it
    // and builds the columns from the visible fields, then applies the saved layout when a
    // grid number is set. The grid follows the set's cursor and moves it when the operator
    // moves in the grid.
    void SetDataSet(TDataSet* ds);
    TDataSet* DataSet() const;
    TDataSetModel* DataModel() const { return m_model; }

    // ---- layouts (table syscols)
    // The grid number; setting it loads the saved layout when a set is bound.
    int LayoutId() const { return m_layoutId; }
    void SetLayoutId(int gridId);
    // Used for saving when LayoutId is 0.
    int Tag = 0;
    // Rebuilds the columns from the set, then applies the layout stored under gridId. A
    // malformed stored text is applied up to the bad line and otherwise ignored.
    void LoadLayout(int gridId);
    void LoadLayout() { LoadLayout(m_layoutId > 0 ? m_layoutId : Tag); }
    // Columns from the set's visible fields: field order, titles from the display labels,
    // widths from the display widths; footers and read-only marks are kept by field name.
    void RebuildColumns();
    QVector<TGridColumnState> ColumnStates() const; // display order
    QString LayoutText() const { return GridLayoutText(ColumnStates()); }
    bool ApplyLayoutText(const QString& text);
    // "保存表格样式" (right 10006).
    void SaveLayout();

    // ---- columns
    int ColumnCount() const { return int(m_columns.size()); }
    TqdColumn* Column(int position) const;         // display order
    TqdColumn* ColumnOfLogical(int logical) const; // model column
    TqdColumn* FindColumn(const QString& fieldName) const;
    TqdColumn* CurrentColumn() const;
    // Moves the current cell to a column (by field), keeping the row.
    void SetCurrentColumn(const QString& fieldName);
    // Footer shortcuts by field name; unknown names are ignored.
    void SetFooterSum(const QString& fieldName);
    void SetFooterText(const QString& fieldName, const QString& text);
    void SetColumnReadOnly(const QString& fieldName, bool on = true);
    // Footer sums are recomputed on every change while active (switch off while filling).
    void SetFootersActive(bool on);
    bool FootersActive() const { return m_footersActive; }
    double FooterSum(const QString& fieldName) const;
    void RecalcFooters();
    // 2 when a visible title has an upper part, else 1.
    int TitleLevels() const;
    int RowHeight() const;

    // ---- sorting and filtering
    // A click on a column title: cycles its marker and sorts the set by all marked columns.
    void TitleClick(TqdColumn* column);
    QString MarkerSortText() const;
    // Marked columns and a column's place among them (1-based, 0 when unmarked).
    int SortCount() const { return int(m_sortOrder.size()); }
    int SortRank(const QString& fieldName) const;
    // Sets the markers from the set's current sort text.
    void SyncSortMarkers();
    void KeywordFilter(const QString& keyword);
    // The data checks with their messages; false when the action must do nothing.
    bool CheckData() const;

    // ---- the services behind the menu and the actions (each checks its right and data)
    void SortDialog();        // 排序
    void ColumnDialog();      // 列选择, right 10008
    void FilterDialog();      // 过滤 (menu item 筛选…)
    void ClearFilter();       // 清除筛选: the filter text goes, the rows come back
    void BatchUpdateDialog(); // 修改 / 批量更新
    void ExportDialog();      // 导出..., right 10004
    void ExportToExcel();     // 导出到Excel文档, right 10004: a save dialog, the .xlsx, then it opens
    void ExportToHtml();      // 导出到Html网页文件, right 10004
    // The column choice's list and its result (visibility by display position).
    RColItems ColumnItems() const;
    void ApplyColumnItems(const RColItems& items);
    // The fields the batch update offers: of the columns, visible and modifiable ones.
    QList<TField*> BatchFields() const;
    // The visible columns in display order with their titles (what the quick exports write).
    QVector<TExportColumn> VisibleExportColumns() const;
    // Where 导出到Excel文档 wrote its last file.
    QString LastExcelFile() const { return m_lastExcel; }

    // ---- modes and selection
    void SetReadOnly(bool on);
    bool IsReadOnly() const { return m_readOnly; }
    // Selected rows in data set order.
    QList<int> SelectedRows() const;
    // The value of a field in a row (for the painting hooks).
    QVariant ValueAt(int row, const QString& fieldName) const;

    // Called after each row the batch update changed (writes it to the database). Without
    // it the batch update refuses to run.
    TBatchProc BatchProc;

    // Painting hooks. A cell colour overrides the row's background.
    struct TRowStyle {
        QColor Text;
        QColor Background;
        bool Bold = false;
    };
    std::function<void(int row, TRowStyle& style)> OnRowStyle;
    std::function<QColor(int row, const TqdColumn& column)> OnCellColor;
    // The window's own key handler, called after the grid handled the key.
    std::function<void(QKeyEvent* e)> OnKeyDown;

    // ---- the grid menu
    QMenu* PopupMenuQd() const { return m_menu; }
    QAction* ActionSort = nullptr;            // 排序
    QAction* ActionFilter = nullptr;          // 筛选…
    QAction* ActionClearFilter = nullptr;     // 清除筛选 (enabled while a filter is on)
    QAction* ActionBatchUpdate = nullptr;     // 批量修改… (shown only with a BatchProc)
    QAction* ActionColVisible = nullptr;      // 列选择
    QAction* ActionTableStyleSave = nullptr;  // 保存表格样式
    QAction* ActionExport = nullptr;          // 导出
    QAction* ActionExport2Excel = nullptr;    // 导出到Excel文档
    QAction* ActionExport2Html = nullptr;     // 导出到Html网页文件
    // Adds a window's item before all others (the item added last comes first) or at the
    // end. "-" adds a separator. Items added with a mark can be removed again by that mark
    // (windows that swap the grid's set remove the items of the previous set).
    QAction* AddMenuItemTop(const QString& text, std::function<void()> run, const QString& mark = QString());
    QAction* AddMenuItemBottom(const QString& text, std::function<void()> run, const QString& mark = QString());
    void AddMenuActionTop(QAction* action, const QString& mark = QString());
    void AddMenuActionBottom(QAction* action, const QString& mark = QString());
    void RemoveMenuItems(const QString& mark);
    void RemoveMenuItem(QAction* action);
    // Grids whose rows must all stay in view (the bill's lines) take the filter items out.
    void SetFilterOffered(bool on);
    // Brings the menu items' enabled and shown states up to date (done before every popup).
    void UpdateMenu();
    // Pops the menu up at the lower-left corner of control (the windows' "功能 ▼" buttons).
    void PopupButtonClick(QWidget* control);

Q_SIGNALS:
    // A footer sum changed (windows copy totals from it).
    void FooterChanged();
    void ColumnsRebuilt();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void updateGeometries() override;
    void changeEvent(QEvent* e) override;

private:
    friend class TqdColumn;
    void ModelWasReset();
    void ViewCurrentChanged(const QModelIndex& current);
    void DataSetCurrentChanged(int row);
    void SyncCurrentFromDataSet();
    // Builds the columns anew; keep: states by field name to carry over.
    void BuildColumns(bool keepLayout);
    void PushHeaderState();
    void ColumnChanged();
    bool HasFooter() const;
    int FooterHeight() const;
    int DefaultWidth(const TField* f) const;
    QAction* MakeItem(const QString& text, std::function<void()> run, const QString& mark);
    QStringList ModelFieldNames() const;
    void ApplySort();

    QPointer<TDataSet> m_ds;
    TDataSetModel* m_model = nullptr;
    std::vector<std::unique_ptr<TqdColumn>> m_columns; // by logical index
    QStringList m_sortOrder;                           // marked fields in marking order
    int m_layoutId = 0;
    bool m_readOnly = true;
    bool m_filterHidden = false;
    bool m_footersActive = true;
    bool m_syncing = false;
    bool m_pushing = false;
    bool m_inGeometry = false;
    QString m_lastExcel;
    QMenu* m_menu;
    TqdGridFooter* m_footer = nullptr;
    QList<QMetaObject::Connection> m_dsConnections;
};

// Seams to the desktop, replaced in tests.
// A save dialog; filter as "描述|*.a;*.b". Empty when cancelled.
extern std::function<QString(QWidget* parent, const QString& filter, const QString& defaultExt, const QString& current)> GridAskSaveFileName;
// Opens a file with the desktop's associated program; false when there is none or it failed.
extern std::function<bool(const QString& path)> GridOpenFile;
// The folder the first save dialog of 导出到Excel文档 starts in (later ones start where the
// operator saved last).
extern std::function<QString()> GridExcelFolder;
// The program's own file-dialog filter ("a(*.x;*.y)|*.x;*.y") in Qt's form ("a (*.x *.y)").
QString QtFileFilter(const QString& filter);
