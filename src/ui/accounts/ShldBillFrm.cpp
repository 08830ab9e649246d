#include "ui/accounts/ShldBillFrm.h"

#include "ui/accounts/ShldFinderFrm.h"
#include "ui/core/Mall.h"

#include "core/Operator.h"
#include "data/Database.h"
#include "reports/Rep.h"
#include "ui/bills/BillChoice.h"
#include "ui/core/QdControls.h"
#include "ui/reports/ReportPrint.h"

#include <QGridLayout>
#include <QLabel>

namespace {
// The finders of both kinds; registered here, where the façade's openers keep the file linked.
const TBillFinderRegistration kShldinFinder(BillKind::Shldin, [](QWidget* owner) -> std::unique_ptr<IBillFinder> {
    return std::make_unique<TShldFinderFrm>(ShldSide::In, owner);
});
const TBillFinderRegistration kShldoutFinder(BillKind::Shldout, [](QWidget* owner) -> std::unique_ptr<IBillFinder> {
    return std::make_unique<TShldFinderFrm>(ShldSide::Out, owner);
});

QLabel* FieldLabel(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

TBillWindowInfo WindowInfo(const TShldSide& s)
{
    return {QStringLiteral("ShldBillFrm"), s.Title,
            s.IsClient ? 6 : 7, s.NewRight, 0};
}
} // namespace

std::function<void(TRep& job, int group, bool book)>& BookPrintHook()
{
    static std::function<void(TRep&, int, bool)> hook = [](TRep& job, int group, bool book) {
        if (book)
            PrintBook(job, group);
        else
            PrintJob(job, group);
    };
    return hook;
}

TShldBillFrm::TShldBillFrm(const TShldSide& side, QWidget* parent) : TBillFrm(WindowInfo(side), parent), m_side(side), m_keeper(side)
{
    SetKeeper(&m_keeper);
    QGridLayout* head = HeaderGrid();
    m_date = new TqdDateTimePicker(this);
    m_date->setObjectName(QStringLiteral("DateEdit"));
    m_partner = new TBillChoice(side.IsClient ? TChoiceKind::Client : TChoiceKind::Supplier, true, this);
    m_partner->setObjectName(QStringLiteral("PartnerBox"));
    m_item = new TBillChoice(side.IsClient ? TChoiceKind::ShldinItem : TChoiceKind::ShldoutItem, true, this);
    m_item->setObjectName(QStringLiteral("ItemBox"));
    m_fund = new TqdEdit(this);
    m_fund->setObjectName(QStringLiteral("FundEdit"));
    m_fund->EditType = TEditType::etNumber;
    m_fund->setAlignment(Qt::AlignRight);
    m_sign = new TqdComboBox(this);
    m_sign->setObjectName(QStringLiteral("SignBox"));
    m_sign->addItems({QStringLiteral("增加"), QStringLiteral("减少")});
    m_handman = new TBillChoice(TChoiceKind::Employee, true, this);
    m_handman->setObjectName(QStringLiteral("HandmanBox"));
    m_note = new TqdEdit(this);
    m_note->setObjectName(QStringLiteral("NoteEdit"));
    m_note->setMaxLength(50);

    auto* partnerLabel = FieldLabel(QStringLiteral("单位"), this);
    auto* itemLabel = FieldLabel(QStringLiteral("项目"), this);
    auto* signLabel = FieldLabel(QStringLiteral("方向"), this);
    auto* handmanLabel = FieldLabel(QStringLiteral("经手人"), this);
    head->addWidget(FieldLabel(QStringLiteral("日期"), this), 0, 0);
    head->addWidget(m_date, 0, 1);
    head->addWidget(partnerLabel, 0, 2);
    head->addWidget(m_partner, 0, 3);
    head->addWidget(itemLabel, 1, 0);
    head->addWidget(m_item, 1, 1);
    head->addWidget(FieldLabel(QStringLiteral("金额"), this), 1, 2);
    head->addWidget(m_fund, 1, 3);
    head->addWidget(signLabel, 2, 0);
    head->addWidget(m_sign, 2, 1);
    head->addWidget(handmanLabel, 2, 2);
    head->addWidget(m_handman, 2, 3);
    head->addWidget(FieldLabel(QStringLiteral("备注"), this), 3, 0);
    head->addWidget(m_note, 3, 1, 1, 3);
    head->setColumnStretch(1, 1);
    head->setColumnStretch(3, 2);

    for (TBillChoice* c : {m_partner, m_item, m_handman}) {
        c->Refill();
        AddInput(c);
        connect(c, &TBillChoice::Changed, this, &TShldBillFrm::Touched);
    }
    for (QWidget* w : {static_cast<QWidget*>(m_date), static_cast<QWidget*>(m_fund), static_cast<QWidget*>(m_sign),
                       static_cast<QWidget*>(m_note)})
        AddInput(w);
    connect(m_date, &TqdDateTimePicker::Changed, this, &TShldBillFrm::Touched);
    connect(m_fund, &QLineEdit::textEdited, this, &TShldBillFrm::Touched);
    connect(m_note, &QLineEdit::textEdited, this, &TShldBillFrm::Touched);
    connect(m_sign, qOverload<int>(&QComboBox::activated), this, &TShldBillFrm::Touched);
    AddRequired(itemLabel, m_item, [this] { return m_item->HasChoice(); });
    AddRequired(partnerLabel, m_partner, [this] { return m_partner->HasChoice(); });
    AddRequired(signLabel, m_sign, [this] { return m_sign->currentIndex() >= 0; });
    AddRequired(handmanLabel, m_handman, [this] { return m_handman->HasChoice(); });
    resize(780, 340);
}

void TShldBillFrm::ShowRecord(const RShld& b)
{
    m_date->SetAsDate(b.BizDate.isValid() ? b.BizDate : QDate::currentDate());
    m_partner->SelectById(b.ClientId);
    m_item->SelectById(b.ItemId);
    m_fund->SetAsDouble(b.Fund1);
    m_sign->setCurrentIndex(b.Sign == -1 ? 1 : b.Sign == 1 ? 0 : -1);
    m_handman->SelectById(b.HandmanId);
    m_note->setText(b.Note);
}

void TShldBillFrm::ShowBill() { ShowRecord(m_keeper.Current); }

void TShldBillFrm::ShowNewBill(bool copy)
{
    RShld b;
    if (copy)
        b = m_keeper.Current;
    b.Id = 0;
    b.Code.clear();
    b.Checkman.clear();
    b.CheckTime = QDateTime();
    b.BizDate = Database().ServerNow().date();
    if (!copy) {
        b.Sign = 1;
        b.BizhongRate = 1;
    }
    m_build = b;
    ShowRecord(b);
}

void TShldBillFrm::BuildBill()
{
    // A changed bill starts from the one loaded, a new one from an empty record.
    RShld b = Mode() == TBillMode::New ? RShld() : m_keeper.Current;
    if (Mode() == TBillMode::New) {
        b.BizhongId = m_build.BizhongId;
        b.BizhongRate = m_build.BizhongRate > 0 ? m_build.BizhongRate : 1;
    }
    b.BizDate = m_date->AsDate();
    b.ClientId = m_partner->SelectedId();
    b.ClientName = m_partner->SelectedName();
    b.ItemId = m_item->SelectedId();
    b.ItemName = m_item->SelectedName();
    b.Fund1 = m_fund->AsDouble();
    b.Sign = m_sign->currentIndex() == 1 ? -1 : 1;
    b.HandmanId = m_handman->SelectedId();
    b.HandmanName = m_handman->SelectedName();
    b.Note = m_note->text();
    m_build = b;
}

bool TShldBillFrm::StoreBill(QString& message)
{
    RShld b = m_build;
    if (!ShldStore::Save(m_side, b, message))
        return false;
    // Reload so that the names and stamps on show are the stored ones.
    if (!m_keeper.Load(b.Id))
        m_keeper.Current = b;
    return true;
}

void TShldBillFrm::PrintBill()
{
    TShldSet list(m_side);
    list.Where()->BillIdFld->SetValue(m_keeper.Current.Id);
    list.OpenWhere();
    TProjRep job;
    job.AddDataSets({list.DataSet()});
    BookPrintHook()(job, m_side.IsClient ? 14 : 6, false);
}

bool OpenShldinBillFrm(QWidget* owner, int billId)
{
    auto* frm = new TShldinBillFrm(owner);
    return frm->OpenBill(billId);
}

bool OpenShldoutBillFrm(QWidget* owner, int billId)
{
    auto* frm = new TShldoutBillFrm(owner);
    return frm->OpenBill(billId);
}
