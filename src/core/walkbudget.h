#pragma once

#include <QString>
#include <QtGlobal>

// The time a walk over outside entries (a folder's listing, a list of names
// to look at) may spend. What one look at an entry costs cannot be known from
// counting entries: a link may name a chain of links whose targets make the
// system walk thousands of names, and a folder on a network may answer
// slowly. So every such walk passes through one of these, step by step:
//
// - A step ends once it has lasted stepNs by the steady clock, so that
//   whoever walks can take a stop, a clear or a new request between steps.
// - The walk has spent its time once its steps together hold walkNs of its
//   thread's work: the time they lasted less what the thread waited for a
//   processor, so that a busy machine does not cut short an honest walk,
//   while looks that keep the thread waiting on the system still count.
//
// Counts of entries or work bound what they bound beside it.
class WalkBudget
{
public:
    static constexpr qint64 stepNs = 50'000'000;
    static constexpr qint64 defaultWalkNs = 1'000'000'000;

    // Nanoseconds: the steady clock, and the calling thread's work so far.
    struct Times {
        qint64 wall = 0;
        qint64 work = 0;
    };
    static Times now();

    // Tests put a clock of their own in place (nullptr: the system's), and
    // a cost that each look at an outside name adds to it.
    using Clock = Times (*)();
    using Cost = void (*)();
    static void setClockForTests(Clock clock);
    static void setLookCostForTests(Cost cost);

    explicit WalkBudget(qint64 walkNs = defaultWalkNs);

    // Every look at an outside name (a stat, an open) that a walk takes
    // passes here after it is taken.
    static void looked();

    void startStep();
    // Whether the step under way has lasted its time: end it now.
    bool stepOver() const;
    // Counts the step's work into the walk's; once per startStep.
    void endStep();
    // The steps so far hold the walk's time.
    bool walkOver() const { return workNs_ >= walkNs_; }
    qint64 workNs() const { return workNs_; }

private:
    qint64 walkNs_;
    qint64 workNs_ = 0;
    Times stepStart_;
};

// Whether `name` is a regular file or a link that leads to one: one look,
// passed through WalkBudget::looked().
bool lookIsFile(const QString &name);
