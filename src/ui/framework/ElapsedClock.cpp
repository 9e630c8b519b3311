/*
 * Every ElapsedClock shares one QElapsedTimer, started on the first reading by any of them.
 */
#include "ElapsedClock.h"

#include <QElapsedTimer>

qint64 ElapsedClock::milliseconds() const
{
    static const QElapsedTimer started = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return started.elapsed();
}

const ElapsedClock &ElapsedClock::steady()
{
    static const ElapsedClock clock;
    return clock;
}
