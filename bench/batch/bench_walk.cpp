// A pattern walk over folders whose entries cost far more to look at than to
// list, stepped as the loader steps it (one step a turn of its thread).
//
// BM_PatternWalk/kind:K walks "*" over a folder of
//   0  2,000 symbolic links that each name the first of a chain of 40 links
//      kept in another folder; each link of the chain names the next through
//      a target of 4,080 bytes of ".d/../", so that one look at where a
//      walked link leads costs the system thousands of steps through names
//   1  300,000 symbolic links that each name themselves
//   2  300,000 empty files of 255-byte names, "x_<242 a>_<number>.tif", walked
//      with "*.tif x_*_*.tif" (an honest walk: every name is taken)
//   3  the same with names of 120 "é" and an "a"
//   4  the folder of kind 2 walked with "*"
// Counters:
//   walk_s     from the first step to the last
//   step_ms    the longest step (what a Stop, a Clear or a new load waits for)
//   steps      steps taken
//   refused    1 when the walk ended at a bound (its count or its time), 0
//              when it ran to its end
//   found      names the walk kept (none for kinds 0 and 1)

#include "batch/patternfiles.h"
#include "slowlinks.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

#include <unistd.h>

namespace {

// The walked folder of a kind, made once a run.
QString walkedFolder(int kind)
{
    static std::map<int, std::unique_ptr<QTemporaryDir>> folders;
    if (kind == 4)
        return walkedFolder(2);
    std::unique_ptr<QTemporaryDir> &dir = folders[kind];
    if (dir)
        return dir->filePath(QStringLiteral("walked"));
    dir = std::make_unique<QTemporaryDir>();
    const QString walked = dir->filePath(QStringLiteral("walked"));
    QDir().mkpath(walked);
    const QByteArray base = QFile::encodeName(walked) + "/l_";
    if (kind == 0) {
        const QString chain = dir->filePath(QStringLiteral("chain"));
        if (!makeSlowChain(chain, 40))
            return {};
        const QByteArray first = QFile::encodeName(chain) + "/c0";
        for (int i = 0; i < 2000; ++i)
            ::symlink(first.constData(), (base + QByteArray::number(i) + ".tif").constData());
    } else if (kind == 1) {
        for (int i = 0; i < 300000; ++i) {
            const QByteArray link = base + QByteArray::number(i) + ".tif";
            ::symlink(link.constData(), link.constData());
        }
    } else {
        const QString letters = kind == 2 ? QString(242, u'a') : QString(120, QChar(0xE9)) + u'a';
        for (int i = 0; i < 300000; ++i) {
            QFile f(QStringLiteral("%1/x_%2_%3.tif").arg(walked, letters).arg(i, 6, 10, QChar(u'0')));
            f.open(QIODevice::WriteOnly);
        }
    }
    return walked;
}

void BM_PatternWalk(benchmark::State &state)
{
    const QString folder = walkedFolder(int(state.range(0)));
    if (folder.isEmpty()) {
        state.SkipWithError("the folder could not be made");
        return;
    }
    for (auto _ : state) {
        const int kind = int(state.range(0));
        const QStringList filters = kind == 2 || kind == 3
            ? QStringList{QStringLiteral("*.tif"), QStringLiteral("x_*_*.tif")}
            : QStringList{QStringLiteral("*")};
        PatternWalk walk(folder, filters);
        QElapsedTimer whole, one;
        qint64 longest = 0, steps = 0;
        whole.start();
        for (bool done = false; !done; ++steps) {
            one.start();
            done = walk.step();
            longest = std::max(longest, one.nsecsElapsed());
        }
        state.counters["walk_s"] = double(whole.nsecsElapsed()) / 1e9;
        state.counters["step_ms"] = double(longest) / 1e6;
        state.counters["steps"] = double(steps);
        state.counters["refused"] = walk.tooMuchWork() || walk.tooMuchTime() ? 1 : 0;
        state.counters["found"] = double(walk.files().size());
    }
}
BENCHMARK(BM_PatternWalk)
    ->ArgNames({"kind"})
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Arg(4)
    ->Iterations(1)
    ->Repetitions(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
