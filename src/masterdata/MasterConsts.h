#pragma once
// Fixed numbers of the master data: the operator right each list requires, the report group
// its print uses and the grid numbers its list window and picker save their layouts under.
#include <QString>

namespace MasterRight {
constexpr int Client = 9;
constexpr int Supplier = 10;
constexpr int Employee = 11;
constexpr int House = 12;
constexpr int Ware = 14;
constexpr int FnItem = 15; // receivable, payable, income and expense items
constexpr int Bank = 52;
constexpr int Bizhong = 63;
constexpr int Size = 64;
} // namespace MasterRight

namespace MasterReport {
constexpr int Client = 26;
constexpr int Ware = 27;
constexpr int Supplier = 28;
constexpr int Employee = 29;
constexpr int House = 30;
constexpr int FnItem = 31;
constexpr int Bank = 45;
constexpr int Bizhong = 58;
constexpr int Size = 95;
} // namespace MasterReport

namespace MasterGrid {
// List windows.
constexpr int WareList = 114;
constexpr int SupplierList = 116;
constexpr int ClientList = 115;
constexpr int EmpList = 99;
constexpr int HouseList = 201;
constexpr int BizhongList = 266;
constexpr int SizeList = 303;
constexpr int BankList = 248;
constexpr int FnItemList = 206; // all four finance item lists
// Pickers.
constexpr int ClientPicker = 100;
constexpr int SupplierPicker = 105;
constexpr int EmployeePicker = 214;
constexpr int WarePicker = 219;
constexpr int BankPicker = 256;
constexpr int FnItemPicker = 285;
} // namespace MasterGrid

// What a list window and a picker need to know about a list object.
struct TListInfo {
    int Right = 0;
    int ReportGroup = 0;
    int ListGrid = 0;   // grid of its list window
    int PickerGrid = 0; // grid of the generic picker over it
    QString Caption;    // caption of its list window
    bool Narrows = false; // the search box narrows it (quick filter); otherwise ignored
};

// The default captions of the four goods labels when the settings leave them empty.
struct TWareLabels {
    QString Name;
    QString PartNo;
    QString Brand;
    QString Package;
};
// The labels of the loaded global options, each defaulting to 品名, 规格, 品牌, 封装.
TWareLabels WareLabels();

// The costing methods in the order of the goods editor's list (the index is CostId).
QString CostingName(int costId);
constexpr int CostingCount = 4;
