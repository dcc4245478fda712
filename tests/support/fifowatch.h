#pragma once

#include <QString>

#include <atomic>
#include <thread>

// A named pipe for tests of readers that must not open one. A reader that
// opens a pipe blocks until a writer comes; the watch comes as that writer
// (and leaves at once, so the reader sees an empty pipe), so such a test
// fails quickly instead of hanging, and says that the pipe was opened.
class FifoWatch
{
public:
    explicit FifoWatch(const QString &path); // makes the pipe and starts watching
    ~FifoWatch();
    FifoWatch(const FifoWatch &) = delete;
    FifoWatch &operator=(const FifoWatch &) = delete;

    bool created() const { return created_; }
    // Stops watching; true when a reader had the pipe open meanwhile.
    bool stopAndCheckOpened();

private:
    void watch();

    QByteArray path_;
    bool created_ = false;
    std::atomic<bool> stop_ = false;
    std::atomic<bool> opened_ = false;
    std::thread thread_;
};
