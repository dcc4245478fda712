#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>

// The memory that loads and the work on what they loaded may still take.
// Before a load reads any pixel, and before an action makes buffers sized by
// the images or an area (a 2-D run's maps, a calibration, a sum-up, ...), it
// compares what it would add with available(): the least of what the system
// reports available and what the process's address-space and data limits
// (where one is set) leave above its current use, less a margin kept for all
// else the program makes, and less what loads under way have reserved and not
// read yet. A process that asks for more than its data limit is aborted, with
// everything the user had; a load or an action refused beforehand loses
// nothing.
class MemoryBudget
{
public:
    // Kept free for spectra, maps, display images and the rest.
    static constexpr qint64 margin = qint64(256) << 20;

    // What the figure was measured from, in bytes; -1 where nothing is known
    // or no limit is set.
    struct Reading {
        qint64 systemAvailable = -1; // MemAvailable of /proc/meminfo
        qint64 addressSpaceLeft = -1; // RLIMIT_AS less VmSize
        qint64 dataLeft = -1;         // RLIMIT_DATA less VmData
        // The least of the known figures; -1 when none is known.
        qint64 least() const;
    };
    static Reading measure();

    // Bytes a load may still take; may be 0 or less. Without any known
    // figure, as large as a qint64 goes.
    static qint64 available();

    // A load that was let in holds what it will read until it has read it
    // (or stops): what one load reserved is not offered to the next.
    static void reserve(qint64 bytes);
    static void release(qint64 bytes);
    static qint64 reserved();

    // What an action would allocate against what is left for it.
    struct Ask {
        qint64 needed = 0;    // bytes it would take
        qint64 available = 0; // bytes left for it, with what it gives back first
        bool fits() const { return needed <= available; }
        // Why it is refused, in words for the user: "not enough memory: it
        // would take N MiB, M MiB are left".
        QString refusal() const;
    };
    // An action that would allocate `needed` bytes once it has given back
    // `freed` (the buffers it replaces, which go before the new ones are made).
    static Ask ask(qint64 needed, qint64 freed = 0);

    // count x each bytes, and a + b, held at the largest qint64 instead of
    // overflowing: sizes come from images, areas and file headers.
    static qint64 times(qint64 count, qint64 each);
    static qint64 plus(qint64 a, qint64 b);
    // Bytes in whole MiB for the user: what is needed rounded up, what is
    // left rounded down (0 for less than nothing).
    static QString mibUp(qint64 bytes);
    static QString mibDown(qint64 bytes);

    // Runs one action that makes buffers sized by the images, an area or a
    // file; a failed allocation inside it (std::bad_alloc) ends that action,
    // not the program: false is returned, for the caller to put what the
    // action had begun in order and to say so (failedText()).
    static bool completes(const std::function<void()> &action);
    // "not enough memory", in words for the user.
    static QString failedText();

    // For tests: a fixed figure in place of what the measured memory leaves
    // above the margin (reservations still count); nullopt measures again.
    static void setFixedForTests(std::optional<qint64> bytes);
};
