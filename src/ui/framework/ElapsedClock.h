#pragma once
// Time for what depends on a person's pace: how long between two typed keys, how long the
// splash has been fading. A window that needs it reads this clock rather than a timer of its
// own, so that a test can move time by hand instead of waiting on a loaded machine.

#include <QtGlobal>

class ElapsedClock
{
public:
    virtual ~ElapsedClock() = default;

    // Milliseconds since a fixed start; never goes back.
    virtual qint64 milliseconds() const;

    // The program's clock: a monotonic one, started with the first reading.
    static const ElapsedClock &steady();
};
