#pragma once

#include "core/translation.h"

#include <QDir>
#include <QFile>
#include <QString>

// Kana or kanji somewhere in the text.
inline bool containsJapanese(const QString &text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= 0x3040 && u <= 0x30ff) || (u >= 0x4e00 && u <= 0x9fff))
            return true;
    }
    return false;
}

// Qt's own Japanese catalogue, which translates Qt's dialogs and standard
// buttons, is installed on this machine.
inline bool qtJapaneseCatalogueInstalled()
{
    return QFile::exists(QDir(qtTranslationsFolder()).filePath(QStringLiteral("qtbase_ja.qm")));
}

// Why a test of Qt's Japanese texts is skipped.
inline QString qtJapaneseCatalogueMissing()
{
    return QStringLiteral("Qt's Japanese catalogue qtbase_ja.qm is not in %1 "
                          "(Debian package qt6-translations-l10n, which tools/setup installs)")
        .arg(qtTranslationsFolder());
}
