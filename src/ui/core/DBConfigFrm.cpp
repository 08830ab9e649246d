/*
 * Database connection settings dialog plus the start-up connection loop. The dialog edits a
 * TConfiger built from the ini path: a list row selects one of three stacked pages (server, SQLite
 * file, DIP), LoadFields copies the configuration into the widgets, and Apply checks the port,
 * copies the widgets back, applies the settings and saves the ini. ConnectAtStartup tries the
 * current settings and after each failure shows the dialog, repeating until a connection succeeds
 * or the dialog is declined. An attempt only succeeds after the integrity check, any schema
 * upgrade and the version check.
 */
#include "DBConfigFrm.h"

#include "UpgradeFrm.h"
#include "data/SchemaUpgrade.h"

#include "QdControls.h"
#include "data/Database.h"
#include "data/Errors.h"
#include "data/Prompter.h"
#include "setup/NewDatabase.h"
#include "data/Schema.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// A wrapped hint label in grey.
QLabel* HintLabel(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setWordWrap(true);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, QColor(0x55, 0x55, 0x55));
    l->setPalette(pal);
    return l;
}

// Each page gets its own form layout with the same margins and right-aligned labels.
QFormLayout* NewForm(QWidget* page)
{
    auto* form = new QFormLayout(page);
    form->setContentsMargins(12, 12, 12, 12);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->setVerticalSpacing(8);
    return form;
}

} // namespace

TDBConfigFrm::TDBConfigFrm(const QString& iniPath, QWidget* parent) : TADlgFrm(QStringLiteral("DBConfigFrm"), parent), m_cfg(iniPath)
{
    setWindowTitle(QStringLiteral("数据库连接设置"));
    // The "&Y" makes Alt+Y a shortcut for the button.
    OkButton()->setText(QStringLiteral("确定(&Y)"));

    // The explanation: this window mostly appears because the connection failed.
    auto* top = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(40, 40));
    icon->setAlignment(Qt::AlignTop);
    top->addWidget(icon);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto* attention = new QLabel(QStringLiteral("注意，程序无法正常连接到指定的数据库。"), this);
    QFont bold = attention->font();
    bold.setBold(true);
    attention->setFont(bold);
    texts->addWidget(attention);
    texts->addWidget(new QLabel(QStringLiteral("1.单机版用户，请检查数据库文件是否存在或者已被破坏；"), this));
    texts->addWidget(new QLabel(QStringLiteral("2.网络版用户，请检查网络是否畅通以及数据库服务器是否启动。"), this));
    texts->addSpacing(6);
    texts->addWidget(new QLabel(QStringLiteral("另外，请检查以下连接参数是否正确："), this));
    top->addLayout(texts, 1);
    Body()->addLayout(top);
    Body()->addSpacing(6);

    auto* middle = new QHBoxLayout;
    ProviderList = new QListWidget(this);
    ProviderList->addItems({QStringLiteral("PostgreSQL 数据库服务器"), QStringLiteral("SQLite 数据库文件 (单机版)"),
                            QStringLiteral("DIP 连接服务 (PostgreSQL)")});
    ProviderList->setIconSize(QSize(20, 20));
    for (int i = 0; i < ProviderList->count(); ++i) {
        // The icon array is indexed by row and has exactly three entries, one per list item.
        static const QStyle::StandardPixmap icons[] = {QStyle::SP_DriveNetIcon, QStyle::SP_DriveHDIcon, QStyle::SP_ComputerIcon};
        ProviderList->item(i)->setIcon(style()->standardIcon(icons[i]));
        ProviderList->item(i)->setSizeHint(QSize(0, 30));
    }
    int textWidth = 0;
    for (int i = 0; i < ProviderList->count(); ++i)
        textWidth = std::max(textWidth, ProviderList->fontMetrics().horizontalAdvance(ProviderList->item(i)->text()));
    // The width fits the longest item text plus icon, frames and a 28-pixel margin, so with both
    // scroll bars off every name shows in full.
    ProviderList->setFixedWidth(textWidth + ProviderList->iconSize().width() + 2 * ProviderList->frameWidth() + 28);
    ProviderList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ProviderList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* kinds = new QGroupBox(QStringLiteral("数据库类型"), this);
    auto* kindsLayout = new QVBoxLayout(kinds);
    kindsLayout->setContentsMargins(4, 4, 4, 4);
    kindsLayout->addWidget(ProviderList);
    middle->addWidget(kinds);

    auto* box = new QGroupBox(QStringLiteral("连接参数"), this);
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(4, 4, 4, 4);
    Pages = new QStackedWidget(box);
    boxLayout->addWidget(Pages);
    middle->addWidget(box, 1);
    Body()->addLayout(middle, 1);

    // Server page.
    auto* server = new QWidget(Pages);
    auto* f = NewForm(server);
    ServerEdit = new TqdEdit(server);
    DbNameEdit = new TqdEdit(server);
    LoginEdit = new TqdEdit(server);
    PasswordEdit = new TqdEdit(server);
    PasswordEdit->setEchoMode(QLineEdit::Password);
    PortEdit = new TqdEdit(server);
    // Integer input only; Apply still checks the range.
    PortEdit->EditType = TEditType::etInteger;
    // 5432 is PostgreSQL's usual port; LoadFields replaces it with the stored port.
    PortEdit->setText(QStringLiteral("5432"));
    PortEdit->setMaximumWidth(90);
    SmartCheck = new QCheckBox(QStringLiteral("采用智能连接"), server);
    SmartCheck->setToolTip(QStringLiteral("智能连接是为旧版 SQL Server 客户端保留的选项，\n连接 PostgreSQL 时不起作用，只是保存在设置中。"));
    f->addRow(QStringLiteral("服务器"), ServerEdit);
    f->addRow(QStringLiteral("数据库名"), DbNameEdit);
    f->addRow(QStringLiteral("登陆名"), LoginEdit);
    f->addRow(QStringLiteral("密 码"), PasswordEdit);
    f->addRow(QStringLiteral("端口"), PortEdit);
    f->addRow(QString(), SmartCheck);
    Pages->addWidget(server);

    // File page.
    auto* file = new QWidget(Pages);
    f = NewForm(file);
    FileEdit = new TqdEdit(file);
    BrowseButton = new QPushButton(QStringLiteral("..."), file);
    BrowseButton->setAutoDefault(false);
    BrowseButton->setFixedWidth(32);
    BrowseButton->setToolTip(QStringLiteral("选择数据库文件"));
    auto* fileRow = new QHBoxLayout;
    fileRow->setSpacing(4);
    fileRow->addWidget(FileEdit, 1);
    fileRow->addWidget(BrowseButton);
    FileUserEdit = new TqdEdit(file);
    FilePasswordEdit = new TqdEdit(file);
    FilePasswordEdit->setEchoMode(QLineEdit::Password);
    DefaultCheck = new QCheckBox(QStringLiteral("使用默认连接"), file);
    f->addRow(QStringLiteral("数据库文件"), fileRow);
    f->addRow(QStringLiteral("用户名"), FileUserEdit);
    f->addRow(QStringLiteral("密码"), FilePasswordEdit);
    f->addRow(QString(), DefaultCheck);
    // If DefaultDatabasePath throws, the hint shows the error message where the path would be.
    QString defaultPath;
    try {
        defaultPath = QDir::toNativeSeparators(DefaultDatabasePath());
    } catch (const EqdError& e) {
        defaultPath = e.Message();
    }
    auto* defaultHint = HintLabel(QStringLiteral("默认连接使用程序自带的数据库文件：\n%1").arg(defaultPath), file);
    defaultHint->setTextInteractionFlags(Qt::TextSelectableByMouse);
    f->addRow(QString(), defaultHint);
    Pages->addWidget(file);

    // DIP page.
    auto* dip = new QWidget(Pages);
    f = NewForm(dip);
    DipUrlEdit = new TqdEdit(dip);
    DipUserEdit = new TqdEdit(dip);
    f->addRow(QStringLiteral("DIP地址"), DipUrlEdit);
    f->addRow(QStringLiteral("DIP用户"), DipUserEdit);
    f->addRow(QString(), HintLabel(QStringLiteral("程序启动时向 DIP 地址询问该用户的 PostgreSQL 连接参数，\n例如 http://服务器/dip"), dip));
    Pages->addWidget(dip);

    // currentRowChanged sends -1 when no row is current, and that leaves the page on show.
    connect(ProviderList, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            Pages->setCurrentIndex(row);
    });
    connect(DefaultCheck, &QCheckBox::toggled, this, [this] { UpdateFileFields(); });
    connect(BrowseButton, &QPushButton::clicked, this, [this] { Browse(); });

    // Runs last because it writes into every widget built above.
    LoadFields();
    setMinimumWidth(640);
}

void TDBConfigFrm::LoadFields()
{
    ServerEdit->setText(m_cfg.mssqlServer);
    DbNameEdit->setText(m_cfg.mssqlDb);
    LoginEdit->setText(m_cfg.mssqlUser);
    PasswordEdit->setText(m_cfg.mssqlPw);
    PortEdit->setText(QString::number(m_cfg.mssqlPort));
    SmartCheck->setChecked(m_cfg.SmartConnect);
    FileEdit->setText(m_cfg.jetfile);
    FileUserEdit->setText(m_cfg.jetUser);
    FilePasswordEdit->setText(m_cfg.jetPw);
    DefaultCheck->setChecked(m_cfg.defaultCon);
    DipUrlEdit->setText(m_cfg.dipUrl);
    DipUserEdit->setText(m_cfg.dipUser);
    // Called directly because setChecked emits no toggled signal when the state does not change.
    UpdateFileFields();
    SetProvider(m_cfg.providerIdx);
}

void TDBConfigFrm::SetProvider(int providerIdx)
{
    // A stored index outside the list falls back to the file provider.
    if (providerIdx < 0 || providerIdx >= ProviderList->count())
        providerIdx = TConfiger::ProviderFile;
    ProviderList->setCurrentRow(providerIdx);
    // The page is set directly as well, since currentRowChanged does not fire when the row is
    // already current.
    Pages->setCurrentIndex(providerIdx);
}

// The current row doubles as the provider index that Apply stores; with no current row the file
// provider is assumed.
int TDBConfigFrm::Provider() const { return ProviderList->currentRow() < 0 ? TConfiger::ProviderFile : ProviderList->currentRow(); }

void TDBConfigFrm::UpdateFileFields()
{
    // The default connection ignores these fields; grey them so nobody fills them in vain.
    const bool on = !DefaultCheck->isChecked();
    // White when editable, the window colour when greyed.
    const QColor base = on ? ColorFromNumber(kColorWhite) : palette().color(QPalette::Window);
    for (TqdEdit* e : {FileEdit, FileUserEdit, FilePasswordEdit}) {
        e->setEnabled(on);
        QPalette pal = e->palette();
        pal.setColor(QPalette::Base, base);
        e->setPalette(pal);
    }
    BrowseButton->setEnabled(on);
}

void TDBConfigFrm::Browse()
{
    // An empty field opens at the data directory, or at the home folder if that cannot be found.
    QString start = FileEdit->text().trimmed();
    if (start.isEmpty()) {
        try {
            start = DataDirectory();
        } catch (const EqdError&) {
            start = QDir::homePath();
        }
    }
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("选择数据库文件"), start,
                                                      QStringLiteral("SQLite 数据库 (*.db *.sqlite);;所有文件 (*)"));
    // Cancelling leaves the field as it was.
    if (!path.isEmpty())
        FileEdit->setText(QDir::toNativeSeparators(path));
}

bool TDBConfigFrm::Apply()
{
    // The port is checked before any field is copied, so a bad port leaves m_cfg untouched.
    const QString portText = PortEdit->text().trimmed();
    bool ok = false;
    const int port = portText.toInt(&ok);
    // "0", "70000" and "abc" are refused, "5432" accepted; the check uses the trimmed text, the
    // message the text as typed.
    if (!ok || port < 1 || port > 65535) {
        Prompter().Warning(QStringLiteral("端口必须是 1 到 65535 之间的整数，“%1”不是有效的端口号。").arg(PortEdit->text()));
        // The port edit is on the server page, so focus moves only when that page is on show.
        if (PortEdit->isVisible())
            PortEdit->setFocus();
        return false;
    }

    m_cfg.mssqlServer = ServerEdit->text().trimmed();
    m_cfg.mssqlDb = DbNameEdit->text().trimmed();
    m_cfg.mssqlUser = LoginEdit->text().trimmed();
    // Passwords are kept as typed, without trimming, unlike the other fields.
    m_cfg.mssqlPw = PasswordEdit->text();
    m_cfg.mssqlPort = port;
    m_cfg.SmartConnect = SmartCheck->isChecked();
    m_cfg.jetfile = FileEdit->text().trimmed();
    m_cfg.jetUser = FileUserEdit->text().trimmed();
    m_cfg.jetPw = FilePasswordEdit->text();
    m_cfg.defaultCon = DefaultCheck->isChecked();
    m_cfg.dipUrl = DipUrlEdit->text().trimmed();
    m_cfg.dipUser = DipUserEdit->text().trimmed();
    m_cfg.providerIdx = Provider();
    try {
        // If applying throws, false comes back and the ini is not saved, although m_cfg already
        // holds the new values.
        m_cfg.Apply();
    } catch (const EqdError& e) {
        Prompter().Warning(e.Message());
        return false;
    }
    try {
        // A failed save only warns; Apply still returns true.
        m_cfg.ini.Save();
    } catch (const EqdError& e) {
        // A read-only data folder: the settings still serve this run.
        Prompter().Warning(e.Message() + QStringLiteral("\r\n\r\n这些设置只在本次运行中有效,下次启动时需要重新设置."));
    }
    return true;
}

// ---------------------------------------------------------------- start-up connection

namespace {

// A damaged file gives wrong figures without a word unless someone looks: the engine's quick
// check runs at every start, and a damaged database opens only when the operator says so (to
// restore or save what can still be read). False (and closed) when not.
bool AcceptDamage(TDatabase& db)
{
    const QStringList problems = db.IntegrityProblems(true);
    if (problems.isEmpty())
        return true;
    // At most the first five problems are listed, with an extra "…" line when there are more:
    // seven problems show five lines and the ellipsis.
    const QString text =
        QStringLiteral("\r\n数据库已损坏,其中的数据读不全,库存、余额和报表的数字可能不对:\r\n%1%2\r\n\r\n"
                       "请从备份恢复数据库(“备份与恢复”窗口或 lzjxc-cli restore),或在数据库设置中选择另一个数据库.\r\n"
                       "仍要打开这个数据库吗(只为恢复或抄出数据)?\t")
            .arg(problems.mid(0, 5).join(QStringLiteral("\r\n")), problems.size() > 5 ? QStringLiteral("\r\n…") : QString());
    if (Prompter().OkCancel(text))
        return true;
    // Refusing closes the database, so the caller sees no open connection.
    db.Close();
    return false;
}

// One attempt with the current settings; every failure has been shown when false comes back.
bool TryConnect(TDatabase& db, TConfiger& cfg)
{
    QString connStr;
    try {
        // Errors from building the connection string or from creating the default file are both
        // shown here as errors.
        connStr = cfg.GetConnectionString();
        if (cfg.providerIdx == TConfiger::ProviderFile && cfg.defaultCon) {
            // First start (or an empty file left by an interrupted one): the program brings
            // its own database. Any other missing file is refused by the connection itself.
            EnsureDatabaseFile(DefaultDatabasePath(), CreateNewDatabase);
        }
    } catch (const EqdError& e) {
        Prompter().Error(e.Message());
        return false;
    }

    // A false from Connect returns at once, without a message from this function.
    if (!db.Connect(connStr))
        return false;
    if (!AcceptDamage(db))
        return false;
    try {
        // A database of an earlier build is carried forward, with a backup made first.
        if (SchemaIsOlder(db, kSchemaVersion) && !UpgradeAtStartup(db)) {
            db.Close();
            return false;
        }
        // The version check runs after any upgrade; if it throws, the message is shown as a
        // warning and the database is closed.
        CheckDatabaseVersion(db);
    } catch (const EqdError& e) {
        Prompter().Warning(e.Message());
        db.Close();
        return false;
    }
    return true;
}

} // namespace

bool ConnectAtStartup(TDatabase& db, const TShowDBConfig& showWindow, const QString& iniPath)
{
    // One dialog serves every attempt, so TryConnect reads the TConfiger the dialog's Apply
    // updated and the operator's input survives between tries.
    TDBConfigFrm frm(iniPath);
    for (;;) {
        if (TryConnect(db, frm.Configer()))
            return true;
        // Declining the window ends the loop with false and no connection.
        if (!showWindow(frm))
            return false;
        QCoreApplication::processEvents(); // let the closed window disappear before the next try
    }
}

bool ConnectAtStartup(TDatabase& db)
{
    // The default shows the settings window modally through Execute.
    return ConnectAtStartup(db, [](TDBConfigFrm& frm) { return frm.Execute(); });
}
