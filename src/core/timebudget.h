#pragma once

#include <QtGlobal>

#include <functional>

// The CPU time the calling thread has spent so far, in nanoseconds. Work that
// no count of lines or bytes sees (the system resolving a long chain of
// links, say) shows in it, while a wait for a busy machine does not.
qint64 threadCpuNanoseconds();

// A bound on the time one piece of work may spend, measured from its
// construction by a clock in nanoseconds: the thread's CPU time unless a
// test gives its own.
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
