#pragma once

#include "batch/wildcard.h"
#include "core/folderentries.h"
#include "core/walkbudget.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// The filters of a "_of_pattern" load, each once, in the order they first
// come: a filter given again selects nothing more.
QStringList distinctFilters(const QStringList &filters);

// The distinct filters one "_of_pattern" load takes at most: every name of
// the folder is matched against each of them. A load with more is refused.
inline constexpr qsizetype maxPatternFilters = 256;
inline bool tooManyFilters(const QStringList &distinct)
{
    return distinct.size() > maxPatternFilters;
}

// The first of the filters that is no wildcard pattern (such as "["); none
// when every one is. Each filter is looked at once, whatever else is given.
std::optional<QString> invalidFilter(const QStringList &filters);

// The files of a "_of_pattern" load, found a few at a time: the folder's
// plain files (not hidden) whose names match any of the wildcard filters (all
// without one), in name order. Matching ignores case; the filters only select
// names inside the folder. A separator joins folder and name when the folder
// text lacks one, and an empty folder is the working one, its names given
// bare. Invalid filters match nothing (refuse them first, with invalidFilter).
//
// The work of a walk is counted as it is spent: the matching as
// WildcardFilter::matches spends it (the characters taken, times the words of
// each filter, and the look-ups of characters beyond ASCII); each entry of
// the folder, whatever it turns out to be (hidden, a folder, a fifo, a link
// that leads nowhere), as entryWork; and a look at what a link names, which
// only an entry whose name matches costs, as lookWork. Each step looks at no
// more than stepEntries entries and stepWork of work, and lasts no longer
// than a WalkBudget step, so that whoever walks a large folder can do other
// things in between; the whole walk spends no more than maxWork(), nor its
// WalkBudget's time: a walk that reaches either ends there, tooMuchWork() or
// tooMuchTime(), its names unfinished. What a look costs is known only from
// the time it takes (a link may name a chain of links that the system
// resolves through thousands of names), so time bounds what the count
// cannot.
class PatternWalk
{
public:
    PatternWalk(const QString &folder, const QStringList &filters);

    static constexpr qsizetype stepEntries = 1024;
    static constexpr qint64 stepWork = qint64(1) << 20;
    // Beside the matching (about 1.2 ns a word). A look at where a link
    // leads is taken at what it costs, 3 to 5 us: a folder of 300,000 links
    // that lead nowhere, walked with "*", reaches the bound after about
    // 185,000 of them. An entry is taken at 64 words, under what listing it
    // costs (0.3 to 0.8 us), so that an honest walk over 300,000 names of
    // 255 bytes stays within a third of the bound; a folder of entries that
    // are no files reaches it after 12 million.
    static constexpr qint64 entryWork = 64;
    static constexpr qint64 lookWork = 4096;
    // About a second of matching (0.7 to 1.1 s measured on a busy machine of
    // 2026). Requests wait for each other in one queue, so it is what one
    // request may hold the others: the worst line of 64 KiB over 300,000
    // names of 255 bytes is refused after it, while "*.tif" over them all
    // takes less than a third of it.
    static constexpr qint64 defaultMaxWork = qint64(3) << 28;
    static qint64 maxWork();
    // std::nullopt: defaultMaxWork again.
    static void setMaxWorkForTests(std::optional<qint64> work);

    // Looks at the next entries; true once the whole folder is walked, or
    // the walk has spent maxWork().
    bool step();
    bool tooMuchWork() const { return tooMuchWork_; }
    bool tooMuchTime() const { return tooMuchTime_; }
    // The first of the filters that is no wildcard pattern (invalidFilter).
    const std::optional<QString> &invalidFilter() const { return invalid_; }
    // What the walk has spent so far.
    qint64 work() const { return work_; }
    // The files found, once the walk is over.
    QStringList files() const;

private:
    QString folder_;
    QList<WildcardFilter> filters_;
    bool matchAll_ = false;
    std::optional<QString> invalid_;
    std::unique_ptr<FolderEntries> entries_;
    QStringList names_;
    qint64 work_ = 0;
    qint64 maxWork_ = maxWork();
    bool tooMuchWork_ = false;
    WalkBudget budget_;
    bool tooMuchTime_ = false;
    bool done_ = false;
};

// The files of a "_of_pattern" load (PatternWalk), walked at once: those
// found before the bound, if the walk reaches it.
QStringList patternFiles(const QString &folder, const QStringList &filters);

// What a look at the first few files of a load tells: one of them is an
// existing file; none is and there are no more; or none of those is and the
// rest are left for the loader to look at, so that a line of thousands of
// names costs its caller no more than a few looks, and no longer than a
// WalkBudget step (names whose looks are slow are left as the rest).
enum class FileLook { Found, NoneThere, LookFurther };
inline constexpr qsizetype quickLooks = 16;
FileLook lookForAFile(const QStringList &files);
