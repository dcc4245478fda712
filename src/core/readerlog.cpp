#include "readerlog.h"

namespace {

thread_local bool muted = false;
// What a muted reader writes goes here and is dropped with its next line.
thread_local QString dropped;

} // namespace

QDebug readerDebug()
{
    if (!muted)
        return QMessageLogger().debug();
    dropped.clear();
    return QDebug(&dropped);
}

MutedReaders::MutedReaders(bool mute)
    : was_(muted)
{
    muted = was_ || mute;
}

MutedReaders::~MutedReaders()
{
    muted = was_;
}
