// Every window has its help page: the windows the menus and the façade open are opened for real
// and asked for help with F1; every window name in the window sources must have its page; the
// pages link only to pages that exist and the contents reach all of them.
#include "DbTest.h"
#include "Shots.h"
#include "SourceDir.h"

#include "core/Forms.h"
#include "core/HelpViewer.h"
#include "core/MainFrm.h"
#include "core/Mall.h"
#include "core/Operator.h"
#include "core/ProblemReport.h"

#include <QApplication>
#include <QDirIterator>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QTimer>

namespace {
QString HelpDir() { return SourceDir() + QStringLiteral("/app/files/help"); }

bool PageExists(const QString& topic) { return !topic.isEmpty() && QFileInfo::exists(HelpDir() + u'/' + topic + QStringLiteral(".htm")); }

THelpViewerFrm* Viewer()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* v = qobject_cast<THelpViewerFrm*>(w))
            return v;
    return nullptr;
}

// Qt's own dialogs (messages, file and print choosers) carry no page of ours.
bool IsQtStandardDialog(const QWidget* w)
{
    for (const char* cls : {"QMessageBox", "QFileDialog", "QInputDialog", "QProgressDialog", "QPrintDialog", "QPageSetupDialog",
                            "QColorDialog", "QFontDialog"})
        if (w->inherits(cls))
            return true;
    return false;
}

// What one window answered to F1.
struct THelpAnswer {
    QString Window; // class and object name, for the failure message
    QString Topic;  // the topic named after the window
    QString Shown;  // the topic the help viewer showed after F1 ("" when none)
};

THelpAnswer AskForHelp(QWidget* w)
{
    THelpAnswer a;
    a.Window = QStringLiteral("%1 (%2)").arg(QString::fromLatin1(w->metaObject()->className()), w->objectName());
    a.Topic = HelpTopicOf(w);
    if (THelpViewerFrm* v = Viewer())
        v->ShowTopic(QStringLiteral("index"));
    QKeyEvent press(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    if (THelpViewerFrm* v = Viewer())
        a.Shown = v->CurrentTopic();
    return a;
}

QList<QAction*> MenuItems(QMenu* menu)
{
    QList<QAction*> out;
    for (QAction* a : menu->actions()) {
        if (a->isSeparator())
            continue;
        if (a->menu())
            out += MenuItems(a->menu());
        else
            out << a;
    }
    return out;
}
} // namespace

class HelpPagesTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        qputenv("LZJXC_FILES_DIR", (SourceDir() + QStringLiteral("/app/files")).toUtf8());
        qputenv("LZJXC_HELP_DIR", HelpDir().toUtf8());
        prompter.DefaultAnswer = false;
        ASSERT_TRUE(LoadOperator(CurrentOperator(), QStringLiteral("sa")));
    }
    void TearDown() override
    {
        if (THelpViewerFrm* v = Viewer())
            delete v;
        qunsetenv("LZJXC_HELP_DIR");
        qunsetenv("LZJXC_FILES_DIR");
        DbTest::TearDown();
    }

    // Runs open() and answers for every window it opens: modal ones while they are up (then
    // they are closed), modeless ones after it returns (then they are deleted).
    void Walk(const QString& what, const std::function<void()>& open)
    {
        QSet<QWidget*> before;
        for (QWidget* w : QApplication::topLevelWidgets())
            before.insert(w);
        QTimer catcher;
        catcher.setInterval(20);
        QObject::connect(&catcher, &QTimer::timeout, [&] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w)
                return;
            if (!IsQtStandardDialog(w))
                Record(what, AskForHelp(w));
            w->close();
        });
        catcher.start();
        open();
        catcher.stop();
        QApplication::processEvents();
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (before.contains(w) || !w->isVisible() || qobject_cast<THelpViewerFrm*>(w) || qobject_cast<QMenu*>(w))
                continue;
            if (!IsQtStandardDialog(w))
                Record(what, AskForHelp(w));
        }
        QList<QPointer<QWidget>> opened;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (!before.contains(w) && !qobject_cast<THelpViewerFrm*>(w) && !qobject_cast<QMenu*>(w) && w->isVisible())
                opened << w;
        // Deleted, not closed: closing a new bill would ask whether to save it.
        for (const QPointer<QWidget>& w : opened)
            delete w.data();
        QApplication::processEvents();
    }

    void Record(const QString& what, const THelpAnswer& a)
    {
        Answers << a;
        if (!PageExists(a.Topic))
            Missing << QStringLiteral("%1 -> %2: no page %3.htm").arg(what, a.Window, a.Topic);
        else if (a.Shown != a.Topic)
            Missing << QStringLiteral("%1 -> %2: F1 showed \"%3\" instead of \"%4\"").arg(what, a.Window, a.Shown, a.Topic);
    }

    QList<THelpAnswer> Answers;
    QStringList Missing;
};

TEST_P(HelpPagesTest, EveryWindowTheMenusAndTheFacadeOpenAnswersF1WithItsPage)
{
    TMainFrm main;
    main.LoadLayout();
    Record(QStringLiteral("main window"), AskForHelp(&main));

    // Items that end the program or hand over to other programs, files and web pages open no window of ours.
    const QSet<QString> leaves{QStringLiteral("退出系统"),     QStringLiteral("计事本"),   QStringLiteral("计算器"),
                               QStringLiteral("自述文件"),     QStringLiteral("最新功能"), QStringLiteral("岚舟官方网站"),
                               QStringLiteral("给岚舟发电子邮件")};
    int walked = 0;
    for (QAction* top : main.menuBar()->actions()) {
        if (!top->menu())
            continue;
        for (QAction* item : MenuItems(top->menu())) {
            if (!item->isEnabled() || leaves.contains(item->text()))
                continue;
            ++walked;
            prompter.ClearShown();
            Walk(top->text() + QStringLiteral(" / ") + item->text(), [item] { item->trigger(); });
        }
    }
    EXPECT_GT(walked, 30);

    // The façade opens bills of every kind by code, also from reports and other windows, and
    // the stock of one goods item, over all warehouses or in one.
    for (int kind = 0; kind <= 12; ++kind)
        Walk(QStringLiteral("ShowBill(%1)").arg(kind), [kind] { Mall().ShowBill(kind, nullptr, 0); });
    Db().Execute(QStringLiteral("insert into warehouse(Id, Name) values (1, '总仓')"));
    Db().Execute(QStringLiteral("insert into ware(Id, Code, Name, Unit, CostId) values (1, 'A001', '扳手', '把', 1)"));
    for (int house : {0, 1})
        Walk(QStringLiteral("ShowWareProp(1, %1)").arg(house), [house] { Mall().ShowWareProp(nullptr, 1, house); });

    // The walk must have met real windows, not only messages.
    QSet<QString> topics;
    for (const THelpAnswer& a : Answers)
        topics.insert(a.Topic);
    EXPECT_TRUE(topics.contains(QStringLiteral("main")));
    EXPECT_TRUE(topics.contains(QStringLiteral("BuyBill")));
    EXPECT_TRUE(topics.contains(QStringLiteral("Options")));
    EXPECT_TRUE(topics.contains(QStringLiteral("WareProp")));
    EXPECT_TRUE(Missing.isEmpty()) << "\n" << Missing.join(u'\n').toStdString();
}

INSTANTIATE_DB_TEST(HelpPagesTest);

// Windows opened from inside other windows (pickers, grid dialogs, printing) are named in the
// window sources like every other window ("...Frm"); each name needs its page.
TEST(HelpPages, EveryWindowNamedInTheWindowSourcesHasItsPage)
{
    // The splash shows while the program starts and takes no input.
    const QSet<QString> noHelp{QStringLiteral("SplashFrm")};
    static const QRegularExpression windowName(QStringLiteral("\"([A-Za-z0-9_]+Frm)\""));
    QStringList missing;
    QSet<QString> names;
    QDirIterator it(SourceDir() + QStringLiteral("/src/ui"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        const QString text = QString::fromUtf8(f.readAll());
        for (auto m = windowName.globalMatch(text); m.hasNext();) {
            const QString name = m.next().captured(1);
            if (noHelp.contains(name) || names.contains(name))
                continue;
            names.insert(name);
            const QString topic = name.left(name.size() - 3);
            if (!PageExists(topic))
                missing << QStringLiteral("%1 (%2): no page %3.htm").arg(name, QFileInfo(path).fileName(), topic);
        }
    }
    EXPECT_GT(names.size(), 40);
    EXPECT_TRUE(missing.isEmpty()) << "\n" << missing.join(u'\n').toStdString();
}

TEST(HelpPages, LinksResolveAndTheContentsReachEveryPage)
{
    static const QRegularExpression link(QStringLiteral("href=\"([A-Za-z0-9_]+\\.htm)\""));
    const QDir dir(HelpDir());
    const QStringList pages = dir.entryList({QStringLiteral("*.htm")}, QDir::Files);
    ASSERT_FALSE(pages.isEmpty()) << HelpDir().toStdString();
    QStringList problems;
    QSet<QString> fromIndex;
    for (const QString& page : pages) {
        QFile f(dir.filePath(page));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        if (!text.contains(QStringLiteral("<meta charset=\"utf-8\">")))
            problems << page + QStringLiteral(": does not say it is UTF-8");
        for (auto m = link.globalMatch(text); m.hasNext();) {
            const QString target = m.next().captured(1);
            if (!pages.contains(target))
                problems << QStringLiteral("%1 links to missing %2").arg(page, target);
            if (page == u"index.htm")
                fromIndex.insert(target);
        }
    }
    for (const QString& page : pages)
        if (page != u"index.htm" && !fromIndex.contains(page))
            problems << page + QStringLiteral(" is not in the contents (index.htm)");
    EXPECT_TRUE(problems.isEmpty()) << "\n" << problems.join(u'\n').toStdString();
}

// The problem report opens from the error display, not from a menu: F1 there too.
TEST(HelpPages, ProblemReportAnswersF1)
{
    qputenv("LZJXC_HELP_DIR", HelpDir().toUtf8());
    TProblemReportFrm frm(QStringLiteral("意外"), QStringLiteral("EqdError"), QStringLiteral("Debian"));
    const THelpAnswer a = AskForHelp(&frm);
    EXPECT_EQ(a.Topic, QStringLiteral("ProblemReport"));
    EXPECT_EQ(a.Shown, a.Topic);
    EXPECT_TRUE(PageExists(a.Topic));
    delete Viewer();
    qunsetenv("LZJXC_HELP_DIR");
}

// Pictures of a few pages in the help window, for people to read.
TEST(HelpPages, Shots)
{
    qputenv("LZJXC_HELP_DIR", HelpDir().toUtf8());
    THelpViewerFrm viewer;
    viewer.show();
    viewer.resize(760, 760);
    for (const QString& topic : {QStringLiteral("BuyBill"), QStringLiteral("RepDesign"), QStringLiteral("GridExport")}) {
        viewer.ShowTopic(topic);
        QApplication::processEvents();
        viewer.grab().save(QDir(ShotsDirectory()).filePath(QStringLiteral("help_%1.png").arg(topic)));
    }
    qunsetenv("LZJXC_HELP_DIR");
}
