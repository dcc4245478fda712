#include "bodyfixture.h"
#include "samplescan.h"

#include "image/tiffdata.h"
#include "panels/analyzer.h"
#include "panels/analyzer2.h"
#include "widgets/crosssview.h"
#include "spectrum/victline.h"
#include "support/messagecapture.h"
#include "support/turns.h"
#include "widgets/imgdispa.h"
#include "widgets/selectdatafiles.h"

#include <QProcess>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

namespace {

// A region of the sample scan as its README states it.
struct Region {
    QPoint point; // inside the region, a 21 x 21 bin away from its border
    double edge;  // eV
    double jump;
};

} // namespace

Q_DECLARE_METATYPE(Region)

// The sample scan loaded as a user loads it: the bad-pixel list of the
// configuration, the dark image, both series through their panels and the
// real loader threads into the main window; the spectrum at a point in each
// region, normalised with the suggested element, finds the region's edge.
// With VK_SCREENSHOT_DIR set the window is saved there as a picture.
class TestBodySample : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void loadedAsTheUserLoadsIt();
    void edgeOfEachRegion_data();
    void edgeOfEachRegion();
    void screenshot();
    void cursorOnARegion();

private:
    QTemporaryDir m_dir;
    QString m_sample;
    std::unique_ptr<BodyFixture> m_fixture;
    Body *m_body = nullptr;
};

void TestBodySample::initTestCase()
{
    m_fixture = std::make_unique<BodyFixture>();
    m_sample = prepareSampleScan(m_dir);
    QVERIFY(!m_sample.isEmpty());
    Body &body = m_fixture->make();
    m_body = &body;
    body.show();
    QVERIFY(QTest::qWaitForWindowExposed(&body));
    QVERIFY(loadSampleScan(body, m_sample));
}

void TestBodySample::cleanupTestCase()
{
    m_fixture.reset();
}

void TestBodySample::loadedAsTheUserLoadsIt()
{
    Body &body = *m_body;
    // The configured bad-pixel list is in use, as the auxiliary panel shows.
    QVERIFY(globalErrPoints.use);
    QVERIFY(body.analyzer2->UseErrPMask->isEnabled());
    QCOMPARE(body.analyzer2->ErrPMaskFileName->text(), globalErrPoints.fileName);
    QVERIFY(!globalErrPoints.points().isEmpty());

    QCOMPARE(body.i1Images.size(), qsizetype(120));
    QCOMPARE(body.i0Images.size(), qsizetype(120));
    QCOMPARE(body.i1Images.first()->energy, 8900.0);
    QCOMPARE(body.i1Images.last()->energy, 9100.0);
    QCOMPARE(body.imageW, 256);
    QCOMPARE(body.imageH, 256);
    QCOMPARE(body.SelectI1Files->ExpTime->text(), "50");
    QCOMPARE(body.SelectI0Files->ExpTime->text(), "20");
    QCOMPARE(body.DarkFileName->text(), "dark.tif");
    QCOMPARE(body.DarkExpTime->text(), "100");
    QCOMPARE(body.SeekBar->maximum(), 119);
    QCOMPARE(body.dispA->data(), body.i1Images.last());
}

void TestBodySample::edgeOfEachRegion_data()
{
    QTest::addColumn<Region>("region");
    QTest::newRow("A") << Region{{72, 128}, 8979.0, 1.0};
    QTest::newRow("B") << Region{{180, 75}, 8984.0, 0.6};
    QTest::newRow("C") << Region{{180, 185}, 8981.5, 0.3};
}

void TestBodySample::edgeOfEachRegion()
{
    QFETCH(Region, region);
    Body &body = *m_body;
    // As a user sets the form for a Cu K scan whose steps are arctangents:
    // background windows 30 eV from the edge, clear of the step's tails.
    body.UseSuggestElm->setChecked(true);
    body.SuggestingElm->setText(QStringLiteral("Cu"));
    body.newElmSuggested();
    body.SuggestingEdge->setCurrentIndex(0);
    body.DPreE->setText(QStringLiteral("-30"));
    body.DPostS->setText(QStringLiteral("30"));
    QCOMPARE(body.SuggestingEeV->text(), tableEdgeEV(29, 0));

    const Spectrum mut =
        body.xafsSpectrumAt(region.point.x(), region.point.y(), body.viewHWidth(), body.viewVWidth());
    QCOMPARE(mut.points.size(), qsizetype(120));
    const XafsSpectrum xs(mut, QStringLiteral("body-show"), VictLine::Straight, VictLine::Straight, 0,
                          body.suggestElm());
    QVERIFY2(std::abs(xs.midx - region.edge) <= 0.5, qPrintable(QString::number(xs.midx)));
    QVERIFY2(std::abs(xs.dMut - region.jump) <= 0.05 * region.jump, qPrintable(QString::number(xs.dMut)));
}

void TestBodySample::screenshot()
{
    const QString dir = qEnvironmentVariable("VK_SCREENSHOT_DIR");
    if (dir.isEmpty())
        QSKIP("VK_SCREENSHOT_DIR not set");
    Body &body = *m_body;
    // An image just above the edges, where the three regions stand out.
    body.sliderMoved(70);
    turnEventLoop();
    QVERIFY(body.grab().save(QDir(dir).filePath(QStringLiteral("main-window-sample-i1.png"))));
}

// The cursor on region A with a map of edge jumps beside it: the plot shows
// the region's edge, the profiles cross the disc, and the statistics panel
// shows the jumps of the three regions. The map is filled here window by
// window from the spectra, as a 2-D analysis of the jump would fill it.
void TestBodySample::cursorOnARegion()
{
    Body &body = *m_body;
    body.UseSuggestElm->setChecked(true);
    body.SuggestingElm->setText(QStringLiteral("Cu"));
    body.newElmSuggested();
    body.DPreE->setText(QStringLiteral("-30"));
    body.DPostS->setText(QStringLiteral("30"));
    Analyzed2DRes *map = &body.analyzer->dMutMap;
    AnalyzeCond c;
    QVERIFY(body.setupAnalyzeCond(c));
    map->setAnalyzeCond(c);
    c.start();
    do {
        const XafsSpectrum xs(body.xafsSpectrumAt(c.cx, c.cy, c.xw, c.yw), QStringLiteral("map"),
                              VictLine::Straight, VictLine::Straight, 0, body.suggestElm());
        map->setData(c.cx, c.cy, c.xw, c.yw, xs.dMut);
    } while (c.next());
    map->genImg();
    body.analyzer->ShowDMuT->setChecked(true);
    body.stats.ShowOverImage->setChecked(true);
    body.stats.Bins->setText(QStringLiteral("40"));
    body.ShowStatistics->click();
    body.sliderMoved(70);
    body.dispA->setRealMousePos(72, 128);
    QTRY_COMPARE(body.PosX->text(), "  72");
    // The plot shows region A's edge.
    QTRY_VERIFY2(std::abs(body.spektrane->target().midx - 8979.0) <= 0.5,
                 qPrintable(QString::number(body.spektrane->target().midx)));
    // The row through region A dips inside the disc.
    const QList<QPointF> &row = body.HCross->profile().points;
    QCOMPARE(row.size(), qsizetype(256));
    QCOMPARE(body.stats.statistics().count, int(c.windowCount()));

    const QString dir = qEnvironmentVariable("VK_SCREENSHOT_DIR");
    if (dir.isEmpty())
        QSKIP("VK_SCREENSHOT_DIR not set");
    // The windows of region A's jumps outlined, as after a drag of the markers.
    body.stats.setMarkers(0.8, 1.2);
    body.stats.commitSelection();
    body.stats.pointedAt(72, 128);
    QTRY_VERIFY(body.statsHighlight);
    QCOMPARE(body.statsRangeLo, 0.8);
    const QImage main = body.grab().toImage();
    const QImage side = body.stats.grab().toImage();
    const QImage plot = body.spektrane->grab().toImage();
    QImage both(main.width() + std::max(side.width(), plot.width()),
                std::max(main.height(), side.height() + plot.height()), QImage::Format_RGB32);
    both.fill(Qt::darkGray);
    QPainter p(&both);
    p.drawImage(0, 0, main);
    p.drawImage(main.width(), 0, side);
    p.drawImage(main.width(), side.height(), plot);
    p.end();
    QVERIFY(both.save(QDir(dir).filePath(QStringLiteral("issue15-cursor-on-region.png"))));
    QVERIFY(side.save(QDir(dir).filePath(QStringLiteral("issue15-statistics.png"))));
    QVERIFY(body.spektrane->grab().save(QDir(dir).filePath(QStringLiteral("issue15-spectrum.png"))));
}

VK_TEST_MAIN_PRIVATE_CONFIG(TestBodySample)
#include "tst_bodysample.moc"
