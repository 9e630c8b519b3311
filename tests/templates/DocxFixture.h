#pragma once
// Word packages made by the tests themselves with QuaZip, and readers of what a generated
// document holds: the text of its paragraphs and the formatting of a run.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

struct FixtureEntry
{
    QString name;
    QByteArray bytes;
};

// A zip package of `entries` in this order; false when it could not be written.
bool writePackage(const QString &path, const QList<FixtureEntry> &entries);

// The body of the standard fixture (w:body's content): paragraph 0 "شماره: " in bold 14 pt
// B Nazanin then the empty bookmark "Num"; paragraph 1 "تاريخ", the bookmark "Date" around an
// italic "X", "پايان"; a table whose cell holds the empty bookmark "Cell"; the bookmark "Body"
// around a whole underlined empty paragraph; the hidden "_GoBack".
QByteArray fixtureBody();

// A letter template: the body above (or `body`), a header with the empty bookmark "Head" in a
// paragraph of its own, and a picture (`pictureBytes` of incompressible bytes). As a .dotx
// when `asTemplate`.
bool writeLetterTemplate(const QString &path, bool asTemplate = false, const QByteArray &body = QByteArray(),
                         int pictureBytes = 2048);

// The bytes of entry `name` of the package `path` (empty when it cannot be read).
QByteArray packageEntry(const QString &path, const QString &name);
QStringList packageEntries(const QString &path);

// The text of each paragraph (w:p) of a part, in order: w:t as written, w:br as a line break,
// w:tab as a tab. Paragraphs inside table cells count in document order.
QStringList paragraphTexts(const QByteArray &xml);

// The local names of the run properties (w:rPr children) of the run whose text is `text`,
// and the w:ascii font it names (in `font`); empty when no run has that text.
QStringList runProperties(const QByteArray &xml, const QString &text, QString *font = nullptr);
