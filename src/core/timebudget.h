#pragma once

#include <QtGlobal>

#include <functional>

// A bound on the time one piece of work may spend, measured from its
// construction by a clock in nanoseconds: the thread's work as walks count
// it (WalkBudget::now().work: what the system spends resolving names shows in
// it, a wait for a busy machine does not) unless a test gives its own.
//
// That clock costs a call into the system, more than a small piece of work
// such as a line, so it is read as a walk reads it: once a step, a step
// ending after stepChecks checks or once it has lasted a walk's step by the
// steady clock. The bound is met at most a step late, and honest work is
// bounded by its count, not by the clock.
class TimeBudget
{
public:
    using Clock = std::function<qint64()>;
    static constexpr int stepChecks = 1024;
    // `steady`, for tests: the clock that ends a step; empty: `clock` when
    // one is given, else WalkBudget::wallNow().
    TimeBudget(qint64 boundNanoseconds, Clock clock, Clock steady = {});

    // True once the bound has been spent (as the clock was read last).
    bool spent();

private:
    Clock m_steady; // before m_clock, which takes the clock given
    Clock m_clock;
    qint64 m_bound;
    qint64 m_start;
    qint64 m_stepStart;
    int m_checks = 0;
    bool m_spent = false;
};
