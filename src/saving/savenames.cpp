/*
 * Derives each save name from the given one by combining changeSuffix and fileNameWithTag, with
 * the number or tag added either before or after the suffix is set. The checks at the end decide
 * whether a name, a component or an automatic-save base and tag can be used at all.
 */
#include "savenames.h"

#include "core/textutil.h"
#include "saving/mapsave.h"

#include <QFileInfo>

#include <algorithm>

namespace SaveNames {

QString mapTiff(const QString &fname, int n)
{
    // The suffix is replaced by tif first, then the number is added to the base, so "scan.png"
    // with n = 2 yields a name ending in "scan-2.tif".
    return fileNameWithTag(changeSuffix(fname, QStringLiteral("tif"), false, true), QString::number(n), true);
}

QString mapText(const QString &fname, int n)
{
    return fileNameWithTag(changeSuffix(fname, QStringLiteral("dat"), false, true), QString::number(n), true);
}

QString mapColorBar(const QString &fname, int n)
{
    const auto bar = [n](const QString &name) {
        return fileNameWithTag(fileNameWithTag(name, QString::number(n), true), QStringLiteral("-cBar"), true);
    };
    const QString own = bar(fname);
    // The bar keeps the caller's suffix only when savePicture can write that format. A name such
    // as "x.dat" falls back to the map's tif suffix.
    return isPictureName(own) ? own : bar(changeSuffix(fname, QStringLiteral("tif"), false, true));
}

QString viewPicture(const QString &fname)
{
    return changeSuffix(fname, QStringLiteral("png"), true, true);
}

QString viewPictureWithNumber(const QString &fname, const QString &num)
{
    return viewPicture(fileNameWithTag(fname, num, true));
}

QString viewColorBar(const QString &picture)
{
    return fileNameWithTag(picture, QStringLiteral("cBar"), true);
}

QString imageInfo(const QString &picture)
{
    return changeSuffix(picture, QStringLiteral("info"), false, true);
}

QString referenceMap(const QString &fname, int row, int type)
{
    return viewPictureWithNumber(fname, QStringLiteral("%1-%2").arg(row).arg(type));
}

QString screenPicture(const QString &fname)
{
    return changeSuffix(fname, QStringLiteral("png"), false, true);
}

QString spectraFile(const QString &fname)
{
    return changeSuffix(fname, QStringLiteral("dat"), false, true);
}

bool hasFileBase(const QString &fname)
{
    return holdsNameWord(QFileInfo(fname).completeBaseName());
}

bool isPlainComponent(const QString &s)
{
    // ".." is refused anywhere in the string, so "a..b" fails as well as "..".
    if (!holdsNameWord(s) || s.contains(QLatin1String("..")))
        return false;
    for (const QChar c : s) {
        // Other_Control covers characters such as tab, newline and carriage return.
        if (c == u'/' || c == u'\\' || c == u':' || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

QString autoSaveBase(const QString &base, const QString &tag)
{
    if (tag.isEmpty())
        return base;
    // For example, base "run" and tag "A" give "run-A"; an empty base gives "A".
    return base.isEmpty() ? tag : base + u'-' + tag;
}

QString autoSaveLongestName(const QString &base, const QString &tag)
{
    return autoSaveBase(base, tag) + QStringLiteral(".tiff");
}

bool autoSaveNameFits(const QString &base, const QString &tag)
{
    return fitsNameComponent(autoSaveLongestName(base, tag));
}

} // namespace SaveNames
