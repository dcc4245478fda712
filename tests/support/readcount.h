#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// What this process has read so far through system calls, in bytes, as the
// system counts it ("rchar" of /proc/self/io): taken before and after a call,
// it bounds what the call read. -1 where the system does not say.
inline qint64 bytesReadSoFar()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> lines = io.readAll().split('\n');
    for (const QByteArray &line : lines) {
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    }
    return -1;
}

// A file of `size` bytes that begins with `head`; the rest is a hole, which
// takes no room on disk and reads as NUL bytes.
inline bool writeSparseFile(const QString &path, const QByteArray &head, qint64 size)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(head) == head.size() && f.resize(size);
}
