// A batch file taken into the batch window, as its Load and "-b" take it:
// judged, read and put into the editor, with the events that follow.
//
// BM_BatchFileLoad/kind:K loads a file of
//   0  16.7 million comment lines "# a" (64 MiB)
//   1  100,000 comment lines "# a", the most lines a file may hold
//   2  100,000 lines of 166 bytes, "# " and letters (16 MiB), the most
//      bytes in the most lines
//   3  16,384 lines of 1,023 bytes (16 MiB), the most bytes in long lines
//   4  one line of 1 MiB less its line end, "# " and letters: the longest
//      line a file may hold, with nowhere to wrap it
//   5  the same line, a space every 21 bytes
// Counters:
//   taken    1 when the editor took the file
//   rss_MB   the growth of the process's resident memory, in MB
//   file_MB  the file's size

#include "../widgets/widgetbench.h"
#include "core/procstatus.h"
#include "panels/batchctrl.h"

#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

QString writeBatchFile(const QTemporaryDir &dir, int kind)
{
    const QString name = dir.filePath(QStringLiteral("b.bat"));
    QFile f(name);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    const qint64 lines = kind == 0 ? 16'777'216 : kind == 3 ? 16'384 : kind >= 4 ? 1 : 100'000;
    const qsizetype length = kind <= 1 ? 3 : kind == 2 ? 166 : kind == 3 ? 1022 : (1 << 20) - 1;
    QByteArray line = "# " + QByteArray(length - 2, 'a') + '\n';
    if (kind == 5) {
        for (qsizetype i = 22; i < length; i += 21)
            line[i] = ' ';
    }
    QByteArray chunk;
    for (qint64 i = 0; i < lines; ++i) {
        chunk += line;
        if (chunk.size() > (1 << 20)) {
            f.write(chunk);
            chunk.clear();
        }
    }
    f.write(chunk);
    return name;
}

void BM_BatchFileLoad(benchmark::State &state)
{
    const QTemporaryDir dir;
    const QString name = writeBatchFile(dir, int(state.range(0)));
    if (name.isEmpty()) {
        state.SkipWithError("cannot write the file");
        return;
    }
    for (auto _ : state) {
        auto *window = new BatchCtrl;
        window->show();
        QCoreApplication::processEvents();
        const qint64 before = statusKb("VmRSS");
        window->load(name);
        QCoreApplication::processEvents();
        const qint64 after = statusKb("VmRSS");
        const auto *editor = window->findChild<QPlainTextEdit *>(QStringLiteral("BatchCmds"));
        state.counters["taken"] = editor && !editor->document()->isEmpty() ? 1 : 0;
        state.counters["rss_MB"] = double(after - before) / 1024;
        state.counters["file_MB"] = double(QFile(name).size()) / (1 << 20);
        state.PauseTiming();
        delete window;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BatchFileLoad)
    ->ArgNames({"kind"})
    ->DenseRange(0, 5)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return runWidgetBenchmarks(argc, argv);
}
