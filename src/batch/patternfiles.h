#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The filters of a "_of_pattern" load, each once, in the order they first
// come: a filter given again selects nothing more.
QStringList distinctFilters(const QStringList &filters);

// The first of the filters that is no wildcard pattern (such as "["); none
// when every one is. Each filter is looked at once, whatever else is given.
std::optional<QString> invalidFilter(const QStringList &filters);

// The files of a "_of_pattern" load: the folder's plain files (not hidden)
// whose names match any of the wildcard filters (all without one), in name
// order. Matching ignores case; the filters only select names inside the
// folder. A separator joins folder and name when the folder text lacks one,
// and an empty folder is the working one, its names given bare. Each name is
// matched against each distinct filter at most once; invalid filters match
// nothing (refuse them first, with invalidFilter).
QStringList patternFiles(const QString &folder, const QStringList &filters);

// What a look at the first few files of a load tells: one of them is an
// existing file; none is and there are no more; or none of those is and the
// rest are left for the loader to look at, so that a line of thousands of
// names costs its caller no more than a few looks.
enum class FileLook { Found, NoneThere, LookFurther };
inline constexpr qsizetype quickLooks = 16;
FileLook lookForAFile(const QStringList &files);
