#include "bodyfixture.h"

#include "panels/starspanel.h"
#include "support/layoutcheck.h"
#include "support/windowshots.h"

#include <QApplication>
#include <QFileDialog>
#include <QScreen>
#include <QStyleFactory>
#include <QtTest>

// Every window of the program opens within the screen the test runs on (CTest
// runs it on a desktop screen and on 1366 x 768 and 1280 x 800 laptop
// screens), in English and Japanese: whole, with room for its title bar. The
// file dialogs are Qt's and left out.
class TestBodyWindows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void openWithinTheScreen_data();
    void openWithinTheScreen();
};

void TestBodyWindows::initTestCase()
{
    // As start-up sets it.
    QApplication::setStyle(QStyleFactory::create("Fusion"));
}

void TestBodyWindows::openWithinTheScreen_data()
{
    windowshots::addLanguageRows();
}

void TestBodyWindows::openWithinTheScreen()
{
    QFETCH(bool, japanese);
    const windowshots::Language language(japanese);
    QVERIFY(language.ok());
    BodyFixture fixture;
    Body &body = fixture.make();
    StarsPanel starsPanel(body.stars.get());
    body.show();
    QVERIFY(QTest::qWaitForWindowExposed(&body));

    QStringList faults;
    int windows = 0;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window == &body || qobject_cast<QFileDialog *>(window) || window->windowType() == Qt::Popup
            || window->windowType() == Qt::ToolTip || window->windowType() == Qt::Desktop)
            continue;
        window->show();
        if (!QTest::qWaitForWindowExposed(window)) {
            faults << window->metaObject()->className() + QStringLiteral(": not shown");
            continue;
        }
        ++windows;
        const QString fault = layoutcheck::screenFault(window);
        if (!fault.isEmpty())
            faults << QStringLiteral("%1 \"%2\": %3").arg(window->metaObject()->className(), window->windowTitle(),
                                                          fault);
        if (!windowshots::folder().isEmpty()) {
            const QRect screen = window->screen()->availableGeometry();
            windowshots::save(window, QStringLiteral("%1-%2-%3x%4.png")
                                          .arg(window->metaObject()->className(), windowshots::languageTag(japanese))
                                          .arg(screen.width())
                                          .arg(screen.height()));
        }
        window->hide();
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u"; ")));
    // The batch window, the spectrum windows, the panels, their setups...
    QVERIFY2(windows >= 15, qPrintable(QString::number(windows)));
}

VK_TEST_MAIN_PRIVATE_CONFIG(TestBodyWindows)
#include "tst_bodywindows.moc"
