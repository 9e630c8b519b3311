#pragma once
// What a catalogue name stands for. The menus and the shortcut buttons open everything
// through here, after the rights check of the name; a name outside the catalogue does
// nothing, whoever stored it.

#include <QString>

void openCommand(const QString &name);

// Shown, after the rights check, for a window this version of the program does not have.
inline const QString NotYetAvailableMessage =
    QStringLiteral("اين بخش از برنامه در اين نسخه هنوز آماده نشده است");
