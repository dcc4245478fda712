#include "analysis/analyzed2dres.h"
#include "analysis/mapfixtures.h"
#include "panels/stats.h"
#include "support/paintcounter.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// A 40 x 20 map of 8 x 4 windows, each holding its column of windows 0..7.
AnalyzeCond columnMap(Analyzed2DRes &map)
{
    return mapfixtures::columnMap(map, 40, 20);
}

} // namespace

class TestStats : public QObject
{
    Q_OBJECT

private slots:
    void formDefaults();
    void statisticsFillTheFields();
    void sameInputsComputeAndAnnounceNothing();
    void settingsChangeRecomputes();
    void fewBinsDrawWithTicksThatAdvance();
    void boundedPaintsAfterARefresh();
    void pressNearBothMarkersDragsTheUpperOne();
    void releaseSwapsCrossedMarkers();
    void batchSetters();
};

void TestStats::formDefaults()
{
    Stats s;
    QCOMPARE(s.windowTitle(), "Statistics");
    QCOMPARE(s.Bins->text(), "100");
    QCOMPARE(s.MinVal->text(), "0");
    QCOMPARE(s.MaxVal->text(), "1");
    QCOMPARE(s.FixScale->text(), "Limit. Scale");
    QCOMPARE(s.ShowOverImage->text(), "Show Over Image");
    QCOMPARE(s.ShowStatsInSelectedArea->text(), "Show Stats in Selected Area");
    QCOMPARE(s.statistics().bins, 100);
}

void TestStats::statisticsFillTheFields()
{
    Stats s;
    Analyzed2DRes map;
    const AnalyzeCond c = columnMap(map);
    QSignalSpy range(&s, &Stats::rangeSelected);
    s.Bins->setText(QStringLiteral("7"));
    s.calcStatistics(&map, c);
    QCOMPARE(range.count(), 1);
    QCOMPARE(s.Num->text(), "32");
    QCOMPARE(s.Mean->text(), "3.5");
    QCOMPARE(s.SelMin->text(), "0");
    QCOMPARE(s.SelMax->text(), "7");
    QCOMPARE(s.statistics().rangeHi, 7.0);
    s.calcStatistics(nullptr, c);
    QCOMPARE(s.map(), &map);
}

void TestStats::sameInputsComputeAndAnnounceNothing()
{
    Stats s;
    Analyzed2DRes map;
    const AnalyzeCond c = columnMap(map);
    s.calcStatistics(&map, c);
    QSignalSpy range(&s, &Stats::rangeSelected);
    for (int i = 0; i < 5; ++i)
        s.calcStatistics(&map, c);
    QCOMPARE(range.count(), 0);
}

void TestStats::settingsChangeRecomputes()
{
    Stats s;
    Analyzed2DRes map;
    const AnalyzeCond c = columnMap(map);
    s.calcStatistics(&map, c);
    s.FixScale->setChecked(true);
    s.MinVal->setText(QStringLiteral("2"));
    s.MaxVal->setText(QStringLiteral("3"));
    s.calcStatistics(&map, c);
    QCOMPARE(s.statistics().count, 8);
    // New values make a new picture: recomputed too.
    map.setData(2, 2, 2, 2, 2.5);
    map.genImg();
    s.calcStatistics(&map, c);
    QCOMPARE(s.statistics().count, 9);
}

void TestStats::fewBinsDrawWithTicksThatAdvance()
{
    Stats s;
    Analyzed2DRes map;
    const AnalyzeCond c = columnMap(map);
    s.Bins->setText(QStringLiteral("5"));
    s.resize(700, 400);
    s.calcStatistics(&map, c);
    const QImage shot = s.DA->grab().toImage();
    QVERIFY(!shot.isNull());
    // Some black bar was drawn.
    bool black = false;
    for (int y = 0; y < shot.height() && !black; ++y)
        for (int x = 0; x < shot.width() && !black; ++x)
            black = shot.pixelColor(x, y) == Qt::black;
    QVERIFY(black);
}

void TestStats::boundedPaintsAfterARefresh()
{
    Stats s;
    Analyzed2DRes map;
    const AnalyzeCond c = columnMap(map);
    s.show();
    QVERIFY(QTest::qWaitForWindowExposed(&s));
    PaintCounter counter(s.DA);
    // A listener that feeds the panel again from each announcement, as the
    // main window's paint does.
    connect(&s, &Stats::rangeSelected, &s, [&] { s.calcStatistics(&map, c); });
    s.calcStatistics(&map, c);
    QTest::qWait(300);
    QVERIFY2(counter.paints <= 2, qPrintable(QString::number(counter.paints)));
}

void TestStats::pressNearBothMarkersDragsTheUpperOne()
{
    Stats s;
    Analyzed2DRes map;
    const AnalyzeCond c = columnMap(map);
    s.resize(700, 400);
    s.show();
    QVERIFY(QTest::qWaitForWindowExposed(&s));
    s.calcStatistics(&map, c);
    s.DA->repaint(); // the mapping of a paint
    QSignalSpy range(&s, &Stats::rangeSelected);
    const ChCoord &coord = s.DA->coord;
    // Both markers 0.1 apart: a few pixels on the canvas.
    s.setMarkers(3.0, 3.1);
    const int x = int(coord.realToScreenX(3.05));
    s.DA->mouse.pos = QPoint(x, 100);
    s.mousePressed();
    s.DA->mouse.pos = QPoint(int(coord.realToScreenX(5.0)), 100);
    s.mouseMoved();
    QCOMPARE(s.statistics().markerLo, 3.0);
    QVERIFY(std::abs(s.statistics().markerHi - 5.0) < 0.05);
    QCOMPARE(s.statistics().rangeHi, s.statistics().markerHi);
    QCOMPARE(range.count(), 1);
    s.mouseReleased();
}

void TestStats::releaseSwapsCrossedMarkers()
{
    Stats s;
    Analyzed2DRes map;
    const AnalyzeCond c = columnMap(map);
    s.resize(700, 400);
    s.show();
    QVERIFY(QTest::qWaitForWindowExposed(&s));
    s.calcStatistics(&map, c);
    s.DA->repaint();
    const ChCoord &coord = s.DA->coord;
    s.DA->mouse.pos = QPoint(int(coord.realToScreenX(0.0)), 100);
    s.mousePressed();
    s.DA->mouse.pos = QPoint(int(coord.realToScreenX(6.0)), 100);
    s.mouseMoved();
    s.DA->mouse.pos = QPoint(int(coord.realToScreenX(7.5)), 100);
    s.mouseMoved();
    s.mouseReleased();
    QCOMPARE(s.statistics().markerLo, 7.0);
    QVERIFY(s.statistics().markerHi > 7.0);
    s.commitSelection();
    QVERIFY(s.statistics().rangeLo <= s.statistics().rangeHi);
}

void TestStats::batchSetters()
{
    Stats s;
    s.setBins(12);
    QCOMPARE(s.Bins->text(), "12");
    QSignalSpy range(&s, &Stats::rangeSelected);
    s.setOverImage(true);
    QVERIFY(s.ShowOverImage->isChecked());
    QCOMPARE(range.count(), 1);
    s.setCalcInSelectedRegion(true);
    QVERIFY(s.ShowStatsInSelectedArea->isChecked());
}

QTEST_MAIN(TestStats)
#include "tst_stats.moc"
