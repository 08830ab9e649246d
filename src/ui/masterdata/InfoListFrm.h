#pragma once
// The list window of the small dictionaries (warehouses, currencies, sizes, cash and bank
// accounts, finance items) and the base of the rich ones (goods, suppliers, clients,
// employees): a thin window over one list object, which carries the rights, the editors, the
// deletes and the print.
#include "core/Forms.h"
#include "masterdata/Importer.h"

#include <memory>
#include <optional>

class QAction;
class QHBoxLayout;
class QLabel;
class QToolBar;
class TInfoList;
class TqdComboBox;
class TqdDBGrid;
class TqdEdit;

// A field the rich list windows' "搜索" offers: its caption and the column searched.
struct TSearchField {
    QString Caption;
    QString FieldName;
};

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
    // "搜索" of the rich windows; nullptr where the search box narrows by the quick filter.
    TqdComboBox* SearchFieldBox() const { return m_fieldBox; }
    QSize sizeHint() const override;

    // The toolbar commands (each ends quietly when the list refuses, e.g. a missing right).
    void AddRow();
    void EditRow();
    void DeleteRow();
    void RefreshRows();
    void SortRows();
    void PrintRows();
    // "导入" (the rich windows): requires the list's right, runs the import wizard and reads
    // the rows again when something was imported.
    void ImportRows();
    // "导出": the grid's export.
    void ExportRows();
    // The search box's change: narrows the list (in the chosen field where the window offers
    // "搜索", doing nothing while none is chosen) and tells the status line.
    virtual void SearchChanged(const QString& text);

protected:
    // "搜索" [field] "值为" [text]: the search looks in the chosen field only. remembered holds
    // the choice of this kind of window while the program runs (-1: none yet).
    void AddFieldSearch(const QList<TSearchField>& fields, int* remembered);
    // "导入" and "导出" after "删除", importing this kind of master data.
    void AddImportExport(TImportKind kind);
    // Puts a panel (e.g. a tree that narrows the rows) to the left of the grid.
    void AddLeftPanel(QWidget* panel);
    // The row of the search label and box (richer windows add a field choice).
    QHBoxLayout* SearchRow() const { return m_searchRow; }
    void UpdateCount();

private:
    QAction* AddTool(const QString& text, void (TInfoListFrm::*run)());

    std::unique_ptr<TInfoList> m_list;
    QToolBar* m_toolbar;
    TqdComboBox* m_fieldBox = nullptr;
    int* m_rememberedField = nullptr;
    std::optional<TImportKind> m_importKind;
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
