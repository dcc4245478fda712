#pragma once

#include <QByteArray>
#include <QString>

// The figure in kB after `key` in a file of "Key:   1234 kB" lines, such as
// /proc/meminfo; -1 when missing.
qint64 kbField(const QString &fileName, const QByteArray &key);

// A field of /proc/self/status in kB ("VmRSS", "VmData"); -1 when missing.
inline qint64 statusKb(const QByteArray &field)
{
    return kbField(QStringLiteral("/proc/self/status"), field);
}
