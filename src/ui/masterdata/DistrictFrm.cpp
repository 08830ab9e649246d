/*
 * Builds the district edit window from the shared code-tree edit window by handing it a fixed
 * look, a district-tree factory and the district's own remembered node, and exposes the run hooks
 * through the generic tree-edit helpers.
 */
#include "DistrictFrm.h"

#include "masterdata/MasterConsts.h"

namespace {

const TCodeTreeEditLook& DistrictLook()
{
    // Built once on first call and returned by reference, so every district window shares one
    // look.
    static const TCodeTreeEditLook look{
        QStringLiteral("DistrictEditFrm"),
        QStringLiteral("区域"),
        QStringLiteral("DistTree"),
        QStringLiteral("区域全称"),
        QStringLiteral("区域名称"),
        QStringLiteral("拖动一个区域到另一个区域上, 即成为它的下级区域;\n拖到空白处, 即成为顶级区域."),
    };
    return look;
}

TCodeTree* MakeDistTree(QObject* owner) { return new TDistTree(owner); }

} // namespace

TDistrictEditFrm::TDistrictEditFrm(QWidget* parent)
    : TCodeTreeEditFrm(DistrictLook(), MakeDistTree, &LastDistrictId(), parent)
{
}

int& LastDistrictId()
{
    static int id = 0;
    return id;
}

std::function<bool(TDistrictEditFrm&)>& DistrictEditRunner() { return TreeEditRunner<TDistrictEditFrm>(); }

bool EditDistricts(QWidget* owner) { return RunTreeEdit<TDistrictEditFrm>(MasterRight::Client, owner); }
