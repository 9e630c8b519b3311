#pragma once
// Rules of the date text and of the date field's boxes, without widgets.

#include <QString>
#include <QStringView>

// The lowest year the date field accepts.
inline constexpr int MinDateYear = 1250;

// The value of the leading digits of a text, as the calendar texts are read ("5/" gives 5,
// "" gives 0); Persian and Arabic-Indic digits count as digits.
int leadingNumber(QStringView text);

// Persian (۰-۹) and Arabic-Indic (٠-٩) digits become Latin digits; anything else is unchanged.
QChar latinDigit(QChar c);

// The year box when it is left: empty becomes the current year; one or two digits become
// the latest year ending in them that lies at most one year after the current year; three
// digits are "1" followed by them (407 is 1407); a year below MinDateYear becomes the
// current year.
QString completeYear(const QString &typed, int currentYear);

// Days in a month of the Solar Hijri calendar (the last month has 30 in a leap year); 0
// for a month outside 1 to 12.
int solarMonthLength(int year, int month);

// The month or day box when it is left: padded to two digits, empty and zero become "01".
QString completeMonthDay(const QString &typed);
