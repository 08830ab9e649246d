// The stock ledger and receipt/issue summary windows, opened from the façade on both engines.
#include "../../bills/BillFixture.h"
#include "PrintPdf.h"
#include "Shots.h"

#include "bills/TradeFinderFrm.h"
#include "core/Mall.h"
#include "core/QdControls.h"
#include "data/Errors.h"
#include "inventory/InventoryUi.h"
#include "inventory/StockBook.h"
#include "inventory/StockBookFrm.h"
#include "inventory/StockIoSumsFrm.h"
#include "masterdata/PickWidgets.h"
#include "reports/QdDBGrid.h"
#include "reports/Rep.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>

namespace {
// Records what the windows print instead of opening the template chooser.
struct TPrinted {
    int Group = -1;
    bool Book = false;
    QStringList Sets;
    QMap<QString, QString> Variables;
    int Rows = -1;
    QString PdfText; // the group's default template printed to PDF, as pdftotext reads it
};

class StockBookWindows : public BillTest {
protected:
    void SetUp() override
    {
        BillTest::SetUp();
        m_hook = PrintJobHook();
        PrintJobHook() = [this](TRep& job, int group, bool book) {
            printed.Group = group;
            printed.Book = book;
            printed.Sets.clear();
            for (const QString& n : {QStringLiteral("d0"), QStringLiteral("d1")})
                if (job.Data().FindDataSet(n))
                    printed.Sets << n;
            for (int i = 0; i < job.VariableNames().size(); ++i)
                printed.Variables.insert(job.VariableNames()[i], job.VariableValues()[i]);
            if (TDataSet* d0 = job.Data().FindDataSet(QStringLiteral("d0")))
                printed.Rows = d0->RecordCount();
            printed.PdfText = PrintedPdfText(job, group);
            ASSERT_FALSE(printed.PdfText.isEmpty()) << "no PDF written for group " << group;
        };
        Buy(D(2024, 1, 5), 1, {{1, 10, 10}, {2, 10, 10}});
        Sell(D(2024, 1, 25), 1, {{1, 4, 20}, {2, 4, 20}});
        Transfer(D(2024, 2, 3), 1, 2, {{1, 2, 11}});
        Sell(D(2024, 2, 10), 1, {{1, 3, 21}});
        Count(D(2024, 2, 28), 1, {{1, -1, 10}});
    }
    void TearDown() override
    {
        PrintJobHook() = m_hook;
        // Deleting a window takes its own top-level children along.
        QList<QPointer<QWidget>> windows;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<TStockBookFrm*>(w) || qobject_cast<TStockIoSumsFrm*>(w))
                windows << w;
        for (const QPointer<QWidget>& w : windows)
            delete w.data();
        BillTest::TearDown();
    }

    template <class T>
    static T* Open()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<T*>(w); f && f->isVisible())
                return f;
        return nullptr;
    }

    static QStringList Titles(const TqdDBGrid* g)
    {
        QStringList out;
        for (int i = 0; i < g->ColumnCount(); ++i)
            if (g->Column(i)->Visible())
                out << g->Column(i)->Title();
        return out;
    }

    // The window as the operator sees it at 1280x800.
    static void Shot(QWidget* w, const QString& name)
    {
        // Opened maximized on the 800-pixel offscreen screen: back to a normal window first.
        w->showNormal();
        w->resize(1280, 800);
        QApplication::processEvents();
        w->grab().save(QDir(ShotsDirectory()).filePath(name + QStringLiteral(".png")));
    }
    // Every visible column shows without scrolling sideways.
    static void ExpectNoSidewaysScrolling(TqdDBGrid* g)
    {
        EXPECT_EQ(g->horizontalScrollBar()->maximum(), 0) << "columns wider than the window";
    }

    // The printed page holds every text of `shown` and none of `hidden`.
    void ExpectPrinted(const QStringList& shown, const QStringList& hidden = {}) const
    {
        if (printed.PdfText == u"(pdftotext missing)")
            return;
        for (const QString& s : shown)
            EXPECT_TRUE(printed.PdfText.contains(s)) << s.toStdString() << " not in:\n" << printed.PdfText.toStdString();
        for (const QString& s : hidden)
            EXPECT_FALSE(printed.PdfText.contains(s)) << s.toStdString() << " in:\n" << printed.PdfText.toStdString();
    }

    TPrinted printed;

private:
    TPrintJobHook m_hook;
};
} // namespace

TEST_P(StockBookWindows, LedgerFromTheFacade)
{
    Mall().ShowWareBook(1, 1);
    TStockBookFrm* f = TStockBookFrm::LastOpened();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("报表"));
    EXPECT_EQ(f->HouseBox()->SelectedId().toInt(), 1);
    EXPECT_EQ(f->WareBox()->Id().toInt(), 1);
    // Opens on this month: nothing then, so the February of the data is asked for.
    f->SetPeriod(D(2024, 2, 1), D(2024, 2, 29));
    EXPECT_EQ(f->Find(), 4);
    EXPECT_TRUE(f->StatusLabel()->text().startsWith(QStringLiteral("用时 ")));
    EXPECT_EQ(f->Grid()->LayoutId(), 107);
    const QStringList titles = Titles(f->Grid());
    EXPECT_TRUE(titles.contains(QStringLiteral("收入|数量")));
    EXPECT_TRUE(titles.contains(QStringLiteral("结存|金额")));
    EXPECT_FALSE(titles.contains(QStringLiteral("类型"))) << "kind and bill id stay hidden";
    EXPECT_EQ(f->Grid()->ValueAt(0, QStringLiteral("Brief")).toString(), QStringLiteral("期初结存"));
    Shot(f, QStringLiteral("stock-book"));

    // "调出单据" on the opening row opens nothing; on the transfer row the transfer bill.
    f->Grid()->DataSet()->First();
    f->OpenBill();
    // Printing: group 25 as a book, with the goods fields.
    f->Print();
    EXPECT_EQ(printed.Group, 25);
    EXPECT_TRUE(printed.Book);
    EXPECT_EQ(printed.Rows, 4);
    EXPECT_EQ(printed.Variables.value(QStringLiteral("HouseName")), QStringLiteral("仓库1"));
    EXPECT_EQ(printed.Variables.value(QStringLiteral("WareName")), QStringLiteral("货品1"));
    EXPECT_EQ(printed.Variables.value(QStringLiteral("WareCostName")), QStringLiteral("加权平均法"));
    EXPECT_TRUE(printed.Variables.contains(QStringLiteral("WarePartNo")));
    ExpectPrinted({QStringLiteral("存货明细账"), QStringLiteral("仓库: 仓库1"), QStringLiteral("货物: 货品1"), QStringLiteral("计价方法: 加权平均法"),
                   QStringLiteral("期间: 2024-02-01 至 2024-02-29"), QStringLiteral("期初结存"), QStringLiteral("调出"), QStringLiteral("盘点"),
                   QStringLiteral("95.00")},
                  // two-level titles print on two lines; the balance columns are not summed
                  {QStringLiteral("|"), QStringLiteral("110.00")});

    // ">>" steps to goods 2 and queries at once; "<<" back.
    f->NextWare();
    EXPECT_EQ(f->Ware().Id, 2);
    EXPECT_EQ(f->Book()->DataSet()->RecordCount(), 1) << "goods 2 did not move in February";
    f->PriorWare();
    EXPECT_EQ(f->Ware().Id, 1);
    f->PriorWare();
    EXPECT_EQ(f->Ware().Id, 1);
    EXPECT_TRUE(prompter.Last().contains(QStringLiteral("已经是第一个货品了."))) << prompter.Last().toStdString();

    // -1: the goods item with the smallest Id.
    Mall().ShowWareBook(-1, 0);
    EXPECT_EQ(TStockBookFrm::LastOpened()->Ware().Id, 1);
}

TEST_P(StockBookWindows, RightsGuardTheFacadeEntries)
{
    LoginAs(QStringLiteral("li"), QStringLiteral(",1,"));
    EXPECT_THROW(Mall().ShowWareBook(1, 1), EqdError);
    EXPECT_THROW(Mall().ShowStockIoSums(), EqdError);
    EXPECT_FALSE(Open<TStockBookFrm>());
    EXPECT_FALSE(Open<TStockIoSumsFrm>());
    LoginAs(QStringLiteral("li"), QStringLiteral(",32,40,"));
    Mall().ShowStockIoSums();
    EXPECT_TRUE(Open<TStockIoSumsFrm>());
}

TEST_P(StockBookWindows, SummariesFromTheFacade)
{
    Mall().ShowStockIoSums();
    TStockIoSumsFrm* f = Open<TStockIoSumsFrm>();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("报表"));
    EXPECT_EQ(f->ReportList()->count(), 2);
    EXPECT_EQ(f->Boxes()->Combo(TCondBox::House)->SelectedId().toInt(), 1) << "the first warehouse";
    f->Boxes()->BeginDate()->SetAsDate(D(2024, 2, 1));
    f->Boxes()->EndDate()->SetAsDate(D(2024, 2, 29));
    EXPECT_EQ(f->Find(), 4);
    EXPECT_TRUE(f->StatusLabel()->text().startsWith(QStringLiteral("用时 ")));
    EXPECT_EQ(f->Grid(0)->LayoutId(), 129);
    EXPECT_TRUE(Titles(f->Grid(0)).contains(QStringLiteral("期初结存|数量")));
    f->HideIdleBox()->setChecked(true);
    EXPECT_EQ(f->Sums(0)->DataSet()->RecordCount(), 1) << "only goods 1 moved in February";
    Shot(f, QStringLiteral("stock-io-sums"));
    ExpectNoSidewaysScrolling(f->Grid(0));
    f->Print();
    EXPECT_EQ(printed.Group, 23);
    EXPECT_FALSE(printed.Book);
    EXPECT_EQ(printed.Sets, (QStringList{QStringLiteral("d0"), QStringLiteral("d1")}));
    // The conditions name the warehouse once, by its name.
    ExpectPrinted({QStringLiteral("收发存汇总表"), QStringLiteral("仓库: 仓库1"), QStringLiteral("货品1")},
                  {QStringLiteral("仓库: 1 "), QStringLiteral("HouseId"), QStringLiteral("货品2")});

    // "明细": the ledger of the row's goods item over the summary's period.
    f->ShowDetail();
    TStockBookFrm* book = TStockBookFrm::LastOpened();
    ASSERT_TRUE(book);
    EXPECT_EQ(book->Ware().Id, 1);
    EXPECT_EQ(book->BeginBox()->AsDate(), D(2024, 2, 1));
    EXPECT_EQ(book->EndBox()->AsDate(), D(2024, 2, 29));
    EXPECT_EQ(book->Book()->DataSet()->RecordCount(), 4);
    EXPECT_EQ(book->BuildCount(), 1) << "the ledger runs once, on the summary's period";

    f->SelectReport(TStockIoSumsFrm::IoTypeSums);
    EXPECT_EQ(f->Find(), 1) << "the tick still hides idle goods";
    EXPECT_EQ(f->Grid(1)->LayoutId(), 211);
    EXPECT_TRUE(Titles(f->Grid(1)).contains(QStringLiteral("本期拨出|数量")));
    EXPECT_EQ(f->Grid(1)->ValueAt(0, QStringLiteral("MoveOutQty")).toDouble(), 2);
    Shot(f, QStringLiteral("stock-io-type-sums"));
    ExpectNoSidewaysScrolling(f->Grid(1));
    EXPECT_TRUE(Titles(f->Grid(1)).contains(QStringLiteral("平衡")));
    f->Print();
    EXPECT_EQ(printed.Group, 24);
    ExpectPrinted({QStringLiteral("收发类型汇总表"), QStringLiteral("仓库: 仓库1"), QStringLiteral("货品1")}, {QStringLiteral("仓库: 1 ")});

    // "重置": this month again, the tick off.
    f->ResetBoxes();
    EXPECT_EQ(f->Boxes()->BeginDate()->AsDate(), QDate(QDate::currentDate().year(), QDate::currentDate().month(), 1));
    EXPECT_FALSE(f->HideIdleBox()->isChecked());
    // A begin after the end is refused with a message.
    f->Boxes()->BeginDate()->SetAsDate(D(2024, 3, 1));
    f->Boxes()->EndDate()->SetAsDate(D(2024, 2, 1));
    EXPECT_EQ(f->Find(), 0);
    EXPECT_TRUE(prompter.Last().contains(QStringLiteral("起始日期不能晚于截止日期."))) << prompter.Last().toStdString();
}

INSTANTIATE_DB_TEST(StockBookWindows);
