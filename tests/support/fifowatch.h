#pragma once

#include <QString>

#include <atomic>
#include <thread>

// A named pipe for tests of readers (and appenders) that must not wait on
// one. Code that opens a pipe without O_NONBLOCK waits until the other end
// comes; the watch comes as that end (and leaves at once, so a reader sees an
// empty pipe), so such a test fails quickly instead of hanging, and says that
// the code waited. Code that opens the pipe without waiting, finds it is no
// regular file and closes it again is what the program does, and is no
// waiter: the watch tells the two apart by what the system says this
// process's threads wait for (Linux names the wait of an open on a pipe
// "wait_for_partner" or "fifo_open"). Where the system names no waits, the
// watch still lets a waiting reader go but cannot say that it waited.
class FifoWatch
{
public:
    explicit FifoWatch(const QString &path); // makes the pipe and starts watching
    ~FifoWatch();
    FifoWatch(const FifoWatch &) = delete;
    FifoWatch &operator=(const FifoWatch &) = delete;

    bool created() const { return created_; }
    // Stops watching; true when an open of the pipe waited meanwhile.
    bool stopAndCheckBlocked();

private:
    void watch();

    QByteArray path_;
    bool created_ = false;
    std::atomic<bool> stop_ = false;
    std::atomic<bool> blocked_ = false;
    std::thread thread_;
};
