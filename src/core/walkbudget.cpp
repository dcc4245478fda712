#include "walkbudget.h"

#include <QFile>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <optional>

#include <cerrno>

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

namespace {

std::atomic<WalkBudget::Clock> testClock{nullptr};
std::atomic<WalkBudget::Cost> testCost{nullptr};
std::atomic<WalkBudget::Cost> testListCost{nullptr};

// Steady time this thread has spent in looks: a step runs on one thread, and
// the looks it takes are made by functions that know no budget.
thread_local qint64 lookWallNs = 0;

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

void WalkBudget::setListCostForTests(Cost cost)
{
    testListCost = cost;
}

qint64 WalkBudget::wallNow()
{
    const Clock clock = testClock.load();
    return clock ? clock().wall : steadyNs();
}

void WalkBudget::looked(qint64 started)
{
    if (const Cost cost = testCost.load())
        cost();
    lookWallNs += std::max<qint64>(wallNow() - started, 0);
}

void WalkBudget::listed()
{
    if (const Cost cost = testListCost.load())
        cost();
}

void WalkBudget::startStep()
{
    stepStart_ = now();
    stepLooksStart_ = lookWallNs;
}

bool WalkBudget::stepOver() const
{
    // The steady clock alone: it is read after every entry, and costs no
    // call into the system.
    return wallNow() - stepStart_.wall >= stepNs;
}

void WalkBudget::endStep()
{
    // The scheduler's figures are read once a step, for the step: its looks
    // count at the share of its time that was the thread's work.
    const Times end = now();
    const qint64 wall = end.wall - stepStart_.wall;
    const qint64 work = std::clamp<qint64>(end.work - stepStart_.work, 0, std::max<qint64>(wall, 0));
    const qint64 looks = std::clamp<qint64>(lookWallNs - stepLooksStart_, 0, std::max<qint64>(wall, 0));
    if (wall > 0)
        workNs_ += qint64(double(looks) * double(work) / double(wall));
}

namespace {

enum class PlainLook { Found, NotThere, ThroughLink };

// The name resolved by the system from `at` with links refused on the whole
// way: a link anywhere makes it fail at once, before it is followed.
PlainLook plainLook(int at, const char *path, struct stat &info)
{
#if defined(SYS_openat2)
    open_how how{};
    how.flags = O_PATH | O_CLOEXEC;
    how.resolve = RESOLVE_NO_SYMLINKS;
    const int fd = int(::syscall(SYS_openat2, at, path, &how, sizeof how));
    if (fd >= 0) {
        const bool got = ::fstat(fd, &info) == 0;
        ::close(fd);
        return got ? PlainLook::Found : PlainLook::NotThere;
    }
    switch (errno) {
    case ENOENT:
    case ENOTDIR:
    case EACCES:
    case ENAMETOOLONG:
        return PlainLook::NotThere;
    default:
        // ELOOP: a link on the way. Anything else (a system without the
        // call) is taken as one: the look is timed, as every look once was.
        return PlainLook::ThroughLink;
    }
#else
    Q_UNUSED(at);
    Q_UNUSED(path);
    Q_UNUSED(info);
    return PlainLook::ThroughLink;
#endif
}

// A timed look, links followed.
bool timedStat(int at, const char *path, struct stat &info)
{
    const qint64 started = WalkBudget::wallNow();
    const bool found = ::fstatat(at, path, &info, 0) == 0;
    WalkBudget::looked(started);
    return found;
}

} // namespace

NameLook lookAtName(const QString &name)
{
    NameLook look;
    // The system ends a name at a NUL and would look at another one.
    if (name.isEmpty() || name.contains(QChar(u'\0')))
        return look;
    const QByteArray path = QFile::encodeName(name);
    switch (plainLook(AT_FDCWD, path.constData(), look.info)) {
    case PlainLook::Found:
        look.found = true;
        return look;
    case PlainLook::NotThere:
        return look;
    case PlainLook::ThroughLink:
        break;
    }
    look.throughLink = true;
    look.found = timedStat(AT_FDCWD, path.constData(), look.info);
    return look;
}

bool lookIsFile(const QString &name)
{
    const NameLook look = lookAtName(name);
    return look.found && S_ISREG(look.info.st_mode);
}
