#pragma once
// The dialogs of the grid menu: 排序, 列选择, 过滤, 修改 (批量更新) and the export wizard 导出....
// Each can be driven without exec(): build it, change its controls, click its buttons.
#include "core/Forms.h"
#include "reports/GridExport.h"
#include "reports/GridServices.h"
#include "ui/reports/QdDBGrid.h"

class QButtonGroup;
class QLabel;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QTreeWidget;
class TqdComboBox;
class TqdEdit;

// "排序": the data fields with their directions; 确定(&Y) sets the data set's sort.
class TGridSortFrm : public TADlgFrm {
    Q_OBJECT
public:
    TGridSortFrm(TDataSet* ds, QWidget* parent = nullptr);
    QVector<TSortItem> Items() const;
    QString SortText() const { return SortTextOfItems(Items()); }
    QTreeWidget* List() const { return m_list; }
    QPushButton* UpButton() const { return m_up; }
    QPushButton* DownButton() const { return m_down; }
    // A double click on a row: 升序 -> 降序 -> none -> 升序.
    void ToggleRow(int row);
    void SelectRow(int row);
    void MoveUp();
    void MoveDown();

protected:
    bool OnOk() override;

private:
    void MoveRow(int from, int to);
    void UpdateButtons();
    TDataSet* m_ds;
    QTreeWidget* m_list;
    QPushButton* m_up;
    QPushButton* m_down;
};

// "列选择": every column's title with √ for the visible ones; a click toggles the mark.
class TGridColumnsFrm : public TADlgFrm {
    Q_OBJECT
public:
    TGridColumnsFrm(const RColItems& items, QWidget* parent = nullptr);
    RColItems Items() const;
    QTreeWidget* List() const { return m_list; }
    void ToggleRow(int row);
    void SelectRow(int row);
    void MoveUp();
    void MoveDown();

private:
    void MoveRow(int from, int to);
    QTreeWidget* m_list;
    QPushButton* m_up;
    QPushButton* m_down;
};

// "过滤": step 1 chooses a text field, step 2 takes the keyword.
class TGridFilterFrm : public TADlgFrm {
    Q_OBJECT
public:
    TGridFilterFrm(TDataSet* ds, QWidget* parent = nullptr);
    QListWidget* Fields() const { return m_fields; }
    TqdEdit* Keyword() const { return m_keyword; }
    int Step() const; // 0 or 1

protected:
    bool OnOk() override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    TDataSet* m_ds;
    QList<TField*> m_fieldList;
    QStackedWidget* m_pages;
    QListWidget* m_fields;
    TqdEdit* m_keyword;
};

// "修改" with the group "批量更新": one field of every selected row takes one value.
class TBatchUpdateFrm : public TADlgFrm {
    Q_OBJECT
public:
    explicit TBatchUpdateFrm(TqdDBGrid* grid);
    TqdComboBox* Item() const { return m_item; }
    TqdEdit* Value() const { return m_value; }
    int Changed() const { return m_changed; }

protected:
    bool OnOk() override;

private:
    TqdDBGrid* m_grid;
    QList<TField*> m_fields;
    TqdComboBox* m_item;
    TqdEdit* m_value;
    int m_changed = 0;
};

// "导出...": page 选择数据列, page 输出; 确定 checks, writes the file and offers to open it.
class TGridExportFrm : public TADlgFrm {
    Q_OBJECT
public:
    TGridExportFrm(TDataSet* ds, QWidget* parent = nullptr);
    int Page() const;
    QListWidget* Available() const { return m_avail; }
    QListWidget* Chosen() const { return m_chosen; }
    QPushButton* PrevButton() const { return m_prev; }
    TqdEdit* FileEdit() const { return m_file; }
    // " >" and "< " (also double clicks), 上移 and 下移 on the chosen list.
    void ChooseCurrent();
    void UnchooseCurrent();
    void MoveChosen(int delta);
    void SetFormat(TExportFormat format);
    TExportFormat Format() const;
    void Browse();
    void GoBack();

protected:
    bool OnOk() override;

private:
    void ShowPage(int page);
    TDataSet* m_ds;
    QStackedWidget* m_pages;
    QListWidget* m_avail;
    QListWidget* m_chosen;
    QButtonGroup* m_formats;
    TqdEdit* m_file;
    QPushButton* m_prev;
};
