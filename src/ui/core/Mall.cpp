/*
 * Implements the Tmall façade. Mall() creates one Tmall on first use, and SetMall can install
 * another object, such as a subclass that overrides the virtual bill openers. Most Show entry
 * points call CheckRight with a fixed right number and then hand off to an opener function from
 * the purchase, sales, inventory, accounts, finance or master-data windows. The master-data lists
 * other than clients and suppliers call InstallMasterDataWindows before opening. Bill openers and
 * a few reports pass straight through with no check here. ShowBill turns a BillKind code into the
 * matching bill opener.
 */
#include "Mall.h"

#include "core/Operator.h"
#include "data/Database.h"
#include "data/Helpers.h"
#include "masterdata/DictSets.h"
#include "masterdata/InfoListFrm.h"
#include "masterdata/EmpListFrm.h"
#include "masterdata/MasterDataWindows.h"
#include "masterdata/WareListFrm.h"
#include "masterdata/PartnerListFrm.h"
#include "accounts/PartnerBookFrms.h"
#include "accounts/ShldBillFrm.h"
#include "finance/CostRateFrm.h"
#include "finance/ProfitReportsFrm.h"
#include "inventory/CarrierFrm.h"
#include "inventory/MoveBillFrm.h"
#include "inventory/RegulateBillFrm.h"
#include "inventory/StockBookFrm.h"
#include "inventory/StockIoSumsFrm.h"
#include "inventory/StockListFrm.h"
#include "inventory/StockWarningFrm.h"
#include "inventory/WarePropFrm.h"
#include "purchase/BuyBillFrm.h"
#include "purchase/BuyReportsFrm.h"
#include "purchase/BuySumFrm.h"
#include "sales/SaleBillFrm.h"
#include "sales/SaleReportsFrm.h"
#include "sales/SaleSumFrm.h"
#include "ui/finance/BankBookFrm.h"
#include "ui/finance/FnBillFrm.h"
#include "ui/finance/OutlayListFrm.h"
#include "ui/accounts/SettleBillFrm.h"
#include "sales/SalemancutBillFrm.h"

#include <QApplication>

namespace {
// Holds the façade that Mall() returns; it is created without a QObject owner.
Tmall* theMall = nullptr;
}

// Returns the installed façade, creating a plain Tmall on the first call if SetMall has not run;
// later calls return that same object until SetMall replaces it.
Tmall& Mall()
{
    if (!theMall)
        theMall = new Tmall(nullptr);
    return *theMall;
}

// Replaces the façade that Mall() returns. The previous object is not deleted here, and passing
// nullptr makes the next Mall() call create a fresh Tmall.
void SetMall(Tmall* mall) { theMall = mall; }

Tmall::Tmall(QObject* owner) : QObject(owner) {}

void Tmall::NotAvailable(const QString& caption)
{
    ShowInfo(QStringLiteral("“%1”功能在本版本中还没有提供.").arg(caption));
}

void Tmall::ShowClientList()
{
    // The window opens only after CheckRight returns; clients are guarded by right 9 and suppliers
    // by right 10.
    CheckRight(9);
    OpenClientList();
}

void Tmall::ShowSupplierList()
{
    CheckRight(10);
    OpenSupplierList();
}

void Tmall::ShowWareList()
{
    // Goods, employee and the dictionary lists call InstallMasterDataWindows before opening; the
    // client and supplier lists above open without it.
    CheckRight(14);
    InstallMasterDataWindows();
    OpenWareList();
}

void Tmall::ShowEmployeeList()
{
    CheckRight(11);
    InstallMasterDataWindows();
    OpenEmpList();
}

void Tmall::ShowHouseList()
{
    CheckRight(12);
    InstallMasterDataWindows();
    OpenInfoList<THouseList>();
}

void Tmall::ShowBankList()
{
    CheckRight(52);
    InstallMasterDataWindows();
    OpenInfoList<TBankList>();
}

void Tmall::ShowBizhongList()
{
    CheckRight(63);
    InstallMasterDataWindows();
    OpenInfoList<TBizhongList>();
}

void Tmall::ShowSizeList()
{
    CheckRight(64);
    InstallMasterDataWindows();
    OpenInfoList<TSizeList>();
}

void Tmall::ShowShldinItemList()
{
    // Anyone may look at the finance items; their list object asks for right 15 to change them.
    InstallMasterDataWindows();
    OpenInfoList<TShldinItemList>();
}

void Tmall::ShowShldoutItemList()
{
    // No right is checked here either, and the same holds for the income and outlay item lists
    // below.
    InstallMasterDataWindows();
    OpenInfoList<TShldoutItemList>();
}

void Tmall::ShowIncomeItemList()
{
    InstallMasterDataWindows();
    OpenInfoList<TIncomeItemList>();
}

void Tmall::ShowOutlayItemList()
{
    InstallMasterDataWindows();
    OpenInfoList<TOutlayItemList>();
}

bool Tmall::OpenBuyBill(QWidget* owner, int billId)
{
    // These four trade and stock bill openers are virtual, so a façade installed with SetMall can
    // intercept them; they check no right here and return the window opener's result unchanged.
    return OpenBuyBillFrm(owner, billId);
}

bool Tmall::OpenSaleBill(QWidget* owner, int billId)
{
    return OpenSaleBillFrm(owner, billId);
}

bool Tmall::OpenMoveBill(QWidget* owner, int billId)
{
    // The window asks for right 18 itself when a bill is made or copied.
    return OpenMoveBillFrm(owner, billId);
}

bool Tmall::OpenRegulateBill(QWidget* owner, int billId)
{
    // The window asks for right 19 itself when a bill is made or copied.
    return OpenRegulateBillFrm(owner, billId);
}

void Tmall::ShowStockList()
{
    CheckRight(34);
    OpenStockList();
}

// The finance bill openers pass owner and id straight through, with no right check of their own.
bool Tmall::OpenShldinBill(QWidget* owner, int billId) { return OpenShldinBillFrm(owner, billId); }

bool Tmall::OpenShldoutBill(QWidget* owner, int billId) { return OpenShldoutBillFrm(owner, billId); }

bool Tmall::OpenReceiptBill(QWidget* owner, int billId) { return OpenReceiptBillFrm(owner, billId); }

bool Tmall::OpenPaymentBill(QWidget* owner, int billId) { return OpenPaymentBillFrm(owner, billId); }

bool Tmall::OpenIncomeBill(QWidget* owner, int billId) { return OpenIncomeBillFrm(owner, billId); }

bool Tmall::OpenOutlayBill(QWidget* owner, int billId) { return OpenOutlayBillFrm(owner, billId); }

bool Tmall::OpenBnkTransferBill(QWidget* owner, int billId) { return OpenBnkTransferBillFrm(owner, billId); }

bool Tmall::OpenSalemancutBill(QWidget* owner, int billId)
{
    return OpenSalemancutBillFrm(owner, billId);
}

// ReceiptSide or PaymentSide chooses which settlement history the shared ShowSettleHistory shows,
// keyed by the sale or buy bill id.
void Tmall::ShowReceiptHistory(QWidget* owner, int saleId) { ShowSettleHistory(ReceiptSide(), owner, saleId); }
void Tmall::ShowPaymentHistory(QWidget* owner, int buyId) { ShowSettleHistory(PaymentSide(), owner, buyId); }
void Tmall::ShowPartnerFund(QWidget* owner, bool isClient, int partnerId)
{
    // The bool maps onto PartnerSide: true shows the client's fund, false the supplier's.
    ShowPartnerFundDialog(owner, isClient ? PartnerSide::Client : PartnerSide::Supplier, partnerId);
}

void Tmall::ShowBuyReports(const TBuyCondition* condition)
{
    CheckRight(36);
    OpenBuyReports(condition);
}

// The purchase and sale sum windows open without a right check here.
void Tmall::ShowBuySum() { OpenBuySum(); }

void Tmall::ShowSaleReports(const TSaleCondition* condition)
{
    CheckRight(37);
    OpenSaleReports(condition);
}

void Tmall::ShowSaleSum() { OpenSaleSum(); }

void Tmall::ShowStockCarry()
{
    CheckRight(33);
    // The carrier window takes the active top-level window as its owner, which Qt reports as
    // nullptr when no window of the program has focus.
    ShowCarrierWindow(QApplication::activeWindow());
}

void Tmall::ShowStockWarning()
{
    CheckRight(35);
    OpenStockWarning();
}

void Tmall::ShowStockIoSums()
{
    CheckRight(40);
    OpenStockIoSums();
}

void Tmall::ShowWareBook(int wareId, int houseId, const QDate& begin, const QDate& end)
{
    CheckRight(32);
    // Only -1 triggers this lookup, and the query takes the smallest Id above 0; with goods ids 3,
    // 7 and 12, the book opens on 3. Zero and other negatives go to OpenStockBook unchanged.
    if (wareId == -1)
        wareId = Database().Scalar(QStringLiteral("select min(Id) from ware where Id>:Id"), {{QStringLiteral("Id"), 0}}).toInt();
    OpenStockBook(wareId, houseId, begin, end);
}

void Tmall::ShowShldoutBook()
{
    // Right 29 guards every supplier-side view here (book, fund, aging) and right 30 every
    // client-side one.
    CheckRight(29);
    OpenPartnerBook(PartnerSide::Supplier);
}

void Tmall::ShowShldinBook()
{
    CheckRight(30);
    OpenPartnerBook(PartnerSide::Client);
}

void Tmall::ShowShldoutFund()
{
    CheckRight(29);
    OpenPartnerFund(PartnerSide::Supplier);
}

void Tmall::ShowShldinFund()
{
    CheckRight(30);
    OpenPartnerFund(PartnerSide::Client);
}

void Tmall::ShowShldinAging()
{
    CheckRight(30);
    OpenPartnerAging(PartnerSide::Client);
}

void Tmall::ShowShldoutAging()
{
    CheckRight(29);
    OpenPartnerAging(PartnerSide::Supplier);
}

// The outlay list opens with no right check here.
void Tmall::ShowOutlayList() { OpenOutlayList(); }

void Tmall::ShowBankFund()
{
    // Bank fund and bank book share right 31.
    CheckRight(31);
    OpenBankFundSet();
}

void Tmall::ShowBankBook()
{
    CheckRight(31);
    OpenBankBook();
}

void Tmall::ShowCostRates()
{
    CheckRight(51);
    OpenCostRates();
}

void Tmall::ShowProfit()
{
    CheckRight(50);
    OpenProfitReports();
}

void Tmall::ShowWareProp(QWidget* owner, int wareId, int houseId) { ShowWarePropWindow(owner, wareId, houseId); }

bool Tmall::ShowBill(int kind, QWidget* owner, int billId)
{
    // Each known kind goes to its opener, and the opener's result is dropped. Codes 2 and 3 and
    // any unknown code fall to default, and OpenSalemancutBill is not reached from here. The
    // method returns true in every case.
    switch (kind) {
    case BillKind::Buy:
        OpenBuyBill(owner, billId);
        break;
    case BillKind::Sale:
        OpenSaleBill(owner, billId);
        break;
    case BillKind::Move:
        OpenMoveBill(owner, billId);
        break;
    case BillKind::Regulate:
        OpenRegulateBill(owner, billId);
        break;
    case BillKind::Shldin:
        OpenShldinBill(owner, billId);
        break;
    case BillKind::Shldout:
        OpenShldoutBill(owner, billId);
        break;
    case BillKind::Receipt:
        OpenReceiptBill(owner, billId);
        break;
    case BillKind::Payment:
        OpenPaymentBill(owner, billId);
        break;
    case BillKind::Income:
        OpenIncomeBill(owner, billId);
        break;
    case BillKind::Outlay:
        OpenOutlayBill(owner, billId);
        break;
    case BillKind::BnkTransfer:
        OpenBnkTransferBill(owner, billId);
        break;
    default:
        break;
    }
    return true;
}
