#include "Startup.h"

#include "DBConfigFrm.h"
#include "ErrorDisplay.h"
#include "LoginFrm.h"
#include "MainFrm.h"
#include "Mall.h"
#include "QtPrompter.h"
#include "Splash.h"
#include "core/AppInfo.h"
#include "core/Company.h"
#include "data/DataDir.h"
#include "data/Database.h"
#include "inventory/StockWindows.h"

#include "data/Errors.h"
#include "data/Prompter.h"

#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <memory>

QStringList TakeProgramOptions(const QStringList& arguments)
{
    QStringList rest;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (a == u"--data-dir" && i + 1 < arguments.size()) {
            SetDataDirectoryOverride(arguments[++i]);
        } else if (a.startsWith(QStringLiteral("--data-dir="))) {
            SetDataDirectoryOverride(a.mid(11));
        } else {
            rest << a;
        }
    }
    return rest;
}

namespace {
// Run where nothing can be written (a read-only folder or medium), the program still starts
// on what it can read; it says once what will not be kept.
void SayWhatWillNotBeKept(TDatabase& db)
{
    QStringList lost;
    QString folder;
    try {
        folder = DataDirectory();
        if (!DataDirectoryWritable())
            lost << QStringLiteral("数据目录 %1 不能写入: 登录名和数据库设置(cfg.ini)不会保存").arg(QDir::toNativeSeparators(folder));
    } catch (const EqdError&) {
        return;
    }
    if (!db.IsSqlServer()) {
        const QFileInfo file(db.ConnProperty(QStringLiteral("Data Source")));
        if (file.exists() && !file.isWritable())
            lost << QStringLiteral("数据库文件 %1 只读: 可以查看和打印, 保存单据和修改资料都会失败").arg(QDir::toNativeSeparators(file.absoluteFilePath()));
    }
    if (lost.isEmpty())
        return;
    Prompter().Warning(QStringLiteral("\r\n程序照常启动, 但是有些内容不能保存:\r\n  %1\t").arg(lost.join(QStringLiteral("\r\n  "))));
}
} // namespace
QTranslator* InstallQtTranslations()
{
    // Qt's own texts (the standard buttons of message boxes and file dialogs, "OK", "Cancel",
    // "Yes", "No") in Chinese beside ours. Missing files leave them in English; nothing breaks.
    auto* app = QCoreApplication::instance();
    if (!app)
        return nullptr;
    auto* translator = new QTranslator(app);
    if (!translator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return nullptr;
    }
    QCoreApplication::installTranslator(translator);
    return translator;
}

int RunApplication(TqdApplication& app, const QStringList& arguments)
{
    InstallQtTranslations();
    TQtPrompter prompter;
    TPrompterScope prompterScope(&prompter);

    // 1-3: identity and the façade.
    QApplication::setApplicationName(QStringLiteral("lzjxc"));
    QApplication::processEvents();
    Tmall mall(&app);
    SetMall(&mall);
    InstallStockWindows();

    // 4-5: splash and connection.
    auto splash = std::make_unique<TSplashFrm>();
    splash->ShowCentred();
    splash->SetHint(QStringLiteral("正在连接数据库,请稍候..."));
    TDatabase db;
    TDatabaseScope dbScope(&db);
    if (!ConnectAtStartup(db))
        return 0;
    SayWhatWillNotBeKept(db);

    // 6: shared objects.
    splash->SetHint(QStringLiteral("正在创建公共对象,请稍候..."));
    bool loaded = false;
    RunGuarded([&] {
        LoadCompany();
        LoadGlobalOptions();
        loaded = true;
    });
    if (!loaded)
        return 1;

    // 7: the main window.
    splash->SetHint(QStringLiteral("正在创建主程序,请稍候..."));
    auto main = std::make_unique<TMainFrm>();
    main->OwnsApplication = true;
    splash.reset();

    // 8: login; giving up ends the program.
    bool loggedIn = false;
    RunGuarded([&] { loggedIn = Login(true, arguments); });
    if (!loggedIn)
        return arguments.size() == 4 ? 1 : 0; // a failed command-line login is a failure; giving up is not

    // 9: show, first-show steps, message loop.
    RunGuarded([&] {
        main->LoadLayout();
        main->show();
        main->FirstShow();
    });
    const int code = app.exec();
    SetMall(nullptr);
    return code;
}
