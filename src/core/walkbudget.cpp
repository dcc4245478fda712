#include "walkbudget.h"

#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <optional>

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

namespace {

std::atomic<WalkBudget::Clock> testClock{nullptr};
std::atomic<WalkBudget::Cost> testCost{nullptr};

qint64 steadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// What the calling thread has waited for a processor, from the system's
// scheduler figures ("run wait slices"); none where they cannot be read.
std::optional<qint64> waitedNs()
{
    const int fd = ::open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    char text[96];
    const ssize_t got = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (got <= 0)
        return std::nullopt;
    text[got] = '\0';
    char *end = nullptr;
    std::strtoll(text, &end, 10);
    if (end == text)
        return std::nullopt;
    const char *waitText = end;
    const long long waited = std::strtoll(waitText, &end, 10);
    if (end == waitText || waited < 0)
        return std::nullopt;
    return waited;
}

// The thread's processor time, where the scheduler's figures are missing.
qint64 threadCpuNs()
{
    timespec t{};
    if (::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t) != 0)
        return 0;
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

} // namespace

WalkBudget::Times WalkBudget::now()
{
    if (const Clock clock = testClock.load())
        return clock();
    const qint64 wall = steadyNs();
    const std::optional<qint64> waited = waitedNs();
    return {wall, waited ? wall - *waited : threadCpuNs()};
}

void WalkBudget::setClockForTests(Clock clock)
{
    testClock = clock;
}

void WalkBudget::setLookCostForTests(Cost cost)
{
    testCost = cost;
}

WalkBudget::WalkBudget(qint64 walkNs)
    : walkNs_(walkNs)
{
}

void WalkBudget::looked()
{
    if (const Cost cost = testCost.load())
        cost();
}

void WalkBudget::startStep()
{
    stepStart_ = now();
}

bool WalkBudget::stepOver() const
{
    // The steady clock alone: it is read after every entry, and costs no
    // call into the system.
    const Clock clock = testClock.load();
    const qint64 wall = clock ? clock().wall : steadyNs();
    return wall - stepStart_.wall >= stepNs;
}

void WalkBudget::endStep()
{
    const Times end = now();
    workNs_ += std::max<qint64>(end.work - stepStart_.work, 0);
}

bool lookIsFile(const QString &name)
{
    const bool file = QFileInfo(name).isFile();
    WalkBudget::looked();
    return file;
}
