/*
 * Starts the process either as a windowless backup under QCoreApplication or as the windowed
 * program under QApplication, and enters the event loop only when runProgram returns -1.
 */
#include "Application.h"
#include "CommandLine.h"
#include "Startup.h"

#include <QCoreApplication>

int main(int argc, char *argv[])
{
    {
        QStringList arguments;
        // Index 0 is the program itself.
        for (int i = 1; i < argc; ++i)
            arguments << QString::fromLocal8Bit(argv[i]);
        // A backup from cron or a timer: no display, no window.
        if (isWindowlessBackup(arguments)) {
            QCoreApplication app(argc, argv);
            QCoreApplication::setOrganizationName(QStringLiteral("Velor"));
            QCoreApplication::setApplicationName(QStringLiteral("Velor"));
            return runWindowlessBackup(arguments);
        }
    }
    QApplication app(argc, argv);
    setUpApplication(app);
    const int rc = runProgram();
    // A value of 0 or more is the exit code.
    if (rc >= 0)
        return rc;
    return app.exec();
}
