/*
 * One SwapInPipe at a time is registered in a shared atomic pointer and sees each call of the
 * before-open hook. On the nth open of its path, it replaces the file with a watched named pipe.
 */
#include "swapinpipe.h"

#include "core/textfile.h"

#include <QFile>
#include <QFileInfo>

namespace {
std::atomic<SwapInPipe *> active = nullptr;
}

SwapInPipe::SwapInPipe(const QString &path, int nth)
    : path_(QFileInfo(path).absoluteFilePath())
    , nth_(nth)
{
    active = this;
    setBeforeOpenHook(&SwapInPipe::beforeOpen);
}

SwapInPipe::~SwapInPipe()
{
    setBeforeOpenHook(nullptr);
    active = nullptr;
}

bool SwapInPipe::swapped() const
{
    QMutexLocker lock(&mutex_);
    return pipe_ && pipe_->created();
}

bool SwapInPipe::stopAndCheckBlocked() const
{
    QMutexLocker lock(&mutex_);
    return pipe_ && pipe_->stopAndCheckBlocked();
}

void SwapInPipe::beforeOpen(const QString &name)
{
    SwapInPipe *swap = active.load();
    // Only opens of this path count: with nth 2, the first open passes untouched and the second
    // finds the pipe.
    if (!swap || QFileInfo(name).absoluteFilePath() != swap->path_ || ++swap->opens_ != swap->nth_)
        return;
    QMutexLocker lock(&swap->mutex_);
    QFile::remove(swap->path_);
    swap->pipe_ = std::make_unique<FifoWatch>(swap->path_);
}
