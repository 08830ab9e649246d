#pragma once
// "选择": the generic picker over any list object (suppliers, clients, employees, goods,
// warehouses, accounts, ...). The record drop-downs and record edit boxes open it through
// their "..." button; the list object's pick callback decides whether the picker closes.
#include "core/Forms.h"

#include <QVariant>
#include <QVariantMap>
#include <functional>

class QLabel;
class QPushButton;
class TInfoList;
class TqdDBGrid;
class TqdEdit;

class TPickerFrm : public TADlgFrm {
    Q_OBJECT
public:
    // The list is not owned; a closed one is opened with all its rows. Its grid saves its
    // layout under the list's picker grid number.
    explicit TPickerFrm(TInfoList* list, QWidget* parent = nullptr);
    ~TPickerFrm() override;

    TInfoList* List() const { return m_list; }
    TqdDBGrid* Grid() const { return m_grid; }
    TqdEdit* SearchEdit() const { return m_search; }
    QPushButton* AddButton() const { return m_add; }
    QPushButton* MenuButton() const { return m_menu; }

    // Makes the row with this Id the current one; false (current row unchanged) when absent.
    bool LocateId(int id);
    // "新增" / the menu's "增加" and "修改": the list's add and edit (a missing right ends quietly).
    void AddRow();
    void EditRow();
    // The search box's change: the list's narrowing (lists without a quick filter ignore it).
    void SearchChanged(const QString& text);

protected:
    // Hands the current row to the list's pick callback; closes when it accepts.
    bool OnOk() override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void UpdateCount();

    TInfoList* m_list;
    TqdDBGrid* m_grid;
    TqdEdit* m_search;
    QPushButton* m_add;
    QPushButton* m_menu;
    QLabel* m_count;
};

// How a picker is run: modally by default; tests put a driver here. True when it closed
// with a row taken.
std::function<bool(TPickerFrm& picker)>& PickerRunner();

// Runs a picker over list with the row of locateId current (null or absent: the first row).
// pick receives the chosen row by column name; its answer closes the picker. The list's own
// OnPickRow is replaced for the run. True when a row was taken.
bool RunPicker(TInfoList& list, const QVariant& locateId, const std::function<bool(const QVariantMap&)>& pick,
               QWidget* parent = nullptr);
