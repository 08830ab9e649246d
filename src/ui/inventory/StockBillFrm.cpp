/*
 * Builds the common header and footer of the stock bill windows and connects them to the bill
 * base. The constructor puts the date, one choice box per warehouse label and the handler in
 * header row 0, and the total and note in the footer. Each control is registered as an input, and
 * edits mark the bill as touched. SetStockLines, which the typed subclass calls from its
 * constructor, binds the line fields and grid; FillWareLine writes through those bound fields. The
 * total box follows the grid footer's Fund sum.
 */
#include "ui/inventory/StockBillFrm.h"

#include "bills/BillCore.h"
#include "data/DataSet.h"
#include "data/Numbers.h"
#include "inventory/CostCalc.h"
#include "masterdata/MasterRecords.h"
#include "ui/bills/BillChoice.h"
#include "ui/bills/BillGrid.h"
#include "ui/core/QdControls.h"
#include "ui/inventory/InventoryUi.h"

#include <QGridLayout>
#include <QHash>
#include <QLabel>

namespace {
QLabel* FieldLabel(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}
} // namespace

TStockBillFrm::TStockBillFrm(const TStockBillInfo& info, QWidget* parent) : TBillFrm(info.Window, parent), m_stock(info)
{
    // Header: 日期, the warehouses, 经手人 on one row.
    QGridLayout* head = HeaderGrid();
    m_date = new TqdDateTimePicker(this);
    m_date->setObjectName(QStringLiteral("DateEdit"));
    head->addWidget(FieldLabel(QStringLiteral("日期"), this), 0, 0);
    head->addWidget(m_date, 0, 1);
    // Columns advance in label/box pairs: with two warehouses the boxes take columns 2–5 and the
    // handler 6–7; with one warehouse, 2–3 and then 4–5.
    int col = 2;
    for (int i = 0; i < info.HouseLabels.size(); ++i) {
        auto* box = new TBillChoice(TChoiceKind::House, false, this);
        // The first box is HouseBox and the second is HouseBox2, because the suffix is i + 1.
        box->setObjectName(i == 0 ? QStringLiteral("HouseBox") : QStringLiteral("HouseBox%1").arg(i + 1));
        QLabel* label = FieldLabel(info.HouseLabels[i], this);
        head->addWidget(label, 0, col);
        head->addWidget(box, 0, col + 1);
        head->setColumnStretch(col + 1, 2);
        col += 2;
        m_houses << box;
        m_houseLabels << label;
    }
    m_handman = new TBillChoice(TChoiceKind::Employee, true, this);
    m_handman->setObjectName(QStringLiteral("HandmanBox"));
    m_handmanLabel = FieldLabel(QStringLiteral("经手人"), this);
    head->addWidget(m_handmanLabel, 0, col);
    head->addWidget(m_handman, 0, col + 1);
    head->setColumnStretch(1, 2);
    head->setColumnStretch(col + 1, 2);

    // Footer: 合计, 备注.
    QGridLayout* foot = FooterGrid();
    m_total = new TqdEdit(this);
    m_total->setObjectName(QStringLiteral("TotalEdit"));
    m_total->setReadOnly(true);
    m_total->setAlignment(Qt::AlignRight);
    m_total->setMinimumWidth(120);
    m_note = new TqdEdit(this);
    m_note->setObjectName(QStringLiteral("NoteEdit"));
    m_note->setMaxLength(50);
    foot->addWidget(FieldLabel(QStringLiteral("合计"), this), 0, 0);
    foot->addWidget(m_total, 0, 1);
    foot->addWidget(FieldLabel(QStringLiteral("备注"), this), 0, 2);
    foot->addWidget(m_note, 0, 3);
    foot->setColumnStretch(1, 1);
    foot->setColumnStretch(3, 4);

    // Each warehouse box and the handler are refilled, registered as inputs and wired so that any
    // change marks the bill as touched.
    QList<TBillChoice*> choices = m_houses;
    choices << m_handman;
    for (TBillChoice* c : choices) {
        c->Refill();
        AddInput(c);
        connect(c, &TBillChoice::Changed, this, &TStockBillFrm::Touched);
    }
    for (QWidget* w : {static_cast<QWidget*>(m_date), static_cast<QWidget*>(m_total), static_cast<QWidget*>(m_note)})
        AddInput(w);
    connect(m_date, &TqdDateTimePicker::Changed, this, &TStockBillFrm::Touched);
    connect(m_note, &QLineEdit::textEdited, this, &TStockBillFrm::Touched);
    // The required items in the order of the header check.
    for (int i = 0; i < m_houses.size(); ++i) {
        TBillChoice* box = m_houses[i];
        // box is captured by value, so each required check tests its own warehouse box.
        AddRequired(m_houseLabels[i], box, [box] { return box->HasChoice(); });
    }
    AddRequired(m_handmanLabel, m_handman, [this] { return m_handman->HasChoice(); });
    resize(1000, 640);
}

void TStockBillFrm::SetStockLines(TDataSet* lines, const TLineWareFields* ware, TField* dlId, TField* note, TField* price)
{
    // The line fields are kept for FillWareLine and CurrentWareId; until this call they are null.
    m_ware = ware;
    m_dlId = dlId;
    m_dlNote = note;
    m_price = price;
    // Columns as wide as their usual contents, so that the whole line shows at 1280 pixels (a
    // saved layout still decides).
    const QHash<QString, int> widths{{QStringLiteral("WareCode"), 10}, {QStringLiteral("WareName"), 14}, {QStringLiteral("WarePartNo"), 10},
                                     {QStringLiteral("WareBrand"), 8},  {QStringLiteral("WarePackage"), 6}, {QStringLiteral("WareUnit"), 4},
                                     {QStringLiteral("Color"), 6},      {QStringLiteral("Size"), 6},        {QStringLiteral("dlNote"), 14}};
    // Listed columns get their fixed width. Any other float column gets 8. All remaining columns
    // keep their current width.
    for (TField* f : lines->Fields()) {
        if (widths.contains(f->FieldName()))
            f->DisplayWidth = widths.value(f->FieldName());
        else if (f->Kind() == TFieldKind::Float)
            f->DisplayWidth = 8;
    }
    SetLines(lines, m_stock.EditableFields, m_stock.FooterSums);
    Grid()->SetFooterText(QStringLiteral("WareCode"), QStringLiteral("合计"));
    // The 合计 caption is set again after every column rebuild, not only once.
    connect(Grid(), &TqdDBGrid::ColumnsRebuilt, this, [this] { Grid()->SetFooterText(QStringLiteral("WareCode"), QStringLiteral("合计")); });
    // Every footer change copies the rounded Fund sum into the total box.
    connect(Grid(), &TqdDBGrid::FooterChanged, this, &TStockBillFrm::SyncTotal);
    // The grid menu starts with 删除该行, then the grid services.
    AddGridMenuTop(QStringLiteral("-"), {});
    Grid()->AddMenuActionTop(ActDeleteLine);
}

int TStockBillFrm::CurrentWareId() const
{
    // Returns 0 when the line fields were never bound, when there is no line set, or when it holds
    // no lines.
    if (!m_ware || !Lines() || Lines()->IsEmpty())
        return 0;
    return m_ware->WareId->AsInteger();
}

void TStockBillFrm::SyncTotal()
{
    if (!Grid()->DataSet())
        return;
    m_total->SetAsDouble(RoundMoney(Grid()->FooterSum(QStringLiteral("Fund"))));
}

void TStockBillFrm::FillWareLine(const RWare& w)
{
    RLineWare lw;
    lw.WareId = w.Id;
    lw.WareCode = w.Code;
    lw.WareName = w.Name;
    lw.WarePartNo = w.PartNo;
    lw.WareBrand = w.Brand;
    lw.WarePackage = w.Package;
    lw.WareUnit = w.Unit;
    lw.WareInPrice = w.InPrice;
    lw.WareOutPrice = w.OutPrice;
    lw.WareCostId = w.CostId;
    m_ware->Write(lw);
    // A new line gets key 0, the same value ShowNewBill gives copied lines, and an empty note.
    m_dlId->SetValue(0);
    m_dlNote->SetValue(QString());
    // What the goods item costs in that warehouse now; the warehouse chosen later does not
    // reprice the line.
    m_price->SetValue(TCostCalc::WareCostPrice(HouseBox(0)->SelectedId(), w.Id));
}

// Only the first box counts; for a transfer this is the issuing warehouse.
bool TStockBillFrm::HouseChosen() const { return HouseBox(0)->HasChoice(); }

void TStockBillFrm::FocusHouse() { HouseBox(0)->Box()->setFocus(); }

QString TStockBillFrm::LineErrors()
{
    QString text;
    // Messages are accumulated, each starting with CR LF, and the base class's line errors are
    // appended last.
    if (ShownStamp().Billman != CurrentOperator().LoginId)
        text += QStringLiteral("\r\n不能改变该单据,因为您不是该单据的编制人.");
    // Only a window with exactly two warehouse boxes compares them. If both hold the same id, for
    // example 3 and 3, the same-warehouse message is added.
    if (m_houses.size() == 2 && m_houses[0]->SelectedId() == m_houses[1]->SelectedId())
        text += QStringLiteral("\r\n调入与调出不能是同一个仓库");
    return text + TBillFrm::LineErrors();
}

void TStockBillFrm::PrintWith(TDataSet* header, TDataSet* condition)
{
    TProjRep job;
    job.AddDataSets({header, Lines(), condition});
    PrintJobHook()(job, m_stock.PrintGroup, false);
}
