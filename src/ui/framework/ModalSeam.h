#pragma once
// The one place where a modal window can be answered without a person. Every modal dialog
// the program opens, its own and Qt's (file and input dialogs), meets the next queued entry
// once it is on screen and has the keyboard. The program itself never queues anything, so
// its windows wait for their user; tests queue what they expect the program to ask, in order.

#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

class ModalSeam
{
public:
    using Action = std::function<void(QWidget *window)>;

    // The next modal window meets `action`, which acts on it as a person would and leaves it
    // closed. `expected` names the window in reports (empty: any window).
    static void pushNext(Action action, const QString &expected = QString());
    // The same for a window of class T: another kind of window is a problem (see below).
    template<class T> static void pushNext(std::function<void(T *window)> action)
    {
        const QString expected = QString::fromLatin1(T::staticMetaObject.className());
        pushNext(
            [action = std::move(action), expected](QWidget *window) {
                if (T *typed = qobject_cast<T *>(window))
                    action(typed);
                else
                    reportProblem(
                        QStringLiteral("%1 was expected, %2 opened").arg(expected, describe(window)));
            },
            expected);
    }

    // The message window (MessageBox) answered 6, 7 or 2 through its own button.
    static void pushNextAnswer(int answer);
    // A file dialog, to open or to save, given `path`; an empty path cancels it.
    static void pushNextFileName(const QString &path);
    // An input box given `text`; a null text cancels it.
    static void pushNextText(const QString &text);

    // What is queued and not yet met, by the names given to pushNext.
    static QStringList pending();
    static void clear();

    // Where no person is there to answer (tests): `reporter` hears of every modal window that
    // finds the queue empty, meets an entry meant for another window or is still open after
    // its entry ran, and the seam then closes that window so that nothing waits. Without a
    // reporter an unanswered window waits for its user.
    static void setProblemReporter(std::function<void(const QString &problem)> reporter);
    static void reportProblem(const QString &problem);

    // Class, title and objectName, for reports.
    static QString describe(const QWidget *window);
};
