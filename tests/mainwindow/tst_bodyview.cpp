#include "bodyfixture.h"
#include "samplescan.h"

#include "panels/analyzer.h"
#include "support/layoutcheck.h"
#include "support/turns.h"
#include "widgets/imgdispa.h"

#include <QScreen>
#include <QStyleFactory>
#include <QtTest>

#include <cmath>

// The image view of the main window on the sample scan, as the window opens on
// the screen the test runs on (CTest runs it on a desktop screen and on
// 1366 x 768 and 1280 x 800 laptop screens): the view is square, so that with
// "Max" checked, as the form has it, "Reset Scale" shows the square image
// whole and a 2-D run with no selected area covers every row. The vertical
// profile stands right beside the view, the colour bar beside the profile.
// Loading the series leaves the window's width alone.
class TestBodyView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void opensSquare();
    void profileAndBarBesideView();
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
    turnEventLoop();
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
    const QString fault = layoutcheck::screenFault(&body);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    const QRect screen = body.screen()->availableGeometry();
    // Where the screen has room for the window around it, the form's size.
    if (screen.height() >= 1200)
        QCOMPARE(body.dispA->size(), QSize(600, 600));
    else
        QVERIFY(body.dispA->width() < 600);
    // The profiles keep to the view's sides.
    QCOMPARE(body.HCross->width(), body.dispA->width());
    QCOMPARE(body.VCross->height(), body.dispA->height());
}

void TestBodyView::profileAndBarBesideView()
{
    Body &body = *m_body;
    const auto rectOf = [&body](const QWidget *w) { return QRect(w->mapTo(&body, QPoint(0, 0)), w->size()); };
    const QRect view = rectOf(body.dispA);
    const QRect profile = rectOf(body.VCross);
    const QRect bar = rectOf(body.CBar);
    const QRect button = rectOf(body.CBarAll);
    const auto where = [&] {
        return QStringLiteral("view %1,%2 %3x%4, profile %5,%6 %7x%8, bar at %9")
            .arg(view.x()).arg(view.y()).arg(view.width()).arg(view.height())
            .arg(profile.x()).arg(profile.y()).arg(profile.width()).arg(profile.height())
            .arg(bar.x());
    };
    // Beside the view, level with it, as the horizontal profile is below it.
    const int gap = profile.left() - view.right() - 1;
    QVERIFY2(gap >= 0 && gap <= 6, qPrintable(where()));
    QCOMPARE(profile.top(), view.top());
    QCOMPARE(profile.height(), view.height());
    // The colour bar over its button, right beside the profile.
    const int barGap = bar.left() - profile.right() - 1;
    QVERIFY2(barGap >= 0 && barGap <= 6, qPrintable(where()));
    QVERIFY(bar.top() >= view.top() && bar.bottom() < button.top());
    QVERIFY(button.bottom() <= view.bottom());
    QVERIFY(button.left() >= profile.right());

    // The profile's mark runs along the cursor's row.
    body.ResetScale->click();
    body.dispA->setRealMousePos(72, 128);
    QTRY_COMPARE(body.curY, 128);
    QTRY_COMPARE(body.VCross->position(), body.imageH - 128);
    body.VCross->grab(); // paints, and so maps the positions to its pixels
    const double cursorRow = body.dispA->mapTo(&body, QPointF(0, body.dispA->coord.realToScreenY(body.curY))).y();
    const double mark =
        body.VCross->mapTo(&body, QPointF(0, body.VCross->plotCoord().realToScreenY(body.VCross->position()))).y();
    // Within one image row of the view.
    const double row = body.dispA->coord.realToScreenDY(1);
    QVERIFY2(std::abs(mark - cursorRow) <= std::abs(row) + 1,
             qPrintable(QStringLiteral("mark at %1, cursor at %2").arg(mark).arg(cursorRow)));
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
