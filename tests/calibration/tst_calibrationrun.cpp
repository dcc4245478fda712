#include "analysis/analyzed2dres.h"
#include "calibfixtures.h"
#include "calibration/calibrationrun.h"
#include "stack/stackspectra.h"
#include "support/messagecapture.h"
#include "support/rungate.h"
#include "support/trybounds.h"

#include <QSignalSpy>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace calibfixtures;

namespace {

// 3 x 3 pixel tiles, each with its own shift, off the energy and search grids.
constexpr int tile = 3;
double tileShift(int tx, int ty)
{
    return 2.3 * tx - 1.7 * ty + 0.37;
}

// Stacks of W x H pixels whose tiles have their own edges, shared by the
// runs of a test (they read it from several threads).
struct TiledScan
{
    ImageStack i1;
    ImageStack i0;
    std::shared_ptr<const StackSpectra> spectra;
    int width;
    int height;

    // Tiles for which `edgeless` holds show the background alone, no edge.
    TiledScan(int w, int h, const std::function<bool(int, int)> &edgeless = {})
        : width(w)
        , height(h)
    {
        fillEdgeStacks(i1, i0, w, h, [](int x, int y) { return tileShift(x / tile, y / tile); }, true);
        for (TiffData *image : i1) {
            for (int y = 0; edgeless && y < h; ++y)
                for (int x = 0; x < w; ++x)
                    if (edgeless(x / tile, y / tile))
                        image->setValue(x, y, 20000 * std::exp(-(0.4 - 0.0004 * (image->energy - edge))));
        }
        SpectrumSettings s;
        s.imageW = w;
        s.imageH = h;
        spectra = std::make_shared<const StackSpectra>(i1, i0, s);
    }
};

XafsSpectrum standardSpectrum()
{
    return XafsSpectrum(edgeSpectrum(0), QStringLiteral("std"), VictLine::Straight, VictLine::Straight, 0, SuggestElm());
}

CalibrationRun::Request requestFor(const TiledScan &scan, CalibMethod method, const QRectF &area, int workers = 0,
                                   qint64 batch = 0, const SuggestElm &suggestion = SuggestElm())
{
    CalibSettings settings;
    settings.method = method;
    settings.suggestion = suggestion;
    CalibrationRun::Request r;
    // Windows of one tile; bins of one tile around each window's centre.
    r.cond.setArea(scan.width, scan.height, 1, 1, area, -1, -1);
    r.spectra = scan.spectra;
    r.plan = std::make_shared<const CalibrationPlan>(standardSpectrum(), settings);
    r.binHalfWidth = 1;
    r.binHalfHeight = 1;
    r.options.workers = workers;
    r.options.batchWindows = batch;
    return r;
}

// Runs to its end; the end it came to.
AreaScanRunner::End runToEnd(CalibrationRun &run, const CalibrationRun::Request &request)
{
    QSignalSpy ended(&run, &CalibrationRun::ended);
    const quint64 id = run.start(request);
    if (!ended.wait(60000) && ended.isEmpty())
        return AreaScanRunner::End::Stopped;
    if (ended.size() != 1 || ended.at(0).at(0).value<quint64>() != id)
        return AreaScanRunner::End::Stopped;
    return ended.at(0).at(1).value<AreaScanRunner::End>();
}

quint64 bitsOf(double v)
{
    quint64 b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

} // namespace

class TestCalibrationRun : public QObject
{
    Q_OBJECT

private slots:
    void recoversTileShifts_data();
    void recoversTileShifts();
    void statisticsAndDeviation_data();
    void statisticsAndDeviation();
    void mapIdenticalWhateverTheWorkers_data();
    void mapIdenticalWhateverTheWorkers();
    void startStopStart();
    void refusals_data();
    void refusals();
    void windowsOutsideTheImages();
    void binsWithoutEdgeHoldNoShift_data();
    void binsWithoutEdgeHoldNoShift();
    void clearedMapIsLeftAlone_data();
    void clearedMapIsLeftAlone();
    void progressByRows();
};

void TestCalibrationRun::recoversTileShifts_data()
{
    QTest::addColumn<int>("method");
    QTest::addColumn<double>("tolerance");
    // dMidx: the edge crossing interpolated between frames 1 eV apart;
    // inner P.: the search's last step, "MinDEs".
    QTest::newRow("dMidx") << int(CalibMethod::DMidx) << 0.05;
    QTest::newRow("inner P.") << int(CalibMethod::InnerProduct) << 0.1;
}

void TestCalibrationRun::recoversTileShifts()
{
    QFETCH(int, method);
    QFETCH(double, tolerance);
    const TiledScan scan(4 * tile, 3 * tile);
    Analyzed2DRes map;
    CalibrationRun run(map);
    QCOMPARE(runToEnd(run, requestFor(scan, CalibMethod(method), QRectF(0, 0, scan.width, scan.height))),
             AreaScanRunner::End::Completed);
    QCOMPARE(run.stats().count(), 12);
    QCOMPARE(map.width(), scan.width);
    for (int y = 0; y < scan.height; ++y) {
        for (int x = 0; x < scan.width; ++x) {
            const double found = map.valueAt(x, y);
            // Every pixel of a tile holds its tile's shift.
            QCOMPARE(found, map.valueAt(x / tile * tile + 1, y / tile * tile + 1));
            QVERIFY2(std::fabs(found - tileShift(x / tile, y / tile)) <= tolerance,
                     qPrintable(QStringLiteral("(%1, %2): %3").arg(x).arg(y).arg(found)));
        }
    }
}

void TestCalibrationRun::statisticsAndDeviation_data()
{
    QTest::addColumn<bool>("useSurface");
    QTest::newRow("map values") << false;
    QTest::newRow("fitted surface") << true;
}

void TestCalibrationRun::statisticsAndDeviation()
{
    QFETCH(bool, useSurface);
    const TiledScan scan(4 * tile, 3 * tile);
    Analyzed2DRes map;
    CalibrationRun run(map);
    QCOMPARE(runToEnd(run, requestFor(scan, CalibMethod::DMidx, QRectF(0, 0, scan.width, scan.height))),
             AreaScanRunner::End::Completed);
    const std::optional<CalibrationSummary> summary = run.finish(useSurface);
    QVERIFY(summary);
    const CalibrationSummary &s = *summary;

    // By hand, over the tile centres.
    QList<double> shifts;
    for (int ty = 0; ty < 3; ++ty)
        for (int tx = 0; tx < 4; ++tx)
            shifts << map.valueAt(tx * tile + 1, ty * tile + 1);
    double sum = 0;
    for (double v : shifts)
        sum += v;
    const double mean = sum / 12;
    QCOMPARE(s.count, 12);
    QCOMPARE(s.min, *std::min_element(shifts.begin(), shifts.end()));
    QCOMPARE(s.max, *std::max_element(shifts.begin(), shifts.end()));
    QCOMPARE(s.mean, mean);
    // The true shifts span -3.03 .. 7.27 eV.
    QVERIFY(std::fabs(s.min - tileShift(0, 2)) < 0.05);
    QVERIFY(std::fabs(s.max - tileShift(3, 0)) < 0.05);

    // The deviation of what the analyses will use, against the raw mean. The
    // shifts lie on a plane, which the quadratic surface reproduces.
    const QuadSurfFit &f = map.surfFit();
    double ss = 0;
    int i = 0;
    for (int ty = 0; ty < 3; ++ty) {
        for (int tx = 0; tx < 4; ++tx, ++i) {
            const double x = tx * tile + 1;
            const double y = ty * tile + 1;
            const double h = useSurface ? f.c0 * x * x + f.c1 * y * y + f.c2 * x * y + f.c3 * x + f.c4 * y + f.c5
                                        : shifts.at(i);
            ss += (h - mean) * (h - mean);
        }
    }
    QVERIFY(std::fabs(s.sigma - std::sqrt(ss / 12)) < 1e-9);
    // About the spread of the true shifts: sqrt(2.3^2 * 1.25 + 1.7^2 * 2/3).
    QVERIFY2(std::fabs(s.sigma - 2.9108) < 0.05, qPrintable(QString::number(s.sigma)));
}

void TestCalibrationRun::mapIdenticalWhateverTheWorkers_data()
{
    QTest::addColumn<int>("method");
    QTest::newRow("dMidx") << int(CalibMethod::DMidx);
    QTest::newRow("inner P.") << int(CalibMethod::InnerProduct);
}

void TestCalibrationRun::mapIdenticalWhateverTheWorkers()
{
    QFETCH(int, method);
    // Windows of one pixel over an area wider than the images, bins of 3 x 3.
    const TiledScan scan(5 * tile, 4 * tile);
    const QRectF area(-2, 1, scan.width + 4, scan.height - 1);
    CalibrationRun::Request one = requestFor(scan, CalibMethod(method), area, 1, 1);
    one.cond.setArea(scan.width, scan.height, 0, 0, area, -1, -1);
    CalibrationRun::Request all = requestFor(scan, CalibMethod(method), area, 0, 0);
    all.cond = one.cond;

    Analyzed2DRes a;
    CalibrationRun runA(a);
    QCOMPARE(runToEnd(runA, one), AreaScanRunner::End::Completed);
    const CalibrationSummary sa = runA.finish(true).value_or(CalibrationSummary());
    Analyzed2DRes b;
    CalibrationRun runB(b);
    QCOMPARE(runToEnd(runB, all), AreaScanRunner::End::Completed);
    const CalibrationSummary sb = runB.finish(true).value_or(CalibrationSummary());
    QVERIFY(sa.count > 0);

    QCOMPARE(a.data().size(), b.data().size());
    for (size_t i = 0; i < a.data().size(); ++i)
        QCOMPARE(bitsOf(a.data()[i]), bitsOf(b.data()[i]));
    const QuadSurfFit &fa = a.surfFit();
    const QuadSurfFit &fb = b.surfFit();
    for (auto [ca, cb] : {std::pair{fa.c0, fb.c0}, {fa.c1, fb.c1}, {fa.c2, fb.c2}, {fa.c3, fb.c3}, {fa.c4, fb.c4},
                          {fa.c5, fb.c5}})
        QCOMPARE(bitsOf(ca), bitsOf(cb));
    QCOMPARE(sa.count, sb.count);
    QCOMPARE(bitsOf(sa.min), bitsOf(sb.min));
    QCOMPARE(bitsOf(sa.max), bitsOf(sb.max));
    QCOMPARE(bitsOf(sa.mean), bitsOf(sb.mean));
    QCOMPARE(bitsOf(sa.sigma), bitsOf(sb.sigma));
}

void TestCalibrationRun::startStopStart()
{
    // Windows of one pixel; the workers are let through the first 64 only,
    // so the run is stopped half way.
    const TiledScan scan(32 * tile, 32 * tile);
    const QRectF area(0, 0, scan.width, scan.height);
    CalibrationRun::Request request = requestFor(scan, CalibMethod::InnerProduct, area, 2, 8);
    request.cond.setArea(scan.width, scan.height, 0, 0, area, -1, -1);

    Analyzed2DRes map;
    CalibrationRun run(map);
    QList<std::pair<quint64, AreaScanRunner::End>> ends;
    connect(&run, &CalibrationRun::ended, this,
            [&](quint64 id, AreaScanRunner::End how) { ends.append({id, how}); });

    RunGate gate;
    gate.allow(64);
    request.options.beforeBatch = gate.hook();
    const quint64 first = run.start(request);
    QTRY_VERIFY(run.stats().count() > 0);
    run.stop();
    QCOMPARE(ends.size(), 1);
    QCOMPARE(ends.at(0), std::make_pair(first, AreaScanRunner::End::Stopped));
    QVERIFY(!run.isRunning());
    const qint64 doneAtStop = run.stats().count();
    QVERIFY(doneAtStop <= 64);
    // The map keeps what was done; nothing more arrives, also from the
    // workers let go after the stop.
    gate.open();
    run.waitForWorkers();
    QCoreApplication::processEvents();
    QCOMPARE(run.stats().count(), doneAtStop);
    QVERIFY(map.valueAt(0, 0) != 0);

    // The second run starts from a zeroed map and does every window once.
    request.options = {};
    const quint64 second = run.start(request);
    QVERIFY(second != first);
    QCOMPARE(map.valueAt(0, 0), 0.0);
    QCOMPARE(run.stats().count(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(ends.size(), 2, 120000);
    QCOMPARE(ends.at(1), std::make_pair(second, AreaScanRunner::End::Completed));
    QCOMPARE(run.stats().count(), request.cond.windowCount());
    run.waitForWorkers();
    QCoreApplication::processEvents();
    QCOMPARE(ends.size(), 2);
}

void TestCalibrationRun::refusals_data()
{
    QTest::addColumn<bool>("standard");
    QTest::addColumn<int>("method");
    QTest::addColumn<QString>("dEs");
    QTest::addColumn<QString>("minDEs");
    QTest::addColumn<QString>("reason");
    QTest::newRow("no standard, dMidx") << false << int(CalibMethod::DMidx) << "1" << "0.1" << "no standard";
    QTest::newRow("no standard, inner P.") << false << int(CalibMethod::InnerProduct) << "1" << "0.1"
                                           << "no standard";
    QTest::newRow("MinDEs 0") << true << int(CalibMethod::InnerProduct) << "1" << "0" << "inner P.";
    QTest::newRow("MinDEs a word") << true << int(CalibMethod::InnerProduct) << "1" << "abc" << "inner P.";
    QTest::newRow("MinDEs -1") << true << int(CalibMethod::InnerProduct) << "1" << "-1" << "inner P.";
    QTest::newRow("DEs 0") << true << int(CalibMethod::InnerProduct) << "0" << "0.1" << "inner P.";
    // No shift would be tried: every bin would get the search's centre.
    QTest::newRow("DEs below MinDEs") << true << int(CalibMethod::InnerProduct) << "0.05" << "0.1" << "inner P.";
    QTest::newRow("too many candidates") << true << int(CalibMethod::InnerProduct) << "1e-6" << "1e-7"
                                         << "inner P.";
}

void TestCalibrationRun::refusals()
{
    QFETCH(bool, standard);
    QFETCH(int, method);
    QFETCH(QString, dEs);
    QFETCH(QString, minDEs);
    QFETCH(QString, reason);
    const TiledScan scan(2 * tile, 2 * tile);
    CalibrationRun::Request request = requestFor(scan, CalibMethod(method), QRectF(0, 0, scan.width, scan.height));
    CalibSettings settings = request.plan->settings();
    settings.searchStep = dEs.toDouble();
    settings.minSearchStep = minDEs.toDouble();
    request.plan = std::make_shared<const CalibrationPlan>(standard ? standardSpectrum() : XafsSpectrum(), settings);

    Analyzed2DRes map;
    AnalyzeCond old;
    old.setArea(7, 5, 0, 0, QRectF(0, 0, 7, 5), -1, -1);
    map.setAnalyzeCond(old);
    map.setData(3, 2, 0, 0, 4.5);
    CalibrationRun run(map);
    QSignalSpy ended(&run, &CalibrationRun::ended);
    quint64 id = 0;
    {
        MessageCapture log;
        id = run.start(request);
        QVERIFY2(log.messages().join('\n').contains(QStringLiteral("Calibration refused: ") + reason),
                 qPrintable(log.messages().join('\n')));
    }
    QVERIFY(!run.isRunning());
    QCOMPARE(ended.size(), 0);
    QTRY_COMPARE(ended.size(), 1);
    QCOMPARE(ended.at(0).at(0).value<quint64>(), id);
    QCOMPARE(ended.at(0).at(1).value<AreaScanRunner::End>(), AreaScanRunner::End::Refused);
    // Nothing changed.
    QCOMPARE(map.width(), 7);
    QCOMPARE(map.valueAt(3, 2), 4.5);
    QCOMPARE(run.stats().count(), 0);
}

void TestCalibrationRun::windowsOutsideTheImages()
{
    const TiledScan scan(2 * tile, 2 * tile);
    // Windows of one tile from x = -3: a column of windows centred outside.
    Analyzed2DRes map;
    CalibrationRun run(map);
    QCOMPARE(runToEnd(run, requestFor(scan, CalibMethod::DMidx, QRectF(-3, 0, 3 + scan.width, scan.height))),
             AreaScanRunner::End::Completed);
    QCOMPARE(run.stats().count(), 4);
    for (int y = 0; y < scan.height; ++y)
        for (int x = 0; x < scan.width; ++x)
            QVERIFY(std::fabs(map.valueAt(x, y) - tileShift(x / tile, y / tile)) < 0.05);
}

void TestCalibrationRun::binsWithoutEdgeHoldNoShift_data()
{
    QTest::addColumn<int>("method");
    QTest::addColumn<bool>("suggested");
    QTest::newRow("dMidx") << int(CalibMethod::DMidx) << false;
    QTest::newRow("inner P.") << int(CalibMethod::InnerProduct) << false;
    // The edgeless bins' edge goes to the suggestion, 4.36 eV above the standard's.
    QTest::newRow("dMidx, Cu suggested") << int(CalibMethod::DMidx) << true;
    QTest::newRow("inner P., Cu suggested") << int(CalibMethod::InnerProduct) << true;
}

void TestCalibrationRun::binsWithoutEdgeHoldNoShift()
{
    QFETCH(int, method);
    QFETCH(bool, suggested);
    // The right column of tiles and the top left one hold no edge.
    const auto edgeless = [](int tx, int ty) { return tx == 3 || (tx == 0 && ty == 0); };
    const TiledScan scan(4 * tile, 3 * tile, edgeless);
    SuggestElm cu;
    cu.use = suggested;
    Analyzed2DRes map;
    CalibrationRun run(map);
    QCOMPARE(runToEnd(run, requestFor(scan, CalibMethod(method), QRectF(0, 0, scan.width, scan.height), 0, 0, cu)),
             AreaScanRunner::End::Completed);
    const std::optional<CalibrationSummary> summary = run.finish(true);
    QVERIFY(summary);
    QCOMPARE(summary->count, 8);
    QCOMPARE(summary->noEdge, 4);

    // The statistics and the surface are those of the tiles with an edge.
    double sum = 0;
    double lo = 1e300;
    double hi = -1e300;
    for (int ty = 0; ty < 3; ++ty) {
        for (int tx = 0; tx < 4; ++tx) {
            for (int y = ty * tile; y < (ty + 1) * tile; ++y)
                for (int x = tx * tile; x < (tx + 1) * tile; ++x)
                    QCOMPARE(map.holdsValueAt(x, y), !edgeless(tx, ty));
            if (edgeless(tx, ty))
                continue;
            const double v = map.valueAt(tx * tile + 1, ty * tile + 1);
            sum += v;
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    }
    QCOMPARE(summary->min, lo);
    QCOMPARE(summary->max, hi);
    QCOMPARE(summary->mean, sum / 8);
    QVERIFY(std::fabs(summary->mean - (tileShift(1, 0) + tileShift(2, 0) + tileShift(0, 1) + tileShift(1, 1)
                                       + tileShift(2, 1) + tileShift(0, 2) + tileShift(1, 2) + tileShift(2, 2))
                                          / 8)
            < 0.1);
    // The shifts lie on a plane: the surface fitted to them alone gives it
    // back, under the edgeless tiles too.
    QVERIFY(map.surfaceFitted());
    for (int ty = 0; ty < 3; ++ty) {
        for (int tx = 0; tx < 4; ++tx) {
            const double at = *map.surfaceAt(tx * tile + 1, ty * tile + 1);
            QVERIFY2(std::fabs(at - tileShift(tx, ty)) < 0.2,
                     qPrintable(QStringLiteral("tile (%1, %2): %3").arg(tx).arg(ty).arg(at)));
        }
    }
}

void TestCalibrationRun::clearedMapIsLeftAlone_data()
{
    QTest::addColumn<bool>("loaded");
    QTest::newRow("cleared") << false;
    // Made anew over the very grid of the run, as a map file of the images' size loads.
    QTest::newRow("loaded over the same grid") << true;
}

void TestCalibrationRun::clearedMapIsLeftAlone()
{
    QFETCH(bool, loaded);
    const TiledScan scan(16 * tile, 16 * tile);
    CalibrationRun::Request request =
        requestFor(scan, CalibMethod::InnerProduct, QRectF(0, 0, scan.width, scan.height), 2, 4);
    request.cond.setArea(scan.width, scan.height, 0, 0, QRectF(0, 0, scan.width, scan.height), -1, -1);
    Analyzed2DRes map;
    CalibrationRun run(map);
    // The map is cleared while the run is held after its first windows.
    RunGate gate;
    gate.allow(16);
    request.options.beforeBatch = gate.hook();
    QSignalSpy ended(&run, &CalibrationRun::ended);
    run.start(request);
    QTRY_VERIFY(run.stats().count() > 0);
    map.clear();
    if (loaded) {
        map.setAnalyzeCond(request.cond);
        map.setData(5, 5, 0, 0, 42);
        map.genImg();
    }
    const qint64 counted = run.stats().count();
    gate.open();
    QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, 120000);
    QCOMPARE(ended.at(0).at(1).value<AreaScanRunner::End>(), AreaScanRunner::End::Completed);
    // The windows after the clear are neither written nor counted.
    QVERIFY(counted < request.cond.windowCount());
    QCOMPARE(run.stats().count(), counted);
    if (loaded) {
        QCOMPARE(map.valueAt(5, 5), 42.0);
        QCOMPARE(map.valueAt(40, 40), 0.0);
        QCOMPARE(map.dataMin(), 42.0);
    } else {
        QCOMPARE(map.width(), 0);
        QVERIFY(map.data().empty());
    }
    // No statistics of a map the run no longer holds; the map stays as it is.
    const quint64 serial = map.serial();
    QVERIFY(!run.finish(false));
    QCOMPARE(map.serial(), serial);
}

void TestCalibrationRun::progressByRows()
{
    const TiledScan scan(2 * tile, 4 * tile);
    Analyzed2DRes map;
    CalibrationRun run(map);
    QList<double> shown;
    connect(&run, &CalibrationRun::progress, this, [&](double p) { shown << p; });
    // One window a batch and a worker: each row arrives in a slice of its own
    // or with others; what is shown is the last row begun, in order.
    QCOMPARE(runToEnd(run, requestFor(scan, CalibMethod::DMidx, QRectF(0, 0, scan.width, scan.height), 1, 1)),
             AreaScanRunner::End::Completed);
    QVERIFY(!shown.isEmpty());
    QVERIFY(std::is_sorted(shown.begin(), shown.end()));
    // Centres at y = 1, 4, 7, 10 of an area from 0 to 12.
    const QList<double> rows{100.0 / 12, 400.0 / 12, 700.0 / 12, 1000.0 / 12};
    for (double p : shown)
        QVERIFY2(std::any_of(rows.begin(), rows.end(), [p](double r) { return qFuzzyCompare(p, r); }),
                 qPrintable(QString::number(p)));
    QVERIFY(qFuzzyCompare(shown.last(), rows.last()));
}

QTEST_GUILESS_MAIN(TestCalibrationRun)
#include "tst_calibrationrun.moc"
