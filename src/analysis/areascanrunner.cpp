/*
 * Spreads the windows of a ScanGrid over pooled worker threads and hands their results back, in
 * window order, on the runner's thread. startJob builds a Run and starts up to one task per
 * worker. Each task claims batch indices from an atomic counter, computes the batch and pushes it
 * under the mutex, queueing one drain call per burst. drain sorts the arrived batches into a map
 * by index, delivers consecutive windows within a time slice, re-queues itself when the slice runs
 * out, and emits progressed and finished. m_current names the live run, so queued drains of a
 * stopped or replaced run do nothing.
 */
#include "analysis/areascanrunner.h"

#include <QElapsedTimer>
#include <QMetaObject>
#include <QThread>

#include <algorithm>
#include <map>
#include <mutex>

namespace {

// Deliveries per turn of the event loop stop after this long, so that a click
// on Stop waits for no more than one slice.
constexpr qint64 sliceNs = 8'000'000;
// Windows delivered between two looks at the clock.
constexpr qint64 windowsPerClockCheck = 32;
// Enough batches for every worker to stay busy while others take long ones.
constexpr qint64 batchesPerWorker = 4;
// A batch is delivered as a whole once its turn has come: keep it short
// enough for the progress to move.
constexpr qint64 maxBatchWindows = 4096;
// Upper bound on the worker count, whether it comes from the options or from the core count.
constexpr int maxWorkers = 256;

} // namespace

ScanGrid::ScanGrid(const AnalyzeCond &cond)
    : m_cond(cond)
    , m_perRow(std::max(cond.windowsPerRow(), 1))
    , m_rows(std::max(cond.windowRows(), 1))
{
}

ScanWindow ScanGrid::window(qint64 index) const
{
    // Row-major walk: with 10 windows a row, index 23 is row 2, column 3, and not a new row.
    const qint64 row = index / m_perRow;
    const qint64 col = index % m_perRow;
    ScanWindow w;
    w.index = index;
    // Steps below 1 count as 1 here and in indexOf, so the two stay inverses of each other.
    w.cx = int(qint64(m_cond.x0) + m_cond.xw + col * std::max(m_cond.xStep, 1));
    w.cy = int(qint64(m_cond.y0) + m_cond.yw + row * std::max(m_cond.yStep, 1));
    w.newRow = col == 0;
    return w;
}

qint64 ScanGrid::indexOf(int cx, int cy) const
{
    const qint64 dx = qint64(cx) - m_cond.x0 - m_cond.xw;
    const qint64 dy = qint64(cy) - m_cond.y0 - m_cond.yw;
    const qint64 xStep = std::max(m_cond.xStep, 1);
    const qint64 yStep = std::max(m_cond.yStep, 1);
    // Centres before the first window or off the step lattice have no index.
    if (dx < 0 || dy < 0 || dx % xStep != 0 || dy % yStep != 0)
        return -1;
    const qint64 col = dx / xStep;
    const qint64 row = dy / yStep;
    if (col >= m_perRow || row >= m_rows)
        return -1;
    return row * m_perRow + col;
}

struct AreaScanRunner::Run
{
    Run(quint64 id, const AnalyzeCond &cond, std::shared_ptr<Job> job)
        : id(id)
        , grid(cond)
        , job(std::move(job))
    {
    }

    const quint64 id;
    const ScanGrid grid;
    const std::shared_ptr<Job> job;
    std::function<void(qint64)> beforeBatch;
    // Both set by startJob before any worker starts, and read-only afterwards.
    qint64 batchWindows = 1;
    qint64 batchCount = 1;

    // Shared with the workers.
    std::atomic<qint64> nextBatch{0};
    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::vector<std::unique_ptr<Batch>> computed; // guarded by mutex
    // True from the first push after a drain until that drain takes the batches, so each burst
    // queues one call.
    bool drainPosted = false;                     // guarded by mutex

    // The runner's thread only.
    std::map<qint64, std::unique_ptr<Batch>> waiting; // by batch index
    // Where delivery resumes in the next slice when a slice ends mid-batch.
    qint64 nextToDeliver = 0;                         // batch index
    qint64 inBatch = 0;                               // window of that batch
    qint64 delivered = 0;
};

AreaScanRunner::AreaScanRunner(QObject *parent)
    : QObject(parent)
{
}

AreaScanRunner::~AreaScanRunner()
{
    // Workers see the flag between windows; no finished is emitted for this run.
    if (m_current)
        m_current->stop = true;
    m_current.reset();
    m_pool.waitForDone();
}

int AreaScanRunner::workersFor(const Options &options)
{
    const int n = options.workers > 0 ? options.workers : QThread::idealThreadCount();
    return std::clamp(n, 1, maxWorkers);
}

qint64 AreaScanRunner::batchWindowsFor(const ScanGrid &grid, const Options &options, int workers)
{
    if (options.batchWindows > 0)
        return options.batchWindows;
    const qint64 total = grid.count();
    // With 1000 windows and 8 workers, 32 batches are wanted, giving 32 windows each; a row of 100
    // would then be cut to 32.
    const qint64 forAll = (total + batchesPerWorker * workers - 1) / (batchesPerWorker * workers);
    return std::clamp<qint64>(std::min<qint64>(grid.perRow(), forAll), 1, maxBatchWindows);
}

quint64 AreaScanRunner::startJob(const AnalyzeCond &grid, std::shared_ptr<Job> job, const Options &options)
{
    // The old run's finished goes out before the new run takes its number.
    stop();
    auto run = std::make_shared<Run>(++m_lastRun, grid, std::move(job));
    const int workers = workersFor(options);
    run->beforeBatch = options.beforeBatch;
    run->batchWindows = batchWindowsFor(run->grid, options, workers);
    // Rounded up: 1000 windows in batches of 32 give 32 batches, the last holding 8.
    run->batchCount = (run->grid.count() + run->batchWindows - 1) / run->batchWindows;
    m_current = run;

    // Workers of a stopped run may still finish a window each: the pool
    // queues the new ones behind them.
    const int tasks = int(std::min<qint64>(workers, run->batchCount));
    // Never shrinks the pool, so tasks still finishing for a stopped run do not take away threads
    // from the new one.
    m_pool.setMaxThreadCount(std::max(workers, m_pool.maxThreadCount()));
    for (int i = 0; i < tasks; ++i)
        m_pool.start([this, run] { work(run); });
    return run->id;
}

void AreaScanRunner::work(const std::shared_ptr<Run> &run)
{
    const qint64 total = run->grid.count();
    while (!run->stop.load(std::memory_order_relaxed)) {
        // Each index goes to exactly one worker; once past the last batch, the worker ends.
        const qint64 b = run->nextBatch.fetch_add(1);
        if (b >= run->batchCount)
            return;
        const qint64 first = b * run->batchWindows;
        // Only the last batch can be shorter.
        const qint64 count = std::min(run->batchWindows, total - first);
        if (run->beforeBatch)
            run->beforeBatch(first);
        std::unique_ptr<Batch> batch = run->job->compute(run->grid, first, count, run->stop);
        // Null means stop was seen mid-batch; the partial results are dropped.
        if (!batch)
            return;
        batch->index = b;
        batch->first = first;
        batch->count = count;
        bool post = false;
        {
            std::lock_guard lock(run->mutex);
            run->computed.push_back(std::move(batch));
            post = !run->drainPosted;
            run->drainPosted = true;
        }
        // The runner outlives its workers (its destructor waits for them),
        // and a posted call dies with it.
        if (post)
            scheduleDrain(run);
    }
}

void AreaScanRunner::scheduleDrain(const std::shared_ptr<Run> &run)
{
    QMetaObject::invokeMethod(this, [this, run] { drain(run); }, Qt::QueuedConnection);
}

void AreaScanRunner::drain(const std::shared_ptr<Run> &run)
{
    if (run != m_current)
        return; // stopped or replaced: its results are dropped
    {
        std::lock_guard lock(run->mutex);
        for (std::unique_ptr<Batch> &b : run->computed)
            run->waiting.emplace(b->index, std::move(b));
        run->computed.clear();
        // Cleared under the lock: a worker pushing after this sees it false and queues another
        // drain.
        run->drainPosted = false;
    }

    QElapsedTimer clock;
    clock.start();
    const qint64 total = run->grid.count();
    const qint64 before = run->delivered;
    qint64 sinceCheck = 0;
    bool sliceOver = false;
    while (!sliceOver) {
        // Only the next batch in order is delivered; later ones wait in the map until the missing
        // one arrives.
        const auto it = run->waiting.find(run->nextToDeliver);
        if (it == run->waiting.end())
            break;
        Batch &batch = *it->second;
        while (run->inBatch < batch.count) {
            const qint64 i = run->inBatch++;
            ++run->delivered;
            run->job->deliver(batch, i, run->grid.window(batch.first + i));
            // deliver may call stop() or start(), which replaces m_current.
            if (run != m_current)
                return; // deliver stopped it
            // The clock is read only every 32 windows.
            if (++sinceCheck == windowsPerClockCheck) {
                sinceCheck = 0;
                if (clock.nsecsElapsed() > sliceNs) {
                    sliceOver = true;
                    break;
                }
            }
        }
        // A partly delivered batch stays in the map, and inBatch resumes it.
        if (run->inBatch == batch.count) {
            run->waiting.erase(it);
            ++run->nextToDeliver;
            run->inBatch = 0;
        }
    }
    if (sliceOver)
        scheduleDrain(run);

    // Nothing delivered yet (the next batch has not arrived): no progress is reported.
    if (run->delivered == before)
        return;
    emit progressed(run->id, run->delivered, total);
    // A slot connected to progressed may have stopped the run.
    if (run != m_current)
        return;
    if (run->delivered == total) {
        m_current.reset();
        emit finished(run->id, End::Completed);
    }
}

quint64 AreaScanRunner::refuse()
{
    const quint64 id = ++m_lastRun;
    // Queued, so the caller holds the number before finished arrives.
    QMetaObject::invokeMethod(this, [this, id] { emit finished(id, End::Refused); }, Qt::QueuedConnection);
    return id;
}

void AreaScanRunner::stop()
{
    if (!m_current)
        return;
    const quint64 id = m_current->id;
    m_current->stop = true;
    m_current.reset();
    // Emitted at once, before stop returns.
    emit finished(id, End::Stopped);
}

quint64 AreaScanRunner::currentRun() const
{
    return m_current ? m_current->id : 0;
}

qint64 AreaScanRunner::delivered() const
{
    return m_current ? m_current->delivered : 0;
}

qint64 AreaScanRunner::total() const
{
    return m_current ? m_current->grid.count() : 0;
}

void AreaScanRunner::waitForWorkers()
{
    m_pool.waitForDone();
}
