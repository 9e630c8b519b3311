#include "FieldKeys.h"

#include <QAbstractButton>
#include <QWidget>

namespace {

// A button of the field's own window: a picker open over the form has buttons of the same
// names, and those are not the form's.
QAbstractButton *usableButton(QWidget *window, const QString &name)
{
    const auto buttons = window->findChildren<QAbstractButton *>(name);
    for (QAbstractButton *b : buttons)
        if (b->window() == window && b->isEnabled() && b->isVisibleTo(window))
            return b;
    return nullptr;
}

} // namespace

bool runFormExitOrCancel(QWidget *field)
{
    QWidget *window = field->window();
    for (const QString &name : {QStringLiteral("cmdExit"), QStringLiteral("cmdCancel")})
        if (QAbstractButton *b = usableButton(window, name)) {
            b->click();
            return true;
        }
    return false;
}
