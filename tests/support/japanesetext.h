#pragma once

#include "core/paramstore.h"
#include "core/startup.h"
#include "core/translation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTranslator>
#include <QtTest>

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

// Rows of a test over the language of start-up: "args", the command line after
// the program's name, and "japanese", whether the interface is Japanese then.
inline void addStartupLanguageRows()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("japanese");
    QTest::newRow("default") << QStringList{} << true;
    QTest::newRow("-e") << QStringList{QStringLiteral("-e")} << false;
}

// The translations that start-up installs for the command line `args` (after
// the program's name), installed while it lives.
class StartupTranslations
{
public:
    explicit StartupTranslations(const QStringList &args)
    {
        Cfg c;
        c.parseArgs(QStringList{QStringLiteral("prog")} + args);
        installTranslations(*QCoreApplication::instance(), startupFlags(c).english, m_program, m_qt,
                            qtTranslationsFolder());
    }
    StartupTranslations(const StartupTranslations &) = delete;
    StartupTranslations &operator=(const StartupTranslations &) = delete;

private:
    // Each leaves the application when it is destroyed.
    QTranslator m_program;
    QTranslator m_qt;
};
