/*
 * Builds the day's date texts and hands them to an optional status-bar callback. updateToday pads
 * clockToday()'s Solar Hijri text into Session::today and turns it, with weekdayNumber, into the
 * sentence in Session::todayText. It passes both to the writer installed by setStatusBarWriter.
 * With no writer, or toStatusBar false, only the Session fields change.
 */
#include "DateTexts.h"

#include "DateRules.h"
#include "NumberWords.h"
#include "PersianText.h"
#include "Session.h"
#include "SolarCalendar.h"

#include <QDate>

namespace {

StatusBarWriter &statusBarWriter()
{
    static StatusBarWriter writer;
    return writer;
}

// Each name begins with a space: the sentence is their plain concatenation. The names keep
// the Arabic yeh and kaf the program has always written.
const QString &weekdayName(int weekday)
{
    static const QString names[] = {QStringLiteral(" يكشنبه"),   QStringLiteral(" دوشنبه"),
                                    QStringLiteral(" سه شنبه"),  QStringLiteral(" چهارشنبه"),
                                    QStringLiteral(" پنج شنبه"), QStringLiteral(" جمعه"),
                                    QStringLiteral(" شنبه")};
    static const QString none;
    return weekday >= 1 && weekday <= 7 ? names[weekday - 1] : none;
}

QString monthName(int month)
{
    if (month < 1 || month > 12)
        return QLatin1Char(' ') + QString::number(month);
    return QLatin1Char(' ') + persianMonthNames().at(month - 1) + QStringLiteral(" ماه");
}

} // namespace

void setStatusBarWriter(StatusBarWriter writer)
{
    statusBarWriter() = std::move(writer);
}

int weekdayNumber(const QDate &date)
{
    // Qt numbers Monday 1 to Sunday 7; this gives Sunday 1 and Saturday 7, the order weekdayName
    // indexes (Monday: 1 % 7 + 1 = 2).
    return date.dayOfWeek() % 7 + 1;
}

void updateToday(bool toStatusBar)
{
    const QDate today = clockToday();
    Session::today = padDateText(solarHijriText(today), QStringLiteral("/"));
    Session::todayText = dateSentence(Session::today, weekdayNumber(today));
    if (toStatusBar && statusBarWriter())
        statusBarWriter()(Session::today, Session::todayText);
}

QString padDateText(const QString &text, const QString &separator)
{
    // Reads fixed positions: the year from the first four characters, the month from positions 5
    // and 6, and the day from the last two. "1403/5/7" gives month "5/" read as 5, then "05", and
    // day "/7", then "07": "1403/05/07".
    const int year = leadingNumber(QStringView(text).left(4));
    QString month = QString::number(leadingNumber(QStringView(text).mid(5, 2)));
    if (month.size() == 1)
        month.prepend(QLatin1Char('0'));
    QString day = text.right(2);
    if (day.startsWith(QLatin1Char('/')))
        day = QLatin1Char('0') + day.right(1);
    return QString::number(year) + separator + month + separator + day;
}

QString dateSentence(const QString &date, int weekday)
{
    // Expects the padded yyyy/mm/dd form that padDateText returns.
    const int day = leadingNumber(QStringView(date).mid(8, 2));
    const int month = leadingNumber(QStringView(date).mid(5, 2));
    const int year = leadingNumber(QStringView(date).left(4));
    return weekdayName(weekday) + QLatin1Char(' ') + numberWords(day, 0) + monthName(month) +
           QStringLiteral(" سال ") + numberWords(year, 0);
}
