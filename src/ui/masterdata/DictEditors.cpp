/*
 * Dialogs that edit one dictionary record each (employee, warehouse or shop, currency, cash or
 * bank account, size, finance item), plus the form helpers they share. Each constructor builds its
 * rows with AddEditorForm, AddEditRow and AddMemoRow and then fills them from the record it was
 * given. OnOk runs the editor's Validate, then Build, then the save callback, all inside
 * RunGuarded. Build always starts from a copy of m_record, so fields the form does not show, such
 * as Id, are carried through to the save. m_record is replaced only after the save callback
 * reports success.
 */
#include "DictEditors.h"

#include "core/ErrorDisplay.h"
#include "core/QdControls.h"
#include "data/Helpers.h"
#include "data/Prompter.h"

#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

template <class R>
bool TDictEditorFrm<R>::OnOk()
{
    // The lambda reports success only through this flag, so a failed Validate, a false from
    // m_save, or an error caught by RunGuarded all make OnOk return false.
    bool saved = false;
    // A refused right, an unreadable number or a database error is shown and the input stays.
    RunGuarded([this, &saved] {
        if (!Validate())
            return;
        R record = Build();
        // m_record is assigned only after a successful save, so a failed attempt leaves the
        // original record as the base for the next Build.
        if (m_save(record)) {
            m_record = record;
            saved = true;
        }
    });
    return saved;
}

// Explicit instantiations let other translation units use the member definitions kept in this
// .cpp; a record type missing from this list fails at link time when used with TDictEditorFrm.
template class TDictEditorFrm<REmployee>;
template class TDictEditorFrm<RHouse>;
template class TDictEditorFrm<RBizhong>;
template class TDictEditorFrm<RBank>;
template class TDictEditorFrm<RSize>;
template class TDictEditorFrm<RFnItem>;
template class TDictEditorFrm<RWare>;
template class TDictEditorFrm<RSupplier>;
template class TDictEditorFrm<RClient>;

// The form is added to the dialog's Body before any rows exist, which is what gives the later rows
// a widget through form->parentWidget().
QFormLayout* AddEditorForm(TADlgFrm* dlg)
{
    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setHorizontalSpacing(10);
    form->setVerticalSpacing(8);
    form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    dlg->Body()->addLayout(form);
    return form;
}

// A maxLength of 0 or less leaves the edit's own limit; the rate and balance number boxes pass 0.
TqdEdit* AddEditRow(QFormLayout* form, const QString& caption, const QString& objectName, int maxLength)
{
    auto* edit = new TqdEdit(form->parentWidget());
    edit->setObjectName(objectName);
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    edit->setMinimumWidth(240);
    form->addRow(caption, edit);
    return edit;
}

// The height is capped at 90 pixels and the horizontal scroll bar is removed, so long notes wrap
// within the row instead of widening the dialog.
TqdMemo* AddMemoRow(QFormLayout* form, const QString& caption, const QString& objectName)
{
    auto* memo = new TqdMemo(form->parentWidget());
    memo->setObjectName(objectName);
    memo->setMinimumSize(240, 70);
    memo->setMaximumHeight(90); // a few lines; the dialog should not grow into a page
    memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    form->addRow(caption, memo);
    return memo;
}

namespace {

// A number as the rate and balance boxes show it: empty for 0.
QString NumberText(double v) { return v == 0 ? QString() : QString::number(v, 'g', 15); }

// Returns true when the text is blank after trimming, so "   " counts as missing; callers negate
// it to get Validate's result. Before returning true it shows the message and moves focus to the
// edit.
bool NameMissing(TqdEdit* name, const QString& message)
{
    if (!name->text().trimmed().isEmpty())
        return false;
    ShowInfo(message);
    name->setFocus();
    return true;
}

} // namespace

// ---------------------------------------------------------------- employee

TEmployeeEditorFrm::TEmployeeEditorFrm(const REmployee& record, TSaveFn save, QWidget* parent)
    : TDictEditorFrm(QStringLiteral("EmployeeEditorFrm"), record, std::move(save), parent)
{
    // A saved record (Id > 0) shows its own name in the title, and a new one shows "新建".
    setWindowTitle(record.Id > 0 ? record.Name : QStringLiteral("新建"));
    QFormLayout* form = AddEditorForm(this);
    NameEdit = AddEditRow(form, QStringLiteral("姓名"), QStringLiteral("NameEdit"), 30);
    // The required field carries the star.
    static_cast<QLabel*>(form->labelForField(NameEdit))->setText(QStringLiteral("<font color=red>*</font>姓名"));
    SexBox = new TqdComboBox(this);
    SexBox->setObjectName(QStringLiteral("SexBox"));
    SexBox->addItems({QStringLiteral("男"), QStringLiteral("女")});
    form->addRow(QStringLiteral("性别"), SexBox);
    TelEdit = AddEditRow(form, QStringLiteral("联系电话"), QStringLiteral("TelEdit"), 30);
    AddrEdit = AddEditRow(form, QStringLiteral("联系地址"), QStringLiteral("AddrEdit"), 50);
    NoteMemo = AddMemoRow(form, QStringLiteral("备注"), QStringLiteral("NoteMemo"));

    NameEdit->setText(record.Name);
    // Any Sex other than "女", including an empty one, selects "男". Because Build writes back the
    // combo text, an empty Sex is saved as "男".
    SexBox->setCurrentIndex(record.Sex == QStringLiteral("女") ? 1 : 0);
    TelEdit->setText(record.Tel);
    AddrEdit->setText(record.Addr);
    NoteMemo->setPlainText(record.Note);
}

bool TEmployeeEditorFrm::Validate()
{
    // This check matches NameMissing but shows its message through Prompter().Info.
    if (!NameEdit->text().trimmed().isEmpty())
        return true;
    Prompter().Info(QStringLiteral("姓名不能为空"));
    NameEdit->setFocus();
    return false;
}

REmployee TEmployeeEditorFrm::Build() const
{
    // Copying m_record keeps Id and every field the form does not show.
    REmployee r = m_record;
    r.Name = NameEdit->text().trimmed();
    r.Sex = SexBox->currentText();
    r.Tel = TelEdit->text().trimmed();
    r.Addr = AddrEdit->text().trimmed();
    // The memo text is stored as typed, without the trimming applied to the single-line edits.
    r.Note = NoteMemo->toPlainText();
    return r;
}

// ---------------------------------------------------------------- warehouse

THouseEditorFrm::THouseEditorFrm(const RHouse& record, TSaveFn save, QWidget* parent)
    : TDictEditorFrm(QStringLiteral("HouseEditorFrm"), record, std::move(save), parent)
{
    setWindowTitle(QStringLiteral("仓库或店铺设置"));
    QFormLayout* form = AddEditorForm(this);
    NameEdit = AddEditRow(form, QStringLiteral("名称"), QStringLiteral("NameEdit"), 20);
    MgrEdit = AddEditRow(form, QStringLiteral("负责人"), QStringLiteral("MgrEdit"), 30);
    TelEdit = AddEditRow(form, QStringLiteral("电话"), QStringLiteral("TelEdit"), 50);
    AddrEdit = AddEditRow(form, QStringLiteral("地址"), QStringLiteral("AddrEdit"), 50);
    NoteEdit = AddEditRow(form, QStringLiteral("备注"), QStringLiteral("NoteEdit"), 50);

    NameEdit->setText(record.Name);
    MgrEdit->setText(record.Mgr);
    TelEdit->setText(record.Tel);
    AddrEdit->setText(record.Addr);
    NoteEdit->setText(record.Note);
}

bool THouseEditorFrm::Validate()
{
    // The message is built with arg, giving "名称 必须填写.".
    return !NameMissing(NameEdit, QStringLiteral("%1 必须填写.").arg(QStringLiteral("名称")));
}

RHouse THouseEditorFrm::Build() const
{
    RHouse r = m_record;
    r.Name = NameEdit->text().trimmed();
    r.Mgr = MgrEdit->text().trimmed();
    r.Tel = TelEdit->text().trimmed();
    r.Addr = AddrEdit->text().trimmed();
    r.Note = NoteEdit->text().trimmed();
    return r;
}

// ---------------------------------------------------------------- currency

TBizhongEditorFrm::TBizhongEditorFrm(const RBizhong& record, TSaveFn save, QWidget* parent)
    : TDictEditorFrm(QStringLiteral("BizhongEditorFrm"), record, std::move(save), parent)
{
    setWindowTitle(record.Id > 0 ? QStringLiteral("币种") : QStringLiteral("添加新币种"));
    QFormLayout* form = AddEditorForm(this);
    NameEdit = AddEditRow(form, QStringLiteral("币种"), QStringLiteral("NameEdit"), 30);
    RateEdit = AddEditRow(form, QStringLiteral("汇率"), QStringLiteral("RateEdit"), 0);
    // Setting etNumber makes the rate box a number edit, and Build reads it back with AsDouble.
    RateEdit->EditType = TEditType::etNumber;

    NameEdit->setText(record.Name);
    // A new currency starts at rate "1". For an existing one, NumberText turns a rate of 0 into an
    // empty box and 6.5 into "6.5".
    RateEdit->setText(record.Id > 0 ? NumberText(record.Rate) : QStringLiteral("1"));
}

bool TBizhongEditorFrm::Validate() { return !NameMissing(NameEdit, QStringLiteral("名称不能为空")); }

RBizhong TBizhongEditorFrm::Build() const
{
    RBizhong r = m_record;
    r.Name = NameEdit->text().trimmed();
    // Only the name and rate come from the form; every other field of r stays as it was in
    // m_record.
    r.Rate = RateEdit->AsDouble();
    return r;
}

// ---------------------------------------------------------------- cash and bank account

TBankEditorFrm::TBankEditorFrm(const RBank& record, TSaveFn save, QWidget* parent)
    : TDictEditorFrm(QStringLiteral("BankEditorFrm"), record, std::move(save), parent)
{
    setWindowTitle(record.Id > 0 ? QStringLiteral("修改账户") : QStringLiteral("添加新账户"));
    QFormLayout* form = AddEditorForm(this);
    NameEdit = AddEditRow(form, QStringLiteral("帐户名称"), QStringLiteral("NameEdit"), 30);
    BalanceEdit = AddEditRow(form, QStringLiteral("初始余额"), QStringLiteral("BalanceEdit"), 0);
    BalanceEdit->EditType = TEditType::etNumber;
    NoteEdit = AddEditRow(form, QStringLiteral("备注"), QStringLiteral("NoteEdit"), 50);

    NameEdit->setText(record.Name);
    // A new account starts at "0". An existing account with a balance of 0 shows an empty box
    // through NumberText.
    BalanceEdit->setText(record.Id > 0 ? NumberText(record.Balance) : QStringLiteral("0"));
    NoteEdit->setText(record.Note);
}

bool TBankEditorFrm::Validate() { return !NameMissing(NameEdit, QStringLiteral("名称不能为空")); }

RBank TBankEditorFrm::Build() const
{
    RBank r = m_record;
    r.Name = NameEdit->text().trimmed();
    // The balance is read back with AsDouble, so the value shown by NumberText with 15 significant
    // digits returns as the same number.
    r.Balance = BalanceEdit->AsDouble();
    r.Note = NoteEdit->text().trimmed();
    return r;
}

// ---------------------------------------------------------------- size

TSizeEditorFrm::TSizeEditorFrm(const RSize& record, TSaveFn save, QWidget* parent)
    : TDictEditorFrm(QStringLiteral("SizeEditorFrm"), record, std::move(save), parent)
{
    setWindowTitle(record.Id > 0 ? QStringLiteral("尺码") : QStringLiteral("添加新尺码"));
    QFormLayout* form = AddEditorForm(this);
    NameEdit = AddEditRow(form, QStringLiteral("名称"), QStringLiteral("NameEdit"), 30);
    NoteEdit = AddEditRow(form, QStringLiteral("备注"), QStringLiteral("NoteEdit"), 50);
    NameEdit->setText(record.Name);
    NoteEdit->setText(record.Note);
}

// A size is accepted once its name is not blank; the note may stay empty.
bool TSizeEditorFrm::Validate() { return !NameMissing(NameEdit, QStringLiteral("名称不能为空")); }

RSize TSizeEditorFrm::Build() const
{
    RSize r = m_record;
    r.Name = NameEdit->text().trimmed();
    r.Note = NoteEdit->text().trimmed();
    return r;
}

// ---------------------------------------------------------------- finance item

TFnItemEditorFrm::TFnItemEditorFrm(const RFnItem& record, TSaveFn save, QWidget* parent)
    : TDictEditorFrm(QStringLiteral("FnItemEditorFrm"), record, std::move(save), parent)
{
    setWindowTitle(record.Id > 0 ? QStringLiteral("修改") : QStringLiteral("添加"));
    QFormLayout* form = AddEditorForm(this);
    NameEdit = AddEditRow(form, QStringLiteral("名称"), QStringLiteral("NameEdit"), 30);
    NoteEdit = AddEditRow(form, QStringLiteral("备注"), QStringLiteral("NoteEdit"), 50);
    NameEdit->setText(record.Name);
    NoteEdit->setText(record.Note);
}

// Same rule as the size editor: only the name is required.
bool TFnItemEditorFrm::Validate() { return !NameMissing(NameEdit, QStringLiteral("名称不能为空")); }

// As in the other editors, Build keeps m_record's remaining fields and replaces only the name and
// note.
RFnItem TFnItemEditorFrm::Build() const
{
    RFnItem r = m_record;
    r.Name = NameEdit->text().trimmed();
    r.Note = NoteEdit->text().trimmed();
    return r;
}
