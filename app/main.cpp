// The desktop program. Until the application shell lands it connects to the configured
// database (creating the default database file on first start) and says so.
#include "core/QtPrompter.h"
#include "data/Configer.h"
#include "data/DataDir.h"
#include "data/Database.h"
#include "data/Errors.h"
#include "data/Schema.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QLabel>
#include <QMainWindow>
#include <QVBoxLayout>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("lzjxc"));
    QApplication::setApplicationDisplayName(AppTitle());

    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption dataDir(QStringLiteral("data-dir"), QStringLiteral("cfg.ini 和默认数据库所在的目录"), QStringLiteral("DIR"));
    parser.addOption(dataDir);
    parser.process(app);
    if (parser.isSet(dataDir))
        SetDataDirectoryOverride(parser.value(dataDir));

    TQtPrompter prompter;
    TPrompterScope prompterScope(&prompter);
    TDatabase db;
    TDatabaseScope dbScope(&db);
    QString where;
    try {
        TConfiger cfg;
        if (cfg.providerIdx == TConfiger::ProviderFile && cfg.defaultCon)
            EnsureDatabaseFile(DefaultDatabasePath());
        if (!db.Connect(cfg.GetConnectionString()))
            return 1;
        CheckDatabaseVersion(db);
        where = db.IsSqlServer() ? QStringLiteral("PostgreSQL 数据库 %1 (%2)").arg(db.ConnProperty(QStringLiteral("Initial Catalog")),
                                                                                   db.ConnProperty(QStringLiteral("Data Source")))
                                 : QStringLiteral("数据库文件 %1").arg(db.ConnProperty(QStringLiteral("Data Source")));
    } catch (const EqdError& e) {
        prompter.Error(e.Message());
        return 1;
    }

    QMainWindow win;
    win.setWindowTitle(AppTitle());
    auto* central = new QWidget(&win);
    auto* layout = new QVBoxLayout(central);
    auto* title = new QLabel(AppTitle(), central);
    QFont f = title->font();
    f.setPointSize(f.pointSize() + 6);
    f.setBold(true);
    title->setFont(f);
    layout->addWidget(title);
    layout->addWidget(new QLabel(QStringLiteral("已连接到%1").arg(where), central));
    layout->addStretch();
    win.setCentralWidget(central);
    win.resize(640, 360);
    win.show();
    return app.exec();
}
