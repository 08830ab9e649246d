#pragma once
// "更换货品分类": the goods filed directly in one category move to another.
#include "core/Forms.h"
#include "masterdata/MasterRecords.h"

#include <functional>

class QPushButton;
class TWareSet;
class TqdEdit;

class TWareReassignFrm : public TADlgFrm {
    Q_OBJECT
public:
    // wares: the set that moves the goods (an open set is read again).
    explicit TWareReassignFrm(TWareSet* wares, QWidget* parent = nullptr);

    // Id 0 (or a pseudo-node): "未分类".
    void SetFrom(const RWareCata& cata);
    void SetTo(const RWareCata& cata);
    TqdEdit* FromEdit;
    TqdEdit* ToEdit;
    QPushButton* FromButton;
    QPushButton* ToButton;

protected:
    bool OnOk() override;

private:
    static int Show(TqdEdit* edit, const RWareCata& cata);
    TWareSet* m_wares;
    int m_fromId = 0;
    int m_toId = 0;
};

// How 归类 runs the window (tests replace the modal run); true when it closed with OK.
std::function<bool(TWareReassignFrm&)>& WareReassignRunner();
// Checks right 14, then runs the window on wares.
bool ReassignWareClass(TWareSet* wares, QWidget* parent = nullptr);
