// The transfer and count windows end to end on both engines: opened from the façade, a bill
// entered, refused, saved, approved, found and printed; the shortage check of the issuing
// warehouse; the count's book quantities and differences.
#include "../bills/BillWindowFixture.h"
#include "Shots.h"

#include "data/DataSet.h"
#include "data/Errors.h"
#include "inventory/StockByHouse.h"
#include "inventory/StockCheck.h"
#include "purchase/BuyBill.h"
#include "reports/DefaultTemplates.h"
#include "reports/Rep.h"
#include "ui/bills/TradeFinderFrm.h"
#include "ui/core/Mall.h"
#include "ui/inventory/InventoryUi.h"
#include "ui/inventory/MoveBillFrm.h"
#include "ui/inventory/RegulateBillFrm.h"
#include "ui/inventory/StockFinderFrm.h"
#include "ui/reports/QdDBGrid.h"
#include "ui/reports/RepPreviewFrm.h"
#include "ui/reports/RepSelectFrm.h"

#include <QAction>
#include <QMenu>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// What a window printed instead of opening the template chooser.
struct TPrinted {
    int Group = -1;
    int HeaderRows = -1;
    int Lines = -1;
    QVariantMap Header;
};

class MoveCountWindows : public BillWindowTest {
protected:
    void SetUp() override
    {
        BillWindowTest::SetUp();
        // Stop when the base fixture failed, so the hooks are never swapped and no purchase is
        // written into a database that was not set up.
        if (HasFatalFailure())
            return;
        // Keep the hook and the finder runner in force now, so TearDown can put them back after
        // the test replaces them.
        m_print = PrintJobHook();
        m_runner = TradeFinderRunner();
        // Record the print job instead of printing it; the third argument is ignored here.
        PrintJobHook() = [this](TRep& job, int group, bool) {
            Printed.Group = group;
            TDataSet* d0 = job.Data().FindDataSet(QStringLiteral("d0"));
            TDataSet* d1 = job.Data().FindDataSet(QStringLiteral("d1"));
            // -1 marks a data set the job did not carry, which tells it apart from an empty one
            // (0).
            Printed.HeaderRows = d0 ? d0->RecordCount() : -1;
            Printed.Lines = d1 ? d1->RecordCount() : -1;
            // Clear before refilling, so a later print that has no header row does not show the
            // fields of an earlier one.
            Printed.Header.clear();
            // Only the first row of d0 is recorded; each bill prints one header row.
            if (d0 && !d0->IsEmpty())
                for (TField* f : d0->Fields())
                    Printed.Header.insert(f->FieldName(), d0->ValueAt(0, f->Index()));
        };
        // Ten of goods 1 at 5 in warehouse 1.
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
        // The line total is 10 × 5 = 50, and the bill's amount due repeats that sum.
        d.Fund1 = 50;
        b.Lines << d;
        b.ShldFund1 = 50;
        TBuyBill::ApplyRate(b, 1);
        QString message;
        // A failed purchase ends the test here, with the save's message as the reason.
        ASSERT_TRUE(TBuyBill::Save(b, message)) << message.toStdString();
    }
    void TearDown() override
    {
        PrintJobHook() = m_print;
        TradeFinderRunner() = m_runner;
        // QPointer goes null when deleting one window also deletes another from the list; deleting
        // a null pointer then does nothing.
        QList<QPointer<QWidget>> windows;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<TBillFrm*>(w))
                windows << w;
        for (const QPointer<QWidget>& w : windows)
            delete w.data();
        BillWindowTest::TearDown();
    }

    template <class T>
    static QList<T*> OpenWindows()
    {
        QList<T*> out;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<T*>(w); f && f->isVisible())
                out << f;
        return out;
    }
    // The window the façade opened: the one visible window of its kind (the tests open one).
    template <class T>
    static T* Open()
    {
        const QList<T*> open = OpenWindows<T>();
        // Returns nullptr for zero windows and for more than one, so a single ASSERT_TRUE catches
        // both cases.
        return open.size() == 1 ? open.first() : nullptr;
    }
    static void AddLine(TBillFrm* f, const QString& keyword, const QString& field, const QString& value)
    {
        f->KeywordEdit()->setText(keyword);
        f->AddLine();
        // Types into the row that AddLine made current, found through the lines' RecNo.
        TypeCell(f->Grid(), f->Lines()->RecNo(), field, value);
    }
    static double Stock(int ware, int house)
    {
        TStockByHouse s;
        s.LoadStock(ware);
        // A warehouse with no row for the goods reads as zero stock.
        if (!s.DataSet()->Locate(QStringLiteral("HouseId"), house))
            return 0;
        return s.StockQtyFld->AsFloat();
    }
    // Reads the lines' current record, which is the one AddLine or TypeCell last touched.
    static double Field(TBillFrm* f, const QString& name) { return f->Lines()->FieldByName(name)->AsFloat(); }
    static QStringList MenuItems(TBillFrm* f)
    {
        QStringList items;
        for (QAction* a : f->Grid()->PopupMenuQd()->actions())
            items << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return items;
    }
    // The finder plays this instead of running modally.
    void PlayFinder(std::function<void(TTradeFinderFrm&)> play)
    {
        TradeFinderRunner() = [play](TTradeFinderFrm& f) {
            // Starting from Rejected means the runner returns false unless the script clicks OK.
            f.setResult(QDialog::Rejected);
            play(f);
            return f.result() == QDialog::Accepted;
        };
    }
    int Count(const QString& table) { return Db().Scalar(QStringLiteral("select count(*) from %1").arg(table)).toInt(); }

    TMoveBillFrm* NewTransfer()
    {
        Mall().OpenMoveBill(nullptr, 0);
        TMoveBillFrm* f = Open<TMoveBillFrm>();
        // If the façade showed an existing bill instead of a new one, New() starts the fresh bill
        // every test expects.
        if (f && f->Mode() != TBillMode::New)
            f->New();
        return f;
    }
    TRegulateBillFrm* NewCount()
    {
        Mall().OpenRegulateBill(nullptr, 0);
        TRegulateBillFrm* f = Open<TRegulateBillFrm>();
        if (f && f->Mode() != TBillMode::New)
            f->New();
        return f;
    }

    TPrinted Printed;

private:
    TPrintJobHook m_print;
    std::function<bool(TTradeFinderFrm&)> m_runner;
};

} // namespace

TEST_P(MoveCountWindows, TransferIsCheckedSavedApprovedFoundAndPrinted)
{
    // An empty table: the façade starts a new bill.
    TMoveBillFrm* f = NewTransfer();
    ASSERT_TRUE(f);
    // With no bill stored yet, the window opens in New mode, and its title says so.
    EXPECT_EQ(f->windowTitle(), QStringLiteral("调拨单 - 新建"));
    EXPECT_EQ(f->Grid()->LayoutId(), 13);
    EXPECT_FALSE(f->OutHouseBox()->HasChoice()) << "no default warehouse";
    EXPECT_FALSE(f->HandmanBox()->HasChoice());

    // Saving with no warehouses and no operator fails, names the three missing fields in one
    // message, and turns their labels red.
    EXPECT_FALSE(f->Save());
    EXPECT_EQ(prompter.Last(), QStringLiteral("\r\n必须填写以下项目: 调出仓库, 调入仓库, 经手人"));
    EXPECT_TRUE(IsRed(f->HouseLabel(0)));
    EXPECT_TRUE(IsRed(f->HandmanLabel()));
    // A line cannot be added before a warehouse is chosen.
    f->AddLine();
    EXPECT_EQ(prompter.Last(), QStringLiteral("\r\n请先选择仓库.\t"));

    f->OutHouseBox()->ChooseById(1);
    // The same warehouse on both sides, on purpose, to draw the first refusal below.
    f->InHouseBox()->ChooseById(1);
    f->HandmanBox()->ChooseById(1);
    AddLine(f, QStringLiteral("螺丝刀"), QStringLiteral("Qty"), QStringLiteral("4"));
    // The cost comes from the purchase in warehouse 1: 4 × 5 = 20, which is also the total box.
    EXPECT_DOUBLE_EQ(Field(f, QStringLiteral("Price")), 5) << "the unit cost in the issuing warehouse";
    EXPECT_DOUBLE_EQ(Field(f, QStringLiteral("Fund")), 20);
    EXPECT_EQ(f->TotalEdit()->text(), QStringLiteral("20"));
    // Both refusals in one box, nothing written.
    AddLine(f, QStringLiteral("钳子"), QStringLiteral("Qty"), QStringLiteral("0"));
    EXPECT_DOUBLE_EQ(Field(f, QStringLiteral("Price")), 0) << "never moved in the issuing warehouse";
    EXPECT_FALSE(f->Save());
    EXPECT_EQ(prompter.Last(), QStringLiteral("\r\n调入与调出不能是同一个仓库\r\n明细第 2 行数量必须大于0"));
    EXPECT_EQ(Count(QStringLiteral("move")), 0);
    EXPECT_EQ(f->Mode(), TBillMode::New);
    // Removes the zero-quantity line, so the saved bill keeps only the first line.
    f->DeleteLine();

    // Another issuing warehouse does not reprice the line already there.
    f->OutHouseBox()->ChooseById(2);
    // The line keeps its price of 5 after the issuing warehouse changes, and warehouse 1 is chosen
    // again before saving.
    EXPECT_DOUBLE_EQ(Field(f, QStringLiteral("Price")), 5);
    f->OutHouseBox()->ChooseById(1);
    f->InHouseBox()->ChooseById(2);
    f->NoteEdit()->setText(QStringLiteral("补货"));
    ASSERT_TRUE(f->Save()) << prompter.Last().toStdString();
    EXPECT_EQ(f->windowTitle(), QStringLiteral("调拨单 - 浏览"));
    EXPECT_TRUE(f->ShownStamp().Code.startsWith(QStringLiteral("DB")));
    // Stock moves on save: 10 − 4 = 6 stays in warehouse 1, and 4 arrives in warehouse 2.
    EXPECT_DOUBLE_EQ(Stock(1, 1), 6);
    EXPECT_DOUBLE_EQ(Stock(1, 2), 4);
    RMove stored;
    stored.Id = f->ShownStamp().Id;
    ASSERT_TRUE(TMoveBill::Load(stored));
    EXPECT_EQ(stored.OutId, 1);
    EXPECT_EQ(stored.InId, 2);
    EXPECT_EQ(stored.HandmanId, 1);
    EXPECT_EQ(stored.Note, QStringLiteral("补货"));
    EXPECT_FALSE(stored.WareFund.has_value());
    ASSERT_EQ(stored.Lines.size(), 1);
    EXPECT_DOUBLE_EQ(stored.Lines[0].Fund, 20);

    // Printing: group 3 with this bill's row and its lines.
    f->Print();
    EXPECT_EQ(Printed.Group, 3);
    EXPECT_EQ(Printed.HeaderRows, 1);
    EXPECT_EQ(Printed.Lines, 1);
    EXPECT_EQ(Printed.Header.value(QStringLiteral("OutHouseName")).toString(), QStringLiteral("总仓"));
    EXPECT_EQ(Printed.Header.value(QStringLiteral("InHouseName")).toString(), QStringLiteral("门市部"));

    // Another operator may look, not change: the maker's check comes first.
    LoginAs(QStringLiteral("wang"), QStringLiteral(",18,"));
    // Editing a cell puts the window in Edit mode, yet saving fails on the maker check, and
    // warehouse 2 keeps its 4.
    TypeCell(f->Grid(), 0, QStringLiteral("Qty"), QStringLiteral("3"));
    EXPECT_EQ(f->Mode(), TBillMode::Edit);
    EXPECT_FALSE(f->Save());
    EXPECT_EQ(prompter.Last(), QStringLiteral("\r\n不能改变该单据,因为您不是该单据的编制人."));
    EXPECT_DOUBLE_EQ(Stock(1, 2), 4);
    // Back to Browse, so Approve works on the saved bill and not on an edit in progress.
    f->CancelEdit();
    // Approval needs right 54.
    f->Approve();
    EXPECT_EQ(prompter.Last(), QStringLiteral("对不起,您没有该功能的操作权限,请与管理员联系(54)."));
    EXPECT_EQ(f->Mode(), TBillMode::Browse);
    LoginAs(QStringLiteral("sa"));
    f->Approve();
    EXPECT_EQ(f->Mode(), TBillMode::Checked);
    EXPECT_TRUE(f->ActWithdraw->isVisible());
    // Withdrawing an approval returns the bill to Browse.
    f->Withdraw();
    EXPECT_EQ(f->Mode(), TBillMode::Browse);

    // A second transfer back, then the finder on the issuing warehouse 2.
    f->New();
    f->OutHouseBox()->ChooseById(2);
    f->InHouseBox()->ChooseById(1);
    f->HandmanBox()->ChooseById(2);
    AddLine(f, QStringLiteral("螺丝刀"), QStringLiteral("Qty"), QStringLiteral("1"));
    // Warehouse 2 now prices the goods at 5, the cost it received them at.
    EXPECT_DOUBLE_EQ(Field(f, QStringLiteral("Price")), 5);
    ASSERT_TRUE(f->Save()) << prompter.Last().toStdString();
    const int second = f->ShownStamp().Id;
    // Copied into a local, so the finder script can capture it by reference.
    int firstId = stored.Id;
    // The script runs only when Find() below calls the runner.
    PlayFinder([&](TTradeFinderFrm& finder) {
        EXPECT_EQ(finder.windowTitle(), QStringLiteral("调拨查找"));
        EXPECT_EQ(finder.Grid()->LayoutId(), 225);
        EXPECT_EQ(finder.List()->RecordCount(), 2) << "this month's transfers";
        finder.Boxes()->Combo(TCondBox::House)->SelectById(2);
        // The House box filters by issuing warehouse, and only the second bill issues from
        // warehouse 2.
        EXPECT_EQ(finder.Search(), 1);
        // Resetting drops the earlier condition, so each search tests only the boxes set after it.
        finder.ResetBoxes();
        finder.Boxes()->Combo(TCondBox::House2)->SelectById(2);
        finder.Boxes()->Combo(TCondBox::Man)->SelectById(1);
        // Receiving warehouse 2 with operator 1 matches only the first bill.
        EXPECT_EQ(finder.Search(), 1);
        EXPECT_EQ(finder.CurrentId(), firstId);
        finder.ResetBoxes();
        finder.Boxes()->TextBox(TCondBox::WareName)->setText(QStringLiteral("钳子"));
        // Goods matching this name were deleted before saving, so no bill matches; the partial
        // name below matches both.
        EXPECT_EQ(finder.Search(), 0);
        finder.Boxes()->TextBox(TCondBox::WareName)->setText(QStringLiteral("螺丝"));
        EXPECT_EQ(finder.Search(), 2);
        finder.List()->First();
        // Clicking OK sets Accepted, so Find() shows the row made current by First(), which is the
        // first bill.
        finder.OkButton()->click();
    });
    f->Find();
    EXPECT_EQ(f->ShownStamp().Id, firstId);
    f->Next();
    EXPECT_EQ(f->ShownStamp().Id, second);

    // The façade's bill dispatch opens kind 4.
    const QList<TMoveBillFrm*> before = OpenWindows<TMoveBillFrm>();
    Mall().ShowBill(BillKind::Move, nullptr, firstId);
    const QList<TMoveBillFrm*> after = OpenWindows<TMoveBillFrm>();
    // ShowBill opens one more window instead of reusing the open one, and only that new window
    // shows the first bill.
    ASSERT_EQ(after.size(), before.size() + 1);
    for (TMoveBillFrm* w : after)
        if (!before.contains(w))
            EXPECT_EQ(w->ShownStamp().Id, firstId);
}

TEST_P(MoveCountWindows, TransferShortUnderModeTwoExaminesOnlyTheIssuingWarehouse)
{
    QVector<double> qty;
    // While the scope lasts, the shortage view hands over its rows instead of showing a window,
    // and each row's stock is collected.
    TStockShortageViewScope view([&](TStockCheckSet& s) {
        for (int r = 0; r < s.DataSet()->RecordCount(); ++r)
            qty << s.DataSet()->ValueAt(r, s.StockQtyFld->Index()).toDouble();
    });
    // Mode 2 makes saving check for stock shortage.
    GlobalOptions().MinusStockMode = 2;
    TMoveBillFrm* f = NewTransfer();
    ASSERT_TRUE(f);
    f->OutHouseBox()->ChooseById(1);
    f->InHouseBox()->ChooseById(2);
    f->HandmanBox()->ChooseById(1);
    AddLine(f, QStringLiteral("螺丝刀"), QStringLiteral("Qty"), QStringLiteral("12"));
    // Cleared so that prompter.All holds only what this Save shows.
    prompter.ClearShown();
    EXPECT_FALSE(f->Save());
    // One row at 10 − 12 = −2: only warehouse 1, for goods 1.
    EXPECT_EQ(qty, QVector<double>{-2});
    EXPECT_TRUE(prompter.All.isEmpty()) << "only the shortage window";
    EXPECT_EQ(Count(QStringLiteral("move")), 0);
    EXPECT_EQ(f->Mode(), TBillMode::New);
    // The refused bill keeps its line, so the quantity can be corrected in place.
    EXPECT_EQ(f->Lines()->RecordCount(), 1);

    TypeCell(f->Grid(), 0, QStringLiteral("Qty"), QStringLiteral("10"));
    ASSERT_TRUE(f->Save()) << prompter.Last().toStdString();
    // Ten leaves 0 with no shortage, and the view was not called again, so the list still holds
    // one row.
    EXPECT_EQ(qty.size(), 1) << "the receiving warehouse is not examined";
    EXPECT_DOUBLE_EQ(Stock(1, 1), 0);
    EXPECT_DOUBLE_EQ(Stock(1, 2), 10);
}

TEST_P(MoveCountWindows, CountReadsTheBookAndMovesStockByTheDifferences)
{
    TRegulateBillFrm* f = NewCount();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("盘点单 - 新建"));
    EXPECT_EQ(f->Grid()->LayoutId(), 15);
    EXPECT_FALSE(f->Save());
    EXPECT_EQ(prompter.Last(), QStringLiteral("\r\n必须填写以下项目: 盘点仓库, 经手人"));
    f->AddLine();
    EXPECT_EQ(prompter.Last(), QStringLiteral("\r\n请先选择仓库.\t"));
    f->HouseBox()->ChooseById(1);
    f->HandmanBox()->ChooseById(1);
    EXPECT_FALSE(f->Save());
    // With the warehouse and operator chosen, the next refusal is the empty line list.
    EXPECT_EQ(prompter.Last(), QStringLiteral("\r\n明细不能为空,至少需要添加一条记录"));

    f->KeywordEdit()->setText(QStringLiteral("螺丝刀"));
    f->AddLine();
    EXPECT_EQ(CurrentField(f->Grid()), QStringLiteral("ReguQty")) << "the cursor waits for the counted quantity";
    // The book quantity is the ten bought in warehouse 1.
    EXPECT_DOUBLE_EQ(Field(f, QStringLiteral("BookQty")), 10);
    EXPECT_DOUBLE_EQ(Field(f, QStringLiteral("Price")), 5);
    TypeCell(f->Grid(), 0, QStringLiteral("ReguQty"), QStringLiteral("7"));
    // The difference is counted minus book: 7 − 10 = −3, worth −3 × 5 = −15.
    EXPECT_DOUBLE_EQ(Field(f, QStringLiteral("Qty")), -3);
    EXPECT_DOUBLE_EQ(Field(f, QStringLiteral("Fund")), -15);
    // A goods item never in the warehouse: a gain at cost 0; one counted as booked: 0.
    AddLine(f, QStringLiteral("扳手"), QStringLiteral("ReguQty"), QStringLiteral("2"));
    // Goods never in the warehouse have a book of 0, so the whole count of 2 is a gain.
    EXPECT_DOUBLE_EQ(Field(f, QStringLiteral("BookQty")), 0);
    EXPECT_DOUBLE_EQ(Field(f, QStringLiteral("Qty")), 2);
    TypeCell(f->Grid(), 1, QStringLiteral("Price"), QStringLiteral("12.5"));
    // The typed price prices the gain: 2 × 12.5 = 25.
    EXPECT_DOUBLE_EQ(Field(f, QStringLiteral("Fund")), 25);
    AddLine(f, QStringLiteral("钳子"), QStringLiteral("ReguQty"), QStringLiteral("0"));
    EXPECT_DOUBLE_EQ(Field(f, QStringLiteral("Qty")), 0);
    // The total is −15 + 25 + 0 = 10.
    EXPECT_EQ(f->TotalEdit()->text(), QStringLiteral("10"));
    // Book quantity and difference are the program's; the count is the operator's.
    EXPECT_TRUE(f->Lines()->FieldByName(QStringLiteral("BookQty"))->ReadOnly);
    EXPECT_TRUE(f->Lines()->FieldByName(QStringLiteral("Qty"))->ReadOnly);

    ASSERT_TRUE(f->Save()) << prompter.Last().toStdString();
    EXPECT_TRUE(f->ShownStamp().Code.startsWith(QStringLiteral("PD")));
    EXPECT_DOUBLE_EQ(Stock(1, 1), 7);
    EXPECT_DOUBLE_EQ(Stock(2, 1), 2);
    // Saving moves stock by the differences: 10 − 3 = 7, then 0 + 2, then 0 + 0.
    EXPECT_DOUBLE_EQ(Stock(3, 1), 0);
    EXPECT_DOUBLE_EQ(Db().Scalar(QStringLiteral("select Fund from regulate where Id=:Id"), {{QStringLiteral("Id"), f->ShownStamp().Id}}).toDouble(), 10);
    // The zero-difference line is stored as well: three lines.
    EXPECT_EQ(Count(QStringLiteral("regulatedl")), 3);

    // Posting a saved line again reads the book of the other bills, not this one's difference.
    TypeCell(f->Grid(), 0, QStringLiteral("ReguQty"), QStringLiteral("7"));
    // The book leaves out this bill's own −3, so it stays 10, and re-saving leaves stock at 7
    // instead of 4.
    EXPECT_DOUBLE_EQ(Field(f, QStringLiteral("BookQty")), 10);
    EXPECT_DOUBLE_EQ(Field(f, QStringLiteral("Qty")), -3);
    ASSERT_TRUE(f->Save()) << prompter.Last().toStdString();
    EXPECT_DOUBLE_EQ(Stock(1, 1), 7);

    // Another date or warehouse leaves the posted lines alone; posting a line again reads the
    // book at the date and warehouse then shown.
    f->DateEdit()->SetAsDate(QDate::currentDate().addDays(-10));
    // Changing the date alone does not recompute the book of a posted line.
    EXPECT_DOUBLE_EQ(f->Lines()->ValueAt(0, f->Lines()->FieldByName(QStringLiteral("BookQty"))->Index()).toDouble(), 10);
    TypeCell(f->Grid(), 0, QStringLiteral("ReguQty"), QStringLiteral("1"));
    // Ten days back falls before the purchase three days back, so the book is 0 and the difference
    // equals the count of 1.
    EXPECT_DOUBLE_EQ(Field(f, QStringLiteral("BookQty")), 0) << "nothing bought ten days ago";
    EXPECT_DOUBLE_EQ(Field(f, QStringLiteral("Qty")), 1);
    f->CancelEdit();
    // Cancelling restores the stored line.
    EXPECT_DOUBLE_EQ(Field(f, QStringLiteral("BookQty")), 10);

    // The grid menu: 删除该行 first, 属性 last, which opens the goods stock window.
    const QStringList items = MenuItems(f);
    EXPECT_EQ(items.value(0), QStringLiteral("删除该行"));
    EXPECT_EQ(items.last(), QStringLiteral("属性"));

    // Printing: group 4, this bill's header only.
    f->Print();
    EXPECT_EQ(Printed.Group, 4);
    EXPECT_EQ(Printed.HeaderRows, 1);
    // The header comes from one row and the three lines from d1.
    EXPECT_EQ(Printed.Lines, 3);
    EXPECT_EQ(Printed.Header.value(QStringLiteral("HouseName")).toString(), QStringLiteral("总仓"));

    // Approval needs right 55; another bill, then the finder.
    LoginAs(QStringLiteral("li"), QStringLiteral(",19,"));
    f->Approve();
    EXPECT_EQ(prompter.Last(), QStringLiteral("对不起,您没有该功能的操作权限,请与管理员联系(55)."));
    LoginAs(QStringLiteral("sa"));
    f->Approve();
    EXPECT_EQ(f->Mode(), TBillMode::Checked);
    // Kept before New() replaces the shown bill.
    const int first = f->ShownStamp().Id;
    f->New();
    f->HouseBox()->ChooseById(2);
    f->HandmanBox()->ChooseById(2);
    AddLine(f, QStringLiteral("卷尺"), QStringLiteral("ReguQty"), QStringLiteral("5"));
    ASSERT_TRUE(f->Save()) << prompter.Last().toStdString();
    PlayFinder([&](TTradeFinderFrm& finder) {
        EXPECT_EQ(finder.windowTitle(), QStringLiteral("盘点查找"));
        EXPECT_EQ(finder.Grid()->LayoutId(), 226);
        EXPECT_EQ(finder.List()->RecordCount(), 2);
        // A count has only one warehouse, so the finder offers no second warehouse box.
        EXPECT_FALSE(finder.Boxes()->Has(TCondBox::House2));
        finder.Boxes()->Combo(TCondBox::House)->SelectById(1);
        EXPECT_EQ(finder.Search(), 1);
        EXPECT_EQ(finder.CurrentId(), first);
        finder.OkButton()->click();
    });
    f->Find();
    EXPECT_EQ(f->ShownStamp().Id, first);
    // A bill opened from the finder keeps its approved mode.
    EXPECT_EQ(f->Mode(), TBillMode::Checked);

    const QList<TRegulateBillFrm*> before = OpenWindows<TRegulateBillFrm>();
    Mall().ShowBill(BillKind::Regulate, nullptr, first);
    const QList<TRegulateBillFrm*> after = OpenWindows<TRegulateBillFrm>();
    ASSERT_EQ(after.size(), before.size() + 1);
    for (TRegulateBillFrm* w : after)
        if (!before.contains(w))
            EXPECT_EQ(w->ShownStamp().Id, first);
}

TEST_P(MoveCountWindows, NewBillsNeedTheirRights)
{
    struct TCase {
        const char* Name;
        std::function<TBillFrm*()> Open;
        int Right;
    };
    const QVector<TCase> cases{
        {"transfer", [] { Mall().OpenMoveBill(nullptr, 0); return static_cast<TBillFrm*>(Open<TMoveBillFrm>()); }, 18},
        {"count", [] { Mall().OpenRegulateBill(nullptr, 0); return static_cast<TBillFrm*>(Open<TRegulateBillFrm>()); }, 19},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Right 1 is neither 18 nor 19, so neither window may start a bill.
        LoginAs(QStringLiteral("li"), QStringLiteral(",1,"));
        TBillFrm* f = c.Open();
        ASSERT_TRUE(f);
        // With no bill to show and no right to start one, the window opens Closed.
        EXPECT_EQ(f->Mode(), TBillMode::Closed) << "no bill yet and no right to start one";
        f->ActNew->trigger();
        // The refusal names the missing right.
        EXPECT_EQ(prompter.Last(), QStringLiteral("对不起,您没有该功能的操作权限,请与管理员联系(%1).").arg(c.Right));
        EXPECT_EQ(f->Mode(), TBillMode::Closed);
        LoginAs(QStringLiteral("li"), QStringLiteral(",%1,").arg(c.Right));
        f->ActNew->trigger();
        EXPECT_EQ(f->Mode(), TBillMode::New);
        // Deleted at once, so only one case's window exists at a time.
        delete f;
    }
}

TEST_P(MoveCountWindows, PrintsToPdfThroughTheTemplateChooser)
{
    // Without pdftotext the PDF cannot be read back, so the test is skipped.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    // Default templates give the chooser something to preview.
    CreateDefaultTemplates(Db());
    // This time the real print path runs, which opens the template chooser as a modal dialog.
    PrintJobHook() = [](TRep& job, int group, bool) { PrintJob(job, group); };
    QTemporaryDir dir;

    TMoveBillFrm* f = NewTransfer();
    ASSERT_TRUE(f);
    f->OutHouseBox()->ChooseById(1);
    f->InHouseBox()->ChooseById(2);
    f->HandmanBox()->ChooseById(1);
    AddLine(f, QStringLiteral("螺丝刀"), QStringLiteral("Qty"), QStringLiteral("4"));
    ASSERT_TRUE(f->Save());
    TRegulateBillFrm* g = NewCount();
    ASSERT_TRUE(g);
    g->HouseBox()->ChooseById(1);
    g->HandmanBox()->ChooseById(1);
    AddLine(g, QStringLiteral("螺丝刀"), QStringLiteral("ReguQty"), QStringLiteral("5"));
    ASSERT_TRUE(g->Save());

    struct TCase {
        TBillFrm* Window;
        QString File;
        QStringList Texts;
    };
    const QVector<TCase> cases{
        {f, QStringLiteral("move.pdf"), {QStringLiteral("调拨单"), QStringLiteral("总仓"), QStringLiteral("门市部"), QStringLiteral("螺丝刀"), QStringLiteral("20.00")}},
        {g, QStringLiteral("count.pdf"), {QStringLiteral("盘点单"), QStringLiteral("总仓"), QStringLiteral("螺丝刀"), QStringLiteral("-5.00")}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.File.toStdString());
        const QString pdf = dir.filePath(c.File);
        // Once the preview has exported, the chooser is only rejected, which ends Print().
        bool previewed = false;
        // One timer plays the chooser (预览), the other the preview it opens.
        QTimer chooserTimer, previewTimer;
        // The timers fire inside the nested event loops of the modal dialogs, where the test
        // itself cannot act.
        chooserTimer.setInterval(20);
        previewTimer.setInterval(20);
        QObject::connect(&chooserTimer, &QTimer::timeout, [&] {
            // activeModalWidget is the top dialog only, so the chooser is left alone while its
            // preview is open.
            if (auto* chooser = qobject_cast<TRepSelectFrm*>(QApplication::activeModalWidget())) {
                if (!previewed)
                    chooser->DoPreview();
                chooser->reject();
            }
        });
        QObject::connect(&previewTimer, &QTimer::timeout, [&] {
            if (auto* preview = qobject_cast<TRepPreviewFrm*>(QApplication::activeModalWidget())) {
                // Set only by a successful export, so the ASSERT below also covers a failed write.
                previewed = preview->ExportPdfTo(pdf);
                preview->reject();
            }
        });
        chooserTimer.start();
        previewTimer.start();
        c.Window->Print();
        ASSERT_TRUE(previewed);
        QProcess p;
        // The "-" argument makes pdftotext write the text to standard output.
        p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        ASSERT_TRUE(p.waitForFinished(30000));
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        for (const QString& t : c.Texts)
            EXPECT_TRUE(text.contains(t)) << t.toStdString() << " in\n" << text.toStdString();
    }
}

TEST_P(MoveCountWindows, Screenshots)
{
    auto shot = [](QWidget* w, const QString& name) {
        w->show();
        w->resize(1280, 800);
        // Processes pending events so layout and painting finish before the grab.
        QApplication::processEvents();
        w->grab().save(QDir(ShotsDirectory()).filePath(name + QStringLiteral(".png")));
    };
    TMoveBillFrm* f = NewTransfer();
    ASSERT_TRUE(f);
    f->OutHouseBox()->ChooseById(1);
    f->InHouseBox()->ChooseById(2);
    f->HandmanBox()->ChooseById(1);
    AddLine(f, QStringLiteral("螺丝刀"), QStringLiteral("Qty"), QStringLiteral("4"));
    AddLine(f, QStringLiteral("扳手"), QStringLiteral("Qty"), QStringLiteral("2"));
    f->NoteEdit()->setText(QStringLiteral("门市补货"));
    ASSERT_TRUE(f->Save());
    shot(f, QStringLiteral("move_bill_browse"));
    TRegulateBillFrm* g = NewCount();
    ASSERT_TRUE(g);
    g->HouseBox()->ChooseById(1);
    g->HandmanBox()->ChooseById(2);
    AddLine(g, QStringLiteral("螺丝刀"), QStringLiteral("ReguQty"), QStringLiteral("5"));
    AddLine(g, QStringLiteral("卷尺"), QStringLiteral("ReguQty"), QStringLiteral("3"));
    // Shot unsaved, so the count window is pictured in New mode.
    shot(g, QStringLiteral("regulate_bill_new"));
    // The finders are built on the stack without running modally, and they are destroyed when the
    // test ends.
    TMoveFinderFrm mf(f);
    shot(&mf, QStringLiteral("move_finder"));
    TRegulateFinderFrm rf(g);
    shot(&rf, QStringLiteral("regulate_finder"));
}

INSTANTIATE_DB_TEST(MoveCountWindows);
