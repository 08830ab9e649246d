/*
 * Keeps the sales commission schemes: a read-only grid lists them, and a 方案 group below edits one
 * at a time. SetEditing switches between browsing, where only the grid and 新建, 修改, 删除 work, and
 * editing, where only the group works. m_editingId is 0 for a new scheme and the record id
 * otherwise. 确定 checks the name and the expression, saves and returns to browsing; 取消 drops the
 * edit unsaved.
 */
#include "ui/sales/SalecutFormulaFrm.h"

#include "data/Prompter.h"
#include "ui/core/ErrorDisplay.h"
#include "ui/core/QdControls.h"
#include "ui/reports/QdDBGrid.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TSalecutFormulaFrm::TSalecutFormulaFrm(QWidget* parent) : TAInfoDlgFrm(QStringLiteral("SalecutFormulaFrm"), parent), m_list(new TSalecutFormulaList(this))
{
    setWindowTitle(QStringLiteral("提成方案"));
    auto* listRow = new QHBoxLayout;
    m_grid = new TqdDBGrid(this);
    m_grid->setObjectName(QStringLiteral("SchemeGrid"));
    m_grid->SetReadOnly(true);
    // Display widths are set before the grid gets the data set.
    m_list->NameFld->DisplayWidth = 16;
    m_list->ExpressionFld->DisplayWidth = 40;
    m_list->NotexFld->DisplayWidth = 24;
    m_list->OpenAll();
    m_grid->SetDataSet(m_list->DataSet());
    m_grid->SetLayoutId(310);
    m_grid->setMinimumSize(640, 180);
    listRow->addWidget(m_grid, 1);
    auto* buttons = new QVBoxLayout;
    m_new = new QPushButton(QStringLiteral("新建"), this);
    m_edit = new QPushButton(QStringLiteral("修改"), this);
    m_delete = new QPushButton(QStringLiteral("删除"), this);
    for (QPushButton* b : {m_new, m_edit, m_delete})
        buttons->addWidget(b);
    buttons->addStretch(1);
    listRow->addLayout(buttons);
    Body()->addLayout(listRow, 1);

    m_editor = new QGroupBox(QStringLiteral("方案"), this);
    auto* form = new QGridLayout(m_editor);
    m_name = new TqdEdit(m_editor);
    m_name->setObjectName(QStringLiteral("NameEdit"));
    m_name->setMaxLength(50);
    m_expression = new TqdMemo(m_editor);
    m_expression->setObjectName(QStringLiteral("ExpressionEdit"));
    // Four text lines plus 12 pixels: with a 16 pixel line spacing, 4 × 16 + 12 = 76 pixels.
    m_expression->setFixedHeight(m_expression->fontMetrics().lineSpacing() * 4 + 12);
    m_notex = new TqdEdit(m_editor);
    m_notex->setObjectName(QStringLiteral("NotexEdit"));
    m_notex->setMaxLength(255);
    const QList<QPair<QString, QWidget*>> rows{
        {QStringLiteral("方案名称"), m_name}, {QStringLiteral("表达式"), m_expression}, {QStringLiteral("公式说明"), m_notex}};
    for (int i = 0; i < rows.size(); ++i) {
        auto* l = new QLabel(rows[i].first, m_editor);
        l->setBuddy(rows[i].second);
        form->addWidget(l, i, 0, Qt::AlignRight | Qt::AlignTop);
        form->addWidget(rows[i].second, i, 1);
    }
    auto* hints = new QLabel(QStringLiteral("可以引用的项目有:总销售额,总销售量和销售单数\n"
                                            "表达式支持+-*/()及iif函数等, 例如: iif(总销售额>10000, 总销售额*0.05, 总销售额*0.03)"),
                             m_editor);
    hints->setObjectName(QStringLiteral("HintLabel"));
    // The hint sits under the expression, in column 1 of row 3, after the three labelled rows.
    form->addWidget(hints, 3, 1);
    auto* editorButtons = new QHBoxLayout;
    auto* test = new QPushButton(QStringLiteral("测试"), m_editor);
    auto* ok = new QPushButton(QStringLiteral("确定"), m_editor);
    auto* cancel = new QPushButton(QStringLiteral("取消"), m_editor);
    editorButtons->addStretch(1);
    for (QPushButton* b : {test, ok, cancel})
        editorButtons->addWidget(b);
    form->addLayout(editorButtons, 4, 1);
    Body()->addWidget(m_editor);

    connect(m_new, &QPushButton::clicked, this, [this] { NewScheme(); });
    connect(m_edit, &QPushButton::clicked, this, [this] { EditScheme(); });
    connect(m_grid, &QAbstractItemView::doubleClicked, this, [this] { EditScheme(); });
    connect(m_delete, &QPushButton::clicked, this, [this] { RunGuarded([this] { DeleteScheme(); }); });
    connect(test, &QPushButton::clicked, this, [this] { TestScheme(); });
    connect(ok, &QPushButton::clicked, this, [this] { RunGuarded([this] { SaveScheme(); }); });
    connect(cancel, &QPushButton::clicked, this, [this] { CancelEdit(); });
    // The window opens in browsing mode with the editor disabled.
    SetEditing(false);
}

TSalecutFormulaFrm::~TSalecutFormulaFrm() { m_grid->SetDataSet(nullptr); }

void TSalecutFormulaFrm::SetEditing(bool on)
{
    // The grid is disabled while editing, so the current record cannot change under the editor.
    m_editor->setEnabled(on);
    for (QPushButton* b : {m_new, m_edit, m_delete})
        b->setEnabled(!on);
    m_grid->setEnabled(!on);
}

void TSalecutFormulaFrm::NewScheme()
{
    // Id 0 marks the scheme as new for SaveScheme.
    m_editingId = 0;
    m_name->clear();
    m_expression->setPlainText(QString());
    m_notex->clear();
    SetEditing(true);
    m_name->setFocus();
}

void TSalecutFormulaFrm::EditScheme()
{
    const RSalecutFormula f = m_list->AsData();
    // An id of 0 or less means there is no current record, so nothing happens.
    if (f.Id <= 0)
        return;
    m_editingId = f.Id;
    m_name->setText(f.Name);
    m_expression->setPlainText(f.Expression);
    m_notex->setText(f.Notex);
    SetEditing(true);
    m_expression->setFocus();
}

bool TSalecutFormulaFrm::DeleteScheme()
{
    const RSalecutFormula f = m_list->AsData();
    if (f.Id <= 0)
        return false;
    // Returns false when there is no record, when the operator cancels, or when DeleteFormula
    // refuses; its message is then shown as a warning.
    if (!Prompter().OkCancel(QStringLiteral("\r\n确定要删除该公式吗?\t")))
        return false;
    QString message;
    if (!m_list->DeleteFormula(f.Id, message)) {
        Prompter().Warning(QStringLiteral("\r\n%1").arg(message));
        return false;
    }
    return true;
}

bool TSalecutFormulaFrm::SaveScheme()
{
    // The name and the expression are trimmed, and the note is kept as typed; m_editingId decides
    // between a new scheme and an update.
    RSalecutFormula f{m_editingId, m_name->text().trimmed(), m_expression->toPlainText().trimmed(), m_notex->text()};
    if (f.Name.isEmpty()) {
        Prompter().Info(QStringLiteral("\r\n必须填写以下项目: 方案名称"));
        m_name->setFocus();
        return false;
    }
    if (f.Expression.isEmpty()) {
        Prompter().Info(QStringLiteral("\r\n必须填写以下项目: 表达式"));
        m_expression->setFocus();
        return false;
    }
    // On failure the editor stays open with the typed values.
    if (!m_list->SaveFormula(f)) {
        Prompter().Error(QStringLiteral("\r\n对不起,保存操作失败,该方案可能已被其他用户删除."));
        return false;
    }
    // Once saved, the grid's cursor moves to the record with f's Id.
    m_list->DataSet()->Locate(QStringLiteral("Id"), f.Id);
    SetEditing(false);
    return true;
}

void TSalecutFormulaFrm::CancelEdit() { SetEditing(false); }

bool TSalecutFormulaFrm::TestScheme()
{
    double v = 0;
    QString message;
    // The three inputs are all 1 and v is discarded: only success or the error message matters.
    if (!EvalCommissionExpr(m_expression->toPlainText(), {1, 1, 1}, v, message)) {
        Prompter().Warning(QStringLiteral("\r\n%1").arg(message));
        return false;
    }
    Prompter().Info(QStringLiteral("\r\n表达式计算成功, 可以保存"));
    return true;
}
