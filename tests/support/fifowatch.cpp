#include "fifowatch.h"

#include <QFile>

#include <chrono>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

FifoWatch::FifoWatch(const QString &path)
    : path_(QFile::encodeName(path))
{
    created_ = ::mkfifo(path_.constData(), 0600) == 0;
    if (created_)
        thread_ = std::thread([this] { watch(); });
}

FifoWatch::~FifoWatch()
{
    stopAndCheckOpened();
}

bool FifoWatch::stopAndCheckOpened()
{
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
    return opened_;
}

void FifoWatch::watch()
{
    while (!stop_) {
        // Opening for writing without blocking succeeds only while a reader has it open.
        const int fd = ::open(path_.constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) {
            opened_ = true;
            ::close(fd);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}
