#pragma once

#include "core/textfile.h"

#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QString>

// Counts, while it lives, the files opened through openRegularFileDescriptor,
// by the last part of the name they were opened under. One at a time.
class OpenCount
{
public:
    OpenCount()
    {
        const QMutexLocker lock(&mutex());
        counts().clear();
        setBeforeOpenHook(&record);
    }
    ~OpenCount() { setBeforeOpenHook(nullptr); }
    OpenCount(const OpenCount &) = delete;
    OpenCount &operator=(const OpenCount &) = delete;

    int of(const QString &fileName) const
    {
        const QMutexLocker lock(&mutex());
        return counts().value(fileName);
    }

private:
    static QMutex &mutex()
    {
        static QMutex m;
        return m;
    }
    static QHash<QString, int> &counts()
    {
        static QHash<QString, int> c;
        return c;
    }
    static void record(const QString &name)
    {
        const QMutexLocker lock(&mutex());
        ++counts()[QFileInfo(name).fileName()];
    }
};
