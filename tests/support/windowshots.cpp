/*
 * Screenshot helpers for tests that run in both languages. save grabs a widget only when the
 * folder variable is set, and Language installs the Japanese catalogues for the life of a test.
 */
#include "windowshots.h"

#include "core/translation.h"

#include <QCoreApplication>
#include <QDir>
#include <QPixmap>
#include <QWidget>
#include <QtTest>

namespace windowshots {

QString folder()
{
    return qEnvironmentVariable("VK_SCREENSHOT_DIR");
}

bool save(QWidget *w, const QString &name)
{
    const QString dir = folder();
    // An empty folder short-circuits, so nothing is grabbed and the call still counts as a
    // success.
    return dir.isEmpty() || w->grab().save(QDir(dir).filePath(name));
}

QString languageTag(bool japanese)
{
    return japanese ? QStringLiteral("ja") : QStringLiteral("en");
}

void addLanguageRows()
{
    QTest::addColumn<bool>("japanese");
    QTest::newRow("English") << false;
    QTest::newRow("Japanese") << true;
}

Language::Language(bool japanese)
{
    if (!japanese)
        return;
    installTranslations(*QCoreApplication::instance(), false, m_translator, m_qtTranslator, qtTranslationsFolder());
    m_ok = !m_translator.isEmpty();
}

} // namespace windowshots
