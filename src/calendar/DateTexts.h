#pragma once
// Today's date and the date texts of the program.

#include <QDate>
#include <QString>
#include <functional>

// Sets Session::today (yyyy/mm/dd, Solar Hijri, Latin digits) and Session::todayText (the long
// Persian sentence) from clockToday(). With toStatusBar, also hands both to the status-bar
// writer, when the main window has installed one.
void updateToday(bool toStatusBar);

// Writes today's date and sentence into the main window's status bar.
using StatusBarWriter = std::function<void(const QString &dateToday, const QString &dateTodayText)>;
void setStatusBarWriter(StatusBarWriter writer);

// Builds the fixed-width date text from the calendar component's text ("1387/5/3" gives
// "1387/05/03" with "/").
QString padDateText(const QString &text, const QString &separator = QStringLiteral("/"));

// The long sentence of a date text: weekday name, day in words, month name, " سال ", year in
// words. weekday: Sunday = 1 to Saturday = 7.
QString dateSentence(const QString &date, int weekday);

// The weekday number of a date: Sunday = 1 to Saturday = 7.
int weekdayNumber(const QDate &date);
