#pragma once

#include <QString>

class QCoreApplication;
class QTranslator;

// Loads the Japanese catalogue from the resources into `translator` and installs
// it in the application. Returns false, leaving the English texts, when it fails.
bool installJapaneseTranslation(QCoreApplication &app, QTranslator &translator);

// The folder where Qt's own catalogues are installed.
QString qtTranslationsFolder();

// Loads Qt's own Japanese catalogue "qtbase_ja" from `folder` into `translator`
// and installs it: the texts of Qt's file dialogs, message boxes and standard
// buttons. Returns false, with a debug line, when the catalogue is not there;
// those texts then stay English.
bool installQtJapaneseTranslation(QCoreApplication &app, QTranslator &translator, const QString &folder);

// The translations of start-up: unless `english` ("-e"), the program's catalogue
// into `program` and Qt's own from `qtFolder` into `qt`, so that Qt's dialogs
// speak the language of the program's windows. Each is installed without the
// other when the other fails to load.
void installTranslations(QCoreApplication &app, bool english, QTranslator &program, QTranslator &qt,
                         const QString &qtFolder);
