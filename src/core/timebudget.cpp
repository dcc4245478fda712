#include "timebudget.h"

#include <ctime>
#include <utility>

qint64 threadCpuNanoseconds()
{
    timespec t{};
    if (::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t) != 0)
        return 0;
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

TimeBudget::TimeBudget(qint64 boundNanoseconds, Clock clock)
    : m_clock(clock ? std::move(clock) : Clock(&threadCpuNanoseconds))
    , m_bound(boundNanoseconds)
    , m_start(m_clock())
{
}
