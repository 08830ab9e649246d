#pragma once
// The one place every error that no window handled reaches.
#include <QApplication>

class TqdApplication : public QApplication {
    Q_OBJECT
public:
    TqdApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// Asks "非常抱歉,系统遇到如下异常:..." and, on 是, opens the problem report.
void ShowUnhandledError(const QString& message, const QString& className);
// Runs f; an error escaping it goes to the program-wide display (EAbort ends silently).
// For code that runs outside the event loop's reach (start-up, tests).
template <typename F>
void RunGuarded(F&& f);

// The environment text of a problem report (program, version, system, database).
QString EnvironmentText();

#include "data/Errors.h"
#include <exception>

template <typename F>
void RunGuarded(F&& f)
{
    try {
        f();
    } catch (const EAbort&) {
    } catch (const EqdError& e) {
        ShowUnhandledError(e.Message(), QString::fromLatin1(e.ClassName()));
    } catch (const std::exception& e) {
        ShowUnhandledError(QString::fromLocal8Bit(e.what()), QStringLiteral("std::exception"));
    }
}
