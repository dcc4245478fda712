#pragma once

#include "analysis/analyzecond.h"

#include <QObject>
#include <QThreadPool>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

// One window of a walk over an area, as AnalyzeCond::next visits them.
struct ScanWindow
{
    qint64 index = 0;   // position in the walk, from 0
    int cx = 0;         // centre
    int cy = 0;
    bool newRow = true; // the first window of its row
};

// The windows of an AnalyzeCond's walk, reachable by their index without
// walking: window(i) is the i-th window next() reaches after start().
class ScanGrid
{
public:
    explicit ScanGrid(const AnalyzeCond &cond);

    const AnalyzeCond &cond() const { return m_cond; }
    qint64 count() const { return qint64(m_perRow) * m_rows; }
    int perRow() const { return m_perRow; }
    int rows() const { return m_rows; }
    ScanWindow window(qint64 index) const;
    // The index of the window centred on (cx, cy); -1 when no window is.
    qint64 indexOf(int cx, int cy) const;

private:
    AnalyzeCond m_cond;
    int m_perRow = 1;
    int m_rows = 1;
};

// Computes a value for every window of an area on worker threads and hands the
// values to the thread that owns the runner (the GUI thread) in window order,
// so that whoever records them sees exactly what a one-window-at-a-time walk
// would give, only sooner.
//
// A run: start() with the grid, a compute function and a deliver function.
// Workers take batches of consecutive windows (a row by default) and call
// compute for each; results come back in batches, are put in order, and
// deliver is called for each window in walk order, in slices of a few
// milliseconds per turn of the event loop so that the GUI stays responsive.
// progressed follows each slice; finished comes exactly once per run number,
// whether the run ends, is stopped or was refused.
//
// compute runs on several threads at once: it must only read what it shares
// (prepare per-run state before start and capture it by shared_ptr to const).
// The data it reads must stay unchanged until waitForWorkers() has returned
// after the run ended: a stopped run's workers finish the window in hand
// (nothing more) before they notice. Results of a stopped run are dropped,
// never delivered, also those already computed.
// How a run is spread over threads. Outside the runner so that its member
// initialisers are complete where start() names it as a default argument.
struct AreaScanOptions
{
    // Worker threads; 0 or less: one per core (QThread::idealThreadCount).
    int workers = 0;
    // Windows per batch; 0 or less: a row of windows, fewer when the area
    // has too few rows to keep every worker busy.
    qint64 batchWindows = 0;
    // Called on a worker with the index of the first window of the batch it
    // has taken, before it computes it; none by default. A test holds the
    // workers there to decide how far a run gets before it looks. It must
    // let every worker through before the runner waits for them
    // (waitForWorkers, the destructor).
    std::function<void(qint64 firstWindow)> beforeBatch = {};
};

class AreaScanRunner : public QObject
{
    Q_OBJECT

public:
    enum class End {
        Completed, // every window was delivered
        Stopped,   // stop(), or a new start() while it ran
        Refused,   // refuse(): the run never began
    };
    Q_ENUM(End)

    using Options = AreaScanOptions;

    template <typename Result>
    using Compute = std::function<Result(const ScanWindow &)>;
    template <typename Result>
    using Deliver = std::function<void(const ScanWindow &, Result &&)>;

    explicit AreaScanRunner(QObject *parent = nullptr);
    // A run still going ends without finished; waits for the workers.
    ~AreaScanRunner() override;

    // Starts a run over the windows of `grid` (its walk from the first
    // window; the current window is ignored) and returns its number. A run
    // still going is stopped first (its finished comes before this returns).
    // deliver runs on the runner's thread and may call stop() or start().
    template <typename Result>
    quint64 start(const AnalyzeCond &grid, Compute<Result> compute, Deliver<Result> deliver, Options options = {});

    // Gives a run number to a run that will not begin; its finished (Refused)
    // comes at the next turn of the event loop, so the caller can first note
    // the number. A run going on is not touched.
    quint64 refuse();

    // Ends the run going on, if any: finished (Stopped) is emitted before this
    // returns; nothing of it is delivered afterwards.
    void stop();

    bool isRunning() const { return m_current != nullptr; }
    // The number of the run going on; 0 when none.
    quint64 currentRun() const;
    // Windows delivered and windows in all of the run going on.
    qint64 delivered() const;
    qint64 total() const;

    // Blocks until no worker computes anything, of any run.
    void waitForWorkers();

    // How many workers and windows per batch `options` give for `grid`.
    static int workersFor(const Options &options);
    static qint64 batchWindowsFor(const ScanGrid &grid, const Options &options, int workers);

signals:
    // After each slice of deliveries of the run going on.
    void progressed(quint64 run, qint64 delivered, qint64 total);
    void finished(quint64 run, AreaScanRunner::End how);

private:
    // The results of consecutive windows, of a type the job knows.
    struct Batch
    {
        virtual ~Batch() = default;
        qint64 index = 0; // of the batch in the run
        qint64 first = 0; // first window
        qint64 count = 0;
    };
    // What a run computes and delivers, with its result type erased.
    struct Job
    {
        virtual ~Job() = default;
        // On a worker: the windows [first, first + count); null when `stop`
        // was seen between two windows.
        virtual std::unique_ptr<Batch> compute(const ScanGrid &grid, qint64 first, qint64 count,
                                               const std::atomic<bool> &stop) const = 0;
        // On the runner's thread: the i-th window of the batch.
        virtual void deliver(Batch &batch, qint64 i, const ScanWindow &window) = 0;
    };
    struct Run;

    quint64 startJob(const AnalyzeCond &grid, std::shared_ptr<Job> job, const Options &options);
    void work(const std::shared_ptr<Run> &run);
    void drain(const std::shared_ptr<Run> &run);
    void scheduleDrain(const std::shared_ptr<Run> &run);

    QThreadPool m_pool;
    std::shared_ptr<Run> m_current;
    quint64 m_lastRun = 0;
};

template <typename Result>
quint64 AreaScanRunner::start(const AnalyzeCond &grid, Compute<Result> compute, Deliver<Result> deliver,
                              Options options)
{
    struct TypedBatch final : Batch
    {
        std::vector<Result> results;
    };
    struct TypedJob final : Job
    {
        TypedJob(Compute<Result> c, Deliver<Result> d)
            : computeFn(std::move(c))
            , deliverFn(std::move(d))
        {
        }
        std::unique_ptr<Batch> compute(const ScanGrid &g, qint64 first, qint64 count,
                                       const std::atomic<bool> &stop) const override
        {
            auto batch = std::make_unique<TypedBatch>();
            batch->results.reserve(size_t(count));
            for (qint64 i = 0; i < count; ++i) {
                if (stop.load(std::memory_order_relaxed))
                    return nullptr;
                batch->results.push_back(computeFn(g.window(first + i)));
            }
            return batch;
        }
        void deliver(Batch &batch, qint64 i, const ScanWindow &window) override
        {
            deliverFn(window, std::move(static_cast<TypedBatch &>(batch).results[size_t(i)]));
        }
        const Compute<Result> computeFn;
        const Deliver<Result> deliverFn;
    };
    return startJob(grid, std::make_shared<TypedJob>(std::move(compute), std::move(deliver)), options);
}
