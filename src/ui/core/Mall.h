#pragma once
// The business façade: the one place through which windows are opened. Each entry point
// checks the operator's right first, so a menu item, a desktop icon and a drill-down from a
// report reach a function the same way.
#include <QDate>
#include <QObject>

class QWidget;
class TBuyCondition;
class TSaleCondition;

// Bill-kind codes.
namespace BillKind {
constexpr int Buy = 0;
constexpr int Sale = 1;
constexpr int Move = 4;
constexpr int Regulate = 5;
constexpr int Shldin = 6;
constexpr int Shldout = 7;
constexpr int Receipt = 8;
constexpr int Payment = 9;
constexpr int Income = 10;
constexpr int Outlay = 11;
constexpr int BnkTransfer = 12;
} // namespace BillKind

// Grid numbers the façade fixes for windows of other subsystems.
namespace GridNo {
constexpr int MoveBill = 13;
constexpr int RegulateBill = 15;
constexpr int BuyDetails = 215;
constexpr int SaleDetails = 221;
} // namespace GridNo

class Tmall : public QObject {
    Q_OBJECT
public:
    explicit Tmall(QObject* owner = nullptr);

    void ShowClientList();
    void ShowSupplierList();
    void ShowWareList();
    void ShowEmployeeList();
    void ShowHouseList();
    void ShowBankList();
    void ShowBizhongList();
    void ShowSizeList();
    void ShowShldinItemList();
    void ShowShldoutItemList();
    void ShowIncomeItemList();
    void ShowOutlayItemList();

    // Bill openers: id <= 0 opens the most recent bill (or a new one on an empty table).
    virtual bool OpenBuyBill(QWidget* owner, int billId);
    virtual bool OpenSaleBill(QWidget* owner, int billId);
    virtual bool OpenMoveBill(QWidget* owner, int billId);
    virtual bool OpenRegulateBill(QWidget* owner, int billId);
    virtual void ShowStockList();
    bool OpenShldinBill(QWidget* owner, int billId);
    bool OpenShldoutBill(QWidget* owner, int billId);
    bool OpenReceiptBill(QWidget* owner, int billId);
    bool OpenPaymentBill(QWidget* owner, int billId);
    bool OpenIncomeBill(QWidget* owner, int billId);
    bool OpenOutlayBill(QWidget* owner, int billId);
    bool OpenBnkTransferBill(QWidget* owner, int billId);
    bool OpenSalemancutBill(QWidget* owner, int billId);

    void ShowReceiptHistory(QWidget* owner, int saleId);
    void ShowPaymentHistory(QWidget* owner, int buyId);
    void ShowPartnerFund(QWidget* owner, bool isClient, int partnerId);
    // With a condition the detail report opens on it at once.
    void ShowBuyReports(const TBuyCondition* condition = nullptr);
    void ShowBuySum();
    void ShowSaleReports(const TSaleCondition* condition = nullptr);
    void ShowSaleSum();
    void ShowStockCarry();
    void ShowStockWarning();
    void ShowStockIoSums();
    // wareId -1: the goods item with the smallest Id. A valid begin or end replaces the
    // window's preset period before its first query.
    void ShowWareBook(int wareId, int houseId, const QDate& begin = QDate(), const QDate& end = QDate());
    void ShowShldoutBook();
    void ShowShldinBook();
    void ShowShldoutFund();
    void ShowShldinFund();
    // Aging of the open receivables / payables (rights 30 / 29).
    void ShowShldinAging();
    void ShowShldoutAging();
    void ShowOutlayList();
    void ShowBankFund();
    void ShowBankBook();
    void ShowCostRates();
    void ShowProfit();
    void ShowWareProp(QWidget* owner, int wareId, int houseId = 0);
    // Opens the bill window of a bill-kind code on a bill; other codes do nothing.
    bool ShowBill(int kind, QWidget* owner, int billId);

    bool MultiCurrency = false;

protected:
    // Tells the operator that a function has not been built into this release yet.
    void NotAvailable(const QString& caption);
};

// The one façade of the program (created at start-up).
Tmall& Mall();
void SetMall(Tmall* mall);
