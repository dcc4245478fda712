#include "bodyfixture.h"

#include "panels/starspanel.h"
#include "support/layoutcheck.h"
#include "support/windowshots.h"
#include "widgets/windowplace.h"

#include <QApplication>
#include <QFileDialog>
#include <QScreen>
#include <QStyleFactory>
#include <QtTest>

// Every window of the program opens within the screen the test runs on (CTest
// runs it on a desktop screen and on 1366 x 768 and 1280 x 800 laptop
// screens), in English and Japanese: whole, with room for its title bar. The
// file dialogs are Qt's and left out. A window made smaller to fit still shows
// every control whole.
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
    int fitted = 0;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        // Windows only: a control may be kept without a parent to measure
        // texts, and is never shown.
        const bool isWindow = window->inherits("QFrame") || window->inherits("QMainWindow");
        if (window == &body || !isWindow || qobject_cast<QFileDialog *>(window) || window->windowType() == Qt::Popup
            || window->windowType() == Qt::ToolTip)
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
        // Made smaller to fit, it still shows every control whole.
        const QSize room = roomOnScreen(window);
        if (window->width() == room.width() || window->height() == room.height()) {
            ++fitted;
            for (const QString &cut : layoutcheck::faults(window, layoutcheck::controls(window)))
                faults << QStringLiteral("%1: %2").arg(window->metaObject()->className(), cut);
        }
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
    // On a laptop's screen some were made smaller: the image processor, the FV view.
    if (QGuiApplication::primaryScreen()->availableGeometry().height() < 1000)
        QVERIFY2(fitted >= 2, qPrintable(QString::number(fitted)));
}

VK_TEST_MAIN_PRIVATE_CONFIG(TestBodyWindows)
#include "tst_bodywindows.moc"
