#pragma once

#include <QString>
#include <QtGlobal>

#include <sys/stat.h>

// The time a walk over outside entries (a folder's listing, a list of names
// to look at) may spend. What one look at an entry costs cannot be known from
// counting entries: a link may name a chain of links whose targets make the
// system walk thousands of names, and a folder on a network may answer
// slowly. So every such walk passes through one of these, step by step:
//
// - A step ends once it has lasted stepNs by the steady clock, so that
//   whoever walks can take a stop, a clear or a new request between steps.
// - The walk has spent its time once the looks of its steps together hold
//   walkNs of its thread's work: the time they lasted less what the thread
//   waited for a processor, so that a busy machine does not cut short an
//   honest walk, while looks that keep the thread waiting on the system
//   still count. Only looks count: the listing itself and the entries it
//   tells enough of are bounded by their counts, so an honest folder within
//   them is never refused for its size, however slowly the system lists it.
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

    // Tests put a clock of their own in place (nullptr: the system's), a
    // cost that each look at an outside name adds to it, and one that each
    // entry of a listing adds.
    using Clock = Times (*)();
    using Cost = void (*)();
    static void setClockForTests(Clock clock);
    static void setLookCostForTests(Cost cost);
    static void setListCostForTests(Cost cost);

    explicit WalkBudget(qint64 walkNs = defaultWalkNs);

    // The steady clock (a test's, when it gives one): no call into the
    // system, cheap enough to read at every entry.
    static qint64 wallNow();

    // Every look at an outside name (a stat, an open) that a walk takes is
    // timed by the steady clock: wallNow() before it, looked() with what that
    // gave after it. The step's end tells how much of its time was the
    // thread's work.
    static void looked(qint64 started);
    // Every entry a listing gives passes here.
    static void listed();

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
    qint64 stepLooksStart_ = 0; // the thread's time in looks when the step began
};

// What a look at a name found, links followed as stat follows them.
struct NameLook {
    bool found = false;       // `info` holds what the name names
    bool throughLink = false; // a link lay on its way (or the system could not tell): timed
    struct stat info {};
};

// One look at what `name` names. Without a link on its way the look costs
// the system a step for each part of the name, so the count of names looked
// at bounds it, however slowly the storage answers: it is not timed. Only
// where a link lies on the way (in the name's folder too), whose target may
// lead through thousands of names, is the look passed through
// WalkBudget::looked().
NameLook lookAtName(const QString &name);

// Whether `name` is a regular file or a link that leads to one (lookAtName).
bool lookIsFile(const QString &name);
