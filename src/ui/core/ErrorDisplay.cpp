/*
 * Catches any exception that escapes an event handler in the application's notify and asks the
 * operator whether to report it. If the answer is yes, it opens the problem report with a text
 * describing the program, Qt, the system and the database. EAbort is swallowed without a word.
 * EqdError and std::exception go to ShowUnhandledError, which RunGuarded in the header also calls.
 */
#include "ErrorDisplay.h"

#include "ProblemReport.h"
#include "core/AppInfo.h"
#include "data/Database.h"
#include "data/Helpers.h"

#include <QSysInfo>

TqdApplication::TqdApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TqdApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const EAbort&) {
        // the action ended; its message, if any, was already shown
    } catch (const EqdError& e) {
        ShowUnhandledError(e.Message(), QString::fromLatin1(e.ClassName()));
    } catch (const std::exception& e) {
        ShowUnhandledError(QString::fromLocal8Bit(e.what()), QStringLiteral("std::exception"));
    }
    // Reached only after a caught exception; false tells Qt the event was not handled.
    return false;
}

QString EnvironmentText()
{
    QStringList lines;
    lines << QStringLiteral("程序: %1 %2 (%3)").arg(AppInfo::Title, AppInfo::Version, AppInfo::Build);
    lines << QStringLiteral("Qt: %1").arg(QString::fromLatin1(qVersion()));
    lines << QStringLiteral("系统: %1 (%2)").arg(QSysInfo::prettyProductName(), QSysInfo::currentCpuArchitecture());
    // The database line appears only while HasDatabase() reports a connection.
    if (HasDatabase()) {
        TDatabase& db = Database();
        lines << QStringLiteral("数据库: %1 %2").arg(db.ConnProperty(QStringLiteral("Provider")), db.ConnProperty(QStringLiteral("Data Source")));
    }
    return lines.join(u'\n');
}

void ShowUnhandledError(const QString& message, const QString& className)
{
    static bool showing = false;
    if (showing)
        return; // an error inside the display itself must not loop
    showing = true;
    const bool report = Confirm(QStringLiteral("\r\n非常抱歉,系统遇到如下异常:\r\n\r\n") + message +
                                QStringLiteral("\r\n\r\n请参考相关异常说明,如果有必要点击\"是\"将此问题发送到我们的网站上!"));
    // The flag is cleared before the report window opens, so it guards only the question itself.
    showing = false;
    if (report) {
        TProblemReportFrm frm(message, className, EnvironmentText());
        frm.exec();
    }
}
