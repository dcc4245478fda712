/*
 * Estimates how much memory an operation may still take. The figure is the least of the system's
 * available memory and what the address-space and data limits leave above the process's own use,
 * less a margin and less the bytes that running work has reserved. ask pairs a need with that
 * figure, and refusal words the pair in MiB. times and plus saturate instead of wrapping.
 * setFixedForTests swaps the measurement for a fixed figure, and completes runs an action,
 * reporting bad_alloc as false.
 */
#include "memorybudget.h"

#include "procstatus.h"

#include <QByteArray>
#include <QCoreApplication>

#include <atomic>
#include <cmath>
#include <limits>
#include <new>

#if defined(Q_OS_UNIX)
#include <sys/resource.h>
#endif

namespace {

// The counters are atomic, so reserve and release from different threads do not lose updates.
std::atomic<qint64> reservedBytes = 0;
std::atomic<bool> fixed = false;
std::atomic<qint64> fixedBytes = 0;

constexpr qint64 kiB = 1024;
constexpr qint64 most = std::numeric_limits<qint64>::max();
constexpr double mib = 1024.0 * 1024.0;

// What a limit leaves above the use; -1 when no limit is set or the use is
// not known.
qint64 leftUnder(int resource, const QByteArray &useField)
{
#if defined(Q_OS_UNIX)
    rlimit limit{};
    // A failing call or an unlimited resource gives -1, so this limit is left out of least().
    if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return -1;
    const qint64 useKb = statusKb(useField);
    if (useKb < 0)
        return -1;
    // rlim_t can exceed qint64, so a larger limit is clamped to the qint64 maximum.
    const qint64 cap = limit.rlim_cur > rlim_t(std::numeric_limits<qint64>::max())
                           ? std::numeric_limits<qint64>::max()
                           : qint64(limit.rlim_cur);
    // The use is read in kB. With a 4 GiB limit and VmSize 3,000,000 kB, the result is 4294967296
    // - 3072000000 = 1222967296 bytes. A use above the limit gives 0.
    return std::max<qint64>(cap - useKb * kiB, 0);
#else
    Q_UNUSED(resource);
    Q_UNUSED(useField);
    return -1;
#endif
}

} // namespace

qint64 MemoryBudget::Reading::least() const
{
    qint64 least = -1;
    // Negative readings mean unknown and are skipped; if all three are unknown, least stays -1.
    for (const qint64 v : {systemAvailable, addressSpaceLeft, dataLeft}) {
        if (v >= 0 && (least < 0 || v < least))
            least = v;
    }
    return least;
}

MemoryBudget::Reading MemoryBudget::measure()
{
    Reading r;
    const qint64 kb = kbField(QStringLiteral("/proc/meminfo"), "MemAvailable");
    r.systemAvailable = kb < 0 ? -1 : kb * kiB;
#if defined(Q_OS_UNIX)
    r.addressSpaceLeft = leftUnder(RLIMIT_AS, "VmSize");
    r.dataLeft = leftUnder(RLIMIT_DATA, "VmData");
#endif
    return r;
}

qint64 MemoryBudget::available()
{
    qint64 left = 0;
    if (fixed.load()) {
        left = fixedBytes.load();
    } else {
        const qint64 least = measure().least();
        // With nothing measurable, the budget is unbounded and nothing is refused.
        if (least < 0)
            return std::numeric_limits<qint64>::max();
        left = least - margin;
    }
    // The result can go negative when reservations exceed what is left.
    return left - reserved();
}

void MemoryBudget::reserve(qint64 bytes)
{
    // Negative amounts count as 0. A release must pass the same bytes as its reserve, or the total
    // drifts.
    reservedBytes += std::max<qint64>(bytes, 0);
}

void MemoryBudget::release(qint64 bytes)
{
    reservedBytes -= std::max<qint64>(bytes, 0);
}

qint64 MemoryBudget::reserved()
{
    return reservedBytes.load();
}

void MemoryBudget::setFixedForTests(std::optional<qint64> bytes)
{
    fixedBytes = bytes.value_or(0);
    fixed = bytes.has_value();
}

MemoryBudget::Ask MemoryBudget::ask(qint64 needed, qint64 freed)
{
    // Memory the operation will free counts as available to it, added with saturation.
    return {std::max<qint64>(needed, 0), plus(available(), std::max<qint64>(freed, 0))};
}

QString MemoryBudget::Ask::refusal() const
{
    return QCoreApplication::translate("MemoryBudget", "not enough memory: it would take %1 MiB, %2 MiB are left")
        .arg(mibUp(needed), mibDown(available));
}

qint64 MemoryBudget::times(qint64 count, qint64 each)
{
    if (count <= 0 || each <= 0)
        return 0;
    // 10 x 8 gives 80; a product past the qint64 maximum gives that maximum.
    return count > most / each ? most : count * each;
}

qint64 MemoryBudget::plus(qint64 a, qint64 b)
{
    if (b > 0 && a > most - b)
        return most;
    // The negative side saturates at -most, one above the type's minimum.
    if (b < 0 && a < -most - b)
        return -most;
    return a + b;
}

QString MemoryBudget::mibUp(qint64 bytes)
{
    // A need is rounded up and the available memory down, so 1.5 MiB reads "2" as a need and "1"
    // as available.
    return QString::number(std::ceil(double(std::max<qint64>(bytes, 0)) / mib), 'f', 0);
}

QString MemoryBudget::mibDown(qint64 bytes)
{
    return QString::number(std::floor(double(std::max<qint64>(bytes, 0)) / mib), 'f', 0);
}

bool MemoryBudget::completes(const std::function<void()> &action)
{
    try {
        // Only bad_alloc is caught; any other exception passes to the caller.
        action();
    } catch (const std::bad_alloc &) {
        return false;
    }
    return true;
}

QString MemoryBudget::failedText()
{
    return QCoreApplication::translate("MemoryBudget", "not enough memory");
}
