#pragma once

#include <QtGlobal>

#include <optional>

// The memory that loads may still take. Before a load reads any pixel it
// compares what it would add with available(): the least of what the system
// reports available and what the process's address-space and data limits
// (where one is set) leave above its current use, less a margin kept for all
// else the program makes, and less what loads under way have reserved and not
// read yet. A process that asks for more than its data limit is aborted, with
// everything the user had; a load refused beforehand loses nothing.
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

    // For tests: a fixed figure in place of what the measured memory leaves
    // above the margin (reservations still count); nullopt measures again.
    static void setFixedForTests(std::optional<qint64> bytes);
};
