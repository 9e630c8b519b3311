#pragma once
// Small text rules that the database functions and the program share.

#include <QCollator>
#include <QString>

// Archive state names: 1 active, 2 archived, anything else empty.
QString bgnTitle(int state);

// "Month name" followed by the four-digit year of a yyyy/mm/dd text; empty for a bad month.
QString monthAndYear(const QString &date);

// The twelve month names of the Solar Hijri year, as the program writes them.
const QStringList &persianMonthNames();

// Persian and Arabic-Indic digits as Latin digits; nothing else changes.
QString latinDigits(const QString &text);

// The one folding of text for searching, so that a word is found however it was typed:
// Arabic yeh, alef maksura and kaf as their Persian forms; every kind of digit as a Latin
// digit; alef with hamza as alef (alef with madda stays), waw and yeh with hamza as waw and
// yeh, teh marbuta and heh with yeh or hamza above as heh; the zero-width non-joiner, spaces,
// kashida, vowel marks and a lone hamza dropped; Latin capitals as small letters. The SQL
// function Fold_Fa does the same on both engines. Stored texts are never folded.
QString foldForSearch(const QString &text);

// A LIKE pattern (with ESCAPE '\') that finds `text`, folded, anywhere in a folded column;
// LIKE's own signs in `text` are taken literally.
QString foldedLikePattern(const QString &text);

// The same folding as SQL for PostgreSQL's translate(): the characters changed, what they
// become, and the characters dropped.
struct FoldTable
{
    QString from;
    QString to;
    QString dropped;
};
const FoldTable &foldTable();

// Sorting in Persian alphabetical order.
QCollator persianCollator();
// The same order as bytes: comparing two keys with memcmp orders their texts as
// persianCollator() does (empty when ICU cannot give it).
QByteArray persianSortKey(const QString &text);

// Address text from a street name, a free address and a house number.
QString addressText(const QString &street, const QString &address, const QString &number);
