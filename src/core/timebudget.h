#pragma once

#include <QtGlobal>

#include <functional>

// A bound on the time one piece of work may spend, measured from its
// construction by a clock in nanoseconds: the thread's work as walks count
// it (WalkBudget::now().work: what the system spends resolving names shows in
// it, a wait for a busy machine does not) unless a test gives its own.
class TimeBudget
{
public:
    using Clock = std::function<qint64()>;
    TimeBudget(qint64 boundNanoseconds, Clock clock);

    // True once the bound has been spent.
    bool spent() const { return m_clock() - m_start >= m_bound; }

private:
    Clock m_clock;
    qint64 m_bound;
    qint64 m_start;
};
