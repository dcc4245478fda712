// The image file dialog shown on a folder of 200 slow links and 5 files: how
// long the window's thread is held while the dialog lists the folder.
//
// Each slow link names the first of a chain of 40 links kept in another
// folder; each link of the chain names the next through a target of 4,080
// bytes of ".d/../", so one look at where a listed link leads costs the
// system thousands of steps through names, and fails at the end. The
// dialog's model looks at every entry once on its own thread; what is timed
// is what the window's thread does with the entries.
//
// The dialog is made and left hidden for a while first, as the program makes
// its dialogs at start-up and shows them later. The iteration time is the
// longest the window's thread went without coming back to its event loop (a
// timer of 1 ms notes every return), from the show until the folder was
// listed and a further 500 ms had passed.
// Counters:
//   listed     entries the dialog lists (the 5 files; the links lead nowhere)
//   total_ms   from the show until the folder was listed

#include "widgetbench.h"
#include "slowlinks.h"
#include "core/globals.h"
#include "widgets/filedialog.h"

#include <QElapsedTimer>
#include <QFileSystemModel>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

namespace {

constexpr int slowLinks = 200;
constexpr int honestFiles = 5;

// The listed folder, made once a run.
QString listedFolder()
{
    static std::unique_ptr<QTemporaryDir> dir;
    if (dir)
        return dir->filePath(QStringLiteral("listed"));
    dir = std::make_unique<QTemporaryDir>();
    const QString listed = dir->filePath(QStringLiteral("listed"));
    QDir().mkpath(listed);
    const QString chain = dir->filePath(QStringLiteral("chain"));
    if (!makeSlowChain(chain, 40))
        return {};
    const QByteArray first = QFile::encodeName(chain) + "/c0";
    const QByteArray base = QFile::encodeName(listed) + "/l_";
    for (int i = 0; i < slowLinks; ++i)
        ::symlink(first.constData(), (base + QByteArray::number(i) + ".tif").constData());
    for (int i = 0; i < honestFiles; ++i) {
        QFile f(QStringLiteral("%1/f_%2.tif").arg(listed).arg(i));
        f.open(QIODevice::WriteOnly);
    }
    return QDir(listed).canonicalPath();
}

void BM_DialogOnSlowLinks(benchmark::State &state)
{
    const QString folder = listedFolder();
    if (folder.isEmpty()) {
        state.SkipWithError("could not make the folder");
        return;
    }
    dataRoot = folder;
    int listed = 0;
    qint64 totalMs = 0;
    for (auto _ : state) {
        SelectImgDialog d(false, QString(), nullptr);
        auto *model = d.findChild<QFileSystemModel *>();
        QElapsedTimer hidden;
        hidden.start();
        while (hidden.elapsed() < 1500)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        bool loaded = false;
        QObject::connect(model, &QFileSystemModel::directoryLoaded, model,
                         [&](const QString &path) { loaded = loaded || path == folder; });
        QElapsedTimer sinceShow;
        QElapsedTimer sinceTick;
        qint64 longest = 0;
        QTimer tick;
        tick.setInterval(1);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            longest = std::max(longest, sinceTick.nsecsElapsed());
            sinceTick.restart();
        });
        sinceShow.start();
        sinceTick.start();
        tick.start();
        d.show();
        const auto listedNow = [&] { return model->rowCount(model->index(folder)); };
        while ((!loaded || listedNow() < honestFiles) && sinceShow.elapsed() < 120000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        totalMs = sinceShow.elapsed();
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 500)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        longest = std::max(longest, sinceTick.nsecsElapsed());
        listed = listedNow();
        d.hide();
        state.SetIterationTime(double(longest) / 1e9);
    }
    state.counters["listed"] = listed;
    state.counters["total_ms"] = double(totalMs);
}
BENCHMARK(BM_DialogOnSlowLinks)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    return runWidgetBenchmarks(argc, argv);
}
