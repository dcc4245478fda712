/*
 * Throttles these lines on the given clock. take decides for each event, and the single-shot timer
 * wakes once the second since the last line is over. writeHeld then hands the count to the summary
 * and starts a new second.
 */
#include "burstlines.h"

#include <algorithm>
#include <chrono>
#include <utility>

qint64 BurstLines::steadyNow()
{
    using namespace std::chrono;
    return qint64(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

BurstLines::BurstLines(Clock clock, std::function<void(qint64)> summary)
    : m_clock(std::move(clock))
    , m_summary(std::move(summary))
{
    m_due.setSingleShot(true);
    m_due.setTimerType(Qt::PreciseTimer);
    // The second is counted on the clock; the timer only wakes it.
    m_due.callOnTimeout([this] {
        const qint64 left = m_lastLine + second - m_clock();
        if (left > 0)
            m_due.start(int(std::min(left, second)));
        else
            writeHeld();
    });
}

BurstLines::~BurstLines()
{
    writeHeld();
}

bool BurstLines::take()
{
    const qint64 t = m_clock();
    // Events 0 ms and 1000 ms apart both pass; one 999 ms after the last line is counted.
    if (m_held == 0 && (!m_wroteAny || t - m_lastLine >= second)) {
        m_wroteAny = true;
        m_lastLine = t;
        return true;
    }
    ++m_held;
    if (!m_due.isActive())
        m_due.start(int(std::clamp(m_lastLine + second - t, qint64(0), second)));
    return false;
}

void BurstLines::writeHeld()
{
    if (m_held == 0)
        return;
    m_due.stop();
    m_wroteAny = true;
    m_lastLine = m_clock();
    m_summary(std::exchange(m_held, 0));
}
