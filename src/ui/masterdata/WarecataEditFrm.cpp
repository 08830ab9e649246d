/*
 * Builds the goods category editor from the generic code-tree editor. It supplies a fixed look
 * (object name, caption, tree name and two labels) and a factory that creates a TWarecataTree, and
 * leaves the right check and the run to the shared tree-edit helpers.
 */
#include "WarecataEditFrm.h"

#include "masterdata/MasterConsts.h"

namespace {

const TCodeTreeEditLook& CategoryLook()
{
    static const TCodeTreeEditLook look{
        QStringLiteral("WarecataEditFrm"), QStringLiteral("分类"),     QStringLiteral("CataTree"),
        QStringLiteral("类别全称"),        QStringLiteral("类别名称"), QString(),
    };
    return look;
}

TCodeTree* MakeCataTree(QObject* owner) { return new TWarecataTree(owner); }

} // namespace

TWarecataEditFrm::TWarecataEditFrm(QWidget* parent) : TCodeTreeEditFrm(CategoryLook(), MakeCataTree, nullptr, parent) {}

std::function<bool(TWarecataEditFrm&)>& WarecataEditRunner() { return TreeEditRunner<TWarecataEditFrm>(); }

bool EditWareCategories(QWidget* parent) { return RunTreeEdit<TWarecataEditFrm>(MasterRight::Ware, parent); }
