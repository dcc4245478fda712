#include "fifowatch.h"

#include <QFile>

#include <chrono>
#include <cstdio>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// True when a thread of this process waits in an open of a named pipe for
// the pipe's other end.
bool threadWaitsForPipe()
{
    DIR *tasks = ::opendir("/proc/self/task");
    if (!tasks)
        return false;
    bool waits = false;
    while (const dirent *task = ::readdir(tasks)) {
        if (task->d_name[0] == '.')
            continue;
        char path[300];
        std::snprintf(path, sizeof path, "/proc/self/task/%s/wchan", task->d_name);
        const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        char name[64] = {};
        const ssize_t n = ::read(fd, name, sizeof name - 1);
        ::close(fd);
        if (n > 0 && (std::strcmp(name, "wait_for_partner") == 0 || std::strcmp(name, "fifo_open") == 0)) {
            waits = true;
            break;
        }
    }
    ::closedir(tasks);
    return waits;
}

} // namespace

FifoWatch::FifoWatch(const QString &path)
    : path_(QFile::encodeName(path))
{
    created_ = ::mkfifo(path_.constData(), 0600) == 0;
    if (created_)
        thread_ = std::thread([this] { watch(); });
}

FifoWatch::~FifoWatch()
{
    stopAndCheckBlocked();
}

bool FifoWatch::stopAndCheckBlocked()
{
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
    return blocked_;
}

void FifoWatch::watch()
{
    while (!stop_) {
        // Looked at before the pipe gets the other end, which would end the wait.
        const bool waiting = threadWaitsForPipe();
        // Opening for writing without blocking succeeds only while a reader
        // has the pipe open or waits in opening it; and lets a waiting reader go.
        const int writer = ::open(path_.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (writer >= 0)
            ::close(writer);
        if (waiting) {
            blocked_ = true;
            // A writer waits for a reader: only then does the watch come as
            // one, as it would let a writer that does not wait open the pipe.
            const int reader = ::open(path_.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            if (reader >= 0)
                ::close(reader);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}
