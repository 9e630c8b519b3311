#pragma once
// Keeps Session::today current while the program runs: a program left open overnight must not
// propose yesterday's date for new letters.

#include <QDate>
#include <QObject>
#include <QTimer>
#include <chrono>

class DayWatcher : public QObject
{
    Q_OBJECT
public:
    // Starts watching from clockToday(). A timer fires at local midnight; a slower check
    // catches what the midnight timer misses (suspend and resume, a clock set by hand).
    explicit DayWatcher(QObject *parent = nullptr);

    void setCheckInterval(std::chrono::milliseconds interval);
    QDate day() const { return m_day; }

public slots:
    // When the calendar day has changed: runs updateToday(true), then emits dayChanged.
    void checkNow();

signals:
    // Session::today and Session::todayText already hold the new day.
    void dayChanged();

private:
    void armMidnight();

    QDate m_day;
    QTimer m_midnight;
    QTimer m_check;
};
