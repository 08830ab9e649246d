#pragma once
// Hands the dictionary editors and the print request to the master-data list objects.
#include <functional>

class TADlgFrm;

// Installs the editor of every dictionary list and the list print (PrintDataSets). Safe to call
// more than once.
void InstallMasterDataWindows();

// How an installed editor is run: modally by default. Tests put a driver here that fills the
// shown dialog and presses 确定 instead of entering a modal loop; true = closed with OK.
std::function<bool(TADlgFrm& editor)>& DictEditorRunner();
