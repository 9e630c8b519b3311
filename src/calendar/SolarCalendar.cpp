/*
 * Keeps an optional fixed date that clockToday returns instead of the system date, and turns dates
 * into Solar Hijri text through Qt's Jalali calendar; currentSolarYear follows the override too.
 */
#include "SolarCalendar.h"

#include <QCalendar>

namespace {
QDate &todayOverride()
{
    // A default QDate is invalid, so the system clock is used until an override is set.
    static QDate date;
    return date;
}
} // namespace

QDate clockToday()
{
    return todayOverride().isValid() ? todayOverride() : QDate::currentDate();
}

void setClockTodayOverride(const QDate &date)
{
    todayOverride() = date;
}

QString solarHijriText(const QDate &date)
{
    if (!date.isValid())
        return {};
    const QCalendar::YearMonthDay p = QCalendar(QCalendar::System::Jalali).partsFromDate(date);
    return QStringLiteral("%1/%2/%3").arg(p.year, 4, 10, QLatin1Char('0')).arg(p.month).arg(p.day);
}

int currentSolarYear()
{
    return QCalendar(QCalendar::System::Jalali).partsFromDate(clockToday()).year;
}
