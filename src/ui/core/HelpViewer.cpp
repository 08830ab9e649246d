/*
 * Shows the HTML help pages in a single shared viewer window. ShowHelpTopic creates the viewer on
 * first use, centres it on the mouse and loads <topic>.htm from HelpDirectory(). A topic whose
 * page does not exist gets a notice page with a link to index.htm instead.
 */
#include "HelpViewer.h"
#include "data/DataDir.h"

#include "Forms.h"
#include "QtPrompter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {
// The QPointer becomes null once the closed viewer is deleted (WA_DeleteOnClose), so the next call
// builds and centres a fresh one.
QPointer<THelpViewerFrm> viewer;
}

QString THelpViewerFrm::HelpDirectory()
{
    // The LZJXC_HELP_DIR environment variable, when set and non-empty, overrides the help folder
    // beside the program.
    const QString env = qEnvironmentVariable("LZJXC_HELP_DIR");
    if (!env.isEmpty())
        return env;
    return ProgramFilesDirectory() + QStringLiteral("/help");
}

THelpViewerFrm::THelpViewerFrm(QWidget* parent) : QWidget(parent, Qt::Window), m_browser(new QTextBrowser(this))
{
    setObjectName(QStringLiteral("HelpViewerFrm"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(AppTitle() + QStringLiteral(" - 帮助"));
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    auto* back = new QPushButton(QStringLiteral("后退"), this);
    auto* home = new QPushButton(QStringLiteral("目录"), this);
    bar->addWidget(back);
    bar->addWidget(home);
    bar->addStretch();
    layout->addLayout(bar);
    layout->addWidget(m_browser, 1);
    m_browser->setOpenExternalLinks(true);
    // The search path lets relative names such as index.htm resolve inside the help folder.
    m_browser->setSearchPaths({HelpDirectory()});
    connect(back, &QPushButton::clicked, m_browser, &QTextBrowser::backward);
    connect(home, &QPushButton::clicked, this, [this] { ShowTopic(QStringLiteral("index")); });
    resize(760, 560);
}

void THelpViewerFrm::ShowTopic(const QString& topic)
{
    const QDir dir(HelpDirectory());
    QString file = dir.filePath(topic + QStringLiteral(".htm"));
    // The topic is recorded even when its page does not exist.
    m_topic = topic;
    if (!QFileInfo::exists(file)) {
        m_browser->setHtml(QStringLiteral("<h2>没有找到帮助主题</h2><p>帮助文件夹 %1 中没有 %2.htm。</p><p><a href=\"index.htm\">帮助目录</a></p>")
                               .arg(dir.absolutePath().toHtmlEscaped(), topic.toHtmlEscaped()));
        return;
    }
    m_browser->setSource(QUrl::fromLocalFile(file));
}

void ShowHelpTopic(const QString& topic)
{
    if (!viewer) {
        viewer = new THelpViewerFrm;
        CenterOnMouse(viewer);
    }
    viewer->ShowTopic(topic);
    viewer->show();
    viewer->raise();
    viewer->activateWindow();
}
