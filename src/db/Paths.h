#pragma once
#include <QString>

// The folder that holds the executable: read-only things that ship with the program
// (media, report layouts, templates) are found here.
QString programFolder();

// The folder for what the program writes (Setting.Inf, Data, Error): the program folder
// when it is writable, the user's application data folder otherwise. Tests and several
// side-by-side installations point it elsewhere with VELOR_HOME.
QString homeFolder();

// Overrides both answers (tests); an empty text restores the defaults.
void setHomeFolderOverride(const QString &folder);
