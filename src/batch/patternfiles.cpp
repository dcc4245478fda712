#include "batch/patternfiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace {

// As the folder listing matches a name filter.
QRegularExpression filterExpression(const QString &filter)
{
    return QRegularExpression::fromWildcard(filter, Qt::CaseInsensitive);
}

} // namespace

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
        if (!filterExpression(filter).isValid())
            return filter;
    }
    return std::nullopt;
}

QStringList patternFiles(const QString &folder, const QStringList &filters)
{
    // The folder is listed once and each name matched here: a listing given
    // the filters would match every name against every filter given, repeated
    // ones too, and an invalid one would complain for every name.
    QList<QRegularExpression> expressions;
    for (const QString &filter : distinctFilters(filters)) {
        QRegularExpression re = filterExpression(filter);
        if (re.isValid()) {
            re.optimize();
            expressions << re;
        }
    }
    if (!filters.isEmpty() && expressions.isEmpty())
        return {};
    // Walked entry by entry, keeping only the names that match: a full
    // listing holds what it learnt of every entry of a folder of hundreds of
    // thousands at once.
    QStringList names;
    QDirIterator entries(folder.isEmpty() ? QStringLiteral(".") : folder, QDir::Files);
    while (entries.hasNext()) {
        const QString name = entries.nextFileInfo().fileName();
        const bool matches = expressions.isEmpty() || std::any_of(expressions.cbegin(), expressions.cend(),
                                                                  [&name](const QRegularExpression &re) {
                                                                      return re.match(name).hasMatch();
                                                                  });
        if (matches)
            names << name;
    }
    // Name order, as a sorted listing gives it: a raw listing comes in hash
    // order on some file systems, which would scramble a stack.
    std::sort(names.begin(), names.end());
    QString prefix = folder;
    if (!prefix.isEmpty() && !prefix.endsWith(u'/') && !prefix.endsWith(u'\\'))
        prefix += u'/';
    for (QString &name : names)
        name.prepend(prefix);
    return names;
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
