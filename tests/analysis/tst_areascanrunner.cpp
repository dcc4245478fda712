/*
 * Exercises ScanGrid, which numbers the windows of an AnalyzeCond area walk, and AreaScanRunner,
 * which computes a value per window on worker threads and hands each result to a deliver callback
 * in window order. Every run gets an id from start or refuse and ends with exactly one finished
 * signal saying how it ended. RunGate hooks hold workers before chosen windows, so a test can fix
 * how far a run has got when it is stopped, restarted or destroyed. The runner is compared against
 * a one-worker reference, and its default batch sizes and progress reports are checked.
 */
#include "analysis/areascanrunner.h"
#include "support/rungate.h"
#include "support/trybounds.h"

#include <QSignalSpy>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace {

// The step arguments go to setArea unchanged, including the default -1.
AnalyzeCond gridOf(int width, int height, int xw, int yw, const QRectF &area, int xStep = -1, int yStep = -1)
{
    AnalyzeCond c;
    c.setArea(width, height, xw, yw, area, xStep, yStep);
    return c;
}

// One delivered result with its window. The defaulted == compares the double exactly, which works
// because valueAt depends on the window alone.
struct Delivered
{
    qint64 index;
    int cx;
    int cy;
    bool newRow;
    double value;
    bool operator==(const Delivered &) const = default;
};

// A value that depends on the window only, with some work whose length
// varies, so that workers finish out of order.
double valueAt(const ScanWindow &w)
{
    double v = 0;
    // (index * 7919) % 13 lies in 0..12, giving 50 to 2450 spins. For index 1, 7919 % 13 = 2, so
    // 450 spins. Neighbouring windows thus take different times.
    const int spins = 50 + int((w.index * 7919) % 13) * 200;
    for (int i = 0; i < spins; ++i)
        v += std::sin(w.cx * 0.01 + i) * std::cos(w.cy * 0.02 - i);
    return v;
}

// Runs the grid to its end and returns what was delivered, in order.
QList<Delivered> runToEnd(AreaScanRunner &runner, const AnalyzeCond &grid, AreaScanRunner::Options options)
{
    QList<Delivered> got;
    // The spy exists before start, so a finished signal emitted during the run is never missed.
    QSignalSpy finished(&runner, &AreaScanRunner::finished);
    const quint64 run = runner.start<double>(
        grid, valueAt,
        [&got](const ScanWindow &w, double &&v) { got.append({w.index, w.cx, w.cy, w.newRow, v}); }, options);
    // wait only sees signals that come after it is called, so an empty spy is what shows a
    // timeout. The empty list then fails the callers' size checks.
    if (!finished.wait(20000) && finished.isEmpty())
        return {};
    // QCOMPARE returns from the function it is in on failure, and that must return void, hence the
    // immediately called lambda.
    [&] {
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.at(0).at(0).value<quint64>(), run);
        QCOMPARE(finished.at(0).at(1).value<AreaScanRunner::End>(), AreaScanRunner::End::Completed);
    }();
    return got;
}

} // namespace

class TestAreaScanRunner : public QObject
{
    Q_OBJECT

private slots:
    void gridMatchesTheWalk_data();
    void gridMatchesTheWalk();
    void resultsMatchOneAtATime_data();
    void resultsMatchOneAtATime();
    void defaultBatches_data();
    void defaultBatches();
    void stopDropsEverythingAfter();
    void startStopStartCompletesEachOnce();
    void startWhileRunningStopsTheFirst();
    void deliverMayStopTheRun();
    void refusalCompletesOnceLater();
    void progressReachesTotal();
    void destroyedWhileRunning();
};

void TestAreaScanRunner::gridMatchesTheWalk_data()
{
    QTest::addColumn<AnalyzeCond>("cond");
    QTest::newRow("tiles") << gridOf(20, 10, 1, 1, QRectF(0, 0, 20, 10));
    QTest::newRow("pixels") << gridOf(7, 5, 0, 0, QRectF(0, 0, 7, 5));
    QTest::newRow("steps") << gridOf(50, 40, 2, 3, QRectF(3.5, 2.2, 40.7, 30.1), 4, 5);
    QTest::newRow("one window") << gridOf(10, 10, 5, 5, QRectF(2, 2, 1, 1));
    QTest::newRow("outside the image") << gridOf(10, 10, 2, 2, QRectF(-12, -7, 40, 30));
    QTest::newRow("reversed area") << gridOf(30, 30, 1, 0, QRectF(25, 20, -20, -15));
}

void TestAreaScanRunner::gridMatchesTheWalk()
{
    QFETCH(AnalyzeCond, cond);
    // The grid must give, index by index, the same centres and row starts as stepping the
    // condition with start and next, and indexOf must invert it.
    const ScanGrid grid(cond);
    AnalyzeCond c = cond;
    c.start();
    qint64 i = 0;
    // start already places the condition on the first window and next returns false after the
    // last, so the loop body runs once per window.
    do {
        QVERIFY(i < grid.count());
        const ScanWindow w = grid.window(i);
        QCOMPARE(w.index, i);
        QCOMPARE(w.cx, c.cx);
        QCOMPARE(w.cy, c.cy);
        QCOMPARE(w.newRow, c.newRow);
        QCOMPARE(grid.indexOf(c.cx, c.cy), i);
        ++i;
    } while (c.next());
    QCOMPARE(i, grid.count());
    QCOMPARE(grid.count(), cond.windowCount());

    // Points that centre no window.
    const ScanWindow first = grid.window(0);
    const ScanWindow last = grid.window(grid.count() - 1);
    // Points one pixel before the first centre, or one step past the last, centre no window and
    // give -1. std::max keeps that offset at least 1 when a step is not above 1.
    QCOMPARE(grid.indexOf(first.cx - 1, first.cy), qint64(-1));
    QCOMPARE(grid.indexOf(first.cx, first.cy - 1), qint64(-1));
    QCOMPARE(grid.indexOf(last.cx + std::max(cond.xStep, 1), last.cy), qint64(-1));
    QCOMPARE(grid.indexOf(last.cx, last.cy + std::max(cond.yStep, 1)), qint64(-1));
    // With a step above 1, a point between two centres also gives -1.
    if (cond.xStep > 1)
        QCOMPARE(grid.indexOf(first.cx + 1, first.cy), qint64(-1));
}

void TestAreaScanRunner::resultsMatchOneAtATime_data()
{
    QTest::addColumn<int>("workers");
    QTest::addColumn<qint64>("batch");
    QTest::newRow("all cores, default batches") << 0 << qint64(0);
    QTest::newRow("3 workers, batches of 7") << 3 << qint64(7);
    QTest::newRow("8 workers, batches of 1") << 8 << qint64(1);
    QTest::newRow("2 workers, one batch") << 2 << qint64(1000000);
}

void TestAreaScanRunner::resultsMatchOneAtATime()
{
    QFETCH(int, workers);
    QFETCH(qint64, batch);
    // The area sticks out of the 60 by 45 image on the left.
    const AnalyzeCond cond = gridOf(60, 45, 0, 1, QRectF(-3, 1, 61, 44));

    AreaScanRunner one;
    // One worker with batches of 1 yields the reference order and values.
    const QList<Delivered> reference = runToEnd(one, cond, {1, 1});
    QCOMPARE(reference.size(), cond.windowCount());
    // The reference itself is the walk, in order.
    AnalyzeCond c = cond;
    c.start();
    for (const Delivered &d : reference) {
        QCOMPARE(d.cx, c.cx);
        QCOMPARE(d.cy, c.cy);
        QCOMPARE(d.newRow, c.newRow);
        c.next();
    }

    AreaScanRunner many;
    const QList<Delivered> got = runToEnd(many, cond, {workers, batch});
    QCOMPARE(got.size(), reference.size());
    // Element-wise equality shows that order and values do not depend on the number of workers or
    // the batch size.
    for (qsizetype i = 0; i < got.size(); ++i)
        QVERIFY2(got.at(i) == reference.at(i), qPrintable(QString::number(i)));
}

void TestAreaScanRunner::defaultBatches_data()
{
    QTest::addColumn<AnalyzeCond>("cond");
    QTest::addColumn<int>("workers");
    QTest::addColumn<qint64>("batch");
    // A row each while there are rows enough for every worker.
    QTest::newRow("512 x 512 on 8") << gridOf(512, 512, 0, 0, QRectF(0, 0, 512, 512)) << 8 << qint64(512);
    // Fewer rows than workers need: shorter batches.
    QTest::newRow("one row of 100 on 8") << gridOf(100, 1, 0, 0, QRectF(0, 0, 100, 1)) << 8 << qint64(4);
    // A single window cannot be split, so the batch is 1.
    QTest::newRow("a window on 8") << gridOf(10, 10, 5, 5, QRectF(0, 0, 1, 1)) << 8 << qint64(1);
    // Very long rows are cut so that results keep coming.
    QTest::newRow("a row of 65536") << gridOf(65536, 64, 0, 0, QRectF(0, 0, 65536, 64)) << 2 << qint64(4096);
}

void TestAreaScanRunner::defaultBatches()
{
    QFETCH(AnalyzeCond, cond);
    QFETCH(int, workers);
    QFETCH(qint64, batch);
    // Empty options take the default from the grid and worker count. An explicit batch of 3 is
    // used as given.
    QCOMPARE(AreaScanRunner::batchWindowsFor(ScanGrid(cond), {}, workers), batch);
    QCOMPARE(AreaScanRunner::batchWindowsFor(ScanGrid(cond), {workers, 3}, workers), qint64(3));
}

void TestAreaScanRunner::stopDropsEverythingAfter()
{
    AreaScanRunner runner;
    QSignalSpy finished(&runner, &AreaScanRunner::finished);
    const int workers = 4;
    const qint64 batch = 16;
    // Each window waits at the gate before it is computed, so that the test
    // chooses what is done when the run stops.
    RunGate inHand;
    const auto hold = inHand.hook();
    std::atomic<bool> stopped{false};
    std::atomic<int> begunAfterStop{0};
    std::atomic<int> doneAfterStop{0};
    qint64 deliveredAtStop = -1;
    qint64 deliveredAfter = 0;
    const AnalyzeCond cond = gridOf(100, 100, 0, 0, QRectF(0, 0, 100, 100));
    const quint64 run = runner.start<int>(
        cond,
        [&](const ScanWindow &w) {
            if (stopped)
                ++begunAfterStop;
            // The gate holds this window until the test allows its index. Counting before and
            // after the hold tells windows begun after the stop from windows finished after it.
            hold(w.index);
            if (stopped)
                ++doneAfterStop;
            return 1;
        },
        [&](const ScanWindow &, int &&) {
            if (deliveredAtStop >= 0)
                ++deliveredAfter;
        },
        {workers, batch});
    // Eight batches delivered, then one more for each worker computed and
    // on its way, and every worker with a window of the next in hand.
    inHand.allow(8 * batch);
    // QTRY_COMPARE processes events while it polls, which is what lets results reach the deliver
    // callback. 8 × 16 = 128 windows.
    QTRY_COMPARE(runner.delivered(), 8 * batch);
    QVERIFY(inHand.waitForHeld(workers));
    inHand.allow(workers * batch);
    QVERIFY(inHand.waitForHeld(workers));

    stopped = true;
    // The extra 4 × 16 windows are computed but not yet delivered, so delivered() still reads 128.
    deliveredAtStop = runner.delivered();
    QCOMPARE(deliveredAtStop, 8 * batch);
    // stop ends the run at once: isRunning is false and finished has already been emitted with
    // Stopped.
    runner.stop();
    QVERIFY(!runner.isRunning());
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.at(0).at(0).value<quint64>(), run);
    QCOMPARE(finished.at(0).at(1).value<AreaScanRunner::End>(), AreaScanRunner::End::Stopped);

    // Each worker ends with the window in hand, and begins none after it.
    inHand.open();
    // Opening the gate lets each held worker finish its one window, and waitForWorkers joins them.
    // That is why doneAfterStop equals the worker count.
    runner.waitForWorkers();
    QCOMPARE(doneAfterStop.load(), workers);
    QCOMPARE(begunAfterStop.load(), 0);
    // The results on their way are dropped when they come in.
    QCoreApplication::processEvents();
    QCOMPARE(deliveredAfter, 0);
    QCOMPARE(finished.size(), 1);
}

void TestAreaScanRunner::startStopStartCompletesEachOnce()
{
    AreaScanRunner runner;
    QSignalSpy finished(&runner, &AreaScanRunner::finished);
    const AnalyzeCond cond = gridOf(200, 200, 0, 0, QRectF(0, 0, 200, 200));
    QList<int> firstRunValues;
    QList<int> secondRunValues;
    // Each run's compute returns its own tag, so any value from the first run showing up in the
    // second is visible.
    const auto tagged = [](int tag) { return [tag](const ScanWindow &) { return tag; }; };
    // The first run is held after its first row.
    RunGate gate;
    // 200 windows is the first row of the 200 by 200 grid. Zero workers in the options is passed
    // as given.
    gate.allow(200);
    const quint64 first = runner.start<int>(
        cond, tagged(1), [&](const ScanWindow &, int &&v) { firstRunValues << v; }, {0, 200, gate.hook()});
    QTRY_VERIFY(!firstRunValues.isEmpty());
    runner.stop();
    // The gate is opened only after the stop, so workers released from it belong to a run that is
    // already stopped.
    gate.open();
    const qsizetype firstCount = firstRunValues.size();

    QList<qint64> secondIndices;
    const quint64 second = runner.start<int>(cond, tagged(2), [&](const ScanWindow &w, int &&v) {
        secondRunValues << v;
        secondIndices << w.index;
    });
    QVERIFY(second != first);
    // The second run has 40000 windows, hence the longer timeout.
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 2, 30000);

    QCOMPARE(finished.at(0).at(0).value<quint64>(), first);
    QCOMPARE(finished.at(0).at(1).value<AreaScanRunner::End>(), AreaScanRunner::End::Stopped);
    QCOMPARE(finished.at(1).at(0).value<quint64>(), second);
    QCOMPARE(finished.at(1).at(1).value<AreaScanRunner::End>(), AreaScanRunner::End::Completed);
    // Nothing of the first run reached the first deliver after its stop, nor
    // the second.
    QCOMPARE(firstRunValues.size(), firstCount);
    QVERIFY(std::all_of(secondRunValues.begin(), secondRunValues.end(), [](int v) { return v == 2; }));
    QCOMPARE(secondIndices.size(), cond.windowCount());
    for (qsizetype i = 0; i < secondIndices.size(); ++i)
        QCOMPARE(secondIndices.at(i), qint64(i));
    // After the workers are joined and every event is processed, leftovers of the first run still
    // add no finished signal.
    runner.waitForWorkers();
    QCoreApplication::processEvents();
    QCOMPARE(finished.size(), 2);
}

void TestAreaScanRunner::startWhileRunningStopsTheFirst()
{
    AreaScanRunner runner;
    QList<std::pair<quint64, AreaScanRunner::End>> ends;
    connect(&runner, &AreaScanRunner::finished, this,
            [&](quint64 run, AreaScanRunner::End how) { ends.append({run, how}); });
    // The first run delivers on this thread only: it is still on at the second start.
    const auto zero = [](const ScanWindow &) { return 0; };
    const quint64 first =
        runner.start<int>(gridOf(1000, 1000, 0, 0, QRectF(0, 0, 1000, 1000)), zero, [](const ScanWindow &, int &&) {});
    const quint64 second =
        runner.start<int>(gridOf(4, 4, 0, 0, QRectF(0, 0, 4, 4)), zero, [](const ScanWindow &, int &&) {});
    // Starting again stops the first run synchronously: its Stopped end is recorded before the
    // second start returns.
    QCOMPARE(ends.size(), 1);
    QCOMPARE(ends.at(0), std::make_pair(first, AreaScanRunner::End::Stopped));
    QTRY_COMPARE(ends.size(), 2);
    QCOMPARE(ends.at(1), std::make_pair(second, AreaScanRunner::End::Completed));
}

void TestAreaScanRunner::deliverMayStopTheRun()
{
    AreaScanRunner runner;
    QSignalSpy finished(&runner, &AreaScanRunner::finished);
    int delivered = 0;
    runner.start<int>(
        gridOf(50, 50, 0, 0, QRectF(0, 0, 50, 50)), [](const ScanWindow &) { return 0; },
        [&](const ScanWindow &w, int &&) {
            ++delivered;
            // Stopping inside deliver at index 99 leaves exactly 100 deliveries, for indices 0 to
            // 99. Results already queued behind it are dropped.
            if (w.index == 99)
                runner.stop();
        });
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(finished.at(0).at(1).value<AreaScanRunner::End>(), AreaScanRunner::End::Stopped);
    runner.waitForWorkers();
    QCoreApplication::processEvents();
    QCOMPARE(delivered, 100);
    QCOMPARE(finished.size(), 1);
}

void TestAreaScanRunner::refusalCompletesOnceLater()
{
    AreaScanRunner runner;
    QSignalSpy finished(&runner, &AreaScanRunner::finished);
    // refuse returns a non-zero run id and emits Refused only later, not before it returns.
    const quint64 run = runner.refuse();
    QVERIFY(run != 0);
    QVERIFY(!runner.isRunning());
    QCOMPARE(finished.size(), 0);
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(finished.at(0).at(0).value<quint64>(), run);
    QCOMPARE(finished.at(0).at(1).value<AreaScanRunner::End>(), AreaScanRunner::End::Refused);
    // Each refusal takes a fresh run id.
    QVERIFY(runner.refuse() != run);
}

void TestAreaScanRunner::progressReachesTotal()
{
    AreaScanRunner runner;
    QList<qint64> seen;
    connect(&runner, &AreaScanRunner::progressed, this, [&](quint64, qint64 done, qint64 total) {
        // The total is the window count, 30 × 20 = 600. The done values never decrease and end at
        // 600.
        QCOMPARE(total, qint64(30 * 20));
        seen << done;
    });
    QSignalSpy finished(&runner, &AreaScanRunner::finished);
    runner.start<int>(
        gridOf(30, 20, 0, 0, QRectF(0, 0, 30, 20)), [](const ScanWindow &) { return 0; },
        [](const ScanWindow &, int &&) {});
    QTRY_COMPARE(finished.size(), 1);
    QVERIFY(!seen.isEmpty());
    QVERIFY(std::is_sorted(seen.begin(), seen.end()));
    QCOMPARE(seen.last(), qint64(600));
}

void TestAreaScanRunner::destroyedWhileRunning()
{
    // Shared with the compute function, which the run holds while anything
    // of it may still be computed.
    const auto computing = std::make_shared<int>(0);
    {
        AreaScanRunner runner;
        // The workers are busy when the runner goes: held after their first
        // batches, and let go just before.
        RunGate gate;
        gate.allow(8);
        const int workers = 4;
        // The compute lambda holds a copy of computing, so its use count stays above 1 while the
        // run keeps that function.
        runner.start<int>(
            gridOf(1000, 1000, 0, 0, QRectF(0, 0, 1000, 1000)), [computing](const ScanWindow &) { return 0; },
            [](const ScanWindow &, int &&) {}, {workers, 1, gate.hook()});
        QVERIFY(gate.waitForHeld(workers));
    }
    // The workers were joined: nothing holds the run's work any more.
    QCOMPARE(computing.use_count(), 1);
}

QTEST_GUILESS_MAIN(TestAreaScanRunner)
#include "tst_areascanrunner.moc"
