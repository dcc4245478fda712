#include "analysis/analyzed2dres.h"
#include "analysis/mapfixtures.h"
#include "panels/stats.h"
#include "support/paintcounter.h"
#include "support/turns.h"
#include "widgets/valuegate.h"

#include <QPaintEngine>
#include <QSignalSpy>
#include <QtTest>

namespace {

// A device that draws nothing and counts the lines drawn on it.
class LineCounter : public QPaintDevice
{
public:
    explicit LineCounter(QSize size)
        : m_size(size)
    {
    }
    QPaintEngine *paintEngine() const override { return &m_engine; }
    qint64 lines() const { return m_engine.lines; }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(QPaintDevice::devicePixelRatioFScale());
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return INT_MAX;
        default:
            return 0;
        }
    }

private:
    class Engine : public QPaintEngine
    {
    public:
        // Every feature, so that the painter hands lines over as lines.
        Engine()
            : QPaintEngine(AllFeatures)
        {
        }
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState &) override {}
        void drawLines(const QLineF *, int count) override { lines += count; }
        void drawLines(const QLine *, int count) override { lines += count; }
        void drawPath(const QPainterPath &) override {}
        void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
        void drawImage(const QRectF &, const QImage &, const QRectF &, Qt::ImageConversionFlags) override {}
        void drawTextItem(const QPointF &, const QTextItem &) override {}
        Type type() const override { return User; }
        qint64 lines = 0;
    };
    QSize m_size;
    mutable Engine m_engine;
};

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
    void manyBinsDrawAtMostALinePerColumn();
    void tooManyBinsAreRefused_data();
    void tooManyBinsAreRefused();
    void takenBinsAreUsedAtOnce_data();
    void takenBinsAreUsedAtOnce();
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

    // A range typed from its upper end holds the same values.
    Stats swapped;
    swapped.FixScale->setChecked(true);
    swapped.MinVal->setText(QStringLiteral("3"));
    swapped.MaxVal->setText(QStringLiteral("2"));
    swapped.calcStatistics(&map, c);
    QCOMPARE(swapped.statistics().count, 9);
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

// As many bins as may be asked for cost no more lines than the plot is wide,
// and the bars still stand where the values are.
void TestStats::manyBinsDrawAtMostALinePerColumn()
{
    Stats s;
    Analyzed2DRes map;
    const AnalyzeCond c = columnMap(map);
    s.Bins->setText(QStringLiteral("1000000"));
    s.resize(700, 400);
    s.show();
    QVERIFY(QTest::qWaitForWindowExposed(&s));
    s.calcStatistics(&map, c);
    QCOMPARE(s.statistics().histogram.size(), qsizetype(1000000));
    LineCounter device(s.DA->size());
    {
        QPainter p(&device);
        s.draw(&p);
    }
    QVERIFY2(device.lines() <= 2 * s.DA->width(), qPrintable(QString::number(device.lines())));
    const QImage shot = s.DA->grab().toImage();
    // The bar of the last column of windows (value 7, at the right end).
    const int x = int(s.DA->coord.realToScreenX(7.0));
    bool black = false;
    for (int dx = -3; dx <= 0 && !black; ++dx)
        black = shot.pixelColor(x + dx, int(s.DA->coord.realToScreenY(2.0))) == Qt::black;
    QVERIFY(black);
}

// More bins than the bound are refused, from the field and from a setter: the
// field keeps the count it had, the statistics keep theirs, and a notice says so.
void TestStats::tooManyBinsAreRefused_data()
{
    QTest::addColumn<QString>("typed"); // into the field; empty: setBins(2000000000)
    QTest::addColumn<QString>("told");  // the count the notice names
    QTest::newRow("typed") << "2000000000" << "2000000000";
    QTest::newRow("typed one above") << " 1000001" << "1000001";
    QTest::newRow("typed beyond 32 bits") << "20000000000" << "20000000000";
    QTest::newRow("set") << "" << "2000000000";
}

void TestStats::tooManyBinsAreRefused()
{
    QFETCH(QString, typed);
    QFETCH(QString, told);
    Stats s;
    Analyzed2DRes map;
    const AnalyzeCond c = columnMap(map);
    s.setBins(7);
    QSignalSpy notice(ValueGate::of(s.Bins), &ValueGate::refused);
    if (typed.isEmpty()) {
        s.setBins(2000000000);
    } else {
        s.Bins->setText(typed);
        // Before the field is left, the count it held is used.
        s.calcStatistics(&map, c);
        QCOMPARE(s.statistics().bins, 7);
        emit s.Bins->editingFinished();
    }
    QCOMPARE(s.Bins->text(), "7");
    QCOMPARE(notice.count(), 1);
    QCOMPARE(notice.at(0).at(0).toString(), "Statistics: " + told + " bins are more than 1000000; the bins stay 7");
    s.calcStatistics(&map, c);
    QCOMPARE(s.statistics().bins, 7);

    // The most that may be asked for is taken.
    s.Bins->setText(QStringLiteral("1000000"));
    emit s.Bins->editingFinished();
    QCOMPARE(notice.count(), 1);
    s.calcStatistics(&map, c);
    QCOMPARE(s.statistics().bins, 1000000);
}

// A count taken after a refusal is in use at once, over the map and area
// last given, without asking for the statistics again; the refusal is over.
void TestStats::takenBinsAreUsedAtOnce_data()
{
    QTest::addColumn<bool>("typed"); // into the field, else setBins
    QTest::newRow("typed") << true;
    QTest::newRow("set") << false;
}

void TestStats::takenBinsAreUsedAtOnce()
{
    QFETCH(bool, typed);
    Stats s;
    Analyzed2DRes map;
    s.calcStatistics(&map, columnMap(map));
    QCOMPARE(s.statistics().bins, 100);
    QSignalSpy notice(ValueGate::of(s.Bins), &ValueGate::refused);
    QSignalSpy taken(ValueGate::of(s.Bins), &ValueGate::taken);
    s.setBins(2000000000);
    QCOMPARE(notice.count(), 1);
    QCOMPARE(taken.count(), 0);

    if (typed) {
        s.Bins->setText(QStringLiteral("8"));
        emit s.Bins->editingFinished();
    } else {
        s.setBins(8);
    }
    QCOMPARE(taken.count(), 1);
    QCOMPARE(notice.count(), 1);
    // Eight bins over the values 0 to 7: one window column in each.
    QCOMPARE(s.statistics().bins, 8);
    QCOMPARE(s.statistics().histogram, QList<int>(8, 4));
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
    // A paint that sets off another would show in each turn.
    turnEventLoop();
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
