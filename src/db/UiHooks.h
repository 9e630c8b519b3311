#pragma once
// What the data layer asks of the user interface. The widgets library installs the real
// windows; without them (tools, tests of the core) the defaults answer without a person.

#include <QString>
#include <functional>

class QObject;

struct UiHooks
{
    // The program's message window: returns 6 (confirm), 7 (no) or 2 (cancel).
    std::function<int(const QString &prompt, int type, const QString &title)> msgBox;
    // The error window with its headline and its details page.
    std::function<void(const QString &headline, const QString &details)> errorWindow;
    // Closes a form that reported a missing component (or focuses it when it cannot close).
    std::function<void(QObject *form)> closeForm;
    // The busy (hourglass) pointer.
    std::function<void(bool busy)> setBusy;
};

UiHooks &uiHooks();

// Type 0..5 as the message window knows them; an empty title means the application title.
int messageBox(const QString &prompt, int type, const QString &title = QString());

// Shows the busy pointer for its lifetime, so that every return path resets it.
class BusyPointer
{
public:
    BusyPointer();
    ~BusyPointer();
    BusyPointer(const BusyPointer &) = delete;
    BusyPointer &operator=(const BusyPointer &) = delete;
};
