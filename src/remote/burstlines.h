#pragma once

#include <QTimer>

#include <functional>

// Debug lines of an event that peers can cause as often as they like (a
// connection refused or ended, an event dropped while a link is down): the
// first is written at once, as it is; those that follow within a second of
// a line are counted, and when that second is over one line tells how many
// there were. So such events write a line a second at most, and a timer runs
// only while a count waits.
class BurstLines
{
public:
    // Milliseconds on a steady clock.
    using Clock = std::function<qint64()>;
    static qint64 steadyNow();
    // `summary` writes the line for the events counted (count, at least 1).
    // The second is one of `clock`.
    BurstLines(Clock clock, std::function<void(qint64 count)> summary);
    // What is counted is written before it goes.
    ~BurstLines();
    BurstLines(const BurstLines &) = delete;
    BurstLines &operator=(const BurstLines &) = delete;

    // True when the event's own line is to be written now; false when it was
    // counted for the next summary.
    bool take();
    // Events counted whose line has not been written yet.
    qint64 held() const { return m_held; }

private:
    static constexpr qint64 second = 1000; // ms on the clock
    void writeHeld();

    Clock m_clock;
    std::function<void(qint64)> m_summary;
    qint64 m_lastLine = 0;
    bool m_wroteAny = false;
    qint64 m_held = 0;
    QTimer m_due; // runs while m_held > 0
};
