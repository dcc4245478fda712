#include "translation.h"

#include <QCoreApplication>
#include <QTranslator>

bool installJapaneseTranslation(QCoreApplication &app, QTranslator &translator)
{
    // The leading ":" makes the catalogue a resource; the loader adds ".qm".
    if (!translator.load(QStringLiteral(":Vendrakola_ja_JP"), QCoreApplication::applicationDirPath()))
        return false;
    return app.installTranslator(&translator);
}
