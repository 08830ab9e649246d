// The main window (menus, desktop pages, icons, hints, the operator's layout, closing and the
// first-show steps), the tool links window and the link editor.
#include "DbTest.h"
#include "Shots.h"

#include "core/AppInfo.h"
#include "core/Company.h"
#include "core/Desktop.h"
#include "core/KeyValue.h"
#include "core/LinkFrm.h"
#include "core/Links.h"
#include "core/MainFrm.h"
#include "core/Mall.h"
#include "core/Operator.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>

#include "core/QdControls.h"

namespace {
// The program's files directory in the source tree, handed to the window through LZJXC_FILES_DIR.
QString SourceFilesDir()
{
    return SourceDir() + QStringLiteral("/app/files");
}

void SendMouse(QWidget* w, QEvent::Type type, QPoint local, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    // The global position is computed from the widget, so code reading either local or global
    // coordinates sees a consistent point.
    QMouseEvent e(type, QPointF(local), QPointF(w->mapToGlobal(local)), button, buttons, mods);
    QApplication::sendEvent(w, &e);
}

void Click(QWidget* w, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    // Press and release at one point with no move between, so the desktop treats it as a click and
    // not a drag.
    const QPoint at = w->rect().center();
    SendMouse(w, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, mods);
    SendMouse(w, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, mods);
}

// Press on w, move by delta in two steps, release there.
void Drag(QWidget* w, QPoint delta)
{
    const QPoint at = w->rect().center();
    const QPoint global = w->mapToGlobal(at);
    // Only the global position changes across the moves, while the local one stays at the press
    // point. The movement is therefore visible only in global coordinates.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), QPointF(global), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    // The moves carry LeftButton in buttons, the held-button state that marks them as part of a
    // drag.
    QMouseEvent half(QEvent::MouseMove, QPointF(at), QPointF(global + delta / 2), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &half);
    QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(global + delta), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), QPointF(global + delta), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

// Separators and hidden actions are skipped, so a hidden item does not appear in the expected
// lists.
QStringList ItemTexts(const QMenu* menu)
{
    QStringList out;
    for (QAction* a : menu->actions())
        if (!a->isSeparator() && a->isVisible())
            out << a->text();
    return out;
}

// The match is on the exact text, mnemonic "(&F)" included. Returns null when no title matches.
QMenu* MenuTitled(QMainWindow& w, const QString& title)
{
    for (QAction* a : w.menuBar()->actions())
        if (a->text() == title)
            return a->menu();
    return nullptr;
}

// Only looks at the menu's own actions, not those inside its submenus.
QAction* ItemOf(QMenu* menu, const QString& text)
{
    for (QAction* a : menu->actions())
        if (a->text() == text)
            return a;
    return nullptr;
}

// The main window with the windows it opens on its own replaced by a record of the calls.
class TTestMainFrm : public TMainFrm {
public:
    // Names of the overridden windows, in the order the main window asked for them.
    QStringList Opened;
    // When set, it runs inside RunLinkWindow in place of the real link window, so a test can act
    // while the window would be open.
    std::function<void()> LinkWindow;

protected:
    void OpenWelcome() override { Opened << QStringLiteral("welcome"); }
    bool OpenCompany() override
    {
        Opened << QStringLiteral("company");
        return false;
    }
    void OpenTips() override { Opened << QStringLiteral("tips"); }
    void OpenFeedback() override { Opened << QStringLiteral("feedback"); }
    void RunLinkWindow() override
    {
        Opened << QStringLiteral("links");
        if (LinkWindow)
            LinkWindow();
    }
};

// A link window whose editor is filled by the test instead of the operator.
class TTestLinkFrm : public TLinkFrm {
public:
    // With no Editor set, RunEditor returns false without showing the editor.
    std::function<bool(TLinkEditFrm&)> Editor;

protected:
    bool RunEditor(TLinkEditFrm& editor) override { return Editor ? Editor(editor) : false; }
};

// Closes whatever modal window opens while it lives and remembers its class.
class TModalCatcher {
public:
    TModalCatcher()
    {
        // The timer only fires while an event loop runs, such as a modal window's own loop.
        // Closing the modal window ends that loop, so the call that opened it returns.
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (QWidget* w = QApplication::activeModalWidget()) {
                Caught << QString::fromLatin1(w->metaObject()->className());
                w->close();
            }
        });
        m_timer.start();
    }
    // Class names of the caught windows, in the order they opened.
    QStringList Caught;

private:
    // The timer is a member, so it stops when the catcher goes out of scope.
    QTimer m_timer;
};
} // namespace

class MainWindowTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // Points the window at the source tree's files, so its pictures load.
        qputenv("LZJXC_FILES_DIR", SourceFilesDir().toUtf8());
        // An unexpected error would ask whether to report it; say no rather than open a window.
        prompter.DefaultAnswer = false;
        // Every test starts as sa; LoginAs switches operator afterwards.
        ASSERT_TRUE(LoadOperator(CurrentOperator(), QStringLiteral("sa")));
    }
    void TearDown() override
    {
        qunsetenv("LZJXC_FILES_DIR");
        DbTest::TearDown();
    }

    // The password is empty and the name is the login id. rights uses the ",n," form seen above,
    // and menus holds the stored icon layout.
    void AddOperator(const QString& loginId, const QString& rights, const QString& menus = QString())
    {
        Db().ExecSql(QStringLiteral("insert into operator (LoginId, [Password], Name, Contact, [Note], Rights, Menus) "
                                    "values (:L, '', :L, '', '', :R, :M)"),
                     {{QStringLiteral("L"), loginId}, {QStringLiteral("R"), rights}, {QStringLiteral("M"), menus}});
    }
    void SetMenus(const QString& loginId, const QString& menus)
    {
        Db().ExecSql(QStringLiteral("update operator set Menus=:M where LoginId=:L"),
                     {{QStringLiteral("M"), menus}, {QStringLiteral("L"), loginId}});
    }
    // Reads the layout text LoadLayout uses and closing writes back: "Action=x,y" lines separated
    // by CRLF.
    QString StoredMenus(const QString& loginId)
    {
        return Db().Scalar(QStringLiteral("select Menus from operator where LoginId=:L"), {{QStringLiteral("L"), loginId}}).toString();
    }
    void LoginAs(const QString& loginId) { ASSERT_TRUE(LoadOperator(CurrentOperator(), loginId)); }
    // Returns (-1, -1) when the action has no icon on the page on show.
    static QPoint PosOf(TMainFrm& w, const QString& action)
    {
        TDeskIcon* icon = w.Desk()->IconOf(action);
        return icon ? icon->pos() : QPoint(-1, -1);
    }
    int LinkCount() { return Db().Scalar(QStringLiteral("select count(*) from link")).toInt(); }
};

// ------------------------------------------------------------------------------------ rights

TEST_P(MainWindowTest, RefusedRightShowsItsNumberAndOpensNothing)
{
    // The clerk holds right 9 only, so every case below is refused.
    AddOperator(QStringLiteral("clerk"), QStringLiteral(",9,"));
    LoginAs(QStringLiteral("clerk"));
    TTestMainFrm w;
    w.LoadLayout();

    struct Case {
        QString Menu;
        QString Item;
        int Right;
    };
    // Right is the number the refusal message must show for that item, taken as it stands.
    const Case cases[] = {
        {QStringLiteral("仓库(&H)"), QStringLiteral("库存报表"), 34},
        {QStringLiteral("文件(&F)"), QStringLiteral("公司信息"), 10000},
        {QStringLiteral("文件(&F)"), QStringLiteral("操作员及权限"), 100001},
        {QStringLiteral("文件(&F)"), QStringLiteral("选项"), 8},
        {QStringLiteral("文件(&F)"), QStringLiteral("初始化数据..."), -9},
        {QStringLiteral("文件(&F)"), QStringLiteral("备份与恢复设置"), 10005},
        {QStringLiteral("工具(&T)"), QStringLiteral("设置工具..."), 10007},
        {QStringLiteral("分析(&A)"), QStringLiteral("经营利润汇总表"), 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Item.toStdString());
        QMenu* menu = MenuTitled(w, c.Menu);
        ASSERT_NE(menu, nullptr);
        QAction* item = ItemOf(menu, c.Item);
        ASSERT_NE(item, nullptr);
        // Cleared for each item, so All holds only this item's messages.
        prompter.ClearShown();
        const int windowsBefore = int(QApplication::topLevelWidgets().size());
        // Any modal window the refused item opened would be caught and recorded here.
        TModalCatcher catcher;
        item->trigger();
        ASSERT_EQ(prompter.All.size(), 1);
        EXPECT_EQ(prompter.All[0].Kind, QStringLiteral("info"));
        EXPECT_EQ(prompter.All[0].Text, QStringLiteral("对不起,您没有该功能的操作权限,请与管理员联系(%1).").arg(c.Right));
        EXPECT_TRUE(catcher.Caught.isEmpty()) << catcher.Caught.join(u',').toStdString();
        EXPECT_EQ(int(QApplication::topLevelWidgets().size()), windowsBefore);
    }
    // None of the overridden windows was asked for.
    EXPECT_TRUE(w.Opened.isEmpty());

    // The desktop icon runs the same action as the menu item.
    prompter.ClearShown();
    // A double-click on the desktop icon must give the same refusal, with number 34, as the
    // stock-list menu item.
    TDeskIcon* icon = w.Desk()->IconOf(QStringLiteral("StockReportAction1"));
    ASSERT_NE(icon, nullptr);
    SendMouse(icon, QEvent::MouseButtonDblClick, icon->rect().center(), Qt::LeftButton, Qt::LeftButton);
    ASSERT_EQ(prompter.All.size(), 1);
    EXPECT_EQ(prompter.All[0].Text, QStringLiteral("对不起,您没有该功能的操作权限,请与管理员联系(34)."));
}

TEST_P(MainWindowTest, FunctionsOfLaterReleasesSaySoForAnOperatorWithTheRight)
{
    // Tmall's protected NotAvailable is lifted into public view by a local subclass, so it can be
    // called directly.
    struct TOpenMall : Tmall {
        using Tmall::NotAvailable;
    } mall;
    mall.NotAvailable(QStringLiteral("库存报表"));
    ASSERT_EQ(prompter.All.size(), 1);
    EXPECT_EQ(prompter.All[0].Text, QStringLiteral("\r\n“库存报表”功能在本版本中还没有提供.\t"));
}

TEST_P(MainWindowTest, StockListAndWarningOpenFromTheMenuAndTheDesktop)
{
    TTestMainFrm w;
    w.LoadLayout();
    // Returns the last visible top-level window of that class, or null.
    auto opened = [](const char* cls) {
        QWidget* found = nullptr;
        for (QWidget* t : QApplication::topLevelWidgets())
            if (t->inherits(cls) && t->isVisible())
                found = t;
        return found;
    };
    ItemOf(MenuTitled(w, QStringLiteral("仓库(&H)")), QStringLiteral("库存报表"))->trigger();
    QWidget* list = opened("TStockListFrm");
    ASSERT_NE(list, nullptr);
    // Deleted instead of closed, so nothing from closing the list gets in the way of the next
    // step.
    delete list;
    TDeskIcon* icon = w.Desk()->IconOf(QStringLiteral("StockWarningAction1"));
    ASSERT_NE(icon, nullptr);
    SendMouse(icon, QEvent::MouseButtonDblClick, icon->rect().center(), Qt::LeftButton, Qt::LeftButton);
    QWidget* warning = opened("TStockWarningFrm");
    ASSERT_NE(warning, nullptr);
    delete warning;
    EXPECT_TRUE(prompter.All.isEmpty()) << prompter.Last().toStdString();
}

TEST_P(MainWindowTest, DataSafetyItemsOpenTheirWindows)
{
    TTestMainFrm w;
    w.LoadLayout();
    QMenu* file = MenuTitled(w, QStringLiteral("文件(&F)"));
    // Both items open modal windows. The catcher closes each one so that trigger() returns, and
    // Caught keeps their order.
    TModalCatcher catcher;
    ItemOf(file, QStringLiteral("初始化数据..."))->trigger();
    ItemOf(file, QStringLiteral("备份与恢复设置"))->trigger();
    EXPECT_EQ(catcher.Caught, (QStringList{QStringLiteral("TClearDataFrm"), QStringLiteral("TBackupFrm")}));
    EXPECT_TRUE(prompter.All.isEmpty()) << prompter.Last().toStdString();
}

// ------------------------------------------------------------------------------------ menus

TEST_P(MainWindowTest, EveryMenuItemInOrder)
{
    // No LoadLayout is needed: the title, menus and actions exist once the window is constructed.
    TTestMainFrm w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("岚舟进销存管理系统 - 单机版 3.23.130903"));
    EXPECT_EQ(w.VersionLabel()->text(), AppInfo::Version);
    EXPECT_EQ(w.objectName(), QStringLiteral("mainFrm"));
    EXPECT_EQ(HelpTopicOf(&w), QStringLiteral("main"));

    QStringList titles;
    for (QAction* a : w.menuBar()->actions())
        titles << a->text();
    EXPECT_EQ(titles, (QStringList{QStringLiteral("文件(&F)"), QStringLiteral("资料(&I)"), QStringLiteral("采购(&B)"),
                                   QStringLiteral("销售(&S)"), QStringLiteral("仓库(&H)"), QStringLiteral("财务(&N)"),
                                   QStringLiteral("分析(&A)"), QStringLiteral("工具(&T)"), QStringLiteral("帮助(&H)")}));

    // The lists leave out hidden items, because ItemTexts skips them.
    const QList<std::pair<QString, QStringList>> expected = {
        {QStringLiteral("文件(&F)"),
         {QStringLiteral("公司信息"), QStringLiteral("操作员及权限"), QStringLiteral("选项"), QStringLiteral("初始化数据..."),
          QStringLiteral("备份与恢复设置"), QStringLiteral("重新登陆"), QStringLiteral("更改我的密码"), QStringLiteral("退出系统")}},
        {QStringLiteral("资料(&I)"),
         {QStringLiteral("客户"), QStringLiteral("供应商"), QStringLiteral("货品"), QStringLiteral("职员"), QStringLiteral("仓库及店铺"),
          QStringLiteral("现金银行"), QStringLiteral("币种设置"), QStringLiteral("尺码设置")}},
        {QStringLiteral("采购(&B)"), {QStringLiteral("进货单"), QStringLiteral("采购报表"), QStringLiteral("采购汇总")}},
        {QStringLiteral("销售(&S)"),
         {QStringLiteral("销货单"), QStringLiteral("销售报表"), QStringLiteral("销售汇总"), QStringLiteral("销售提成")}},
        {QStringLiteral("仓库(&H)"),
         {QStringLiteral("调拨"), QStringLiteral("盘点"), QStringLiteral("库存结转"), QStringLiteral("库存报表"),
          QStringLiteral("库存报警表"), QStringLiteral("收发存汇总表"), QStringLiteral("存货明细账")}},
        {QStringLiteral("财务(&N)"),
         {QStringLiteral("项目设置"), QStringLiteral("付款单"), QStringLiteral("其他应付"), QStringLiteral("应付款汇总表"),
          QStringLiteral("应付明细账"), QStringLiteral("应付账龄分析"), QStringLiteral("收款单"), QStringLiteral("其他应收"),
          QStringLiteral("应收款汇总表"), QStringLiteral("应收明细账"), QStringLiteral("应收账龄分析"), QStringLiteral("费用开支"), QStringLiteral("其他收入"), QStringLiteral("存取款单"),
          QStringLiteral("费用查询"), QStringLiteral("账户余额表"), QStringLiteral("现金银行明细账")}},
        {QStringLiteral("分析(&A)"), {QStringLiteral("采购成本率"), QStringLiteral("经营利润汇总表"), QStringLiteral("更多的分析可以定制...")}},
        {QStringLiteral("工具(&T)"), {QStringLiteral("计事本"), QStringLiteral("计算器"), QStringLiteral("设置工具...")}},
        {QStringLiteral("帮助(&H)"),
         {QStringLiteral("首次使用"), QStringLiteral("帮助文件"), QStringLiteral("每日一贴"), QStringLiteral("常见问题"),
          QStringLiteral("自述文件"), QStringLiteral("最新功能"), QStringLiteral("岚舟官方网站"), QStringLiteral("给岚舟发电子邮件"),
          QStringLiteral("用户反馈表"), QStringLiteral("关于...")}},
    };
    for (const auto& [title, items] : expected) {
        SCOPED_TRACE(title.toStdString());
        QMenu* menu = MenuTitled(w, title);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(ItemTexts(menu), items);
        // Every enabled item must have a status tip. Disabled items, like the analysis placeholder
        // below, are exempt.
        for (QAction* a : menu->actions()) {
            if (!a->isSeparator() && a->isEnabled()) {
                EXPECT_FALSE(a->statusTip().isEmpty()) << a->text().toStdString();
            }
        }
    }

    QMenu* items = ItemOf(MenuTitled(w, QStringLiteral("财务(&N)")), QStringLiteral("项目设置"))->menu();
    ASSERT_NE(items, nullptr);
    EXPECT_EQ(ItemTexts(items), (QStringList{QStringLiteral("应收项目"), QStringLiteral("应付项目"), QStringLiteral("其他收入项目"),
                                             QStringLiteral("其他支出项目")}));
    EXPECT_FALSE(ItemOf(MenuTitled(w, QStringLiteral("分析(&A)")), QStringLiteral("更多的分析可以定制..."))->isEnabled());
    // The upgrade tool is there for sa but hidden in this release.
    QAction* upgrade = ItemOf(MenuTitled(w, QStringLiteral("文件(&F)")), QStringLiteral("数据库升级工具..."));
    ASSERT_NE(upgrade, nullptr);
    EXPECT_FALSE(upgrade->isVisible());

    // Menu items of the actions carry the action's caption and hint.
    QAction* buyBill = ItemOf(MenuTitled(w, QStringLiteral("采购(&B)")), QStringLiteral("进货单"));
    // The menu item is the same QAction as the named action, so caption and hint are shared, not
    // copied.
    EXPECT_EQ(buyBill, w.Action(QStringLiteral("BuyBillAction1")));
    // 41 named actions. Each must exist and carry a hint.
    EXPECT_EQ(TMainFrm::ActionNames().size(), 41);
    for (const QString& name : TMainFrm::ActionNames()) {
        ASSERT_NE(w.Action(name), nullptr) << name.toStdString();
        EXPECT_FALSE(w.Action(name)->statusTip().isEmpty()) << name.toStdString();
    }
}

TEST_P(MainWindowTest, ToolsMenuListsTheLinksAndKeepsItsFiveItemsAfterTheLastIsDeleted)
{
    TLink web;
    web.Title = QStringLiteral("公司网站");
    web.lpFile = QStringLiteral("IEXPLORE.EXE");
    web.lpParameters = QStringLiteral("http://www.example.com/");
    web.Note = QStringLiteral("打开公司的网站");
    ASSERT_TRUE(InsertLink(web));
    TLink doc = web;
    doc.Title = QStringLiteral("价格表");
    doc.lpFile = SourceDir() + QStringLiteral("/tests/ui/core/test_main_window.cpp");
    doc.lpParameters.clear();
    doc.Note = QStringLiteral("本季度价格");
    ASSERT_TRUE(InsertLink(doc));

    TTestMainFrm w;
    QMenu* tools = w.ToolsMenu();
    QList<QAction*> items = tools->actions();
    // Seven actions: the two tools, a separator, the setup item and a separator make five fixed
    // ones, followed by the two links in insertion order.
    ASSERT_EQ(items.size(), 7);
    EXPECT_TRUE(items[2]->isSeparator());
    EXPECT_TRUE(items[4]->isSeparator());
    EXPECT_EQ(items[5]->text(), QStringLiteral("公司网站"));
    EXPECT_EQ(items[5]->statusTip(), QStringLiteral("打开公司的网站"));
    EXPECT_EQ(items[6]->text(), QStringLiteral("价格表"));
    EXPECT_EQ(items[6]->statusTip(), QStringLiteral("本季度价格"));
    const int firstId = Db().Scalar(QStringLiteral("select min(Id) from link")).toInt();
    // Each link item carries its database Id in data(). The first link inserted has the smallest
    // Id.
    EXPECT_EQ(items[5]->data().toInt(), firstId);

    // The link window deletes both; the menu follows when it closes.
    w.LinkWindow = [&] {
        TTestLinkFrm frm;
        ASSERT_EQ(frm.List()->count(), 2);
        // One true answer for each delete confirmation.
        prompter.Answers << true << true;
        for (int i = 0; i < 2; ++i) {
            // After the first delete, the remaining link moves up to row 0.
            frm.List()->setCurrentRow(0);
            frm.DeleteSelected();
        }
        EXPECT_EQ(frm.List()->count(), 0);
    };
    // trigger() runs RunLinkWindow and then the LinkWindow lambda, and the menu must be rebuilt
    // once it returns.
    ItemOf(tools, QStringLiteral("设置工具..."))->trigger();
    EXPECT_EQ(w.Opened, QStringList{QStringLiteral("links")});
    EXPECT_EQ(LinkCount(), 0);
    items = tools->actions();
    // Only the five fixed items stay, trailing separator included.
    ASSERT_EQ(items.size(), 5);
    EXPECT_EQ(items[0]->text(), QStringLiteral("计事本"));
    EXPECT_EQ(items[1]->text(), QStringLiteral("计算器"));
    EXPECT_TRUE(items[2]->isSeparator());
    EXPECT_EQ(items[3]->text(), QStringLiteral("设置工具..."));
    EXPECT_TRUE(items[4]->isSeparator());

    // Rebuilding twice does not pile the links up.
    ASSERT_TRUE(InsertLink(web));
    // Six after two rebuilds means each rebuild removes the previous link items before adding the
    // one stored link.
    w.RebuildToolsMenu();
    w.RebuildToolsMenu();
    EXPECT_EQ(tools->actions().size(), 6);
}

// ------------------------------------------------------------------------------------ layout

TEST_P(MainWindowTest, OperatorWhoNeverMovedAnIconGetsTheLayoutOfSa)
{
    // Layout lines are "Action=x,y" separated by CRLF. Actions with no line, or at "0,0", count as
    // never placed.
    SetMenus(QStringLiteral("sa"), QStringLiteral("BuyBillAction1=200,150\r\nSaleBillAction1=0,0\r\nPaymentAction1=333,44"));
    AddOperator(QStringLiteral("newbie"), QString());
    AddOperator(QStringLiteral("owner"), QString(), QStringLiteral("BuyBillAction1=50,60"));

    // The window is built before the login. LoadLayout reads whichever operator is current when it
    // runs.
    TTestMainFrm w;
    LoginAs(QStringLiteral("newbie"));
    w.LoadLayout();
    // LoadLayout always starts on the trade page.
    EXPECT_EQ(w.Page(), TMainFrm::TPage::Trade);
    EXPECT_EQ(PosOf(w, QStringLiteral("BuyBillAction1")), QPoint(200, 150));
    EXPECT_EQ(PosOf(w, QStringLiteral("SaleBillAction1")), QPoint(10, 10)); // "0,0": never placed
    EXPECT_EQ(PosOf(w, QStringLiteral("MoveBillAction1")), QPoint(10, 10)); // no line
    // PaymentAction1 sits on the finance page, so PosOf finds it only after the page is switched.
    w.ShowPage(TMainFrm::TPage::Finance);
    EXPECT_EQ(PosOf(w, QStringLiteral("PaymentAction1")), QPoint(333, 44));

    // An operator with a layout of his own does not see sa's.
    LoginAs(QStringLiteral("owner"));
    w.LoadLayout();
    EXPECT_EQ(w.Page(), TMainFrm::TPage::Trade);
    EXPECT_EQ(PosOf(w, QStringLiteral("BuyBillAction1")), QPoint(50, 60));
    EXPECT_EQ(PosOf(w, QStringLiteral("SaleBillAction1")), QPoint(10, 10));
    // The greeting carries the login id of the current operator.
    EXPECT_EQ(w.HintLine1(), QStringLiteral("owner: 您好! 欢迎您使用本系统."));
}

TEST_P(MainWindowTest, DraggingMovesTheSelectedIconsAndClosingStoresTheLayout)
{
    SetMenus(QStringLiteral("sa"), QStringLiteral("BuyBillAction1=100,100\r\nSaleBillAction1=100,250\r\nMoveBillAction1=400,100"));
    AddOperator(QStringLiteral("clerk"), QString());
    LoginAs(QStringLiteral("clerk"));
    TTestMainFrm w;
    w.LoadLayout();
    w.show();

    TDeskIcon* buy = w.Desk()->IconOf(QStringLiteral("BuyBillAction1"));
    TDeskIcon* sale = w.Desk()->IconOf(QStringLiteral("SaleBillAction1"));
    // A click selects buy alone, and Ctrl-click adds sale to the selection.
    Click(buy);
    Click(sale, Qt::ControlModifier);
    ASSERT_EQ(w.Desk()->SelectedIcons().size(), 2);

    // Both selected icons move by (40, 25): buy goes from (100,100) to (140,125) and sale from
    // (100,250) to (140,275).
    Drag(buy, QPoint(40, 25));
    EXPECT_EQ(buy->pos(), QPoint(140, 125));
    EXPECT_EQ(sale->pos(), QPoint(140, 275));
    EXPECT_EQ(PosOf(w, QStringLiteral("MoveBillAction1")), QPoint(400, 100)); // not selected
    EXPECT_EQ(w.Desk()->SelectedIcons().size(), 2);                          // a drag keeps the group

    // A group never goes past the top or left edge, and keeps its shape.
    Drag(sale, QPoint(-500, -130));
    EXPECT_EQ(buy->pos(), QPoint(0, 0));
    EXPECT_EQ(sale->pos(), QPoint(0, 150));

    // Closing writes the layout for the current operator, clerk.
    w.close();
    EXPECT_FALSE(w.isVisible());
    const QString stored = StoredMenus(QStringLiteral("clerk"));
    // Every action gets a line, moved or not.
    EXPECT_EQ(stored.split(QStringLiteral("\r\n")).size(), 41); // one line per action
    const QHash<QString, TIconPos> layout = ParseLayout(stored);
    // Buy was stored as "0,0", and ParseLayout reads that as never placed, so its X comes back as
    // 10.
    EXPECT_EQ(layout.value(QStringLiteral("BuyBillAction1")).X, 10); // 0,0 reads as never placed
    EXPECT_EQ(layout.value(QStringLiteral("SaleBillAction1")).X, 0);
    EXPECT_EQ(layout.value(QStringLiteral("SaleBillAction1")).Y, 150);
    EXPECT_EQ(layout.value(QStringLiteral("MoveBillAction1")).X, 400);
    EXPECT_TRUE(stored.contains(QStringLiteral("BuyBillAction1=0,0")));
    // sa's layout is untouched; the connection stays open for a window that does not own the program.
    EXPECT_EQ(StoredMenus(QStringLiteral("sa")), QStringLiteral("BuyBillAction1=100,100\r\nSaleBillAction1=100,250\r\nMoveBillAction1=400,100"));
}

TEST_P(MainWindowTest, SwitchingPagesKeepsThePositions)
{
    TTestMainFrm w;
    w.LoadLayout();
    w.show();
    // The trade picture starts pressed.
    EXPECT_TRUE(w.TradePicture()->IsDown());
    EXPECT_FALSE(w.FinancePicture()->IsDown());
    QStringList shown;
    for (TDeskIcon* icon : w.Desk()->Icons())
        shown << icon->ActionName();
    EXPECT_EQ(shown, TMainFrm::PageActions(TMainFrm::TPage::Trade));

    w.Desk()->Select(w.Desk()->IconOf(QStringLiteral("BuyBillAction1")));
    // MoveSelected takes a delta, so the difference to the target is passed to land on (300, 200).
    w.Desk()->MoveSelected(QPoint(300, 200) - PosOf(w, QStringLiteral("BuyBillAction1")));
    ASSERT_EQ(PosOf(w, QStringLiteral("BuyBillAction1")), QPoint(300, 200));

    // The 财务 picture switches the page.
    Click(w.FinancePicture());
    EXPECT_EQ(w.Page(), TMainFrm::TPage::Finance);
    EXPECT_TRUE(w.FinancePicture()->IsDown());
    EXPECT_FALSE(w.TradePicture()->IsDown());
    // Trade-page icons are removed when the page switches.
    EXPECT_EQ(w.Desk()->IconOf(QStringLiteral("BuyBillAction1")), nullptr);
    shown.clear();
    for (TDeskIcon* icon : w.Desk()->Icons())
        shown << icon->ActionName();
    EXPECT_EQ(shown, TMainFrm::PageActions(TMainFrm::TPage::Finance));
    EXPECT_EQ(w.HintLine1(), QStringLiteral("sa: 您好! 欢迎您使用本系统."));
    Drag(w.Desk()->IconOf(QStringLiteral("PaymentAction1")), QPoint(70, 90));
    const QPoint payment = PosOf(w, QStringLiteral("PaymentAction1"));

    w.ShowPage(TMainFrm::TPage::Trade);
    // The positions are kept across page switches while the window is open, not only when they are
    // written on close.
    EXPECT_EQ(PosOf(w, QStringLiteral("BuyBillAction1")), QPoint(300, 200));
    Click(w.FinancePicture());
    EXPECT_EQ(PosOf(w, QStringLiteral("PaymentAction1")), payment);
    // The master-data column stays whatever the page.
    QStringList master;
    // The fixed column has seven icons. 尺码设置 from the 资料 menu is not among them.
    for (TDeskIcon* icon : w.MasterColumn()->Icons())
        master << icon->Caption();
    EXPECT_EQ(master, (QStringList{QStringLiteral("客户"), QStringLiteral("供应商"), QStringLiteral("货品"), QStringLiteral("职员"),
                                   QStringLiteral("仓库及店铺"), QStringLiteral("现金银行"), QStringLiteral("币种设置")}));
}

TEST_P(MainWindowTest, ReloginLoadsTheLayoutOfTheNewOperator)
{
    AddOperator(QStringLiteral("alice"), QString(), QStringLiteral("BuyBillAction1=111,222"));
    AddOperator(QStringLiteral("bob"), QString(), QStringLiteral("BuyBillAction1=333,144"));
    TTestMainFrm w;
    LoginAs(QStringLiteral("alice"));
    w.LoadLayout();
    // The finance page is shown first so the test can prove that LoadLayout goes back to the trade
    // page.
    w.ShowPage(TMainFrm::TPage::Finance); // re-login starts on 进销存 whatever was on show
    LoginAs(QStringLiteral("bob"));
    w.LoadLayout();
    EXPECT_EQ(w.Page(), TMainFrm::TPage::Trade);
    EXPECT_EQ(PosOf(w, QStringLiteral("BuyBillAction1")), QPoint(333, 144));
    EXPECT_EQ(w.HintLine1(), QStringLiteral("bob: 您好! 欢迎您使用本系统."));
    // alice's icon positions did not leak into bob's layout.
    w.close();
    EXPECT_EQ(ParseLayout(StoredMenus(QStringLiteral("bob"))).value(QStringLiteral("BuyBillAction1")).X, 333);
    EXPECT_EQ(StoredMenus(QStringLiteral("alice")), QStringLiteral("BuyBillAction1=111,222"));
}

TEST_P(MainWindowTest, ClosingWritesTheLayoutEvenWhenNothingMoved)
{
    SetMenus(QStringLiteral("sa"), QStringLiteral("BuyBillAction1=210,20\r\nPaymentAction1=30,330"));
    AddOperator(QStringLiteral("clerk"), QString());
    LoginAs(QStringLiteral("clerk"));
    {
        TTestMainFrm w;
        w.LoadLayout();
        w.show();
        QWidget other;
        // Another top-level window is opened so the test can check that the main window closes it.
        other.show();
        w.close();
        EXPECT_FALSE(other.isVisible()); // every other window closes first
        EXPECT_TRUE(w.Opened.isEmpty()); // key 0 not set: no feedback form
    }
    const QString stored = StoredMenus(QStringLiteral("clerk"));
    const QStringList lines = stored.split(QStringLiteral("\r\n"));
    // One line per action, in the order of ActionNames.
    ASSERT_EQ(lines.size(), TMainFrm::ActionNames().size());
    for (int i = 0; i < lines.size(); ++i)
        EXPECT_TRUE(lines[i].startsWith(TMainFrm::ActionNames()[i] + u'=')) << lines[i].toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("BuyBillAction1=210,20")));
    // Icons on the page not on show are stored too.
    EXPECT_TRUE(lines.contains(QStringLiteral("PaymentAction1=30,330"))); // the page not on show too
    // The master-column icons are stored as well, here at the default (10, 10).
    EXPECT_TRUE(lines.contains(QStringLiteral("ClientAction1=10,10")));
    // The connection is still there for a window that does not own the program.
    EXPECT_EQ(Db().Scalar(QStringLiteral("select count(*) from operator")).toInt(), 2);
}

TEST_P(MainWindowTest, ANewDatabaseStartsWithTheIconsInRows)
{
    ASSERT_TRUE(StoredMenus(QStringLiteral("sa")).isEmpty());
    TTestMainFrm w;
    w.LoadLayout();
    QSet<std::pair<int, int>> places;
    for (TDeskIcon* icon : w.Desk()->Icons())
        places.insert({icon->x(), icon->y()});
    // A set of positions as large as the icon list means no two icons share a place.
    EXPECT_EQ(places.size(), w.Desk()->Icons().size()); // no two icons on top of each other
    w.ShowPage(TMainFrm::TPage::Finance);
    places.clear();
    for (TDeskIcon* icon : w.Desk()->Icons())
        places.insert({icon->x(), icon->y()});
    EXPECT_EQ(places.size(), w.Desk()->Icons().size());
}

// ------------------------------------------------------------------------------------ icons and hints

TEST_P(MainWindowTest, HintsFollowTheSelection)
{
    TTestMainFrm w;
    w.LoadLayout();
    w.show();
    EXPECT_EQ(w.HintLine1(), QStringLiteral("sa: 您好! 欢迎您使用本系统."));
    EXPECT_EQ(w.HintLine2(), QStringLiteral("请从桌面或菜单中选择您要的操作."));

    Click(w.Desk()->IconOf(QStringLiteral("SaleBillAction1")));
    EXPECT_EQ(w.HintLine1(), QStringLiteral("销货单"));
    // The second hint line is the action's status tip.
    EXPECT_EQ(w.HintLine2(), w.Action(QStringLiteral("SaleBillAction1"))->statusTip());

    // The column and the desktop share one selection.
    Click(w.MasterColumn()->IconOf(QStringLiteral("WareAction1")));
    EXPECT_EQ(w.HintLine1(), QStringLiteral("货品"));
    EXPECT_TRUE(w.Desk()->SelectedIcons().isEmpty());
    Click(w.Desk()->IconOf(QStringLiteral("MoveBillAction1")));
    EXPECT_TRUE(w.MasterColumn()->SelectedIcons().isEmpty());
    EXPECT_EQ(w.HintLine1(), QStringLiteral("调拨"));

    // A click on the empty desktop clears the selection and brings the greeting back.
    SendMouse(w.Desk(), QEvent::MouseButtonPress, QPoint(w.Desk()->width() - 5, w.Desk()->height() - 5), Qt::LeftButton,
              Qt::LeftButton);
    SendMouse(w.Desk(), QEvent::MouseButtonRelease, QPoint(w.Desk()->width() - 5, w.Desk()->height() - 5), Qt::LeftButton,
              Qt::NoButton);
    EXPECT_TRUE(w.Desk()->SelectedIcons().isEmpty());
    EXPECT_EQ(w.HintLine1(), QStringLiteral("sa: 您好! 欢迎您使用本系统."));
    EXPECT_EQ(w.HintLine2(), QStringLiteral("请从桌面或菜单中选择您要的操作."));
}

TEST_P(MainWindowTest, ClickCtrlClickAndRubberBandSelect)
{
    TTestMainFrm w;
    w.LoadLayout();
    w.show();
    TDesktop* desk = w.Desk();
    TDeskIcon* a = desk->IconOf(QStringLiteral("BuyBillAction1"));
    TDeskIcon* b = desk->IconOf(QStringLiteral("BuyReportAction1"));
    TDeskIcon* c = desk->IconOf(QStringLiteral("SaleBillAction1"));
    Click(a);
    Click(b, Qt::ControlModifier);
    Click(c, Qt::ControlModifier);
    EXPECT_EQ(desk->SelectedIcons().size(), 3);
    // Ctrl-click toggles: b leaves the selection and a and c stay in their order.
    Click(b, Qt::ControlModifier); // Ctrl-click on a selected icon takes it out
    EXPECT_EQ(desk->SelectedIcons(), (QList<TDeskIcon*>{a, c}));
    Click(c); // a plain click leaves that icon alone selected
    EXPECT_EQ(desk->SelectedIcons(), QList<TDeskIcon*>{c});

    // A band around the first row (the default layout puts 进货单, 采购报表, 采购汇总 there).
    const QRect row = a->geometry().united(desk->IconOf(QStringLiteral("BuySumAction1"))->geometry());
    const QPoint from = row.topLeft() - QPoint(5, 5);
    const QPoint to = row.bottomRight() + QPoint(5, -20);
    SendMouse(desk, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    SendMouse(desk, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    SendMouse(desk, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    QStringList names;
    for (TDeskIcon* icon : desk->SelectedIcons())
        names << icon->ActionName();
    // The selection lists the icons in desktop order.
    EXPECT_EQ(names, (QStringList{QStringLiteral("BuyBillAction1"), QStringLiteral("BuyReportAction1"), QStringLiteral("BuySumAction1")}));
}

TEST_P(MainWindowTest, PopupMenuOffersWhatTheSelectionAllowsAndAligns)
{
    SetMenus(QStringLiteral("sa"), QStringLiteral("BuyBillAction1=100,100\r\nBuyReportAction1=250,140\r\nBuySumAction1=380,60"));
    TTestMainFrm w;
    w.LoadLayout();
    TDesktop* desk = w.Desk();
    TDeskIcon* a = desk->IconOf(QStringLiteral("BuyBillAction1"));
    TDeskIcon* b = desk->IconOf(QStringLiteral("BuyReportAction1"));
    TDeskIcon* c = desk->IconOf(QStringLiteral("BuySumAction1"));

    auto states = [&] {
        // The caller owns the returned menu, and unique_ptr deletes it.
        std::unique_ptr<QMenu> menu(desk->CreateContextMenu(nullptr));
        QStringList out;
        for (QAction* act : menu->actions())
            if (!act->isSeparator())
                out << act->text() + (act->isEnabled() ? QStringLiteral("+") : QStringLiteral("-"));
        return out;
    };
    // With nothing selected, every item is disabled.
    const QStringList none = {QStringLiteral("打开-"), QStringLiteral("顶对齐-"), QStringLiteral("左对齐-"), QStringLiteral("设置我的桌面-"),
                              QStringLiteral("从我的桌面中删除-"), QStringLiteral("重新排列我的桌面-")};
    EXPECT_EQ(states(), none);
    desk->Select(a);
    // With one icon selected, only 打开 is enabled.
    EXPECT_EQ(states(), (QStringList{QStringLiteral("打开+"), QStringLiteral("顶对齐-"), QStringLiteral("左对齐-"), QStringLiteral("设置我的桌面-"),
                                     QStringLiteral("从我的桌面中删除-"), QStringLiteral("重新排列我的桌面-")}));
    // The second argument adds to the selection, and the icon added last is the focused one.
    desk->Select(c, true);
    desk->Select(b, true); // the focused icon: the alignments take its top and left
    EXPECT_EQ(states(), (QStringList{QStringLiteral("打开-"), QStringLiteral("顶对齐+"), QStringLiteral("左对齐+"), QStringLiteral("设置我的桌面-"),
                                     QStringLiteral("从我的桌面中删除-"), QStringLiteral("重新排列我的桌面-")}));

    std::unique_ptr<QMenu> menu(desk->CreateContextMenu(nullptr));
    // Every selected icon takes b's top, 140: a goes from (100,100) to (100,140) and c from
    // (380,60) to (380,140), while their x stays.
    ItemOf(menu.get(), QStringLiteral("顶对齐"))->trigger();
    EXPECT_EQ(a->pos(), QPoint(100, 140));
    EXPECT_EQ(b->pos(), QPoint(250, 140));
    EXPECT_EQ(c->pos(), QPoint(380, 140));
    desk->Select(a, true); // now a is focused
    // The menu built earlier acts on the selection and focus at the moment it is triggered. All
    // three take a's left, 100.
    ItemOf(menu.get(), QStringLiteral("左对齐"))->trigger();
    EXPECT_EQ(a->pos(), QPoint(100, 140));
    EXPECT_EQ(b->pos(), QPoint(100, 140));
    EXPECT_EQ(c->pos(), QPoint(100, 140));

    // 打开 runs the one selected icon.
    desk->Select(c);
    std::unique_ptr<QMenu> one(desk->CreateContextMenu(nullptr));
    prompter.ClearShown();
    ItemOf(one.get(), QStringLiteral("打开"))->trigger();
    EXPECT_TRUE(prompter.All.isEmpty());
    QWidget* opened = nullptr;
    // The window is found by its title, since the test does not name its class.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && top->windowTitle().contains(QStringLiteral("采购汇总")))
            opened = top;
    ASSERT_NE(opened, nullptr);
    opened->close();

    // The fixed column offers no alignment.
    w.MasterColumn()->Select(w.MasterColumn()->IconOf(QStringLiteral("ClientAction1")));
    // Two icons are selected in the column, yet alignment stays disabled there.
    w.MasterColumn()->Select(w.MasterColumn()->IconOf(QStringLiteral("WareAction1")), true);
    std::unique_ptr<QMenu> column(w.MasterColumn()->CreateContextMenu(nullptr));
    EXPECT_FALSE(ItemOf(column.get(), QStringLiteral("顶对齐"))->isEnabled());
}

// ------------------------------------------------------------------------------------ first show, closing, pictures

TEST_P(MainWindowTest, FirstShowOpensWhatIsDue)
{
    struct Case {
        const char* Name;
        QString Login;
        QString CompanyName;
        bool Welcome;
        bool Tips;
        QStringList Expected;
    };
    // boss holds right 10000, the one the company-info item needs. The clerk lacks it.
    AddOperator(QStringLiteral("clerk"), QStringLiteral(",9,"));
    AddOperator(QStringLiteral("boss"), QStringLiteral(",10000,"));
    // In these cases the company window opens for the seven-letter Latin name, for the
    // three-character name and for an empty name. It does not open for the four-character name or
    // without the right.
    const Case cases[] = {
        {"nothing due", QStringLiteral("sa"), QStringLiteral("岚舟商行"), false, false, {}},
        {"short name", QStringLiteral("sa"), QStringLiteral("ABCDEFG"), false, false, {QStringLiteral("company")}},
        {"three characters", QStringLiteral("boss"), QStringLiteral("岚舟行"), false, false, {QStringLiteral("company")}},
        {"no right", QStringLiteral("clerk"), QString(), false, false, {}},
        {"all", QStringLiteral("sa"), QString(), true, true,
         {QStringLiteral("welcome"), QStringLiteral("company"), QStringLiteral("tips")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        LoginAs(c.Login);
        Company().CompanyName = c.CompanyName;
        SetValue(Keys::ShowWelcome, c.Welcome);
        // The tips flag is written through TKeyValue2, not SetValue.
        TKeyValue2 kv;
        kv.GetBool(Keys::ShowTips); // makes the row
        ASSERT_TRUE(kv.SetBool(Keys::ShowTips, c.Tips));
        TTestMainFrm w;
        w.LoadLayout();
        w.FirstShow();
        // Either check is accepted as proof of a maximised window.
        EXPECT_TRUE(w.isMaximized() || w.windowState().testFlag(Qt::WindowMaximized));
        // Both the order and the content of the requested windows are checked.
        EXPECT_EQ(w.Opened, c.Expected);
    }
}

TEST_P(MainWindowTest, ClosingOpensTheFeedbackFormWhenKeyZeroSaysSo)
{
    // With TreeNode set, closing asks for the feedback form.
    SetValue(Keys::TreeNode, true);
    TTestMainFrm w;
    w.LoadLayout();
    w.show();
    w.close();
    EXPECT_EQ(w.Opened, QStringList{QStringLiteral("feedback")});
    // The layout is still stored on the same close.
    EXPECT_FALSE(StoredMenus(QStringLiteral("sa")).isEmpty());
}

TEST_P(MainWindowTest, NavigationPictures)
{
    {
        TTestMainFrm w;
        for (TNavPicture* p : {w.TradePicture(), w.FinancePicture(), w.ExitPicture()}) {
            EXPECT_TRUE(p->Loaded()) << p->ErrorText().toStdString();
            // Each navigation picture asks for 136x56.
            EXPECT_EQ(p->sizeHint(), QSize(136, 56));
        }
        // The 退出 picture closes the window (and stores the layout on the way).
        w.LoadLayout();
        w.show();
        // The exit picture closes the window, and the close stores sa's layout.
        Click(w.ExitPicture());
        EXPECT_FALSE(w.isVisible());
        EXPECT_FALSE(StoredMenus(QStringLiteral("sa")).isEmpty());
    }
    QTemporaryDir empty;
    // Points the files directory at an empty temporary folder. Only one broken file is put in it,
    // so one picture is missing and another is unreadable.
    qputenv("LZJXC_FILES_DIR", empty.path().toUtf8());
    QFile broken(QDir(empty.path()).filePath(QStringLiteral("Z004A")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a picture");
    broken.close();
    // Built after the variable changed, so the pictures are looked up in the temporary folder.
    TTestMainFrm w;
    EXPECT_FALSE(w.TradePicture()->Loaded());
    EXPECT_EQ(w.TradePicture()->ErrorText(), QStringLiteral("Z003: 找不到文件 Z003A"));
    // Only the start of the unreadable-file message is fixed.
    EXPECT_TRUE(w.FinancePicture()->ErrorText().startsWith(QStringLiteral("Z004: Z004A "))) << w.FinancePicture()->ErrorText().toStdString();
}

TEST_P(MainWindowTest, FeedbackFormSavesTheTextWithTheProgramFacts)
{
    TFeedbackFrm f;
    f.Memo()->setPlainText(QStringLiteral("希望增加条码打印."));
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("反馈.txt"));
    ASSERT_TRUE(f.SaveTo(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.startsWith(QStringLiteral("希望增加条码打印.")));
    EXPECT_TRUE(text.contains(AppInfo::Version));
    // Saving into a folder that does not exist fails and shows exactly one message.
    EXPECT_FALSE(f.SaveTo(QDir(dir.path()).filePath(QStringLiteral("no/such/dir/x.txt"))));
    EXPECT_EQ(prompter.All.size(), 1);
}

// ------------------------------------------------------------------------------------ link window and editor

TEST_P(MainWindowTest, LinkEditorCombinesItsMessagesInOneBox)
{
    // A path in the temporary folder that the test never creates.
    const QString missing = QDir::temp().filePath(QStringLiteral("lzjxc-no-such-file.doc"));
    struct Case {
        const char* Name;
        QString Title;
        bool Web;
        QString Url;
        QString File;
        QString Expected;
    };
    // Every problem goes into one message: a fixed heading, then one line per problem. A title of
    // spaces counts as empty.
    const Case cases[] = {
        {"empty web link", QString(), true, QString(), QString(),
         QStringLiteral("请按以下提示完成各项内容:\t\r\r\"标题\" 不能为空\r\"网址\" 不能为空且应以 \"http://\" 开头.")},
        {"document without file", QStringLiteral("  "), false, QStringLiteral("http://"), QString(),
         QStringLiteral("请按以下提示完成各项内容:\t\r\r\"标题\" 不能为空\r\"文件地址\" 不能为空.")},
        {"missing file", QStringLiteral("报价单"), false, QString(), missing,
         QStringLiteral("请按以下提示完成各项内容:\t\r\r文件 %1 不存在.").arg(missing)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        prompter.ClearShown();
        TLinkEditFrm editor(TLink{});
        editor.show();
        editor.TitleEdit()->setText(c.Title);
        editor.SetWebLink(c.Web);
        editor.UrlEdit()->setText(c.Url);
        // The file field is filled only for document links.
        if (!c.Web)
            editor.FileEdit()->setText(c.File);
        EXPECT_FALSE(editor.Save());
        ASSERT_EQ(prompter.All.size(), 1);
        EXPECT_EQ(prompter.All[0].Text, c.Expected);
        EXPECT_TRUE(editor.isVisible());
        // A failed save keeps the editor open with its input.
        EXPECT_EQ(editor.TitleEdit()->text(), c.Title); // the input stays for correcting
    }
    // None of the failed saves stored a link.
    EXPECT_EQ(LinkCount(), 0);
}

TEST_P(MainWindowTest, LinkEditorSwitchesTheFieldsAndStoresWhatTheyHold)
{
    TLinkEditFrm editor(TLink{});
    editor.show();
    EXPECT_EQ(editor.windowTitle(), QStringLiteral("工具属性"));
    EXPECT_EQ(HelpTopicOf(&editor), QStringLiteral("LinkEdit"));
    EXPECT_TRUE(editor.WebChoice()->isChecked());
    EXPECT_EQ(editor.UrlEdit()->text(), QStringLiteral("http://"));
    EXPECT_TRUE(editor.UrlEdit()->isEnabled());
    EXPECT_EQ(editor.FileEdit()->text(), QStringLiteral("IEXPLORE.EXE"));
    EXPECT_FALSE(editor.FileEdit()->isEnabled());
    EXPECT_FALSE(editor.BrowseButton()->isEnabled());

    // The operator picks 文档或应用程序 after typing an address: the address stays as parameters.
    editor.UrlEdit()->setText(QStringLiteral("--readonly"));
    editor.DocChoice()->click();
    EXPECT_FALSE(editor.UrlEdit()->isEnabled());
    EXPECT_TRUE(editor.FileEdit()->isEnabled());
    EXPECT_TRUE(editor.BrowseButton()->isEnabled());
    EXPECT_EQ(editor.FileEdit()->text(), QString());
    const QString file = SourceDir() + QStringLiteral("/tests/ui/core/test_main_window.cpp");
    editor.FileEdit()->setText(file);
    editor.TitleEdit()->setText(QStringLiteral("测试源文件"));
    editor.NoteEdit()->setText(QStringLiteral("打开测试"));
    ASSERT_TRUE(editor.Save());
    EXPECT_TRUE(prompter.All.isEmpty());

    const int id = Db().Scalar(QStringLiteral("select max(Id) from link")).toInt();
    TLink stored;
    ASSERT_TRUE(LoadLink(stored, id));
    EXPECT_EQ(stored.Title, QStringLiteral("测试源文件"));
    EXPECT_EQ(stored.lpFile, file);
    EXPECT_EQ(stored.lpParameters, QStringLiteral("--readonly"));
    EXPECT_EQ(stored.Note, QStringLiteral("打开测试"));
    // The editor stores the link with GroupId 0.
    EXPECT_EQ(stored.GroupId, 0);

    // Reopened: a document link; turned into a web link it stores the browser marker.
    TLinkEditFrm again(stored);
    EXPECT_TRUE(again.DocChoice()->isChecked());
    EXPECT_EQ(again.FileEdit()->text(), file);
    // Switching back to a web link puts the browser marker into the file field again.
    again.WebChoice()->click();
    EXPECT_EQ(again.FileEdit()->text(), QStringLiteral("IEXPLORE.EXE"));
    again.UrlEdit()->setText(QStringLiteral("http://www.example.com/"));
    ASSERT_TRUE(again.Save());
    ASSERT_TRUE(LoadLink(stored, id));
    EXPECT_EQ(stored.lpFile, QStringLiteral("IEXPLORE.EXE"));
    EXPECT_EQ(stored.lpParameters, QStringLiteral("http://www.example.com/"));
    // Saving the reopened link updates its row instead of adding one.
    EXPECT_EQ(LinkCount(), 1);

    // Only the exact marker makes a web link in the editor.
    TLink odd = stored;
    // A file name that merely resembles the marker gives a document link.
    odd.lpFile = QStringLiteral("iexplore.exe.lnk");
    TLinkEditFrm third(odd);
    EXPECT_TRUE(third.DocChoice()->isChecked());
}

TEST_P(MainWindowTest, LinkWindowListsEditsAndDeletes)
{
    TLink web;
    web.Title = QStringLiteral("供应商门户");
    web.lpFile = QStringLiteral("IEXPLORE.EXE");
    web.lpParameters = QStringLiteral("http://supplier.example.com/");
    ASSERT_TRUE(InsertLink(web));

    TTestLinkFrm frm;
    frm.show();
    EXPECT_EQ(frm.windowTitle(), QStringLiteral("工具菜单设置"));
    EXPECT_EQ(HelpTopicOf(&frm), QStringLiteral("Link"));
    ASSERT_EQ(frm.List()->count(), 1);
    EXPECT_EQ(frm.List()->item(0)->text(), QStringLiteral("供应商门户"));
    QStringList labels;
    for (QLabel* l : frm.findChildren<QLabel*>())
        labels << l->text();
    EXPECT_TRUE(labels.contains(QStringLiteral("要新建链接，请单击“创建新链接”按钮。")));
    EXPECT_TRUE(labels.contains(QStringLiteral("要删除或修改项目，请先选定列表中的项目，然后单击“删除”或“属性”按钮")));

    // Without a selection 属性 and 删除 only say so.
    int editors = 0;
    // Counts any editor that opens, so the test can show that neither button opened one without a
    // selection.
    frm.Editor = [&](TLinkEditFrm&) {
        ++editors;
        return false;
    };
    frm.List()->clearSelection();
    // Both the selection and the current item are cleared, so neither can serve as the chosen
    // entry.
    frm.List()->setCurrentItem(nullptr);
    frm.EditButton()->click();
    frm.DeleteButton()->click();
    EXPECT_EQ(prompter.Texts(), (QStringList{QStringLiteral("\r\n请先从列表中选中一个项目再操作.\t"),
                                             QStringLiteral("\r\n请先从列表中选中一个项目再操作.\t")}));
    EXPECT_EQ(editors, 0);

    // 属性 opens the stored link; a confirmed change replaces the entry's title.
    frm.List()->setCurrentRow(0);
    frm.Editor = [&](TLinkEditFrm& e) {
        EXPECT_TRUE(e.WebChoice()->isChecked());
        EXPECT_EQ(e.UrlEdit()->text(), QStringLiteral("http://supplier.example.com/"));
        e.TitleEdit()->setText(QStringLiteral("供应商网站"));
        return e.Save();
    };
    frm.EditButton()->click();
    EXPECT_EQ(frm.List()->item(0)->text(), QStringLiteral("供应商网站"));

    // 创建新链接 adds an entry.
    frm.Editor = [&](TLinkEditFrm& e) {
        e.TitleEdit()->setText(QStringLiteral("行业新闻"));
        e.UrlEdit()->setText(QStringLiteral("http://news.example.com/"));
        return e.Save();
    };
    // The new entry is added at the end and becomes the current row.
    frm.NewButton()->click();
    ASSERT_EQ(frm.List()->count(), 2);
    EXPECT_EQ(frm.List()->item(1)->text(), QStringLiteral("行业新闻"));
    EXPECT_EQ(frm.List()->currentRow(), 1);

    // 删除 asks first; cancel keeps the link.
    prompter.ClearShown();
    // A false answer cancels the delete. The confirmation names the link's title.
    prompter.Answers << false;
    frm.DeleteButton()->click();
    EXPECT_EQ(prompter.Last(), QStringLiteral("\r您确定要删除 行业新闻 吗?\t\t"));
    EXPECT_EQ(LinkCount(), 2);
    // The second click gets true and removes the selected link, 行业新闻.
    prompter.Answers << true;
    frm.DeleteButton()->click();
    EXPECT_EQ(LinkCount(), 1);
    ASSERT_EQ(frm.List()->count(), 1);
    EXPECT_EQ(frm.List()->item(0)->text(), QStringLiteral("供应商网站"));
}

// ------------------------------------------------------------------------------------ pictures for people

TEST_P(MainWindowTest, Screenshots)
{
    // The screenshots are taken for one database parameter only.
    if (IsPg())
        GTEST_SKIP() << "one set of pictures is enough";
    TLink web;
    web.Title = QStringLiteral("公司网站");
    web.lpFile = QStringLiteral("IEXPLORE.EXE");
    web.lpParameters = QStringLiteral("http://www.example.com/");
    web.Note = QStringLiteral("打开公司的网站");
    ASSERT_TRUE(InsertLink(web));
    // Inserted a second time under a new title, which gives a second row.
    web.Title = QStringLiteral("月度价格表");
    ASSERT_TRUE(InsertLink(web));

    TTestMainFrm w;
    w.LoadLayout();
    w.resize(1100, 720);
    w.show();
    w.Desk()->Select(w.Desk()->IconOf(QStringLiteral("SaleBillAction1")));
    w.Desk()->Select(w.Desk()->IconOf(QStringLiteral("SaleReportAction1")), true);
    // The icon gets real focus so the picture shows which icon is focused.
    w.Desk()->IconOf(QStringLiteral("SaleReportAction1"))->setFocus();
    QApplication::processEvents();
    w.grab().save(QDir(ShotsDirectory()).filePath(QStringLiteral("main_trade.png")));

    w.ShowPage(TMainFrm::TPage::Finance);
    w.MasterColumn()->Select(w.MasterColumn()->IconOf(QStringLiteral("BankAction1")));
    QApplication::processEvents();
    w.grab().save(QDir(ShotsDirectory()).filePath(QStringLiteral("main_finance.png")));

    // The 工具 menu with its links.
    w.ToolsMenu()->popup(w.mapToGlobal(QPoint(300, 30)));
    QApplication::processEvents();
    w.ToolsMenu()->grab().save(QDir(ShotsDirectory()).filePath(QStringLiteral("main_tools_menu.png")));
    w.ToolsMenu()->hide();

    TLinkFrm links;
    // With a row current, the picture shows a selected entry.
    links.List()->setCurrentRow(0);
    SaveShot(&links, QStringLiteral("link_window"));

    TLinkEditFrm editor(TLink{});
    editor.TitleEdit()->setText(QStringLiteral("公司网站"));
    editor.UrlEdit()->setText(QStringLiteral("http://www.example.com/"));
    editor.NoteEdit()->setText(QStringLiteral("打开公司的网站"));
    SaveShot(&editor, QStringLiteral("link_editor_web"));
    editor.DocChoice()->click();
    // A document path is typed in, to give the document-link picture.
    editor.FileEdit()->setText(QStringLiteral("/home/user/文档/价格表.ods"));
    SaveShot(&editor, QStringLiteral("link_editor_document"));

    TFeedbackFrm feedback;
    SaveShot(&feedback, QStringLiteral("feedback"));
}

INSTANTIATE_DB_TEST(MainWindowTest);
