#pragma once
// "区域": the sales districts in edit mode (the tree window of CodeTreeEditFrm.h). The pick
// mode is the district picker (TDistPickerFrm), whose "设置..." opens this window.
#include "CodeTreeEditFrm.h"

#include <functional>

class TDistrictEditFrm : public TCodeTreeEditFrm {
    Q_OBJECT
public:
    // Loads the districts with the one last selected here pre-selected.
    explicit TDistrictEditFrm(QWidget* parent = nullptr);

    TDistTree* Tree() const { return static_cast<TDistTree*>(TCodeTreeEditFrm::Tree()); }
    void AddDistrict() { AddNode(); }
    void DeleteDistrict() { DeleteNode(); }
};

// The district last selected in the district window during this run of the program (0: none
// yet). Kept apart from the goods categories' remembered node, so that one window does not
// move where the other starts.
int& LastDistrictId();

// How the district window is run (tests replace the modal run); true when it closed with OK.
std::function<bool(TDistrictEditFrm&)>& DistrictEditRunner();
// Checks right 9 (a refusal ends the action), then runs the district window; true when it
// closed with OK. The client list's "区域设置..." and the district picker's "设置..." call it.
bool EditDistricts(QWidget* owner = nullptr);
