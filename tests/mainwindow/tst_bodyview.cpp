#include "bodyfixture.h"
#include "samplescan.h"

#include "panels/analyzer.h"
#include "widgets/imgdispa.h"

#include <QScreen>
#include <QStyleFactory>
#include <QtTest>

// The image view of the main window on the sample scan, as the window opens on
// the screen the test runs on (CTest runs it on a desktop screen and on a
// 1280 x 800 laptop screen): the view is square, so that with "Max" checked,
// as the form has it, "Reset Scale" shows the square image whole and a 2-D run
// with no selected area covers every row. Loading the series leaves the
// window's width alone.
class TestBodyView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void opensSquare();
    void keepsWidthWhileLoading();
    void resetShowsWholeImage();
    void runWithoutSelectionCoversEveryRow();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<BodyFixture> m_fixture;
    Body *m_body = nullptr;
    QSize m_openedSize;
};

void TestBodyView::initTestCase()
{
    // As start-up sets it.
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    m_fixture = std::make_unique<BodyFixture>();
    const QString sample = prepareSampleScan(m_dir);
    QVERIFY(!sample.isEmpty());
    m_body = &m_fixture->make();
    m_body->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_body));
    m_openedSize = m_body->size();
    QVERIFY(loadSampleScan(*m_body, sample));
    QCOMPARE(m_body->imageW, 256);
    QCOMPARE(m_body->imageH, 256);
    QTest::qWait(50);
}

void TestBodyView::cleanupTestCase()
{
    m_fixture.reset();
}

void TestBodyView::opensSquare()
{
    const Body &body = *m_body;
    QVERIFY(body.resetMax_->isChecked());
    QCOMPARE(body.dispA->width(), body.dispA->height());
    const QRect screen = body.screen()->availableGeometry();
    QVERIFY2(screen.contains(body.frameGeometry()), qPrintable(QStringLiteral("%1x%2 on %3x%4")
                                                                  .arg(body.frameGeometry().width())
                                                                  .arg(body.frameGeometry().height())
                                                                  .arg(screen.width())
                                                                  .arg(screen.height())));
    // Where the screen has room for the window around it, the form's size.
    if (screen.height() >= 1200)
        QCOMPARE(body.dispA->size(), QSize(600, 600));
    else
        QVERIFY(body.dispA->width() < 600);
    // The profiles keep to the view's sides.
    QCOMPARE(body.HCross->width(), body.dispA->width());
    QCOMPARE(body.VCross->height(), body.dispA->height());
}

void TestBodyView::keepsWidthWhileLoading()
{
    QCOMPARE(m_body->size(), m_openedSize);
    QCOMPARE(m_body->SelectI0Files->Count->text(), "120");
}

void TestBodyView::resetShowsWholeImage()
{
    m_body->ResetScale->click();
    const QRectF view = m_body->dispA->viewWindow();
    QVERIFY2(view.contains(QRectF(0, 0, 256, 256)),
             qPrintable(QStringLiteral("view %1,%2 %3x%4").arg(view.x()).arg(view.y()).arg(view.width()).arg(view.height())));
}

void TestBodyView::runWithoutSelectionCoversEveryRow()
{
    m_body->ResetScale->click();
    QVERIFY(!m_body->dispA->isAreaSelected());
    // The edge position alone: it needs no reference.
    m_body->analyzer->Sel2DADEdgeA->setChecked(true);
    QSignalSpy done(m_body, &Body::finishBatchExec);
    m_body->exec2DAnalysisFor(117, 1, QString());
    QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 120000);
    const AnalyzeCond &run = m_body->analyzeCond;
    QVERIFY2(run.y0 <= 0 && run.y1 >= 256, qPrintable(QStringLiteral("rows %1 to %2").arg(run.y0).arg(run.y1)));
    QVERIFY2(run.x0 <= 0 && run.x1 >= 256, qPrintable(QStringLiteral("columns %1 to %2").arg(run.x0).arg(run.x1)));
}

VK_TEST_MAIN_PRIVATE_CONFIG(TestBodyView)
#include "tst_bodyview.moc"
