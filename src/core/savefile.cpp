#include "savefile.h"

#include <QSaveFile>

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
