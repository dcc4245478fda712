#pragma once

// A data limit set on the test process for real, for the memory checks and
// for allocations that fail as they do under `prlimit --data`.

#include <QString>
#include <QtGlobal>

#include <sys/resource.h>

// While it lives, the process may hold `room` bytes more than it holds as it
// is made (VmData): the soft RLIMIT_DATA is lowered to that, and put back on
// destruction or by lift(). Memory asked for beyond it is refused by the
// system, and the memory budget's figure shrinks to what is left under it.
class DataLimit
{
public:
    enum class State {
        Set,
        LowerAlready, // a limit lower than that is in force already: nothing changed
        Failed,       // the use could not be read or the limit not set
    };

    explicit DataLimit(qint64 room);
    ~DataLimit();
    DataLimit(const DataLimit &) = delete;
    DataLimit &operator=(const DataLimit &) = delete;

    // What became of the limit as it was made.
    State state() const { return state_; }
    // Puts the limit found back; nothing when it was not lowered.
    void lift();

private:
    rlimit old_{};
    State state_ = State::Failed;
    bool lowered_ = false;
};

// Under AddressSanitizer a failed allocation ends the process instead of
// throwing std::bad_alloc, and freed blocks are held back a while before the
// system gets them again: a test that lets an allocation fail under a limit
// cannot run in that build.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool failedAllocationEndsTheProcess = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool failedAllocationEndsTheProcess = true;
#else
inline constexpr bool failedAllocationEndsTheProcess = false;
#endif
#else
inline constexpr bool failedAllocationEndsTheProcess = false;
#endif
