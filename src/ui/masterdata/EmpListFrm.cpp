/*
 * Sets up the employee list window on an employee list object, adding a four-field search whose
 * chosen field carries over to later windows through a file-level index, plus the employee import
 * and export tools.
 */
#include "EmpListFrm.h"

#include "masterdata/DictSets.h"

namespace {
// The field chosen in "搜索", kept while the program runs (-1: none yet).
int g_chosenSearchField = -1;
} // namespace

TEmpListFrm::TEmpListFrm(QWidget* parent) : TInfoListFrm(std::make_unique<TEmployeeList>(), parent, QStringLiteral("EmpListFrm"))
{
    resize(sizeHint());
    // The second string of each pair is the column searched; the remembered index selects a field
    // by its position in this list.
    AddFieldSearch({{QStringLiteral("姓名"), QStringLiteral("Name")},
                    {QStringLiteral("联系电话"), QStringLiteral("Tel")},
                    {QStringLiteral("联系地址"), QStringLiteral("Addr")},
                    {QStringLiteral("性别"), QStringLiteral("Sex")}},
                   &g_chosenSearchField);
    AddImportExport(TImportKind::Employee);
}

TEmployeeList* TEmpListFrm::Employees() const { return static_cast<TEmployeeList*>(List()); }

QSize TEmpListFrm::sizeHint() const { return QSize(760, 560).expandedTo(TaFrm::sizeHint()); }

TEmpListFrm* OpenEmpList()
{
    auto* f = new TEmpListFrm;
    f->ShowWindow();
    return f;
}
