#pragma once

#include "batch/wildcard.h"

#include <QDirIterator>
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
// Each step looks at no more than stepEntries entries and stepWork words of
// matching (WildcardFilter::words for each character of a name and filter),
// so that whoever walks a large folder can do other things in between.
class PatternWalk
{
public:
    PatternWalk(const QString &folder, const QStringList &filters);

    static constexpr qsizetype stepEntries = 1024;
    static constexpr qint64 stepWork = qint64(1) << 20;

    // Looks at the next entries; true once the whole folder is walked.
    bool step();
    // The files found, once the walk is over.
    QStringList files() const;

private:
    QString folder_;
    QList<WildcardFilter> filters_;
    bool matchAll_ = false;
    qint64 wordsPerCharacter_ = 0; // of all the filters together
    std::unique_ptr<QDirIterator> entries_;
    QStringList names_;
    bool done_ = false;
};

// The files of a "_of_pattern" load (PatternWalk), walked at once.
QStringList patternFiles(const QString &folder, const QStringList &filters);

// What a look at the first few files of a load tells: one of them is an
// existing file; none is and there are no more; or none of those is and the
// rest are left for the loader to look at, so that a line of thousands of
// names costs its caller no more than a few looks.
enum class FileLook { Found, NoneThere, LookFurther };
inline constexpr qsizetype quickLooks = 16;
FileLook lookForAFile(const QStringList &files);
