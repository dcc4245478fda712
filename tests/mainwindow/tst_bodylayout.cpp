#include "bodyfixture.h"

#include "support/layoutcheck.h"
#include "support/turns.h"
#include "support/windowshots.h"

#include <QStyleFactory>
#include <QToolBox>
#include <QtTest>

#include <algorithm>

// The main window as laid out in English and Japanese, at the size it opens
// with and on a 1280 x 800 laptop screen: every control lies inside the window
// at no less than its smallest size, none covers another, and the image view
// is the largest of them. With VK_SCREENSHOT_DIR set the pictures are saved
// there for a look.
class TestBodyLayout : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void laidOut_data();
    void laidOut();
};

namespace {

// Every control of the window lies inside it and inside its parents, at no
// less than the room its text needs, covering no other; the image view is the
// largest. QTest's checks return from here; callers look at currentTestFailed().
void checkControls(Body &body)
{
    const QList<QWidget *> all = layoutcheck::controls(body.centralWidget());
    QVERIFY(all.size() > 90);
    const QStringList faults = layoutcheck::faults(&body, all);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u"; ")));
    const auto largest = std::max_element(all.begin(), all.end(), [](QWidget *a, QWidget *b) {
        return a->width() * a->height() < b->width() * b->height();
    });
    QCOMPARE(*largest, body.dispA);
}

} // namespace

void TestBodyLayout::initTestCase()
{
    // As start-up sets it.
    QApplication::setStyle(QStyleFactory::create("Fusion"));
}

void TestBodyLayout::laidOut_data()
{
    QTest::addColumn<bool>("japanese");
    QTest::addColumn<QSize>("size"); // empty: the size the window opens with
    QTest::newRow("English, default") << false << QSize();
    QTest::newRow("English, 1280x800") << false << QSize(1280, 800);
    QTest::newRow("Japanese, default") << true << QSize();
    QTest::newRow("Japanese, 1280x800") << true << QSize(1280, 800);
}

void TestBodyLayout::laidOut()
{
    QFETCH(bool, japanese);
    QFETCH(QSize, size);

    const windowshots::Language language(japanese);
    QVERIFY(language.ok());
    {
        BodyFixture fixture;
        Body &body = fixture.make();
        // The form's size; the window keeps to its minimum where that is larger.
        body.resize(size.isEmpty() ? QSize(1032, 1031) : size);
        body.show();
        QVERIFY(QTest::qWaitForWindowExposed(&body));
        if (!size.isEmpty())
            QCOMPARE(body.size(), size);

        // Each page of the tool box in turn.
        for (int page = 0; page < body.ToolBox->count(); ++page) {
            body.ToolBox->setCurrentIndex(page);
            turnEventLoop();
            checkControls(body);
            if (QTest::currentTestFailed())
                return;
        }
        body.ToolBox->setCurrentIndex(0);
        turnEventLoop();

        const QString name = QStringLiteral("%1-%2x%3.png")
                                 .arg(windowshots::languageTag(japanese))
                                 .arg(body.width())
                                 .arg(body.height());
        QVERIFY(windowshots::save(&body, name));
    }
}

VK_TEST_MAIN_PRIVATE_CONFIG(TestBodyLayout)
#include "tst_bodylayout.moc"
