#include "RealXServer.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <csignal>

bool RealXServer::start(QString *why)
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty()) {
        *why = QStringLiteral("Xvfb is missing: install xvfb (scripts/install-deps.sh --tests)");
        return false;
    }
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) {
        *why = QStringLiteral("xdotool is missing: install xdotool (scripts/install-deps.sh --tests)");
        return false;
    }
    for (int number = 90; number < 190; ++number) {
        if (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)))
            continue;
        const QString display = QStringLiteral(":%1").arg(number);
        if (!QProcess::startDetached(xvfb,
                                     {display, QStringLiteral("-screen"), QStringLiteral("0"),
                                      QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"),
                                      QStringLiteral("tcp")},
                                     QString(), &m_pid))
            continue;
        const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(number);
        QDeadlineTimer deadline(10000);
        while (!QFile::exists(socket) && !deadline.hasExpired())
            QThread::msleep(20);
        if (!QFile::exists(socket)) {
            ::kill(pid_t(m_pid), SIGTERM);
            m_pid = 0;
            continue; // another run took the number between the check and the start
        }
        m_display = display;
        qputenv("DISPLAY", display.toLatin1());
        qputenv("QT_QPA_PLATFORM", "xcb");
        return true;
    }
    *why = QStringLiteral("no free X display number between :90 and :189");
    return false;
}

RealXServer::~RealXServer()
{
    if (m_pid > 0)
        ::kill(pid_t(m_pid), SIGTERM);
}

bool RealXServer::xdotool(const QStringList &arguments, QString *why)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), arguments);
    if (!p.waitForFinished(10000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        if (why)
            *why =
                QStringLiteral("xdotool %1: %2")
                    .arg(arguments.join(QLatin1Char(' ')), QString::fromLocal8Bit(p.readAllStandardError()));
        return false;
    }
    return true;
}
