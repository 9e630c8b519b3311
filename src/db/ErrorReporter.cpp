#include "ErrorReporter.h"

#include "Notice.h"
#include "Session.h"
#include "UiHooks.h"

#include <QCalendar>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QObject>
#include <QRegularExpression>
#include <QVariant>
#include <utility>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

QString oneLine(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    return text;
}

QString timeText()
{
    // The system's long time format without its zone name: a log line has one time.
    QString format = QLocale::system().timeFormat(QLocale::LongFormat);
    format.remove(QLatin1Char('t'));
    return QLocale::system().toString(QTime::currentTime(), format.trimmed());
}

void appendLine(const QString &fileName, const QStringList &fields)
{
    // A log that cannot be written must never stop the program. Before start-up has set
    // the folder there is no place for logs (the working folder is nobody's log folder).
    if (Session::logFolder.isEmpty())
        return;
    QDir().mkpath(Session::logFolder);
    QStringList clean;
    for (const QString &field : fields)
        clean << oneLine(field);
    const QByteArray line = clean.join(QLatin1Char('\t')).toUtf8() + '\n';
    const QString path = QDir(Session::logFolder).filePath(fileName);
#ifdef Q_OS_UNIX
    // One write of the whole line at the end of the file: a full disk leaves either the whole
    // line or none of it, never half a line that the next entry would be glued to.
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    struct stat before;
    const bool sized = ::fstat(fd, &before) == 0;
    const ssize_t written = ::write(fd, line.constData(), size_t(line.size()));
    if (written != ssize_t(line.size()) && written > 0 && sized) {
        const int undone = ::ftruncate(fd, before.st_size);
        Q_UNUSED(undone); // a log that cannot even be cut back has nobody to tell
    }
    ::close(fd);
#else
    QFile f(path);
    if (f.open(QIODevice::Append))
        f.write(line);
#endif
}

// Everything the reporter writes or shows passes through here first.
QString withoutSecrets(QString text)
{
    static const QRegularExpression assignment(
        QStringLiteral("\\b(password|passwd|pwd)\\s*=\\s*('[^']*'|\"[^\"]*\"|[^;\\s]*)"),
        QRegularExpression::CaseInsensitiveOption);
    text.replace(assignment, QStringLiteral("\\1=***"));
    if (!Session::sqlPassword.isEmpty())
        text.replace(Session::sqlPassword, QStringLiteral("***"));
    return text;
}

// Start-up logs before it has worked out today's date: such a line still carries one.
QString logDate()
{
    if (!Session::today.isEmpty())
        return Session::today;
    return QDate::currentDate().toString(u"yyyy/MM/dd", QCalendar(QCalendar::System::Jalali));
}

void say(const QString &sentence, const QString &title)
{
    messageBox(sentence, 0, title.isEmpty() ? AppTitle : title);
}

void report(QObject *form, const QString &number, const QString &description, const QString &procedure,
            FailureKind kind, const QString &subject);
void reportNow(QObject *form, const QString &number, const QString &description, const QString &procedure,
               FailureKind kind, const QString &subject);

} // namespace

QString formCaption(QObject *form)
{
    if (!form)
        return {};
    return form->property("windowTitle").toString();
}

void logEvent(QObject *, const QString &number, const QString &description, const QString &procedure)
{
    appendLine(QStringLiteral("Log.log"),
               {withoutSecrets(number), logDate(), timeText(), withoutSecrets(description),
                withoutSecrets(procedure), QString()});
}

void logError(QObject *form, const QString &number, const QString &description, const QString &procedure)
{
    const QString n = withoutSecrets(number), d = withoutSecrets(description), p = withoutSecrets(procedure);
    sendNotice(2, n + QStringLiteral(" {") + p + QStringLiteral("}: ") + d);
    appendLine(QStringLiteral("Error.log"), {n, logDate(), timeText(), d, p, formCaption(form)});
}

void showErrorWindow(const QString &rawNumber, const QString &rawDescription, const QString &rawProcedure)
{
    const QString number = withoutSecrets(rawNumber), description = withoutSecrets(rawDescription),
                  procedure = withoutSecrets(rawProcedure);
    const QString headline = QStringLiteral("خطاي شماره ") + number;
    const QString details = QStringLiteral("Date : (") + logDate() + QStringLiteral(")") +
                            QLocale::system().toString(QDateTime::currentDateTime(), QLocale::ShortFormat) +
                            QStringLiteral("\r\nErrorNumber : ") + number +
                            QStringLiteral("\r\nDescription : ") + description +
                            QStringLiteral("\r\nErrSender : ") + procedure;
    if (uiHooks().errorWindow)
        uiHooks().errorWindow(headline, details);
    else
        qWarning().noquote() << headline << '\n' << details;
}

namespace {
// The innermost hold of this thread; each connection of a workstation runs on one thread.
thread_local FailureHold *innermostHold = nullptr;
} // namespace

FailureHold::FailureHold(FailureKind kind) : m_kind(kind), m_outer(innermostHold)
{
    innermostHold = this;
}

FailureHold::~FailureHold()
{
    // Holds end in the reverse order of their beginning (they live on the stack).
    innermostHold = m_outer;
    release();
}

bool FailureHold::offer(FailureHold *from, const Held &failure)
{
    for (FailureHold *hold = from; hold; hold = hold->m_outer) {
        if (hold->m_kind == failure.kind) {
            hold->m_held.append(failure);
            return true;
        }
    }
    return false;
}

void FailureHold::release()
{
    // Past this hold: to an outer one of the kind, or to the user.
    const QList<Held> held = std::exchange(m_held, {});
    for (const Held &h : held)
        if (!offer(m_outer, h))
            reportNow(h.form, h.number, h.description, h.procedure, h.kind, h.subject);
}

void reportFailure(QObject *form, const QString &number, const QString &description, const QString &procedure,
                   FailureKind kind, const QString &subject)
{
    if (!FailureHold::offer(innermostHold, {form, number, description, procedure, kind, subject}))
        reportNow(form, number, description, procedure, kind, subject);
}

namespace {

void reportNow(QObject *form, const QString &number, const QString &description, const QString &procedure,
               FailureKind kind, const QString &subject)
{
    // The end of every failure path: nothing may leave it, whatever a hook does.
    try {
        report(form, number, description, procedure, kind, subject);
    } catch (...) {
    }
}

} // namespace

namespace {

void report(QObject *form, const QString &number, const QString &description, const QString &procedure,
            FailureKind kind, const QString &subject)
{
    const QString caption = formCaption(form);
    const auto about = [&subject](const QString &sentence) {
        return subject.isEmpty() ? sentence : sentence + QLatin1Char('\n') + withoutSecrets(subject);
    };
    lastFailureNumber = number;
    lastFailureDescription = withoutSecrets(description);
    lastFailureKind = kind;
    logEvent(form, number, description, procedure);

    switch (kind) {
    case FailureKind::DuplicateKey:
        say(Sentence::Duplicate, AppTitle);
        return;
    case FailureKind::KeyInUse:
        say(Sentence::InUse, caption);
        return;
    case FailureKind::MissingReference:
        say(Sentence::MissingCode, caption);
        return;
    case FailureKind::DatabaseMissing:
        say(about(Sentence::DatabaseMissing), caption);
        return;
    case FailureKind::ForeignDatabase:
        say(about(Sentence::ForeignDatabase), caption);
        return;
    case FailureKind::DamagedDatabase:
        say(about(Sentence::DamagedDatabase), caption);
        return;
    case FailureKind::ReadOnlyDatabase:
        say(about(Sentence::ReadOnlyDatabase), caption);
        return;
    case FailureKind::BadDatabaseName:
        say(Sentence::BadDatabaseName, caption);
        return;
    case FailureKind::ConnectionFailed:
        logError(form, number, description, procedure);
        messageBox(Sentence::NoConnection, 4, QStringLiteral("خطا"));
        return;
    case FailureKind::ConnectionLost:
        logError(form, number, description, procedure);
        messageBox(Sentence::ConnectionLost, 4, QStringLiteral("خطا"));
        return;
    case FailureKind::SaveAgain:
        logError(form, number, description, procedure);
        messageBox(Sentence::SaveAgain, 1, QStringLiteral("خطا"));
        return;
    case FailureKind::MissingComponent:
        logError(form, number, description, procedure);
        messageBox(Sentence::Reinstall, 4, QStringLiteral("خطا"));
        showErrorWindow(number, description, procedure);
        if (form && uiHooks().closeForm)
            uiHooks().closeForm(form);
        return;
    case FailureKind::Other:
        logError(form, number, description, procedure);
        showErrorWindow(number, description, procedure);
        return;
    }
}

} // namespace
