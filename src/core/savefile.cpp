#include "savefile.h"

#include <QSaveFile>

#include <memory>
#include <vector>

bool commitWhole(QSaveFile &file)
{
    // commit() flushes the last buffered bytes itself but does not notice
    // when that fails (a full disk, a size limit), and would put the cut
    // file in place.
    if (!file.flush())
        file.cancelWriting();
    return file.commit();
}

bool writeWhole(const QString &name, const QByteArray &bytes, QIODevice::OpenMode mode)
{
    return writeWhole(name, [&bytes](QIODevice &out) { return out.write(bytes) == bytes.size(); }, mode);
}

bool writeWhole(const QString &name, const std::function<bool(QIODevice &)> &write, QIODevice::OpenMode mode)
{
    QSaveFile file(name);
    if (!file.open(QIODevice::WriteOnly | mode))
        return false;
    // Not committed, the file written aside goes with `file`.
    return write(file) && commitWhole(file);
}

namespace {

QStringList namesOf(const QList<WholeFile> &files)
{
    QStringList names;
    for (const WholeFile &f : files)
        names << f.name;
    return names;
}

} // namespace

QStringList writeWholeSet(const QList<WholeFile> &files)
{
    // Every file reaches the disk, flushed, before the first is put in
    // place; those not committed go with their QSaveFile.
    std::vector<std::unique_ptr<QSaveFile>> aside;
    for (const WholeFile &f : files) {
        auto file = std::make_unique<QSaveFile>(f.name);
        if (!file->open(QIODevice::WriteOnly | f.mode) || file->write(f.bytes) != f.bytes.size() || !file->flush())
            return namesOf(files);
        aside.push_back(std::move(file));
    }
    QStringList notInPlace;
    for (size_t i = 0; i < aside.size(); ++i) {
        // After a failed rename the rest stay aside: fewer files of the new
        // set stand beside the old ones.
        if (!notInPlace.isEmpty() || !aside[i]->commit())
            notInPlace << files[qsizetype(i)].name;
    }
    return notInPlace;
}

QStringList writeMadeSet(const QList<WholeFile> &files)
{
    for (const WholeFile &f : files) {
        if (f.bytes.isEmpty())
            return namesOf(files);
    }
    return writeWholeSet(files);
}
