#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

// The costliest "_of_pattern" lines within the bounds of a line (64 KiB) and
// of a load (256 distinct filters), and the longest names (255 bytes), with
// letters beyond ASCII or without.
namespace patternlines {

enum class Filters {
    ManyStars, // "*a*a…*a*b<i>": 250 places, four words a character
    LongSet,   // "*[bbb…]q<i>": a set of 240 characters
};

inline QStringList costliest(Filters kind)
{
    QStringList filters;
    for (int i = 0; i < 256; ++i) {
        const QString last = QString::number(i);
        filters << (kind == Filters::ManyStars ? QStringLiteral("*a").repeated(123) + QStringLiteral("*b") + last
                                               : QStringLiteral("*[") + QString(240, u'b') + QStringLiteral("]q") + last);
    }
    return filters;
}

// 255 bytes in UTF-8, "x_<letters>_<number>.tif": 243 letters "a", or 121
// letters of two bytes (such as "é" or "α") and an "a", and a number of five
// digits. Every filter above takes each of their characters; none matches them.
inline QString longName(int i, QChar letter)
{
    const QString letters = letter.unicode() < 0x80 ? QString(243, letter) : QString(121, letter) + u'a';
    return QStringLiteral("x_%1_%2.tif").arg(letters).arg(i, 5, 10, QChar(u'0'));
}

// Writes `count` empty files of such names into `folder`; false when one
// could not be written.
inline bool writeLongNames(const QString &folder, int count, QChar letter)
{
    for (int i = 0; i < count; ++i) {
        QFile f(QDir(folder).filePath(longName(i, letter)));
        if (!f.open(QIODevice::WriteOnly))
            return false;
    }
    return true;
}

} // namespace patternlines
