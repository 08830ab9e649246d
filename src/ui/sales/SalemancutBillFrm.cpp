/*
 * Runs the commission bill window on top of the common bill frame: the constructor builds the
 * header, a hidden picker panel of the salesman's sales bills not yet in a commission bill, and
 * the footer boxes, then wires the buttons and checks. The frame calls ShowBill or ShowNewBill to
 * fill the boxes and BuildBill, CheckInputs, LineErrors and StoreBill to save. Taking a sale from
 * the picker or deleting a line calls SumLines, which refills the amount, quantity and count
 * boxes. Calculate then turns those boxes into the commission with the chosen scheme. Every path
 * that fills a number box itself ends in KeepNumbers, so a later refused entry falls back to that
 * text.
 */
#include "ui/sales/SalemancutBillFrm.h"

#include "data/Errors.h"
#include "data/Prompter.h"
#include "sales/SaleQueries.h"
#include "ui/bills/BillChoice.h"
#include "ui/bills/FnBillFinderFrm.h"
#include "ui/bills/BillGrid.h"
#include "ui/core/ErrorDisplay.h"
#include "ui/core/Mall.h"
#include "ui/core/QdControls.h"
#include "ui/reports/QdDBGrid.h"
#include "ui/reports/ReportPrint.h"
#include "ui/sales/SalecutFormulaFrm.h"

#include <QAction>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// "查找": the commission bills of a period; the window's own file registers it, so it is linked.
const TBillFinderRegistration kSalemancutFinder(SalemancutKind, [](QWidget* owner) {
    return MakeFnBillFinder<TSalemancutSet>({QStringLiteral("SalemancutFinderFrm"), QStringLiteral("销售提成查找"), QStringLiteral("提成日期"), 311},
                                            owner);
});

// A right-aligned caption for a box in the header and footer grids.
QLabel* FieldLabel(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

// A right-aligned number box with a fixed minimum width; the object name lets the box be found by
// name.
TqdEdit* NumberBox(const QString& name, QWidget* parent)
{
    auto* e = new TqdEdit(parent);
    e->setObjectName(name);
    e->setAlignment(Qt::AlignRight);
    e->setMinimumWidth(110);
    return e;
}
} // namespace

TSalemancutBillFrm::TSalemancutBillFrm(QWidget* parent)
    : TBillFrm({QStringLiteral("SalemancutBillFrm"), QStringLiteral("销售提成"), SalemancutKind, 66, 309}, parent),
      m_lineSet(new TSalemancutdlSet(this)), m_sales(new TSaleGathering(this))
{
    // The keeper holds the loaded bill that ShowBill, BuildBill and StoreBill read and write.
    SetKeeper(&m_keeper);
    // No goods here: the lines are sales bills taken from the picker.
    KeywordEdit()->hide();
    // Also hides every label whose buddy is the hidden keyword box, so no caption is left beside
    // an empty space.
    for (QLabel* l : findChildren<QLabel*>())
        if (l->buddy() == KeywordEdit())
            l->hide();
    // Hiding the action alone can leave a tool button that shows it, so any tool button bound to
    // the action is hidden too.
    ActAddLine->setVisible(false);
    for (QToolButton* b : findChildren<QToolButton*>())
        if (b->defaultAction() == ActAddLine)
            b->hide();
    ActDeleteLine->setText(QStringLiteral("删除明细"));

    // Header: 日期, 业务员, 选择单据 / 提成方案 ..., 币种, 汇率.
    QGridLayout* head = HeaderGrid();
    m_date = new TqdDateTimePicker(this);
    m_date->setObjectName(QStringLiteral("DateEdit"));
    m_saleman = new TBillChoice(TChoiceKind::Employee, true, this);
    m_saleman->setObjectName(QStringLiteral("SalemanBox"));
    m_formula = new TBillChoice(TChoiceKind::Formula, false, this);
    m_formula->setObjectName(QStringLiteral("FormulaBox"));
    m_schemes = new QToolButton(this);
    m_schemes->setText(QStringLiteral("..."));
    m_schemes->setToolTip(QStringLiteral("提成方案"));
    m_bizhong = new TBillChoice(TChoiceKind::Bizhong, false, this);
    m_bizhong->setObjectName(QStringLiteral("BizhongBox"));
    m_rate = NumberBox(QStringLiteral("RateEdit"), this);
    m_rate->setReadOnly(true);
    m_pick = new QPushButton(QStringLiteral("选择单据"), this);
    m_pick->setObjectName(QStringLiteral("PickButton"));
    auto* salemanLabel = FieldLabel(QStringLiteral("业务员"), this);
    auto* formulaLabel = FieldLabel(QStringLiteral("提成方案"), this);
    auto* formulaRow = new QWidget(this);
    auto* formulaLayout = new QHBoxLayout(formulaRow);
    formulaLayout->setContentsMargins(0, 0, 0, 0);
    formulaLayout->addWidget(m_formula, 1);
    formulaLayout->addWidget(m_schemes);
    head->addWidget(FieldLabel(QStringLiteral("提成日期"), this), 0, 0);
    head->addWidget(m_date, 0, 1);
    head->addWidget(salemanLabel, 0, 2);
    head->addWidget(m_saleman, 0, 3);
    head->addWidget(m_pick, 0, 5, Qt::AlignLeft);
    head->addWidget(formulaLabel, 1, 0);
    head->addWidget(formulaRow, 1, 1);
    head->addWidget(FieldLabel(QStringLiteral("币种"), this), 1, 2);
    head->addWidget(m_bizhong, 1, 3);
    head->addWidget(FieldLabel(QStringLiteral("汇率"), this), 1, 4);
    head->addWidget(m_rate, 1, 5);
    head->setColumnStretch(1, 2);
    head->setColumnStretch(3, 2);
    head->setColumnStretch(5, 1);

    // The picker panel under the header, hidden until "选择单据".
    m_panel = new QFrame(this);
    m_panel->setObjectName(QStringLiteral("PickerPanel"));
    m_panel->setFrameShape(QFrame::StyledPanel);
    auto* panelLayout = new QVBoxLayout(m_panel);
    panelLayout->setContentsMargins(6, 4, 6, 4);
    auto* panelRow = new QHBoxLayout;
    auto* panelTitle = new QLabel(QStringLiteral("未提成的销货单"), m_panel);
    QFont bold = panelTitle->font();
    bold.setBold(true);
    panelTitle->setFont(bold);
    m_keywordBox = new TqdEdit(m_panel);
    m_keywordBox->setObjectName(QStringLiteral("PickerKeyword"));
    m_keywordBox->TabOnEnter = false;
    m_keywordBox->setPlaceholderText(QStringLiteral("单号、客户、类型或备注"));
    auto* keywordLabel = new QLabel(QStringLiteral("关键字"), m_panel);
    keywordLabel->setBuddy(m_keywordBox);
    auto* take = new QPushButton(QStringLiteral("选入"), m_panel);
    take->setObjectName(QStringLiteral("TakeButton"));
    auto* closePanel = new QPushButton(QStringLiteral("关闭"), m_panel);
    panelRow->addWidget(panelTitle);
    panelRow->addSpacing(20);
    panelRow->addWidget(keywordLabel);
    panelRow->addWidget(m_keywordBox, 1);
    panelRow->addWidget(take);
    panelRow->addWidget(closePanel);
    panelLayout->addLayout(panelRow);
    m_salesGrid = new TqdDBGrid(m_panel);
    m_salesGrid->setObjectName(QStringLiteral("PickerGrid"));
    m_salesGrid->SetReadOnly(true);
    // These picker columns are hidden; the money columns below share one thousands-separated,
    // two-decimal format.
    for (TField* f : {m_sales->HouseNameFld, m_sales->SettledFundFld, m_sales->DiscountFundFld})
        f->Visible = false;
    m_sales->CodeFld->DisplayWidth = 16;
    m_sales->PartnerNameFld->DisplayWidth = 18;
    m_sales->ManNameFld->DisplayWidth = 8;
    m_sales->TypeNameFld->DisplayWidth = 6;
    m_sales->NoteFld->DisplayWidth = 16;
    m_sales->BizhongNameFld->DisplayWidth = 6;
    for (TField* f : {m_sales->ShldFundFld, m_sales->XianJieFundFld, m_sales->BalanceFundFld})
        f->DisplayFormat = QStringLiteral(",0.00");
    m_sales->XianJieFundFld->DisplayWidth = 10;
    m_sales->ShldFundFld->DisplayWidth = 10;
    m_sales->BalanceFundFld->DisplayWidth = 10;
    m_sales->BizDateFld->DisplayWidth = 10;
    m_salesGrid->SetDataSet(m_sales->DataSet());
    m_salesGrid->SetLayoutId(249);
    m_salesGrid->setMinimumHeight(150);
    m_salesGrid->AddMenuItemTop(QStringLiteral("调出单据"), [this] {
        RunGuarded([this] {
            // On an empty picker there is no current row, so there is no bill id to open.
            if (m_sales->DataSet()->RecordCount() > 0)
                Mall().OpenSaleBill(this, m_sales->BillIdFld->AsInteger());
        });
    });
    panelLayout->addWidget(m_salesGrid, 1);
    head->addWidget(m_panel, 2, 0, 1, 6);
    m_panel->hide();

    // Footer: the three totals, the commission with "计提", the note.
    QGridLayout* foot = FooterGrid();
    m_fundt = NumberBox(QStringLiteral("FundtEdit"), this);
    m_qtyt = NumberBox(QStringLiteral("QtytEdit"), this);
    m_billt = NumberBox(QStringLiteral("BilltEdit"), this);
    m_cutfund = NumberBox(QStringLiteral("CutfundEdit"), this);
    m_calc = new QPushButton(QStringLiteral("计提"), this);
    m_calc->setObjectName(QStringLiteral("CalcButton"));
    m_note = new TqdEdit(this);
    m_note->setObjectName(QStringLiteral("NoteEdit"));
    m_note->setMaxLength(255);
    auto* cutRow = new QWidget(this);
    auto* cutLayout = new QHBoxLayout(cutRow);
    cutLayout->setContentsMargins(0, 0, 0, 0);
    cutLayout->addWidget(m_cutfund, 1);
    cutLayout->addWidget(m_calc);
    foot->addWidget(FieldLabel(QStringLiteral("总销售额"), this), 0, 0);
    foot->addWidget(m_fundt, 0, 1);
    foot->addWidget(FieldLabel(QStringLiteral("总销售量"), this), 0, 2);
    foot->addWidget(m_qtyt, 0, 3);
    foot->addWidget(FieldLabel(QStringLiteral("销售单数"), this), 0, 4);
    foot->addWidget(m_billt, 0, 5);
    foot->addWidget(FieldLabel(QStringLiteral("销售提成"), this), 0, 6);
    foot->addWidget(cutRow, 0, 7);
    foot->addWidget(FieldLabel(QStringLiteral("备注"), this), 1, 0);
    foot->addWidget(m_note, 1, 1, 1, 7);
    for (int c : {1, 3, 5, 7})
        foot->setColumnStretch(c, 1);

    // Column widths of the line grid, in the same units as the picker's widths.
    const QList<QPair<TField*, int>> widths{{m_lineSet->SaleCodeFld, 16}, {m_lineSet->SaleDateFld, 10}, {m_lineSet->SalemanNameFld, 8},
                                            {m_lineSet->BizhongNameFld, 6},  {m_lineSet->QtyFld, 9},       {m_lineSet->ShldFundFld, 12},
                                            {m_lineSet->ShldFund1Fld, 12},   {m_lineSet->RecpFundFld, 12}, {m_lineSet->RecpFund1Fld, 12},
                                            {m_lineSet->dlNoteFld, 20}};
    for (const auto& [f, w] : widths)
        f->DisplayWidth = w;
    // Only the line note stays editable in the grid; the amount and quantity columns are the ones
    // the frame totals.
    SetLines(m_lineSet->DataSet(), {QStringLiteral("dlNote")}, {QStringLiteral("ShldFund"), QStringLiteral("Qty")});
    AddGridMenuTop(QStringLiteral("调出单据"), [this] { RunGuarded([this] { OpenLineSale(); }); });

    // Each choice is filled before it is registered as an input, and any change marks the bill as
    // modified.
    for (TBillChoice* c : {m_saleman, m_formula, m_bizhong}) {
        c->Refill();
        AddInput(c);
        connect(c, &TBillChoice::Changed, this, &TSalemancutBillFrm::Touched);
    }
    for (QWidget* w : std::initializer_list<QWidget*>{m_date, m_rate, m_fundt, m_qtyt, m_billt, m_cutfund, m_note, m_calc, m_schemes, m_pick})
        AddInput(w);
    connect(m_date, &TqdDateTimePicker::Changed, this, &TSalemancutBillFrm::Touched);
    for (TqdEdit* e : {m_fundt, m_qtyt, m_billt, m_cutfund, m_note})
        connect(e, &QLineEdit::textEdited, this, &TSalemancutBillFrm::Touched);
    // Order matters: CheckNumbers walks this list and stops at the first bad box. Only the count
    // box must hold an integer, so "1.5" passes in the others and is refused there.
    m_numbers = {{m_fundt, QStringLiteral("总销售额"), false, QString()},
                 {m_qtyt, QStringLiteral("总销售量"), false, QString()},
                 {m_billt, QStringLiteral("销售单数"), true, QString()},
                 {m_cutfund, QStringLiteral("销售提成"), false, QString()}};
    for (TNumberBox& n : m_numbers) {
        TqdEdit* box = n.Box;
        // The entry is looked up by its box at each call, so the handler never keeps a reference
        // into the list.
        connect(box, &QLineEdit::editingFinished, this, [this, box] {
            for (TNumberBox& k : m_numbers)
                if (k.Box == box)
                    CheckNumber(k);
        });
    }
    connect(m_bizhong, &TBillChoice::Changed, this, [this] { ShowRate(); });
    // An open picker follows the salesman: a new choice reloads its rows at once; a closed picker
    // is left alone.
    connect(m_saleman, &TBillChoice::Changed, this, [this] {
        if (m_panel->isVisible())
            RunGuarded([this] { ShowPicker(); });
    });
    connect(m_calc, &QPushButton::clicked, this, [this] { RunGuarded([this] { Calculate(); }); });
    connect(m_schemes, &QToolButton::clicked, this, [this] { RunGuarded([this] { EditSchemes(); }); });
    connect(m_pick, &QPushButton::clicked, this, [this] { RunGuarded([this] { ShowPicker(); }); });
    connect(take, &QPushButton::clicked, this, [this] { RunGuarded([this] { TakeSale(); }); });
    connect(closePanel, &QPushButton::clicked, this, [this] { ClosePicker(); });
    connect(m_salesGrid, &QAbstractItemView::doubleClicked, this, [this] { RunGuarded([this] { TakeSale(); }); });
    connect(m_keywordBox, &QLineEdit::textChanged, this, [this](const QString& t) { FilterPicker(t); });
    // After the frame's own delete of a line: the totals follow.
    connect(ActDeleteLine, &QAction::triggered, this, [this] {
        // Outside New and Edit the boxes show the stored totals and are not recomputed.
        if (Editing())
            SumLines();
    });
    // Keeps a picker row when the trimmed keyword is blank or appears, in any letter case, in the
    // code, customer, type, note or currency name; for example "ab" keeps a row whose code
    // contains "AB".
    m_sales->DataSet()->OnFilterRecord = [this](TDataSet&) {
        const QString k = m_keywordBox->text().trimmed();
        if (k.isEmpty())
            return true;
        for (TField* f : {m_sales->CodeFld, m_sales->PartnerNameFld, m_sales->TypeNameFld, m_sales->NoteFld, m_sales->BizhongNameFld})
            if (f->AsString().contains(k, Qt::CaseInsensitive))
                return true;
        return false;
    };

    // Saving is refused until both a salesman and a scheme are chosen.
    AddRequired(salemanLabel, m_saleman, [this] { return m_saleman->HasChoice(); });
    AddRequired(formulaLabel, m_formula, [this] { return m_formula->HasChoice(); });
    resize(1000, 660);
}

// Detaches the picker grid from its dataset before the window's children are destroyed.
TSalemancutBillFrm::~TSalemancutBillFrm() { m_salesGrid->SetDataSet(nullptr); }

void TSalemancutBillFrm::ShowRate()
{
    const TPickItem item = m_bizhong->Selected();
    // An empty rate when no currency is chosen (Id 0); otherwise the chosen item's "Rate" value.
    m_rate->setText(item.Id > 0 ? QString::number(item.Values.value(QStringLiteral("Rate")).toDouble()) : QString());
}

void TSalemancutBillFrm::ShowBill()
{
    const RSalemancut& b = m_keeper.Current;
    // A stored bill shows its own date; a bill with no Id shows today.
    if (b.Id > 0)
        m_date->SetAsDate(b.BizDate);
    else
        m_date->SetToday();
    // Both lists are refilled before selection, so the bill's salesman and scheme can be found
    // even if they were added after the window opened.
    m_saleman->Refill();
    m_formula->Refill();
    m_saleman->SelectById(b.SalemanId);
    m_formula->SelectById(b.FormulaId);
    m_fundt->setText(QString::number(b.Fundt, 'f', 2));
    m_qtyt->setText(QString::number(b.Qtyt));
    m_billt->setText(QString::number(b.Billt));
    m_cutfund->setText(QString::number(b.Cutfund, 'f', 2));
    m_note->setText(b.Notex);
    m_lineSet->SetAsDatas(b.Lines);
    // Records the loaded texts as the good values, and hides a picker left open from the previous
    // bill.
    KeepNumbers();
    ClosePicker();
}

void TSalemancutBillFrm::ShowNewBill(bool copy)
{
    // The source bill is copied first, because Current is the bill being copied from.
    const RSalemancut from = m_keeper.Current;
    // The new bill's date comes from the database server's clock, not from the local machine.
    m_date->SetAsDate(Database().ServerNow().date());
    m_saleman->Refill();
    m_formula->Refill();
    m_saleman->SelectById(copy ? from.SalemanId : 0);
    m_formula->SelectById(copy ? from.FormulaId : 0);
    // A copy takes the salesman and the scheme; its sales bills belong to the original.
    for (TqdEdit* e : {m_fundt, m_cutfund})
        e->setText(QStringLiteral("0.00"));
    m_qtyt->setText(QStringLiteral("0"));
    m_billt->setText(QStringLiteral("0"));
    m_note->setText(copy ? from.Notex : QString());
    m_lineSet->SetAsDatas({});
    KeepNumbers();
    ClosePicker();
}

void TSalemancutBillFrm::BuildBill()
{
    // In Edit mode the bill starts from the loaded one, so its Id and any fields without a box are
    // kept; a new bill starts empty.
    RSalemancut b = Mode() == TBillMode::Edit ? m_keeper.Current : RSalemancut();
    b.BizDate = m_date->AsDate();
    b.SalemanId = m_saleman->SelectedId();
    b.FormulaId = m_formula->SelectedId();
    b.Fundt = m_fundt->AsDouble();
    b.Qtyt = m_qtyt->AsDouble();
    b.Billt = m_billt->AsInteger();
    // Only the commission is rounded to money; the other totals go in as typed.
    b.Cutfund = RoundMoney(m_cutfund->AsDouble());
    b.Notex = m_note->text();
    b.Lines = m_lineSet->AsDatas();
    m_built = b;
}

QString TSalemancutBillFrm::LineErrors()
{
    // The same sales bill twice; every ordered pair is named, as the other bills do.
    QString text;
    const RSalemancutdls lines = m_lineSet->AsDatas();
    for (int i = 0; i < lines.size(); ++i)
        for (int j = 0; j < lines.size(); ++j)
            if (i != j && lines[i].SaleId == lines[j].SaleId)
                text += QStringLiteral("\r\n明细第 %1 行与第 %2 行的记录重复").arg(i + 1).arg(j + 1);
    return text;
}

bool TSalemancutBillFrm::StoreBill(QString& message)
{
    RSalemancut b = m_built;
    // On a refusal the message comes back to the frame and Current is not touched.
    if (!TSalemancutBill::Save(b, message))
        return false;
    // The saved bill is read back so Current holds what was stored; if that read fails, the built
    // bill is kept instead.
    if (!TSalemancutBill::Load(b))
        b = m_built;
    m_keeper.Current = b;
    return true;
}

void TSalemancutBillFrm::PrintBill()
{
    // The header row is read again by Id, so printing uses the stored bill, not the boxes; it goes
    // with the current lines under report 96.
    TSalemancutSet row;
    row.Where()->BillIdFld->SetValue(m_keeper.Current.Id);
    row.OpenWhere();
    PrintSetsHook()({row.DataSet(), m_lineSet->DataSet()}, 96);
}

void TSalemancutBillFrm::SumLines()
{
    // A blank bill serves only to carry the lines into the shared sum. The commission box is not
    // recomputed, so "计提" must be pressed again.
    RSalemancut b;
    b.Lines = m_lineSet->AsDatas();
    TSalemancutBill::SumLines(b);
    m_fundt->setText(QString::number(b.Fundt, 'f', 2));
    m_qtyt->setText(QString::number(b.Qtyt));
    m_billt->setText(QString::number(b.Billt));
    KeepNumbers();
}

void TSalemancutBillFrm::KeepNumbers()
{
    for (TNumberBox& n : m_numbers)
        n.Good = n.Box->text();
}

bool TSalemancutBillFrm::CheckNumber(TNumberBox& n)
{
    // A blank box counts as valid. Example: Good holds "12.00" and "abc" is typed; the box gets
    // "12.00" back and the warning names 12.00. A blank Good is shown as 0.
    const QString typed = n.Box->text().trimmed();
    bool ok = typed.isEmpty();
    if (!ok) {
        if (n.Integer)
            typed.toInt(&ok);
        else
            typed.toDouble(&ok);
    }
    if (ok) {
        // The untrimmed text is kept as the fallback.
        n.Good = n.Box->text();
        return true;
    }
    n.Box->setText(n.Good);
    Prompter().Warning(QStringLiteral("\r\n“%1”不是有效的%2, %3保持原来的值 %4.\t")
                           .arg(typed, n.Integer ? QStringLiteral("整数") : QStringLiteral("数字"), n.Caption,
                                n.Good.trimmed().isEmpty() ? QStringLiteral("0") : n.Good.trimmed()));
    // Focus and selection return to the refused box so the operator can retype at once.
    n.Box->setFocus();
    n.Box->selectAll();
    return false;
}

bool TSalemancutBillFrm::CheckNumbers()
{
    for (TNumberBox& n : m_numbers)
        if (!CheckNumber(n))
            return false;
    return true;
}

void TSalemancutBillFrm::ShowPicker()
{
    // No picking on a closed or checked bill.
    if (Mode() == TBillMode::Closed || Mode() == TBillMode::Checked)
        return;
    if (!m_saleman->HasChoice()) {
        Prompter().Info(QStringLiteral("\r\n请先选择业务员.\t"));
        m_saleman->setFocus();
        return;
    }
    // Asks only for this salesman's sales bills that are not yet in a commission bill.
    TSaleCondition* c = m_sales->Condition();
    c->Clear();
    c->ManIdFld->SetValue(m_saleman->SelectedId());
    c->SalemancutIfFld->SetValue(false);
    // The filter is off while the rows reload and on again afterwards, so the keyword already in
    // the box narrows the fresh rows.
    m_sales->DataSet()->SetFiltered(false);
    m_sales->OpenWhere();
    m_sales->DataSet()->SetFiltered(true);
    m_panel->show();
    m_keywordBox->setFocus();
}

void TSalemancutBillFrm::ClosePicker()
{
    m_panel->hide();
}

void TSalemancutBillFrm::FilterPicker(const QString&)
{
    // Before the picker has been opened there are no rows to filter.
    if (!m_sales->DataSet()->Active())
        return;
    // Re-applies OnFilterRecord with the new keyword.
    m_sales->DataSet()->SetFiltered(false);
    m_sales->DataSet()->SetFiltered(true);
    // Moves to the first row that passes, so "选入" acts on a visible row.
    m_sales->DataSet()->First();
}

void TSalemancutBillFrm::TakeSale()
{
    if (Mode() == TBillMode::Closed || Mode() == TBillMode::Checked || m_sales->DataSet()->RecordCount() == 0)
        return;
    RSalemancutdl line;
    // The sale is read again by its id; if it is gone, no line is added.
    if (!TSalemancutBill::LineOfSale(m_sales->BillIdFld->AsInteger(), line)) {
        Prompter().Info(QStringLiteral("\r\n该销货单已经被删除.\t"));
        return;
    }
    // Any open cell edit in the line grid is posted before the line set changes.
    Grid()->PostEditor();
    const int row = m_lineSet->AddLine(line);
    // A non-negative row from AddLine opens that row's note for editing and skips the totals; only
    // a negative result marks the bill and sums the lines.
    if (row >= 0) {
        Grid()->EditCell(row, QStringLiteral("dlNote"));
        return;
    }
    Touched();
    SumLines();
}

bool TSalemancutBillFrm::Calculate()
{
    // The checks run in order: a scheme is chosen, it still exists, and every number box is valid.
    // A scheme that is gone also refreshes the list.
    if (!m_formula->HasChoice()) {
        Prompter().Info(QStringLiteral("\r\n请先选择提成方案.\t"));
        return false;
    }
    RSalecutFormula f;
    if (!TSalecutFormulaSet::FindFormula(m_formula->SelectedId(), f)) {
        Prompter().Info(QStringLiteral("\r\n找不到所选的提成方案, 它可能已被删除.\t"));
        m_formula->Refill();
        return false;
    }
    if (!CheckNumbers())
        return false;
    RSalemancut b;
    b.Fundt = m_fundt->AsDouble();
    b.Qtyt = m_qtyt->AsDouble();
    b.Billt = m_billt->AsInteger();
    // The current commission, or 0 when blank, goes in by reference; EvalCommission writes the
    // result into it.
    double cut = m_cutfund->text().trimmed().isEmpty() ? 0 : m_cutfund->AsDouble();
    QString message;
    if (!TSalemancutBill::EvalCommission(f, b, cut, message)) {
        Prompter().Warning(QStringLiteral("\r\n提成方案“%1”的表达式不能计算:\r\n%2\r\n\r\n销售提成保持不变.").arg(f.Name, message));
        return false;
    }
    // Shown with two decimals and then kept as the good value, so a later bad entry falls back to
    // it.
    m_cutfund->setText(QString::number(cut, 'f', 2));
    KeepNumbers();
    Touched();
    return true;
}

void TSalemancutBillFrm::EditSchemes()
{
    // Modal; the scheme list is refilled afterwards so added, renamed or deleted schemes show in
    // the box.
    TSalecutFormulaFrm schemes(this);
    schemes.exec();
    m_formula->Refill();
}

void TSalemancutBillFrm::OpenLineSale()
{
    if (m_lineSet->DataSet()->RecordCount() == 0)
        return;
    // Opens the sales bill of the current line; a line without a positive sale id opens nothing.
    if (const int id = m_lineSet->SaleIdFld->AsInteger(); id > 0)
        Mall().OpenSaleBill(this, id);
}

bool OpenSalemancutBillFrm(QWidget* owner, int billId)
{
    // The window is created with the owner as its parent; the result is OpenBill's for the given
    // id.
    auto* frm = new TSalemancutBillFrm(owner);
    return frm->OpenBill(billId);
}
