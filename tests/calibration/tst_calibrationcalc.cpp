/*
 * Tests the energy calibration. A CalibrationPlan is built from a normalised standard and
 * CalibSettings; calibrateBin and calibrateBinAt then give each bin's edge shift against that
 * standard, or nothing. CalibrationStats and ExactSum gather the shifts so that the result is the
 * same whatever the order or split. finishCalibration, eShiftAt and normalizeEShift work on an
 * Analyzed2DRes map filled by a simulated window walk. The fixtures plant edges at known shifts,
 * so each found shift is checked against the planted one.
 */
#include "analysis/analyzed2dres.h"
#include "calibfixtures.h"
#include "calibration/calibrationcalc.h"
#include "image/tiffdata.h"
#include "support/messagecapture.h"
#include "stack/imagestack.h"
#include "stack/stackspectra.h"

#include <QtTest>

#include <algorithm>
#include <cmath>
#include <limits>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <thread>

using namespace calibfixtures;

// Registers Spectrum as a metatype so it can be a QTest data column, as
// binWithoutEdgeHasNoShift_data uses it.
Q_DECLARE_METATYPE(Spectrum)

namespace {

// The standard as the calibration panel hands it over: read, then normalised
// with straight lines and no element suggestion.
XafsSpectrum standardSpectrum()
{
    // The standard has its edge exactly at calibfixtures::edge, so every planted shift is also the
    // shift a bin should report.
    return XafsSpectrum(edgeSpectrum(0), QStringLiteral("std"), VictLine::Straight, VictLine::Straight, 0, SuggestElm());
}

// Only the method changes; every other field keeps its CalibSettings default. The bitwise check in
// recoversKnownShift relies on these defaults searching the way findEnergyShift(standard, 20, 1,
// 0.1) does.
CalibSettings settingsFor(CalibMethod method)
{
    CalibSettings s;
    s.method = method;
    return s;
}

// Shifts a few times the edge width apart, off the energy grid and off the
// search grid.
double pixelShift(int x, int y)
{
    // For example, (0,0) gives 0.37, (3,0) gives 7.27, (0,2) gives -3.03 and (3,2) gives 3.87, all
    // inside the ±20 eV search.
    return 2.3 * x - 1.7 * y + 0.37;
}

// A 4 x 3 pixel scan of 200 frames whose pixel (x, y) has its edge at
// edge + pixelShift(x, y); I0 is flat.
struct Scan {
    static constexpr int W = 4;
    static constexpr int H = 3;
    ImageStack i1;
    ImageStack i0;
    SpectrumSettings settings;

    Scan()
    {
        // Unlike fillEdgeStacks, every frame has its own flat I0 image, not only the first and the
        // last.
        for (int m = 0; m < frames; ++m) {
            const double e = firstEnergy + m * energyStep;
            i1.append(newImage(e, [e](int x, int y) { return 20000 * std::exp(-mu(e, edge + pixelShift(x, y))); }));
            i0.append(newImage(e, [](int, int) { return 20000.0; }));
        }
        // The image size is passed on to StackSpectra through these settings.
        settings.imageW = W;
        settings.imageH = H;
    }

    static TiffData *newImage(double energy, const std::function<double(int, int)> &f)
    {
        auto img = std::make_unique<TiffData>();
        if (!img->allocate(TiffData::Float32, 0, W, H))
            return nullptr;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                img->setValue(x, y, f(x, y));
        img->energy = energy;
        // The raw pointer is what ImageStack::append takes, as in the fixtures.
        return img.release();
    }
};

// One simulated run over `cond`: every window centred in the map gets
// shift(cx, cy), tiled into the map and counted.
CalibrationStats runOver(Analyzed2DRes &map, const AnalyzeCond &cond, const std::function<double(int, int)> &shift)
{
    // The map is given the run's condition before any window is written into it.
    map.setAnalyzeCond(cond);
    CalibrationStats stats;
    // The walk runs on a copy, so the caller's condition is left as it was.
    AnalyzeCond c = cond;
    c.start();
    // A do-while handles the first window before next() is tested, and each continue goes on to
    // next(), so skipped windows do not end the walk.
    do {
        if (!c.centreInMap())
            continue;
        // A window whose shift was not found (NaN here) is not recorded.
        const double s = shift(c.cx, c.cy);
        if (std::isnan(s))
            continue;
        // The shift fills the whole window around its centre, not only the centre pixel.
        map.setData(c.cx, c.cy, c.xw, c.yw, s);
        // Only recorded shifts reach the statistics, so the count matches what the map holds.
        stats.add(s);
    } while (c.next());
    return stats;
}

AnalyzeCond gridOf(int width, int height, int xw, int yw, const QRectF &area)
{
    AnalyzeCond c;
    // Going by the deviationPass rows, xw 0 gives windows one pixel wide and xw 1 gives windows
    // three pixels wide.
    c.setArea(width, height, xw, yw, area, -1, -1);
    return c;
}

quint64 bitsOf(double v)
{
    quint64 b;
    // QCOMPARE on doubles is fuzzy. Comparing the bit patterns demands exact equality and also
    // tells 0.0 from -0.0.
    std::memcpy(&b, &v, sizeof b);
    return b;
}

} // namespace

class TestCalibrationCalc : public QObject
{
    Q_OBJECT

private slots:
    void recoversKnownShift_data();
    void recoversKnownShift();
    void stackBinsRecoverTheirShifts_data();
    void stackBinsRecoverTheirShifts();
    void binWithoutEdgeHasNoShift_data();
    void binWithoutEdgeHasNoShift();
    void planRefusals_data();
    void planRefusals();
    void statistics_data();
    void statistics();
    void exactSumIsExact();
    void statisticsIndependentOfOrder();
    void deviationPass_data();
    void deviationPass();
    void eShiftLookup_data();
    void eShiftLookup();
    void eShiftLookupWithoutSurfaceTakesTheValues();
    void normalizeEShiftReplacesGlitches();
    void normalizeEShiftLeavesEmptyMap();
    void normalizeEShiftKeepsShiftsBeyondTheLimit();
    void binsFromSeveralThreadsMatchOneAtATime();
};

void TestCalibrationCalc::recoversKnownShift_data()
{
    QTest::addColumn<int>("method");
    QTest::addColumn<double>("shift");
    QTest::addColumn<double>("tolerance");

    // dMidx: the edge is the crossing interpolated linearly between frames
    // 1 eV apart, which on this curved edge is off by up to 0.04 eV depending
    // on where the edge falls between frames. inner P.: the search's last
    // step is "MinDEs", 0.1 eV.
    for (const double s : {0.0, 2.37, -4.71, 7.05, -12.5}) {
        // The planted shifts fall off the 1 eV frame grid and off the 0.1 eV search grid, except
        // -12.5, which lies on a half eV.
        QTest::addRow("dMidx %g", s) << int(CalibMethod::DMidx) << s << 0.05;
        QTest::addRow("inner P. %g", s) << int(CalibMethod::InnerProduct) << s << 0.1;
    }
}

void TestCalibrationCalc::recoversKnownShift()
{
    QFETCH(int, method);
    QFETCH(double, shift);
    QFETCH(double, tolerance);

    const CalibrationPlan plan(standardSpectrum(), settingsFor(CalibMethod(method)));
    QVERIFY(plan.usable());
    // The flag starts true, so the test can see calibrateBin clear it when an edge is found.
    bool noEdge = true;
    const std::optional<double> found = calibrateBin(edgeSpectrum(shift), plan, &noEdge);
    QVERIFY(found);
    QVERIFY(!noEdge);
    // On failure the found shift is printed to 10 significant digits.
    QVERIFY2(std::fabs(*found - shift) <= tolerance, qPrintable(QString::number(*found, 'g', 10)));

    // The prepared search finds what the spectrum's own search finds.
    if (CalibMethod(method) == CalibMethod::InnerProduct) {
        const XafsSpectrum bin(edgeSpectrum(shift), QStringLiteral("bin"), VictLine::Straight, VictLine::Straight, 0,
                               SuggestElm());
        // The plan must reproduce XafsSpectrum::findEnergyShift bit for bit with range 20, step 1
        // and minimum step 0.1; being within tolerance is not enough.
        QCOMPARE(bitsOf(*found), bitsOf(bin.findEnergyShift(standardSpectrum(), 20, 1, 0.1)));
    }
}

void TestCalibrationCalc::stackBinsRecoverTheirShifts_data()
{
    QTest::addColumn<int>("method");
    QTest::addColumn<double>("tolerance");
    QTest::newRow("dMidx") << int(CalibMethod::DMidx) << 0.05;
    QTest::newRow("inner P.") << int(CalibMethod::InnerProduct) << 0.1;
}

void TestCalibrationCalc::stackBinsRecoverTheirShifts()
{
    QFETCH(int, method);
    QFETCH(double, tolerance);

    const Scan scan;
    const StackSpectra spectra(scan.i1, scan.i0, scan.settings);
    const CalibrationPlan plan(standardSpectrum(), settingsFor(CalibMethod(method)));
    for (int y = 0; y < Scan::H; ++y) {
        for (int x = 0; x < Scan::W; ++x) {
            // Each pixel's spectrum comes from the stacks, and its shift must match the one
            // planted by pixelShift.
            const std::optional<double> found = calibrateBinAt(spectra, x, y, 0, 0, plan);
            QVERIFY(found);
            QVERIFY2(std::fabs(*found - pixelShift(x, y)) <= tolerance,
                     qPrintable(QStringLiteral("(%1, %2): %3").arg(x).arg(y).arg(*found)));
        }
    }
    // A bin centred outside the images has no spectrum and no shift.
    QVERIFY(!calibrateBinAt(spectra, Scan::W, 0, 1, 1, plan));
}

void TestCalibrationCalc::binWithoutEdgeHasNoShift_data()
{
    QTest::addColumn<int>("method");
    QTest::addColumn<double>("suggestedAt"); // 0: no suggestion
    QTest::addColumn<Spectrum>("spectrum");

    const int dMidx = int(CalibMethod::DMidx);
    const int innerP = int(CalibMethod::InnerProduct);
    // Where the sample holds no edge: the background alone, falling gently.
    Spectrum falling;
    // This is the pre-edge line of mu alone, with no arctan step and no white line, so it holds no
    // edge.
    for (int i = 0; i < frames; ++i) {
        const double e = firstEnergy + i * energyStep;
        falling.append(e, 0.4 - 0.0004 * (e - edge));
    }
    const double cu = SuggestElm().edgeEV;
    QTest::newRow("no edge, dMidx") << dMidx << 0.0 << falling;
    QTest::newRow("no edge, inner P.") << innerP << 0.0 << falling;
    // The normalisation puts the edge at the suggestion, 4.36 eV above the standard's.
    QTest::newRow("no edge, Cu suggested, dMidx") << dMidx << cu << falling;
    QTest::newRow("no edge, Cu suggested, inner P.") << innerP << cu << falling;
    // An edge 60 eV below the window 9020 to 9060 suggested around 9040.
    QTest::newRow("edge outside the suggested window, dMidx") << dMidx << 9040.0 << edgeSpectrum(0);
    QTest::newRow("edge outside the suggested window, inner P.") << innerP << 9040.0 << edgeSpectrum(0);
}

void TestCalibrationCalc::binWithoutEdgeHasNoShift()
{
    QFETCH(int, method);
    QFETCH(double, suggestedAt);
    QFETCH(Spectrum, spectrum);

    CalibSettings settings = settingsFor(CalibMethod(method));
    // A suggestedAt of 0 means no suggestion; any other value turns the suggestion on at that
    // energy.
    settings.suggestion.use = suggestedAt != 0;
    if (settings.suggestion.use)
        settings.suggestion.edgeEV = suggestedAt;
    const CalibrationPlan plan(standardSpectrum(), settings);
    QVERIFY(plan.usable());
    // The flag starts false, so the test can see calibrateBin set it.
    bool noEdge = false;
    const std::optional<double> found = calibrateBin(spectrum, plan, &noEdge);
    // value_or(0) is used only for the failure message.
    QVERIFY2(!found, qPrintable(QStringLiteral("shift %1").arg(found.value_or(0))));
    QVERIFY(noEdge);
    // A bin centred outside the images has no spectrum: nothing, and no
    // spectrum that lacked an edge.
    QVERIFY(!calibrateBin(Spectrum(), plan, &noEdge));
    // After the edgeless run above the flag is true, so calibrateBin must write false here itself.
    QVERIFY(!noEdge);
}

void TestCalibrationCalc::planRefusals_data()
{
    QTest::addColumn<bool>("standard");
    QTest::addColumn<int>("method");
    QTest::addColumn<double>("range");
    QTest::addColumn<double>("step");
    QTest::addColumn<double>("minStep");
    QTest::addColumn<bool>("usable");

    const int dMidx = int(CalibMethod::DMidx);
    const int innerP = int(CalibMethod::InnerProduct);
    const double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("defaults, dMidx") << true << dMidx << 20.0 << 1.0 << 0.1 << true;
    QTest::newRow("defaults, inner P.") << true << innerP << 20.0 << 1.0 << 0.1 << true;
    QTest::newRow("no standard") << false << dMidx << 20.0 << 1.0 << 0.1 << false;
    QTest::newRow("no standard, inner P.") << false << innerP << 20.0 << 1.0 << 0.1 << false;
    // With dMidx the search fields are not checked, so step 0 and minimum step 0 still leave the
    // plan usable.
    QTest::newRow("dMidx ignores the search") << true << dMidx << 20.0 << 0.0 << 0.0 << true;
    QTest::newRow("min step 0") << true << innerP << 20.0 << 1.0 << 0.0 << false;
    QTest::newRow("min step negative") << true << innerP << 20.0 << 1.0 << -1.0 << false;
    QTest::newRow("step 0") << true << innerP << 20.0 << 0.0 << 0.1 << false;
    // The refinement cannot start below its own floor, so the plan is refused.
    QTest::newRow("step below the minimum step") << true << innerP << 20.0 << 0.05 << 0.1 << false;
    QTest::newRow("range not finite") << true << innerP << inf << 1.0 << 0.1 << false;
    QTest::newRow("step not a number") << true << innerP << 20.0 << std::nan("") << 0.1 << false;
    // 20 eV at 0.0001 eV steps is 200000 steps, which the plan refuses.
    QTest::newRow("too many shifts") << true << innerP << 20.0 << 0.0001 << 0.0001 << false;
    // A near-zero range with a huge step leaves one shift, but the step must shrink all the way to
    // 1e-300; the plan still accepts it.
    QTest::newRow("600 rounds of one shift") << true << innerP << 1e-300 << 1e300 << 1e-300 << true;
    // This plan is usable, and calibrateBin must still give a value with it.
    QTest::newRow("negative range searches nothing") << true << innerP << -5.0 << 1.0 << 0.1 << true;
}

void TestCalibrationCalc::planRefusals()
{
    QFETCH(bool, standard);
    QFETCH(int, method);
    QFETCH(double, range);
    QFETCH(double, step);
    QFETCH(double, minStep);
    QFETCH(bool, usable);

    CalibSettings s = settingsFor(CalibMethod(method));
    s.searchRange = range;
    s.searchStep = step;
    s.minSearchStep = minStep;
    // A default-built XafsSpectrum stands for the missing standard.
    const CalibrationPlan plan(standard ? standardSpectrum() : XafsSpectrum(), s);
    QCOMPARE(plan.usable(), usable);
    // The refusal text is empty exactly when the plan is usable.
    QCOMPARE(plan.refusal().isEmpty(), usable);
    // A usable plan must yield a shift for an edge 1 eV off; a refused plan must yield none.
    if (usable)
        QVERIFY(calibrateBin(edgeSpectrum(1), plan));
    else
        QVERIFY(!calibrateBin(edgeSpectrum(1), plan));
}

void TestCalibrationCalc::statistics_data()
{
    QTest::addColumn<QList<double>>("shifts");
    QTest::addColumn<qint64>("count");
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    QTest::addColumn<double>("mean");

    // With nothing added the count is 0, the extremes keep their start values of 1e300 and -1e300,
    // and the mean is 0.
    QTest::newRow("none") << QList<double>{} << qint64(0) << 1e300 << -1e300 << 0.0;
    QTest::newRow("one") << QList<double>{-2.5} << qint64(1) << -2.5 << -2.5 << -2.5;
    QTest::newRow("four") << QList<double>{1.5, -2, 4, 0.5} << qint64(4) << -2.0 << 4.0 << 1.0;
    // A NaN is counted and makes the mean NaN, but it moves neither extreme.
    QTest::newRow("not a number counts, no extreme") << QList<double>{1.5, std::nan(""), 4} << qint64(3) << 1.5 << 4.0
                                                     << std::nan("");
}

void TestCalibrationCalc::statistics()
{
    QFETCH(QList<double>, shifts);
    QFETCH(qint64, count);
    QFETCH(double, min);
    QFETCH(double, max);
    QFETCH(double, mean);

    CalibrationStats stats;
    for (const double s : shifts)
        stats.add(s);
    QCOMPARE(stats.count(), count);
    QCOMPARE(stats.min(), min);
    QCOMPARE(stats.max(), max);
    if (std::isnan(mean))
        QVERIFY(std::isnan(stats.mean()));
    else
        QCOMPARE(stats.mean(), mean);
}

void TestCalibrationCalc::exactSumIsExact()
{
    const auto sum = [](std::initializer_list<double> values) {
        ExactSum s;
        for (const double v : values)
            s.add(v);
        return s.value();
    };
    // A plain sum loses the 1 in 1e16 + 1 and gives 0.
    QCOMPARE(sum({1e16, 1, -1e16}), 1.0);
    // Ten 0.1s summed plainly give 0.9999999999999999.
    QCOMPARE(sum({0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1}), 1.0);
    // A plain sum overflows to infinity at 1e308 + 1e308.
    QCOMPARE(sum({1e308, 1e308, -1e308}), 1e308);
    QCOMPARE(sum({1, 1e-16, 1e-16}), 1.0000000000000002); // a plain sum gives 1
    QCOMPARE(sum({}), 0.0);
    // Infinity plus minus infinity has no value, so the sum is NaN.
    QVERIFY(std::isnan(sum({std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()})));
}

void TestCalibrationCalc::statisticsIndependentOfOrder()
{
    // A fixed seed makes every run draw the same shifts.
    std::mt19937_64 rng(99);
    std::normal_distribution<double> shift(0, 3);
    std::vector<double> shifts(5000);
    for (double &s : shifts)
        s = shift(rng) * (rng() % 50 == 0 ? 1e6 : 1);
    // Both zeros are present, so the minimum and maximum must not depend on which one comes first;
    // bitsOf tells them apart.
    shifts[17] = 0.0;
    shifts[18] = -0.0;

    CalibrationStats inOrder;
    for (const double s : shifts)
        inOrder.add(s);
    for (int trial = 0; trial < 5; ++trial) {
        std::shuffle(shifts.begin(), shifts.end(), rng);
        // Split among a few workers by a random cut, merged in reverse.
        std::vector<CalibrationStats> parts(1 + trial);
        for (const double s : shifts)
            parts[rng() % parts.size()].add(s);
        CalibrationStats merged;
        for (auto p = parts.rbegin(); p != parts.rend(); ++p)
            merged.merge(*p);
        QCOMPARE(merged.count(), inOrder.count());
        // The sum, and with it the mean, must be bit-identical to the sum in order, whatever the
        // order, the split or the merge order.
        QCOMPARE(bitsOf(merged.sum()), bitsOf(inOrder.sum()));
        QCOMPARE(bitsOf(merged.mean()), bitsOf(inOrder.mean()));
        QCOMPARE(bitsOf(merged.min()), bitsOf(inOrder.min()));
        QCOMPARE(bitsOf(merged.max()), bitsOf(inOrder.max()));
    }
}

void TestCalibrationCalc::deviationPass_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("xw");
    QTest::addColumn<QRectF>("area");
    QTest::addColumn<QList<double>>("shifts"); // one per window centred in the map, in walk order
    QTest::addColumn<bool>("useSurface");
    QTest::addColumn<double>("mean");
    QTest::addColumn<double>("sigma");

    // 3 x 3 windows of one pixel: 5 plus a pattern that no quadratic surface
    // follows, 3 (y - 1)((x - 1)^2 - 2/3). The surface is the flat 5.
    const QList<double> saddle{4, 7, 4, 5, 5, 5, 6, 3, 6};
    // The mean is 45 / 9 = 5. The deviations -1, 2, -1, 0, 0, 0, 1, -2, 1 square to 12, and
    // dividing by the count of 9 gives sqrt(12 / 9).
    QTest::newRow("values") << 3 << 3 << 0 << QRectF(0, 0, 3, 3) << saddle << false << 5.0 << std::sqrt(12.0 / 9);
    // With the surface, the deviation is taken over the surface's values, all 5, so it is 0.
    QTest::newRow("surface") << 3 << 3 << 0 << QRectF(0, 0, 3, 3) << saddle << true << 5.0 << 0.0;
    // Windows 3 pixels wide over an area wider than the 7 x 2 map: the third
    // window of each row is centred outside and left out. Two columns of
    // centres leave the surface undetermined: the values stand, not the
    // zeros or the earlier map's surface that its coefficients hold.
    const QList<double> tiles{2, 4, 6, 0};
    // The values 2, 4, 6 and 0 give a mean of 3; the deviations -1, 1, 3 and -3 square to 20, and
    // 20 / 4 gives sqrt(5).
    QTest::newRow("tiles") << 7 << 2 << 1 << QRectF(0, 0, 9, 2) << tiles << false << 3.0 << std::sqrt(5.0);
    QTest::newRow("tiles, no surface") << 7 << 2 << 1 << QRectF(0, 0, 9, 2) << tiles << true << 3.0 << std::sqrt(5.0);
    // Where no shift was found nothing is recorded, and the count leaves the
    // window out: so does the deviation (a 0 there gave sqrt(11 / 2)).
    const double notFound = std::numeric_limits<double>::quiet_NaN();
    // Only 2 and 4 are recorded: the mean is 3 and sigma is 1.
    QTest::newRow("shift not found") << 3 << 1 << 0 << QRectF(0, 0, 3, 1) << QList<double>{2, notFound, 4} << false
                                     << 3.0 << 1.0;
}

void TestCalibrationCalc::deviationPass()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, xw);
    QFETCH(QRectF, area);
    QFETCH(QList<double>, shifts);
    QFETCH(bool, useSurface);
    QFETCH(double, mean);
    QFETCH(double, sigma);

    Analyzed2DRes map;
    MessageCapture quiet;
    // An earlier map with a surface of its own, which the run must not use.
    const AnalyzeCond earlier = gridOf(width, height, 0, 0, QRectF(0, 0, width, height));
    // The earlier values follow a quadratic in x and y, so genImg gives this map a surface that
    // the later run must not reuse.
    runOver(map, earlier, [](int x, int y) { return 100.0 + 7 * x * x - 3 * y * x; });
    map.genImg();

    const AnalyzeCond cond = gridOf(width, height, xw, 0, area);
    qsizetype next = 0;
    // Each window centred in the map takes the next listed shift in walk order; next counts those
    // windows.
    const CalibrationStats stats = runOver(map, cond, [&](int, int) { return shifts.value(next++); });
    // Every listed shift was used, so the walk visited exactly as many centred windows as the row
    // lists.
    QCOMPARE(next, shifts.size());
    const CalibrationSummary s = finishCalibration(map, cond, stats, useSurface);
    QList<double> found = shifts;
    // NaN entries were never recorded, so the expected count and extremes leave them out.
    found.removeIf([](double v) { return std::isnan(v); });
    QCOMPARE(s.count, found.size());
    QCOMPARE(s.mean, mean);
    QCOMPARE(s.min, *std::min_element(found.begin(), found.end()));
    QCOMPARE(s.max, *std::max_element(found.begin(), found.end()));
    // Sigma is compared within 1e-9, since it is a square root of sums.
    QVERIFY2(std::fabs(s.sigma - sigma) < 1e-9, qPrintable(QString::number(s.sigma, 'g', 17)));
    QVERIFY(map.hasData());
}

void TestCalibrationCalc::eShiftLookup_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("imgXOffset");
    QTest::addColumn<int>("mapXOffset");
    QTest::addColumn<int>("mapYOffset");
    QTest::addColumn<bool>("useSurface");
    QTest::addColumn<double>("shift");

    // The map holds 10 x + y over 4 x 3 pixels, a plane its surface follows.
    QTest::newRow("same origin") << 2 << 1 << 100 << 100 << 50 << false << 21.0;
    // The map column is x + imgXOffset - mapXOffset, here 1 + 102 - 100 = 3, and the row is 2, so
    // the value is 10 x 3 + 2 = 32.
    QTest::newRow("images right of the map") << 1 << 2 << 102 << 100 << 50 << false << 32.0;
    QTest::newRow("map right of the images") << 3 << 0 << 100 << 101 << 50 << false << 20.0;
    // The column works out to 0 + 100 - 101 = -1, off the map, so the lookup gives 0.
    QTest::newRow("left of the map") << 0 << 0 << 100 << 101 << 50 << false << 0.0;
    QTest::newRow("right of the map") << 2 << 0 << 102 << 100 << 50 << false << 0.0;
    // The row works out to 1 + 50 - 48 = 3, past the map's three rows.
    QTest::newRow("below the map") << 0 << 1 << 100 << 100 << 48 << false << 0.0;
    QTest::newRow("surface") << 1 << 2 << 100 << 100 << 50 << true << 12.0;
    QTest::newRow("surface, outside") << 4 << 2 << 100 << 100 << 50 << true << 0.0;
    // The difference of these offsets lies beyond the int range; the lookup must still give 0.
    QTest::newRow("far offsets") << 0 << 0 << std::numeric_limits<int>::max() << std::numeric_limits<int>::min() << 50
                                 << false << 0.0;
}

void TestCalibrationCalc::eShiftLookup()
{
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(int, imgXOffset);
    QFETCH(int, mapXOffset);
    QFETCH(int, mapYOffset);
    QFETCH(bool, useSurface);
    QFETCH(double, shift);

    Analyzed2DRes map;
    MessageCapture quiet;
    runOver(map, gridOf(4, 3, 0, 0, QRectF(0, 0, 4, 3)), [](int cx, int cy) { return 10.0 * cx + cy; });
    map.genImg();
    EShiftPlacement p;
    p.imgXOffset = imgXOffset;
    p.imgYOffset = 50;
    p.mapXOffset = mapXOffset;
    p.mapYOffset = mapYOffset;
    // A tolerance is used because surface values come from a fit.
    QVERIFY(std::fabs(eShiftAt(map, x, y, p, useSurface) - shift) < 1e-9);

    map.clear();
    // Once the map is cleared, every lookup gives 0.
    QCOMPARE(eShiftAt(map, x, y, p, useSurface), 0.0);
}

void TestCalibrationCalc::eShiftLookupWithoutSurfaceTakesTheValues()
{
    // Two rows of windows: no quadratic surface is determined across them.
    Analyzed2DRes map;
    MessageCapture quiet;
    runOver(map, gridOf(4, 2, 0, 0, QRectF(0, 0, 4, 2)), [](int cx, int cy) { return 10.0 * cx + cy + 1; });
    map.genImg();
    QVERIFY(!map.surfaceFitted());
    const EShiftPlacement p;
    // With no surface fitted, the useSurface lookup falls back to the stored values: (2,1) holds
    // 10 x 2 + 1 + 1 = 22.
    QCOMPARE(eShiftAt(map, 2, 1, p, true), 22.0);
    QCOMPARE(eShiftAt(map, 3, 0, p, true), 31.0);
    // Values written after a fit: the surface is of other data until fitted again.
    runOver(map, gridOf(4, 3, 0, 0, QRectF(0, 0, 4, 3)), [](int cx, int cy) { return 10.0 * cx + cy; });
    map.genImg();
    QVERIFY(map.surfaceFitted());
    // A one-pixel write after the fit: until genImg runs again, lookups at that pixel return the
    // written value.
    map.setData(1, 1, 0, 0, 500);
    QCOMPARE(eShiftAt(map, 1, 1, p, true), 500.0);
    map.genImg();
    QVERIFY(map.surfaceFitted());
    // After refitting, the surface comes from the data as a whole, so it does not pass through the
    // single 500.
    QVERIFY(eShiftAt(map, 1, 1, p, true) != 500.0);
}

void TestCalibrationCalc::normalizeEShiftReplacesGlitches()
{
    Analyzed2DRes map;
    MessageCapture log;
    // A 5 x 5 map of 1s with one glitch of 500 at the centre.
    runOver(map, gridOf(5, 5, 0, 0, QRectF(0, 0, 5, 5)), [](int x, int y) { return x == 2 && y == 2 ? 500.0 : 1.0; });
    map.genImg();
    normalizeEShift(map);
    QCOMPARE(map.valueAt(2, 2), 1.0);
    QCOMPARE(map.dataMax(), 1.0);
    QVERIFY(log.messages().filter(QStringLiteral("Start Normalize E Shift")).size() == 1);
    // The filter matches substrings, so the two trailing spaces are part of what must match.
    QVERIFY(log.messages().filter(QStringLiteral("End Normalize E Shift  ")).size() == 1);
}

void TestCalibrationCalc::normalizeEShiftKeepsShiftsBeyondTheLimit()
{
    // Every shift lies beyond the 40 eV limit around 0, with one glitch among
    // them: there is no good value to put anywhere, so nothing is replaced.
    Analyzed2DRes map;
    runOver(map, gridOf(5, 5, 0, 0, QRectF(0, 0, 5, 5)), [](int x, int y) { return x == 2 && y == 2 ? 500.0 : 45.0; });
    map.genImg();
    normalizeEShift(map);
    QCOMPARE(map.valueAt(0, 0), 45.0);
    QCOMPARE(map.valueAt(2, 2), 500.0);
    QCOMPARE(map.dataMin(), 45.0);
    QCOMPARE(map.dataMax(), 500.0);
}

void TestCalibrationCalc::normalizeEShiftLeavesEmptyMap()
{
    Analyzed2DRes map;
    MessageCapture log;
    normalizeEShift(map);
    QVERIFY(!map.hasData());
    QVERIFY(map.img() == nullptr);
    // An empty map is left without data and without an image, and nothing is logged.
    QVERIFY(log.messages().isEmpty());
}

void TestCalibrationCalc::binsFromSeveralThreadsMatchOneAtATime()
{
    for (const CalibMethod method : {CalibMethod::DMidx, CalibMethod::InnerProduct}) {
        const CalibrationPlan plan(standardSpectrum(), settingsFor(method));
        std::vector<Spectrum> bins;
        for (int i = 0; i < 48; ++i)
            bins.push_back(edgeSpectrum(0.37 * i - 9));

        std::vector<double> serial(bins.size());
        CalibrationStats serialStats;
        for (size_t i = 0; i < bins.size(); ++i) {
            // Every one of these bins has an edge, so the optional is dereferenced directly.
            serial[i] = *calibrateBin(bins[i], plan);
            serialStats.add(serial[i]);
        }

        constexpr int workers = 4;
        std::vector<double> parallel(bins.size());
        std::vector<CalibrationStats> partStats(workers);
        std::vector<std::thread> threads;
        for (int w = 0; w < workers; ++w) {
            threads.emplace_back([&, w] {
                // Worker w takes bins w, w + 4, w + 8 and so on, so each result slot and each
                // partStats entry is written by one thread only.
                for (size_t i = size_t(w); i < bins.size(); i += workers) {
                    parallel[i] = *calibrateBin(bins[i], plan);
                    partStats[size_t(w)].add(parallel[i]);
                }
            });
        }
        // Results and part statistics are read only after every thread has joined.
        for (std::thread &t : threads)
            t.join();
        CalibrationStats merged;
        for (const CalibrationStats &s : partStats)
            merged.merge(s);

        for (size_t i = 0; i < bins.size(); ++i)
            QCOMPARE(bitsOf(parallel[i]), bitsOf(serial[i]));
        // The merged mean must be bit-identical to the serial one, although the shifts were added
        // in a different order.
        QCOMPARE(bitsOf(merged.mean()), bitsOf(serialStats.mean()));
    }
}

// The test needs no GUI application, so it runs under a core application.
QTEST_GUILESS_MAIN(TestCalibrationCalc)
#include "tst_calibrationcalc.moc"
