/*
 * Keeps the single UiHooks instance and routes message boxes and the busy pointer through it. When
 * no hook is installed, a message goes to the warning log instead.
 */
#include "UiHooks.h"

#include "Session.h"

#include <QDebug>

UiHooks &uiHooks()
{
    static UiHooks hooks;
    return hooks;
}

int messageBox(const QString &prompt, int type, const QString &title)
{
    const QString caption = title.isEmpty() ? AppTitle : title;
    if (uiHooks().msgBox)
        return uiHooks().msgBox(prompt, type, caption);
    qWarning().noquote() << caption << ':' << prompt;
    return 2;
}

BusyPointer::BusyPointer()
{
    if (uiHooks().setBusy)
        uiHooks().setBusy(true);
}

BusyPointer::~BusyPointer()
{
    if (uiHooks().setBusy)
        uiHooks().setBusy(false);
}
