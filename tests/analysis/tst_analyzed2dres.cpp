#include "analysis/analyzed2dres.h"
#include "analysis/mapprocessing.h"

#include "render/colorscale.h"
#include "support/datalimit.h"

#include <QtTest>

#include <cmath>
#include <functional>
#include <limits>
#include <new>

namespace {

using Surface = std::function<double(double, double)>;

const double NaN = std::numeric_limits<double>::quiet_NaN();
const double Inf = std::numeric_limits<double>::infinity();

AnalyzeCond gridOf(int width, int height, int hw, int hh, const QRectF& area, int step = -1)
{
    AnalyzeCond c;
    c.setArea(width, height, hw, hh, area, step, step);
    return c;
}

// A map of one-pixel windows holding the given values, row by row.
void fillPixels(Analyzed2DRes& map, int width, const QList<double>& values)
{
    const int height = int(values.size()) / width;
    map.setAnalyzeCond(gridOf(width, height, 0, 0, QRectF(0, 0, width, height)));
    for (int i = 0; i < values.size(); ++i)
        map.setData(i % width, i / width, 0, 0, values[i]);
}

// Writes z at every window centre of the map's grid over its window.
void fillWindows(Analyzed2DRes& map, const Surface& z)
{
    AnalyzeCond c = map.cond();
    c.start();
    do
        map.setData(c.cx, c.cy, c.xw, c.yw, z(c.cx, c.cy));
    while (c.next());
}

QList<double> values(std::span<const double> buf)
{
    return QList<double>(buf.begin(), buf.end());
}

QList<int> pixels(const QImage& img)
{
    QList<int> codes;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            codes.append(img.constScanLine(y)[x]);
    return codes;
}

// The plane x + y over a width x height map, with the listed pixels moved by `by`.
QList<double> planeWithSpikes(int width, int height, double slope, const QList<QPoint>& spikes, const QList<double>& by)
{
    QList<double> v;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            v.append(slope * (x + y));
    for (int i = 0; i < spikes.size(); ++i)
        v[spikes[i].y() * width + spikes[i].x()] += by[i];
    return v;
}

} // namespace

class TestAnalyzed2DRes : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void constructionDefaults();
    void newGridKeepsSettings();
    void setData_data();
    void setData();
    void rangeKeepsOverwrittenExtremes();
    void nonFiniteValuesStayOutOfRangeAndSurface();
    void emptyMapTakesRangeOnly();
    void surfaceOfAKnownQuadratic();
    void surfaceOnlyOfTheValuesWritten();
    void genImg_data();
    void genImg();
    void genImgThroughTheCurrentBar();
    void scaleSettingsUpdateImageAndBar();
    void processedCopyIsShownOnRequest();
    void deglitchExamples_data();
    void deglitchExamples();
    void deglitchReplacesPlantedSpikes();
    void deglitch2ReplacesPlantedSpikes();
    void deglitchSkipsCentresOutsideTheMap();
    void deglitchLeavesOutWindowsNeverRecorded();
    void deglitchNeedsBuffers();
    void copyProc2Data();
    void copyFromMapWithImage();
    void copyFromMapWithoutImage();
    void copyFromNullOrSelfChangesNothing();
    void sizeIsWhatMakingItTakesAndGivesBack_data();
    void sizeIsWhatMakingItTakesAndGivesBack();
    void madeAnewUnderADataLimitItHoldsOneSetOfBuffers();
};

void TestAnalyzed2DRes::cleanup()
{
    currentColorBar = nullptr;
}

void TestAnalyzed2DRes::constructionDefaults()
{
    Analyzed2DRes map(QStringLiteral("a2d dEdge"));
    QCOMPARE(map.name(), QStringLiteral("a2d dEdge"));
    QVERIFY(map.parent() == nullptr);
    QCOMPARE(map.width(), 0);
    QCOMPARE(map.height(), 0);
    QVERIFY(map.data().empty());
    QVERIFY(map.procData().empty());
    QVERIFY(map.img() == nullptr);
    QVERIFY(!map.hasData());
    QCOMPARE(map.dataMin(), 1e300);
    QCOMPARE(map.dataMax(), -1e300);
    QCOMPARE(map.scaleMin(), 1e300);
    QCOMPARE(map.scaleMax(), -1e300);
    QCOMPARE(map.procMin(), 0.0);
    QCOMPARE(map.procMax(), 1.0);
    QVERIFY(!map.fixedScale());
    QVERIFY(!map.useUpperLimit());
    QCOMPARE(map.upperLimit(), std::numeric_limits<double>::max());
    QCOMPARE(map.deglitchF(), 2.0);
    QCOMPARE(map.deglitchR(), 0.9);
    QVERIFY(!map.showProc());
    QCOMPARE(map.imageFormat(), QImage::Format_Grayscale8);
}

void TestAnalyzed2DRes::newGridKeepsSettings()
{
    Analyzed2DRes map(QStringLiteral("LCF Ref 1"));
    map.setNo(3);
    map.setScale(-1, 2);
    map.setFixedScale(true);
    map.setDeglitchConds(3, 0.2);
    map.setUpperLimit(true, 5);
    map.selectProcImg(true);
    map.setAnalyzeCond(gridOf(6, 4, 0, 0, QRectF(0, 0, 6, 4)));
    map.setData(1, 1, 0, 0, 4);
    map.genImg();
    QVERIFY(map.hasData());

    map.setAnalyzeCond(gridOf(5, 3, 1, 1, QRectF(0, 0, 5, 3)));
    QCOMPARE(map.width(), 5);
    QCOMPARE(values(map.data()), QList<double>(15, 0));
    QCOMPARE(values(map.procData()), QList<double>(15, 0));
    QVERIFY(!map.hasData());
    QVERIFY(map.img() == nullptr);
    QCOMPARE(map.dataMin(), 1e300);
    QCOMPARE(map.dataMax(), -1e300);
    QCOMPARE(map.procMin(), 0.0);
    QCOMPARE(map.procMax(), 1.0);
    QCOMPARE(map.surfFit().count(), 0.0);
    // Settings survive a new grid.
    QCOMPARE(map.no(), 3);
    QCOMPARE(map.name(), QStringLiteral("LCF Ref 1"));
    QCOMPARE(map.scaleMin(), -1.0);
    QVERIFY(map.fixedScale());
    QCOMPARE(map.deglitchF(), 3.0);
    QCOMPARE(map.deglitchR(), 0.2);
    QVERIFY(map.useUpperLimit());
    QCOMPARE(map.upperLimit(), 5.0);
    QVERIFY(map.showProc());
}

void TestAnalyzed2DRes::setData_data()
{
    QTest::addColumn<QPoint>("centre");
    QTest::addColumn<int>("xw");
    QTest::addColumn<int>("yw");
    QTest::addColumn<QRect>("written"); // pixels of the 10 x 10 map that hold the value

    QTest::newRow("corner window") << QPoint(0, 0) << 2 << 2 << QRect(0, 0, 3, 3);
    QTest::newRow("negative half sizes") << QPoint(5, 5) << -1 << -1 << QRect(4, 4, 3, 3);
    QTest::newRow("past the right edge") << QPoint(9, 5) << 1 << 0 << QRect(8, 5, 2, 1);
    QTest::newRow("past the bottom edge") << QPoint(3, 10) << 1 << 1 << QRect(2, 9, 3, 1);
    QTest::newRow("wholly outside") << QPoint(20, -5) << 1 << 1 << QRect();
    QTest::newRow("extreme half sizes") << QPoint(4, 4) << std::numeric_limits<int>::min()
                                        << std::numeric_limits<int>::max() << QRect(0, 0, 10, 10);
}

void TestAnalyzed2DRes::setData()
{
    QFETCH(QPoint, centre);
    QFETCH(int, xw);
    QFETCH(int, yw);
    QFETCH(QRect, written);

    Analyzed2DRes map(QStringLiteral("m"));
    map.setAnalyzeCond(gridOf(10, 10, 0, 0, QRectF(0, 0, 10, 10)));
    map.setData(centre.x(), centre.y(), xw, yw, 5);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            QCOMPARE(map.valueAt(x, y), written.contains(x, y) ? 5.0 : 0.0);
    // The range and the surface count every call, inside the map or not.
    QCOMPARE(map.dataMin(), 5.0);
    QCOMPARE(map.dataMax(), 5.0);
    QCOMPARE(map.surfFit().count(), 1.0);
}

void TestAnalyzed2DRes::rangeKeepsOverwrittenExtremes()
{
    Analyzed2DRes map(QStringLiteral("m"));
    map.setAnalyzeCond(gridOf(4, 4, 1, 1, QRectF(0, 0, 4, 4)));
    map.setData(1, 1, 1, 1, 8);
    map.setData(1, 1, 1, 1, -2);
    map.setData(1, 1, 1, 1, 3);
    QCOMPARE(map.valueAt(0, 0), 3.0);
    QCOMPARE(map.dataMin(), -2.0);
    QCOMPARE(map.dataMax(), 8.0);
}

void TestAnalyzed2DRes::nonFiniteValuesStayOutOfRangeAndSurface()
{
    Analyzed2DRes map(QStringLiteral("m"));
    map.setAnalyzeCond(gridOf(4, 1, 0, 0, QRectF(0, 0, 4, 1)));
    map.setData(0, 0, 0, 0, 1);
    map.setData(1, 0, 0, 0, NaN);
    map.setData(2, 0, 0, 0, Inf);
    map.setData(3, 0, 0, 0, -Inf);
    // Stored as given, so that the exports show what the analysis gave...
    QVERIFY(std::isnan(map.valueAt(1, 0)));
    QCOMPARE(map.valueAt(2, 0), Inf);
    // ...but kept out of the range and the fitted surface.
    QCOMPARE(map.dataMin(), 1.0);
    QCOMPARE(map.dataMax(), 1.0);
    QCOMPARE(map.surfFit().count(), 1.0);
}

void TestAnalyzed2DRes::emptyMapTakesRangeOnly()
{
    Analyzed2DRes map(QStringLiteral("m"));
    map.setData(2, 3, 1, 1, 7);
    QCOMPARE(map.dataMax(), 7.0);
    QCOMPARE(map.surfFit().count(), 1.0);
    QCOMPARE(map.valueAt(2, 3), 0.0);
    map.genImg();
    QVERIFY(map.hasData());
    QVERIFY(map.img() == nullptr);

    map.setAnalyzeCond(gridOf(3, 3, 0, 0, QRectF(0, 0, 3, 3)));
    map.clear();
    QCOMPARE(map.width(), 0);
    QVERIFY(map.data().empty());
    QVERIFY(!map.hasData());
}

void TestAnalyzed2DRes::surfaceOfAKnownQuadratic()
{
    const Surface z = [](double x, double y) { return 0.5 * x * x - 0.25 * y * y + 0.1 * x * y + 2 * x - 3 * y + 7; };
    Analyzed2DRes map(QStringLiteral("a2d esm"));
    map.setAnalyzeCond(gridOf(20, 16, 1, 1, QRectF(0, 0, 20, 16)));
    fillWindows(map, z);
    QCOMPARE(map.surfFit().count(), 35.0); // 7 x 5 windows
    map.genImg();

    const QuadSurfFit& fit = map.surfFit();
    const double c[6] = {fit.c0, fit.c1, fit.c2, fit.c3, fit.c4, fit.c5};
    const double expected[6] = {0.5, -0.25, 0.1, 2, -3, 7};
    for (int i = 0; i < 6; ++i)
        QVERIFY2(std::fabs(c[i] - expected[i]) < 1e-9, qPrintable(QStringLiteral("c%1 = %2").arg(i).arg(c[i])));

    // The extremes over the window centres, whatever the tiles cover.
    double lo = 1e300, hi = -1e300;
    for (int y = 1; y < 16; y += 3)
        for (int x = 1; x < 20; x += 3) {
            lo = std::min(lo, z(x, y));
            hi = std::max(hi, z(x, y));
        }
    QCOMPARE(map.dataMin(), lo);
    QCOMPARE(map.dataMax(), hi);
    // The tile of the window at (19, 1) is cut at the border: column 19 only.
    QCOMPARE(map.valueAt(19, 0), z(19, 1));
    QCOMPARE(map.valueAt(18, 2), z(19, 1));
}

void TestAnalyzed2DRes::surfaceOnlyOfTheValuesWritten()
{
    const Surface plane = [](double x, double y) { return 2 * x - y + 1; };
    Analyzed2DRes fitted;
    fitted.setAnalyzeCond(gridOf(20, 16, 1, 1, QRectF(0, 0, 20, 16)));
    fillWindows(fitted, plane);
    QVERIFY(!fitted.surfaceAt(4, 4)); // not solved yet
    fitted.genImg();
    QVERIFY(fitted.surfaceFitted());
    QVERIFY(std::fabs(*fitted.surfaceAt(4, 4) - plane(4, 4)) < 1e-9);

    // A map with a surface of its own takes a copy: the copy's values have none.
    Analyzed2DRes other;
    other.setAnalyzeCond(gridOf(20, 16, 1, 1, QRectF(0, 0, 20, 16)));
    fillWindows(other, [](double x, double y) { return 5 * x * y; });
    other.genImg();
    QVERIFY(other.surfaceFitted());
    other.copyFrom(&fitted);
    QVERIFY(!other.surfaceAt(4, 4));

    // Too few rows for a surface: the failed solve leaves none.
    Analyzed2DRes flat;
    flat.setAnalyzeCond(gridOf(20, 4, 1, 1, QRectF(0, 0, 20, 4)));
    fillWindows(flat, plane);
    flat.genImg();
    QVERIFY(!flat.surfaceFitted());
    QVERIFY(!flat.surfaceAt(4, 1));

    fitted.clear();
    QVERIFY(!fitted.surfaceAt(4, 4));
}

void TestAnalyzed2DRes::genImg_data()
{
    QTest::addColumn<QList<double>>("values"); // one row of pixels
    QTest::addColumn<bool>("fixed");
    QTest::addColumn<double>("lo");
    QTest::addColumn<double>("hi");
    QTest::addColumn<QList<int>>("codes");

    QTest::newRow("data range") << QList<double>{0, 0.25, 0.5, 0.75, 1} << false << 0.0 << 0.0
                                << QList<int>{0, 64, 128, 192, 255};
    QTest::newRow("fixed scale") << QList<double>{0, 0.5, 1, 1.5, 2} << true << 0.0 << 2.0
                                 << QList<int>{0, 64, 128, 192, 255};
    QTest::newRow("values beyond the fixed scale") << QList<double>{-5, 0.5, 9} << true << 0.0 << 1.0
                                                   << QList<int>{0, 128, 255};
    // Empty, reversed or unusable ranges show every value at the bottom.
    QTest::newRow("all equal") << QList<double>{3, 3, 3} << false << 0.0 << 0.0 << QList<int>{0, 0, 0};
    QTest::newRow("reversed fixed scale") << QList<double>{0, 0.5, 1} << true << 1.0 << 0.0 << QList<int>{0, 0, 0};
    QTest::newRow("fixed scale of non-numbers") << QList<double>{0, 0.5, 1} << true << NaN << NaN
                                                << QList<int>{0, 0, 0};
    QTest::newRow("infinite fixed scale") << QList<double>{0, 0.5, 1} << true << -Inf << Inf << QList<int>{0, 0, 0};
    QTest::newRow("non-finite values") << QList<double>{0, NaN, Inf, -Inf, 1} << false << 0.0 << 0.0
                                       << QList<int>{0, 0, 0, 0, 255};
}

void TestAnalyzed2DRes::genImg()
{
    QFETCH(QList<double>, values);
    QFETCH(bool, fixed);
    QFETCH(double, lo);
    QFETCH(double, hi);
    QFETCH(QList<int>, codes);

    Analyzed2DRes map(QStringLiteral("m"));
    map.setScale(lo, hi);
    map.setFixedScale(fixed);
    fillPixels(map, int(values.size()), values);
    map.genImg();

    QVERIFY(map.hasData());
    const QImage* img = map.img();
    QVERIFY(img);
    QCOMPARE(img->format(), QImage::Format_Grayscale8);
    QCOMPARE(img->size(), QSize(int(values.size()), 1));
    QCOMPARE(pixels(*img), codes);
}

void TestAnalyzed2DRes::genImgThroughTheCurrentBar()
{
    Analyzed2DRes map(QStringLiteral("m"));
    fillPixels(map, 5, {0, 0.25, 0.5, 0.75, 1, 1, 1, 1, 1, 1});

    // Straight after allocation, with nothing written: the range is empty.
    Analyzed2DRes fresh(QStringLiteral("f"));
    fresh.setAnalyzeCond(map.cond());
    fresh.genImg();
    QCOMPARE(pixels(*fresh.img()), QList<int>(10, 0));

    map.genImg();
    // Rows are padded to four bytes; the padding is zero.
    QCOMPARE(map.img()->width(), 5);
    QCOMPARE(map.img()->bytesPerLine(), 8);
    for (int y = 0; y < 2; ++y)
        for (int x = 5; x < 8; ++x)
            QCOMPARE(int(map.img()->constScanLine(y)[x]), 0);

    ColorScale bar;
    currentColorBar = &bar;
    bar.setMarkers(0.25, 0.75);
    map.genImg();
    QCOMPARE(pixels(*map.img()).mid(0, 5), (QList<int>{0, 0, 128, 255, 255}));

    // A bar in heat mode gives heat colours, three bytes a pixel, as the bar shows them.
    bar.setColorMode(HeatMode);
    map.genImg();
    QCOMPARE(map.img()->format(), QImage::Format_RGB888);
    const QList<double> fractions{0, 0.25, 0.5, 0.75, 1};
    for (int x = 0; x < 5; ++x)
        QCOMPARE(map.img()->pixelColor(x, 0), bar.colorOfV(fractions[x]));
}

void TestAnalyzed2DRes::scaleSettingsUpdateImageAndBar()
{
    ColorScale bar;
    currentColorBar = &bar;
    Analyzed2DRes map(QStringLiteral("m"));
    fillPixels(map, 3, {0, 1, 2});
    map.genImg();
    const QList<int> before = pixels(*map.img());
    QCOMPARE(before, (QList<int>{0, 128, 255}));

    // A scale alone changes neither the picture nor the range shown.
    map.setScale(0, 4);
    QVERIFY(!map.fixedScale());
    QCOMPARE(pixels(*map.img()), before);
    QCOMPARE(bar.displayMin(), 0.0);
    QCOMPARE(bar.displayMax(), 2.0);

    map.setFixedScale(true);
    QCOMPARE(pixels(*map.img()), (QList<int>{0, 64, 128}));
    QCOMPARE(bar.displayMin(), 0.0);
    QCOMPARE(bar.displayMax(), 4.0);
    QCOMPARE(map.displayRange().hi, 4.0);

    map.setScale(-2, 2);
    QCOMPARE(pixels(*map.img()), (QList<int>{128, 192, 255}));
    QCOMPARE(bar.displayMin(), -2.0);

    // The upper limit is stored and the picture regenerated; it does not clip.
    map.setUpperLimit(true, 0.5);
    QVERIFY(map.useUpperLimit());
    QCOMPARE(pixels(*map.img()), (QList<int>{128, 192, 255}));
}

void TestAnalyzed2DRes::processedCopyIsShownOnRequest()
{
    Analyzed2DRes map(QStringLiteral("m"));
    fillPixels(map, 3, {1, 1, 1, 1, 100, 1, 1, 1, 1});
    map.deglitch2(5);
    QVERIFY(map.img() == nullptr); // not shown, not drawn
    QCOMPARE(map.displayRange().hi, 100.0);

    map.selectProcImg(true);
    QVERIFY(map.showProc());
    QCOMPARE(map.displayRange().lo, 1.0);
    QCOMPARE(map.displayRange().hi, 1.0);
    QCOMPARE(pixels(*map.img()), QList<int>(9, 0));

    map.selectProcImg(false);
    QCOMPARE(pixels(*map.img())[4], 255);
}

void TestAnalyzed2DRes::deglitchExamples_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("hw");
    QTest::addColumn<int>("step");
    QTest::addColumn<QList<double>>("data");
    QTest::addColumn<double>("limit"); // deglitch2's limit; NaN: deglitch
    QTest::addColumn<QList<double>>("processed");
    QTest::addColumn<double>("procMin");
    QTest::addColumn<double>("procMax");

    QTest::newRow("deglitch: spike at the centre")
        << 3 << 0 << 1 << QList<double>{0, 0, 0, 0, 9, 0, 0, 0, 0} << NaN << QList<double>(9, 0) << 0.0 << 0.0;
    QTest::newRow("deglitch2: spike at the centre")
        << 3 << 0 << 1 << QList<double>{1, 1, 1, 1, 100, 1, 1, 1, 1} << 5.0 << QList<double>(9, 1) << 1.0 << 1.0;
    QTest::newRow("deglitch2: nothing within the limit")
        << 3 << 0 << 1 << QList<double>(9, 10) << 5.0 << QList<double>(9, 10) << 10.0 << 10.0;
    // The column at 50 beside the zeros takes their mean; the last column has
    // no good neighbour and keeps its own values.
    QTest::newRow("deglitch2: no good neighbour")
        << 4 << 0 << 1 << QList<double>{0, 0, 50, 50, 0, 0, 50, 50, 0, 0, 50, 50} << 40.0
        << QList<double>{0, 0, 0, 50, 0, 0, 0, 50, 0, 0, 0, 50} << 0.0 << 50.0;
    // Tiles three pixels wide: the neighbours of a window are a step away.
    QTest::newRow("deglitch2: tiles")
        << 9 << 1 << -1
        << QList<double>{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 100, 100, 100, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}
        << 5.0 << QList<double>(27, 1) << 1.0 << 1.0;
    // Windows one pixel apart overlap: each window's measure must still be its
    // own when the replace pass reaches it, or the spike survives one pixel off.
    QTest::newRow("deglitch: overlapping windows")
        << 7 << 1 << 1 << QList<double>{0, 0, 0, 9, 0, 0, 0} << NaN << QList<double>(7, 0) << 0.0 << 0.0;
}

void TestAnalyzed2DRes::deglitchExamples()
{
    QFETCH(int, width);
    QFETCH(int, hw);
    QFETCH(int, step);
    QFETCH(QList<double>, data);
    QFETCH(double, limit);
    QFETCH(QList<double>, processed);
    QFETCH(double, procMin);
    QFETCH(double, procMax);

    const int height = int(data.size()) / width;
    Analyzed2DRes map(QStringLiteral("m"));
    map.setAnalyzeCond(gridOf(width, height, hw, 0, QRectF(0, 0, width, height), step));
    for (int i = 0; i < data.size(); ++i)
        map.setData(i % width, i / width, 0, 0, data[i]);
    if (std::isnan(limit))
        map.deglitch();
    else
        map.deglitch2(limit);

    QCOMPARE(values(map.procData()), processed);
    QCOMPARE(map.procMin(), procMin);
    QCOMPARE(map.procMax(), procMax);
    QCOMPARE(values(map.data()), data); // the data stay as they were
}

void TestAnalyzed2DRes::deglitchReplacesPlantedSpikes()
{
    // A plane 0..22 with one high and one low spike. With the ratio 0.1 only
    // values in the top or bottom tenth of the range may be replaced, so the
    // plane points beside the spikes, whose measures are also high, stay.
    const QList<double> clean = planeWithSpikes(12, 12, 1, {}, {});
    const QList<double> spiked = planeWithSpikes(12, 12, 1, {QPoint(4, 5), QPoint(7, 6)}, {50, -50});
    Analyzed2DRes map(QStringLiteral("m"));
    fillPixels(map, 12, spiked);
    map.setDeglitchConds(2, 0.1);
    map.deglitch();
    QCOMPARE(values(map.procData()), clean);
    QCOMPARE(map.procMin(), 0.0);
    QCOMPARE(map.procMax(), 22.0);

    // With the default ratio every window above the threshold is replaced:
    // the spikes' neighbours take a share of them.
    map.setDeglitchConds(2, 0.9);
    map.deglitch();
    QCOMPARE(map.procValueAt(4, 5), 9.0);
    QCOMPARE(map.procValueAt(3, 5), (7.0 + 59 + 7 + 9) / 4);
}

void TestAnalyzed2DRes::deglitch2ReplacesPlantedSpikes()
{
    // A gentle plane with spikes: each is replaced by the mean of its
    // neighbours in the map, which on this plane is the plane's own value
    // (also for the corner spike with its three neighbours).
    const QList<double> clean = planeWithSpikes(10, 8, 0.1, {}, {});
    const QList<double> spiked =
        planeWithSpikes(10, 8, 0.1, {QPoint(2, 2), QPoint(6, 5), QPoint(0, 7)}, {100, -80, 30});
    Analyzed2DRes map(QStringLiteral("m"));
    fillPixels(map, 10, spiked);
    map.deglitch2(5);
    const QList<double> got = values(map.procData());
    for (int i = 0; i < got.size(); ++i)
        QVERIFY2(std::fabs(got[i] - clean[i]) < 1e-12, qPrintable(QStringLiteral("pixel %1: %2").arg(i).arg(got[i])));
}

void TestAnalyzed2DRes::deglitchSkipsCentresOutsideTheMap()
{
    // A grid reaching far past a 4 x 4 map: most centres lie outside it.
    Analyzed2DRes map(QStringLiteral("m"));
    map.setAnalyzeCond(gridOf(4, 4, 0, 0, QRectF(-6, -6, 16, 16)));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            map.setData(x, y, 0, 0, 2);
    map.setData(1, 2, 0, 0, 40);
    map.deglitch();
    QCOMPARE(map.procValueAt(1, 2), 2.0);
    QCOMPARE(map.procValueAt(3, 3), 2.0);
    map.deglitch2(10);
    QCOMPARE(values(map.procData()), QList<double>(16, 2));
}

// A run that recorded only columns 3 to 6 of its row (stopped, or over part
// of the map): the zeros of the windows it never reached are no neighbours
// of the windows at its ends, and no part of the processed range. A ramp
// has nothing to replace.
void TestAnalyzed2DRes::deglitchLeavesOutWindowsNeverRecorded()
{
    Analyzed2DRes map(QStringLiteral("m"));
    map.setAnalyzeCond(gridOf(10, 1, 0, 0, QRectF(0, 0, 10, 1)));
    for (int x = 3; x <= 6; ++x)
        map.setData(x, 0, 0, 0, 2 + x);
    QVERIFY(map.holdsValueAt(3, 0) && map.holdsValueAt(6, 0));
    QVERIFY(!map.holdsValueAt(2, 0) && !map.holdsValueAt(7, 0));
    const QList<double> ramp{0, 0, 0, 5, 6, 7, 8, 0, 0, 0};
    map.setDeglitchConds(1, 0.9);
    map.deglitch();
    QCOMPARE(values(map.procData()), ramp);
    QCOMPARE(map.procMin(), 5.0);
    QCOMPARE(map.procMax(), 8.0);
    map.deglitch2(10);
    QCOMPARE(values(map.procData()), ramp);
    QCOMPARE(map.procMin(), 5.0);
}

void TestAnalyzed2DRes::deglitchNeedsBuffers()
{
    Analyzed2DRes map(QStringLiteral("m"));
    map.setData(0, 0, 0, 0, 1);
    map.deglitch();
    map.deglitch2(1);
    map.copyProc2Data();
    QVERIFY(map.procData().empty());
    QCOMPARE(map.procMin(), 0.0);
    QCOMPARE(map.dataMax(), 1.0);
}

void TestAnalyzed2DRes::copyProc2Data()
{
    Analyzed2DRes map(QStringLiteral("m"));
    fillPixels(map, 3, {1, 1, 1, 1, 100, 1, 1, 1, 1});
    map.genImg();
    const QList<int> shown = pixels(*map.img());
    map.deglitch2(5);
    map.copyProc2Data();
    QCOMPARE(values(map.data()), QList<double>(9, 1));
    QCOMPARE(map.dataMin(), 1.0);
    QCOMPARE(map.dataMax(), 1.0);
    QCOMPARE(pixels(*map.img()), shown); // until the next genImg
    map.genImg();
    QCOMPARE(pixels(*map.img()), QList<int>(9, 0));
}

void TestAnalyzed2DRes::copyFromMapWithImage()
{
    Analyzed2DRes source(QStringLiteral("a2d esm"));
    source.setNo(4);
    source.setDeglitchConds(3, 0.4);
    source.setScale(-1, 1);
    source.setUpperLimit(true, 9);
    fillPixels(source, 3, {1, 2, 3, 4, 50, 6});
    source.deglitch2(20);
    source.genImg();

    Analyzed2DRes copy(QStringLiteral("Map 1"));
    copy.copyFrom(&source);
    QCOMPARE(copy.name(), QStringLiteral("a2d esm"));
    QCOMPARE(copy.no(), 4);
    QCOMPARE(copy.width(), 3);
    QCOMPARE(copy.cond().x1, source.cond().x1);
    QVERIFY(copy.hasData());
    QCOMPARE(values(copy.data()), values(source.data()));
    QCOMPARE(values(copy.procData()), values(source.procData()));
    QCOMPARE(copy.dataMax(), 50.0);
    QCOMPARE(copy.procMax(), source.procMax());
    QCOMPARE(copy.scaleMin(), -1.0);
    QCOMPARE(copy.deglitchF(), 3.0);
    QCOMPARE(copy.deglitchR(), 0.4);
    QCOMPARE(*copy.img(), *source.img());
    // Neither the limit nor the surface sums travel with a copy.
    QVERIFY(!copy.useUpperLimit());
    QCOMPARE(copy.surfFit().count(), 0.0);

    // The copy is independent of its source.
    source.clear();
    QCOMPARE(copy.valueAt(1, 1), 50.0);
    QCOMPARE(copy.img()->width(), 3);
}

void TestAnalyzed2DRes::copyFromMapWithoutImage()
{
    Analyzed2DRes source(QStringLiteral("s"));
    fillPixels(source, 4, {1, 2, 3, 4, 5, 6, 7, 8});

    Analyzed2DRes copy(QStringLiteral("c"));
    copy.copyFrom(&source);
    QCOMPARE(copy.name(), QStringLiteral("s"));
    QCOMPARE(copy.width(), 4);
    QCOMPARE(copy.height(), 2);
    QVERIFY(!copy.hasData());
    QVERIFY(copy.img() == nullptr);
    // Grid and settings only, but with buffers of the grid's size to write into.
    QCOMPARE(values(copy.data()), QList<double>(8, 0));
    QCOMPARE(values(copy.procData()), QList<double>(8, 0));
    copy.setData(3, 1, 1, 1, 2);
    const std::optional<SharedWindowSums> sums = sharedWindowSums(copy, copy, 3, 1, 1, 1);
    QVERIFY(sums);
    QCOMPARE(sums->s1, 8.0);
}

void TestAnalyzed2DRes::copyFromNullOrSelfChangesNothing()
{
    Analyzed2DRes map(QStringLiteral("m"));
    fillPixels(map, 2, {1, 2, 3, 4});
    map.genImg();
    map.copyFrom(nullptr);
    map.copyFrom(&map);
    QCOMPARE(values(map.data()), (QList<double>{1, 2, 3, 4}));
    QVERIFY(map.hasData());
    QVERIFY(map.img());
}

// What making a map takes (its values, its processed copy and its picture in
// the larger colour mode), and what it holds once made and drawn, which is
// what making it anew gives back first.
void TestAnalyzed2DRes::sizeIsWhatMakingItTakesAndGivesBack_data()
{
    constexpr int most = std::numeric_limits<int>::max();
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("heat");
    QTest::addColumn<qint64>("takes");     // bytesFor
    QTest::addColumn<qint64>("held");      // once made
    QTest::addColumn<qint64>("heldDrawn"); // and drawn through the bar
    // 16 bytes of values a pixel and one telling whether it holds a value;
    // picture rows padded to four bytes.
    QTest::newRow("one pixel, gray") << 1 << 1 << false << qint64(21) << qint64(17) << qint64(21);
    QTest::newRow("odd width, gray") << 5 << 2 << false << qint64(202) << qint64(170) << qint64(186);
    QTest::newRow("odd width, heat") << 5 << 2 << true << qint64(202) << qint64(170) << qint64(202);
    QTest::newRow("no size") << 0 << 4 << false << qint64(0) << qint64(0) << qint64(0);
    // Never made: the figure stops at the largest qint64 instead of wrapping.
    QTest::newRow("beyond any memory") << most << most << false << std::numeric_limits<qint64>::max() << qint64(-1)
                                       << qint64(-1);
}

void TestAnalyzed2DRes::sizeIsWhatMakingItTakesAndGivesBack()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(bool, heat);
    QFETCH(qint64, takes);
    QFETCH(qint64, held);
    QFETCH(qint64, heldDrawn);
    QCOMPARE(Analyzed2DRes::bytesFor(width, height), takes);
    if (held < 0)
        return;
    ColorScale bar;
    bar.setColorMode(heat ? HeatMode : GrayMode);
    currentColorBar = &bar;
    Analyzed2DRes map(QStringLiteral("m"));
    map.setAnalyzeCond(gridOf(width, height, 0, 0, QRectF(0, 0, width, height)));
    QCOMPARE(map.heldBytes(), held);
    map.genImg();
    QCOMPARE(map.heldBytes(), heldDrawn);
    // A picture shown elsewhere as well stays alive there.
    const QImage shown = map.img() ? *map.img() : QImage();
    QCOMPARE(map.heldBytes(), held);
    map.clear();
    QCOMPARE(map.heldBytes(), qint64(0));
}

// A map made anew over the grid it has gives its buffers back before it makes
// the new ones: under a data limit with room for a third of them it is made,
// where buffers assigned over the live ones would have had to be held twice.
void TestAnalyzed2DRes::madeAnewUnderADataLimitItHoldsOneSetOfBuffers()
{
    if (failedAllocationEndsTheProcess)
        QSKIP("a failed allocation ends the process in this build");
    const AnalyzeCond grid = gridOf(2048, 2048, 0, 0, QRectF(0, 0, 2048, 2048));
    Analyzed2DRes map(QStringLiteral("m"));
    map.setAnalyzeCond(grid);
    map.setData(7, 9, 0, 0, 3);
    // 32 MiB of values and as much of the processed copy.
    DataLimit limit(qint64(24) << 20);
    if (limit.state() == DataLimit::State::LowerAlready)
        QSKIP("the data limit is lower already");
    QCOMPARE(limit.state(), DataLimit::State::Set);
    bool made = true;
    try {
        map.setAnalyzeCond(grid);
        map.allocate();
    } catch (const std::bad_alloc &) {
        made = false;
    }
    limit.lift();
    QVERIFY2(made, "the new buffers were asked for while the old ones were held");
    QCOMPARE(map.data().size(), size_t(2048) * 2048);
    QCOMPARE(map.valueAt(7, 9), 0.0);
}

QTEST_MAIN(TestAnalyzed2DRes)
#include "tst_analyzed2dres.moc"
