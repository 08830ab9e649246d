/*
 * Checks, before a bill is saved, whether it would drive stock of its goods below zero in one
 * warehouse. CheckStock passes the bill's warehouse and lines to Check. Depending on the
 * MinusStockMode option, Check locks the (warehouse, goods item) pairs and collects the lines in a
 * TStockCheckSet. FindShortages then keeps only the goods whose net quantity is negative, and they
 * are reported through a replaceable view or a warning box. The result says whether the save may
 * go on.
 */
#include "StockCheck.h"

#include "CostCalc.h"
#include "MoveBill.h"
#include "RegulateBill.h"
#include "core/AppInfo.h"
#include "data/Database.h"
#include "data/Numbers.h"
#include "data/Prompter.h"
#include "purchase/BuyBill.h"
#include "sales/SaleBill.h"

#include <QHash>

namespace {
// Per thread: a view installed by SetStockShortageView affects only the thread that installed it,
// and an empty one means the built-in warning.
thread_local TStockShortageView shortageView;

// Rounding noise of fractional quantities is not a shortage.
constexpr double kQtyNoise = 1e-9;

// By now the set holds only the short goods, and each row becomes one line with its negative
// stock.
void ShowShortages(TStockCheckSet& set)
{
    if (shortageView) {
        shortageView(set);
        return;
    }
    QString text = QStringLiteral("操作将产生以下负库存：");
    TDataSet* ds = set.DataSet();
    for (int r = 0; r < ds->RecordCount(); ++r)
        text += QStringLiteral("\r\n%1 %2 库存 %3")
                    .arg(ds->ValueAt(r, set.WareCodeFld->Index()).toString(), ds->ValueAt(r, set.WareNameFld->Index()).toString(),
                         FormatFloat(GlobalOptions().QtyFormat, ds->ValueAt(r, set.StockQtyFld->Index()).toDouble()));
    // The explanation that the bill was not saved is added only in refuse mode.
    if (set.Refused)
        text += QStringLiteral("\r\n\r\n") + StockRefusedText();
    Prompter().Warning(text);
}

template <class Lines>
bool Check(int houseId, const Lines& lines)
{
    // 0 skips the check, 1 warns but lets the save through, and 2 warns and refuses. Any other
    // value shows the warning without the refusal text and returns false.
    const int mode = GlobalOptions().MinusStockMode;
    if (mode == 0)
        return true;
    // Each save sees only committed rows besides its own: without this lock two workstations
    // moving the same goods out of the same warehouse both pass the check. Held to commit.
    QVector<QPair<int, int>> pairs;
    for (const auto& l : lines)
        pairs.append({houseId, l.WareId});
    Database().LockPairs(pairs);
    TStockCheckSet set;
    for (const auto& l : lines)
        set.AddLine(l);
    // True means no line is short, so the save goes on without any message.
    if (set.FindShortages(houseId))
        return true;
    set.Refused = mode == 2;
    ShowShortages(set);
    return mode == 1;
}
} // namespace

QString StockRefusedText()
{
    return QStringLiteral("系统设置为不允许负库存, 本单据没有保存.\r\n请减少数量或先录入进货, 然后再保存.");
}

// Returns the view it replaces, so a caller can put it back afterwards.
TStockShortageView SetStockShortageView(TStockShortageView view)
{
    TStockShortageView prev = std::move(shortageView);
    shortageView = std::move(view);
    return prev;
}

TStockCheckSet::TStockCheckSet(QObject* owner) : TQdClientDataSet(owner)
{
    WareIdFld = AddField(TFieldKind::Integer, QStringLiteral("WareId"), false, QStringLiteral("WareId"));
    WareCodeFld = AddFieldDef(TFieldKind::WideString, QStringLiteral("WareCode"), 30, true, QStringLiteral("货号"));
    WareNameFld = AddFieldDef(TFieldKind::WideString, QStringLiteral("WareName"), 100, true, WareNameCaption());
    WarePartNoFld = AddFieldDef(TFieldKind::WideString, QStringLiteral("WarePartNo"), 250, true, WarePartNoCaption());
    WareBrandFld = AddFieldDef(TFieldKind::WideString, QStringLiteral("WareBrand"), 50, true, WareBrandCaption());
    WarePackageFld = AddFieldDef(TFieldKind::WideString, QStringLiteral("WarePackage"), 50, true, WarePackageCaption());
    WareUnitFld = AddFieldDef(TFieldKind::WideString, QStringLiteral("WareUnit"), 30, true, QStringLiteral("单位"));
    WareLocationFld = AddFieldDef(TFieldKind::WideString, QStringLiteral("WareLocation"), 50, true, QStringLiteral("货位"));
    WareInPriceFld = AddField(TFieldKind::Float, QStringLiteral("WareInPrice"), true, QStringLiteral("入库价"));
    WareOutPriceFld = AddField(TFieldKind::Float, QStringLiteral("WareOutPrice"), true, QStringLiteral("出库价"));
    WareCostIdFld = AddField(TFieldKind::Integer, QStringLiteral("WareCostId"), false, QStringLiteral("WareCostId"));
    StockQtyFld = AddField(TFieldKind::Float, QStringLiteral("StockQty"), true, QStringLiteral("库存"));
    CreateDataSet();
}

// Stock starts at zero and the location blank; FindShortages fills in the stock of short rows and
// drops the rest.
void TStockCheckSet::AddLine(const RLineWare& line)
{
    m_ds->Append();
    WareIdFld->SetValue(line.WareId);
    WareCodeFld->SetValue(line.WareCode);
    WareNameFld->SetValue(line.WareName);
    WarePartNoFld->SetValue(line.WarePartNo);
    WareBrandFld->SetValue(line.WareBrand);
    WarePackageFld->SetValue(line.WarePackage);
    WareUnitFld->SetValue(line.WareUnit);
    WareLocationFld->SetValue(QString());
    WareInPriceFld->SetValue(line.WareInPrice);
    WareOutPriceFld->SetValue(line.WareOutPrice);
    WareCostIdFld->SetValue(line.WareCostId);
    StockQtyFld->SetValue(0.0);
    m_ds->Post();
}

bool TStockCheckSet::FindShortages(int houseId)
{
    // A row still being edited is posted first, so it counts and the cursor can move.
    if (m_ds->State() != TDataSetState::Browse)
        m_ds->Post();
    const int n = m_ds->RecordCount();
    const int wareCol = WareIdFld->Index();
    QVector<int> wares;
    // Distinct goods ids in first-seen order. A goods item on several lines is asked for once, and
    // each of its rows gets the same total.
    for (int r = 0; r < n; ++r) {
        const int id = m_ds->ValueAt(r, wareCol).toInt();
        if (!wares.contains(id))
            wares.append(id);
    }
    // Only the quantity counts here, which is the net of all movements whatever the method:
    // summed for the bill's goods items only, up to today, inside the saving transaction.
    const QHash<int, double> stock = TCostCalc::NetQuantities(houseId, QDate::currentDate(), wares);
    // Controls are detached so bound views do not redraw on every row move.
    m_ds->DisableControls();
    // Walking from the last row back, deleting a row never shifts one not yet visited. A goods
    // item absent from the result counts as 0 and is dropped. For example, -0.5 stays and shows
    // -0.5, while -1e-12 is dropped as noise.
    for (int r = m_ds->RecordCount() - 1; r >= 0; --r) {
        m_ds->SetRecNo(r);
        const double qty = stock.value(WareIdFld->AsInteger());
        if (qty >= -kQtyNoise) {
            m_ds->Delete();
        } else {
            m_ds->Edit();
            StockQtyFld->SetValue(qty);
            m_ds->Post();
        }
    }
    if (!m_ds->IsEmpty())
        m_ds->First();
    m_ds->EnableControls();
    // True when nothing is short; otherwise the cursor is on the first short row.
    return m_ds->IsEmpty();
}

bool CheckStock(const RBuy& bill) { return Check(bill.HouseId, bill.Lines); }
bool CheckStock(const RSale& bill) { return Check(bill.HouseId, bill.Lines); }
// A transfer is checked against its source warehouse OutId, the one its goods leave.
bool CheckStock(const RMove& bill) { return Check(bill.OutId, bill.Lines); }
bool CheckStock(const RRegulate& bill) { return Check(bill.HouseId, bill.Lines); }
