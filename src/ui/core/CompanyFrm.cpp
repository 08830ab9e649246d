/*
 * Company information dialog: six single-line edits and a profile memo, filled from a fresh read
 * of the company record when opened and written back through Store when confirmed. Each edit's
 * maximum length comes from the Company table's column width in the schema. In read-only mode
 * every field refuses input and the confirm button is disabled, and Store checks that button
 * before writing anything.
 */
#include "CompanyFrm.h"

#include "QdControls.h"
#include "core/Company.h"
#include "data/Errors.h"
#include "data/Prompter.h"
#include "data/Schema.h"

#include <QFormLayout>
#include <QLabel>
#include <QPushButton>

namespace {
// The column widths of the table, so the box refuses what the database would.
int Width(const char* column)
{
    // When the table or column is absent from the schema, or its width is not positive, 32767 is
    // used, which is QLineEdit's own default maximum length.
    const TTableDef* t = SchemaTable(QStringLiteral("Company"));
    const TColumnDef* c = t ? t->Column(QString::fromLatin1(column)) : nullptr;
    return c && c->Width > 0 ? c->Width : 32767;
}
} // namespace

TCompanyFrm::TCompanyFrm(bool readOnly, QWidget* parent) : TADlgFrm(QStringLiteral("CompanyFrm"), parent)
{
    setWindowTitle(QStringLiteral("公司信息"));
    AddTitleBand(QStringLiteral("公司信息"));

    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->setVerticalSpacing(8);
    // Each entry binds a member pointer to its label and column; the loop creates the edits in
    // this order, which is also the order of the form rows.
    const struct {
        TqdEdit** edit;
        const char* label;
        const char* column;
    } fields[] = {{&NameEdit, "企业名称", "CompanyName"}, {&ManagerEdit, "负责人", "Manager"}, {&TelEdit, "联系电话", "Tel"},
                  {&FaxEdit, "传真号码", "Fax"},          {&AddressEdit, "地址", "Address"},   {&ZipEdit, "邮编", "Zip"}};
    for (const auto& f : fields) {
        *f.edit = new TqdEdit(this);
        (*f.edit)->setMaxLength(Width(f.column));
        (*f.edit)->setReadOnly(readOnly);
        // Labels are UTF-8 byte strings, hence the conversion.
        form->addRow(QString::fromUtf8(f.label), *f.edit);
    }
    ZipEdit->setMaximumWidth(120);
    ProfileMemo = new TqdMemo(this);
    ProfileMemo->setReadOnly(readOnly);
    ProfileMemo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    ProfileMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ProfileMemo->setMinimumHeight(110);
    ProfileMemo->setMaximumHeight(160);
    form->addRow(QStringLiteral("公司简介"), ProfileMemo);
    Body()->addLayout(form);
    if (readOnly) {
        // Store reads this disabled state to refuse writing in read-only mode.
        OkButton()->setEnabled(false);
        auto* note = new QLabel(QStringLiteral("您没有修改公司信息的权限，只能查看。"), this);
        QPalette pal = note->palette();
        pal.setColor(QPalette::WindowText, QColor(0x80, 0x80, 0x80));
        note->setPalette(pal);
        Body()->addWidget(note);
    }

    // Another workstation may have changed the record since start-up.
    LoadCompany();
    const TCompany& c = Company();
    NameEdit->setText(c.CompanyName);
    ManagerEdit->setText(c.Manager);
    TelEdit->setText(c.Tel);
    FaxEdit->setText(c.Fax);
    AddressEdit->setText(c.Address);
    ZipEdit->setText(c.Zip);
    ProfileMemo->setPlainText(c.Profile);
    setMinimumWidth(520);
}

bool TCompanyFrm::Store()
{
    // Without the confirm button nothing is written and false comes back.
    if (!OkButton()->isEnabled())
        return false;
    // A copy of the record before the fields overwrite it, used only if the database cannot be
    // read again.
    const TCompany before = Company();
    TCompany& c = Company();
    c.CompanyName = NameEdit->text().trimmed();
    c.Manager = ManagerEdit->text().trimmed();
    c.Tel = TelEdit->text().trimmed();
    c.Fax = FaxEdit->text().trimmed();
    c.Address = AddressEdit->text().trimmed();
    c.Zip = ZipEdit->text().trimmed();
    // The profile is the one field stored without trimming, so its leading and trailing lines and
    // spaces are kept.
    c.Profile = ProfileMemo->toPlainText();
    try {
        SaveCompany();
        return true;
    } catch (const EqdError& e) {
        Prompter().Error(e.Message());
    }
    // Company() must not keep values that are not in the database.
    try {
        LoadCompany();
    } catch (const EqdError&) {
        // When reading the record again also fails, the copy taken before the edits is put back.
        Company() = before;
    }
    return false;
}

bool EditCompany(bool readOnly)
{
    TCompanyFrm frm(readOnly);
    // Returns the result of the modal Execute.
    return frm.Execute();
}
