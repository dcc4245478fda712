#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <unistd.h>

// The chain of `links` links in `chain` (with its ".d" folder), each naming
// the next through `.d/../` repeated to fill its target; the last names
// nothing that is there. One look at where its first link leads costs the
// system thousands of steps through names, and fails.
inline bool makeSlowChain(const QString &chain, int links)
{
    if (!QDir().mkpath(chain + QStringLiteral("/.d")))
        return false;
    const QByteArray base = QFile::encodeName(chain) + '/';
    for (int i = 0; i < links; ++i) {
        const QByteArray next = i + 1 < links ? "c" + QByteArray::number(i + 1) : QByteArray("nowhere");
        QByteArray target;
        while (target.size() + 6 + next.size() <= 4080)
            target += ".d/../";
        target += next;
        if (::symlink(target.constData(), (base + 'c' + QByteArray::number(i)).constData()) != 0)
            return false;
    }
    return true;
}
