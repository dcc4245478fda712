#include "batch/patternfiles.h"

#include <QDir>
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
    // Name order: a raw listing comes in hash order on some file systems,
    // which would scramble a stack.
    const QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
    const QStringList names = dir.entryList(QDir::Files, QDir::Name);
    QString prefix = folder;
    if (!prefix.isEmpty() && !prefix.endsWith(u'/') && !prefix.endsWith(u'\\'))
        prefix += u'/';
    QStringList files;
    for (const QString &name : names) {
        const bool matches = expressions.isEmpty() || std::any_of(expressions.cbegin(), expressions.cend(),
                                                                  [&name](const QRegularExpression &re) {
                                                                      return re.match(name).hasMatch();
                                                                  });
        if (matches)
            files << prefix + name;
    }
    return files;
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
