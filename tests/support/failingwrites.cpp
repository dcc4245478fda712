#include "failingwrites.h"

#include "core/startup.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

FileSizeLimit::FileSizeLimit(qint64 bytes)
{
    // The program's own start-up, so that a test fails (the process ends)
    // when it no longer keeps a failed write from ending the program.
    ignoreWriteSignals();
    if (getrlimit(RLIMIT_FSIZE, &old_) != 0)
        return;
    rlimit lowered = old_;
    lowered.rlim_cur = rlim_t(bytes);
    if (old_.rlim_max != RLIM_INFINITY && lowered.rlim_cur > old_.rlim_max)
        lowered.rlim_cur = old_.rlim_max;
    active_ = setrlimit(RLIMIT_FSIZE, &lowered) == 0;
}

FileSizeLimit::~FileSizeLimit()
{
    if (active_)
        setrlimit(RLIMIT_FSIZE, &old_);
}

OldFiles::OldFiles(const QString &folder, const QStringList &names, qsizetype size)
    : folder_(folder)
{
    const QDir dir(folder);
    for (const QString &name : names) {
        // Whole text lines that name the file, so that no writer could make
        // them and a line added to them stands on its own.
        QByteArray bytes;
        while (bytes.size() < size)
            bytes += "old " + name.toUtf8() + ' ' + QByteArray::number(bytes.size()) + '\n';
        bytes.truncate(size);
        if (!bytes.isEmpty())
            bytes.back() = '\n';
        bytes_.insert(name, bytes);
        const QString path = dir.filePath(name);
        QFile file(path);
        written_ = written_ && dir.mkpath(QFileInfo(name).path()) && file.open(QIODevice::WriteOnly)
                   && file.write(bytes) == bytes.size();
    }
}

QStringList OldFiles::unchanged() const
{
    QStringList same;
    for (auto it = bytes_.cbegin(); it != bytes_.cend(); ++it) {
        QFile file(QDir(folder_).filePath(it.key()));
        if (file.open(QIODevice::ReadOnly) && file.readAll() == it.value())
            same << it.key();
    }
    return same;
}

QStringList OldFiles::changed() const
{
    QStringList other = bytes_.keys();
    for (const QString &same : unchanged())
        other.removeOne(same);
    return other;
}

QStringList OldFiles::strays() const
{
    QStringList found = filesUnder(folder_);
    found.removeIf([this](const QString &name) { return bytes_.contains(name); });
    return found;
}

QStringList filesUnder(const QString &folder)
{
    const QDir dir(QDir(folder).absolutePath());
    QStringList found;
    QDirIterator it(dir.path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << dir.relativeFilePath(it.next());
    found.sort();
    return found;
}
