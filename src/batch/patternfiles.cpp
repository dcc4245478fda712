#include "batch/patternfiles.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

QStringList patternFiles(const QString &folder, const QStringList &filters)
{
    // Name order: a raw listing comes in hash order on some file systems,
    // which would scramble a stack.
    const QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
    const QStringList names = dir.entryList(filters, QDir::Files, QDir::Name);
    QString prefix = folder;
    if (!prefix.isEmpty() && !prefix.endsWith(u'/') && !prefix.endsWith(u'\\'))
        prefix += u'/';
    QStringList files;
    files.reserve(names.size());
    for (const QString &name : names)
        files << prefix + name;
    return files;
}

bool anyFileExists(const QStringList &files)
{
    return std::any_of(files.begin(), files.end(), [](const QString &f) { return QFileInfo(f).isFile(); });
}
