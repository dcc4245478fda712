/*
 * Lowers the soft data limit to current use plus room and records the outcome in state_; lift or
 * destruction restores the old limit once.
 */
#include "datalimit.h"

#include "core/procstatus.h"

DataLimit::DataLimit(qint64 room)
{
    if (getrlimit(RLIMIT_DATA, &old_) != 0)
        return;
    const qint64 dataKb = statusKb("VmData");
    if (dataKb <= 0)
        return;
    rlimit lowered = old_;
    lowered.rlim_cur = rlim_t(dataKb * 1024 + room);
    // A finite limit already below the target is left untouched.
    if (old_.rlim_cur != RLIM_INFINITY && old_.rlim_cur < lowered.rlim_cur) {
        state_ = State::LowerAlready;
        return;
    }
    lowered_ = setrlimit(RLIMIT_DATA, &lowered) == 0;
    if (lowered_)
        state_ = State::Set;
}

DataLimit::~DataLimit()
{
    lift();
}

void DataLimit::lift()
{
    if (lowered_)
        setrlimit(RLIMIT_DATA, &old_);
    lowered_ = false;
}
