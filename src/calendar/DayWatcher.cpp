#include "DayWatcher.h"

#include "DateTexts.h"
#include "SolarCalendar.h"

#include <QDateTime>

using namespace std::chrono_literals;

DayWatcher::DayWatcher(QObject *parent) : QObject(parent), m_day(clockToday())
{
    m_midnight.setSingleShot(true);
    // A coarse timer may fire minutes late over a span of hours.
    m_midnight.setTimerType(Qt::PreciseTimer);
    connect(&m_midnight, &QTimer::timeout, this, [this] {
        checkNow();
        armMidnight();
    });
    connect(&m_check, &QTimer::timeout, this, &DayWatcher::checkNow);
    m_check.start(1min);
    armMidnight();
}

void DayWatcher::setCheckInterval(std::chrono::milliseconds interval)
{
    m_check.start(interval);
}

void DayWatcher::checkNow()
{
    const QDate today = clockToday();
    if (today == m_day)
        return;
    m_day = today;
    updateToday(true);
    armMidnight();
    emit dayChanged();
}

void DayWatcher::armMidnight()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime midnight = now.date().addDays(1).startOfDay();
    // One second past midnight, so that the clock already shows the new day.
    m_midnight.start(std::chrono::milliseconds(now.msecsTo(midnight)) + 1s);
}
