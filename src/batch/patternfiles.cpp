#include "batch/patternfiles.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

QStringList distinctFilters(const QStringList &filters)
{
    QStringList distinct;
    QSet<QString> seen;
    for (const QString &filter : filters) {
        if (!seen.contains(filter)) {
            seen.insert(filter);
            distinct << filter;
        }
    }
    return distinct;
}

std::optional<QString> invalidFilter(const QStringList &filters)
{
    for (const QString &filter : distinctFilters(filters)) {
        if (!WildcardFilter(filter).isValid())
            return filter;
    }
    return std::nullopt;
}

PatternWalk::PatternWalk(const QString &folder, const QStringList &filters)
    : folder_(folder)
{
    // The folder is listed once and each name matched here: a listing given
    // the filters would match every name against every filter given, repeated
    // ones too, and an invalid one would complain for every name.
    for (const QString &filter : distinctFilters(filters)) {
        WildcardFilter f(filter);
        if (f.isValid()) {
            wordsPerCharacter_ += f.words();
            filters_ << std::move(f);
        }
    }
    matchAll_ = filters.isEmpty();
    if (!matchAll_ && filters_.isEmpty()) {
        done_ = true;
        return;
    }
    // Walked entry by entry, keeping only the names that match: a full
    // listing holds what it learnt of every entry of a folder of hundreds of
    // thousands at once.
    entries_ = std::make_unique<QDirIterator>(folder.isEmpty() ? QStringLiteral(".") : folder, QDir::Files);
}

bool PatternWalk::step()
{
    qint64 work = 0;
    for (qsizetype looked = 0; !done_ && looked < stepEntries && work < stepWork; ++looked) {
        if (!entries_->hasNext()) {
            done_ = true;
            break;
        }
        const QString name = entries_->nextFileInfo().fileName();
        work += 1 + name.size() * wordsPerCharacter_;
        const bool matches = matchAll_ || std::any_of(filters_.cbegin(), filters_.cend(),
                                                      [&name](const WildcardFilter &f) { return f.matches(name); });
        if (matches)
            names_ << name;
    }
    return done_;
}

QStringList PatternWalk::files() const
{
    // Name order, as a sorted listing gives it: a raw listing comes in hash
    // order on some file systems, which would scramble a stack.
    QStringList names = names_;
    std::sort(names.begin(), names.end());
    QString prefix = folder_;
    if (!prefix.isEmpty() && !prefix.endsWith(u'/') && !prefix.endsWith(u'\\'))
        prefix += u'/';
    for (QString &name : names)
        name.prepend(prefix);
    return names;
}

QStringList patternFiles(const QString &folder, const QStringList &filters)
{
    PatternWalk walk(folder, filters);
    while (!walk.step()) {
    }
    return walk.files();
}

FileLook lookForAFile(const QStringList &files)
{
    const qsizetype looks = std::min(files.size(), quickLooks);
    for (qsizetype i = 0; i < looks; ++i) {
        if (QFileInfo(files.at(i)).isFile())
            return FileLook::Found;
    }
    return looks < files.size() ? FileLook::LookFurther : FileLook::NoneThere;
}
