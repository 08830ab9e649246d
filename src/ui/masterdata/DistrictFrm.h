#pragma once
// "区域": the sales districts in edit mode. Names and notes change the selected district at
// once; districts are added, deleted and dragged onto other districts; 确定 renumbers and
// saves the whole tree when anything changed and closes only when that succeeded. The pick
// mode is the district picker (TDistPickerFrm), whose "设置..." opens this window.
#include "core/Forms.h"
#include "masterdata/CodeTree.h"

#include <functional>

class QPushButton;
class QTreeView;
class TqdEdit;

class TDistrictEditFrm : public TADlgFrm {
    Q_OBJECT
public:
    // Loads the districts with the one last selected here pre-selected.
    explicit TDistrictEditFrm(QWidget* parent = nullptr);
    ~TDistrictEditFrm() override;

    TDistTree* Tree() const { return m_tree; }
    TCodeTreeEditor& Editor() { return m_editor; }
    QTreeView* View() const { return m_view; }
    TqdEdit* PathEdit;
    TqdEdit* NameEdit;
    TqdEdit* NoteEdit;
    QPushButton* AddButton;
    QPushButton* DeleteButton;

    // "新增": a new district under the selected one, selected with its name ready to type.
    void AddDistrict();
    // "删除": asks, then removes the selected district with everything below it.
    void DeleteDistrict();

protected:
    bool OnOk() override;
    void done(int r) override;

private:
    void ShowSelected();

    TDistTree* m_tree;
    TCodeTreeEditor m_editor;
    TCodeTreeModel* m_model;
    QTreeView* m_view;
};

// How the district window is run (tests replace the modal run); true when it closed with OK.
std::function<bool(TDistrictEditFrm&)>& DistrictEditRunner();
// Checks right 9 (a refusal ends the action), then runs the district window; true when it
// closed with OK. The client list's "区域设置..." and the district picker's "设置..." call it.
bool EditDistricts(QWidget* owner = nullptr);
