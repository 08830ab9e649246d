// The connection settings window with the start-up connection loop, the splash, and the
// options, company, welcome and tips windows.
#include "DbTest.h"
#include "Shots.h"

#include "core/AppInfo.h"
#include "core/Company.h"
#include "core/CompanyFrm.h"
#include "core/DBConfigFrm.h"
#include "core/KeyValue.h"
#include "core/OptionsFrm.h"
#include "core/QdControls.h"
#include "core/Splash.h"
#include "core/TipsFrm.h"
#include "core/WelcomeFrm.h"
#include "data/Configer.h"
#include "data/DataDir.h"
#include "data/Schema.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSet>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTemporaryDir>

#include <functional>

namespace {

// Tests the connection settings window and the start-up loop that falls back to it, then the
// splash, options, company, welcome and tips windows. Each start-up test gets its own data folder
// through TDataDirScope, so cfg.ini and the default database file are written only there, and its
// own scripted prompter, whose recorded messages AnyShownContains searches. ConnectAtStartup
// receives a callback standing in for the settings window: it counts each appearance and either
// gives up or fills fields and confirms through ClickOk. Database-backed fixtures reuse DbTest's
// database and prompter, and each group ends with pictures saved through SaveShot.
bool AnyShownContains(const TScriptedPrompter& p, const QString& part)
{
    for (const auto& s : p.All)
        if (s.Text.contains(part))
            return true;
    return false;
}

// A data folder of its own, so cfg.ini and the default database file land there.
class TDataDirScope {
public:
    // dir is built before this body runs and destroyed after the destructor body, so the override
    // never points at a removed folder; an empty path resets it.
    TDataDirScope() { SetDataDirectoryOverride(dir.path()); }
    ~TDataDirScope() { SetDataDirectoryOverride(QString()); }
    // Path of the settings file in the scratch folder; the file need not exist yet.
    QString Ini() const { return dir.filePath(QStringLiteral("cfg.ini")); }
    QString File(const QString& name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

// What the operator does in the settings window: click 确定 and report whether it closed.
bool ClickOk(TDBConfigFrm& f)
{
    // Shown first so that !isVisible() proves the click closed it. Success needs both accepted and
    // hidden; a refused value leaves the window open and not accepted.
    f.show();
    f.OkButton()->click();
    return f.result() == QDialog::Accepted && !f.isVisible();
}

void SaveSettings(const QString& ini, const std::function<void(TConfiger&)>& change)
{
    // Loads whatever the ini holds, which is nothing in a fresh folder, lets the caller change
    // fields, then writes everything back, so each case states only the fields it cares about.
    TConfiger cfg(ini);
    change(cfg);
    cfg.Save();
}

void UseFile(TConfiger& c, const QString& path)
{
    c.providerIdx = TConfiger::ProviderFile;
    // defaultCon is cleared so that jetfile, not the default database, is the file the start-up
    // tries.
    c.defaultCon = false;
    c.jetfile = path;
}

} // namespace

// ---------------------------------------------------------------- start-up connection

TEST(StartupConnection, FirstStartCreatesTheDefaultDatabase)
{
    // Fresh data folder with no cfg.ini: start-up should create and open the default database
    // without asking anything or showing the window.
    TDataDirScope data;
    TScriptedPrompter prompter;
    TPrompterScope ps(&prompter);
    const QString path = DefaultDatabasePath();
    ASSERT_FALSE(QFileInfo::exists(path));

    int shown = 0;
    TDatabase db;
    // The comma expression counts the call and yields false, so any appearance of the window would
    // be counted and would also fail the connect.
    EXPECT_TRUE(ConnectAtStartup(db, [&](TDBConfigFrm&) { return ++shown, false; }, data.Ini()));
    EXPECT_EQ(shown, 0);
    EXPECT_TRUE(prompter.All.isEmpty()) << prompter.Last().toStdString();
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_TRUE(db.Connected());
    // A newly created database carries the current schema version and one seeded sa operator.
    EXPECT_EQ(DatabaseVersion(db), kSchemaVersion);
    EXPECT_EQ(db.Scalar(QStringLiteral("select count(*) from operator where LoginId='sa'")).toInt(), 1);

    // The next start uses the same file and leaves its data alone.
    db.Execute(QStringLiteral("update Company set CompanyName='岚舟商贸' where Id=1"));
    db.Close();
    TDatabase again;
    EXPECT_TRUE(ConnectAtStartup(again, [&](TDBConfigFrm&) { return ++shown, false; }, data.Ini()));
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(again.Scalar(QStringLiteral("select CompanyName from Company where Id=1")).toString(), QStringLiteral("岚舟商贸"));
}

// Every way a start can fail ends in the settings window; cancelling it gives up.
TEST(StartupConnection, FailuresShowTheWindowAndCancelGivesUp)
{
    // Each case writes its own cfg.ini. message is a fragment expected in some prompt, and is
    // empty when only the failure itself is checked.
    struct Case {
        const char* name;
        std::function<void(TDataDirScope&, TConfiger&)> setup;
        QString message; // part of what the operator is told
    };
    const Case cases[] = {
        {"server not reachable",
         [](TDataDirScope&, TConfiger& c) {
             // A loopback address on port 1 gives a server that cannot be reached.
             c.providerIdx = TConfiger::ProviderServer;
             c.mssqlServer = QStringLiteral("127.0.0.1");
             c.mssqlPort = 1;
             c.mssqlDb = QStringLiteral("nothing");
             c.mssqlUser = QStringLiteral("nobody");
         },
         QStringLiteral("连接时失败,提示如下:")},
        {"file missing",
         [](TDataDirScope& d, TConfiger& c) { UseFile(c, d.File(QStringLiteral("missing.db"))); },
         QStringLiteral("missing.db 不存在")},
        {"file of another program",
         [](TDataDirScope& d, TConfiger& c) {
             // A valid SQLite file holding only an unrelated table: it opens, but carries no
             // version information.
             const QString path = d.File(QStringLiteral("other.db"));
             TDatabase other;
             other.Create(QStringLiteral("Provider=SQLite;Data Source=%1;").arg(path));
             other.Execute(QStringLiteral("create table t (a integer)"));
             UseFile(c, path);
         },
         QStringLiteral("没有版本信息")},
        {"database of a newer program",
         [](TDataDirScope& d, TConfiger& c) {
             // A proper database whose version is raised one above kSchemaVersion, so it is newer
             // than the program accepts.
             const QString path = d.File(QStringLiteral("newer.db"));
             EnsureDatabaseFile(path);
             TDatabase newer;
             newer.Open(QStringLiteral("Provider=SQLite;Data Source=%1;").arg(path));
             newer.Execute(QStringLiteral("update dbversion set Version=%1").arg(kSchemaVersion + 1));
             UseFile(c, path);
         },
         QStringLiteral("比本程序")},
        {"default file path taken by a folder",
         [](TDataDirScope& d, TConfiger& c) {
             // A folder with the default database's file name occupies that path, so the default
             // file cannot be created. The wording of that failure is not pinned, so no message is
             // checked.
             QDir(d.dir.path()).mkpath(QFileInfo(DefaultDatabasePath()).fileName() + QStringLiteral("/x"));
             c.providerIdx = TConfiger::ProviderFile;
             c.defaultCon = true;
         },
         QString()},
    };
    // Each case gets a fresh folder and prompter, so files and messages from one case never reach
    // the next.
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        TDataDirScope data;
        TScriptedPrompter prompter;
        TPrompterScope ps(&prompter);
        SaveSettings(data.Ini(), [&](TConfiger& c) { tc.setup(data, c); });
        // missing.db is watched in every case: no path through start-up may leave an empty file
        // with that name.
        const QFileInfo missing(data.File(QStringLiteral("missing.db")));

        int shown = 0;
        // -1 marks a window that was never shown; the window must open on the provider stored in
        // cfg.ini.
        int providerShown = -1;
        TDatabase db;
        EXPECT_FALSE(ConnectAtStartup(
            db,
            [&](TDBConfigFrm& f) {
                ++shown;
                providerShown = f.Provider();
                return false;
            },
            data.Ini()));
        // Exactly one appearance: cancelling ends the loop instead of retrying.
        EXPECT_EQ(shown, 1);
        EXPECT_EQ(providerShown, TConfiger(data.Ini()).providerIdx);
        EXPECT_FALSE(db.Connected());
        ASSERT_FALSE(prompter.All.isEmpty());
        if (!tc.message.isEmpty()) {
            EXPECT_TRUE(AnyShownContains(prompter, tc.message)) << prompter.Last().toStdString();
        }
        EXPECT_FALSE(QFileInfo(missing.filePath()).exists()) << "a mistyped file name must not leave an empty database";
    }
}

// Combines DbTest's engine-specific database and prompter with a scratch folder for cfg.ini.
class StartupConnectionDb : public DbTest {
protected:
    TDataDirScope data;
};

// A start that fails, then succeeds once the operator puts in the right parameters.
TEST_P(StartupConnectionDb, ConfirmAfterFixingTheSettingsConnects)
{
    // Connection string of the real test database; its parts are copied into the window to correct
    // the saved settings.
    const QString target = TestDb().ConnectionString();
    SaveSettings(data.Ini(), [&](TConfiger& c) {
        // On PostgreSQL the saved settings name a database that does not exist, and on SQLite a
        // file that does not exist, so the first connect fails on both engines.
        if (IsPg()) {
            c.providerIdx = TConfiger::ProviderServer;
            c.mssqlServer = ConnStringValue(target, QStringLiteral("Data Source"));
            c.mssqlPort = ConnStringValue(target, QStringLiteral("Port")).toInt();
            c.mssqlDb = QStringLiteral("lzjxc_no_such_database");
            c.mssqlUser = ConnStringValue(target, QStringLiteral("User ID"));
        } else {
            UseFile(c, data.File(QStringLiteral("wrong.db")));
        }
    });

    int shown = 0;
    TDatabase db;
    const bool connected = ConnectAtStartup(
        db,
        [&](TDBConfigFrm& f) {
            ++shown;
            if (shown > 1)
                return false; // a second failure: give up instead of looping
            // Only the wrong fields are corrected. Server, port and user come from the saved
            // settings, and the saved defaultCon is false, so the file field is the one in use.
            if (IsPg()) {
                f.ProviderList->setCurrentRow(TConfiger::ProviderServer);
                f.DbNameEdit->setText(ConnStringValue(target, QStringLiteral("Initial Catalog")));
                f.PasswordEdit->setText(ConnStringValue(target, QStringLiteral("Password")));
            } else {
                f.ProviderList->setCurrentRow(TConfiger::ProviderFile);
                f.FileEdit->setText(ConnStringValue(target, QStringLiteral("Data Source")));
            }
            // The callback's answer is ClickOk's result: true lets start-up try again with the
            // confirmed settings.
            return ClickOk(f);
        },
        data.Ini());
    EXPECT_TRUE(connected) << prompter.Last().toStdString();
    EXPECT_EQ(shown, 1);
    ASSERT_TRUE(db.Connected());
    // The engine matches the test parameter, so the corrected settings reached the intended server
    // or file.
    EXPECT_EQ(db.Engine(), GetParam());
    EXPECT_EQ(db.Scalar(QStringLiteral("select count(*) from Company")).toInt(), 1);
    // The first failure is reported with either wording, depending on the engine.
    EXPECT_TRUE(AnyShownContains(prompter, QStringLiteral("连接时失败")) || AnyShownContains(prompter, QStringLiteral("不存在")));

    // The fixed settings were saved, so the next start connects at once.
    db.Close();
    TDatabase next;
    // shown stays 1, because the saved settings now connect without the window.
    EXPECT_TRUE(ConnectAtStartup(next, [&](TDBConfigFrm&) { return ++shown, false; }, data.Ini()));
    EXPECT_EQ(shown, 1);
}

INSTANTIATE_DB_TEST(StartupConnectionDb);

// ---------------------------------------------------------------- the settings window

TEST(DBConfigWindow, FieldsShowTheSettingsAndConfirmStoresThemBack)
{
    TDataDirScope data;
    TScriptedPrompter prompter;
    TPrompterScope ps(&prompter);
    // Every field on every page gets a distinct value, so a mix-up between pages would show in the
    // window or in the file.
    SaveSettings(data.Ini(), [](TConfiger& c) {
        c.providerIdx = TConfiger::ProviderDip;
        c.mssqlServer = QStringLiteral("db.example.cn");
        c.mssqlPort = 6543;
        c.mssqlDb = QStringLiteral("jxc");
        c.mssqlUser = QStringLiteral("boss");
        c.mssqlPw = QStringLiteral("秘密 pw");
        c.jetfile = QStringLiteral("/data/jxc.db");
        c.jetUser = QStringLiteral("admin");
        c.jetPw = QStringLiteral("x=y");
        c.defaultCon = false;
        c.dipUrl = QStringLiteral("http://dip.example.cn/q");
        c.dipUser = QStringLiteral("shop1");
    });

    TDBConfigFrm f(data.Ini());
    EXPECT_EQ(f.objectName(), QStringLiteral("DBConfigFrm"));
    EXPECT_EQ(f.OkButton()->text(), QStringLiteral("确定(&Y)"));
    ASSERT_EQ(f.ProviderList->count(), 3);
    EXPECT_EQ(f.ProviderList->item(0)->text(), QStringLiteral("PostgreSQL 数据库服务器"));
    EXPECT_EQ(f.ProviderList->item(1)->text(), QStringLiteral("SQLite 数据库文件 (单机版)"));
    EXPECT_EQ(f.ProviderList->item(2)->text(), QStringLiteral("DIP 连接服务 (PostgreSQL)"));
    // Provider 2 is stored, so the window opens on that row and that page; list rows and page
    // indices share numbering.
    EXPECT_EQ(f.Provider(), 2);
    EXPECT_EQ(f.Pages->currentIndex(), 2);
    EXPECT_EQ(f.ServerEdit->text(), QStringLiteral("db.example.cn"));
    EXPECT_EQ(f.PortEdit->text(), QStringLiteral("6543"));
    EXPECT_EQ(f.DbNameEdit->text(), QStringLiteral("jxc"));
    EXPECT_EQ(f.LoginEdit->text(), QStringLiteral("boss"));
    EXPECT_EQ(f.PasswordEdit->text(), QStringLiteral("秘密 pw"));
    EXPECT_EQ(f.PasswordEdit->echoMode(), QLineEdit::Password);
    EXPECT_EQ(f.FilePasswordEdit->echoMode(), QLineEdit::Password);
    EXPECT_EQ(f.FileEdit->text(), QStringLiteral("/data/jxc.db"));
    EXPECT_EQ(f.FileUserEdit->text(), QStringLiteral("admin"));
    EXPECT_EQ(f.FilePasswordEdit->text(), QStringLiteral("x=y"));
    EXPECT_FALSE(f.DefaultCheck->isChecked());
    EXPECT_EQ(f.DipUrlEdit->text(), QStringLiteral("http://dip.example.cn/q"));
    EXPECT_EQ(f.DipUserEdit->text(), QStringLiteral("shop1"));

    // Choosing a provider shows its page.
    for (int row : {0, 1, 2}) {
        f.ProviderList->setCurrentRow(row);
        EXPECT_EQ(f.Pages->currentIndex(), row);
    }

    // After switching to the server provider, fields on the other pages are edited too; the reread
    // file shows they are saved as well.
    f.ProviderList->setCurrentRow(TConfiger::ProviderServer);
    f.ServerEdit->setText(QStringLiteral("10.0.0.5"));
    f.PortEdit->setText(QStringLiteral("5433"));
    f.DbNameEdit->setText(QStringLiteral("shop"));
    f.LoginEdit->setText(QStringLiteral("clerk"));
    f.PasswordEdit->setText(QStringLiteral("新密码"));
    f.SmartCheck->setChecked(true);
    f.FileEdit->setText(QStringLiteral("/other.db"));
    f.DefaultCheck->setChecked(true);
    f.DipUrlEdit->setText(QStringLiteral("http://dip2"));
    f.DipUserEdit->setText(QStringLiteral("shop2"));
    ASSERT_TRUE(ClickOk(f)) << prompter.Last().toStdString();
    // SmartConnect is read from the window's configuration object, not from the reread ini.
    EXPECT_TRUE(f.Configer().SmartConnect);

    // Reread from disk to prove OK wrote the file, not just the window's copy.
    const TConfiger back(data.Ini());
    EXPECT_EQ(back.providerIdx, TConfiger::ProviderServer);
    EXPECT_EQ(back.mssqlServer, QStringLiteral("10.0.0.5"));
    EXPECT_EQ(back.mssqlPort, 5433);
    EXPECT_EQ(back.mssqlDb, QStringLiteral("shop"));
    EXPECT_EQ(back.mssqlUser, QStringLiteral("clerk"));
    EXPECT_EQ(back.mssqlPw, QStringLiteral("新密码"));
    EXPECT_EQ(back.jetfile, QStringLiteral("/other.db"));
    // jetUser was not edited, so it keeps the saved value.
    EXPECT_EQ(back.jetUser, QStringLiteral("admin"));
    EXPECT_TRUE(back.defaultCon);
    EXPECT_EQ(back.dipUrl, QStringLiteral("http://dip2"));
    EXPECT_EQ(back.dipUser, QStringLiteral("shop2"));
    // The connection string built from the saved settings carries the new port.
    TConfiger conn(data.Ini());
    EXPECT_EQ(ConnStringValue(conn.GetConnectionString(), QStringLiteral("Port")), QStringLiteral("5433"));
}

// A refused value keeps the window open with what was typed and leaves cfg.ini alone;
// 取消 never writes.
TEST(DBConfigWindow, RefusedValuesAndCancelLeaveTheSettingsAlone)
{
    // edit makes one value invalid, and message is a fragment expected among the prompts.
    struct Case {
        const char* name;
        std::function<void(TDBConfigFrm&)> edit;
        QString message;
    };
    const Case cases[] = {
        {"port not a number", [](TDBConfigFrm& f) { f.PortEdit->setText(QStringLiteral("54x")); }, QStringLiteral("端口")},
        {"port empty", [](TDBConfigFrm& f) { f.PortEdit->setText(QString()); }, QStringLiteral("端口")},
        {"port too large", [](TDBConfigFrm& f) { f.PortEdit->setText(QStringLiteral("70000")); }, QStringLiteral("端口")},
        {"semicolon in password",
         [](TDBConfigFrm& f) {
             // Semicolons separate the key=value parts of a connection string, as the strings
             // built in this file show, so one inside a password or file name is refused.
             f.ProviderList->setCurrentRow(TConfiger::ProviderServer);
             f.PasswordEdit->setText(QStringLiteral("a;b"));
         },
         QStringLiteral("密码不能包含分号(;)")},
        {"semicolon in file name",
         [](TDBConfigFrm& f) {
             f.ProviderList->setCurrentRow(TConfiger::ProviderFile);
             // The default connection is turned off so the file field is the one checked.
             f.DefaultCheck->setChecked(false);
             f.FileEdit->setText(QStringLiteral("/tmp/a;b.db"));
         },
         QStringLiteral("分号")},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        TDataDirScope data;
        TScriptedPrompter prompter;
        TPrompterScope ps(&prompter);
        // A recognisable saved value plus the file's exact bytes allow the check after the refused
        // OK to compare the whole file.
        SaveSettings(data.Ini(), [](TConfiger& c) { c.mssqlServer = QStringLiteral("keep"); });
        QFile file(data.Ini());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        file.close();

        TDBConfigFrm f(data.Ini());
        // A second, valid edit shows that the window keeps every typed value, not only the
        // offending one.
        f.ServerEdit->setText(QStringLiteral("typed"));
        tc.edit(f);
        // Captured after the case's edit, so each case expects its own port text back.
        const QString typedPort = f.PortEdit->text();
        EXPECT_FALSE(ClickOk(f));
        EXPECT_TRUE(f.isVisible());
        EXPECT_TRUE(AnyShownContains(prompter, tc.message)) << prompter.Last().toStdString();
        EXPECT_EQ(f.ServerEdit->text(), QStringLiteral("typed"));
        EXPECT_EQ(f.PortEdit->text(), typedPort);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Byte-for-byte comparison: a refused OK must not rewrite cfg.ini even partly.
        EXPECT_EQ(file.readAll(), before);
        file.close();

        // Cancel after a refusal closes the dialog as rejected, and the saved server name
        // survives.
        f.CancelButton()->click();
        EXPECT_EQ(f.result(), QDialog::Rejected);
        EXPECT_FALSE(f.isVisible());
        EXPECT_EQ(TConfiger(data.Ini()).mssqlServer, QStringLiteral("keep"));
    }
}

TEST(DBConfigWindow, DefaultConnectionGreysTheFileFields)
{
    TDataDirScope data;
    TDBConfigFrm f(data.Ini());
    f.ProviderList->setCurrentRow(TConfiger::ProviderFile);
    f.show();
    // Enabled fields have a white base; greyed fields have some other colour.
    const QColor white = ColorFromNumber(kColorWhite);
    // Toggling each way twice checks that the state follows the box in both directions,
    // repeatedly.
    for (bool useDefault : {false, true, false, true}) {
        SCOPED_TRACE(useDefault);
        f.DefaultCheck->setChecked(useDefault);
        for (TqdEdit* e : {f.FileEdit, f.FileUserEdit, f.FilePasswordEdit}) {
            EXPECT_EQ(e->isEnabled(), !useDefault);
            EXPECT_EQ(e->palette().color(QPalette::Base) == white, !useDefault);
        }
        EXPECT_EQ(f.BrowseButton->isEnabled(), !useDefault);
    }
    // A fresh configuration starts on the default connection, so the fields start grey.
    TDBConfigFrm fresh(data.File(QStringLiteral("none.ini")));
    EXPECT_TRUE(fresh.DefaultCheck->isChecked());
    EXPECT_FALSE(fresh.FileEdit->isEnabled());
    EXPECT_EQ(fresh.Provider(), TConfiger::ProviderFile);
    EXPECT_EQ(fresh.PortEdit->text(), QStringLiteral("5432"));
}

TEST(DBConfigWindow, Screenshots)
{
    TDataDirScope data;
    SaveSettings(data.Ini(), [](TConfiger& c) {
        c.mssqlServer = QStringLiteral("192.168.1.10");
        c.mssqlDb = QStringLiteral("qdjxc");
        c.mssqlUser = QStringLiteral("postgres");
        c.mssqlPw = QStringLiteral("secret");
        c.jetfile = QStringLiteral("D:/进销存/qdjxc32.db");
        c.dipUrl = QStringLiteral("http://dip.example.cn/dip");
        c.dipUser = QStringLiteral("门市一");
    });
    TDBConfigFrm f(data.Ini());
    const char* names[] = {"DBConfigFrm-server", "DBConfigFrm-file", "DBConfigFrm-dip"};
    for (int i = 0; i < 3; ++i) {
        // Rows select the provider pages, one picture each.
        f.ProviderList->setCurrentRow(i);
        EXPECT_TRUE(QFileInfo::exists(SaveShot(&f, QString::fromLatin1(names[i]))));
    }
}

// ---------------------------------------------------------------- splash

TEST(Splash, ShowsThePictureAndTheHint)
{
    // The picture is drawn on its own at a fixed 480 by 300.
    const QPixmap pm = TSplashFrm::DrawPicture();
    EXPECT_EQ(pm.size(), QSize(480, 300));

    TSplashFrm splash;
    EXPECT_TRUE(splash.windowFlags() & Qt::FramelessWindowHint);
    splash.ShowCentred();
    // Grabbed before and after setting the hint. The images must differ, but their top 250 rows
    // must match, so only the 50-pixel bottom strip may change.
    const QImage before = splash.grab().toImage();
    splash.SetHint(QStringLiteral("正在连接数据库..."));
    EXPECT_EQ(splash.Hint(), QStringLiteral("正在连接数据库..."));
    const QImage after = splash.grab().toImage();
    EXPECT_NE(before, after);
    // The hint is drawn in the bottom strip only.
    EXPECT_EQ(before.copy(0, 0, 480, 250), after.copy(0, 0, 480, 250));
    EXPECT_TRUE(QFileInfo::exists(SaveShot(&splash, QStringLiteral("SplashFrm"))));
}

// ---------------------------------------------------------------- options

class OptionsWindowTest : public DbTest {
protected:
    // Three warehouses with ids 1 to 3; later tests choose id 3 and use id 9 as one that does not
    // exist.
    void AddHouses()
    {
        Db().Execute(QStringLiteral("insert into warehouse (Id, Name) values (1, '总仓')"));
        Db().Execute(QStringLiteral("insert into warehouse (Id, Name) values (2, '门市部')"));
        Db().Execute(QStringLiteral("insert into warehouse (Id, Name) values (3, '东区仓库')"));
    }
    // Number of stored settings; zero means nothing was saved.
    int KeyRows() { return Db().Scalar(QStringLiteral("select count(*) from keyvalue")).toInt(); }
    QString StoredList(int key)
    {
        // Reads the stored list text for one pick-list key.
        return Db().Scalar(QStringLiteral("select [List] from options where [Key]=:K"), {{QStringLiteral("K"), key}}).toString();
    }
};

TEST_P(OptionsWindowTest, OpensWithTheDefaultsOnANewDatabase)
{
    AddHouses();
    TOptionsFrm f;
    EXPECT_EQ(f.objectName(), QStringLiteral("OptionsFrm"));
    EXPECT_EQ(f.windowTitle(), QStringLiteral("选项"));
    ASSERT_EQ(f.Tabs->count(), 3);
    EXPECT_EQ(f.Tabs->tabText(0), QStringLiteral("常见选项"));
    // On a new database, quantities default to 0 decimals and prices to 2, with at most 6 quantity
    // decimals.
    EXPECT_EQ(f.QtyDecimalsSpin->value(), 0);
    EXPECT_EQ(f.PriceDecimalsSpin->value(), 2);
    EXPECT_EQ(f.QtyDecimalsSpin->maximum(), 6);
    const QString defaults[] = {QStringLiteral("品名"), QStringLiteral("规格"), QStringLiteral("品牌"), QStringLiteral("封装")};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(f.LabelEdits[i]->text(), defaults[i]);
    EXPECT_EQ(f.MinusStockGroup->checkedId(), 0);
    EXPECT_TRUE(f.AllowRepeatCheck->isChecked());
    EXPECT_EQ(f.BuyHouseCombo->count(), 3);
    EXPECT_EQ(f.BuyHouseCombo->itemText(1), QStringLiteral("门市部"));
    // -1 means no warehouse is preselected when none was stored.
    EXPECT_EQ(f.BuyHouseCombo->currentIndex(), -1);
    EXPECT_EQ(f.SaleHouseCombo->currentIndex(), -1);
    EXPECT_EQ(f.BuyPriceGroup->checkedId(), 0);
    EXPECT_EQ(f.SalePriceGroup->checkedId(), 0);
    ASSERT_EQ(f.PickListList->count(), 6);
    EXPECT_EQ(f.PickListList->item(0)->text(), QStringLiteral("常用计量单位"));
    EXPECT_EQ(f.PickListList->item(1)->text(), QStringLiteral("特殊字符"));
    EXPECT_EQ(f.PickListList->item(5)->text(), QStringLiteral("封装"));

    // The six pick lists exist from now on, keyed 0..5 on an empty table.
    EXPECT_EQ(Db().Scalar(QStringLiteral("select count(*) from options")).toInt(), 6);
    EXPECT_EQ(Db().Scalar(QStringLiteral("select max([Key]) from options")).toInt(), 5);
    // Opening stores no setting.
    EXPECT_EQ(KeyRows(), 0);
}

TEST_P(OptionsWindowTest, ConfirmStoresEveryPageInItsKey)
{
    AddHouses();
    TOptionsFrm f;
    f.QtyDecimalsSpin->setValue(3);
    f.PriceDecimalsSpin->setValue(4);
    f.LabelEdits[0]->setText(QStringLiteral("货名"));
    // The surrounding spaces are expected to be trimmed on store.
    f.LabelEdits[1]->setText(QStringLiteral(" 型号 "));
    f.LabelEdits[3]->setText(QStringLiteral("包装"));
    // Radio buttons are addressed by group id, and that id is the stored mode value.
    f.MinusStockGroup->button(2)->setChecked(true);
    f.BuyTaxEdit->setText(QStringLiteral("13"));
    f.SaleTaxEdit->setText(QStringLiteral("17"));
    f.AllowRepeatCheck->setChecked(false);
    // findData(3) picks the warehouse by id, not by position.
    f.BuyHouseCombo->setCurrentIndex(f.BuyHouseCombo->findData(3));
    f.BuyPriceGroup->button(2)->setChecked(true);
    f.SalePriceGroup->button(1)->setChecked(true);
    // The pick list names follow the renamed labels.
    EXPECT_EQ(f.PickListList->item(2)->text(), QStringLiteral("货名"));

    // Selecting list 0, typing, then moving to list 2 exercises the hand-off between the memo and
    // the local set.
    f.SelectPickList(0);
    f.PickListMemo->setPlainText(QStringLiteral("个\n箱\n打"));
    f.SelectPickList(2);
    // Switching keeps the text in the local row only.
    EXPECT_EQ(StoredList(0), QString());
    EXPECT_EQ(f.PickLists->GetList(0), QStringLiteral("个\n箱\n打"));
    f.PickListMemo->setPlainText(QStringLiteral("电阻\n电容")); // still shown when confirming

    // Set to true first, so the false stored afterwards must also be pushed into the global
    // options.
    GlobalOptions().AllowRepeatWare = true;
    f.show();
    f.OkButton()->click();
    EXPECT_EQ(f.result(), QDialog::Accepted) << prompter.Last().toStdString();

    // The -1 defaults make a missing key fail the comparison.
    EXPECT_EQ(GetInt(Keys::QtyDecimals, -1), 3);
    EXPECT_EQ(GetInt(Keys::PriceDecimals, -1), 4);
    EXPECT_EQ(GlobalOptions().QtyDecimals, 3);
    EXPECT_EQ(GlobalOptions().PriceDecimals, 4);
    EXPECT_EQ(GetText(Keys::WareNameLabel), QStringLiteral("货名"));
    EXPECT_EQ(GetText(Keys::WarePartNoLabel), QStringLiteral("型号"));
    EXPECT_EQ(GetText(Keys::WareBrandLabel), QStringLiteral("品牌"));
    EXPECT_EQ(GetText(Keys::WarePackageLabel), QStringLiteral("包装"));
    EXPECT_EQ(GetInt(Keys::MinusStockMode, -1), 2);
    EXPECT_EQ(GetInt(Keys::BuyTaxRate, -1), 13);
    EXPECT_EQ(GetInt(Keys::SaleTaxRate, -1), 17);
    EXPECT_EQ(GetInt(Keys::BuyPriceMode, -1), 2);
    EXPECT_EQ(GetInt(Keys::SalePriceMode, -1), 1);
    EXPECT_FALSE(GetBool(Keys::AllowRepeatWare, true));
    EXPECT_FALSE(GlobalOptions().AllowRepeatWare);
    EXPECT_EQ(GetVint(Keys::BuyHouse, -1), 3);
    // No sale warehouse chosen: the key is not written.
    EXPECT_EQ(Db().Scalar(QStringLiteral("select count(*) from keyvalue where KeyId=22")).toInt(), 0);
    EXPECT_EQ(StoredList(0), QStringLiteral("个\n箱\n打"));
    EXPECT_EQ(StoredList(2), QStringLiteral("电阻\n电容"));
    TPickListSet lists;
    // A separate TPickListSet returns the stored text too.
    EXPECT_EQ(lists.GetList(2), QStringLiteral("电阻\n电容"));

    // Opened again, the window shows what was stored.
    TOptionsFrm again;
    EXPECT_EQ(again.QtyDecimalsSpin->value(), 3);
    EXPECT_EQ(again.LabelEdits[1]->text(), QStringLiteral("型号"));
    EXPECT_EQ(again.MinusStockGroup->checkedId(), 2);
    EXPECT_EQ(again.BuyTaxEdit->text(), QStringLiteral("13"));
    EXPECT_FALSE(again.AllowRepeatCheck->isChecked());
    EXPECT_EQ(again.BuyHouseCombo->currentData().toInt(), 3);
    EXPECT_EQ(again.SaleHouseCombo->currentIndex(), -1);
    EXPECT_EQ(again.BuyPriceGroup->checkedId(), 2);
    EXPECT_EQ(again.SalePriceGroup->checkedId(), 1);
    // On opening, the memo shows list 0.
    EXPECT_EQ(again.PickListMemo->toPlainText(), QStringLiteral("个\n箱\n打"));
}

TEST_P(OptionsWindowTest, CancelAndRefusedEntriesStoreNothing)
{
    AddHouses();
    {
        TOptionsFrm f;
        f.QtyDecimalsSpin->setValue(5);
        f.LabelEdits[2]->setText(QStringLiteral("厂家"));
        f.SaleHouseCombo->setCurrentIndex(0);
        f.PickListMemo->setPlainText(QStringLiteral("件"));
        // Switching lists after typing moves the text into the local set only, and cancel must
        // discard it.
        f.SelectPickList(1);
        f.show();
        f.CancelButton()->click();
        EXPECT_EQ(f.result(), QDialog::Rejected);
    }
    EXPECT_EQ(KeyRows(), 0);
    EXPECT_EQ(StoredList(0), QString());

    // A tax rate that is no number: the message names it and nothing is written.
    TOptionsFrm f;
    f.QtyDecimalsSpin->setValue(5);
    f.PickListMemo->setPlainText(QStringLiteral("件"));
    // 1x is not a number. The window was moved to tab 2, so the later check shows it jumps back to
    // tab 0, where the faulty field is.
    f.SaleTaxEdit->setText(QStringLiteral("1x"));
    f.Tabs->setCurrentIndex(2);
    f.show();
    f.OkButton()->click();
    EXPECT_NE(f.result(), QDialog::Accepted);
    EXPECT_TRUE(f.isVisible());
    // The message names the sale form whose tax field was refused.
    EXPECT_TRUE(prompter.Last().contains(QStringLiteral("销货单"))) << prompter.Last().toStdString();
    EXPECT_EQ(f.Tabs->currentIndex(), 0);
    EXPECT_EQ(KeyRows(), 0);
    EXPECT_EQ(StoredList(0), QString());
}

TEST_P(OptionsWindowTest, OpeningAddsTheMissingPickListsAfterTheLastKey)
{
    // Keys 0 and 7 exist already. The window adds four lists numbered after the highest key, 8 to
    // 11, which gives six rows with a maximum key of 11.
    Db().Execute(QStringLiteral("insert into options ([Key], [Label], [List]) values (0, ' ', '个')"));
    Db().Execute(QStringLiteral("insert into options ([Key], [Label], [List]) values (7, ' ', '★')"));
    // A key the window does not know keeps its place and value; the new rows follow it.
    TOptionsFrm f;
    EXPECT_EQ(Db().Scalar(QStringLiteral("select count(*) from options")).toInt(), 6);
    EXPECT_EQ(Db().Scalar(QStringLiteral("select max([Key]) from options")).toInt(), 11);
    EXPECT_EQ(f.PickListMemo->toPlainText(), QStringLiteral("个"));
    // Pick list 1 is the second row in key order, here key 7, not key 1.
    f.SelectPickList(1);
    EXPECT_EQ(f.PickListMemo->toPlainText(), QStringLiteral("★"));
}

TEST_P(OptionsWindowTest, WarehouseKeyOfARemovedWarehouseSelectsNothing)
{
    AddHouses();
    // 9 matches no warehouse, while 2 matches one.
    SetVint(Keys::BuyHouse, 9);
    SetVint(Keys::SaleHouse, 2);
    TOptionsFrm f;
    EXPECT_EQ(f.BuyHouseCombo->currentIndex(), -1);
    EXPECT_EQ(f.SaleHouseCombo->currentText(), QStringLiteral("门市部"));
    // StoreValues is called directly: the unmatched id 9 must survive a store unchanged rather
    // than be cleared.
    ASSERT_TRUE(f.StoreValues());
    EXPECT_EQ(GetVint(Keys::BuyHouse, -1), 9);
    EXPECT_EQ(GetVint(Keys::SaleHouse, -1), 2);
}

INSTANTIATE_DB_TEST(OptionsWindowTest);

// ---------------------------------------------------------------- company

class CompanyWindowTest : public DbTest {
protected:
    QString Stored(const QString& column)
    {
        // Reads one column of company row 1 as text.
        return Db().Scalar(QStringLiteral("select %1 from Company where Id=1").arg(column)).toString();
    }
    // Fills every field, including a two-line profile, so a dropped column or a lost newline would
    // show.
    void Fill(TCompanyFrm& f)
    {
        f.NameEdit->setText(QStringLiteral("岚舟商贸有限公司"));
        f.ManagerEdit->setText(QStringLiteral("王经理"));
        f.TelEdit->setText(QStringLiteral("0571-88886666"));
        f.FaxEdit->setText(QStringLiteral("0571-88886667"));
        f.AddressEdit->setText(QStringLiteral("杭州市西湖区文三路 1 号"));
        f.ZipEdit->setText(QStringLiteral("310012"));
        f.ProfileMemo->setPlainText(QStringLiteral("电子元器件批发。\n第二行"));
    }
};

TEST_P(CompanyWindowTest, ConfirmStoresTheRecord)
{
    // A name stored before opening proves that the window loads the record.
    Db().Execute(QStringLiteral("update Company set CompanyName='旧名称' where Id=1"));
    TCompanyFrm f(false);
    EXPECT_EQ(f.objectName(), QStringLiteral("CompanyFrm"));
    EXPECT_EQ(f.windowTitle(), QStringLiteral("公司信息"));
    EXPECT_EQ(f.NameEdit->text(), QStringLiteral("旧名称"));
    Fill(f);
    f.show();
    f.OkButton()->click();
    EXPECT_EQ(f.result(), QDialog::Accepted) << prompter.Last().toStdString();
    EXPECT_EQ(Stored(QStringLiteral("CompanyName")), QStringLiteral("岚舟商贸有限公司"));
    EXPECT_EQ(Stored(QStringLiteral("Manager")), QStringLiteral("王经理"));
    EXPECT_EQ(Stored(QStringLiteral("Tel")), QStringLiteral("0571-88886666"));
    EXPECT_EQ(Stored(QStringLiteral("Fax")), QStringLiteral("0571-88886667"));
    EXPECT_EQ(Stored(QStringLiteral("Address")), QStringLiteral("杭州市西湖区文三路 1 号"));
    EXPECT_EQ(Stored(QStringLiteral("Zip")), QStringLiteral("310012"));
    EXPECT_EQ(Stored(QStringLiteral("Profile")), QStringLiteral("电子元器件批发。\n第二行"));
    EXPECT_EQ(Company().CompanyName, QStringLiteral("岚舟商贸有限公司"));
}

TEST_P(CompanyWindowTest, CancelChangesNothing)
{
    // Loaded first, so Company() holds the stored empty name before the window opens.
    LoadCompany();
    TCompanyFrm f(false);
    Fill(f);
    f.show();
    f.CancelButton()->click();
    EXPECT_EQ(Stored(QStringLiteral("CompanyName")), QString());
    EXPECT_EQ(Company().CompanyName, QString());
}

// A failed store keeps the window open with the typed values and Company() as stored.
TEST_P(CompanyWindowTest, FailedStoreKeepsTheWindowOpen)
{
    // sql breaks the database after the window has loaded. storedName is what Company() must still
    // hold afterwards.
    struct Case {
        const char* name;
        QStringList sql;
        QString storedName; // what Company() holds afterwards
    };
    // The PostgreSQL trigger needs a separate function that raises, while the SQLite trigger
    // aborts inside its own body.
    const QString lockFn = QStringLiteral(
        "create function company_locked() returns trigger as $$ begin raise exception '公司信息已锁定'; end $$ language plpgsql");
    // The dropped table comes last: nothing after it needs the table.
    const Case cases[] = {
        {"update refused",
         IsPg() ? QStringList{lockFn, QStringLiteral("create trigger company_lock before update on Company for each row execute "
                                                     "function company_locked()")}
                : QStringList{QStringLiteral("create trigger company_lock before update on Company begin "
                                             "select raise(abort, '公司信息已锁定'); end")},
         QStringLiteral("旧名称")},
        {"table dropped", {QStringLiteral("drop table Company")}, QStringLiteral("旧名称")},
    };
    // Set once before the loop; both cases expect Company() to keep this name.
    Db().Execute(QStringLiteral("update Company set CompanyName='旧名称' where Id=1"));
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        // Emptying the record makes All.last() belong to this case.
        prompter.ClearShown();
        // Built before the breaking SQL runs, so the window loads normally and only the store
        // fails.
        TCompanyFrm f(false);
        for (const QString& sql : tc.sql)
            Db().Execute(sql);
        Fill(f);
        f.show();
        f.OkButton()->click();
        EXPECT_NE(f.result(), QDialog::Accepted);
        EXPECT_TRUE(f.isVisible());
        ASSERT_FALSE(prompter.All.isEmpty());
        EXPECT_EQ(prompter.All.last().Kind, QStringLiteral("error"));
        EXPECT_EQ(f.NameEdit->text(), QStringLiteral("岚舟商贸有限公司"));
        EXPECT_EQ(f.ProfileMemo->toPlainText(), QStringLiteral("电子元器件批发。\n第二行"));
        EXPECT_EQ(Company().CompanyName, tc.storedName);
        // Cancel closes this window before the next case breaks the database further.
        f.CancelButton()->click();
    }
}

TEST_P(CompanyWindowTest, ReadOnlyCannotConfirm)
{
    TCompanyFrm f(true);
    EXPECT_FALSE(f.OkButton()->isEnabled());
    EXPECT_TRUE(f.NameEdit->isReadOnly());
    EXPECT_TRUE(f.ProfileMemo->isReadOnly());
    // A direct Store() call is refused too, not just the disabled button.
    EXPECT_FALSE(f.Store());
    EXPECT_EQ(Stored(QStringLiteral("CompanyName")), QString());
}

INSTANTIATE_DB_TEST(CompanyWindowTest);

// ---------------------------------------------------------------- welcome and tips

class WelcomeTipsTest : public DbTest {};

TEST_P(WelcomeTipsTest, WelcomeCheckBoxStoresTheNegation)
{
    // ShowWelcome is stored true, so the box starts unchecked: the box is the negation of the key.
    SetValue(Keys::ShowWelcome, true);
    TWelcomeFrm f;
    EXPECT_EQ(f.objectName(), QStringLiteral("WelcomeFrm"));
    EXPECT_EQ(f.windowTitle(), QStringLiteral("首次使用"));
    EXPECT_FALSE(f.SeenCheck->isChecked());
    EXPECT_EQ(f.SeenCheck->text(), QStringLiteral("我已经看过了，以后请不要再显示此页面"));
    // Each toggle writes the key at once, without any OK.
    f.SeenCheck->setChecked(true);
    EXPECT_FALSE(GetBool(Keys::ShowWelcome, true));
    f.SeenCheck->setChecked(false);
    EXPECT_TRUE(GetBool(Keys::ShowWelcome, false));
    f.SeenCheck->setChecked(true);

    // Opened again (from the menu), the box shows that the page is not wanted.
    TWelcomeFrm again;
    EXPECT_TRUE(again.SeenCheck->isChecked());
    // PageHtml is static; its text is checked for a few expected words.
    const QString html = TWelcomeFrm::PageHtml();
    for (const char* word : {"资料", "盘点单", "库存", "其他收入", "日常"})
        EXPECT_TRUE(html.contains(QString::fromUtf8(word))) << word;
}

TEST_P(WelcomeTipsTest, TipsShowOneOfTheEightAtRandom)
{
    const QStringList& tips = TTipsFrm::Tips();
    ASSERT_EQ(tips.size(), 8);
    EXPECT_EQ(tips.first(), QStringLiteral("在所有录入和编辑界面中,敲回车可将焦点移到下一个框内"));
    EXPECT_EQ(tips.last(), QStringLiteral("所有表格内的数据都可以导出到Excel、网页等格式文件"));

    TTipsFrm f;
    EXPECT_EQ(f.objectName(), QStringLiteral("TipsFrm"));
    EXPECT_EQ(f.windowTitle(), QStringLiteral("每日一贴"));
    // Tips seen so far; reaching all eight shows the draw is not stuck on a subset.
    QSet<QString> seen;
    auto check = [&] {
        EXPECT_TRUE(tips.contains(f.CurrentTip())) << f.CurrentTip().toStdString();
        // The label puts two newlines before the tip.
        EXPECT_EQ(f.TipLabel->text(), QStringLiteral("\n\n") + f.CurrentTip());
        seen.insert(f.CurrentTip());
    };
    check();
    // Both buttons draw another tip; over many draws every tip turns up.
    for (int i = 0; i < 200; ++i) {
        (i % 2 ? f.PrevButton : f.NextButton)->click();
        // With 200 draws over eight tips, a tip that never appears is very unlikely unless the
        // draw skips it.
        check();
    }
    EXPECT_EQ(seen.size(), 8);

    f.show();
    f.CloseButton()->click();
    EXPECT_FALSE(f.isVisible());
}

TEST_P(WelcomeTipsTest, TipsCheckBoxFollowsKeyOne)
{
    {
        // Destroyed at the end of the block, so the setting must already be stored when the box is
        // toggled.
        TTipsFrm f;
        EXPECT_FALSE(f.ShowAtStartCheck->isChecked());
        f.ShowAtStartCheck->setChecked(true);
    }
    TKeyValue2 kv;
    EXPECT_TRUE(kv.GetBool(Keys::ShowTips));
    // Checked both through TKeyValue2 and through the raw keyvalue row with KeyId 1.
    EXPECT_TRUE(Db().Scalar(QStringLiteral("select Vbool from keyvalue where KeyId=1")).toBool());
    TTipsFrm f;
    EXPECT_TRUE(f.ShowAtStartCheck->isChecked());
    // Unchecking also writes at once, and a fresh TKeyValue2 reads false.
    f.ShowAtStartCheck->setChecked(false);
    TKeyValue2 kv2;
    EXPECT_FALSE(kv2.GetBool(Keys::ShowTips));
}

INSTANTIATE_DB_TEST(WelcomeTipsTest);

// ---------------------------------------------------------------- pictures

// The windows that need a database, pictured once on a file database.
class SettingsWindowShots : public ::testing::Test {
protected:
    // Members initialise in declaration order, so the prompter exists before its scope, and the
    // SQLite test database exists before the scope that takes its Db().
    TScriptedPrompter prompter;
    TPrompterScope ps{&prompter};
    TTestDatabase testDb{TDbEngine::SQLite};
    TDatabaseScope scope{&testDb.Db()};
};

TEST_F(SettingsWindowShots, OptionsCompanyWelcomeTips)
{
    TDatabase& db = testDb.Db();
    db.Execute(QStringLiteral("insert into warehouse (Id, Name) values (1, '总仓')"));
    db.Execute(QStringLiteral("insert into warehouse (Id, Name) values (2, '门市部')"));
    // Both warehouse keys point at existing warehouses, so the combo boxes show names in the
    // pictures.
    SetVint(Keys::BuyHouse, 1);
    SetVint(Keys::SaleHouse, 2);
    TPickListSet lists;
    lists.SetList(0, QStringLiteral("个\n只\n箱\n包\n套\n米\n千克"), true);
    {
        TOptionsFrm f;
        f.BuyTaxEdit->setText(QStringLiteral("17"));
        // One picture per tab, selected by index.
        const char* names[] = {"OptionsFrm-common", "OptionsFrm-prices", "OptionsFrm-lists"};
        for (int i = 0; i < 3; ++i) {
            f.Tabs->setCurrentIndex(i);
            EXPECT_TRUE(QFileInfo::exists(SaveShot(&f, QString::fromLatin1(names[i]))));
        }
    }
    {
        db.Execute(QStringLiteral("update Company set CompanyName='岚舟商贸有限公司', Manager='王经理', Tel='0571-88886666', "
                                  "Address='杭州市西湖区文三路 1 号', Zip='310012', Profile='电子元器件批发。' where Id=1"));
        TCompanyFrm f(false);
        EXPECT_TRUE(QFileInfo::exists(SaveShot(&f, QStringLiteral("CompanyFrm"))));
        // The read-only variant is pictured alongside the editable one.
        TCompanyFrm ro(true);
        EXPECT_TRUE(QFileInfo::exists(SaveShot(&ro, QStringLiteral("CompanyFrm-readonly"))));
    }
    {
        // ShowWelcome true leaves the box unchecked in the picture.
        SetValue(Keys::ShowWelcome, true);
        TWelcomeFrm f;
        EXPECT_TRUE(QFileInfo::exists(SaveShot(&f, QStringLiteral("WelcomeFrm"))));
    }
    {
        TTipsFrm f;
        EXPECT_TRUE(QFileInfo::exists(SaveShot(&f, QStringLiteral("TipsFrm"))));
    }
}
