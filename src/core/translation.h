#pragma once

class QCoreApplication;
class QTranslator;

// Loads the Japanese catalogue from the resources into `translator` and installs
// it in the application. Returns false, leaving the English texts, when it fails.
bool installJapaneseTranslation(QCoreApplication &app, QTranslator &translator);
