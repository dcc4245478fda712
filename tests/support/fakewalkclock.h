#pragma once

#include "core/walkbudget.h"

#include <atomic>

// A clock for every WalkBudget while it lives: it stands still but for what
// each look at an outside name and each entry of a listing cost, so that a
// test, not the speed of the machine, decides how long a walk lasts. One at
// a time.
class FakeWalkClock
{
public:
    explicit FakeWalkClock(qint64 lookNs, qint64 listNs = 0)
    {
        s_now = 0;
        s_looks = 0;
        s_lookNs = lookNs;
        s_listNs = listNs;
        WalkBudget::setClockForTests(&times);
        WalkBudget::setLookCostForTests(&look);
        WalkBudget::setListCostForTests(&list);
    }
    ~FakeWalkClock()
    {
        WalkBudget::setListCostForTests(nullptr);
        WalkBudget::setLookCostForTests(nullptr);
        WalkBudget::setClockForTests(nullptr);
    }
    FakeWalkClock(const FakeWalkClock &) = delete;
    FakeWalkClock &operator=(const FakeWalkClock &) = delete;

    // Looks taken since it was made.
    static qint64 looks() { return s_looks.load(); }

private:
    static WalkBudget::Times times()
    {
        const qint64 now = s_now.load();
        return {now, now};
    }
    static void look()
    {
        s_now += s_lookNs.load();
        ++s_looks;
    }
    static void list() { s_now += s_listNs.load(); }

    static inline std::atomic<qint64> s_now{0};
    static inline std::atomic<qint64> s_lookNs{0};
    static inline std::atomic<qint64> s_listNs{0};
    static inline std::atomic<qint64> s_looks{0};
};
