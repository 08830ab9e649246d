#include "FnBillFrm.h"

#include "FinanceUi.h"

#include "core/AppInfo.h"
#include "core/Operator.h"
#include "data/Database.h"
#include "reports/Rep.h"
#include "ui/bills/BillChoice.h"
#include "ui/core/Mall.h"
#include "ui/core/QdControls.h"
#include "ui/reports/QdDBGrid.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>

namespace {
QLabel* FieldLabel(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

TqdEdit* MoneyEdit(const QString& name, QWidget* parent)
{
    auto* e = new TqdEdit(parent);
    e->setObjectName(name);
    e->EditType = TEditType::etNumber;
    e->setAlignment(Qt::AlignRight);
    e->setMinimumWidth(120);
    return e;
}

TBillWindowInfo FnInfo(const TFnBillKind& k)
{
    const bool income = &k == &FnKinds::Income;
    return {income ? QStringLiteral("IncomeBillFrm") : QStringLiteral("OutlayBillFrm"),
            income ? QStringLiteral("其他收入") : QStringLiteral("费用开支"), income ? BillKind::Income : BillKind::Outlay, k.NewRight, 0};
}

QDate Today() { return Database().ServerNow().date(); }

// The list row of one bill, as the templates read "d0".
template <class Set>
void PrintListRow(Set& set, int id, int group)
{
    set.Where()->Clear();
    set.Where()->BillIdFld->SetValue(id);
    set.OpenWhere();
    TProjRep job;
    job.AddDataSets({set.DataSet()});
    FinancePrintHook()(job, group, false);
}

template <class Set>
std::unique_ptr<IBillFinder> MakeFinder(QWidget* owner, int gridNo)
{
    auto* set = new Set;
    TField* id = set->IdFld;
    auto* f = new TFnBillFinderFrm(QString(), gridNo, set, id, [set](const QDate& b, const QDate& e) { return set->Search(b, e); }, owner);
    set->setParent(f);
    f->setObjectName(QStringLiteral("FnBillFinderFrm"));
    return std::unique_ptr<IBillFinder>(f);
}

const TBillFinderRegistration kIncomeFinder(BillKind::Income, [](QWidget* o) { return MakeFinder<TIncomeSet>(o, 235); });
const TBillFinderRegistration kOutlayFinder(BillKind::Outlay, [](QWidget* o) { return MakeFinder<TOutlaySet>(o, 236); });
const TBillFinderRegistration kTransferFinder(BillKind::BnkTransfer, [](QWidget* o) { return MakeFinder<TBnkTransferSet>(o, 255); });
} // namespace

// ---------------------------------------------------------------- income and expense

TFnBillFrm::TFnBillFrm(const TFnBillKind& kind, QWidget* parent) : TBillFrm(FnInfo(kind), parent), m_kind(kind), m_keeper(kind)
{
    SetKeeper(&m_keeper);
    const bool income = &kind == &FnKinds::Income;
    QGridLayout* head = HeaderGrid();
    m_date = new TqdDateTimePicker(this);
    m_date->setObjectName(QStringLiteral("DateEdit"));
    m_item = new TBillChoice(income ? TChoiceKind::IncomeItem : TChoiceKind::OutlayItem, true, this);
    m_item->setObjectName(QStringLiteral("ItemBox"));
    m_fund = MoneyEdit(QStringLiteral("FundEdit"), this);
    m_bank = new TBillChoice(TChoiceKind::Bank, false, this);
    m_bank->setObjectName(QStringLiteral("BankBox"));
    m_handman = new TBillChoice(TChoiceKind::Employee, true, this);
    m_handman->setObjectName(QStringLiteral("HandmanBox"));
    m_client = new TBillChoice(TChoiceKind::Client, true, this);
    m_client->setObjectName(QStringLiteral("ClientBox"));
    m_note = new TqdEdit(this);
    m_note->setObjectName(QStringLiteral("NoteEdit"));
    m_note->setMaxLength(50);
    QLabel* itemLabel = FieldLabel(QStringLiteral("项目"), this);
    QLabel* bankLabel = FieldLabel(QStringLiteral("帐户"), this);
    QLabel* manLabel = FieldLabel(QStringLiteral("经手人"), this);
    head->addWidget(FieldLabel(QStringLiteral("日期"), this), 0, 0);
    head->addWidget(m_date, 0, 1);
    head->addWidget(itemLabel, 0, 2);
    head->addWidget(m_item, 0, 3);
    head->addWidget(FieldLabel(QStringLiteral("金额"), this), 1, 0);
    head->addWidget(m_fund, 1, 1);
    head->addWidget(bankLabel, 1, 2);
    head->addWidget(m_bank, 1, 3);
    head->addWidget(manLabel, 2, 0);
    head->addWidget(m_handman, 2, 1);
    head->addWidget(FieldLabel(QStringLiteral("相关单位"), this), 2, 2);
    head->addWidget(m_client, 2, 3);
    head->addWidget(FieldLabel(QStringLiteral("备注"), this), 3, 0);
    head->addWidget(m_note, 3, 1, 1, 3);
    head->setColumnStretch(1, 1);
    head->setColumnStretch(3, 2);
    head->setRowStretch(4, 1);

    for (TBillChoice* c : {m_item, m_bank, m_handman, m_client}) {
        c->Refill();
        AddInput(c);
        connect(c, &TBillChoice::Changed, this, &TFnBillFrm::Touched);
    }
    for (QWidget* w : {static_cast<QWidget*>(m_date), static_cast<QWidget*>(m_fund), static_cast<QWidget*>(m_note)})
        AddInput(w);
    connect(m_date, &TqdDateTimePicker::Changed, this, &TFnBillFrm::Touched);
    connect(m_fund, &QLineEdit::textEdited, this, &TFnBillFrm::Touched);
    connect(m_note, &QLineEdit::textEdited, this, &TFnBillFrm::Touched);
    AddRequired(itemLabel, m_item, [this] { return m_item->HasChoice(); });
    AddRequired(bankLabel, m_bank, [this] { return m_bank->HasChoice(); });
    AddRequired(manLabel, m_handman, [this] { return m_handman->HasChoice(); });
    resize(sizeHint());
}

void TFnBillFrm::ShowRecord(const RFnBill& b)
{
    m_date->SetAsDate(b.BizDate.isValid() ? b.BizDate : QDate::currentDate());
    m_item->SelectById(b.ItemId);
    m_fund->SetAsDouble(b.Fund1);
    m_bank->SelectById(b.BankId);
    m_handman->SelectById(b.HandmanId);
    m_client->SelectById(b.ClientId);
    m_note->setText(b.Note);
}

void TFnBillFrm::ShowBill() { ShowRecord(m_keeper.Current); }

void TFnBillFrm::ShowNewBill(bool copy)
{
    RFnBill b = copy ? m_keeper.Current : RFnBill();
    b.BizDate = Today();
    ShowRecord(b);
    m_build = b;
}

void TFnBillFrm::BuildBill()
{
    RFnBill b;
    if (Mode() == TBillMode::Edit) {
        b = m_keeper.Current;
    } else {
        // A new bill or a copy: made by the operator now, not approved.
        b.BizhongId = m_build.BizhongId;
        b.BizhongRate = m_build.BizhongRate;
        b.Billman = CurrentOperator().LoginId;
        b.BillTime = Database().ServerNow();
    }
    b.BizDate = m_date->AsDate();
    b.ItemId = m_item->SelectedId();
    b.ItemName = m_item->SelectedName();
    b.BankId = m_bank->SelectedId();
    b.BankName = m_bank->SelectedName();
    b.HandmanId = m_handman->SelectedId();
    b.HandmanName = m_handman->SelectedName();
    b.ClientId = m_client->SelectedId();
    b.ClientName = m_client->SelectedName();
    b.Fund1 = m_fund->AsDouble();
    if (b.BizhongRate == 0)
        b.BizhongRate = 1;
    b.Fund = b.Fund1 * b.BizhongRate;
    b.Note = m_note->text();
    m_build = b;
}

bool TFnBillFrm::StoreBill(QString& message)
{
    RFnBill b = m_build;
    if (!TFnBillStore::Save(m_kind, b, message))
        return false;
    m_keeper.Current = b;
    return true;
}

void TFnBillFrm::PrintBill()
{
    const int id = m_keeper.Current.Id;
    if (&m_kind == &FnKinds::Income) {
        TIncomeSet set;
        PrintListRow(set, id, 32);
    } else {
        TOutlaySet set;
        PrintListRow(set, id, 33);
    }
}

// ---------------------------------------------------------------- transfers

TBnkTransferBillFrm::TBnkTransferBillFrm(QWidget* parent)
    : TBillFrm({QStringLiteral("BnkTransferBillFrm"), QStringLiteral("存取款单"), BillKind::BnkTransfer, 28, 0}, parent)
{
    SetKeeper(&m_keeper);
    QGridLayout* head = HeaderGrid();
    m_date = new TqdDateTimePicker(this);
    m_date->setObjectName(QStringLiteral("DateEdit"));
    m_out = new TBillChoice(TChoiceKind::Bank, false, this);
    m_out->setObjectName(QStringLiteral("OutBox"));
    m_outFund = MoneyEdit(QStringLiteral("OutFundEdit"), this);
    m_in = new TBillChoice(TChoiceKind::Bank, false, this);
    m_in->setObjectName(QStringLiteral("InBox"));
    m_inFund = MoneyEdit(QStringLiteral("InFundEdit"), this);
    m_handman = new TBillChoice(TChoiceKind::Employee, true, this);
    m_handman->setObjectName(QStringLiteral("HandmanBox"));
    m_note = new TqdEdit(this);
    m_note->setObjectName(QStringLiteral("NoteEdit"));
    m_note->setMaxLength(50);
    m_exchange = new QCheckBox(QStringLiteral("外币兑换"), this);
    m_exchange->setObjectName(QStringLiteral("ExchangeBox"));
    m_exchange->setVisible(Mall().MultiCurrency);
    QLabel* outLabel = FieldLabel(QStringLiteral("支出帐户"), this);
    QLabel* inLabel = FieldLabel(QStringLiteral("存入帐户"), this);
    QLabel* manLabel = FieldLabel(QStringLiteral("经手人"), this);
    head->addWidget(FieldLabel(QStringLiteral("日期"), this), 0, 0);
    head->addWidget(m_date, 0, 1);
    head->addWidget(manLabel, 0, 2);
    head->addWidget(m_handman, 0, 3);
    head->addWidget(outLabel, 1, 0);
    head->addWidget(m_out, 1, 1);
    head->addWidget(FieldLabel(QStringLiteral("支出金额"), this), 1, 2);
    head->addWidget(m_outFund, 1, 3);
    head->addWidget(inLabel, 2, 0);
    head->addWidget(m_in, 2, 1);
    head->addWidget(FieldLabel(QStringLiteral("存入金额"), this), 2, 2);
    head->addWidget(m_inFund, 2, 3);
    head->addWidget(m_exchange, 2, 4);
    head->addWidget(FieldLabel(QStringLiteral("备注"), this), 3, 0);
    head->addWidget(m_note, 3, 1, 1, 3);
    head->setColumnStretch(1, 2);
    head->setColumnStretch(3, 1);
    head->setRowStretch(4, 1);

    for (TBillChoice* c : {m_out, m_in, m_handman}) {
        c->Refill();
        AddInput(c);
        connect(c, &TBillChoice::Changed, this, &TBnkTransferBillFrm::Touched);
    }
    for (QWidget* w : {static_cast<QWidget*>(m_date), static_cast<QWidget*>(m_outFund), static_cast<QWidget*>(m_inFund),
                       static_cast<QWidget*>(m_note), static_cast<QWidget*>(m_exchange)})
        AddInput(w);
    connect(m_date, &TqdDateTimePicker::Changed, this, &TBnkTransferBillFrm::Touched);
    connect(m_outFund, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (!m_exchange->isChecked())
            m_inFund->setText(text);
        Touched();
    });
    connect(m_inFund, &QLineEdit::textEdited, this, &TBnkTransferBillFrm::Touched);
    connect(m_note, &QLineEdit::textEdited, this, &TBnkTransferBillFrm::Touched);
    connect(m_exchange, &QCheckBox::clicked, this, [this] {
        SyncExchange(true);
        Touched();
    });
    AddRequired(inLabel, m_in, [this] { return m_in->HasChoice(); });
    AddRequired(outLabel, m_out, [this] { return m_out->HasChoice(); });
    AddRequired(manLabel, m_handman, [this] { return m_handman->HasChoice(); });
    resize(sizeHint());
}

void TBnkTransferBillFrm::SyncExchange(bool focus)
{
    const bool exchange = m_exchange->isChecked();
    m_inFund->setReadOnly(!exchange);
    if (!exchange) {
        if (!Loading() && m_inFund->text() != m_outFund->text())
            m_inFund->setText(m_outFund->text());
    } else if (focus) {
        m_inFund->setFocus();
        m_inFund->selectAll();
    }
}

void TBnkTransferBillFrm::ShowRecord(const RBnkTransfer& b)
{
    m_date->SetAsDate(b.BizDate.isValid() ? b.BizDate : QDate::currentDate());
    m_out->SelectById(b.OutId);
    m_outFund->SetAsDouble(b.OutFund);
    m_in->SelectById(b.InId);
    m_inFund->SetAsDouble(b.InFund);
    m_handman->SelectById(b.HandmanId);
    m_note->setText(b.Note);
    m_exchange->setChecked(b.Exchange);
    m_inFund->setReadOnly(!b.Exchange);
}

void TBnkTransferBillFrm::ShowBill() { ShowRecord(m_keeper.Current); }

void TBnkTransferBillFrm::ShowNewBill(bool copy)
{
    RBnkTransfer b = copy ? m_keeper.Current : RBnkTransfer();
    b.BizDate = Today();
    ShowRecord(b);
}

void TBnkTransferBillFrm::BuildBill()
{
    RBnkTransfer b;
    if (Mode() == TBillMode::Edit) {
        b = m_keeper.Current;
    } else {
        b.Billman = CurrentOperator().LoginId;
        b.BillTime = Database().ServerNow();
    }
    b.BizDate = m_date->AsDate();
    b.OutId = m_out->SelectedId();
    b.OutName = m_out->SelectedName();
    b.InId = m_in->SelectedId();
    b.InName = m_in->SelectedName();
    b.HandmanId = m_handman->SelectedId();
    b.HandmanName = m_handman->SelectedName();
    b.Exchange = m_exchange->isChecked();
    b.OutFund = m_outFund->AsDouble();
    b.InFund = b.Exchange ? m_inFund->AsDouble() : b.OutFund;
    b.Note = m_note->text();
    m_build = b;
}

bool TBnkTransferBillFrm::StoreBill(QString& message)
{
    RBnkTransfer b = m_build;
    if (!TBnkTransferBill::Save(b, message))
        return false;
    m_keeper.Current = b;
    return true;
}

void TBnkTransferBillFrm::PrintBill()
{
    TBnkTransferSet set;
    PrintListRow(set, m_keeper.Current.Id, 51);
}

// ---------------------------------------------------------------- opening

bool OpenIncomeBillFrm(QWidget* owner, int billId) { return (new TIncomeBillFrm(owner))->OpenBill(billId); }
bool OpenOutlayBillFrm(QWidget* owner, int billId) { return (new TOutlayBillFrm(owner))->OpenBill(billId); }
bool OpenBnkTransferBillFrm(QWidget* owner, int billId) { return (new TBnkTransferBillFrm(owner))->OpenBill(billId); }
