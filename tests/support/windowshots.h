#pragma once

#include <QString>
#include <QTranslator>

class QWidget;

// Windows looked at in English and in Japanese, and pictures of them for a
// look by eye: taken only where VK_SCREENSHOT_DIR names a folder.
namespace windowshots {

// The folder that VK_SCREENSHOT_DIR names; empty when no pictures are wanted.
QString folder();

// Saves what `w` shows as `name` in that folder. True when it was saved or
// when no pictures are wanted.
bool save(QWidget *w, const QString &name);

// "ja" or "en", for the names of pictures of a window in either language.
QString languageTag(bool japanese);

// The data rows of a test run in both languages: a bool column "japanese".
void addLanguageRows();

// Shows the Japanese texts while it lives when asked to, and the English ones
// again after; windows made inside its life take its language. Qt's own texts
// (standard buttons, file dialogs) follow it as at start-up, where Qt's
// catalogue is installed.
class Language
{
public:
    explicit Language(bool japanese);
    Language(const Language &) = delete;
    Language &operator=(const Language &) = delete;

    // False when Japanese was asked for and its catalogue was not installed.
    bool ok() const { return m_ok; }

private:
    // Each leaves the application when it is destroyed.
    QTranslator m_translator;
    QTranslator m_qtTranslator;
    bool m_ok = true;
};

} // namespace windowshots
