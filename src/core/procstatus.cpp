/*
 * Returns the whole number after the first line whose key matches `key` exactly in a "Key: number
 * unit" file, or -1 when the file cannot be opened, has no such line, or holds no non-negative
 * number there.
 */
#include "procstatus.h"

#include <QFile>

qint64 kbField(const QString &fileName, const QByteArray &key)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = file.readAll();
    qsizetype at = 0;
    while (at < text.size()) {
        qsizetype end = text.indexOf('\n', at);
        if (end < 0)
            end = text.size();
        const QByteArrayView line(text.constData() + at, end - at);
        // The colon right after `key` keeps "Vm" from matching "VmData:".
        if (line.startsWith(key) && line.size() > key.size() && line[key.size()] == ':') {
            const QByteArrayView value = line.sliced(key.size() + 1).trimmed();
            // The unit after the first blank is dropped: "1234 kB" gives 1234.
            const qsizetype blank = value.indexOf(' ');
            bool ok = false;
            const qint64 kb = (blank < 0 ? value : value.first(blank)).toLongLong(&ok);
            return ok && kb >= 0 ? kb : -1;
        }
        at = end + 1;
    }
    return -1;
}
