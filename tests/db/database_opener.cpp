// A second program for the connection tests: opens (or, with "create", makes) the embedded
// database at a path the way a workstation does, and prints every message it would show,
// one per line. The tests run it as another user (a read-only file even root cannot bypass)
// and several at once (workstations starting together).
#include "Connection.h"
#include "Session.h"
#include "UiHooks.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3 || (args.at(1) != QLatin1String("open") && args.at(1) != QLatin1String("create")))
        return 2;
    QTextStream out(stdout);
    const auto show = [&out](const QString &text) {
        out << QString(text).replace(QLatin1Char('\n'), QLatin1Char('|')) << '\n';
        out.flush();
    };
    uiHooks().msgBox = [&show](const QString &prompt, int, const QString &) {
        show(prompt);
        return 6;
    };
    uiHooks().errorWindow = [&show](const QString &headline, const QString &) { show(headline); };
    Session::logFolder.clear(); // the other user may not write the test's log folder
    ConnectionSettings settings;
    settings.sqliteFile = args.at(2);
    settings.mayCreate = args.at(1) == QLatin1String("create");
    const bool opened = openConnection(QStringLiteral("opener"), settings);
    closeConnection(QStringLiteral("opener"));
    return opened ? 0 : 1;
}
