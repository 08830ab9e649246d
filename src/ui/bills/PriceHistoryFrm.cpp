/*
 * A dialog showing the trade lines of one goods item, optionally narrowed to one partner. The
 * constructor builds read-only boxes for the item and the partner, "..." pick buttons, the check
 * box, and a grid over the details query made by the info's factory. m_wareId and the partner
 * holder are the state that Query turns into the trade condition. Open loads both and runs Query
 * once. Picking an item or a partner, or toggling the box, each re-runs Query, and toggling the
 * box also switches the grid between the two layouts.
 */
#include "ui/bills/PriceHistoryFrm.h"

#include "bills/BillCore.h"
#include "bills/TradeQueries.h"
#include "masterdata/MasterSet.h"
#include "masterdata/WareSet.h"
#include "ui/core/ErrorDisplay.h"
#include "ui/core/QdControls.h"
#include "ui/masterdata/PickerFrm.h"
#include "ui/reports/QdDBGrid.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

std::function<void(TPriceHistoryFrm&)>& PriceHistoryRunner()
{
    // exec blocks until the dialog closes.
    static std::function<void(TPriceHistoryFrm&)> run = [](TPriceHistoryFrm& f) { f.exec(); };
    return run;
}

namespace {
// The operator cannot type into these boxes; their values change only through SetWare, SetPartner
// and the pick buttons.
TqdEdit* ReadOnlyEdit(QWidget* parent)
{
    auto* e = new TqdEdit(parent);
    e->setReadOnly(true);
    return e;
}

QToolButton* PickButton(QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setText(QStringLiteral("..."));
    b->setFixedWidth(24);
    // NoFocus keeps the buttons out of the tab order and keeps a click from moving focus to them.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}
} // namespace

TPriceHistoryFrm::TPriceHistoryFrm(const TPriceHistoryInfo& info, QWidget* parent)
    : TAInfoDlgFrm(info.ObjectName, parent), m_info(info), m_details(info.MakeDetails()), m_partner(info.PartnerKind)
{
    setWindowTitle(info.Caption);
    auto* form = new QGridLayout;
    form->setHorizontalSpacing(8);
    m_code = ReadOnlyEdit(this);
    m_name = ReadOnlyEdit(this);
    m_partNo = ReadOnlyEdit(this);
    m_brand = ReadOnlyEdit(this);
    m_package = ReadOnlyEdit(this);
    m_warePick = PickButton(this);
    auto* codeRow = new QHBoxLayout;
    codeRow->addWidget(m_code, 1);
    codeRow->addWidget(m_warePick);
    auto label = [this](const QString& text) {
        auto* l = new QLabel(text, this);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return l;
    };
    form->addWidget(label(QStringLiteral("货号")), 0, 0);
    form->addLayout(codeRow, 0, 1);
    form->addWidget(label(WareNameCaption()), 0, 2);
    form->addWidget(m_name, 0, 3);
    form->addWidget(label(WarePartNoCaption()), 0, 4);
    form->addWidget(m_partNo, 0, 5);
    form->addWidget(label(WareBrandCaption()), 1, 0);
    form->addWidget(m_brand, 1, 1);
    form->addWidget(label(WarePackageCaption()), 1, 2);
    form->addWidget(m_package, 1, 3);
    m_one = new QCheckBox(info.CheckText, this);
    m_partnerEdit = ReadOnlyEdit(this);
    m_partnerEdit->setObjectName(QStringLiteral("PartnerEdit"));
    m_partnerPick = PickButton(this);
    auto* partnerRow = new QHBoxLayout;
    partnerRow->addWidget(m_partnerEdit, 1);
    partnerRow->addWidget(m_partnerPick);
    form->addWidget(m_one, 2, 0, Qt::AlignRight);
    form->addLayout(partnerRow, 2, 1, 1, 3);
    for (int c : {1, 3, 5})
        form->setColumnStretch(c, 1);
    Body()->addLayout(form);

    m_grid = new TqdDBGrid(this);
    // Columns of the line query without a declared width would open screen-wide.
    connect(m_grid, &TqdDBGrid::ColumnsRebuilt, this, [this] {
        // For example, a column 300 wide is cut to 90, while one exactly 240 wide keeps its width.
        for (int i = 0; i < m_grid->ColumnCount(); ++i)
            if (m_grid->Column(i)->Width() > 240)
                m_grid->Column(i)->SetWidth(90);
    });
    // The box starts unticked, so the all-partners layout is set here; ApplyPartnerState switches
    // it whenever the box changes.
    m_grid->SetLayoutId(info.GridAllPartners);
    m_grid->SetDataSet(m_details->DataSet());
    Body()->addWidget(m_grid, 1);

    connect(m_warePick, &QToolButton::clicked, this, [this] { RunGuarded([this] { PickWare(); }); });
    connect(m_partnerPick, &QToolButton::clicked, this, [this] { RunGuarded([this] { PickPartner(); }); });
    // The layout is switched before the query, so the new rows arrive in the matching columns.
    connect(m_one, &QCheckBox::toggled, this, [this] { RunGuarded([this] { ApplyPartnerState(); Query(); }); });
    ApplyPartnerState();
    resize(860, 520);
}

TPriceHistoryFrm::~TPriceHistoryFrm() = default;

void TPriceHistoryFrm::SetWare(int wareId)
{
    RWare w;
    // Reset first, so an Id of 0 or below, or one that is not found, blanks all five boxes and
    // leaves Query filtering on ware Id 0.
    m_wareId = 0;
    if (wareId > 0 && TWareSet::FindWare(wareId, w))
        m_wareId = w.Id;
    m_code->setText(m_wareId ? w.Code : QString());
    m_name->setText(m_wareId ? w.Name : QString());
    m_partNo->setText(m_wareId ? w.PartNo : QString());
    m_brand->setText(m_wareId ? w.Brand : QString());
    m_package->setText(m_wareId ? w.Package : QString());
}

void TPriceHistoryFrm::SetPartner(int partnerId)
{
    QVariantMap values;
    // An Id of 0 or below, or one FindPartner cannot find, clears the holder instead of keeping
    // the previous partner.
    if (partnerId > 0 && m_info.FindPartner(partnerId, values))
        m_partner.SetValues(values);
    else
        m_partner.Clear();
    m_partnerEdit->setText(m_partner.Text());
}

void TPriceHistoryFrm::SetOnePartner(bool on) { m_one->setChecked(on); }

void TPriceHistoryFrm::Open(int wareId, int partnerId)
{
    SetWare(wareId);
    SetPartner(partnerId);
    // Blocks the toggled handler, which would otherwise run Query a second time; the state is
    // applied and the query run explicitly below.
    const QSignalBlocker block(m_one);
    m_one->setChecked(!m_partner.IsEmpty());
    ApplyPartnerState();
    Query();
}

void TPriceHistoryFrm::ApplyPartnerState()
{
    const bool one = m_one->isChecked();
    m_partnerEdit->setEnabled(one);
    m_partnerPick->setEnabled(one);
    m_grid->SetLayoutId(one ? m_info.GridOnePartner : m_info.GridAllPartners);
}

void TPriceHistoryFrm::Query()
{
    // The condition is cleared each time, so filters from the previous query do not carry over.
    TTradeCondition* c = m_details->TradeCondition();
    c->Clear();
    c->TopFld->SetValue(0);
    c->OrderByDateDescFld->SetValue(true);
    c->WareIdFld->SetValue(m_wareId);
    // With the box ticked but no partner chosen, no partner filter is set and Top stays 0; only
    // the all-partners case limits Top to 50.
    if (m_one->isChecked()) {
        if (!m_partner.IsEmpty())
            c->PartnerIdFld->SetValue(m_partner.Id());
    } else {
        c->TopFld->SetValue(50);
    }
    m_details->OpenWhere();
}

void TPriceHistoryFrm::PickWare()
{
    TRecordHolder ware(THolderKind::Ware);
    std::unique_ptr<TInfoList> list = ware.CreatePickList();
    if (!list)
        return;
    int picked = 0;
    // The callback accepts only rows with a positive Id; when nothing is taken, the current item
    // and the query are left as they are.
    const bool taken = RunPicker(*list, QVariant(), [&picked](const QVariantMap& v) {
        picked = v.value(QStringLiteral("Id")).toInt();
        return picked > 0;
    }, this);
    if (!taken)
        return;
    SetWare(picked);
    Query();
}

void TPriceHistoryFrm::PickPartner()
{
    std::unique_ptr<TInfoList> list = m_partner.CreatePickList();
    if (!list)
        return;
    // The callback writes the row straight into the holder and always accepts. The edit text and
    // the query are refreshed only when the picker reports a row was taken.
    const bool taken = RunPicker(*list, m_partner.Id(), [this](const QVariantMap& v) {
        m_partner.SetValues(v);
        return true;
    }, this);
    if (!taken)
        return;
    m_partnerEdit->setText(m_partner.Text());
    Query();
}
