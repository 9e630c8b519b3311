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

// Arabic yeh and kaf become their Persian forms and every kind of digit a Latin digit,
// so that a text typed on one keyboard is found from another.
QString foldForSearch(const QString &text);

// Sorting in Persian alphabetical order.
QCollator persianCollator();

// Address text from a street name, a free address and a house number.
QString addressText(const QString &street, const QString &address, const QString &number);
