#include "translation.h"

#include <QCoreApplication>
#include <QDebug>
#include <QLibraryInfo>
#include <QTranslator>

bool installJapaneseTranslation(QCoreApplication &app, QTranslator &translator)
{
    // The leading ":" makes the catalogue a resource; the loader adds ".qm".
    if (!translator.load(QStringLiteral(":Vendrakola_ja_JP"), QCoreApplication::applicationDirPath()))
        return false;
    return app.installTranslator(&translator);
}

QString qtTranslationsFolder()
{
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

bool installQtJapaneseTranslation(QCoreApplication &app, QTranslator &translator, const QString &folder)
{
    if (!translator.load(QStringLiteral("qtbase_ja"), folder)) {
        qDebug() << "Qt's Japanese catalogue qtbase_ja not found in" << folder;
        return false;
    }
    return app.installTranslator(&translator);
}

void installTranslations(QCoreApplication &app, bool english, QTranslator &program, QTranslator &qt,
                         const QString &qtFolder)
{
    if (english)
        return;
    // Translators installed later are asked first: the program's own texts win
    // over Qt's should a context and source text ever meet.
    installQtJapaneseTranslation(app, qt, qtFolder);
    installJapaneseTranslation(app, program);
}
