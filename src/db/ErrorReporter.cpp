#include "ErrorReporter.h"

#include "Globals.h"
#include "Notice.h"
#include "UiHooks.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QObject>
#include <QVariant>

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
    return QLocale::system().toString(QTime::currentTime(), QLocale::LongFormat);
}

void appendLine(const QString &fileName, const QStringList &fields)
{
    // A log that cannot be written must never stop the program.
    QDir().mkpath(Error_Path);
    QFile f(QDir(Error_Path).filePath(fileName));
    if (!f.open(QIODevice::Append | QIODevice::Text))
        return;
    QStringList clean;
    for (const QString &field : fields)
        clean << oneLine(field);
    f.write(clean.join(QLatin1Char('\t')).toUtf8() + '\n');
}

void say(const QString &sentence, const QString &title)
{
    MDL_MsgBox(sentence, 0, title.isEmpty() ? App_Title : title);
}

} // namespace

QString formCaption(QObject *form)
{
    if (!form)
        return {};
    return form->property("windowTitle").toString();
}

void MDL_Log(QObject *, const QString &number, const QString &description, const QString &procedure)
{
    appendLine(QStringLiteral("Log.log"),
               {number, Date_Today, timeText(), description, procedure, QString()});
}

void MDL_Error_Log(QObject *form, const QString &number, const QString &description, const QString &procedure)
{
    MDL_Send_Notice(2, number + QStringLiteral(" {") + procedure + QStringLiteral("}: ") + description);
    appendLine(QStringLiteral("Error.log"),
               {number, Date_Today, timeText(), description, procedure, formCaption(form)});
}

void MDL_Error_Show(const QString &number, const QString &description, const QString &procedure)
{
    const QString headline = QStringLiteral("خطاي شماره ") + number;
    const QString details = QStringLiteral("Date : (") + Date_Today + QStringLiteral(")") +
                            QLocale::system().toString(QDateTime::currentDateTime(), QLocale::ShortFormat) +
                            QStringLiteral("\r\nErrorNumber : ") + number +
                            QStringLiteral("\r\nDescription : ") + description +
                            QStringLiteral("\r\nErrSender : ") + procedure;
    if (uiHooks().errorWindow)
        uiHooks().errorWindow(headline, details);
    else
        qWarning().noquote() << headline << '\n' << details;
}

void MDL_Error(QObject *form, const QString &number, const QString &description, const QString &procedure,
               FailureKind kind)
{
    const QString caption = formCaption(form);
    Last_Err_Number = number;
    Last_Err_Description = description;
    MDL_Log(form, number, description, procedure);

    switch (kind) {
    case FailureKind::DuplicateKey:
        say(Sentence::Duplicate, App_Title);
        return;
    case FailureKind::KeyInUse:
        say(Sentence::InUse, caption);
        return;
    case FailureKind::MissingReference:
        say(Sentence::MissingCode, caption);
        return;
    case FailureKind::DatabaseMissing:
        say(Sentence::DatabaseMissing, caption);
        return;
    case FailureKind::ConnectionFailed:
        MDL_Error_Log(form, number, description, procedure);
        MDL_MsgBox(Sentence::NoConnection, 4, QStringLiteral("خطا"));
        return;
    case FailureKind::ConnectionLost:
        MDL_Error_Log(form, number, description, procedure);
        MDL_MsgBox(Sentence::ConnectionLost, 4, QStringLiteral("خطا"));
        return;
    case FailureKind::MissingComponent:
        MDL_Error_Log(form, number, description, procedure);
        MDL_MsgBox(Sentence::Reinstall, 4, QStringLiteral("خطا"));
        MDL_Error_Show(number, description, procedure);
        if (form && uiHooks().closeForm)
            uiHooks().closeForm(form);
        return;
    case FailureKind::Other:
        MDL_Error_Log(form, number, description, procedure);
        MDL_Error_Show(number, description, procedure);
        return;
    }
}
