/*
 * Checks what the Spektrane canvas paints. Each test sets spectra and view switches, grabs the
 * canvas into an image and looks for exact pixel colours, or reads the coordinate mapping that the
 * last paint left in plotCoord. init pins the canvas to 600 x 400, so energies map to known
 * columns of the 60..570 plot area. plotCoord is read only after a grab, because the mapping is
 * set while painting. Degenerate inputs, a zero-size canvas and the text of the edge message are
 * covered too.
 */
#include "spektranefixtures.h"

#include "render/colortables.h"
#include "spectrum/fft.h"

#include <QPainter>
#include <QtTest>

#include <cmath>

// Lets Spectrum be a column type in degenerateData_data.
Q_DECLARE_METATYPE(Spectrum)

namespace {

// Pixels are compared for equality, so only exactly these colours count; blended pixels at line
// edges do not.
const QColor black(0, 0, 0);
const QColor red(255, 0, 0);
const QColor blue(0, 0, 255);
const QColor frameGray(192, 192, 192);
const QColor energyGreen(0, 224, 0);
const QColor preColor(0, 192, 220);
const QColor postColor(0, 220, 192);
const QColor rawColor(192, 0, 0);
const QColor fourierColor(0, 192, 0);
const QColor nameColor(192, 192, 0);

// The canvas is held at this size, so the plot area is x 60..570, y 360 (bottom)..20 (top).
constexpr int canvasW = 600;
constexpr int canvasH = 400;
// These must match the plot area that the 600 x 400 canvas gives, as checked against plotCoord in
// the first test.
constexpr int plotLeft = 60;
constexpr int plotRight = 570;
constexpr int plotBottom = 360;
constexpr int plotTop = 20;

// Rows strictly inside the plot area in which column x or x-1 has colour c.
int rowsMarked(const QImage& img, int x, QColor c)
{
    // Checking column x-1 as well accepts a two-pixel line whose columns fall either side of x
    // after rounding. The rows next to the frame are skipped.
    int n = 0;
    for (int y = plotTop + 2; y < plotBottom - 1; ++y)
        n += img.pixelColor(x, y) == c || img.pixelColor(x - 1, y) == c;
    return n;
}

// The number of rows rowsMarked scans: 360 - 1 - 22 = 337.
constexpr int innerRows = plotBottom - 1 - (plotTop + 2);
// Column of an edge at 9010 eV on the range 8800..9200.
constexpr int edgeColumn = plotLeft + 210 * 510 / 400;

bool colorNear(const QImage& img, QPoint at, int radius, QColor c)
{
    // Scans a square of side 2 * radius + 1, skipping pixels outside the image, so points near a
    // border need no clamping.
    for (int y = at.y() - radius; y <= at.y() + radius; ++y)
        for (int x = at.x() - radius; x <= at.x() + radius; ++x)
            if (img.valid(x, y) && img.pixelColor(x, y) == c)
                return true;
    return false;
}

bool rangeUsable(double a, double b)
{
    // Finite and strictly increasing; equal ends would give the mapping a zero width.
    return std::isfinite(a) && std::isfinite(b) && b > a;
}

} // namespace

class TestSpektranePlot : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void plotAreaAndRangesFollowCanvasAndTarget();
    void edgeMarkerAtTheEdgeOfAStep();
    void energyMarker_data();
    void energyMarker();
    void measuredViewDrawsCurveAndBackgroundLines();
    void measuredViewGivesEachSpectrumItsHeight();
    void normalizedReferenceWithoutCurveLiesAtZero();
    void wideEnergyStepBreaksTheCurve_data();
    void wideEnergyStepBreaksTheCurve();
    void rawViewShowsBoxSumsOnly();
    void fourierViewRangesSkipTheZeroTerm();
    void elementMarkersAndNames();
    void emptyElementListMarksNothing();
    void degenerateData_data();
    void degenerateData();
    void zeroSizeCanvas();
    void edgeMessage_data();
    void edgeMessage();
    void messageLineFollowsEveryPaint();

private:
    QImage paint();

    Spektrane* m_plot = nullptr;
};

void TestSpektranePlot::initTestCase()
{
    initColorTables();
}

void TestSpektranePlot::init()
{
    m_plot = new Spektrane;
    m_plot->Xafs->setFixedSize(canvasW, canvasH);
    m_plot->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_plot));
}

void TestSpektranePlot::cleanup()
{
    delete m_plot;
    m_plot = nullptr;
}

QImage TestSpektranePlot::paint()
{
    // grab repaints the canvas, which also refreshes plotCoord for the checks that follow.
    return m_plot->Xafs->grab().toImage();
}

void TestSpektranePlot::plotAreaAndRangesFollowCanvasAndTarget()
{
    const XafsSpectrum s = edgeSpectrum();
    m_plot->setTargetSpectrum(s);
    // The paint sets the mapping; the image itself is not needed.
    paint();
    const ChCoord& c = m_plot->plotCoord();
    QCOMPARE(c.plotX0(), double(plotLeft));
    QCOMPARE(c.plotX1(), double(plotRight));
    QCOMPARE(c.plotY0(), double(plotBottom));
    QCOMPARE(c.plotY1(), double(plotTop));
    QCOMPARE(c.realX0(), 8800.0);
    QCOMPARE(c.realX1(), 9200.0);
    // The normalized view, on by default, spans the normalized curve's own minimum and maximum.
    QCOMPARE(c.realY0(), s.normalized.yMin);
    QCOMPARE(c.realY1(), s.normalized.yMax);

    m_plot->Normalized->setChecked(false);
    paint();
    // The measured view switches to the spectrum's raw yMin..yMax.
    QCOMPARE(m_plot->plotCoord().realY0(), s.yMin);
    QCOMPARE(m_plot->plotCoord().realY1(), s.yMax);
}

void TestSpektranePlot::edgeMarkerAtTheEdgeOfAStep()
{
    const XafsSpectrum s = normalizedSpectrum(8900, 9100, 1, [](double e) { return e < 9003 ? 0.0 : 1.0; });
    // A step from 0 to 1 between the points at 9002 and 9003 puts the edge near 9002.5.
    QVERIFY(std::abs(s.midx - 9002.5) < 1);
    m_plot->setTargetSpectrum(s);
    const QImage img = paint();

    // 200 eV over 510 pixels from x = 60.
    const int edge = plotLeft + int((s.midx - 8900) * 510 / 200);
    QCOMPARE(int(m_plot->plotCoord().realToScreenX(s.midx)), edge);
    // Two pixels wide across the plot.
    QCOMPARE(rowsMarked(img, edge, red), innerRows);
    QCOMPARE(countInColumn(img, edge - 30, 0, canvasH - 1, red), 0);
    QCOMPARE(countInColumn(img, edge + 30, 0, canvasH - 1, red), 0);
}

void TestSpektranePlot::energyMarker_data()
{
    QTest::addColumn<double>("marker");
    QTest::addColumn<bool>("drawn");
    QTest::newRow("inside the range") << 9090.0 << true;
    // A marker on a grid line must still show in its own colour.
    QTest::newRow("on a grid line") << 9100.0 << true;
    // Both 0 and -1 count as unset and draw no green at all.
    QTest::newRow("zero") << 0.0 << false;
    QTest::newRow("unset") << -1.0 << false;
}

void TestSpektranePlot::energyMarker()
{
    QFETCH(double, marker);
    QFETCH(bool, drawn);
    m_plot->setTargetSpectrum(edgeSpectrum());
    m_plot->energyMarker = marker;
    const QImage img = paint();
    const int x = plotLeft + int((marker - 8800) * 510 / 400);
    if (drawn)
        QCOMPARE(countInColumn(img, x, plotTop + 2, plotBottom - 2, energyGreen), plotBottom - plotTop - 3);
    QCOMPARE(countColor(img, energyGreen) > 0, drawn);
}

void TestSpektranePlot::measuredViewDrawsCurveAndBackgroundLines()
{
    // A rising background, so each line stays inside the plot beyond the edge.
    const XafsSpectrum s = normalizedSpectrum(8800, 9200, 2, [](double e) {
        // The curve is an arctangent step around 9000 on a slope of 0.0005 per eV.
        return 0.2 + 0.0005 * (e - 8800) + 0.5 + std::atan((e - 9000) / 2) / 3.141592653589793;
    });
    m_plot->setTargetSpectrum(s);
    m_plot->Normalized->setChecked(false);
    const QImage img = paint();
    const ChCoord& c = m_plot->plotCoord();
    const auto at = [&c](double e, double y) { return QPoint(int(c.realToScreenX(e)), int(c.realToScreenY(y))); };

    QVERIFY(colorNear(img, at(8850, s.valueAt(8850)), 2, black));
    QVERIFY(colorNear(img, at(9150, s.valueAt(9150)), 2, black));
    // Where each line leaves the curve it shows in its own dashed colour.
    QVERIFY(colorNear(img, at(9150, s.pre.value(9150)), 3, preColor));
    QVERIFY(colorNear(img, at(8850, s.post.value(8850)), 3, postColor));
    // No black sits well above the curve at 8850, so only the curve itself is drawn there.
    QVERIFY(!colorNear(img, at(8850, s.valueAt(8850) + 0.6 * (s.yMax - s.yMin)), 3, black));
}

void TestSpektranePlot::measuredViewGivesEachSpectrumItsHeight()
{
    // Rising from 1 to 2, and falling from 20 to 10. Their background lines are
    // unfitted (0), so they pass below the plot.
    const auto curve = [](double from, double to) {
        XafsSpectrum s;
        // Only the Spectrum part is assigned, so the background lines stay unfitted.
        static_cast<Spectrum&>(s) = sampled(8800, 9200, 10, [=](double e) {
            const double t = (e - 8800) / 400;
            return from + (to - from) * t * t;
        });
        return s;
    };
    XafsSpectrum reference = curve(20, 10);
    // This test expects the reference to be drawn with the pen appended here, and finds it by its
    // blue.
    m_plot->pens.append(QPen(blue, 1));
    m_plot->addSpectrum(&reference);
    m_plot->setTargetSpectrum(curve(1, 2));
    m_plot->Normalized->setChecked(false);
    const QImage img = paint().copy(QRect(plotLeft, plotTop, plotRight - plotLeft, plotBottom - plotTop));
    const QRect target = boundsOf(img, black);
    const QRect ref = boundsOf(img, blue);
    QVERIFY(!target.isNull() && !ref.isNull());
    // The two curves differ tenfold in value yet cover the same rows within one pixel, because
    // each is scaled to its own range.
    QVERIFY2(std::abs(ref.top() - target.top()) <= 1 && std::abs(ref.bottom() - target.bottom()) <= 1,
             qPrintable(QStringLiteral("target rows %1..%2, reference rows %3..%4")
                            .arg(target.top()).arg(target.bottom()).arg(ref.top()).arg(ref.bottom())));
    // Both curves span over 90% of the plot height.
    QVERIFY(target.height() > (plotBottom - plotTop) * 9 / 10);
}

void TestSpektranePlot::normalizedReferenceWithoutCurveLiesAtZero()
{
    XafsSpectrum reference = plainSpectrum({{8850, 3}, {8950, 5}, {9150, 4}}, false);
    // Wide enough to show on both sides of the grid line at 0.
    m_plot->pens.append(QPen(blue, 3));
    m_plot->addSpectrum(&reference);
    m_plot->setTargetSpectrum(plainSpectrum({{8800, -1}, {9200, 1}}));
    const QImage img = paint();
    const int zeroRow = int(m_plot->plotCoord().realToScreenY(0));
    // The target's -1..1 range puts 0 on the middle row, 190.
    QCOMPARE(zeroRow, (plotTop + plotBottom) / 2);
    const QRect ref = boundsOf(img, blue);
    QVERIFY(!ref.isNull());
    QVERIFY(ref.top() >= zeroRow - 2 && ref.bottom() <= zeroRow + 2);
    // The line stays within two rows of zero yet spreads along most of the plot.
    QVERIFY(ref.width() > 300);
}

void TestSpektranePlot::wideEnergyStepBreaksTheCurve_data()
{
    QTest::addColumn<bool>("normalized");
    QTest::addColumn<bool>("corrected");
    QTest::newRow("measured") << false << false;
    QTest::newRow("measured, energy corrected") << false << true;
    QTest::newRow("normalised") << true << false;
    QTest::newRow("normalised, energy corrected") << true << true;
}

void TestSpektranePlot::wideEnergyStepBreaksTheCurve()
{
    QFETCH(bool, normalized);
    QFETCH(bool, corrected);
    // Points every 2 eV over 8800..8900 and 9000..9100: a 100 eV gap.
    QList<QPointF> pts;
    for (double e = 8800; e <= 9100; e += 2)
        if (e <= 8900 || e >= 9000)
            pts.append({e, (e - 8800) / 300});
    XafsSpectrum s = plainSpectrum(pts);
    // A 60 eV shift moves the gap to 8840..8940 when energy correction is on.
    s.eShift = 60;
    m_plot->setTargetSpectrum(s);
    m_plot->Normalized->setChecked(normalized);
    m_plot->ECorrect->setChecked(corrected);
    const QImage img = paint();
    const auto blackIn = [&](double e) {
        return countInColumn(img, int(m_plot->plotCoord().realToScreenX(e)), plotTop, plotBottom, black) > 0;
    };
    const double shift = corrected ? 60 : 0;
    // The gap's middle, 8950 or 8890 with the shift, has no black in any view.
    QVERIFY(!blackIn(8950 - shift));
    QVERIFY(blackIn(8820));
    QVERIFY(blackIn(9020));
    // 8870 lies on the curve only as measured, 8970 only once shifted.
    QCOMPARE(blackIn(8870), !corrected);
    QCOMPARE(blackIn(8970), corrected);
}

void TestSpektranePlot::rawViewShowsBoxSumsOnly()
{
    m_plot->setTargetSpectrum(edgeSpectrum());
    const Spectrum raw = sampled(1, 20, 1, [](double e) { return 100 + 10 * std::sin(e); });
    m_plot->setRawSpectrum(raw);
    m_plot->ShowRaw->setChecked(true);
    const QImage img = paint();
    const ChCoord& c = m_plot->plotCoord();
    // The x range starts at 0 although the first raw point is at 1.
    QCOMPARE(c.realX0(), 0.0);
    QCOMPARE(c.realX1(), 20.0);
    QCOMPARE(c.realY0(), raw.yMin);
    QCOMPARE(c.realY1(), raw.yMax);
    QVERIFY(countColor(img, rawColor) > 100);
    // No black at all: the target curve is not drawn in the raw view.
    QCOMPARE(countColor(img, black), 0);
}

void TestSpektranePlot::fourierViewRangesSkipTheZeroTerm()
{
    const Spectrum raw = sampled(0, 39, 1, [](double e) { return 50 + 5 * std::cos(e * 0.3) + (int(e) % 3); });
    m_plot->setRawSpectrum(raw);
    m_plot->ShowRaw->setChecked(true);
    m_plot->ShowFFT->setChecked(true);
    const QImage img = paint();

    FFT fft;
    // The magnitudes are worked out independently on the same 40 points, so that the expected
    // range is known.
    fft.setSize(40);
    fft.forwardY(raw);
    const double* m = fft.magnitudes();
    const ChCoord& c = m_plot->plotCoord();
    QCOMPARE(c.realX0(), 0.0);
    QCOMPARE(c.realX1(), 4.0);
    // The y range is spanned by terms 1 and 2 alone, leaving out term 0.
    QCOMPARE(c.realY0(), std::min(m[1], m[2]));
    QCOMPARE(c.realY1(), std::max(m[1], m[2]));
    QVERIFY(countColor(img, fourierColor) > 0);
    // The raw curve is not drawn once the Fourier view is on.
    QCOMPARE(countColor(img, rawColor), 0);
}

void TestSpektranePlot::elementMarkersAndNames()
{
    // A row whose energy is no number reads as 0, off the plot.
    const QList<EdgeMark> rows{{QStringLiteral("Fe-K"), 9070}, {QStringLiteral("Ni-K"), 8930}, {QString(), 0}};
    // elemRows is called to fetch the rows when the plot is painted.
    m_plot->elemRows = [&] { return rows; };
    XafsSpectrum s = plainSpectrum({{8800, 0}, {9000, 1}, {9200, 2}});
    s.midx = 9010;
    m_plot->setTargetSpectrum(s);
    const QImage img = paint();

    for (const double e : {8930.0, 9070.0}) {
        const int x = plotLeft + int((e - 8800) * 510 / 400);
        // Each element line runs the full inner height at its column, 8930 giving 60 + 130 * 510 /
        // 400 = 225.
        QCOMPARE(countInColumn(img, x, plotTop + 2, plotBottom - 2, red), plotBottom - plotTop - 3);
        // The name reads upward in a strip left of its line.
        QRect strip(x - 20, plotTop, 20, plotBottom - plotTop);
        QVERIFY(!boundsOf(img.copy(strip), nameColor).isNull());
        // The name appears in the 20 pixels left of its line and nowhere in the 15 pixels right of
        // it.
        QVERIFY(boundsOf(img.copy(QRect(x + 2, plotTop, 15, plotBottom - plotTop)), nameColor).isNull());
    }
    // The edge line is still drawn, two pixels wide.
    QCOMPARE(rowsMarked(img, edgeColumn, red), innerRows);
}

void TestSpektranePlot::emptyElementListMarksNothing()
{
    m_plot->elemRows = [] { return QList<EdgeMark>(); };
    XafsSpectrum s = plainSpectrum({{8800, 0}, {9000, 1}, {9200, 2}});
    s.midx = 9010;
    m_plot->setTargetSpectrum(s);
    const QImage img = paint();
    QCOMPARE(countColor(img, nameColor), 0);
    // Only the two columns of the edge line are red.
    const QRect reds = boundsOf(img, red);
    QCOMPARE(reds.left(), edgeColumn - 1);
    QCOMPARE(reds.right(), edgeColumn);
}

void TestSpektranePlot::degenerateData_data()
{
    QTest::addColumn<XafsSpectrum>("target");
    QTest::addColumn<Spectrum>("raw");
    QTest::addColumn<bool>("normalized");
    QTest::addColumn<bool>("showRaw");
    QTest::addColumn<bool>("fourier");

    const XafsSpectrum edge = edgeSpectrum();
    const XafsSpectrum single = normalizedSpectrum(9000, 9000, 1, [](double) { return 1.5; });
    const XafsSpectrum flat = normalizedSpectrum(8900, 9100, 1, [](double) { return 2.0; });
    // The bump of 4e-16 is within rounding of 0.5.
    const XafsSpectrum nearlyFlat = plainSpectrum({{8900, 0.5}, {9000, 0.5 + 4e-16}, {9100, 0.5}});
    const auto rawOf = [](int n, double level = -1) {
        // With no level given, the values are e * e, so they vary.
        return sampled(0, n - 1, 1, [level](double e) { return level >= 0 ? level : e * e; });
    };

    QTest::newRow("empty target") << XafsSpectrum() << Spectrum() << true << false << false;
    QTest::newRow("empty target, measured") << XafsSpectrum() << Spectrum() << false << false << false;
    QTest::newRow("single point") << single << Spectrum() << true << false << false;
    QTest::newRow("single point, measured") << single << Spectrum() << false << false << false;
    QTest::newRow("flat") << flat << Spectrum() << true << false << false;
    QTest::newRow("flat, measured") << flat << Spectrum() << false << false << false;
    QTest::newRow("flat within rounding") << nearlyFlat << Spectrum() << true << false << false;
    QTest::newRow("flat within rounding, measured") << nearlyFlat << Spectrum() << false << false << false;
    QTest::newRow("no raw points") << edge << Spectrum() << true << true << false;
    QTest::newRow("flat raw") << edge << rawOf(20, 7) << true << true << false;
    QTest::newRow("one raw point") << edge << rawOf(1) << true << true << false;
    QTest::newRow("Fourier of nothing") << edge << Spectrum() << true << true << true;
    QTest::newRow("Fourier of one point") << edge << rawOf(1) << true << true << true;
    QTest::newRow("Fourier of 25 points") << edge << rawOf(25) << true << true << true;
    QTest::newRow("Fourier of 35 points") << edge << rawOf(35) << true << true << true;
    QTest::newRow("Fourier of a flat curve") << edge << rawOf(50, 3) << true << true << true;
}

void TestSpektranePlot::degenerateData()
{
    QFETCH(XafsSpectrum, target);
    QFETCH(Spectrum, raw);
    QFETCH(bool, normalized);
    QFETCH(bool, showRaw);
    QFETCH(bool, fourier);
    m_plot->setTargetSpectrum(target);
    m_plot->setRawSpectrum(raw);
    m_plot->Normalized->setChecked(normalized);
    m_plot->ShowRaw->setChecked(showRaw);
    m_plot->ShowFFT->setChecked(fourier);
    const QImage img = paint();

    const ChCoord& c = m_plot->plotCoord();
    // Whatever the input, the paint leaves finite and increasing x and y ranges.
    QVERIFY(rangeUsable(c.realX0(), c.realX1()));
    QVERIFY(rangeUsable(c.realY0(), c.realY1()));
    // The frame at the right edge is still gray, so the paint went on past the data.
    QCOMPARE(img.pixelColor(plotRight, plotTop + 5), frameGray);
    // The read-out and the wheel work on whatever range resulted.
    moveMouse(m_plot->Xafs, QPoint(300, 200));
    sendWheel(m_plot->Xafs, QPoint(300, 200), 120);
    // The zoom must leave a usable range and a read-out with no nan or inf.
    QVERIFY(rangeUsable(m_plot->currentXRange().lo, m_plot->currentXRange().hi));
    QVERIFY(!m_plot->XVal->text().contains(QStringLiteral("nan"), Qt::CaseInsensitive));
    QVERIFY(!m_plot->XVal->text().contains(QStringLiteral("inf"), Qt::CaseInsensitive));
}

void TestSpektranePlot::zeroSizeCanvas()
{
    Spektrane plot;
    // Zero width and height give the mapping no pixels to spread values over.
    plot.Xafs->setFixedSize(0, 0);
    plot.show();
    QVERIFY(QTest::qWaitForWindowExposed(&plot));
    QCOMPARE(plot.Xafs->width(), 0);
    plot.setTargetSpectrum(edgeSpectrum());
    const PlotRange before = plot.currentXRange();

    QImage img(1, 1, QImage::Format_RGB32);
    {
        QPainter p(&img);
        // draw is called directly on a 1 x 1 image, because the zero-size canvas cannot be grabbed
        // usefully.
        plot.draw(&p);
        plot.ShowRaw->setChecked(true);
        plot.ShowFFT->setChecked(true);
        plot.setRawSpectrum(sampled(0, 63, 1, [](double e) { return e; }));
        plot.draw(&p);
    }
    // Sets a zoom factor directly and calls the handlers, instead of sending events to an empty
    // canvas.
    plot.Xafs->zoomFactor = 1 / 1.1;
    plot.onMouseMoved();
    plot.onWheelMoved();
    QCOMPARE(plot.XVal->text(), QStringLiteral("0"));
    // With zero width the handlers leave the read-out and the range unchanged.
    QCOMPARE(plot.currentXRange(), before);
}

void TestSpektranePlot::edgeMessage_data()
{
    QTest::addColumn<double>("dMut");
    QTest::addColumn<double>("midx");
    QTest::addColumn<bool>("outOfRange");
    QTest::addColumn<bool>("noisy");
    QTest::addColumn<QString>("expected");
    // dMut takes three decimals in exponent form with a sign column, the edge energy has group
    // separators, and the warnings follow the colon.
    QTest::newRow("plain") << 0.1234 << 8979.5 << false << false
                           << QStringLiteral("dMut =  1.234e-01, Edge 8,979.5 [eV] :  ");
    QTest::newRow("both warnings") << -2.5 << 12345.6 << true << true
                                   << QStringLiteral("dMut = -2.500e+00, Edge 12,345.6 [eV] : Out of Range midx "
                                                     "Noizy to decide midx");
    QTest::newRow("noisy only") << 0.0 << 980.25 << false << true
                                << QStringLiteral("dMut =  0.000e+00, Edge 980.25 [eV] :  Noizy to decide midx");
}

void TestSpektranePlot::edgeMessage()
{
    QFETCH(double, dMut);
    QFETCH(double, midx);
    QFETCH(bool, outOfRange);
    QFETCH(bool, noisy);
    QFETCH(QString, expected);
    XafsSpectrum s;
    s.dMut = dMut;
    s.midx = midx;
    s.outOfRange = outOfRange;
    s.noisy = noisy;
    // edgeMessage is static and depends only on these four fields.
    QCOMPARE(Spektrane::edgeMessage(s), expected);
}

void TestSpektranePlot::messageLineFollowsEveryPaint()
{
    const XafsSpectrum s = edgeSpectrum();
    m_plot->setTargetSpectrum(s);
    // The raw view is on, yet the message still describes the target.
    m_plot->ShowRaw->setChecked(true);
    paint();
    // Each paint rewrites ExtMsg from the target, whatever view is shown.
    QCOMPARE(m_plot->ExtMsg->text(), Spektrane::edgeMessage(s));
    QVERIFY(m_plot->ExtMsg->text().startsWith(QStringLiteral("dMut = ")));
}

QTEST_MAIN(TestSpektranePlot)
#include "tst_spektraneplot.moc"
