#include "savefile.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <memory>
#include <system_error>
#include <vector>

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

WholeSaveFile::WholeSaveFile(const QString &name)
    : QSaveFile(name)
{
}

bool WholeSaveFile::openForWriting(QIODevice::OpenMode mode)
{
    errno = 0;
    if (open(QIODevice::WriteOnly | mode))
        return true;
    m_why = openRefusal(*this, errno);
    return false;
}

void WholeSaveFile::failed(int error)
{
    if (m_why.isEmpty()) {
        // A piece that fell short may leave no error behind: one more try at
        // what is left meets what stopped it.
        if (error == 0) {
            errno = 0;
            flush();
            error = errno;
        }
        m_why = writeRefusal(*this, error);
    }
    cancelWriting();
}

qint64 WholeSaveFile::writeData(const char *data, qint64 len)
{
    errno = 0;
    const qint64 written = QSaveFile::writeData(data, len);
    if (written == len)
        return written;
    // The bytes that did reach the file are of no use without the rest.
    failed(errno);
    return -1;
}

bool commitWhole(WholeSaveFile &file)
{
    // commit() flushes the last buffered bytes itself but does not notice
    // when that falls short (a full disk, a size limit), and would put the
    // cut file in place.
    errno = 0;
    if (!file.flush())
        file.failed(errno);
    errno = 0;
    if (file.commit())
        return true;
    file.failed(errno);
    return false;
}

bool writeWhole(const QString &name, const QByteArray &bytes, QIODevice::OpenMode mode, QString *why)
{
    return writeWhole(name, [&bytes](QIODevice &out) { return out.write(bytes) == bytes.size(); }, mode, why);
}

bool writeWhole(const QString &name, const std::function<bool(QIODevice &)> &write, QIODevice::OpenMode mode,
                QString *why)
{
    WholeSaveFile file(name);
    // Not committed, the file written aside goes with `file`.
    const bool written = file.openForWriting(mode) && write(file) && commitWhole(file);
    if (!written && why)
        *why = !file.why().isEmpty() ? file.why() : writeRefusal(file, 0);
    return written;
}

SetWritten writeWholeSet(const QList<WholeFile> &files)
{
    // Every file reaches the disk, flushed, before the first is put in
    // place; those not committed go with their QSaveFile.
    std::vector<std::unique_ptr<WholeSaveFile>> aside;
    for (const WholeFile &f : files) {
        auto file = std::make_unique<WholeSaveFile>(f.name);
        if (!file->openForWriting(f.mode))
            return {namesOf(files), file->why()};
        errno = 0;
        if (file->write(f.bytes) != f.bytes.size() || !file->flush()) {
            file->failed(errno);
            return {namesOf(files), file->why()};
        }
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
        if (!commitWhole(*aside[i])) {
            done.unwritten << files[qsizetype(i)].name;
            done.why = aside[i]->why();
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
