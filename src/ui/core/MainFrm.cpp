/*
 * Builds the program's main window from one table of action definitions. Each definition becomes a
 * named QAction, and the same action object is used by the menus, the master-data column and the
 * two desktop pages. Icon positions are kept per operator in m_layout: they are copied back from
 * the desktop before a page switch, a re-login or closing, then saved as text under the login id.
 * Closing also closes the other windows, stores the layout, may offer the feedback form, runs the
 * automatic backup and closes the database. The 工具 menu has five fixed entries followed by entries
 * rebuilt from the link table, and the feedback form is defined here too.
 */
#include "MainFrm.h"
#include "data/DataDir.h"

#include "AboutFrm.h"
#include "BackupFrm.h"
#include "CompanyFrm.h"
#include "Desktop.h"
#include "ErrorDisplay.h"
#include "LinkFrm.h"
#include "LoginFrm.h"
#include "Mall.h"
#include "OperatorFrm.h"
#include "OptionsFrm.h"
#include "PasswordFrm.h"
#include "QdControls.h"
#include "TipsFrm.h"
#include "UpgradeFrm.h"
#include "WelcomeFrm.h"
#include "core/AppInfo.h"
#include "core/Backup.h"
#include "core/Company.h"
#include "core/KeyValue.h"
#include "core/Links.h"
#include "data/Database.h"
#include "data/Helpers.h"
#include "data/TextCodec.h"

#include <QApplication>
#include <QProgressDialog>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardPaths>
#include <QStatusBar>
#include <QUrl>
#include <QVBoxLayout>

namespace {
// Colours of the icon families.
const QColor Purchase(0x2f, 0x6f, 0xb5);
const QColor Sales(0x2e, 0x9b, 0x57);
const QColor Stock(0xd9, 0x82, 0x2b);
const QColor Payable(0x7b, 0x4f, 0xb3);
const QColor Receivable(0x1a, 0x8c, 0x8c);
const QColor Money(0xb7, 0x86, 0x1c);
const QColor Expense(0xc0, 0x50, 0x4d);
const QColor Master(0x4f, 0x6b, 0x8c);

// One entry of the action table. Name is the object name, the key in m_actions and the key in the
// icon layout. Glyph and Colour draw the icon, and Kind is the badge shown only at the large
// sizes. Run receives the main window.
struct TActionDef {
    const char* Name;
    QString Caption;
    QString Hint;
    QChar Glyph;
    QColor Colour;
    TIconKind Kind;
    std::function<void(TMainFrm*)> Run;
};

// Built once, on the first call, as a function-local static. Its order is the order ActionNames
// returns, and so the order passed to LayoutText when a layout is stored.
const std::vector<TActionDef>& ActionDefs()
{
    static const std::vector<TActionDef> defs = {
        {"ClientAction1", QStringLiteral("客户"), QStringLiteral("客户资料: 名称、联系人、地区、信用额度等"), u'客', Master, TIconKind::Plain,
         [](TMainFrm*) { Mall().ShowClientList(); }},
        {"SupplierAction1", QStringLiteral("供应商"), QStringLiteral("供应商资料: 名称、联系人、地址、开户银行等"), u'供', Master, TIconKind::Plain,
         [](TMainFrm*) { Mall().ShowSupplierList(); }},
        {"WareAction1", QStringLiteral("货品"), QStringLiteral("货品资料及分类: 编号、名称、规格、单位、价格和库存上下限"), u'货', Master,
         TIconKind::Plain, [](TMainFrm*) { Mall().ShowWareList(); }},
        {"EmployeeAction1", QStringLiteral("职员"), QStringLiteral("职员资料, 开单时选择经手人"), u'职', Master, TIconKind::Plain,
         [](TMainFrm*) { Mall().ShowEmployeeList(); }},
        {"HouseAction1", QStringLiteral("仓库及店铺"), QStringLiteral("存放货品的仓库和店铺"), u'仓', Master, TIconKind::Plain,
         [](TMainFrm*) { Mall().ShowHouseList(); }},
        {"BankAction1", QStringLiteral("现金银行"), QStringLiteral("现金和银行账户及其期初余额"), u'银', Master, TIconKind::Plain,
         [](TMainFrm*) { Mall().ShowBankList(); }},
        {"BizhongAction1", QStringLiteral("币种设置"), QStringLiteral("外币币种及其汇率"), u'币', Master, TIconKind::Plain,
         [](TMainFrm*) { Mall().ShowBizhongList(); }},
        {"BuyBillAction1", QStringLiteral("进货单"), QStringLiteral("录入从供应商进货或向供应商退货的单据"), u'进', Purchase, TIconKind::Bill,
         [](TMainFrm* f) { Mall().OpenBuyBill(f, 0); }},
        {"BuyReportAction1", QStringLiteral("采购报表"), QStringLiteral("按条件查询进货单及其明细"), u'采', Purchase, TIconKind::Report,
         [](TMainFrm*) { Mall().ShowBuyReports(); }},
        {"BuySumAction1", QStringLiteral("采购汇总"), QStringLiteral("按货品、供应商或仓库汇总采购数量和金额"), u'采', Purchase, TIconKind::Sum,
         [](TMainFrm*) { Mall().ShowBuySum(); }},
        {"PaymentAction1", QStringLiteral("付款单"), QStringLiteral("录入付给供应商的货款"), u'付', Payable, TIconKind::Bill,
         [](TMainFrm* f) { Mall().OpenPaymentBill(f, 0); }},
        {"ShldoutBillAction1", QStringLiteral("其他应付"), QStringLiteral("录入进货以外的其他应付款项"), u'应', Payable, TIconKind::Bill,
         [](TMainFrm* f) { Mall().OpenShldoutBill(f, 0); }},
        {"ShldoutFundAction1", QStringLiteral("应付款汇总表"), QStringLiteral("每个供应商的应付款余额"), u'付', Payable, TIconKind::Sum,
         [](TMainFrm*) { Mall().ShowShldoutFund(); }},
        {"ShldoutBookAction1", QStringLiteral("应付明细账"), QStringLiteral("与供应商往来的每一笔应付款"), u'付', Payable, TIconKind::Book,
         [](TMainFrm*) { Mall().ShowShldoutBook(); }},
        {"ShldoutAgingAction1", QStringLiteral("应付账龄分析"), QStringLiteral("每个供应商未付款项按账龄的分布"), u'龄', Payable, TIconKind::Report,
         [](TMainFrm*) { Mall().ShowShldoutAging(); }},
        {"SaleBillAction1", QStringLiteral("销货单"), QStringLiteral("录入向客户销货或客户退货的单据"), u'销', Sales, TIconKind::Bill,
         [](TMainFrm* f) { Mall().OpenSaleBill(f, 0); }},
        {"SaleReportAction1", QStringLiteral("销售报表"), QStringLiteral("按条件查询销货单及其明细"), u'销', Sales, TIconKind::Report,
         [](TMainFrm*) { Mall().ShowSaleReports(); }},
        {"SaleSumAction1", QStringLiteral("销售汇总"), QStringLiteral("按货品、客户或职员汇总销售数量和金额"), u'销', Sales, TIconKind::Sum,
         [](TMainFrm*) { Mall().ShowSaleSum(); }},
        {"ReceiptBillAction1", QStringLiteral("收款单"), QStringLiteral("录入从客户收到的货款"), u'收', Receivable, TIconKind::Bill,
         [](TMainFrm* f) { Mall().OpenReceiptBill(f, 0); }},
        {"ShldinBillAction1", QStringLiteral("其他应收"), QStringLiteral("录入销货以外的其他应收款项"), u'应', Receivable, TIconKind::Bill,
         [](TMainFrm* f) { Mall().OpenShldinBill(f, 0); }},
        {"ShldinFundAction1", QStringLiteral("应收款汇总表"), QStringLiteral("每个客户的应收款余额"), u'收', Receivable, TIconKind::Sum,
         [](TMainFrm*) { Mall().ShowShldinFund(); }},
        {"ShldinBookAction1", QStringLiteral("应收明细账"), QStringLiteral("与客户往来的每一笔应收款"), u'收', Receivable, TIconKind::Book,
         [](TMainFrm*) { Mall().ShowShldinBook(); }},
        {"ShldinAgingAction1", QStringLiteral("应收账龄分析"), QStringLiteral("每个客户未收款项按账龄的分布"), u'龄', Receivable, TIconKind::Report,
         [](TMainFrm*) { Mall().ShowShldinAging(); }},
        {"MoveBillAction1", QStringLiteral("调拨"), QStringLiteral("在仓库和店铺之间调拨货品"), u'调', Stock, TIconKind::Bill,
         [](TMainFrm* f) { Mall().OpenMoveBill(f, 0); }},
        {"RegulateBillAction1", QStringLiteral("盘点"), QStringLiteral("录入盘点结果, 调整账面库存"), u'盘', Stock, TIconKind::Bill,
         [](TMainFrm* f) { Mall().OpenRegulateBill(f, 0); }},
        {"StockCarryAction1", QStringLiteral("库存结转"), QStringLiteral("按月结转库存, 计算销货成本"), u'结', Stock, TIconKind::Plain,
         [](TMainFrm*) { Mall().ShowStockCarry(); }},
        {"StockReportAction1", QStringLiteral("库存报表"), QStringLiteral("各仓库货品的当前库存数量和金额"), u'库', Stock, TIconKind::Report,
         [](TMainFrm*) { Mall().ShowStockList(); }},
        {"StockWarningAction1", QStringLiteral("库存报警表"), QStringLiteral("库存低于下限或高于上限的货品"), u'警', Stock, TIconKind::Report,
         [](TMainFrm*) { Mall().ShowStockWarning(); }},
        {"StockSumAction1", QStringLiteral("收发存汇总表"), QStringLiteral("一段时间内货品的期初、收入、发出和结存"), u'存', Stock, TIconKind::Sum,
         [](TMainFrm*) { Mall().ShowStockIoSums(); }},
        {"WareBookAction1", QStringLiteral("存货明细账"), QStringLiteral("一种货品每一笔进出的明细账"), u'货', Stock, TIconKind::Book,
         [](TMainFrm*) { Mall().ShowWareBook(-1, 0); }},
        {"ShldinItemAction1", QStringLiteral("应收项目"), QStringLiteral("其他应收单使用的项目"), u'收', Receivable, TIconKind::Plain,
         [](TMainFrm*) { Mall().ShowShldinItemList(); }},
        {"ShldoutItemAction1", QStringLiteral("应付项目"), QStringLiteral("其他应付单使用的项目"), u'付', Payable, TIconKind::Plain,
         [](TMainFrm*) { Mall().ShowShldoutItemList(); }},
        {"IncomeItemAction1", QStringLiteral("其他收入项目"), QStringLiteral("其他收入单使用的项目"), u'入', Expense, TIconKind::Plain,
         [](TMainFrm*) { Mall().ShowIncomeItemList(); }},
        {"OutlayItemAction1", QStringLiteral("其他支出项目"), QStringLiteral("费用开支单使用的项目"), u'支', Expense, TIconKind::Plain,
         [](TMainFrm*) { Mall().ShowOutlayItemList(); }},
        {"OutlayBillAction1", QStringLiteral("费用开支"), QStringLiteral("录入日常的费用支出"), u'费', Expense, TIconKind::Bill,
         [](TMainFrm* f) { Mall().OpenOutlayBill(f, 0); }},
        {"IncomeBillAction1", QStringLiteral("其他收入"), QStringLiteral("录入经营以外的其他收入"), u'入', Expense, TIconKind::Bill,
         [](TMainFrm* f) { Mall().OpenIncomeBill(f, 0); }},
        {"BnkTransferAction1", QStringLiteral("存取款单"), QStringLiteral("现金与银行账户之间的存款、取款和转账"), u'存', Money, TIconKind::Bill,
         [](TMainFrm* f) { Mall().OpenBnkTransferBill(f, 0); }},
        {"OutlayFindAction1", QStringLiteral("费用查询"), QStringLiteral("按条件查询费用开支和其他收入"), u'费', Expense, TIconKind::Report,
         [](TMainFrm*) { Mall().ShowOutlayList(); }},
        {"BankFundAction1", QStringLiteral("账户余额表"), QStringLiteral("每个现金银行账户的余额"), u'余', Money, TIconKind::Report,
         [](TMainFrm*) { Mall().ShowBankFund(); }},
        {"BankBookAction1", QStringLiteral("现金银行明细账"), QStringLiteral("一个现金银行账户每一笔收支的明细账"), u'银', Money, TIconKind::Book,
         [](TMainFrm*) { Mall().ShowBankBook(); }},
        {"SalemancutAction1", QStringLiteral("销售提成"), QStringLiteral("按销售业绩计算职员的提成"), u'提', Sales, TIconKind::Bill,
         [](TMainFrm* f) { Mall().OpenSalemancutBill(f, 0); }},
    };
    return defs;
}

// Draws one pixmap per size, so that Qt can choose the closest size for menus (16 to 24) and for
// desktop icons (32, 48).
QIcon ActionIcon(const TActionDef& d)
{
    QIcon icon;
    // Small sizes (menus) without the badge, which would only be a smudge there.
    for (int size : {16, 20, 24})
        icon.addPixmap(DrawIconPicture(d.Glyph, d.Colour, TIconKind::Plain, size));
    // Only the large sizes carry the kind badge (Bill, Report, Sum, Book).
    for (int size : {32, 48})
        icon.addPixmap(DrawIconPicture(d.Glyph, d.Colour, d.Kind, size));
    return icon;
}

// Where the icons stand on a database where nobody has arranged them yet.
QHash<QString, TIconPos> DefaultLayout()
{
    // Each inner list is a row and each position in it a column. A name at row r, column c lands
    // at (30 + c*124, 20 + r*112). For example, SaleSumAction1 (row 1, column 2) lands at (278,
    // 132). The two lists together name exactly the fourteen actions of each page.
    const QList<QStringList> tradeRows = {
        {QStringLiteral("BuyBillAction1"), QStringLiteral("BuyReportAction1"), QStringLiteral("BuySumAction1")},
        {QStringLiteral("SaleBillAction1"), QStringLiteral("SaleReportAction1"), QStringLiteral("SaleSumAction1"),
         QStringLiteral("SalemancutAction1")},
        {QStringLiteral("MoveBillAction1"), QStringLiteral("RegulateBillAction1"), QStringLiteral("StockCarryAction1")},
        {QStringLiteral("StockReportAction1"), QStringLiteral("StockWarningAction1"), QStringLiteral("StockSumAction1"),
         QStringLiteral("WareBookAction1")},
    };
    const QList<QStringList> financeRows = {
        {QStringLiteral("PaymentAction1"), QStringLiteral("ShldoutBillAction1"), QStringLiteral("ShldoutFundAction1"),
         QStringLiteral("ShldoutBookAction1")},
        {QStringLiteral("ReceiptBillAction1"), QStringLiteral("ShldinBillAction1"), QStringLiteral("ShldinFundAction1"),
         QStringLiteral("ShldinBookAction1")},
        {QStringLiteral("OutlayBillAction1"), QStringLiteral("IncomeBillAction1"), QStringLiteral("OutlayFindAction1")},
        {QStringLiteral("BnkTransferAction1"), QStringLiteral("BankFundAction1"), QStringLiteral("BankBookAction1")},
    };
    QHash<QString, TIconPos> out;
    // Both pages start on the same grid. Only one page is on the desktop at a time, so their
    // coordinates never collide.
    for (const QList<QStringList>* rows : {&tradeRows, &financeRows}) {
        for (int r = 0; r < rows->size(); ++r)
            for (int c = 0; c < rows->at(r).size(); ++c)
                out.insert(rows->at(r).at(c), TIconPos{30 + c * 124, 20 + r * 112});
    }
    return out;
}

const QColor BandColour(0xdf, 0xe8, 0xf3); // the corners of the navigation pictures have it too
} // namespace

// ---------------------------------------------------------------- TMainFrm

TMainFrm::TMainFrm(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("mainFrm"));
    setWindowTitle(QStringLiteral("%1 - %2").arg(AppInfo::Title, AppInfo::Version));
    // The actions must exist first, because the menus and the central widget look them up by name
    // in m_actions.
    CreateActions();
    CreateMenus();
    setCentralWidget(CreateCentral());
    statusBar()->setObjectName(QStringLiteral("statusBar"));
    resize(1024, 720);
    // The link entries of the 工具 menu come from the database, so without one the menu keeps only
    // its five fixed entries.
    if (HasDatabase())
        RunGuarded([this] { RebuildToolsMenu(); });
}

// Returns every action name in table order, including the master-data and menu-only actions that
// never appear on a page.
QStringList TMainFrm::ActionNames()
{
    QStringList names;
    for (const TActionDef& d : ActionDefs())
        names << QString::fromLatin1(d.Name);
    return names;
}

// Returns the fourteen action names shown on the Trade or the Finance desktop page. Their order is
// the order FillPage hands the icons to the desktop.
QStringList TMainFrm::PageActions(TPage page)
{
    if (page == TPage::Trade)
        return {QStringLiteral("BuyBillAction1"),      QStringLiteral("BuyReportAction1"),   QStringLiteral("BuySumAction1"),
                QStringLiteral("SaleBillAction1"),     QStringLiteral("SaleReportAction1"),  QStringLiteral("SaleSumAction1"),
                QStringLiteral("MoveBillAction1"),     QStringLiteral("RegulateBillAction1"), QStringLiteral("StockCarryAction1"),
                QStringLiteral("StockReportAction1"),  QStringLiteral("StockWarningAction1"), QStringLiteral("StockSumAction1"),
                QStringLiteral("WareBookAction1"),     QStringLiteral("SalemancutAction1")};
    if (page == TPage::Finance)
        return {QStringLiteral("PaymentAction1"),     QStringLiteral("ReceiptBillAction1"), QStringLiteral("ShldinBillAction1"),
                QStringLiteral("ShldoutBillAction1"), QStringLiteral("IncomeBillAction1"),  QStringLiteral("OutlayBillAction1"),
                QStringLiteral("BnkTransferAction1"), QStringLiteral("OutlayFindAction1"),  QStringLiteral("ShldinFundAction1"),
                QStringLiteral("ShldinBookAction1"),  QStringLiteral("ShldoutFundAction1"), QStringLiteral("ShldoutBookAction1"),
                QStringLiteral("BankFundAction1"),    QStringLiteral("BankBookAction1")};
    // TPage::None, and any other value, has no icons.
    return {};
}

QStringList TMainFrm::MasterActions()
{
    return {QStringLiteral("ClientAction1"), QStringLiteral("SupplierAction1"), QStringLiteral("WareAction1"),
            QStringLiteral("EmployeeAction1"), QStringLiteral("HouseAction1"), QStringLiteral("BankAction1"),
            QStringLiteral("BizhongAction1")};
}

// Returns nullptr for a name that is not in the action table.
QAction* TMainFrm::Action(const QString& name) const { return m_actions.value(name); }

// Creates one QAction per definition, owned by the window. Each action's trigger runs the
// definition's Run through RunGuarded.
void TMainFrm::CreateActions()
{
    for (const TActionDef& d : ActionDefs()) {
        auto* a = new QAction(d.Caption, this);
        a->setObjectName(QString::fromLatin1(d.Name));
        a->setStatusTip(d.Hint);
        a->setIcon(ActionIcon(d));
        // Copied out of the definition so that the connected lambda holds its own copy of the
        // function.
        const auto run = d.Run;
        connect(a, &QAction::triggered, this, [this, run] { RunGuarded([&] { run(this); }); });
        m_actions.insert(a->objectName(), a);
    }
}

// Adds an entry that exists only in a menu, with no icon and no name lookup. The entry runs
// through RunGuarded like the table actions do.
QAction* TMainFrm::AddItem(QMenu* menu, const QString& caption, const QString& hint, std::function<void()> run)
{
    QAction* a = menu->addAction(caption);
    a->setStatusTip(hint);
    connect(a, &QAction::triggered, this, [run] { RunGuarded(run); });
    return a;
}

// Builds the menu bar. The table actions are added by name, so a menu entry and a desktop icon are
// the same QAction and run the same code.
void TMainFrm::CreateMenus()
{
    QMenuBar* bar = menuBar();
    // Looks each name up in m_actions. A name missing from the action table would hand a null
    // action to the menu.
    auto addActions = [this](QMenu* m, const QStringList& names) {
        for (const QString& n : names)
            m->addAction(m_actions.value(n));
    };

    QMenu* file = bar->addMenu(QStringLiteral("文件(&F)"));
    file->setObjectName(QStringLiteral("fileMenu"));
    // Each guarded entry calls CheckRight before building its window, so the rights check comes
    // first.
    AddItem(file, QStringLiteral("公司信息"), QStringLiteral("本单位的名称、地址和电话等, 打印在单据和报表上"), [] {
        CheckRight(Rights::Company);
        EditCompany(false);
    });
    AddItem(file, QStringLiteral("操作员及权限"), QStringLiteral("增加操作员, 设置每个操作员的权限"), [this] {
        CheckRight(Rights::Operators);
        ShowOperatorList(this);
    });
    AddItem(file, QStringLiteral("选项"), QStringLiteral("小数位数、货品标签、负库存处理等系统选项"), [this] {
        CheckRight(Rights::Options);
        TOptionsFrm options(this);
        options.Execute();
    });
    file->addSeparator();
    AddItem(file, QStringLiteral("初始化数据..."), QStringLiteral("清除业务数据或全部数据, 重新开始使用"), [this] {
        CheckRight(Rights::ClearData);
        ClearDataWindow(this);
    });
    AddItem(file, QStringLiteral("备份与恢复设置"), QStringLiteral("备份计划、备份目录以及数据的备份与恢复"), [this] {
        CheckRight(Rights::Backup);
        EditBackupSettings(this);
    });
    QAction* upgrade = AddItem(file, QStringLiteral("数据库升级工具..."), QStringLiteral("执行数据库升级脚本"), [this] {
        RequireSa(CurrentOperator());
        OpenUpgradeTool(this);
    });
    // Built hidden and given an object name, so it can be looked up by that name. The lambda
    // requires the sa operator before opening the tool.
    upgrade->setObjectName(QStringLiteral("upgradeItem"));
    upgrade->setVisible(false);
    file->addSeparator();
    // See ReLogin: the desktop layout of the operator who leaves is kept.
    AddItem(file, QStringLiteral("重新登陆"), QStringLiteral("换一个操作员登录"), [this] { ReLogin(); });
    AddItem(file, QStringLiteral("更改我的密码"), QStringLiteral("更改当前操作员的登录密码"), [this] { ChangeMyPassword(this); });
    file->addSeparator();
    // Goes through closeEvent, like the exit picture, so the layout is stored and the backup runs.
    AddItem(file, QStringLiteral("退出系统"), QStringLiteral("保存桌面布局并退出本系统"), [this] { close(); });

    QMenu* info = bar->addMenu(QStringLiteral("资料(&I)"));
    // The master-data actions appear both here and in the left column of the main window.
    addActions(info, MasterActions());
    info->addSeparator();
    AddItem(info, QStringLiteral("尺码设置"), QStringLiteral("服装鞋帽等货品使用的尺码"), [] { Mall().ShowSizeList(); });

    QMenu* buy = bar->addMenu(QStringLiteral("采购(&B)"));
    addActions(buy, {QStringLiteral("BuyBillAction1"), QStringLiteral("BuyReportAction1"), QStringLiteral("BuySumAction1")});

    QMenu* sale = bar->addMenu(QStringLiteral("销售(&S)"));
    addActions(sale, {QStringLiteral("SaleBillAction1"), QStringLiteral("SaleReportAction1"), QStringLiteral("SaleSumAction1"),
                      QStringLiteral("SalemancutAction1")});

    QMenu* house = bar->addMenu(QStringLiteral("仓库(&H)"));
    addActions(house, {QStringLiteral("MoveBillAction1"), QStringLiteral("RegulateBillAction1"), QStringLiteral("StockCarryAction1")});
    house->addSeparator();
    addActions(house, {QStringLiteral("StockReportAction1"), QStringLiteral("StockWarningAction1"), QStringLiteral("StockSumAction1"),
                       QStringLiteral("WareBookAction1")});

    // The two aging analyses and the four item lists are reachable only from this menu: no desktop
    // page shows them.
    QMenu* fin = bar->addMenu(QStringLiteral("财务(&N)"));
    QMenu* items = fin->addMenu(QStringLiteral("项目设置"));
    items->menuAction()->setStatusTip(QStringLiteral("其他应收、其他应付、其他收入和费用开支使用的项目"));
    addActions(items, {QStringLiteral("ShldinItemAction1"), QStringLiteral("ShldoutItemAction1"), QStringLiteral("IncomeItemAction1"),
                       QStringLiteral("OutlayItemAction1")});
    fin->addSeparator();
    addActions(fin, {QStringLiteral("PaymentAction1"), QStringLiteral("ShldoutBillAction1"), QStringLiteral("ShldoutFundAction1"),
                     QStringLiteral("ShldoutBookAction1"), QStringLiteral("ShldoutAgingAction1")});
    fin->addSeparator();
    addActions(fin, {QStringLiteral("ReceiptBillAction1"), QStringLiteral("ShldinBillAction1"), QStringLiteral("ShldinFundAction1"),
                     QStringLiteral("ShldinBookAction1"), QStringLiteral("ShldinAgingAction1")});
    fin->addSeparator();
    addActions(fin, {QStringLiteral("OutlayBillAction1"), QStringLiteral("IncomeBillAction1"), QStringLiteral("BnkTransferAction1"),
                     QStringLiteral("OutlayFindAction1"), QStringLiteral("BankFundAction1"), QStringLiteral("BankBookAction1")});

    QMenu* analysis = bar->addMenu(QStringLiteral("分析(&A)"));
    AddItem(analysis, QStringLiteral("采购成本率"), QStringLiteral("各货品的采购成本占销售收入的比率"), [] { Mall().ShowCostRates(); });
    AddItem(analysis, QStringLiteral("经营利润汇总表"), QStringLiteral("一段时间内的销售收入、成本、费用和利润"), [] { Mall().ShowProfit(); });
    analysis->addSeparator();
    // A disabled entry that only shows text.
    analysis->addAction(QStringLiteral("更多的分析可以定制..."))->setEnabled(false);

    // Holds five fixed actions: two tools, a separator, 设置工具... and a closing separator.
    // RebuildToolsMenu keeps exactly these and replaces everything after them.
    m_toolsMenu = bar->addMenu(QStringLiteral("工具(&T)"));
    m_toolsMenu->setObjectName(QStringLiteral("toolsMenu"));
    AddItem(m_toolsMenu, QStringLiteral("计事本"), QStringLiteral("打开本机的文本编辑器"), [this] {
        StartDesktopTool({QStringLiteral("gnome-text-editor"), QStringLiteral("gedit"), QStringLiteral("mousepad"), QStringLiteral("kate"),
                          QStringLiteral("kwrite"), QStringLiteral("xed"), QStringLiteral("pluma"), QStringLiteral("leafpad")},
                         QStringLiteral("本机没有安装文本编辑器 (如 gedit、mousepad 或 kate)."));
    });
    AddItem(m_toolsMenu, QStringLiteral("计算器"), QStringLiteral("打开本机的计算器"), [this] {
        StartDesktopTool({QStringLiteral("gnome-calculator"), QStringLiteral("kcalc"), QStringLiteral("galculator"),
                          QStringLiteral("mate-calc"), QStringLiteral("qalculate-gtk"), QStringLiteral("xcalc")},
                         QStringLiteral("本机没有安装计算器 (如 gnome-calculator、kcalc 或 galculator)."));
    });
    m_toolsMenu->addSeparator();
    // The list window may add, change or delete links, so the menu is rebuilt afterwards from the
    // table.
    AddItem(m_toolsMenu, QStringLiteral("设置工具..."), QStringLiteral("把常用的网址、文档或程序加到工具菜单中"), [this] {
        CheckRight(Rights::ToolLinks);
        RunLinkWindow();
        RebuildToolsMenu();
    });
    m_toolsMenu->addSeparator();

    QMenu* help = bar->addMenu(QStringLiteral("帮助(&H)"));
    AddItem(help, QStringLiteral("首次使用"), QStringLiteral("第一次使用本系统时要做的几件事"), [this] { OpenWelcome(); });
    AddItem(help, QStringLiteral("帮助文件"), QStringLiteral("本系统的帮助"), [] { ShowHelpTopic(QStringLiteral("main")); });
    AddItem(help, QStringLiteral("每日一贴"), QStringLiteral("使用本系统的小窍门"), [this] { OpenTips(); });
    AddItem(help, QStringLiteral("常见问题"), QStringLiteral("使用中经常遇到的问题及解答"), [] { ShowHelpTopic(QStringLiteral("faq")); });
    help->addSeparator();
    AddItem(help, QStringLiteral("自述文件"), QStringLiteral("本系统的简介"), [this] { OpenProgramFile(QStringLiteral("readme.txt")); });
    AddItem(help, QStringLiteral("最新功能"), QStringLiteral("本版本包含的功能"), [this] { OpenProgramFile(QStringLiteral("whatsnew.txt")); });
    help->addSeparator();
    // The address also serves as the status tip, so the status bar shows it when hovering.
    AddItem(help, QStringLiteral("岚舟官方网站"), WebSite(), [this] { OpenAddress(WebSite()); });
    AddItem(help, QStringLiteral("给岚舟发电子邮件"), SupportMail(),
            [this] { OpenAddress(QStringLiteral("mailto:") + SupportMail()); });
    AddItem(help, QStringLiteral("用户反馈表"), QStringLiteral("写下您对本系统的意见和建议"), [this] { OpenFeedback(); });
    help->addSeparator();
    AddItem(help, QStringLiteral("关于..."), QStringLiteral("版本和数据库信息"), [this] { ShowAbout(this); });
}

// Builds the area below the menus. On top is a coloured band with the page pictures, two hint
// lines, the version and the exit picture, then a one-pixel rule. Below that is a fixed-width
// master-data column next to the scrolling desktop.
QWidget* TMainFrm::CreateCentral()
{
    auto* central = new QWidget(this);
    auto* outer = new QVBoxLayout(central);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // Top band: the page pictures, the hints, the version and the exit picture.
    auto* band = new QWidget(central);
    band->setObjectName(QStringLiteral("topBand"));
    band->setAutoFillBackground(true);
    QPalette pal = band->palette();
    pal.setColor(QPalette::Window, BandColour);
    band->setPalette(pal);
    auto* bandRow = new QHBoxLayout(band);
    bandRow->setContentsMargins(8, 4, 8, 4);
    bandRow->setSpacing(6);
    // The navigation pictures load their images from the program files directory.
    const QString dir = FilesDirectory();
    m_navTrade = new TNavPicture(dir, QStringLiteral("Z003"), QStringLiteral("进销存: 采购、销售和仓库"), band);
    m_navFinance = new TNavPicture(dir, QStringLiteral("Z004"), QStringLiteral("财务: 收款、付款、费用和现金银行"), band);
    m_navExit = new TNavPicture(dir, QStringLiteral("Z001"), QStringLiteral("退出本系统"), band);
    bandRow->addWidget(m_navTrade);
    bandRow->addWidget(m_navFinance);
    bandRow->addSpacing(18);

    auto* hints = new QVBoxLayout;
    hints->setSpacing(2);
    m_hint1 = new QLabel(band);
    m_hint1->setObjectName(QStringLiteral("hint1"));
    QFont f1 = m_hint1->font();
    f1.setPointSizeF(f1.pointSizeF() + 2);
    f1.setBold(true);
    m_hint1->setFont(f1);
    m_hint1->setStyleSheet(QStringLiteral("color: #1f3f6e;"));
    m_hint2 = new QLabel(band);
    m_hint2->setObjectName(QStringLiteral("hint2"));
    m_hint2->setStyleSheet(QStringLiteral("color: #34495e;"));
    hints->addStretch();
    hints->addWidget(m_hint1);
    hints->addWidget(m_hint2);
    hints->addStretch();
    bandRow->addLayout(hints, 1);

    m_version = new QLabel(AppInfo::Version, band);
    m_version->setObjectName(QStringLiteral("versionLabel"));
    m_version->setStyleSheet(QStringLiteral("color: #5a6e86;"));
    bandRow->addWidget(m_version, 0, Qt::AlignBottom);
    bandRow->addSpacing(8);
    bandRow->addWidget(m_navExit);
    outer->addWidget(band);

    auto* rule = new QWidget(central);
    rule->setFixedHeight(1);
    rule->setAutoFillBackground(true);
    QPalette rulePal = rule->palette();
    rulePal.setColor(QPalette::Window, QColor(0xa9, 0xbb, 0xd1));
    rule->setPalette(rulePal);
    outer->addWidget(rule);

    // Body: the master-data column and the desktop, each scrolling on its own.
    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    // Sits in a scroll area without a horizontal bar, and the scroll area is fixed to the column's
    // width. The column therefore only scrolls vertically and never takes width from the desktop.
    m_master = new TDesktop(false);
    auto* masterScroll = new QScrollArea(central);
    masterScroll->setFrameShape(QFrame::NoFrame);
    masterScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    masterScroll->setWidget(m_master);
    masterScroll->setWidgetResizable(true);
    masterScroll->setFixedWidth(m_master->width());
    body->addWidget(masterScroll);

    // The desktop gets the stretch factor of 1, so it takes all the width the column leaves.
    m_desk = new TDesktop(true);
    auto* deskScroll = new QScrollArea(central);
    deskScroll->setFrameShape(QFrame::NoFrame);
    deskScroll->setWidget(m_desk);
    deskScroll->setWidgetResizable(true);
    body->addWidget(deskScroll, 1);
    outer->addLayout(body, 1);

    // The column's icons are set once here. Only the desktop's icons change with the page.
    QList<QAction*> master;
    for (const QString& n : MasterActions())
        master << m_actions.value(n);
    m_master->SetIcons(master);

    // Either side's selection change refreshes the hints. UpdateHints also clears the other side,
    // so at most one side keeps a selection.
    connect(m_desk, &TDesktop::SelectionChanged, this, [this] { UpdateHints(m_desk); });
    connect(m_master, &TDesktop::SelectionChanged, this, [this] { UpdateHints(m_master); });
    connect(m_navTrade, &TNavPicture::Clicked, this, [this] { RunGuarded([this] { ShowPage(TPage::Trade); }); });
    connect(m_navFinance, &TNavPicture::Clicked, this, [this] { RunGuarded([this] { ShowPage(TPage::Finance); }); });
    // The exit picture closes the window directly and so goes through closeEvent, the same as
    // 退出系统.
    connect(m_navExit, &TNavPicture::Clicked, this, &QWidget::close);
    ShowDefaultHints();
    return central;
}

QString TMainFrm::FilesDirectory() { return ProgramFilesDirectory(); }

// The maker's addresses: example.com is reserved for documentation, so nothing real is reached
// until the firm that ships the program puts its own addresses here.
QString TMainFrm::WebSite() { return QStringLiteral("https://lanzhou-jxc.example.com"); }
QString TMainFrm::SupportMail() { return QStringLiteral("support@lanzhou-jxc.example.com"); }

// ---------------------------------------------------------------- layout and pages

void TMainFrm::LoadLayout()
{
    // Loads the arrangement of the current operator. An empty or whitespace-only text (nothing
    // saved yet) falls back to the default grid, then the Trade page is shown.
    const QString text = LoadLayoutText(CurrentOperator().LoginId);
    m_layout = text.trimmed().isEmpty() ? DefaultLayout() : ParseLayout(text);
    // The icons on show belong to the previous operator: do not copy their places.
    m_desk->Clear();
    m_master->ClearSelection();
    // With the page reset, FillPage starts from a known state. FillPage sets m_page again anyway.
    m_page = TPage::None;
    FillPage(TPage::Trade);
    ShowDefaultHints();
}

// Switches the desktop to another page. Positions are copied before the clear, so the page being
// left is shown as arranged when the operator comes back to it.
void TMainFrm::ShowPage(TPage page)
{
    if (page == TPage::None)
        return;
    CopyPositions();
    m_desk->Clear();
    FillPage(page);
}

// Puts a page's icons on the desktop and moves each icon to its stored position. It then marks the
// matching navigation picture as pressed and refreshes the hints.
void TMainFrm::FillPage(TPage page)
{
    QList<QAction*> actions;
    for (const QString& n : PageActions(page))
        actions << m_actions.value(n);
    m_desk->SetIcons(actions);
    for (TDeskIcon* icon : m_desk->Icons()) {
        // QHash::value gives a default-constructed TIconPos for a name the layout does not hold.
        const TIconPos pos = m_layout.value(icon->ActionName());
        m_desk->MoveIcon(icon, QPoint(pos.X, pos.Y));
    }
    m_page = page;
    // Exactly one navigation picture shows pressed for Trade or Finance, and neither for None.
    m_navTrade->SetDown(page == TPage::Trade);
    m_navFinance->SetDown(page == TPage::Finance);
    UpdateHints(m_desk);
}

// Only the icons on show are written back. The other page's entries stay as they were last copied
// or loaded.
void TMainFrm::CopyPositions()
{
    for (TDeskIcon* icon : m_desk->Icons())
        m_layout.insert(icon->ActionName(), TIconPos{icon->x(), icon->y()});
}

// Returns the layout including the current places of the icons on show, which may have been
// dragged since the last copy.
QHash<QString, TIconPos> TMainFrm::CurrentLayout()
{
    CopyPositions();
    return m_layout;
}

// Writes the whole layout under the current login id. Both pages are included, because m_layout
// keeps the page not on show.
void TMainFrm::StoreLayout()
{
    CopyPositions();
    SaveLayoutText(CurrentOperator().LoginId, LayoutText(ActionNames(), m_layout));
}

// ---------------------------------------------------------------- hints

QString TMainFrm::HintLine1() const { return m_hint1->text(); }
QString TMainFrm::HintLine2() const { return m_hint2->text(); }

// Shown when neither side has a focus icon. The first line greets the current operator by login
// id.
void TMainFrm::ShowDefaultHints()
{
    m_hint1->setText(QStringLiteral("%1: 您好! 欢迎您使用本系统.").arg(CurrentOperator().LoginId));
    m_hint2->setText(QStringLiteral("请从桌面或菜单中选择您要的操作."));
}

// Shows the focus icon's caption and status tip from the side that changed. If that side has no
// focus icon, the other side's icon is used, or the default greeting when neither has one.
void TMainFrm::UpdateHints(TDesktop* from)
{
    TDeskIcon* icon = from->FocusIcon();
    if (icon) {
        // One selection at a time across the desktop and the column.
        TDesktop* other = from == m_desk ? m_master : m_desk;
        if (!other->SelectedIcons().isEmpty()) {
            // Signals are blocked while clearing, so the other side's SelectionChanged does not
            // call back into UpdateHints in the middle of this update.
            QSignalBlocker block(other);
            other->ClearSelection();
        }
        m_hint1->setText(icon->Caption());
        m_hint2->setText(icon->Action()->statusTip());
        return;
    }
    // The recursion goes at most one level: the other side has a focus icon, so the inner call
    // takes the first branch and returns.
    TDesktop* other = from == m_desk ? m_master : m_desk;
    if (other->FocusIcon())
        UpdateHints(other);
    else
        ShowDefaultHints();
}

// ---------------------------------------------------------------- closing and the first show

void TMainFrm::closeEvent(QCloseEvent* e)
{
    // Closes every other visible top-level window first, then hides the main window and does the
    // closing work without it.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != this && w->isVisible())
            w->close();
    e->accept();
    hide();
    RunGuarded([this] { StoreLayout(); });
    // Runs after hide(), so OpenFeedback finds the window invisible and opens the form without a
    // parent.
    RunGuarded([this] {
        if (GetBool(Keys::TreeNode, false))
            OpenFeedback();
    });
    // The backup and the database close run only when this window owns the application and a
    // database is open.
    if (OwnsApplication && HasDatabase()) {
        RunGuarded([] {
            // The window is gone by now: a big database shows that the program is still busy.
            std::unique_ptr<QProgressDialog> busy;
            // The dialog is created on the first progress call, when the count is known. A backup
            // that never reports progress shows no dialog at all. setMinimumDuration(500) keeps
            // short backups from flashing one.
            AutoBackup(QDate::currentDate(), [&busy](int count, int position) {
                if (!busy) {
                    busy = std::make_unique<QProgressDialog>(QStringLiteral("正在按备份计划备份数据库,请稍候..."), QString(), 0, count);
                    busy->setWindowTitle(QStringLiteral("自动备份"));
                    busy->setObjectName(QStringLiteral("AutoBackupProgress"));
                    busy->setCancelButton(nullptr);
                    busy->setMinimumDuration(500);
                }
                // A count of 0 would give the range 0..0, which Qt draws as a busy indicator. A
                // maximum of at least 1 keeps a normal bar.
                busy->setMaximum(std::max(count, 1));
                busy->setValue(position);
                // Lets the dialog paint while the backup runs. User input is excluded, so nothing
                // can be clicked on the closing program.
                QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            });
        });
        // Closed last, after the layout has been stored and the backup has run, since both use the
        // database.
        Database().Close();
    }
}

// Maximises the window, then in turn may show the welcome window, the company editor and the daily
// tips.
void TMainFrm::FirstShow()
{
    showMaximized();
    RunGuarded([this] {
        if (GetBool(Keys::ShowWelcome, false))
            OpenWelcome();
    });
    // GBK spends two bytes on each Chinese character, so a limit of 8 bytes means four characters.
    // For example, a three-character name is 6 bytes and opens the editor, but so does a
    // seven-letter ASCII name.
    RunGuarded([this] {
        // A company name shorter than four Chinese characters has not really been entered yet.
        if (HasRight(CurrentOperator(), Rights::Company) && ToGbk(Company().CompanyName).size() < 8)
            OpenCompany();
    });
    // This setting is read through TKeyValue2, unlike the ShowWelcome setting above.
    RunGuarded([this] {
        if (TKeyValue2().GetBool(Keys::ShowTips))
            OpenTips();
    });
}

// F1 opens the help topic for this window. Every other key goes to QMainWindow.
void TMainFrm::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F1) {
        ShowHelpTopic(HelpTopicOf(this));
        return;
    }
    QMainWindow::keyPressEvent(e);
}

void TMainFrm::OpenWelcome()
{
    TWelcomeFrm welcome(this);
    welcome.exec();
}

bool TMainFrm::OpenCompany() { return EditCompany(false); }

void TMainFrm::OpenTips()
{
    TTipsFrm tips(this);
    tips.exec();
}

void TMainFrm::OpenFeedback()
{
    // Without a visible main window, the form opens on its own, as it does after closeEvent has
    // hidden the window.
    TFeedbackFrm feedback(isVisible() ? this : nullptr);
    feedback.exec();
}

void TMainFrm::RunLinkWindow()
{
    TLinkFrm links(this);
    links.exec();
}

// Lets another operator take over the desktop. Nothing changes when the login is cancelled or
// fails, because Login then leaves CurrentOperator() as it was.
void TMainFrm::ReLogin()
{
    const QString previous = CurrentOperator().LoginId;
    // Both values are taken before Login, because a successful login replaces CurrentOperator().
    // The layout includes the icons' current places.
    const QString previousLayout = LayoutText(ActionNames(), CurrentLayout());
    if (!Login(false, {}))
        return;
    // Keep what the previous operator arranged before the desktop changes hands.
    SaveLayoutText(previous, previousLayout);
    // Loads the new operator's arrangement, or the default grid when nothing is saved.
    LoadLayout();
}

// ---------------------------------------------------------------- tools and help

void TMainFrm::RebuildToolsMenu()
{
    // Removes every entry after the five fixed ones, then adds one entry per row of the link
    // table. The link's id is stored as the action's data.
    const QList<QAction*> items = m_toolsMenu->actions();
    // Indexes 0 to 4 are 计事本, 计算器, a separator, 设置工具... and a separator. For example, a menu with
    // three links has eight actions, and indexes 5, 6 and 7 are removed.
    for (int i = 5; i < items.size(); ++i) {
        m_toolsMenu->removeAction(items[i]);
        // The link actions are created by addAction, so the menu owns them and deleting each one
        // frees it.
        delete items[i];
    }
    TLinkSet links;
    links.OpenAll();
    TDataSet* ds = links.DataSet();
    for (ds->First(); !ds->Eof(); ds->Next()) {
        const int id = links.IdFld->AsInteger();
        QAction* a = m_toolsMenu->addAction(links.TitleFld->AsString());
        a->setStatusTip(links.NoteFld->AsString());
        a->setData(id);
        // Only the id is captured. The link is loaded again from the table when clicked, and if
        // LoadLink finds nothing, nothing runs.
        connect(a, &QAction::triggered, this, [id] {
            RunGuarded([id] {
                TLink link;
                if (LoadLink(link, id))
                    RunLink(link);
            });
        });
    }
}

// Tries the program names in order and starts the first one found on the PATH. For example, with
// only kate installed, the first three text-editor names are skipped and kate starts.
void TMainFrm::StartDesktopTool(const QStringList& programs, const QString& missing)
{
    for (const QString& name : programs) {
        const QString path = QStandardPaths::findExecutable(name);
        if (path.isEmpty())
            continue;
        // A program that was found but failed to start ends the search, with its own message,
        // instead of trying the next name.
        if (!QProcess::startDetached(path, {}))
            ShowInfo(QStringLiteral("无法启动 %1.").arg(path));
        return;
    }
    // Shown only when no name in the list was found.
    ShowInfo(missing);
}

void TMainFrm::OpenProgramFile(const QString& fileName)
{
    // Checks the file exists first, so a missing file and a missing viewer get different messages.
    const QString path = QDir(FilesDirectory()).filePath(fileName);
    if (!QFileInfo::exists(path)) {
        ShowInfo(QStringLiteral("没有找到文件 %1.").arg(QDir::toNativeSeparators(path)));
        return;
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        ShowInfo(QStringLiteral("无法打开文件 %1, 系统中没有能打开文本文件的程序.").arg(QDir::toNativeSeparators(path)));
}

void TMainFrm::OpenAddress(const QString& address)
{
    // Used for both the web address and the mailto: address. Which program opens them is up to the
    // desktop.
    if (!QDesktopServices::openUrl(QUrl(address)))
        ShowInfo(QStringLiteral("无法打开 %1, 请检查系统是否设置了默认的浏览器或电子邮件程序.").arg(address));
}

// ---------------------------------------------------------------- TFeedbackFrm

TFeedbackFrm::TFeedbackFrm(QWidget* parent) : TAInfoDlgFrm(QStringLiteral("FeedbackFrm"), parent)
{
    // A free-text form that is copied to the clipboard or saved as a file. It is never sent by the
    // program itself.
    setWindowTitle(QStringLiteral("用户反馈表"));
    auto* intro = new QLabel(QStringLiteral("请写下您对本系统的意见和建议. 写好后可以复制到剪贴板或保存成文件, "
                                            "再通过电子邮件发给我们 (%1).")
                                 .arg(TMainFrm::SupportMail()),
                             this);
    intro->setWordWrap(true);
    Body()->addWidget(intro);
    m_memo = new TqdMemo(this);
    m_memo->setObjectName(QStringLiteral("feedbackMemo"));
    // A template for the operator to fill in, placed in the memo.
    m_memo->setPlainText(QStringLiteral("单位名称: \n联系人: \n电话或电子邮件: \n\n意见和建议:\n"));
    m_memo->setMinimumSize(460, 260);
    Body()->addWidget(m_memo, 1);
    auto* row = new QHBoxLayout;
    auto* copy = new QPushButton(QStringLiteral("复制(&C)"), this);
    auto* save = new QPushButton(QStringLiteral("保存(&S)..."), this);
    // Neither button becomes the dialog's default button, so Enter does not press them.
    copy->setAutoDefault(false);
    save->setAutoDefault(false);
    row->addWidget(copy);
    row->addWidget(save);
    row->addStretch();
    Body()->addLayout(row);
    connect(copy, &QPushButton::clicked, this, &TFeedbackFrm::CopyToClipboard);
    connect(save, &QPushButton::clicked, this, &TFeedbackFrm::SaveAs);
}

QString TFeedbackFrm::FeedbackText() const
{
    // Joins the memo text, trimmed of blank lines at both ends, a ---- separator line and the
    // environment description, ending with a newline. Both the copy and the save use this text.
    return m_memo->toPlainText().trimmed() + QStringLiteral("\n\n----\n") + EnvironmentText() + u'\n';
}

void TFeedbackFrm::CopyToClipboard() { QGuiApplication::clipboard()->setText(FeedbackText()); }

bool TFeedbackFrm::SaveTo(const QString& path)
{
    QFile f(path);
    // A failure to open or to write gives one message with Qt's error text, and false is returned.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(FeedbackText().toUtf8()) < 0) {
        ShowInfo(QStringLiteral("无法写入文件 %1: %2").arg(QDir::toNativeSeparators(path), f.errorString()));
        return false;
    }
    return true;
}

void TFeedbackFrm::SaveAs()
{
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("保存反馈"), QDir::home().filePath(QStringLiteral("反馈.txt")),
                                                      QStringLiteral("文本文件 (*.txt);;所有文件 (*)"));
    // An empty path means the dialog was cancelled. Success is confirmed only after the file was
    // written.
    if (!path.isEmpty() && SaveTo(path))
        ShowInfo(QStringLiteral("反馈已保存到 %1.").arg(QDir::toNativeSeparators(path)));
}
