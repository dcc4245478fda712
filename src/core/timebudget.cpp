#include "timebudget.h"

#include "walkbudget.h"

#include <utility>

TimeBudget::TimeBudget(qint64 boundNanoseconds, Clock clock)
    : m_clock(clock ? std::move(clock) : Clock([] { return WalkBudget::now().work; }))
    , m_bound(boundNanoseconds)
    , m_start(m_clock())
{
}
