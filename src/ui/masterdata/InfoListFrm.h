#pragma once
// The list window of the small dictionaries (warehouses, currencies, sizes, cash and bank
// accounts, finance items, employees): a thin window over one list object, which carries the
// rights, the editors, the deletes and the print.
#include "core/Forms.h"

#include <memory>

class QAction;
class QHBoxLayout;
class QLabel;
class QToolBar;
class TInfoList;
class TqdDBGrid;
class TqdEdit;

class TInfoListFrm : public TaFrm {
    Q_OBJECT
public:
    // Takes the list object; the window opens all its rows and frees it when closed. Richer
    // list windows pass their own name (the help topic).
    explicit TInfoListFrm(std::unique_ptr<TInfoList> list, QWidget* parent = nullptr,
                          const QString& name = QStringLiteral("InfoListFrm"));
    ~TInfoListFrm() override;

    TInfoList* List() const { return m_list.get(); }
    TqdDBGrid* Grid() const { return m_grid; }
    TqdEdit* SearchEdit() const { return m_search; }
    QLabel* StatusLabel() const { return m_status; }
    QLabel* CountLabel() const { return m_count; }
    QToolBar* ToolBar() const { return m_toolbar; }
    QSize sizeHint() const override;

    // The toolbar commands (each ends quietly when the list refuses, e.g. a missing right).
    void AddRow();
    void EditRow();
    void DeleteRow();
    void RefreshRows();
    void SortRows();
    void PrintRows();
    // The search box's change: narrows the list and tells the status line.
    virtual void SearchChanged(const QString& text);

protected:
    // Puts a panel (e.g. a tree that narrows the rows) to the left of the grid.
    void AddLeftPanel(QWidget* panel);
    // The row of the search label and box (richer windows add a field choice).
    QHBoxLayout* SearchRow() const { return m_searchRow; }
    void UpdateCount();

private:
    QAction* AddTool(const QString& text, void (TInfoListFrm::*run)());

    std::unique_ptr<TInfoList> m_list;
    QToolBar* m_toolbar;
    TqdDBGrid* m_grid;
    TqdEdit* m_search;
    QLabel* m_status;
    QLabel* m_count;
    QHBoxLayout* m_center;
    QHBoxLayout* m_searchRow;
};

// Opens a list window on a fresh list object of this kind.
template <class TList>
TInfoListFrm* OpenInfoList()
{
    auto* f = new TInfoListFrm(std::make_unique<TList>());
    f->ShowWindow();
    return f;
}
