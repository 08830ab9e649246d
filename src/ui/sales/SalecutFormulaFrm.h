#pragma once
// "提成方案": the commission schemes. The list with 新建, 修改 (or a double click), 删除 and
// 关闭; the editor below it with the name, the formula, its note, "测试" and 确定 / 取消.
#include "sales/SalemancutBill.h"
#include "ui/core/Forms.h"

class QGroupBox;
class QPushButton;
class TqdDBGrid;
class TqdEdit;
class TqdMemo;

class TSalecutFormulaFrm : public TAInfoDlgFrm {
    Q_OBJECT
public:
    explicit TSalecutFormulaFrm(QWidget* parent = nullptr);
    ~TSalecutFormulaFrm() override;

    // The editor on an empty scheme, or on the current one.
    void NewScheme();
    void EditScheme();
    // "删除" after the question; false when refused or not confirmed.
    bool DeleteScheme();
    // "确定": saves the editor's scheme; false (the editor keeps the input) on a refusal.
    bool SaveScheme();
    void CancelEdit();
    // "测试": works the formula out with every total at 1.
    bool TestScheme();

    TSalecutFormulaList* List() const { return m_list; }
    TqdDBGrid* Grid() const { return m_grid; }
    QGroupBox* Editor() const { return m_editor; }
    TqdEdit* NameEdit() const { return m_name; }
    TqdMemo* ExpressionEdit() const { return m_expression; }
    TqdEdit* NotexEdit() const { return m_notex; }

private:
    void SetEditing(bool on);
    TSalecutFormulaList* m_list;
    TqdDBGrid* m_grid;
    QGroupBox* m_editor;
    TqdEdit* m_name;
    TqdMemo* m_expression;
    TqdEdit* m_notex;
    QPushButton* m_new;
    QPushButton* m_edit;
    QPushButton* m_delete;
    int m_editingId = 0;
};
