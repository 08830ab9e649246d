// The desktop program.
#include "core/ErrorDisplay.h"
#include "core/Startup.h"

int main(int argc, char** argv)
{
    TqdApplication app(argc, argv);
    // QCoreApplication::arguments() needs the application object, so app must be constructed
    // before this line.
    const QStringList args = TakeProgramOptions(QCoreApplication::arguments());
    return RunApplication(app, args);
}
