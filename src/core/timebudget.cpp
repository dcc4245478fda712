/*
 * Bounds one piece of work by a clock, reading that costly clock only when a step ends: after
 * stepChecks calls or one walk step by the steady clock. Once spent, it stays spent.
 */
#include "timebudget.h"

#include "walkbudget.h"

#include <utility>

// m_steady is declared first, so it copies clock before m_clock moves from it.
TimeBudget::TimeBudget(qint64 boundNanoseconds, Clock clock, Clock steady)
    : m_steady(steady ? std::move(steady) : clock ? clock : Clock(&WalkBudget::wallNow))
    , m_clock(clock ? std::move(clock) : Clock([] { return WalkBudget::now().work; }))
    , m_bound(boundNanoseconds)
    , m_start(m_clock())
    , m_stepStart(m_steady())
{
}

bool TimeBudget::spent()
{
    if (m_spent)
        return true;
    if (++m_checks < stepChecks && m_steady() - m_stepStart < WalkBudget::stepNs)
        return false;
    m_checks = 0;
    m_spent = m_clock() - m_start >= m_bound;
    m_stepStart = m_steady();
    return m_spent;
}
