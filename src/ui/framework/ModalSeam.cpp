#include "ModalSeam.h"

#include "MessageBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDebug>
#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QList>
#include <QPointer>
#include <QTimer>

namespace {

// Marks a window that has met the queue while it is shown: it is activated again whenever a
// nested window closes, and must not take a second entry until it is shown anew.
const char *const MetProperty = "velorModalSeamMet";

struct Entry
{
    ModalSeam::Action action;
    QString expected;
};

QList<Entry> &queue()
{
    static QList<Entry> entries;
    return entries;
}

std::function<void(const QString &)> &reporter()
{
    static std::function<void(const QString &)> report;
    return report;
}

// Problems reported so far: a window whose entry already said what went wrong is closed
// without a second report.
int &problemCount()
{
    static int count = 0;
    return count;
}

// Without a reporter a person is there to finish what the queue did not.
void closeUnanswered(QDialog *dialog, const QString &problem)
{
    if (!reporter())
        return;
    ModalSeam::reportProblem(problem);
    if (dialog->isVisible())
        dialog->reject();
}

void meetQueue(QPointer<QDialog> dialog)
{
    if (!dialog || !dialog->isVisible())
        return;
    if (queue().isEmpty()) {
        closeUnanswered(
            dialog, QStringLiteral("%1 opened with nothing queued for it").arg(ModalSeam::describe(dialog)));
        return;
    }
    const Entry entry = queue().takeFirst();
    const int problemsBefore = problemCount();
    entry.action(dialog);
    if (!dialog || !dialog->isVisible() || !reporter())
        return;
    if (problemCount() != problemsBefore) {
        dialog->reject();
        return;
    }
    closeUnanswered(dialog,
                    QStringLiteral("%1 was still open after its queued entry (%2) ran")
                        .arg(ModalSeam::describe(dialog),
                             entry.expected.isEmpty() ? QStringLiteral("any window") : entry.expected));
}

// Watches the whole application for a modal dialog that gets the keyboard. Installed the
// first time anything is queued or a reporter is set: a program that never does so pays
// nothing.
class ModalWatcher : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Hide && watched->property(MetProperty).toBool())
            watched->setProperty(MetProperty, false);
        if (event->type() != QEvent::WindowActivate)
            return false;
        auto *dialog = qobject_cast<QDialog *>(watched);
        if (!dialog || !dialog->isWindow() || !dialog->isModal() || dialog->property(MetProperty).toBool())
            return false;
        if (queue().isEmpty() && !reporter())
            return false;
        dialog->setProperty(MetProperty, true);
        // After the window's own activation handling, as a person's first key would be.
        QTimer::singleShot(0, dialog, [guarded = QPointer<QDialog>(dialog)] { meetQueue(guarded); });
        return false;
    }
};

void watch()
{
    static ModalWatcher *watcher = nullptr;
    if (watcher || !qApp)
        return;
    watcher = new ModalWatcher;
    watcher->setParent(qApp);
    qApp->installEventFilter(watcher);
}

} // namespace

void ModalSeam::pushNext(Action action, const QString &expected)
{
    watch();
    queue().append({std::move(action), expected});
}

void ModalSeam::pushNextAnswer(int answer)
{
    pushNext<MessageBox>([answer](MessageBox *box) {
        const char *name = answer == 6   ? "cmdSelect"
                           : answer == 7 ? "cmdNO"
                           : answer == 2 ? "cmdExit"
                                         : nullptr;
        auto *button = name ? box->findChild<QAbstractButton *>(QLatin1String(name)) : nullptr;
        if (!button || !button->isVisible() || !button->isEnabled()) {
            reportProblem(QStringLiteral("%1 offers no answer %2").arg(describe(box)).arg(answer));
            return;
        }
        button->click();
    });
}

void ModalSeam::pushNextFileName(const QString &path)
{
    pushNext<QFileDialog>([path](QFileDialog *dialog) {
        if (path.isEmpty()) {
            dialog->reject();
            return;
        }
        // Typed whole into the name box, as a person may; the dialog checks it as it would
        // any typed name.
        auto *nameBox = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        if (!nameBox) {
            reportProblem(QStringLiteral("%1 has no file name box").arg(describe(dialog)));
            return;
        }
        nameBox->setText(path);
        // What its Open or Save button runs.
        static_cast<QDialog *>(dialog)->accept();
    });
}

void ModalSeam::pushNextText(const QString &text)
{
    pushNext<QInputDialog>([text](QInputDialog *dialog) {
        if (text.isNull()) {
            dialog->reject();
            return;
        }
        dialog->setTextValue(text);
        dialog->accept();
    });
}

QStringList ModalSeam::pending()
{
    QStringList names;
    for (const Entry &e : queue())
        names << (e.expected.isEmpty() ? QStringLiteral("any window") : e.expected);
    return names;
}

void ModalSeam::clear()
{
    queue().clear();
}

void ModalSeam::setProblemReporter(std::function<void(const QString &problem)> report)
{
    if (report)
        watch();
    reporter() = std::move(report);
}

void ModalSeam::reportProblem(const QString &problem)
{
    ++problemCount();
    if (reporter())
        reporter()(problem);
    else
        qWarning().noquote() << problem;
}

QString ModalSeam::describe(const QWidget *window)
{
    if (!window)
        return QStringLiteral("no window");
    return QStringLiteral("%1 \"%2\" (%3)")
        .arg(QString::fromLatin1(window->metaObject()->className()), window->windowTitle(),
             window->objectName());
}
