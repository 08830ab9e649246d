/*
 * Implements the supplier and client editors around one shared set of partner fields, the district
 * picker the client editor opens, and the install of both editors as list hooks. Each editor
 * builds its form with TPartnerFields::Create, fills it with Show, checks the name and builds by
 * reading the fields over a copy of the stored record. The client editor keeps its district as Id,
 * code and name apart from the form, changed only through the picker's callback. The picker loads
 * its own district tree, selects the current code, and can open the district window and reload.
 */
#include "PartnerEditors.h"

#include "DistrictFrm.h"
#include "MasterDataWindows.h"
#include "core/ErrorDisplay.h"
#include "core/QdControls.h"
#include "data/Helpers.h"
#include "masterdata/CodeTree.h"
#include "masterdata/PartnerSet.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>

// ---------------------------------------------------------------- shared fields

void TPartnerFields::Create(QFormLayout* form, const std::function<void(QFormLayout*)>& extra)
{
    NameEdit = AddEditRow(form, QStringLiteral("单位名称"), QStringLiteral("NameEdit"), 50);
    // Replaces the row's label with rich text that adds a red star, marking the one field Validate
    // requires.
    static_cast<QLabel*>(form->labelForField(NameEdit))->setText(QStringLiteral("<font color=red>*</font>单位名称"));
    LookIdEdit = AddEditRow(form, QStringLiteral("助查码"), QStringLiteral("LookIdEdit"), 20);
    LinkmanEdit = AddEditRow(form, QStringLiteral("联系人"), QStringLiteral("LinkmanEdit"), 30);
    TelEdit = AddEditRow(form, QStringLiteral("联系电话"), QStringLiteral("TelEdit"), 50);
    FaxEdit = AddEditRow(form, QStringLiteral("传真号码"), QStringLiteral("FaxEdit"), 50);
    AddrEdit = AddEditRow(form, QStringLiteral("联系地址"), QStringLiteral("AddrEdit"), 50);
    // The last argument is the maximum length, e.g. 6 characters for the postcode.
    ZipEdit = AddEditRow(form, QStringLiteral("邮编"), QStringLiteral("ZipEdit"), 6);
    if (extra)
        extra(form);
    BankEdit = AddEditRow(form, QStringLiteral("开户银行"), QStringLiteral("BankEdit"), 50);
    BankIdEdit = AddEditRow(form, QStringLiteral("银行帐号"), QStringLiteral("BankIdEdit"), 30);
    TaxIdEdit = AddEditRow(form, QStringLiteral("税号"), QStringLiteral("TaxIdEdit"), 30);
    UrlEdit = AddEditRow(form, QStringLiteral("网址"), QStringLiteral("UrlEdit"), 50);
    EmailEdit = AddEditRow(form, QStringLiteral("电子邮件"), QStringLiteral("EmailEdit"), 50);
    NoteMemo = AddMemoRow(form, QStringLiteral("备注"), QStringLiteral("NoteMemo"));
}

// The client editor passes its RClient here as well, through the const RSupplier& parameter.
void TPartnerFields::Show(const RSupplier& r)
{
    NameEdit->setText(r.Name);
    LookIdEdit->setText(r.LookId);
    LinkmanEdit->setText(r.Linkman);
    TelEdit->setText(r.Tel);
    FaxEdit->setText(r.Fax);
    AddrEdit->setText(r.Addr);
    ZipEdit->setText(r.Zip);
    BankEdit->setText(r.Bank);
    BankIdEdit->setText(r.BankId);
    TaxIdEdit->setText(r.TaxId);
    UrlEdit->setText(r.Url);
    EmailEdit->setText(r.Email);
    NoteMemo->setPlainText(r.Note);
}

// Text fields are trimmed, but the memo is kept as typed with its line breaks; members the form
// does not show stay as they were in r.
void TPartnerFields::Read(RSupplier& r) const
{
    r.Name = NameEdit->text().trimmed();
    r.LookId = LookIdEdit->text().trimmed();
    r.Linkman = LinkmanEdit->text().trimmed();
    r.Tel = TelEdit->text().trimmed();
    r.Fax = FaxEdit->text().trimmed();
    r.Addr = AddrEdit->text().trimmed();
    r.Zip = ZipEdit->text().trimmed();
    r.Bank = BankEdit->text().trimmed();
    r.BankId = BankIdEdit->text().trimmed();
    r.TaxId = TaxIdEdit->text().trimmed();
    r.Url = UrlEdit->text().trimmed();
    r.Email = EmailEdit->text().trimmed();
    r.Note = NoteMemo->toPlainText();
}

// The trimmed text is tested, so a name of only spaces counts as empty.
bool TPartnerFields::Validate() const
{
    if (!NameEdit->text().trimmed().isEmpty())
        return true;
    ShowInfo(QStringLiteral("名称不能为空"));
    NameEdit->setFocus();
    return false;
}

// ---------------------------------------------------------------- supplier

TSupplierEditorFrm::TSupplierEditorFrm(const RSupplier& record, TSaveFn save, QWidget* parent)
    : TDictEditorFrm(QStringLiteral("SupplierEditorFrm"), record, std::move(save), parent)
{
    // Id > 0 marks a stored record; a new one (Id 0) is titled 新建.
    setWindowTitle(record.Id > 0 ? record.Name : QStringLiteral("新建"));
    Fields.Create(AddEditorForm(this));
    Fields.Show(record);
}

RSupplier TSupplierEditorFrm::Build() const
{
    // Starting from the stored record keeps members the form does not show, such as Id.
    RSupplier r = m_record;
    Fields.Read(r);
    return r;
}

// The focus is put on the name each time the dialog is shown.
void TSupplierEditorFrm::showEvent(QShowEvent* e)
{
    TDictEditorFrm::showEvent(e);
    Fields.NameEdit->setFocus();
}

// ---------------------------------------------------------------- client

TClientEditorFrm::TClientEditorFrm(const RClient& record, TSaveFn save, QWidget* parent)
    : TDictEditorFrm(QStringLiteral("ClientEditorFrm"), record, std::move(save), parent),
      m_distId(record.DistrictId), m_distCode(record.DistCode), m_distName(record.DistName)
{
    setWindowTitle(record.Id > 0 ? record.Name : QStringLiteral("新建"));
    // The district row is built in the callback so it lands between the address and bank rows; the
    // edit is read-only because the district changes only through the picker.
    Fields.Create(AddEditorForm(this), [this](QFormLayout* form) {
        auto* row = new QHBoxLayout;
        row->setSpacing(4);
        DistEdit = new TqdEdit(this);
        DistEdit->setObjectName(QStringLiteral("DistEdit"));
        DistEdit->setReadOnly(true);
        DistButton = new QPushButton(QStringLiteral("..."), this);
        DistButton->setObjectName(QStringLiteral("DistButton"));
        DistButton->setFixedWidth(32);
        // autoDefault off keeps the button from becoming the dialog's default while it has the
        // focus.
        DistButton->setAutoDefault(false);
        row->addWidget(DistEdit, 1);
        row->addWidget(DistButton);
        form->addRow(QStringLiteral("区域"), row);
    });
    Fields.Show(record);
    // With Id 0 the box stays empty, even if the record carries a name.
    DistEdit->setText(m_distId > 0 ? m_distName : QString());
    // The pick runs under RunGuarded, so a failure there ends only the pick and the editor stays
    // open.
    connect(DistButton, &QPushButton::clicked, this, [this] { RunGuarded([this] { PickDistrict(); }); });
}

// Any Id ≤ 0 clears all three values, so it behaves like no district: e.g. Id -1 with code "01"
// leaves Id 0 and an empty code and name.
void TClientEditorFrm::SetDistrict(const RDistrict& d)
{
    m_distId = d.Id > 0 ? d.Id : 0;
    m_distCode = m_distId > 0 ? d.Code : QString();
    m_distName = m_distId > 0 ? d.Name : QString();
    DistEdit->setText(m_distName);
}

// The picker opens on the current code. Its callback accepts every district it is given, so the
// editor's values change only through it and the runner's result is not needed.
void TClientEditorFrm::PickDistrict()
{
    TDistPickerFrm picker(m_distCode, [this](const RDistrict& d) {
        SetDistrict(d);
        return true;
    }, this);
    DistPickerRunner()(picker);
}

RClient TClientEditorFrm::Build() const
{
    // The district fields come from the editor's own state, not from the form.
    RClient r = m_record;
    Fields.Read(r);
    r.DistrictId = m_distId; // 0: stored as NULL
    r.DistCode = m_distCode;
    r.DistName = m_distName;
    return r;
}

void TClientEditorFrm::showEvent(QShowEvent* e)
{
    TDictEditorFrm::showEvent(e);
    Fields.NameEdit->setFocus();
}

// ---------------------------------------------------------------- district picker

std::function<bool(TDistPickerFrm& picker)>& DistPickerRunner()
{
    // One static runner, shared by every client editor and replaced through the returned
    // reference.
    static std::function<bool(TDistPickerFrm&)> runner = [](TDistPickerFrm& picker) { return picker.Execute(); };
    return runner;
}

TDistPickerFrm::TDistPickerFrm(const QString& currentCode, TPickFn pick, QWidget* parent)
    : TADlgFrm(QStringLiteral("DistPickerFrm"), parent), m_tree(std::make_unique<TDistTree>()), m_pick(std::move(pick))
{
    setWindowTitle(QStringLiteral("选择"));
    // The picker loads its own tree for browsing, apart from the district window's tree.
    m_tree->LoadFromDatabase(TCodeTree::TLoad::Browse);
    m_model = new TCodeTreeModel(m_tree.get(), this);
    m_view = new QTreeView(this);
    m_view->setObjectName(QStringLiteral("DistView"));
    m_view->setHeaderHidden(true);
    m_view->setModel(m_model);
    m_view->setMinimumSize(260, 320);
    m_view->expandAll();
    Body()->addWidget(m_view, 1);
    auto* tools = new QHBoxLayout;
    m_setup = new QPushButton(QStringLiteral("设置..."), this);
    m_setup->setObjectName(QStringLiteral("SetupButton"));
    m_setup->setAutoDefault(false);
    tools->addWidget(m_setup);
    tools->addStretch(1);
    Body()->addLayout(tools);
    connect(m_setup, &QPushButton::clicked, this, &TDistPickerFrm::Setup);

    // The tree's selection follows the view's current row, so OnOk and the reload in Setup work
    // from the tree.
    connect(m_view->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { m_tree->Select(m_model->NodeOf(current)); });
    // Only a district without sub-districts is picked by a double click, and the dialog closes
    // only when OnOk accepts it.
    connect(m_view, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        const TCodeTree::Node* node = m_model->NodeOf(index);
        if (node && !node->HasChildren() && OnOk())
            accept();
    });
    // An empty or unknown code falls back to the first root, so whenever the tree has districts
    // one is current.
    if (!SelectCode(currentCode) && !m_tree->Roots().empty())
        m_view->setCurrentIndex(m_model->IndexOf(m_tree->Roots().front().get()));
}

TDistPickerFrm::~TDistPickerFrm()
{
    m_view->setModel(nullptr); // the model looks into the tree, which goes first
}

// An empty code fails at once without asking the tree; on success the view's current row follows
// the tree's selection.
bool TDistPickerFrm::SelectCode(const QString& code)
{
    if (code.isEmpty() || !m_tree->SelectByCode(code))
        return false;
    m_view->setCurrentIndex(m_model->IndexOf(m_tree->Selected()));
    return true;
}

// EditDistricts checks right 9 and runs the district window; a refusal ends the guard before the
// reload.
void TDistPickerFrm::Setup()
{
    RunGuarded([this] {
        EditDistricts(this);
        // Codes change on every save; the tree keeps the selected district by its Id.
        m_tree->Reload();
    });
    // After the reload the view is expanded again and its current row set from the tree's
    // selection, when there is one.
    m_view->expandAll();
    if (m_tree->Selected())
        m_view->setCurrentIndex(m_model->IndexOf(m_tree->Selected()));
}

// Id ≤ 0 (nothing picked) or a missing callback keeps the dialog open; otherwise the callback's
// answer decides.
bool TDistPickerFrm::OnOk()
{
    const RTreeRow row = m_tree->SelectedRow();
    if (row.Id <= 0 || !m_pick)
        return false;
    return m_pick(row);
}

// ---------------------------------------------------------------- editor hooks

namespace {

// Runs the partner dialog through DictEditorRunner like the dictionary editors, changing record
// only after OK.
template <class TList, class TFrm>
void InstallPartnerEditor()
{
    using R = typename TList::Record;
    TList::Editor() = [](R& record, const typename TList::TSaveFn& save) {
        TFrm editor(record, save);
        if (!DictEditorRunner()(editor))
            return false;
        record = editor.Record();
        return true;
    };
}

} // namespace

void InstallPartnerEditors()
{
    InstallPartnerEditor<TSupplierList, TSupplierEditorFrm>();
    InstallPartnerEditor<TClientList, TClientEditorFrm>();
}
