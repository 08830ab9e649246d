#pragma once
// Settings kept in the database: the keyvalue table (general Value column and the typed
// columns) and the pick lists of the options table.
#include "data/RecordSet.h"

#include <QVariant>

// Key numbers of keyvalue.
namespace Keys {
constexpr int TreeNode = 0;        // Vint: last selected tree node; Value: feedback on close
constexpr int ShowTips = 1;        // Vbool
constexpr int ShowWelcome = 2;     // Value
constexpr int PickerShowTree = 3;  // Value
constexpr int PickerShowStock = 4; // Value
constexpr int QtyDecimals = 6;
constexpr int PriceDecimals = 7;
constexpr int StockListSort = 8;
constexpr int StockListSortCaption = 9;
constexpr int WareNameLabel = 10;
constexpr int WarePartNoLabel = 11;
constexpr int WareBrandLabel = 12;
constexpr int WarePackageLabel = 13;
constexpr int MinusStockMode = 15;
constexpr int BuyTaxRate = 16;
constexpr int SaleTaxRate = 17;
constexpr int BuyPriceMode = 18;
constexpr int SalePriceMode = 19;
constexpr int AllowRepeatWare = 20;
constexpr int BuyHouse = 21; // Vint
constexpr int SaleHouse = 22; // Vint
} // namespace Keys

// General operations through the Value column. A missing row or null reads as null.
QVariant GetValue(int key);
bool GetBool(int key, bool def);
int GetInt(int key, int def);
QString GetText(int key); // null reads as empty
void SetValue(int key, const QVariant& value);

// Vint alone; both report success as exactly one row affected.
int GetVint(int key, int def);
bool SetVint(int key, int value);

// The typed columns (Vint, Vstr, Vfloat, Vbool) over "select * from keyvalue".
class TKeyValue2 : public TRecordSet {
    Q_OBJECT
public:
    explicit TKeyValue2(QObject* owner = nullptr);
    // Make sure the row exists first (inserting it), then read the typed column.
    int GetInt(int key);
    bool GetBool(int key);
    // Write all four typed columns at once (SetBool: "", 0, 0, value; SetInt: "", value, 0, true).
    bool SetBool(int key, bool value);
    bool SetInt(int key, int value);

private:
    void Reopen();
    void Ensure(int key);
    bool WriteTyped(int key, const QString& vstr, int vint, double vfloat, bool vbool);
    TField* KeyIdFld;
    TField* VintFld;
    TField* VstrFld;
    TField* VfloatFld;
    TField* VboolFld;
};

// Pick lists by position in Key order: 0 units, 1 special characters, 2-5 goods columns.
class TPickListSet : public TRecordSet {
    Q_OBJECT
public:
    explicit TPickListSet(QObject* owner = nullptr);
    void OpenAll();
    QString GetList(int index);
    void SetList(int index, const QString& text, bool saveNow);
    void SaveAll();
    // At least n rows, new ones keyed after the largest Key with an empty list.
    void SetCount(int n);
    TField* KeyFld;
    TField* LabelFld;
    TField* ListFld;

private:
    void SaveCurrent();
};

// Read-only view of the pick lists.
class TOptions : public TRecordSet {
    Q_OBJECT
public:
    explicit TOptions(QObject* owner = nullptr);
    void OpenAll();
    QStringList Lines(int index);
    TField* KeyFld;
    TField* ListFld;
};
