/*
 * Builds the receipt and payment bill windows, the dialog that picks open sale or purchase bills
 * into a settlement, the list dialog of saved settlements and the dialog that shows how one trade
 * bill was settled. ReceiptWinInfo or PaymentWinInfo gives each window its side, names and
 * captions, so the same code serves both sides. In the bill window, AddLine opens a non-modal
 * TSettlePickFrm whose OnPick calls back PickCurrent, which appends the chosen bill as a line;
 * SyncTotal then adds the line sum to the advance and other amounts. ShowHead and ReadHead move
 * the header between THead and the widgets. The list dialog is registered per bill kind, and its
 * Execute runs through the replaceable SettleFinderRunner.
 */
#include "ui/accounts/SettleBillFrm.h"

#include "core/Operator.h"
#include "data/Errors.h"
#include "data/Helpers.h"
#include "data/Numbers.h"
#include "data/Prompter.h"
#include "purchase/BuyQueries.h"
#include "reports/GridServices.h"
#include "reports/Rep.h"
#include "sales/SaleQueries.h"
#include "ui/bills/BillChoice.h"
#include "ui/bills/BillGrid.h"
#include "ui/bills/TradeFinderFrm.h"
#include "ui/core/ErrorDisplay.h"
#include "ui/core/Mall.h"
#include "ui/core/QdControls.h"
#include "ui/reports/QdDBGrid.h"
#include "ui/reports/ReportPrint.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

// Built once on the first call as a function-local static, so the reference each window keeps
// stays valid for the life of the program.
const TSettleWinInfo& ReceiptWinInfo()
{
    static const TSettleWinInfo i{&ReceiptSide(),
                                  {QStringLiteral("ReceiptBillFrm"), QStringLiteral("收款单"), BillKind::Receipt, 25, 51},
                                  QStringLiteral("单位"),
                                  QStringLiteral("预收"),
                                  QStringLiteral("其他"),
                                  249,
                                  231,
                                  QStringLiteral("ReceiptOpenFrm"),
                                  QStringLiteral("打开"),
                                  13,
                                  QStringLiteral("调出销货单"),
                                  QStringLiteral("查看收款过程...")};
    return i;
}

// The payment counterpart of ReceiptWinInfo, with its own side, window and finder names, captions
// and numbers, and the same static lifetime.
const TSettleWinInfo& PaymentWinInfo()
{
    static const TSettleWinInfo i{&PaymentSide(),
                                  {QStringLiteral("PaymentBillFrm"), QStringLiteral("付款单"), BillKind::Payment, 24, 52},
                                  QStringLiteral("单位"),
                                  QStringLiteral("预付"),
                                  QStringLiteral("其他款"),
                                  250,
                                  229,
                                  QStringLiteral("PaymentFinderFrm"),
                                  QStringLiteral("查找"),
                                  5,
                                  QStringLiteral("调出进货单"),
                                  QStringLiteral("查看付款过程...")};
    return i;
}

namespace {
// Every header and footer field takes its caption from here, right-aligned next to the field.
QLabel* FieldLabel(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

// Money and rate fields share this setup: right-aligned, numeric only, and wide enough for the
// amounts.
TqdEdit* MoneyEdit(const QString& name, QWidget* parent)
{
    auto* e = new TqdEdit(parent);
    e->setObjectName(name);
    e->setAlignment(Qt::AlignRight);
    e->EditType = TEditType::etNumber;
    e->setMinimumWidth(110);
    return e;
}

// Two decimals always, e.g. 12.5 gives "12.50" and 300 gives "300.00".
QString MoneyText(double v) { return FormatFloat(QStringLiteral("0.00"), v); }
} // namespace

// ---------------------------------------------------------------- the bill window

TSettleBillFrm::TSettleBillFrm(const TSettleWinInfo& info, QWidget* parent) : TBillFrm(info.Window, parent), m_settle(info)
{
    // The side decides whether the partner list holds clients or suppliers, and it supplies the
    // two captions of the direction box.
    const TSettleSide& side = *info.Side;
    // The line actions of this window: bills are picked, not goods typed.
    ActAddLine->setText(QStringLiteral("选择单据"));
    ActDeleteLine->setText(QStringLiteral("删除明细"));
    ActCopy->setVisible(false);
    // The base window's keyword search does not apply here; its caption labels are found through
    // their buddy, since the base class creates them.
    KeywordEdit()->setVisible(false);
    for (QLabel* l : findChildren<QLabel*>())
        if (l->buddy() == KeywordEdit())
            l->setVisible(false);

    // Header row 0 holds date, partner with its 查看 button and direction; row 1 holds currency and
    // rate, which stay hidden unless the firm uses several currencies.
    QGridLayout* head = HeaderGrid();
    m_date = new TqdDateTimePicker(this);
    m_date->setObjectName(QStringLiteral("DateEdit"));
    m_partner = new TBillChoice(side.IsReceipt ? TChoiceKind::Client : TChoiceKind::Supplier, true, this);
    m_partner->setObjectName(QStringLiteral("PartnerBox"));
    m_view = new QPushButton(QStringLiteral("查看"), this);
    m_view->setObjectName(QStringLiteral("ViewButton"));
    // Without focus the button is skipped when tabbing through the header fields.
    m_view->setFocusPolicy(Qt::NoFocus);
    m_direction = new TqdComboBox(this);
    m_direction->setObjectName(QStringLiteral("DirectionBox"));
    // ShowHead and ReadHead map index 1 to sign -1 and index 0 to sign +1, so the order of these
    // two items matters.
    m_direction->addItems({side.Directions[0], side.Directions[1]});
    m_bizhong = new TBillChoice(TChoiceKind::Bizhong, false, this);
    m_bizhong->setObjectName(QStringLiteral("BizhongBox"));
    m_rate = MoneyEdit(QStringLiteral("RateEdit"), this);
    auto* partnerRow = new QWidget(this);
    auto* partnerLayout = new QHBoxLayout(partnerRow);
    partnerLayout->setContentsMargins(0, 0, 0, 0);
    partnerLayout->addWidget(m_partner, 1);
    partnerLayout->addWidget(m_view);
    auto* partnerLabel = FieldLabel(info.PartnerLabel, this);
    m_directionLabel = FieldLabel(QStringLiteral("方向"), this);
    m_bizhongLabel = FieldLabel(QStringLiteral("币种"), this);
    m_rateLabel = FieldLabel(QStringLiteral("汇率"), this);
    head->addWidget(FieldLabel(QStringLiteral("日期"), this), 0, 0);
    head->addWidget(m_date, 0, 1);
    head->addWidget(partnerLabel, 0, 2);
    head->addWidget(partnerRow, 0, 3);
    head->addWidget(m_directionLabel, 0, 4);
    head->addWidget(m_direction, 0, 5);
    head->addWidget(m_bizhongLabel, 1, 0);
    head->addWidget(m_bizhong, 1, 1);
    head->addWidget(m_rateLabel, 1, 2);
    head->addWidget(m_rate, 1, 3);
    head->setColumnStretch(1, 2);
    head->setColumnStretch(3, 4);
    head->setColumnStretch(5, 1);
    // Several currencies only when the firm works with them.
    const bool multi = Mall().MultiCurrency;
    for (QWidget* w : {static_cast<QWidget*>(m_bizhongLabel), static_cast<QWidget*>(m_bizhong), static_cast<QWidget*>(m_rateLabel),
                       static_cast<QWidget*>(m_rate)})
        w->setVisible(multi);

    // Footer row 0 holds advance, other and total; row 1 holds account, handler and note.
    QGridLayout* foot = FooterGrid();
    m_prefund = MoneyEdit(QStringLiteral("PrefundEdit"), this);
    m_other = MoneyEdit(QStringLiteral("OtherEdit"), this);
    m_total = MoneyEdit(QStringLiteral("TotalEdit"), this);
    // The total is never typed: SyncTotal recomputes it from the lines and the two amounts.
    m_total->setReadOnly(true);
    m_bank = new TBillChoice(TChoiceKind::Bank, false, this);
    m_bank->setObjectName(QStringLiteral("BankBox"));
    m_handman = new TBillChoice(TChoiceKind::Employee, true, this);
    m_handman->setObjectName(QStringLiteral("HandmanBox"));
    m_note = new TqdEdit(this);
    m_note->setObjectName(QStringLiteral("NoteEdit"));
    m_note->setMaxLength(50);
    auto* bankLabel = FieldLabel(QStringLiteral("帐户"), this);
    auto* handmanLabel = FieldLabel(QStringLiteral("经手人"), this);
    foot->addWidget(FieldLabel(info.PrefundLabel, this), 0, 0);
    foot->addWidget(m_prefund, 0, 1);
    foot->addWidget(FieldLabel(info.OtherLabel, this), 0, 2);
    foot->addWidget(m_other, 0, 3);
    foot->addWidget(FieldLabel(QStringLiteral("合计"), this), 0, 4);
    foot->addWidget(m_total, 0, 5);
    foot->addWidget(bankLabel, 1, 0);
    foot->addWidget(m_bank, 1, 1);
    foot->addWidget(handmanLabel, 1, 2);
    foot->addWidget(m_handman, 1, 3);
    foot->addWidget(FieldLabel(QStringLiteral("备注"), this), 1, 4);
    foot->addWidget(m_note, 1, 5);
    for (int c : {1, 3, 5})
        foot->setColumnStretch(c, 1);

    // Each choice list is refilled before it is registered, and any change to it marks the bill as
    // changed.
    for (TBillChoice* c : {m_partner, m_bizhong, m_bank, m_handman}) {
        c->Refill();
        AddInput(c);
        connect(c, &TBillChoice::Changed, this, &TSettleBillFrm::Touched);
    }
    for (QWidget* w : {static_cast<QWidget*>(m_date), static_cast<QWidget*>(m_direction), static_cast<QWidget*>(m_rate),
                       static_cast<QWidget*>(m_prefund), static_cast<QWidget*>(m_other), static_cast<QWidget*>(m_total),
                       static_cast<QWidget*>(m_note)})
        AddInput(w);
    connect(m_date, &TqdDateTimePicker::Changed, this, &TSettleBillFrm::Touched);
    connect(m_direction, &QComboBox::activated, this, &TSettleBillFrm::Touched);
    // textEdited fires only on typing, not on SetAsDouble or setText, so filling the header in
    // ShowHead does not mark the bill as changed.
    for (TqdEdit* e : {m_rate, m_prefund, m_other, m_note})
        connect(e, &QLineEdit::textEdited, this, &TSettleBillFrm::Touched);
    // textChanged also fires while a bill loads, so the Loading check keeps SyncTotal from running
    // on half-filled values.
    for (TqdEdit* e : {m_prefund, m_other})
        connect(e, &QLineEdit::textChanged, this, [this] {
            if (!Loading())
                RunGuarded([this] { SyncTotal(); });
        });
    // A chosen currency brings its rate.
    connect(m_bizhong, &TBillChoice::Changed, this, [this] {
        // A missing value or a rate of 0 or below falls back to 1, as does no currency at all;
        // e.g. a currency with rate 7.2 sets 7.2, clearing the choice sets 1.
        const QVariant rate = m_bizhong->Selected().Values.value(QStringLiteral("Rate"));
        m_rate->SetAsDouble(m_bizhong->HasChoice() && rate.toDouble() > 0 ? rate.toDouble() : 1);
    });
    connect(m_view, &QPushButton::clicked, this, [this] {
        RunGuarded([this] {
            // Nothing happens until a partner is chosen; then that partner's fund dialog opens for
            // this side.
            if (m_partner->HasChoice())
                Mall().ShowPartnerFund(this, m_settle.Side->IsReceipt, m_partner->SelectedId());
        });
    });
    // A change in the line footer sums, e.g. after a line amount is edited, updates the total,
    // except while loading.
    connect(Grid(), &TqdDBGrid::FooterChanged, this, [this] {
        if (!Loading())
            SyncTotal();
    });

    // Direction, partner, account and handler must be filled; each rule pairs the caption, the
    // field and its test, while currency, rate and the amounts are not required.
    AddRequired(m_directionLabel, m_direction, [this] { return m_direction->currentIndex() >= 0; });
    AddRequired(partnerLabel, m_partner, [this] { return m_partner->HasChoice(); });
    AddRequired(bankLabel, m_bank, [this] { return m_bank->HasChoice(); });
    AddRequired(handmanLabel, m_handman, [this] { return m_handman->HasChoice(); });
    resize(960, 640);
}

// Binds the line set: the fund, discount and note columns are passed in the first list, fund and
// discount in the second, and two menu items go on top of the grid to open the current line's
// trade bill or its settlement history.
void TSettleBillFrm::BindLines(TSettledlSet* lines)
{
    m_settleLines = lines;
    // The currency column of the lines shows only when the firm uses several currencies.
    lines->BizhongNameFld->Visible = Mall().MultiCurrency;
    const QString fund = lines->LineFundFld->FieldName();
    SetLines(lines->DataSet(), {fund, QStringLiteral("dlDisFund"), QStringLiteral("dlNote")}, {fund, QStringLiteral("dlDisFund")});
    const int tradeKind = m_settle.Side->TradeKind;
    AddGridMenuTop(m_settle.TradeMenuText, [this, tradeKind] {
        if (const int id = CurrentTradeId())
            Mall().ShowBill(tradeKind, this, id);
    });
    const bool receipt = m_settle.Side->IsReceipt;
    AddGridMenuTop(m_settle.HistoryMenuText, [this, receipt] {
        if (const int id = CurrentTradeId()) {
            if (receipt)
                Mall().ShowReceiptHistory(this, id);
            else
                Mall().ShowPaymentHistory(this, id);
        }
    });
}

// Returns 0 when there is no line set, it is closed or it is empty; both menu actions treat 0 as
// nothing to open.
int TSettleBillFrm::CurrentTradeId() const
{
    TDataSet* ds = m_settleLines ? m_settleLines->DataSet() : nullptr;
    if (!ds || !ds->Active() || ds->IsEmpty())
        return 0;
    return m_settleLines->TradeIdFld->AsInteger();
}

void TSettleBillFrm::ShowHead(const THead& h)
{
    // A new head without a date takes the server's date rather than the local clock.
    m_date->SetAsDate(h.BizDate.isValid() ? h.BizDate : Database().ServerNow().date());
    m_partner->SelectById(h.PartnerId);
    // Only sign -1 selects the second direction; +1, 0 or any other value selects the first.
    m_direction->setCurrentIndex(h.Sign == -1 ? 1 : 0);
    m_bizhong->SelectById(h.BizhongId);
    // A missing or non-positive rate is shown as 1.
    m_rate->SetAsDouble(h.BizhongRate > 0 ? h.BizhongRate : 1);
    m_prefund->SetAsDouble(h.Prefund1);
    m_other->SetAsDouble(h.OtherFund1);
    m_bank->SelectById(h.BankId);
    m_handman->SelectById(h.HandmanId);
    m_note->setText(h.Note);
}

// The reverse of ShowHead. Without several currencies the currency is 0 and the rate 1 whatever
// the hidden fields hold; a rate that is not above 0 throws EqdError, and the !(rate > 0) form
// rejects NaN as well as 0 and negatives.
TSettleBillFrm::THead TSettleBillFrm::ReadHead() const
{
    THead h;
    h.BizDate = m_date->AsDate();
    h.PartnerId = m_partner->SelectedId();
    h.PartnerName = m_partner->Selected().Name;
    h.Sign = m_direction->currentIndex() == 1 ? -1 : 1;
    h.BizhongId = Mall().MultiCurrency ? m_bizhong->SelectedId() : 0;
    h.BizhongRate = Mall().MultiCurrency ? m_rate->AsDouble() : 1;
    if (!(h.BizhongRate > 0))
        throw EqdError(QStringLiteral("汇率必须大于0."));
    h.Prefund1 = m_prefund->AsDouble();
    h.OtherFund1 = m_other->AsDouble();
    h.BankId = m_bank->SelectedId();
    h.BankName = m_bank->Selected().Name;
    h.HandmanId = m_handman->SelectedId();
    h.HandmanName = m_handman->Selected().Name;
    h.Note = m_note->text();
    return h;
}

// Posts a pending line edit so the save sees the last typed values; no line rules are checked
// here, so the empty string always means no error.
QString TSettleBillFrm::LineErrors()
{
    // A receipt may have no lines (an advance only); the record checks repeated bills.
    TDataSet* ds = Lines();
    if (ds && (ds->State() == TDataSetState::Edit || ds->State() == TDataSetState::Insert))
        ds->Post();
    return QString();
}

void TSettleBillFrm::SyncTotal()
{
    // The line sum counts only while the line set is open. E.g. lines of 300, advance "50" and
    // other "-" give 300 + 50 + 0 = "350.00".
    double total = 0;
    if (m_settleLines && m_settleLines->DataSet()->Active())
        total = SumDataSetField(m_settleLines->DataSet(), m_settleLines->LineFundFld);
    // A half-typed number counts as nothing until it is one.
    auto value = [](const TqdEdit* e) {
        bool ok = false;
        const double v = e->text().trimmed().toDouble(&ok);
        return ok ? v : 0.0;
    };
    total += value(m_prefund) + value(m_other);
    m_total->setText(MoneyText(RoundMoney(total)));
}

// A disabled action also ignores this call. The pick dialog is made once, kept as a child and
// reused; each opening requeries it for the current partner, or for all partners when none is
// chosen.
void TSettleBillFrm::AddLine()
{
    if (!ActAddLine->isEnabled())
        return;
    if (!m_pick) {
        m_pick = new TSettlePickFrm(m_settle, this);
        m_pick->OnPick = [this] { RunGuarded([this] { PickCurrent(); }); };
    }
    m_pick->Requery(m_partner->SelectedId());
    m_pick->show();
    m_pick->raise();
}

// Refuses, returning false, on a checked or closed bill, with no pick dialog, or with an empty
// pick list. The grid editor and any pending line are posted first, so the duplicate scan sees the
// latest values; a bill that is already a line is reported and not added again.
bool TSettleBillFrm::PickCurrent()
{
    if (!m_pick || Mode() == TBillMode::Checked || Mode() == TBillMode::Closed)
        return false;
    TTradeGathering* g = m_pick->Gathering();
    TDataSet* src = g->DataSet();
    if (!src->Active() || src->IsEmpty())
        return false;
    const int tradeId = g->BillIdFld->AsInteger();
    TDataSet* ds = m_settleLines->DataSet();
    Grid()->PostEditor();
    if (ds->State() == TDataSetState::Edit || ds->State() == TDataSetState::Insert)
        ds->Post();
    const int col = m_settleLines->TradeIdFld->Index();
    for (int i = 0; i < ds->RecordCount(); ++i)
        if (ds->ValueAt(i, col).toInt() == tradeId) {
            Prompter().Info(QStringLiteral("\r\n所添加的结算单据已存在!\t"));
            return false;
        }
    // Picking before the partner is chosen takes the bill's partner.
    if (!m_partner->HasChoice())
        m_partner->ChooseById(g->PartnerIdFld->AsInteger());
    // The new line has ids 0 and copies the trade bill's code, date, type, clerk, currency, due
    // amount and cash-settled amount; its amount starts at the bill's open balance, e.g. a bill
    // with 300 still open gives a line of 300, with discount 0.
    ds->Append();
    m_settleLines->dlIdFld->SetValue(0);
    m_settleLines->MastIdFld->SetValue(0);
    m_settleLines->TradeIdFld->SetValue(tradeId);
    m_settleLines->TradeCodeFld->SetValue(g->CodeFld->Value());
    m_settleLines->TradeDateFld->SetValue(g->BizDateFld->Value());
    m_settleLines->TradeTypeFld->SetValue(g->TypeNameFld->Value());
    m_settleLines->TradeManFld->SetValue(g->ManNameFld->Value());
    m_settleLines->BizhongNameFld->SetValue(g->BizhongNameFld->Value());
    m_settleLines->ShldFundFld->SetValue(g->ShldFundFld->Value());
    m_settleLines->RecpFundFld->SetValue(g->XianJieFundFld->Value());
    m_settleLines->LineFundFld->SetValue(g->BalanceFundFld->AsFloat());
    m_settleLines->dlDisFundFld->SetValue(0.0);
    ds->Post();
    // The bill is marked changed, the total follows the new line, and the amount cell opens for
    // editing so a part payment can be typed at once.
    Touched();
    SyncTotal();
    Grid()->EditCell(ds->RecNo(), m_settleLines->LineFundFld->FieldName());
    return true;
}

// The header set and the line set go to the print job in that order, with the print group from the
// window setup.
void TSettleBillFrm::PrintWith(TDataSet* header)
{
    TProjRep job;
    job.AddDataSets({header, Lines()});
    PrintJobHook()(job, m_settle.PrintGroup, false);
}

// Both bill windows are the same template over their traits, differing only in the setup they
// pass.
TReceiptBillFrm::TReceiptBillFrm(QWidget* parent) : TSettleBillFrmOf<TReceiptBillTraits>(ReceiptWinInfo(), parent) {}

TPaymentBillFrm::TPaymentBillFrm(QWidget* parent) : TSettleBillFrmOf<TPaymentBillTraits>(PaymentWinInfo(), parent) {}

namespace {
// Each window keeps its list dialog; "上一单"/"下一单" walk its list once it was searched.
const TBillFinderRegistration receiptFinder(BillKind::Receipt, [](QWidget* owner) -> std::unique_ptr<IBillFinder> {
    // Each call builds a fresh list dialog for that side, owned by the returned unique_ptr.
    return std::make_unique<TSettleFinderFrm>(ReceiptWinInfo(), owner);
});
const TBillFinderRegistration paymentFinder(BillKind::Payment, [](QWidget* owner) -> std::unique_ptr<IBillFinder> {
    return std::make_unique<TSettleFinderFrm>(PaymentWinInfo(), owner);
});
} // namespace

// The window is parented to the owner; the result is whether OpenBill loaded the bill.
bool OpenReceiptBillFrm(QWidget* owner, int billId)
{
    auto* frm = new TReceiptBillFrm(owner);
    return frm->OpenBill(billId);
}

bool OpenPaymentBillFrm(QWidget* owner, int billId)
{
    auto* frm = new TPaymentBillFrm(owner);
    return frm->OpenBill(billId);
}

// ---------------------------------------------------------------- the pick dialog

TSettlePickFrm::TSettlePickFrm(const TSettleWinInfo& info, QWidget* parent)
    : TADlgFrm(info.Side->IsReceipt ? QStringLiteral("ReceiptPickFrm") : QStringLiteral("PaymentPickFrm"), parent),
      m_tradeKind(info.Side->TradeKind)
{
    // Not modal, so the bill window stays usable and several bills can be picked one after
    // another.
    setWindowTitle(QStringLiteral("选择"));
    setModal(false);
    // Receipts settle sale bills and payments settle purchase bills, so the list comes from the
    // matching gathering set.
    if (info.Side->IsReceipt)
        m_set = new TSaleGathering(this);
    else
        m_set = new TBuyGathering(this);
    auto* top = new QHBoxLayout;
    auto* kwLabel = new QLabel(QStringLiteral("关键字:"), this);
    m_keyword = new TqdEdit(this);
    m_keyword->setObjectName(QStringLiteral("KeywordEdit"));
    m_keyword->TabOnEnter = false;
    m_keyword->setPlaceholderText(QStringLiteral("单号、单位、业务员或备注中的文字"));
    kwLabel->setBuddy(m_keyword);
    top->addWidget(kwLabel);
    top->addWidget(m_keyword, 1);
    Body()->addLayout(top);
    m_grid = new TqdDBGrid(this);
    m_grid->SetDataSet(m_set->DataSet());
    m_grid->SetLayoutId(info.PickGrid);
    Body()->addWidget(m_grid, 1);
    // The OK button acts as the pick button; see OnOk for why picking leaves the dialog open.
    m_pickButton = OkButton();
    m_pickButton->setText(QStringLiteral("选入(&O)"));
    CancelButton()->setText(QStringLiteral("关闭"));
    resize(900, 460);

    const bool receipt = info.Side->IsReceipt;
    m_grid->AddMenuItemTop(QStringLiteral("调出单据"), [this] {
        RunGuarded([this] {
            // An empty list opens nothing; otherwise the current bill opens in the context of the
            // bill window.
            if (!m_set->DataSet()->IsEmpty())
                Mall().ShowBill(m_tradeKind, parentWidget(), m_set->BillIdFld->AsInteger());
        });
    });
    m_grid->AddMenuItemTop(info.HistoryMenuText, [this, receipt] {
        RunGuarded([this, receipt] {
            if (m_set->DataSet()->IsEmpty())
                return;
            const int id = m_set->BillIdFld->AsInteger();
            if (receipt)
                Mall().ShowReceiptHistory(this, id);
            else
                Mall().ShowPaymentHistory(this, id);
        });
    });
    connect(m_grid, &QAbstractItemView::doubleClicked, this, [this] { OnOk(); });
    // The filter always keeps only bills with a non-zero balance; a keyword adds its condition,
    // e.g. "<balance field> <> 0 and (<keyword condition>)". A closed set is left alone.
    connect(m_keyword, &QLineEdit::textChanged, this, [this] {
        TDataSet* ds = m_set->DataSet();
        if (!ds->Active())
            return;
        QString text = m_set->BalanceFundFld->FieldName() + QStringLiteral(" <> 0");
        const QString kw = KeywordFilterText(ds, m_keyword->text());
        if (!kw.isEmpty())
            text += QStringLiteral(" and (") + kw + u')';
        ds->SetFilterText(text);
        ds->SetFiltered(true);
    });
}

// Hands the current row to OnPick, which the bill window sets, and always returns false, unlike
// the list dialog, where true leads to accept().
bool TSettlePickFrm::OnOk()
{
    if (OnPick)
        OnPick();
    return false;
}

// The condition is cleared each time, and a partner id of 0 or below lists bills of every partner.
// Re-emitting textChanged rebuilds the keyword filter for the new rows; the result is the record
// count of the set.
int TSettlePickFrm::Requery(int partnerId)
{
    TTradeCondition* c = m_set->TradeCondition();
    c->Clear();
    if (partnerId > 0)
        c->PartnerIdFld->SetValue(partnerId);
    m_set->OpenWhere();
    m_set->OnlyOpen(true);
    if (!m_keyword->text().isEmpty())
        Q_EMIT m_keyword->textChanged(m_keyword->text());
    return m_set->DataSet()->RecordCount();
}

// ---------------------------------------------------------------- the list dialog

std::function<bool(TSettleFinderFrm&)>& SettleFinderRunner()
{
    // Replaceable runner for Execute; the default runs the dialog modally and reports whether it
    // was accepted.
    static std::function<bool(TSettleFinderFrm&)> run = [](TSettleFinderFrm& f) { return f.exec() == QDialog::Accepted; };
    return run;
}

// Opens with the begin date on the first day of this month and the end unchecked, and searches at
// once.
TSettleFinderFrm::TSettleFinderFrm(const TSettleWinInfo& info, QWidget* parent) : TADlgFrm(info.FinderName, parent)
{
    setWindowTitle(info.FinderCaption);
    resize(900, 520);
    if (info.Side->IsReceipt)
        m_list = new TReceiptSet(this);
    else
        m_list = new TPaymentSet(this);
    auto* top = new QHBoxLayout;
    m_begin = new TqdDateTimePicker(this, true);
    m_begin->setObjectName(QStringLiteral("BeginDate"));
    m_end = new TqdDateTimePicker(this, true);
    m_end->setObjectName(QStringLiteral("EndDate"));
    auto* search = new QPushButton(info.Side->IsReceipt ? QStringLiteral("查找") : QStringLiteral("查询"), this);
    search->setObjectName(QStringLiteral("SearchButton"));
    auto* reset = new QPushButton(QStringLiteral("重置"), this);
    reset->setObjectName(QStringLiteral("ResetButton"));
    // Without auto-default, pressing Enter in the dialog does not press Search or Reset.
    search->setAutoDefault(false);
    reset->setAutoDefault(false);
    top->addWidget(new QLabel(QStringLiteral("时间段"), this));
    top->addWidget(m_begin);
    top->addWidget(new QLabel(QStringLiteral("至"), this));
    top->addWidget(m_end);
    top->addWidget(search);
    top->addWidget(reset);
    top->addStretch(1);
    Body()->addLayout(top);
    m_grid = new TqdDBGrid(this);
    TidyColumnWidths(m_list->DataSet());
    m_grid->SetDataSet(m_list->DataSet());
    m_grid->SetLayoutId(info.FinderGrid);
    Body()->addWidget(m_grid, 1);
    OkButton()->setText(QStringLiteral("打开(&O)"));
    connect(search, &QPushButton::clicked, this, [this] { RunGuarded([this] { Search(); }); });
    connect(reset, &QPushButton::clicked, this, [this] { ResetDates(); });
    // Double-click accepts only when a row with a positive id is current.
    connect(m_grid, &QAbstractItemView::doubleClicked, this, [this] {
        if (OnOk())
            accept();
    });
    // ResetDates unchecks both dates first; then only the begin date is set and checked, so the
    // end stays unchecked.
    ResetDates();
    m_begin->SetAsDate(FirstDayOfMonth());
    m_begin->SetChecked(true);
    Search();
}

void TSettleFinderFrm::ResetDates()
{
    m_begin->SetChecked(false);
    m_end->SetChecked(false);
}

// Search adds a bound only for a date that AsDate returns as valid; with none, the whole list is
// opened. The result is OpenWhere's return value.
int TSettleFinderFrm::Search()
{
    TSettleWhere* w = m_list->Where();
    w->Clear();
    const QDate b = m_begin->AsDate(), e = m_end->AsDate();
    if (b.isValid())
        w->BizDate1Fld->SetValue(b);
    if (e.isValid())
        w->BizDate2Fld->SetValue(e);
    return m_list->OpenWhere();
}

int TSettleFinderFrm::CurrentId() const
{
    TDataSet* ds = m_list->DataSet();
    if (!ds->Active() || ds->IsEmpty())
        return 0;
    return m_list->IdFld->AsInteger();
}

// The ids of every row in set order; empty while the set is closed.
QVector<int> TSettleFinderFrm::ResultIds() const
{
    QVector<int> ids;
    TDataSet* ds = m_list->DataSet();
    if (!ds->Active())
        return ids;
    const int col = m_list->IdFld->Index();
    for (int row = 0; row < ds->RecordCount(); ++row)
        ids.append(ds->ValueAt(row, col).toInt());
    return ids;
}

// Remembers the current id; true only for a positive id, so an empty list cannot be opened.
bool TSettleFinderFrm::OnOk()
{
    m_opened = CurrentId();
    return m_opened > 0;
}

// Clearing m_opened when the run is not accepted drops an id that OnOk stored before a cancel.
// True only when accepted with a positive id.
bool TSettleFinderFrm::Execute()
{
    m_opened = 0;
    const bool opened = SettleFinderRunner()(*this);
    if (!opened)
        m_opened = 0;
    return opened && m_opened > 0;
}

// ---------------------------------------------------------------- the history dialog

TSettleHistoryFrm::TSettleHistoryFrm(const TSettleSide& side, int tradeBillId, QWidget* parent)
    : TAInfoDlgFrm(side.IsReceipt ? QStringLiteral("RecetailFrm") : QStringLiteral("PaycordFrm"), parent)
{
    const bool r = side.IsReceipt;
    setWindowTitle(r ? QStringLiteral("收款过程") : QStringLiteral("付款过程"));
    // The dialog deletes itself on close; ShowSettleHistory keeps no pointer to it.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(760, 440);

    // The bill's own figures, from the settlement list restricted to it.
    std::unique_ptr<TTradeGathering> g;
    if (r)
        g = std::make_unique<TSaleGathering>();
    else
        g = std::make_unique<TBuyGathering>();
    // Restricted to the one trade bill; if no row comes back, every value below stays blank.
    g->TradeCondition()->BillIdFld->SetValue(tradeBillId);
    g->OpenWhere();
    const bool found = !g->DataSet()->IsEmpty();
    auto money = [&](TField* f) { return found ? MoneyText(f->AsFloat()) : QString(); };
    const QList<QPair<QString, QString>> rows{
        {r ? QStringLiteral("客户名称:") : QStringLiteral("供货商:"), found ? g->PartnerNameFld->AsString() : QString()},
        {r ? QStringLiteral("销售单号:") : QStringLiteral("进货单号:"), found ? g->CodeFld->AsString() : QString()},
        {r ? QStringLiteral("本单应收:") : QStringLiteral("本单应付:"), money(g->ShldFundFld)},
        {QStringLiteral("本单折让:"), money(g->DiscountFundFld)},
        {QStringLiteral("本单现结:"), money(g->XianJieFundFld)},
        {r ? QStringLiteral("本单已收:") : QStringLiteral("本单已付:"),
         found ? MoneyText(g->SettledFundFld->AsFloat() + g->XianJieFundFld->AsFloat()) : QString()},
        {r ? QStringLiteral("本单未收:") : QStringLiteral("本单未付:"), money(g->BalanceFundFld)},
    };
    auto* head = new QGridLayout;
    for (int i = 0; i < rows.size(); ++i) {
        auto* caption = new QLabel(rows[i].first, this);
        auto* value = new QLabel(rows[i].second, this);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // Seven pairs, four per grid row: e.g. i = 5 goes to row 1, columns 2 and 3.
        head->addWidget(caption, i / 4, (i % 4) * 2);
        head->addWidget(value, i / 4, (i % 4) * 2 + 1);
        // Keyed by the caption text including its colon, which is the key HeadValue needs.
        m_values.insert(rows[i].first, value);
    }
    for (int c : {1, 3, 5, 7})
        head->setColumnStretch(c, 1);
    Body()->addLayout(head);

    m_set = new TSettleHistorySet(side, this);
    m_set->OpenFor(tradeBillId);
    m_grid = new TqdDBGrid(this);
    TidyColumnWidths(m_set->DataSet());
    m_grid->SetDataSet(m_set->DataSet());
    m_grid->SetLayoutId(r ? 312 : 313);
    // The footer sums the received and discount columns of the history.
    m_grid->SetFooterSum(QStringLiteral("Recfund"));
    m_grid->SetFooterSum(QStringLiteral("Disfund"));
    Body()->addWidget(m_grid, 1);
    m_grid->AddMenuItemTop(QStringLiteral("查看单据"), [this] { RunGuarded([this] { OpenCurrent(); }); });
    auto* open = new QPushButton(QStringLiteral("查看单据"), this);
    open->setAutoDefault(false);
    connect(open, &QPushButton::clicked, this, [this] { RunGuarded([this] { OpenCurrent(); }); });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(open);
    buttons->addStretch(1);
    Body()->addLayout(buttons);
    connect(m_grid, &QAbstractItemView::doubleClicked, this, [this] { RunGuarded([this] { OpenCurrent(); }); });
}

// An unknown caption gives an empty string.
QString TSettleHistoryFrm::HeadValue(const QString& caption) const
{
    QLabel* l = m_values.value(caption);
    return l ? l->text() : QString();
}

// Opens the bill of the current history row by that row's own bill type, in the context of the
// parent window; an empty or closed set opens nothing.
void TSettleHistoryFrm::OpenCurrent()
{
    TDataSet* ds = m_set->DataSet();
    if (!ds->Active() || ds->IsEmpty())
        return;
    Mall().ShowBill(m_set->BillTypeFld->AsInteger(), parentWidget(), m_set->BillIdFld->AsInteger());
}

// Ids of 0 or below open nothing; otherwise the dialog is shown without blocking and frees itself
// on close.
void ShowSettleHistory(const TSettleSide& side, QWidget* owner, int tradeBillId)
{
    if (tradeBillId <= 0)
        return;
    auto* frm = new TSettleHistoryFrm(side, tradeBillId, owner);
    frm->show();
    frm->raise();
}
