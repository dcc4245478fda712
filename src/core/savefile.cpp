#include "savefile.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <memory>
#include <system_error>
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

// The member by its file name: a set lies in one folder, which its notice names.
QString memberName(const QString &name)
{
    return QFileInfo(name).fileName();
}

// Why `file` could not be written: the system's error of the call that
// failed (`error`, errno as it failed), or the file's own words without one.
// Qt keeps no error of its own for a short write, nor for a file written
// aside that the system will not give its name.
QString writeRefusal(const QSaveFile &file, int error)
{
    const QString system =
        error != 0 ? QString::fromStdString(std::generic_category().message(error)) : file.errorString();
    return QCoreApplication::translate("WholeFile", "%1 cannot be written: %2")
        .arg(memberName(file.fileName()), system);
}

// Why `file` could not be opened.
QString openRefusal(const QSaveFile &file, int error)
{
    if (QFileInfo(file.fileName()).isDir())
        return QCoreApplication::translate("WholeFile", "%1 is a folder").arg(memberName(file.fileName()));
    return writeRefusal(file, error);
}

} // namespace

SetWritten writeWholeSet(const QList<WholeFile> &files)
{
    // Every file reaches the disk, flushed, before the first is put in
    // place; those not committed go with their QSaveFile.
    std::vector<std::unique_ptr<QSaveFile>> aside;
    for (const WholeFile &f : files) {
        auto file = std::make_unique<QSaveFile>(f.name);
        errno = 0;
        if (!file->open(QIODevice::WriteOnly | f.mode))
            return {namesOf(files), openRefusal(*file, errno)};
        errno = 0;
        if (file->write(f.bytes) != f.bytes.size() || !file->flush())
            return {namesOf(files), writeRefusal(*file, errno)};
        aside.push_back(std::move(file));
    }
    SetWritten done;
    for (size_t i = 0; i < aside.size(); ++i) {
        // After a failed rename the rest stay aside: fewer files of the new
        // set stand beside the old ones.
        if (!done.unwritten.isEmpty()) {
            done.unwritten << files[qsizetype(i)].name;
            continue;
        }
        errno = 0;
        if (!aside[i]->commit()) {
            done.unwritten << files[qsizetype(i)].name;
            done.why = writeRefusal(*aside[i], errno);
        }
    }
    return done;
}

SetWritten writeMadeSet(const QList<WholeFile> &files)
{
    for (const WholeFile &f : files) {
        if (f.bytes.isEmpty())
            return {namesOf(files),
                    QCoreApplication::translate("WholeFile", "%1 could not be made").arg(memberName(f.name))};
    }
    return writeWholeSet(files);
}
