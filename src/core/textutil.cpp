#include "textutil.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFileInfo>

namespace {

struct NameParts {
    QString folder; // absolute
    QString base;   // everything before the last "."
    QString suffix; // everything after the last "."; empty without "."
};

NameParts splitName(const QString &name)
{
    const QFileInfo fi(name);
    NameParts p;
    p.folder = fi.absolutePath();
    const QString fileName = fi.fileName();
    const qsizetype dot = fileName.lastIndexOf(u'.');
    if (dot < 0) {
        p.base = fileName;
    } else {
        p.base = fileName.left(dot);
        p.suffix = fileName.mid(dot + 1);
    }
    return p;
}

QString joined(const NameParts &p, const QString &fileName, bool absolute)
{
    return absolute ? QDir(p.folder).filePath(fileName) : fileName;
}

} // namespace

QString changeSuffix(const QString &name, const QString &suffix, bool keep, bool absolute)
{
    const NameParts p = splitName(name);
    const QString newSuffix = (keep && !p.suffix.isEmpty()) ? p.suffix : suffix;
    return joined(p, p.base + u'.' + newSuffix, absolute);
}

QString fileNameWithTag(const QString &name, const QString &tag, bool absolute)
{
    const NameParts p = splitName(name);
    return joined(p, p.base + u'-' + tag + u'.' + p.suffix, absolute);
}

QString withThousandsSeparators(const QString &text)
{
    // Only the run of digits after an optional sign is grouped; a fraction,
    // an exponent or anything else after that run stays untouched.
    qsizetype start = 0;
    while (start < text.size() && text[start] == u' ')
        ++start;
    if (start < text.size() && (text[start] == u'-' || text[start] == u'+'))
        ++start;
    qsizetype end = start;
    while (end < text.size() && text[end].isDigit())
        ++end;
    const qsizetype digits = end - start;
    if (digits <= 3)
        return text;

    QString out = text.left(start);
    out.reserve(text.size() + digits / 3);
    for (qsizetype i = start; i < end; ++i) {
        const qsizetype fromRight = end - i;
        if (i > start && fromRight % 3 == 0)
            out += u',';
        out += text[i];
    }
    out += QStringView(text).mid(end);
    return out;
}

QString padLeft(const QString &text, int width, QChar fill)
{
    if (text.size() >= width)
        return text;
    return QString(width - text.size(), fill) + text;
}

QString valueOfKey(const QByteArray &bytes, const QString &key, char delimiter, const QString &defaultValue)
{
    const QByteArray k = key.toLatin1();
    const qsizetype at = bytes.indexOf(k);
    if (at < 0)
        return defaultValue;
    const qsizetype delim = bytes.indexOf(delimiter, at);
    const qsizetype from = at + k.size();
    const qsizetype to = delim < 0 ? bytes.size() : delim;
    if (to <= from)
        return QString();
    return QString::fromUtf8(bytes.mid(from, to - from));
}

void debugWithTime(const QString &message)
{
    qDebug().noquote() << message << QDateTime::currentDateTime().toString(QStringLiteral("yyMMdd hh:mm:ss.zzz"));
}
