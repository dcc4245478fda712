#pragma once

#include <QFile>
#include <QtTest>

// Compares bytes with a file of tests/saving/data, byte for byte. With
// VK_UPDATE_GOLDEN set in the environment the file is written instead (look
// at the result before committing it).
inline bool matchesGolden(const QByteArray &bytes, const QString &name)
{
    QFile f(QStringLiteral(GOLDEN_DIR "/") + name);
    if (qEnvironmentVariableIsSet("VK_UPDATE_GOLDEN")) {
        if (!f.open(QIODevice::WriteOnly))
            return false;
        f.write(bytes);
        return true;
    }
    if (!f.open(QIODevice::ReadOnly)) {
        qWarning() << "no golden file" << f.fileName();
        return false;
    }
    const QByteArray want = f.readAll();
    if (want == bytes)
        return true;
    qsizetype i = 0;
    while (i < want.size() && i < bytes.size() && want[i] == bytes[i])
        ++i;
    qWarning() << name << "differs at byte" << i << ": got" << bytes.mid(i, 60) << "want" << want.mid(i, 60);
    return false;
}

inline QByteArray fileBytes(const QString &name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
