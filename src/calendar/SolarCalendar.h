#pragma once
// The calendar component: today's date from the system clock and its Solar Hijri form.

#include <QDate>
#include <QString>

// Today's date from the system clock, or the date fixed by setClockTodayOverride.
QDate clockToday();

// Fixes the date that clockToday() returns (tests, demonstrations); an invalid date
// returns to the system clock.
void setClockTodayOverride(const QDate &date);

// The Solar Hijri date of a Gregorian date as the calendar component writes it: a
// four-digit year, "/", the month, "/", the day, month and day without leading zeros
// ("1405/9/21"). Empty for an invalid date.
QString solarHijriText(const QDate &date);

// The Solar Hijri year of clockToday().
int currentSolarYear();
