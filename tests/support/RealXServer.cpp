#include "RealXServer.h"

#include <QProcess>
#include <QStandardPaths>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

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
    // Xvfb chooses a free display itself and writes its number to the pipe once it accepts
    // clients, so runs in parallel never share a server or stop each other's.
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        *why = QStringLiteral("no pipe for Xvfb");
        return false;
    }
    const QByteArray program = xvfb.toLocal8Bit();
    const QByteArray writeFd = QByteArray::number(pipeFds[1]);
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The server ends with the test, even one that is killed.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        ::fcntl(pipeFds[1], F_SETFD, 0); // the one descriptor Xvfb keeps
        const int quiet = ::open("/dev/null", O_WRONLY);
        ::dup2(quiet, 2);
        ::execl(program.constData(), "Xvfb", "-displayfd", writeFd.constData(), "-screen", "0", "1024x768x24",
                "-nolisten", "tcp",
                // A program that ends must not take the server down with it for the next one.
                "-noreset", static_cast<char *>(nullptr));
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    if (pid < 0) {
        ::close(pipeFds[0]);
        *why = QStringLiteral("Xvfb could not be started");
        return false;
    }
    m_pid = pid;
    QByteArray number;
    pollfd ready{pipeFds[0], POLLIN, 0};
    char c = 0;
    // A bound for a server that never comes up; a working one answers within a second.
    while (!number.endsWith('\n') && ::poll(&ready, 1, 60000) > 0 && ::read(pipeFds[0], &c, 1) == 1)
        number += c;
    ::close(pipeFds[0]);
    if (!number.endsWith('\n')) {
        *why = QStringLiteral("Xvfb did not start");
        return false;
    }
    m_display = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
    qputenv("DISPLAY", m_display.toLatin1());
    qputenv("QT_QPA_PLATFORM", "xcb");
    return true;
}

RealXServer::~RealXServer()
{
    if (m_pid > 0) {
        ::kill(pid_t(m_pid), SIGTERM);
        ::waitpid(pid_t(m_pid), nullptr, 0);
    }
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

QString RealXServer::xdotoolOutput(const QStringList &arguments)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), arguments);
    if (!p.waitForFinished(10000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QString();
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}
