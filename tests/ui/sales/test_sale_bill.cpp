// The sales bill window end to end on both engines: a sale with its client balance, a
// shortage under negative-stock modes 1 and 2, a return adding stock, the default prices and
// the sales price history.
#include "../bills/BillWindowFixture.h"
#include "Shots.h"

#include "inventory/StockByHouse.h"
#include "inventory/StockCheck.h"
#include "purchase/BuyBill.h"
#include "sales/SaleBill.h"
#include "ui/inventory/WarePropFrm.h"
#include "ui/masterdata/WarePickerFrm.h"
#include "ui/accounts/SettleBillFrm.h"
#include "ui/reports/QdDBGrid.h"
#include "ui/sales/SaleBillFrm.h"
#include "ui/sales/SalePriceFrm.h"

#include <QAction>
#include <QCheckBox>
#include <QMenu>

namespace {

// On top of BillWindowTest, buys 10 of goods 1 into warehouse 1 at 5 each, so every test starts
// with stock 10. Windows opened through NewSale are deleted in TearDown.
class SaleBillWindow : public BillWindowTest {
protected:
    void SetUp() override
    {
        BillWindowTest::SetUp();
        // If the base setup failed fatally, the purchase is skipped because it needs that
        // database.
        if (HasFatalFailure())
            return;
        // Ten of goods 1 in warehouse 1.
        RBuy b;
        b.BizDate = QDate::currentDate().addDays(-3);
        b.HouseId = 1;
        b.SupplierId = 1;
        b.BuymanId = 1;
        b.TypeId = 1;
        RBuydl d;
        d.WareId = 1;
        d.Qty = 10;
        d.Price1 = 5;
        d.Fund1 = 50;
        b.Lines << d;
        // The amount due equals Fund1: 10 × 5 = 50.
        b.ShldFund1 = 50;
        TBuyBill::ApplyRate(b, 1);
        QString message;
        // Save reports its failure through message, which is printed when the assertion fails.
        ASSERT_TRUE(TBuyBill::Save(b, message)) << message.toStdString();
    }
    void TearDown() override
    {
        // A QPointer turns null if its window was already deleted, so only windows that still
        // exist are hidden and deleted.
        for (const QPointer<TSaleBillFrm>& w : m_windows)
            if (w) {
                w->hide();
                delete w.data();
            }
        BillWindowTest::TearDown();
    }
    TSaleBillFrm* NewSale(int type = 1)
    {
        auto* f = new TSaleBillFrm;
        // Closing must not delete the window, because TearDown owns that deletion.
        f->setAttribute(Qt::WA_DeleteOnClose, false);
        m_windows << f;
        f->show();
        f->New();
        // Defaults are client 1, warehouse 1 and person 2, which the first test reads back as
        // SalemanId 2. Type 2 is shown as the return type.
        f->PartnerBox()->ChooseById(1);
        f->HouseBox()->ChooseById(1);
        f->TypeBox()->ChooseById(type);
        f->PersonBox()->ChooseById(2);
        return f;
    }
    // Types the price only when one is given, so an empty price keeps the default that AddLine
    // filled in.
    static void AddLine(TSaleBillFrm* f, const QString& keyword, const QString& qty, const QString& price = QString())
    {
        f->KeywordEdit()->setText(keyword);
        f->AddLine();
        const int row = f->Lines()->RecNo();
        TypeCell(f->Grid(), row, QStringLiteral("Qty"), qty);
        if (!price.isEmpty())
            TypeCell(f->Grid(), row, QStringLiteral("Price1"), price);
    }
    static double Stock(int ware, int house)
    {
        TStockByHouse s;
        s.LoadStock(ware);
        // Locate moves to the warehouse's row before the stock quantity is read.
        s.DataSet()->Locate(QStringLiteral("HouseId"), house);
        return s.StockQtyFld->AsFloat();
    }
    int SaleCount() { return Db().Scalar(QStringLiteral("select count(*) from sale")).toInt(); }
    QList<QPointer<TSaleBillFrm>> m_windows;
};

} // namespace

TEST_P(SaleBillWindow, ASaleIsEnteredSavedWithItsBalanceApprovedAndLowersStock)
{
    SetValue(Keys::SalePriceMode, 1); // reference sales price
    SetValue(Keys::SaleTaxRate, 6);
    SetVint(Keys::SaleHouse, 1);
    TSaleBillFrm* f = NewSale();
    EXPECT_EQ(f->windowTitle(), QStringLiteral("销货单 - 新建"));
    EXPECT_EQ(f->TaxRateBox()->currentText(), QStringLiteral("6"));
    EXPECT_EQ(f->PartnerLabel()->text(), QStringLiteral("客户"));
    EXPECT_EQ(f->PersonLabel()->text(), QStringLiteral("销售"));

    // Clearing type and client with id 0 must block Save, with both fields named in the message.
    f->TypeBox()->SelectById(0);
    f->PartnerBox()->SelectById(0);
    EXPECT_FALSE(f->Save());
    EXPECT_EQ(prompter.Last(), QStringLiteral("\r\n必须填写以下项目: 类型, 客户"));
    f->TypeBox()->ChooseById(1);
    f->PartnerBox()->ChooseById(1);

    AddLine(f, QStringLiteral("螺丝刀"), QStringLiteral("4"));
    // The reference price is 8, so 4 × 8 = 32.
    EXPECT_DOUBLE_EQ(f->Lines()->FieldByName(QStringLiteral("Price1"))->AsFloat(), 8);
    EXPECT_EQ(f->TotalEdit()->text(), QStringLiteral("32"));
    // Cash of 10 against 32 leaves 22 owed in total, and stock falls from 10 to 6.
    f->CashEdit()->setText(QStringLiteral("10"));
    ASSERT_TRUE(f->Save()) << prompter.Last().toStdString();
    EXPECT_EQ(f->windowTitle(), QStringLiteral("销货单 - 浏览"));
    EXPECT_TRUE(f->ShownStamp().Code.startsWith(QStringLiteral("XS")));
    EXPECT_EQ(f->BalanceEdit()->text(), QStringLiteral("上欠0, 累欠22"));
    EXPECT_DOUBLE_EQ(f->BalanceAll(), 22);
    EXPECT_DOUBLE_EQ(Stock(1, 1), 6);

    RSale stored;
    stored.Id = f->ShownStamp().Id;
    ASSERT_TRUE(TSaleBill::Load(stored));
    EXPECT_EQ(stored.ClientId, 1);
    EXPECT_EQ(stored.SalemanId, 2);
    EXPECT_EQ(stored.TaxRate, 6);
    EXPECT_DOUBLE_EQ(stored.ShldFund, 32);
    EXPECT_DOUBLE_EQ(stored.RecpFund, 10);

    // Approval needs right 53; another operator cannot withdraw it.
    f->Approve();
    EXPECT_EQ(f->Mode(), TBillMode::Checked);
    // The rights ",17," lack 53, so Withdraw is refused and the bill stays Checked.
    LoginAs(QStringLiteral("wang"), QStringLiteral(",17,"));
    f->Withdraw();
    EXPECT_EQ(prompter.Last(), QStringLiteral("对不起,您没有该功能的操作权限,请与管理员联系(53)."));
    EXPECT_EQ(f->Mode(), TBillMode::Checked);
}

TEST_P(SaleBillWindow, ShortageUnderModeOneIsShownAfterSavingAndUnderModeTwoRefusesTheSave)
{
    int shown = 0;
    QVector<double> shortQty;
    // The scope replaces the shortage window; each call is counted and its stock quantity
    // recorded.
    TStockShortageViewScope view([&](TStockCheckSet& s) {
        ++shown;
        shortQty << s.StockQtyFld->AsFloat();
    });

    // Under mode 2, selling 12 against 10 shows a shortage of −2 and refuses the save. Nothing is
    // stored and the window stays New with its line kept.
    GlobalOptions().MinusStockMode = 2;
    TSaleBillFrm* f = NewSale();
    AddLine(f, QStringLiteral("螺丝刀"), QStringLiteral("12"), QStringLiteral("8"));
    prompter.ClearShown();
    EXPECT_FALSE(f->Save());
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(shortQty.value(0), -2);
    EXPECT_TRUE(prompter.All.isEmpty()); // only the shortage window
    EXPECT_EQ(SaleCount(), 0);
    EXPECT_EQ(f->Mode(), TBillMode::New);
    EXPECT_TRUE(f->ActSave->isEnabled());
    EXPECT_EQ(f->Lines()->RecordCount(), 1);
    EXPECT_DOUBLE_EQ(Stock(1, 1), 10);

    // The operator lowers the quantity: saved.
    TypeCell(f->Grid(), 0, QStringLiteral("Qty"), QStringLiteral("10"));
    EXPECT_TRUE(f->Save());
    EXPECT_EQ(shown, 1);
    EXPECT_DOUBLE_EQ(Stock(1, 1), 0);

    // Under mode 1, selling 3 against 0 shows a shortage of −3, but the bill is still saved and
    // stock goes to −3.
    GlobalOptions().MinusStockMode = 1;
    TSaleBillFrm* g = NewSale();
    AddLine(g, QStringLiteral("螺丝刀"), QStringLiteral("3"), QStringLiteral("8"));
    EXPECT_TRUE(g->Save());
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(shortQty.value(1), -3);
    EXPECT_EQ(g->Mode(), TBillMode::Browse);
    EXPECT_EQ(SaleCount(), 2);
    EXPECT_DOUBLE_EQ(Stock(1, 1), -3);
}

TEST_P(SaleBillWindow, AReturnBillAddsStockAndLowersTheClientsBalance)
{
    // This sale of 5 at 8 leaves stock 5 and 40 owed with no cash paid.
    TSaleBillFrm* f = NewSale();
    AddLine(f, QStringLiteral("螺丝刀"), QStringLiteral("5"), QStringLiteral("8"));
    ASSERT_TRUE(f->Save());
    EXPECT_DOUBLE_EQ(Stock(1, 1), 5);

    TSaleBillFrm* r = NewSale(2);
    AddLine(r, QStringLiteral("螺丝刀"), QStringLiteral("2"), QStringLiteral("8"));
    ASSERT_TRUE(r->Save());
    EXPECT_EQ(r->TypeBox()->SelectedName(), QStringLiteral("退货"));
    EXPECT_DOUBLE_EQ(Db().Scalar(QStringLiteral("select Qty from saledl where MastId=:Id"), {{QStringLiteral("Id"), r->ShownStamp().Id}}).toDouble(), 2);
    // The return of 2 is stored as a positive quantity yet adds stock: 5 + 2 = 7. The balance
    // falls to 40 − 2 × 8 = 24.
    EXPECT_DOUBLE_EQ(Stock(1, 1), 7);
    EXPECT_EQ(r->BalanceEdit()->text(), QStringLiteral("上欠0, 累欠24"));
}

TEST_P(SaleBillWindow, LastPriceIsTheClientsNewestOrAnyClientsWhileNoneIsChosen)
{
    SetValue(Keys::SalePriceMode, 2);
    // Client 1 buys at 7.5, then client 2 buys at 9.0, which is the newest price for any client.
    for (const auto& [client, price] : {std::pair{1, 7.5}, std::pair{2, 9.0}}) {
        TSaleBillFrm* s = NewSale();
        s->PartnerBox()->ChooseById(client);
        AddLine(s, QStringLiteral("螺丝刀"), QStringLiteral("1"), QString::number(price));
        ASSERT_TRUE(s->Save());
    }
    TSaleBillFrm* f = NewSale();
    f->KeywordEdit()->setText(QStringLiteral("螺丝刀"));
    f->AddLine();
    EXPECT_DOUBLE_EQ(f->Lines()->FieldByName(QStringLiteral("Price1"))->AsFloat(), 7.5);
    // With no client chosen, the newest price of any client applies. An item that was never sold
    // gets a null price.
    f->PartnerBox()->SelectById(0);
    f->KeywordEdit()->setText(QStringLiteral("螺丝刀"));
    f->AddLine();
    EXPECT_DOUBLE_EQ(f->Lines()->FieldByName(QStringLiteral("Price1"))->AsFloat(), 9.0);
    f->KeywordEdit()->setText(QStringLiteral("卷尺")); // never sold
    f->AddLine();
    EXPECT_TRUE(f->Lines()->FieldByName(QStringLiteral("Price1"))->IsNull());
}

TEST_P(SaleBillWindow, GridMenuAndTheSalesPriceHistory)
{
    TSaleBillFrm* f = NewSale();
    AddLine(f, QStringLiteral("螺丝刀"), QStringLiteral("1"), QStringLiteral("8"));
    ASSERT_TRUE(f->Save());
    QStringList items;
    for (QAction* a : f->Grid()->PopupMenuQd()->actions())
        items << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(items.mid(0, 6), (QStringList{QStringLiteral("删除该行"), QStringLiteral("-"), QStringLiteral("库存信息"),
                                            QStringLiteral("历史售价信息"), QStringLiteral("查看收款过程..."), QStringLiteral("-")}));

    bool ran = false;
    // The saved runners are put back afterwards so later tests get the normal behaviour.
    auto savedRunner = PriceHistoryRunner();
    PriceHistoryRunner() = [&](TPriceHistoryFrm& w) {
        ran = true;
        EXPECT_EQ(w.windowTitle(), QStringLiteral("历史售价信息"));
        EXPECT_EQ(w.OnePartnerBox()->text(), QStringLiteral("指定客户"));
        EXPECT_TRUE(w.OnePartnerBox()->isChecked());
        EXPECT_EQ(w.Grid()->LayoutId(), 262);
        EXPECT_EQ(w.Details()->DataSet()->RecordCount(), 1);
        w.SetPartner(2); // a client who never bought it
        w.Query();
        EXPECT_EQ(w.Details()->DataSet()->RecordCount(), 0);
        // Turning off the single-client filter switches the layout from 262 to 263 and shows the
        // one sale again.
        w.SetOnePartner(false);
        EXPECT_EQ(w.Grid()->LayoutId(), 263);
        EXPECT_EQ(w.Details()->DataSet()->RecordCount(), 1);
    };
    f->ShowPriceHistory();
    PriceHistoryRunner() = savedRunner;
    EXPECT_TRUE(ran);

    for (QAction* a : f->Grid()->PopupMenuQd()->actions())
        if (a->text() == QStringLiteral("查看收款过程..."))
            a->trigger();
    // The settlement history of this bill opens.
    TSettleHistoryFrm* history = nullptr;
    // The settlement history is found by scanning the visible top-level windows; the test deletes
    // it itself.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* h = qobject_cast<TSettleHistoryFrm*>(w); h && h->isVisible())
            history = h;
    ASSERT_NE(history, nullptr);
    EXPECT_EQ(history->windowTitle(), QStringLiteral("收款过程"));
    EXPECT_EQ(history->HeadValue(QStringLiteral("销售单号:")), f->ShownStamp().Code);
    delete history;

    // 库存信息: the goods stock window of the line's goods item over every warehouse.
    QVector<QPair<int, int>> shown;
    auto savedProp = WarePropRunner();
    WarePropRunner() = [&](TWarePropFrm& w) { shown.append({w.Ware().Id, w.HouseId()}); };
    for (QAction* a : f->Grid()->PopupMenuQd()->actions())
        if (a->text() == QStringLiteral("库存信息"))
            a->trigger();
    WarePropRunner() = savedProp;
    // A single call is expected, for the current line's goods item with warehouse id 0.
    EXPECT_EQ(shown, (QVector<QPair<int, int>>{{f->CurrentWareId(), 0}}));
    EXPECT_GT(f->CurrentWareId(), 0);
}

TEST_P(SaleBillWindow, Screenshot)
{
    TSaleBillFrm* f = NewSale();
    f->resize(1000, 640);
    AddLine(f, QStringLiteral("螺丝刀"), QStringLiteral("4"), QStringLiteral("8"));
    AddLine(f, QStringLiteral("扳手"), QStringLiteral("1"), QStringLiteral("18"));
    // Two lines total 4 × 8 + 18 = 50, against which 20 is paid in cash.
    f->CashEdit()->setText(QStringLiteral("20"));
    f->NoteEdit()->setText(QStringLiteral("门市零售"));
    ASSERT_TRUE(f->Save());
    QApplication::processEvents();
    SaveShot(f, QStringLiteral("sale_bill_browse"));
    TSalePriceFrm p;
    p.Open(1, 1);
    QApplication::processEvents();
    SaveShot(&p, QStringLiteral("sale_price_history"));
}

INSTANTIATE_DB_TEST(SaleBillWindow);
