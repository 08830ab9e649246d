/*
 * Builds the header and footer controls shared by the purchase and sales bill windows on top of
 * TBillFrm, and moves their values to and from a THead. The constructor lays out the controls and
 * connects their edit signals to Touched. SetTradeLines must then bind the line set, because
 * CurrentWareId and FillWareLine read m_tradeLines. FillWareLine fills a new grid line from a
 * goods record and prices it according to the price mode read at construction. ComputeBalance
 * stores the partner's balance before the bill date and up to now in m_before and m_all. PrintWith
 * passes those two values to the report, so they are the ones from the last computation.
 */
#include "ui/bills/TradeBillFrm.h"

#include "bills/TradeLines.h"
#include "core/AppInfo.h"
#include "data/Errors.h"
#include "masterdata/MasterRecords.h"
#include "ui/bills/BillChoice.h"
#include "ui/bills/BillGrid.h"
#include "ui/core/ErrorDisplay.h"
#include "ui/core/QdControls.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {
// The label is right-aligned so it sits against the control in the grid column to its right.
QLabel* FieldLabel(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}
} // namespace

TTradeBillFrm::TTradeBillFrm(const TTradeBillInfo& info, QWidget* parent) : TBillFrm(info.Window, parent), m_trade(info)
{
    // The mode is read only once, here; FillWareLine uses it for every new line of this window.
    m_priceMode = GetInt(info.PriceModeKey, 0);

    // Header: 日期, partner, 仓库 / 类型, 含税 %.
    QGridLayout* head = HeaderGrid();
    m_date = new TqdDateTimePicker(this);
    m_date->setObjectName(QStringLiteral("DateEdit"));
    m_partner = new TBillChoice(info.PartnerKind, true, this);
    m_partner->setObjectName(QStringLiteral("PartnerBox"));
    m_house = new TBillChoice(TChoiceKind::House, false, this);
    m_house->setObjectName(QStringLiteral("HouseBox"));
    m_type = new TBillChoice(info.TypeKind, false, this);
    m_type->setObjectName(QStringLiteral("TypeBox"));
    m_tax = new TqdComboBox(this);
    m_tax->setObjectName(QStringLiteral("TaxRateBox"));
    // The box is editable, so any integer can be typed besides the listed rates. ReadHead parses
    // the text and rejects anything that is not an integer.
    m_tax->setEditable(true);
    m_tax->addItems({QStringLiteral("0"), QStringLiteral("4"), QStringLiteral("6"), QStringLiteral("10"), QStringLiteral("17")});
    m_tax->setMinimumContentsLength(4);
    m_partnerLabel = FieldLabel(info.PartnerLabel, this);
    m_houseLabel = FieldLabel(QStringLiteral("仓库"), this);
    m_typeLabel = FieldLabel(QStringLiteral("类型"), this);
    auto* taxRow = new QWidget(this);
    auto* taxLayout = new QHBoxLayout(taxRow);
    taxLayout->setContentsMargins(0, 0, 0, 0);
    taxLayout->addWidget(m_tax, 1);
    taxLayout->addWidget(new QLabel(QStringLiteral("%"), taxRow));
    // Row 0 holds date, partner and warehouse; row 1 holds type and tax. Labels take the even
    // columns and controls the odd ones, and the 2:3:2 stretch gives the partner box the most
    // width.
    head->addWidget(FieldLabel(QStringLiteral("日期"), this), 0, 0);
    head->addWidget(m_date, 0, 1);
    head->addWidget(m_partnerLabel, 0, 2);
    head->addWidget(m_partner, 0, 3);
    head->addWidget(m_houseLabel, 0, 4);
    head->addWidget(m_house, 0, 5);
    head->addWidget(m_typeLabel, 1, 0);
    head->addWidget(m_type, 1, 1);
    head->addWidget(FieldLabel(QStringLiteral("含税"), this), 1, 2);
    head->addWidget(taxRow, 1, 3);
    head->setColumnStretch(1, 2);
    head->setColumnStretch(3, 3);
    head->setColumnStretch(5, 2);

    // Footer: 合计, 现结, 帐户, person / 备注, 欠款 计算.
    QGridLayout* foot = FooterGrid();
    m_total = new TqdEdit(this);
    m_total->setObjectName(QStringLiteral("TotalEdit"));
    m_total->setReadOnly(true);
    m_total->setAlignment(Qt::AlignRight);
    m_total->setMinimumWidth(110);
    m_cash = new TqdEdit(this);
    m_cash->setObjectName(QStringLiteral("CashEdit"));
    m_cash->setAlignment(Qt::AlignRight);
    m_cash->setMinimumWidth(110);
    // This filter is what lets eventFilter catch a double-click on the cash box.
    m_cash->installEventFilter(this);
    m_bank = new TBillChoice(TChoiceKind::Bank, false, this);
    m_bank->setObjectName(QStringLiteral("BankBox"));
    m_person = new TBillChoice(TChoiceKind::Employee, true, this);
    m_person->setObjectName(QStringLiteral("PersonBox"));
    m_note = new TqdEdit(this);
    m_note->setObjectName(QStringLiteral("NoteEdit"));
    m_note->setMaxLength(50);
    m_balance = new TqdEdit(this);
    m_balance->setObjectName(QStringLiteral("BalanceEdit"));
    m_balance->setReadOnly(true);
    m_balance->ParentColor = true;
    m_calcButton = new QPushButton(QStringLiteral("计算"), this);
    // With NoFocus, clicking 计算 does not take focus away from the box being edited.
    m_calcButton->setFocusPolicy(Qt::NoFocus);
    m_personLabel = FieldLabel(info.PersonLabel, this);
    auto* balanceRow = new QWidget(this);
    auto* balanceLayout = new QHBoxLayout(balanceRow);
    balanceLayout->setContentsMargins(0, 0, 0, 0);
    balanceLayout->addWidget(m_balance, 1);
    balanceLayout->addWidget(m_calcButton);
    foot->addWidget(FieldLabel(QStringLiteral("合计"), this), 0, 0);
    foot->addWidget(m_total, 0, 1);
    foot->addWidget(FieldLabel(QStringLiteral("现结"), this), 0, 2);
    foot->addWidget(m_cash, 0, 3);
    foot->addWidget(FieldLabel(QStringLiteral("帐户"), this), 0, 4);
    foot->addWidget(m_bank, 0, 5);
    foot->addWidget(m_personLabel, 0, 6);
    foot->addWidget(m_person, 0, 7);
    foot->addWidget(FieldLabel(QStringLiteral("备注"), this), 1, 0);
    // The note spans columns 1–3 and the balance row spans columns 5–7, under the cash, account
    // and person pairs.
    foot->addWidget(m_note, 1, 1, 1, 3);
    foot->addWidget(FieldLabel(QStringLiteral("欠款"), this), 1, 4);
    foot->addWidget(balanceRow, 1, 5, 1, 3);
    for (int c : {1, 3, 5, 7})
        foot->setColumnStretch(c, 1);

    // Each choice box is refilled before first use, and an operator change through its Changed
    // signal marks the bill touched.
    for (TBillChoice* c : {m_partner, m_house, m_type, m_bank, m_person}) {
        c->Refill();
        AddInput(c);
        connect(c, &TBillChoice::Changed, this, &TTradeBillFrm::Touched);
    }
    for (QWidget* w : {static_cast<QWidget*>(m_date), static_cast<QWidget*>(m_tax), static_cast<QWidget*>(m_total),
                       static_cast<QWidget*>(m_cash), static_cast<QWidget*>(m_note), static_cast<QWidget*>(m_balance),
                       static_cast<QWidget*>(m_calcButton)})
        AddInput(w);
    connect(m_date, &TqdDateTimePicker::Changed, this, &TTradeBillFrm::Touched);
    connect(m_tax, &QComboBox::currentTextChanged, this, &TTradeBillFrm::Touched);
    // textEdited fires only on typing, not on setText or SetAsDouble, so filling the boxes from
    // ShowHead does not count as a change for these two.
    connect(m_cash, &QLineEdit::textEdited, this, &TTradeBillFrm::Touched);
    connect(m_note, &QLineEdit::textEdited, this, &TTradeBillFrm::Touched);
    connect(m_calcButton, &QPushButton::clicked, this, [this] { RunGuarded([this] { ComputeBalance(); }); });
    // The operator's choices in the order of the header check.
    AddRequired(m_typeLabel, m_type, [this] { return m_type->HasChoice(); });
    AddRequired(m_partnerLabel, m_partner, [this] { return m_partner->HasChoice(); });
    AddRequired(m_houseLabel, m_house, [this] { return m_house->HasChoice(); });
    AddRequired(m_personLabel, m_person, [this] { return m_person->HasChoice(); });
    resize(960, 640);
}

void TTradeBillFrm::SetTradeLines(TTradeDlSet* lines, const QList<TGridMenuEntry>& menu)
{
    m_tradeLines = lines;
    // The first list names the editable line columns; the second names the columns summed in the
    // grid footer.
    SetLines(lines->DataSet(), {QStringLiteral("Qty"), QStringLiteral("Price1"), QStringLiteral("Color"), QStringLiteral("Size"), QStringLiteral("dlNote")},
             {QStringLiteral("Qty"), QStringLiteral("Fund1")});
    Grid()->SetFooterText(QStringLiteral("WareCode"), QStringLiteral("合计"));
    // The 合计 caption under WareCode is set again whenever the grid rebuilds its columns.
    connect(Grid(), &TqdDBGrid::ColumnsRebuilt, this, [this] { Grid()->SetFooterText(QStringLiteral("WareCode"), QStringLiteral("合计")); });
    // Each footer change recomputes the total box from the Fund1 sum.
    connect(Grid(), &TqdDBGrid::FooterChanged, this, &TTradeBillFrm::SyncTotal);
    // The menu reads, from the top: 删除该行, the window's entries between separators, then the
    // grid services. Items added at the top come first in reverse order of adding.
    AddGridMenuTop(QStringLiteral("-"), {});
    // The window's entries are added in reverse because each one goes on top. With menu {A, B},
    // the menu grows as [-], [B,-], [A,B,-], [-,A,B,-], and after the delete action it reads 删除该行,
    // -, A, B, -.
    for (auto it = menu.rbegin(); it != menu.rend(); ++it)
        AddGridMenuTop(it->Text, it->Run);
    AddGridMenuTop(QStringLiteral("-"), {});
    Grid()->AddMenuActionTop(ActDeleteLine);
}

int TTradeBillFrm::CurrentWareId() const
{
    // Returns 0 before SetTradeLines has run and while the line set has no rows.
    if (!m_tradeLines || m_tradeLines->DataSet()->IsEmpty())
        return 0;
    return m_tradeLines->Ware.WareId->AsInteger();
}

void TTradeBillFrm::SyncTotal()
{
    // Until a data set is bound there is no footer to sum.
    if (!Grid()->DataSet())
        return;
    m_total->SetAsDouble(RoundMoney(Grid()->FooterSum(QStringLiteral("Fund1"))));
}

void TTradeBillFrm::ShowHead(const THead& h)
{
    // A null date in the record is shown as today.
    m_date->SetAsDate(h.BizDate.isValid() ? h.BizDate : QDate::currentDate());
    m_partner->SelectById(h.PartnerId);
    m_house->SelectById(h.HouseId);
    m_type->SelectById(h.TypeId);
    // setEditText shows the stored rate even when it is not one of the listed items.
    m_tax->setEditText(QString::number(h.TaxRate));
    m_total->SetAsDouble(h.ShldFund1);
    m_cash->SetAsDouble(h.RecpFund1);
    m_bank->SelectById(h.RecpBankId);
    m_person->SelectById(h.PersonId);
    m_note->setText(h.Note);
    // The balance belongs to whatever was shown before, so it is emptied; ComputeBalance fills it
    // again.
    m_balance->clear();
}

TTradeBillFrm::THead TTradeBillFrm::ReadHead() const
{
    THead h;
    h.BizDate = m_date->AsDate();
    h.PartnerId = m_partner->SelectedId();
    h.PartnerName = m_partner->SelectedName();
    h.HouseId = m_house->SelectedId();
    h.HouseName = m_house->SelectedName();
    h.TypeId = m_type->SelectedId();
    h.TypeName = m_type->SelectedName();
    bool ok = false;
    // The text is trimmed before parsing, so "17 " gives 17, while "" or "6.5" makes toInt fail
    // and the EqdError below leaves ReadHead without a header.
    const QString tax = m_tax->currentText().trimmed();
    h.TaxRate = tax.toInt(&ok);
    if (!ok)
        throw EqdError(QStringLiteral("\"%1\" 不是有效的整数.").arg(tax));
    h.ShldFund1 = m_total->AsDouble();
    h.RecpFund1 = m_cash->AsDouble();
    h.RecpBankId = m_bank->SelectedId();
    h.RecpBankName = m_bank->SelectedName();
    h.PersonId = m_person->SelectedId();
    h.PersonName = m_person->SelectedName();
    h.Note = m_note->text();
    return h;
}

TTradeBillFrm::THead TTradeBillFrm::NewHead() const
{
    THead h;
    h.TypeId = 1;
    h.TaxRate = GetInt(m_trade.TaxRateKey, 0);
    // The warehouse falls back to 1 when the setting gives no value.
    h.HouseId = GetVint(m_trade.HouseKey, 1);
    return h;
}

void TTradeBillFrm::FillWareLine(const RWare& w)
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
    // All goods columns of the line are written through the Ware part in one call.
    m_tradeLines->Ware.Write(lw);
    // The line id is set to 0 and the note emptied, whatever the row held before.
    m_tradeLines->dlIdFld->SetValue(0);
    m_tradeLines->dlNoteFld->SetValue(QString());
    // Mode 1 takes the goods' reference price: out price or in price, according to
    // ReferenceIsOutPrice. Mode 2 asks LastPrice with the chosen partner. Any other mode leaves
    // the QVariant null, so Price1 is set empty. Example: mode 1, ReferenceIsOutPrice true,
    // OutPrice 12.5 gives Price1 12.5.
    QVariant price;
    if (m_priceMode == 1)
        price = m_trade.ReferenceIsOutPrice ? w.OutPrice : w.InPrice;
    else if (m_priceMode == 2)
        price = LastPrice(w.Id, m_partner->SelectedId());
    m_tradeLines->Price1Fld->SetValue(price);
}

bool TTradeBillFrm::HouseChosen() const { return m_house->HasChoice(); }

void TTradeBillFrm::FocusHouse() { m_house->Box()->setFocus(); }

void TTradeBillFrm::ComputeBalance()
{
    // Both values are reset first, so an early return leaves them at 0 for PrintWith.
    m_before = m_all = 0;
    const int partner = m_partner->SelectedId();
    // With no partner chosen (id 0 or below), or a closed bill, the box is emptied and nothing is
    // computed.
    if (partner <= 0 || Mode() == TBillMode::Closed) {
        m_balance->clear();
        return;
    }
    std::unique_ptr<TPartnerBalanceCalc> calc = MakeBalanceCalc();
    const QDate date = m_date->AsDate().isValid() ? m_date->AsDate() : QDate::currentDate();
    // Only this partner's rows: reading every partner's costs the window a noticeable pause.
    calc->Prepare(date.addDays(-1), partner);
    // The first pass is prepared through the day before the bill date, so its Balance is the
    // balance before this bill. PrepareNow then prepares the same calculator again up to now, and
    // its second Compute gives the whole balance.
    calc->Compute(partner);
    m_before = calc->Balance;
    calc->PrepareNow(partner);
    calc->Compute(partner);
    m_all = calc->Balance;
    m_balance->setText(BalanceText(m_before, m_all));
}

void TTradeBillFrm::PrintWith(TDataSet* header, TDataSet* condition)
{
    TProjRep job;
    // The report receives the header set, the bill's lines and the condition set, in that order.
    job.AddDataSets({header, Lines(), condition});
    // The variable names take the window's prefix, so with "Supplier" they are SupplierBaladay and
    // SupplierBalall.
    job.AddVariable(m_trade.BalancePrefix + QStringLiteral("Baladay"), FormatFloat(QStringLiteral("0.##"), m_before));
    job.AddVariable(m_trade.BalancePrefix + QStringLiteral("Balall"), FormatFloat(QStringLiteral("0.##"), m_all));
    PrintJob(job, m_trade.PrintGroup);
}

bool TTradeBillFrm::eventFilter(QObject* o, QEvent* e)
{
    // Double-clicking 现结 copies the total into it.
    if (o == m_cash && e->type() == QEvent::MouseButtonDblClick && m_cash->isEnabled()) {
        m_cash->setText(m_total->text());
        Touched();
        // Returning true consumes the double-click, so neither the base filter nor the edit's own
        // double-click handling sees it.
        return true;
    }
    // All other events go to TBillFrm's filter.
    return TBillFrm::eventFilter(o, e);
}
