// The purchase bill window driven as the operator would, on both engines: a new bill through
// the header checks, the goods-adding flow, the line checks, saving, approving and the
// refusals for another operator, cancelling, mode switches and the close question.
#include "../bills/BillWindowFixture.h"
#include "Shots.h"

#include "data/Prompter.h"
#include "masterdata/WareSet.h"
#include "purchase/BuyBill.h"
#include "ui/core/Mall.h"
#include "ui/masterdata/WarePickerFrm.h"
#include "ui/purchase/BuyBillFrm.h"
#include "ui/purchase/BuyPriceFrm.h"
#include "ui/accounts/SettleBillFrm.h"
#include "ui/reports/QdDBGrid.h"

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QPushButton>

namespace {

class BuyBillWindow : public BillWindowTest {
protected:
    // A purchase window on a new bill with supplier 1, warehouse 1, type 进货 and buyer 1.
    TBuyBillFrm* NewFilledBill()
    {
        auto* f = new TBuyBillFrm;
        // The window must survive close(), because the close tests read it afterwards; TearDown
        // deletes it instead, and keeping it in m_windows lets TearDown find it.
        f->setAttribute(Qt::WA_DeleteOnClose, false);
        m_windows << f;
        f->show();
        // New comes before the choices because it resets the header to its defaults. The four
        // ChooseById calls then fill every item the header check requires, so a bill from here
        // passes that check.
        f->New();
        f->PartnerBox()->ChooseById(1);
        f->HouseBox()->ChooseById(1);
        f->TypeBox()->ChooseById(1);
        f->PersonBox()->ChooseById(1);
        return f;
    }
    // Adds goods by keyword and types quantity and price into the new line.
    static void AddLine(TBuyBillFrm* f, const QString& keyword, const QString& qty, const QString& price)
    {
        f->KeywordEdit()->setText(keyword);
        f->AddLine();
        // The added line becomes the current record of Lines, so its RecNo is the grid row to type
        // into. This needs the keyword to match exactly one goods item. With several matches the
        // picker opens and no line is added, so the typing would land in whichever row was
        // current.
        const int row = f->Lines()->RecNo();
        TypeCell(f->Grid(), row, QStringLiteral("Qty"), qty);
        TypeCell(f->Grid(), row, QStringLiteral("Price1"), price);
    }
    // A saved bill of supplier `supplier` with one line per (ware, qty, price).
    int SavedBill(int supplier, const QVector<std::tuple<int, double, double>>& lines, int type = 1)
    {
        // Builds and saves the bill directly through TBuyBill, bypassing the window. For {{1, 4,
        // 5}, {2, 1, 12.5}} the line Fund1 values are 20 and 12.5, so ShldFund1 ends at 32.5.
        RBuy b;
        b.BizDate = QDate::currentDate();
        b.HouseId = 1;
        b.SupplierId = supplier;
        b.BuymanId = 1;
        b.TypeId = type;
        for (const auto& [ware, qty, price] : lines) {
            RBuydl d;
            d.WareId = ware;
            d.Qty = qty;
            d.Price1 = price;
            d.Fund1 = RoundMoney(qty * price);
            b.ShldFund1 += d.Fund1;
            b.Lines << d;
        }
        TBuyBill::ApplyRate(b, 1);
        QString message;
        // EXPECT rather than ASSERT, since gtest's ASSERT macros cannot return from a function
        // that returns int. On failure the message text is printed and b.Id is still returned.
        EXPECT_TRUE(TBuyBill::Save(b, message)) << message.toStdString();
        return b.Id;
    }
    TBuyBillFrm* OpenOn(int id)
    {
        auto* f = new TBuyBillFrm;
        f->setAttribute(Qt::WA_DeleteOnClose, false);
        m_windows << f;
        // The window is not shown here. OpenBill(0) brings up the newest saved bill, as the
        // navigation and close tests rely on. An unknown id such as 999 reports that the bill
        // cannot be found and leaves the window Closed.
        f->OpenBill(id);
        return f;
    }
    void TearDown() override
    {
        // The QPointer is null for a window already destroyed, so only live windows are hidden and
        // deleted, and this happens before the base fixture's own TearDown.
        for (const QPointer<TBuyBillFrm>& w : m_windows)
            if (w) {
                w->hide();
                delete w.data();
            }
        BillWindowTest::TearDown();
    }
    QList<QPointer<TBuyBillFrm>> m_windows;
};

} // namespace

TEST_P(BuyBillWindow, NewBillStartsWithTheDefaultsAndTheHeaderCheckNamesMissingItemsInOrder)
{
    // Both settings are read when the bill is started, so they must be set before New. The window
    // lives on the stack, so it is not tracked in m_windows.
    SetValue(Keys::BuyTaxRate, 17);
    SetVint(Keys::BuyHouse, 2);
    TBuyBillFrm f;
    f.setAttribute(Qt::WA_DeleteOnClose, false);
    f.show();
    f.New();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("进货单 - 新建"));
    EXPECT_EQ(f.Mode(), TBillMode::New);
    EXPECT_EQ(f.DateEdit()->AsDate(), Db().ServerNow().date());
    EXPECT_EQ(f.TypeBox()->SelectedId(), 1);
    EXPECT_EQ(f.TaxRateBox()->currentText(), QStringLiteral("17"));
    EXPECT_EQ(f.HouseBox()->SelectedId(), 2);
    EXPECT_FALSE(f.PartnerBox()->HasChoice());
    EXPECT_TRUE(f.StatusLabel()->text().contains(QStringLiteral("制单人: sa")));

    // Every required item empty: all four, in the check's order, all red, focus on the first.
    f.TypeBox()->SelectById(0);
    f.HouseBox()->SelectById(0);
    EXPECT_FALSE(f.Save());
    // The order of the message follows the check, not the screen: type, supplier, warehouse,
    // buyer.
    EXPECT_EQ(prompter.Last(), QStringLiteral("\r\n必须填写以下项目: 类型, 供货, 仓库, 采购"));
    EXPECT_EQ(prompter.All.last().Kind, QStringLiteral("info"));
    for (QLabel* l : {f.TypeLabel(), f.PartnerLabel(), f.HouseLabel(), f.PersonLabel()})
        EXPECT_TRUE(IsRed(l)) << l->text().toStdString();
    EXPECT_EQ(f.focusWidget(), f.TypeBox()->Box());

    // Chosen items lose the red; the rest are still named.
    f.TypeBox()->ChooseById(1);
    f.PartnerBox()->ChooseById(2);
    EXPECT_FALSE(f.Save());
    // Only warehouse and buyer remain, and focus moves to the warehouse because it is now the
    // first missing item.
    EXPECT_EQ(prompter.Last(), QStringLiteral("\r\n必须填写以下项目: 仓库, 采购"));
    EXPECT_FALSE(IsRed(f.TypeLabel()));
    EXPECT_FALSE(IsRed(f.PartnerLabel()));
    EXPECT_TRUE(IsRed(f.HouseLabel()));
    EXPECT_EQ(f.focusWidget(), f.HouseBox()->Box());
    EXPECT_EQ(f.Mode(), TBillMode::New);
}

TEST_P(BuyBillWindow, KeywordAddsOneMatchBeepsOnNoneAndOpensThePickerOnSeveral)
{
    // Mode 1 makes a new line take the goods' reference purchase price. For goods 2 that is the
    // 12.5 checked below.
    SetValue(Keys::BuyPriceMode, 1); // the goods' reference purchase price
    TBuyBillFrm* f = NewFilledBill();

    // Without a warehouse nothing is looked up.
    f->HouseBox()->SelectById(0);
    f->KeywordEdit()->setText(QStringLiteral("扳手"));
    f->AddLine();
    EXPECT_EQ(prompter.Last(), QStringLiteral("\r\n请先选择仓库.\t"));
    EXPECT_EQ(prompter.All.last().Kind, QStringLiteral("warning"));
    EXPECT_EQ(f->Picker(), nullptr);
    f->HouseBox()->ChooseById(1);

    // Exactly one match: a line with the goods fields and the reference price, cursor in 数量.
    f->AddLine();
    ASSERT_EQ(f->Lines()->RecordCount(), 1);
    EXPECT_EQ(f->Lines()->FieldByName(QStringLiteral("WareId"))->AsInteger(), 2);
    EXPECT_EQ(f->Lines()->FieldByName(QStringLiteral("WareName"))->AsString(), QStringLiteral("扳手"));
    EXPECT_DOUBLE_EQ(f->Lines()->FieldByName(QStringLiteral("Price1"))->AsFloat(), 12.5);
    EXPECT_TRUE(f->KeywordEdit()->text().isEmpty());
    EXPECT_EQ(CurrentField(f->Grid()), QStringLiteral("Qty"));
    // A single match still creates the picker, only hidden. Later steps use this same picker
    // instance.
    ASSERT_NE(f->Picker(), nullptr);
    EXPECT_FALSE(f->Picker()->isVisible());

    // No match: a beep, the text stays selected, no picker, no line.
    f->KeywordEdit()->setText(QStringLiteral("不存在的货"));
    f->AddLine();
    // Beeps is the fixture's counter, so exactly one beep proves the no-match path ran once.
    EXPECT_EQ(Beeps, 1);
    EXPECT_EQ(f->KeywordEdit()->selectedText(), QStringLiteral("不存在的货"));
    EXPECT_FALSE(f->Picker()->isVisible());
    EXPECT_EQ(f->Lines()->RecordCount(), 1);

    // Several matches: the picker shows; each 选入 adds a line the same way.
    f->KeywordEdit()->setText(QStringLiteral("W00"));
    f->AddLine();
    EXPECT_TRUE(f->Picker()->isVisible());
    // W00 is contained in four goods numbers of the fixture data. The picker lists them and no
    // line is added until one is picked.
    EXPECT_EQ(f->Picker()->RowCount(), 4);
    EXPECT_EQ(f->Lines()->RecordCount(), 1);
    // OnPicked with the picker's current goods item goes through the same line-adding step, so
    // exactly one more line appears.
    f->Picker()->OnPicked(f->Picker()->CurrentWare());
    EXPECT_EQ(f->Lines()->RecordCount(), 2);

    // Enter in an empty keyword box does nothing.
    f->Picker()->hide();
    f->KeywordEdit()->clear();
    // PressEnter goes through the keyword box's own Enter handling, not AddLine. An empty text
    // must neither open the picker nor add a line.
    PressEnter(f->KeywordEdit());
    EXPECT_FALSE(f->Picker()->isVisible());
    EXPECT_EQ(f->Lines()->RecordCount(), 2);
}

// A scanned barcode or an exact goods number adds the line at once, even where other goods
// contain the text; the quantity typed next goes into the line, not into the picker.
TEST_P(BuyBillWindow, ExactCodeOrBarcodeAddsTheLineAtOnceAndPickingReturnsToTheQuantity)
{
    // Goods 5 and 6 have numbers that contain W001, and goods 7's number equals goods 3's barcode.
    // This sets up the exact-match and collision cases below.
    AddWare(5, QStringLiteral("W0010"), QStringLiteral("螺丝刀套装"), 20, 30, QStringLiteral("6901010"));
    AddWare(6, QStringLiteral("W0011"), QStringLiteral("螺丝刀头"), 2, 3, QStringLiteral("6901011"));
    AddWare(7, QStringLiteral("6901003"), QStringLiteral("钳子套装"), 9, 15, QString());
    TBuyBillFrm* f = NewFilledBill();

    // 6901002 is goods 2's barcode, so it is added directly even without a picker step.
    f->KeywordEdit()->setText(QStringLiteral("6901002"));
    PressEnter(f->KeywordEdit());
    ASSERT_EQ(f->Lines()->RecordCount(), 1);
    EXPECT_EQ(f->Lines()->FieldByName(QStringLiteral("WareId"))->AsInteger(), 2);
    ASSERT_NE(f->Picker(), nullptr);
    EXPECT_FALSE(f->Picker()->isVisible());
    EXPECT_TRUE(f->KeywordEdit()->text().isEmpty());
    EXPECT_EQ(CurrentField(f->Grid()), QStringLiteral("Qty"));

    // W001 is also a prefix of W0010 and W0011, but an exact goods number wins over contained
    // matches.
    f->KeywordEdit()->setText(QStringLiteral("W001"));
    PressEnter(f->KeywordEdit());
    ASSERT_EQ(f->Lines()->RecordCount(), 2);
    EXPECT_EQ(f->Lines()->FieldByName(QStringLiteral("WareId"))->AsInteger(), 1) << "W001, not one of W0010, W0011";
    EXPECT_FALSE(f->Picker()->isVisible());

    // Goods 3 carries 6901003 as barcode, goods 7 as its number: the picker opens on the first.
    f->KeywordEdit()->setText(QStringLiteral("6901003"));
    PressEnter(f->KeywordEdit());
    EXPECT_EQ(f->Lines()->RecordCount(), 2);
    ASSERT_TRUE(f->Picker()->isVisible());
    EXPECT_EQ(f->Picker()->RowCount(), 2);
    // The order of the two rows is not fixed, so either id is accepted; only the cursor being on
    // row 0 is required.
    const int first = f->Picker()->List().DataSet()->FieldByName(QStringLiteral("Id"))->AsInteger();
    EXPECT_TRUE(first == 3 || first == 7);
    EXPECT_EQ(f->Picker()->List().DataSet()->RecNo(), 0);

    // The picker is made active first, so the check below shows that picking hands activation and
    // focus back to the bill window.
    f->Picker()->activateWindow();
    f->Picker()->PickButton()->click();
    ASSERT_EQ(f->Lines()->RecordCount(), 3);
    EXPECT_EQ(f->Lines()->FieldByName(QStringLiteral("WareId"))->AsInteger(), first);
    // Window activation is delivered through the event loop, so events are processed before
    // activeWindow is read.
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), f);
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    EXPECT_TRUE(focus == f->Grid() || f->Grid()->isAncestorOf(focus)) << focus->metaObject()->className();
    EXPECT_EQ(CurrentField(f->Grid()), QStringLiteral("Qty"));
    // Row 2 is the third line, the one just picked, and the cursor waits in its quantity cell.
    EXPECT_EQ(f->Grid()->currentIndex().row(), 2);
}

TEST_P(BuyBillWindow, TypingAndEnterWalkTheEditableCellsAndPostTheAmounts)
{
    TBuyBillFrm* f = NewFilledBill();
    // Quantity 3 at price 4.5 posts Fund1 = 13.5.
    AddLine(f, QStringLiteral("螺丝刀"), QStringLiteral("3"), QStringLiteral("4.5"));
    // Enter after the price went on to the next editable column of the row.
    EXPECT_EQ(CurrentField(f->Grid()), QStringLiteral("dlNote"));
    EXPECT_DOUBLE_EQ(f->Lines()->FieldByName(QStringLiteral("Fund1"))->AsFloat(), 13.5);
    AddLine(f, QStringLiteral("钳子"), QStringLiteral("2"), QStringLiteral("9.99"));
    EXPECT_DOUBLE_EQ(f->Grid()->FooterSum(QStringLiteral("Qty")), 5);
    // The footers add both lines: quantity 3 + 2 = 5, and amount 13.5 + 2 × 9.99 = 13.5 + 19.98 =
    // 33.48. The total box shows the same sum.
    EXPECT_DOUBLE_EQ(f->Grid()->FooterSum(QStringLiteral("Fund1")), 33.48);
    EXPECT_EQ(f->TotalEdit()->text(), QStringLiteral("33.48"));

    // Enter on the last editable cell of the last row goes back to the keyword box; of another
    // row to the next row's first editable cell from the second column on.
    f->Grid()->EditCell(0, QStringLiteral("dlNote"));
    f->Grid()->EnterNext();
    EXPECT_EQ(f->Grid()->currentIndex().row(), 1);
    EXPECT_EQ(CurrentField(f->Grid()), QStringLiteral("Color"));
    f->Grid()->EditCell(1, QStringLiteral("dlNote"));
    f->Grid()->EnterNext();
    EXPECT_EQ(f->focusWidget(), f->KeywordEdit());

    // Read-only cells are striped by record number, editable ones white.
    const TqdColumn* code = f->Grid()->FindColumn(QStringLiteral("WareCode"));
    const TqdColumn* qty = f->Grid()->FindColumn(QStringLiteral("Qty"));
    // Rows 0 and 1 of a read-only column get different colours, which shows the striping
    // alternates by record number.
    EXPECT_EQ(f->Grid()->OnCellColor(0, *code), ColorFromNumber(15793151));
    EXPECT_EQ(f->Grid()->OnCellColor(1, *code), ColorFromNumber(12639424));
    EXPECT_EQ(f->Grid()->OnCellColor(1, *qty), ColorFromNumber(kColorWhite));
    for (const char* ro : {"WareCode", "WareName", "WareUnit", "WareInPrice", "Price", "Fund", "Fund1"})
        EXPECT_TRUE(f->Grid()->FindColumn(QString::fromLatin1(ro))->ReadOnly()) << ro;
}

TEST_P(BuyBillWindow, LineChecksReportEmptyZeroQuantitiesAndRepeatedGoods)
{
    // Each case sets AllowRepeat, enters the lines and expects either the given message or, when
    // Message is empty, a successful save.
    struct Case {
        const char* Name;
        bool AllowRepeat;
        QVector<std::pair<const char*, const char*>> Lines; // keyword, quantity
        QString Message;                                      // empty: saved
    };
    const QVector<Case> cases = {
        {"no lines", true, {}, QStringLiteral("\r\n明细不能为空,至少需要添加一条记录")},
        {"zero on line 2", true, {{"螺丝刀", "2"}, {"扳手", "0"}}, QStringLiteral("\r\n明细第 2 行数量必须大于0")},
        {"empty quantity on line 1", true, {{"螺丝刀", ""}, {"扳手", "1"}}, QStringLiteral("\r\n明细第 1 行数量必须大于0")},
        {"repeated goods reported in both orders", false, {{"螺丝刀", "1"}, {"螺丝刀", "2"}},
         QStringLiteral("\r\n明细第 1 行与第 2 行的记录重复\r\n明细第 2 行与第 1 行的记录重复")},
        {"quantity and repeat in one text", false, {{"扳手", "-1"}, {"螺丝刀", "1"}, {"扳手", "1"}},
         QStringLiteral("\r\n明细第 1 行数量必须大于0\r\n明细第 1 行与第 3 行的记录重复\r\n明细第 3 行与第 1 行的记录重复")},
        {"repeats allowed by setting 20", true, {{"螺丝刀", "1"}, {"螺丝刀", "2"}}, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // The option is global and is set anew for every case before its window is built.
        GlobalOptions().AllowRepeatWare = c.AllowRepeat;
        // Every case gets a fresh window, and all of them stay in m_windows until TearDown. Only
        // the last case saves a bill, so earlier cases see no saved bills.
        TBuyBillFrm* f = NewFilledBill();
        for (const auto& [kw, qty] : c.Lines)
            AddLine(f, QString::fromUtf8(kw), QString::fromUtf8(qty), QStringLiteral("1"));
        // Earlier prompts are cleared so that the size check below proves the failed save showed
        // exactly one message.
        prompter.ClearShown();
        const bool saved = f->Save();
        EXPECT_EQ(saved, c.Message.isEmpty());
        if (!c.Message.isEmpty()) {
            ASSERT_EQ(prompter.All.size(), 1);
            EXPECT_EQ(prompter.Last(), c.Message);
            EXPECT_EQ(prompter.All.last().Kind, QStringLiteral("info"));
            EXPECT_EQ(f->Mode(), TBillMode::New);
            // A refused save keeps every entered line, including the faulty ones.
            EXPECT_EQ(f->Lines()->RecordCount(), c.Lines.size()); // the input stays
        }
    }
}

TEST_P(BuyBillWindow, SavedBillIsBrowsedApprovedAndOnlyItsApproverAndAuthorMayUndoIt)
{
    TBuyBillFrm* f = NewFilledBill();
    // 10 × 5 = 50 and 2 × 12.5 = 25, so the bill totals 75. Cash of 20 is entered against it.
    AddLine(f, QStringLiteral("螺丝刀"), QStringLiteral("10"), QStringLiteral("5"));
    AddLine(f, QStringLiteral("扳手"), QStringLiteral("2"), QStringLiteral("12.5"));
    f->CashEdit()->setText(QStringLiteral("20"));
    f->NoteEdit()->setText(QStringLiteral("首批"));
    ASSERT_TRUE(f->Save()) << prompter.Last().toStdString();
    EXPECT_EQ(f->Mode(), TBillMode::Browse);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("进货单 - 浏览"));
    const int id = f->ShownStamp().Id;
    ASSERT_GT(id, 0);
    // The code of a saved purchase bill starts with CG, and the header label shows it.
    EXPECT_TRUE(f->ShownStamp().Code.startsWith(QStringLiteral("CG")));
    EXPECT_TRUE(f->CodeLabel()->text().contains(f->ShownStamp().Code));
    // Supplier 1 owes nothing before today; this bill leaves 75 - 20 = 55.
    EXPECT_EQ(f->BalanceEdit()->text(), QStringLiteral("上欠0, 累欠55"));

    RBuy stored;
    stored.Id = id;
    ASSERT_TRUE(TBuyBill::Load(stored));
    EXPECT_DOUBLE_EQ(stored.ShldFund, 75);
    EXPECT_DOUBLE_EQ(stored.RecpFund, 20);
    EXPECT_EQ(stored.Note, QStringLiteral("首批"));
    EXPECT_EQ(stored.Billman, QStringLiteral("sa"));
    ASSERT_EQ(stored.Lines.size(), 2);
    EXPECT_DOUBLE_EQ(stored.Lines[1].Fund, 25);
    // The shown lines carry their keys, so saving again updates them instead of adding.
    EXPECT_EQ(f->Lines()->FieldByName(QStringLiteral("dlId"))->AsInteger() > 0, true);

    // Approving locks the bill: save, drop, keyword, supplier and grid all become read-only, and
    // withdraw replaces approve.
    f->Approve();
    EXPECT_EQ(f->Mode(), TBillMode::Checked);
    EXPECT_TRUE(f->ActWithdraw->isVisible());
    EXPECT_FALSE(f->ActApprove->isVisible());
    EXPECT_FALSE(f->ActSave->isEnabled());
    EXPECT_FALSE(f->ActDrop->isEnabled());
    EXPECT_FALSE(f->KeywordEdit()->isEnabled());
    EXPECT_FALSE(f->PartnerBox()->isEnabled());
    EXPECT_TRUE(f->Grid()->IsReadOnly());
    EXPECT_TRUE(f->StatusLabel()->text().contains(QStringLiteral("审核人: sa")));

    // Another operator may neither withdraw the approval nor delete the bill.
    LoginAs(QStringLiteral("li"), QStringLiteral(",16,,55,"));
    // A second window on the same bill, opened as li, sees it as approved.
    TBuyBillFrm* g = OpenOn(id);
    EXPECT_EQ(g->Mode(), TBillMode::Checked);
    // Withdraw is refused because li did not approve the bill, and the mode stays Checked.
    g->Withdraw();
    EXPECT_EQ(prompter.Last(), QStringLiteral("\r\n不能反审核该单据,因为您不是该单据的审核人.\t"));
    EXPECT_EQ(g->Mode(), TBillMode::Checked);

    LoginAs(QStringLiteral("sa"));
    // sa withdraws through the first window, so the bill is unapproved again for the delete
    // checks.
    f->Withdraw();
    EXPECT_EQ(f->Mode(), TBillMode::Browse);
    EXPECT_TRUE(f->ActApprove->isVisible());

    LoginAs(QStringLiteral("li"), QStringLiteral(",16,,55,"));
    // g is reopened so that it shows the now-unapproved state, not the Checked state it loaded
    // before.
    g->OpenBill(id);
    prompter.ClearShown();
    // Delete is refused because li did not make out the bill, and the stored header row remains.
    g->Drop();
    EXPECT_EQ(prompter.Last(), QStringLiteral("对不起, 您不是该单据的编制人,不允许删除."));
    EXPECT_EQ(prompter.All.last().Kind, QStringLiteral("warning"));
    EXPECT_EQ(Db().Scalar(QStringLiteral("select count(*) from buy")).toInt(), 1);

    LoginAs(QStringLiteral("sa"));
    // The queued answer confirms the delete question, whose text carries the bill code.
    prompter.Answers.enqueue(true);
    f->Drop();
    EXPECT_EQ(prompter.All.last().Text, QStringLiteral("\r\n您确定要删除该单据%1吗?\t\t").arg(stored.Code));
    EXPECT_EQ(f->Mode(), TBillMode::Closed);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("进货单 - 关闭"));
    // Deleting removes the header and its lines together, and the window ends Closed.
    EXPECT_EQ(Db().Scalar(QStringLiteral("select count(*) from buy")).toInt(), 0);
    EXPECT_EQ(Db().Scalar(QStringLiteral("select count(*) from buydl")).toInt(), 0);
}

TEST_P(BuyBillWindow, HeaderAndLineEditsTurnABrowsedBillToEditButMovingDoesNot)
{
    // The stored bill has two lines, goods 1 at 4 × 5 and goods 2 at 1 × 12.5, for supplier 1.
    const int id = SavedBill(1, {{1, 4, 5}, {2, 1, 12.5}});
    TBuyBillFrm* f = OpenOn(id);
    ASSERT_EQ(f->Mode(), TBillMode::Browse);

    // Walking through the lines, cell editors opening and closing untouched.
    f->Grid()->EditCell(1, QStringLiteral("Qty"));
    f->Grid()->EditCell(0, QStringLiteral("Price1"));
    f->Grid()->EnterNext();
    f->Grid()->PostEditor();
    EXPECT_EQ(f->Mode(), TBillMode::Browse);

    struct Case {
        const char* Name;
        std::function<void(TBuyBillFrm*)> Change;
    };
    const QVector<Case> cases = {
        {"supplier", [](TBuyBillFrm* w) { w->PartnerBox()->ChooseById(2); }},
        {"note typed", [](TBuyBillFrm* w) { Q_EMIT w->NoteEdit()->textEdited(QStringLiteral("x")); }},
        {"tax rate", [](TBuyBillFrm* w) { w->TaxRateBox()->setEditText(QStringLiteral("6")); }},
        {"quantity typed", [](TBuyBillFrm* w) { TypeCell(w->Grid(), 0, QStringLiteral("Qty"), QStringLiteral("7")); }},
        {"line deleted", [](TBuyBillFrm* w) { w->DeleteLine(); }},
        {"line added", [](TBuyBillFrm* w) {
             w->KeywordEdit()->setText(QStringLiteral("卷尺"));
             w->AddLine();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case reopens the bill, so it starts from Browse with the stored header and both
        // lines.
        f->OpenBill(id);
        ASSERT_EQ(f->Mode(), TBillMode::Browse);
        c.Change(f);
        EXPECT_EQ(f->Mode(), TBillMode::Edit);
        EXPECT_EQ(f->windowTitle(), QStringLiteral("进货单 - 修改"));
        EXPECT_TRUE(f->ActSave->isEnabled());
        EXPECT_FALSE(f->ActNew->isEnabled());
        // Cancel brings the stored bill back.
        prompter.Answers.enqueue(true);
        // Answering yes to the cancel question reloads the stored bill. Supplier 1 and both lines
        // come back whatever the case changed.
        f->CancelEdit();
        EXPECT_EQ(prompter.Last(), QStringLiteral("\r\n确定要取消所做的修改吗?\t\t"));
        EXPECT_EQ(f->Mode(), TBillMode::Browse);
        EXPECT_EQ(f->PartnerBox()->SelectedId(), 1);
        EXPECT_EQ(f->Lines()->RecordCount(), 2);
    }

    // A changed quantity saved through 修改 keeps the line keys.
    const QVariant firstKey = Db().Scalar(QStringLiteral("select min(dlId) from buydl"));
    // After the loop the window is back in Browse, and typing the quantity turns it to Edit again.
    TypeCell(f->Grid(), 0, QStringLiteral("Qty"), QStringLiteral("6"));
    ASSERT_TRUE(f->Save());
    EXPECT_EQ(Db().Scalar(QStringLiteral("select count(*) from buydl")).toInt(), 2);
    EXPECT_EQ(Db().Scalar(QStringLiteral("select Qty from buydl where dlId=:Id"), {{QStringLiteral("Id"), firstKey}}).toDouble(), 6);
}

TEST_P(BuyBillWindow, CancelOfANewBillReturnsToTheBillShownBefore)
{
    const int first = SavedBill(1, {{1, 1, 1}});
    const int approved = SavedBill(2, {{2, 1, 1}});
    RBuy a;
    a.Id = approved;
    ASSERT_TRUE(TBuyBill::Load(a));
    // The second bill is approved directly, so opening it later puts the window in Checked mode.
    ASSERT_TRUE(TBuyBill::ToggleCheck(a));

    TBuyBillFrm* f = OpenOn(first);
    f->New();
    // Answering no to the cancel question keeps the new bill and its New mode.
    prompter.Answers.enqueue(false); // 取消 on the question keeps the new bill
    f->CancelEdit();
    EXPECT_EQ(f->Mode(), TBillMode::New);
    prompter.Answers.enqueue(true);
    f->CancelEdit();
    EXPECT_EQ(f->Mode(), TBillMode::Browse);
    // Cancelling the new bill returns to the bill shown before it, here the first one.
    EXPECT_EQ(f->ShownStamp().Id, first);
    EXPECT_EQ(f->PartnerBox()->SelectedId(), 1);

    f->OpenBill(approved);
    // Copy starts a new bill from the shown one. The header and lines are carried over, but there
    // is no code and each line's dlId is 0, so saving the copy would insert new rows.
    f->Copy();
    EXPECT_EQ(f->Mode(), TBillMode::New);
    EXPECT_EQ(f->PartnerBox()->SelectedId(), 2);
    EXPECT_TRUE(f->CodeLabel()->text().isEmpty());
    EXPECT_EQ(f->Lines()->FieldByName(QStringLiteral("dlId"))->AsInteger(), 0);
    prompter.Answers.enqueue(true);
    f->CancelEdit();
    // Cancelling the copy returns to the approved source bill, so the window is Checked again.
    EXPECT_EQ(f->Mode(), TBillMode::Checked);
    EXPECT_EQ(f->ShownStamp().Id, approved);

    // Without a bill before, cancelling the new one leaves the window closed.
    TBuyBillFrm* g = OpenOn(999);
    EXPECT_EQ(prompter.All[prompter.All.size() - 1].Text, QStringLiteral("\r\n对不起,找不到单据(999),请刷新检查."));
    EXPECT_EQ(g->Mode(), TBillMode::Closed);
    g->New();
    prompter.Answers.enqueue(true);
    g->CancelEdit();
    EXPECT_EQ(g->Mode(), TBillMode::Closed);
    // In Closed mode there is nothing to copy, but a new bill may still be started.
    EXPECT_FALSE(g->ActCopy->isEnabled());
    EXPECT_TRUE(g->ActNew->isEnabled());
}

TEST_P(BuyBillWindow, ClosingWithUnsavedChangesAsksWhetherToSave)
{
    TBuyBillFrm* f = NewFilledBill();
    AddLine(f, QStringLiteral("螺丝刀"), QStringLiteral("1"), QStringLiteral("5"));

    // CloseAnswer is the fixture's reply to the save question on close, and Asked records each
    // question shown.
    CloseAnswer = TSaveAnswer::Cancel;
    // Cancel keeps the window open and leaves the bill unsaved.
    EXPECT_FALSE(f->close());
    EXPECT_EQ(Asked, QStringList{QStringLiteral("\r\n单据已修改,是否保存?\t\t")});

    // 是 with a bill that does not pass the checks: not closed.
    f->PersonBox()->SelectById(0);
    CloseAnswer = TSaveAnswer::Yes;
    EXPECT_FALSE(f->close());
    EXPECT_EQ(prompter.Last(), QStringLiteral("\r\n必须填写以下项目: 采购"));

    f->PersonBox()->ChooseById(2);
    // CloseAnswer is still Yes, so this close saves the bill with buyer 2 and then closes.
    EXPECT_TRUE(f->close());
    EXPECT_EQ(Db().Scalar(QStringLiteral("select BuymanId from buy")).toInt(), 2);

    // 否 closes without saving; a browsed bill closes without asking.
    TBuyBillFrm* g = NewFilledBill();
    CloseAnswer = TSaveAnswer::No;
    EXPECT_TRUE(g->close());
    EXPECT_EQ(Db().Scalar(QStringLiteral("select count(*) from buy")).toInt(), 1);
    Asked.clear();
    // OpenOn(0) shows the newest saved bill in Browse, which closes without any question.
    TBuyBillFrm* h = OpenOn(0);
    EXPECT_EQ(h->Mode(), TBillMode::Browse);
    EXPECT_TRUE(h->close());
    EXPECT_TRUE(Asked.isEmpty());
}

namespace {
// Stands in for the find dialog. Execute counts its runs and succeeds only when an id to open was
// given. OpenedId is the bill to show, and ResultIds is the list that Prior and Next then walk.
class TFakeFinder : public IBillFinder {
public:
    explicit TFakeFinder(QVector<int> ids, int open) : m_ids(std::move(ids)), m_open(open) {}
    bool Execute() override
    {
        ++Runs;
        return m_open > 0;
    }
    int OpenedId() const override { return m_open; }
    QVector<int> ResultIds() const override { return m_ids; }
    int Runs = 0;

private:
    QVector<int> m_ids;
    int m_open;
};
} // namespace

TEST_P(BuyBillWindow, PriorAndNextFollowTheFinderListOrElseTheTable)
{
    const int a = SavedBill(1, {{1, 1, 1}});
    const int b = SavedBill(1, {{2, 1, 1}});
    const int c = SavedBill(2, {{3, 1, 1}});
    TBuyBillFrm* f = OpenOn(0);
    // OpenOn(0) shows the newest bill, c.
    EXPECT_EQ(f->ShownStamp().Id, c);
    f->Prior();
    EXPECT_EQ(f->ShownStamp().Id, b);
    f->Prior();
    // The first Prior moves from b to a. The second one, at the table's first bill, stays on a.
    f->Prior();
    EXPECT_EQ(f->ShownStamp().Id, a);
    f->Next();
    EXPECT_EQ(f->ShownStamp().Id, b);

    // No finder yet: 查找 says so.
    const TBillFinderMaker saved = BillFinderMaker(BillKind::Buy);
    // With no maker registered, Find shows an info message that names 查找 instead of opening
    // anything.
    BillFinderMaker(BillKind::Buy) = nullptr;
    f->Find();
    EXPECT_EQ(prompter.All.last().Kind, QStringLiteral("info"));
    EXPECT_TRUE(prompter.Last().contains(QStringLiteral("查找")));

    // A finder listing c then a: its list decides, ending at its ends.
    BillFinderMaker(BillKind::Buy) = [c, a](QWidget*) { return std::make_unique<TFakeFinder>(QVector<int>{c, a}, c); };
    f->Find();
    EXPECT_EQ(f->ShownStamp().Id, c);
    f->Next();
    EXPECT_EQ(f->ShownStamp().Id, a);
    // Next at the end of the list stays on a. Without the list, a would not follow c at all.
    f->Next();
    EXPECT_EQ(f->ShownStamp().Id, a);
    f->Prior();
    EXPECT_EQ(f->ShownStamp().Id, c);
    BillFinderMaker(BillKind::Buy) = saved;
}

TEST_P(BuyBillWindow, GridMenuHoldsTheBillEntriesAndThePriceHistoryOpensForTheLine)
{
    // Goods 1 is bought twice from supplier 1 (at 5, then 4.5 in the opened bill) and once from
    // supplier 2 at 6.
    SavedBill(1, {{1, 10, 5}});
    SavedBill(2, {{1, 3, 6}});
    const int id = SavedBill(1, {{1, 2, 4.5}, {2, 1, 12.5}});
    TBuyBillFrm* f = OpenOn(id);
    QStringList items;
    for (QAction* a : f->Grid()->PopupMenuQd()->actions())
        items << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(items.mid(0, 6), (QStringList{QStringLiteral("删除该行"), QStringLiteral("-"), QStringLiteral("查看付款过程..."),
                                            QStringLiteral("历史进价信息"), QStringLiteral("库存信息"), QStringLiteral("-")}));
    EXPECT_EQ(items[6], QStringLiteral("排序"));
    // A filtered bill would hide lines that are still saved: no filter items here.
    EXPECT_FALSE(f->Grid()->ActionFilter->isVisible());
    EXPECT_FALSE(f->Grid()->ActionClearFilter->isVisible());

    // 历史进价信息 on line 1: goods 1 of supplier 1, newest first, box ticked, grid 260.
    int rows = -1;
    QString firstPrice;
    bool ticked = false;
    int grid = 0;
    // The runner hook receives the history window, so the test can read it while it is open. The
    // previous runner is put back afterwards.
    auto savedRunner = PriceHistoryRunner();
    PriceHistoryRunner() = [&](TPriceHistoryFrm& w) {
        rows = w.Details()->DataSet()->RecordCount();
        firstPrice = w.Details()->PriceFld->AsString();
        ticked = w.OnePartnerBox()->isChecked();
        grid = w.Grid()->LayoutId();
        EXPECT_EQ(w.windowTitle(), QStringLiteral("历史进价信息"));
        EXPECT_EQ(w.WareCodeEdit()->text(), QStringLiteral("W001"));
        // All suppliers: the latest lines of the goods item, grid 261.
        w.SetOnePartner(false);
        // Unticking the single-supplier option widens the list to all three lines of goods 1 and
        // switches the grid to layout 261.
        EXPECT_EQ(w.Details()->DataSet()->RecordCount(), 3);
        EXPECT_EQ(w.Grid()->LayoutId(), 261);
        EXPECT_FALSE(w.PartnerEdit()->isEnabled());
    };
    f->Lines()->First();
    for (QAction* a : f->Grid()->PopupMenuQd()->actions())
        if (a->text() == QStringLiteral("历史进价信息"))
            a->trigger();
    PriceHistoryRunner() = savedRunner;
    // Supplier 1 has two lines of goods 1, and the newest, 4.5 from the opened bill, comes first.
    EXPECT_EQ(rows, 2);
    EXPECT_DOUBLE_EQ(firstPrice.toDouble(), 4.5);
    EXPECT_TRUE(ticked);
    EXPECT_EQ(grid, 260);

    for (QAction* a : f->Grid()->PopupMenuQd()->actions())
        if (a->text() == QStringLiteral("查看付款过程..."))
            a->trigger();
    // The settlement history of this bill opens.
    TSettleHistoryFrm* history = nullptr;
    // The settlement history opens as a top-level window, so the test finds it among the visible
    // top-level widgets.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* h = qobject_cast<TSettleHistoryFrm*>(w); h && h->isVisible())
            history = h;
    ASSERT_NE(history, nullptr);
    EXPECT_EQ(history->windowTitle(), QStringLiteral("付款过程"));
    EXPECT_EQ(history->HeadValue(QStringLiteral("进货单号:")), f->ShownStamp().Code);
    // The history window is not in m_windows, so it is deleted here.
    delete history;
}

TEST_P(BuyBillWindow, LastPriceOptionTakesTheSuppliersNewestLine)
{
    // Mode 2 takes the price from the chosen supplier's newest line of the goods item.
    SetValue(Keys::BuyPriceMode, 2);
    SavedBill(1, {{1, 1, 4.2}});
    SavedBill(2, {{1, 1, 7.7}});
    TBuyBillFrm* f = NewFilledBill();
    f->KeywordEdit()->setText(QStringLiteral("螺丝刀"));
    f->AddLine();
    // The new bill's supplier is 1, so it gets 4.2, not supplier 2's 7.7, even though 7.7 was
    // saved later.
    EXPECT_DOUBLE_EQ(f->Lines()->FieldByName(QStringLiteral("Price1"))->AsFloat(), 4.2);
    f->KeywordEdit()->setText(QStringLiteral("扳手")); // never bought: empty
    f->AddLine();
    // With no earlier purchase of the goods item, the price stays null instead of 0.
    EXPECT_TRUE(f->Lines()->FieldByName(QStringLiteral("Price1"))->IsNull());
}

TEST_P(BuyBillWindow, ScreenshotsOfEachMode)
{
    const int id = SavedBill(1, {{1, 10, 5}, {2, 4, 12.5}, {3, 2, 9}});
    TBuyBillFrm* f = OpenOn(id);
    f->resize(1000, 640);
    QApplication::processEvents();
    SaveShot(f, QStringLiteral("buy_bill_browse"));
    TBuyBillFrm* n = NewFilledBill();
    n->resize(1000, 640);
    AddLine(n, QStringLiteral("螺丝刀"), QStringLiteral("3"), QStringLiteral("5"));
    // The type is cleared so that the failed save leaves the red labels and message visible in the
    // second shot.
    n->TypeBox()->SelectById(0);
    n->Save();
    QApplication::processEvents();
    SaveShot(n, QStringLiteral("buy_bill_new_missing"));
    f->Approve();
    QApplication::processEvents();
    SaveShot(f, QStringLiteral("buy_bill_checked"));
    // SUCCEED marks the test as passed, since the shots themselves check nothing.
    SUCCEED();
}

// Instantiates every TEST_P of the fixture over the parameter set that INSTANTIATE_DB_TEST
// supplies.
INSTANTIATE_DB_TEST(BuyBillWindow);
