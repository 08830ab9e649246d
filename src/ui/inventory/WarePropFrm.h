#pragma once
// The goods stock window, in two modes:
//   distribution ("库存分布"): the stock of a goods item in every warehouse; a double-click
//     on a warehouse opens its detail;
//   warehouse detail ("分仓库存"): for one warehouse the purchase price figures and the unit
//     cost, the quantities by colour and size, and the current cost layers.
#include "core/Forms.h"
#include "masterdata/MasterRecords.h"

#include <functional>

class QLabel;
class TCostCalc;
class TStockByHouse;
class TWareQtyCalc;
class TqdDBGrid;

class TWarePropFrm : public TAInfoDlgFrm {
    Q_OBJECT
public:
    // houseId <= 0: the distribution over warehouses; otherwise that warehouse's detail.
    TWarePropFrm(const RWare& ware, int houseId, QWidget* parent = nullptr);
    ~TWarePropFrm() override;

    bool IsDetail() const { return m_houseId > 0; }
    int HouseId() const { return m_houseId; }
    const RWare& Ware() const { return m_ware; }

    // Distribution mode.
    TStockByHouse* StockByHouse() const { return m_byHouse; }
    TqdDBGrid* HouseGrid() const { return m_houseGrid; }
    QLabel* HintLabel() const { return m_hint; }
    // The detail of the warehouse of the current row (the double-click).
    void ShowHouseDetail();

    // Detail mode.
    TWareQtyCalc* QtyCalc() const { return m_qty; }
    TCostCalc* CostCalc() const { return m_cost; }
    TqdDBGrid* QtyGrid() const { return m_qtyGrid; }
    TqdDBGrid* LayerGrid() const { return m_layerGrid; }
    // "最低进价: ", "最高进价: ", "最后进价: ", "平均进价: " and "库存单价: " with their figures
    // (the last only for operators who may see cost prices).
    QList<QLabel*> PriceLabels() const { return m_prices; }

    QSize sizeHint() const override { return IsDetail() ? QSize(720, 480) : QSize(560, 400); }

private:
    void BuildWareFields(QWidget* box, const QString& houseName);
    void BuildDistribution();
    void BuildDetail();

    RWare m_ware;
    int m_houseId;
    TStockByHouse* m_byHouse = nullptr;
    TqdDBGrid* m_houseGrid = nullptr;
    QLabel* m_hint = nullptr;
    TWareQtyCalc* m_qty = nullptr;
    TCostCalc* m_cost = nullptr;
    TqdDBGrid* m_qtyGrid = nullptr;
    TqdDBGrid* m_layerGrid = nullptr;
    QList<QLabel*> m_prices;
};

// How the window is run: modally by default. Tests put a driver here that looks at the shown
// window instead of entering a modal loop.
std::function<void(TWarePropFrm&)>& WarePropRunner();
// The goods stock window of a goods item over owner (houseId <= 0: the distribution). A goods
// item that is not there is reported instead.
void ShowWarePropWindow(QWidget* owner, int wareId, int houseId);
