#pragma once
// The goods picker "选择一个货品": every goods item, an optional category tree and stock panel.
// Bill windows keep one picker and resolve their keyword box through it.
#include "masterdata/MasterRecords.h"
#include "ui/core/Forms.h"

#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QMenu;
class QPushButton;
class QTreeView;
class TCodeTreeModel;
class TStockByHouse;
class TWareList;
class TWarecataTree;
class TqdDBGrid;
class TqdEdit;

class TWarePickerFrm : public TaFrm {
    Q_OBJECT
public:
    // forBill: opened by a bill window (placed at the bottom of the screen when shown).
    // With an owner the picker belongs to it and closing only hides it; without one it is
    // freed when closed.
    explicit TWarePickerFrm(QWidget* owner = nullptr, bool forBill = false);
    ~TWarePickerFrm() override;

    TWareList& List();
    // Narrows the list by the keyword (shown in the search box) and makes the first goods
    // item whose code or barcode equals it current; an empty keyword removes the narrowing.
    // Returns the number of exact matches (see TWareList::ResolveKeyword).
    int ResolveKeyword(const QString& keyword);
    // Rows now in the (narrowed) list.
    int RowCount() const;
    // The current row; Id 0 when the list is empty.
    RWare CurrentWare() const;
    // Shows the picker (at the bottom of the screen for a bill window) with the current row.
    void ShowPicker();

    // "选入", Enter or double click hands the current row over; the picker closes when the
    // callback returns true.
    std::function<bool(const RWare&)> OnPicked;

    // ---- what the window is made of (bill windows and tests reach in here)
    bool ForBill() const { return m_forBill; }
    TqdEdit* SearchEdit() const { return m_search; }
    TqdDBGrid* Grid() const { return m_grid; }
    QPushButton* PickButton() const { return m_pick; }   // 选入
    QPushButton* OtherButton() const { return m_other; } // 其它 ▼
    QMenu* OtherMenu() const { return m_otherMenu; }
    QCheckBox* ShowTreeBox() const { return m_showTree; }
    QCheckBox* ShowStockBox() const { return m_showStock; }
    TWarecataTree* CataTree() const { return m_tree; }
    QTreeView* CataView() const { return m_treeView; }
    QWidget* StockPanel() const { return m_stockPanel; }
    TqdDBGrid* StockGrid() const { return m_stockGrid; }
    TStockByHouse* Stock() const { return m_stock; }
    // 0 最低进价, 1 最高进价, 2 最后进价, 3 平均进价.
    QLabel* PriceLabel(int i) const { return m_priceLabels[i]; }

    // The search box's change: rows in which any text column contains the text.
    void SearchChanged(const QString& text);
    // Hands the current row to OnPicked and closes when it accepts; false otherwise.
    bool PickCurrent();
    // "显示货品类别" and "显示库存信息": show or hide the tree / stock panel and remember the
    // choice (settings 3 and 4). A hidden tree narrows nothing.
    void SetTreeShown(bool on);
    void SetStockShown(bool on);
    // The "其它 ▼" menu: 库存信息, 修改货品资料, 新增货品.
    void ShowWareStock();
    void EditWare();
    void AddWare();
    // The stock panel for the current row (when visible); force reads it again even when the
    // row did not change.
    void RefreshStock(bool force = false);

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void CataSelected();
    void RowChanged();
    void UpdateCount();
    void FocusSearch();
    void SizeStockColumns();
    void SizeWareColumns();

    bool m_forBill;
    TWareList* m_list;
    TWarecataTree* m_tree;
    TCodeTreeModel* m_treeModel;
    QTreeView* m_treeView;
    TqdDBGrid* m_grid;
    TqdEdit* m_search;
    QPushButton* m_pick;
    QPushButton* m_other;
    QMenu* m_otherMenu;
    QCheckBox* m_showTree;
    QCheckBox* m_showStock;
    QWidget* m_stockPanel;
    TStockByHouse* m_stock;
    TqdDBGrid* m_stockGrid;
    QLabel* m_priceLabels[4];
    QLabel* m_count;
    int m_stockWareId = -1; // the goods item the stock panel shows
};
