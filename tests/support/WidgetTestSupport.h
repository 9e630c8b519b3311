#pragma once
// Helpers of the tests that show windows: controls found by objectName, a window shown with
// the keyboard, keys typed and buttons pressed as a clerk would, and the answers the program's
// modal windows meet.

#include "ElapsedClock.h"
#include "ModalSeam.h"
#include "TestSupport.h"

#include <QStringList>
#include <QWidget>
#include <functional>

class QLineEdit;

// initTestEnvironment(), and reportModalProblemsAsFailures(): no test waits for a person.
void initWidgetTestEnvironment();
// A modal window that finds nothing queued for it, meets an entry meant for another window
// or is still open after its entry ran fails the running test and is closed.
void reportModalProblemsAsFailures();

// What a test expects the program's modal windows to meet, in the order they open (through
// ModalSeam). An entry still queued when the script ends fails the test; the queue is empty
// again afterwards.
class ModalScript
{
public:
    ModalScript() = default;
    ~ModalScript();
    ModalScript(const ModalScript &) = delete;
    ModalScript &operator=(const ModalScript &) = delete;

    // A window of class T, driven by `action` with real keys and clicks; it must leave the
    // window closed.
    template<class T> ModalScript &next(std::function<void(T *window)> action)
    {
        ModalSeam::pushNext<T>(std::move(action));
        return *this;
    }
    // The message window's answer: 6, 7 or 2.
    ModalScript &answer(int answer);
    // A file dialog's choice; empty: cancelled.
    ModalScript &fileName(const QString &path);
    // An input box's text; a null text: cancelled.
    ModalScript &text(const QString &text);
};

// The child of `parent` named `name`, or nullptr.
template<typename T = QWidget> T *child(const QWidget *parent, const char *name)
{
    return parent->findChild<T *>(QLatin1String(name));
}

// A clock that moves only when the test moves it.
class ManualClock : public ElapsedClock
{
public:
    qint64 milliseconds() const override { return m_now; }
    void advance(qint64 ms) { m_now += ms; }

private:
    qint64 m_now = 0;
};

// Shows `w` and makes it the active window; false when it never got the keyboard.
bool showActive(QWidget *w);

// Types `text` into `w`, one key event per character: QTest::keyClicks aborts on Persian text.
void typeText(QWidget *w, const QString &text);
void pressEnter(QWidget *w);

// Clicks the button `name` of `form`; fails the test when there is none or it is disabled.
void clickButton(QWidget *form, const char *name);

// The text box TxT_<index> of `form`.
QLineEdit *textBoxAt(QWidget *form, int index);
// Types texts.at(i) into TxT_<i> for each i, each box focused and emptied first.
void fillTextBoxes(QWidget *form, const QStringList &texts);
