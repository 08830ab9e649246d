#pragma once
// The options window (选项): decimals, goods labels, negative stock, default tax rates and
// warehouses, automatic prices and the pick lists. Opening it needs right 8 (checked by the caller).
#include "Forms.h"

class QButtonGroup;
class QCheckBox;
class QListWidget;
class QSpinBox;
class QTabWidget;
class TPickListSet;
class TqdComboBox;
class TqdEdit;
class TqdMemo;

class TOptionsFrm : public TADlgFrm {
    Q_OBJECT
public:
    explicit TOptionsFrm(QWidget* parent = nullptr);

    // Fills every page from the database.
    void LoadValues();
    // Stores every page; false (message shown, nothing stored) on an invalid entry.
    bool StoreValues();
    // Shows pick list index (0..5) on the right, keeping the text of the one shown before.
    void SelectPickList(int index);

    QTabWidget* Tabs = nullptr;
    // 常见选项
    QSpinBox* QtyDecimalsSpin = nullptr;
    QSpinBox* PriceDecimalsSpin = nullptr;
    TqdEdit* LabelEdits[4] = {}; // keys 10..13: name, part no., brand, package
    QButtonGroup* MinusStockGroup = nullptr;
    TqdEdit* BuyTaxEdit = nullptr;
    TqdEdit* SaleTaxEdit = nullptr;
    QCheckBox* AllowRepeatCheck = nullptr;
    TqdComboBox* BuyHouseCombo = nullptr;
    TqdComboBox* SaleHouseCombo = nullptr;
    // 价格选项
    QButtonGroup* BuyPriceGroup = nullptr;
    QButtonGroup* SalePriceGroup = nullptr;
    // 下拉选项
    QListWidget* PickListList = nullptr;
    TqdMemo* PickListMemo = nullptr;
    TPickListSet* PickLists = nullptr;

protected:
    bool OnOk() override { return StoreValues(); }
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    QWidget* BuildCommonPage();
    QWidget* BuildPricePage();
    QWidget* BuildListPage();
    void FillHouses(TqdComboBox* combo, int key);
    // Keeps the text of the pick list shown in the local row.
    void KeepShownList();
    int m_shownList = -1;
};
