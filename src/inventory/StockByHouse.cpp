/*
 * Lists one goods item's stock in each warehouse. The warehouses are read in Id order. For each
 * one, a single TCostCalc loads that warehouse's movements of the item and replays them with the
 * item's cost method, giving the final quantity, unit cost and value. All rows are then loaded in
 * one go.
 */
#include "StockByHouse.h"

#include "CostCalc.h"
#include "bills/BillCore.h"
#include "core/Operator.h"

#include <QSqlQuery>

TStockByHouse::TStockByHouse(QObject* owner) : TQdClientDataSet(owner)
{
    HouseIdFld = AddField(TFieldKind::Integer, QStringLiteral("HouseId"), false, QStringLiteral("HouseId"));
    HouseNameFld = AddFieldDef(TFieldKind::WideString, QStringLiteral("HouseName"), 50, true, QStringLiteral("仓库名称"));
    StockQtyFld = AddField(TFieldKind::Float, QStringLiteral("StockQty"), true, QStringLiteral("数量"));
    AvgPriceFld = AddField(TFieldKind::Float, QStringLiteral("AvgPrice"), true, QStringLiteral("成本价"));
    StockFundFld = AddField(TFieldKind::Float, QStringLiteral("StockFund"), true, QStringLiteral("金额"));
    CreateDataSet();
}

void TStockByHouse::LoadStock(int wareId)
{
    // The columns are only hidden, not emptied: the cost and value are still computed and stored
    // for every row.
    const bool seeCost = HasRight(CurrentOperator(), Rights::SeeCost);
    AvgPriceFld->Visible = seeCost;
    StockFundFld->Visible = seeCost;

    const QVariant costId = BillScalar(QStringLiteral("select CostId from ware where Id=:Id"), {{QStringLiteral("Id"), wareId}});
    QVector<QPair<int, QString>> houses;
    {
        TQueryRows q = Database().Select(QStringLiteral("select Id, Name from warehouse order by Id"));
        while (q.next())
            houses.append({q.value(0).toInt(), q.value(1).toString()});
    }
    std::vector<QVector<QVariant>> rows;
    rows.reserve(houses.size());
    TCostCalc calc;
    for (const auto& [id, name] : houses) {
        double qty = 0, price = 0, fund = 0;
        // When the lookup of the goods item gives no value, nothing is replayed and each warehouse
        // gets a zero row.
        if (costId.isValid()) {
            calc.LoadWareMoves(id, wareId);
            calc.CalcWare(id, wareId, costId.toInt());
            qty = calc.FinalQty();
            price = calc.FinalPrice();
            fund = calc.FinalFund();
        }
        rows.push_back({id, name, qty, price, fund});
    }
    // Load replaces the whole content at once; First runs only when at least one warehouse exists.
    m_ds->Load(std::move(rows));
    if (!m_ds->IsEmpty())
        m_ds->First();
}
