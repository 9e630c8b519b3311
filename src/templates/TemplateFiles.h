#pragma once
// Where template files and the letters made from them are kept, and what a template's file
// name (D_Word.Dir_D_Word) may be. No widgets.

#include <QString>

// "Template" and "Letters" beside the program's writable files (homeFolder()).
QString templateFolder();
QString lettersFolder();

// D_Word.Dir_D_Word holds at most this many characters.
constexpr int TemplateFileNameLength = 30;

// Why `name` cannot be a template's file name, as the user reads it; empty when it can: a
// plain file name (no folder, no "..", none of the characters a file name may not hold on
// any desktop) ending in .docx or .dotx, at most TemplateFileNameLength characters.
QString templateFileNameProblem(const QString &name);

// The template file `name` in templateFolder().
QString templateFilePath(const QString &name);

enum class TemplateCopy { Copied, AlreadyThere, Failed };

// Puts the file `source` into templateFolder() under its own name (replacing a file there,
// which the caller asked about), written beside it first and moved in whole. A file already
// in the folder is left as it is. `error` tells why it failed.
TemplateCopy copyIntoTemplateFolder(const QString &source, QString *error = nullptr);
