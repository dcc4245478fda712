#include "batch/patternfiles.h"

#include <QDebug>
#include <QSet>

#include <algorithm>
#include <atomic>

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

namespace {

std::atomic<qint64> maxWalkWork = PatternWalk::defaultMaxWork;

} // namespace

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
        if (f.isValid())
            filters_ << std::move(f);
        else if (!invalid_)
            invalid_ = filter;
    }
    matchAll_ = filters.isEmpty();
    if (!matchAll_ && filters_.isEmpty()) {
        done_ = true;
        return;
    }
    // Walked entry by entry, keeping only the names that match: a full
    // listing holds what it learnt of every entry of a folder of hundreds of
    // thousands at once. Every entry comes back here, so that each counts,
    // whatever it is; a listing that kept only files would pass over any
    // number of others within one step.
    entries_ = std::make_unique<FolderEntries>(folder);
}

qint64 PatternWalk::maxWork()
{
    return maxWalkWork.load();
}

void PatternWalk::setMaxWorkForTests(std::optional<qint64> work)
{
    maxWalkWork = work.value_or(defaultMaxWork);
}

bool PatternWalk::step()
{
    if (done_)
        return true;
    budget_.startStep();
    const qint64 stepEnd = work_ + stepWork;
    for (qsizetype looked = 0; !done_ && looked < stepEntries && work_ < stepEnd && !budget_.stepOver(); ++looked) {
        const std::optional<FolderEntries::Entry> entry = entries_->next();
        if (!entry) {
            done_ = true;
            break;
        }
        work_ += entryWork;
        const QString &name = entry->name;
        // The name first (hidden ones are not taken): what a link names is
        // looked at only for a name that would be taken.
        const bool hidden = name.startsWith(u'.');
        bool matches = !hidden && matchAll_;
        for (qsizetype f = 0; !hidden && !matches && f < filters_.size(); ++f)
            matches = filters_[f].matches(name, &work_);
        if (matches) {
            if (entry->kind == FolderEntries::Kind::LinkOrUnknown)
                work_ += lookWork;
            if (entries_->leadsToFile())
                names_ << name;
        }
        if (work_ > maxWork_) {
            qDebug() << "walk of the folder given up after" << work_ << "of work," << names_.size() << "names found";
            tooMuchWork_ = true;
            done_ = true;
        }
    }
    budget_.endStep();
    if (!done_ && budget_.walkOver()) {
        qDebug() << "walk of the folder given up after" << budget_.workNs() / 1000000 << "ms," << names_.size()
                 << "names found";
        tooMuchTime_ = true;
        done_ = true;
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
    // No longer than a step of a walk: the rest is the loader's.
    WalkBudget budget;
    budget.startStep();
    qsizetype looked = 0;
    for (; looked < looks && !budget.stepOver(); ++looked) {
        if (lookIsFile(files.at(looked)))
            return FileLook::Found;
    }
    return looked < files.size() ? FileLook::LookFurther : FileLook::NoneThere;
}
