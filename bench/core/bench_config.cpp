// Start-up's reading of the configuration (into cfg and the network store),
// as a hostile or careless configuration makes it work: INCLUDE lines that
// fan out, INCLUDEs of a huge file that is no text, INCLUDEs of a link that
// takes long to look up, and many keys.

#include "core/paramstore.h"
#include "core/startup.h"
#include "support/readcount.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

#include <benchmark/benchmark.h>

namespace {

void dropMessage(QtMsgType, const QMessageLogContext &, const QString &) {}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Reads `name` as start-up does, the debug lines dropped. Counters: the "K"
// lines cfg got, its distinct keys, and the bytes read in MiB.
void readAsStartup(benchmark::State &state, const QString &name)
{
    const QtMessageHandler previous = qInstallMessageHandler(dropMessage);
    qint64 bytes = 0;
    qsizetype kLines = 0;
    qsizetype keys = 0;
    for (auto _ : state) {
        const qint64 before = bytesReadSoFar();
        Cfg c, net;
        readStartupConfig(c, net, name);
        bytes += bytesReadSoFar() - before;
        kLines = c.allArgs(QStringLiteral("K")).size();
        keys = c.keys().size();
    }
    qInstallMessageHandler(previous);
    state.counters["K_lines"] = double(kLines);
    state.counters["keys"] = double(keys);
    state.counters["MiB_read"] = double(bytes) / double(state.iterations()) / double(1 << 20);
}

// `depth` small files, each with a key line and two INCLUDEs of the next one.
void BM_ConfigIncludeFanOut(benchmark::State &state)
{
    const QTemporaryDir dir;
    const int depth = int(state.range(0));
    for (int i = 0; i < depth; ++i) {
        QByteArray text = "K " + QByteArray::number(i) + "\n";
        if (i + 1 < depth) {
            const QByteArray next = QFile::encodeName(dir.filePath(QStringLiteral("f%1.cfg").arg(i + 1)));
            text += "INCLUDE " + next + "\nINCLUDE " + next + "\n";
        }
        if (!writeFile(dir.filePath(QStringLiteral("f%1.cfg").arg(i)), text)) {
            state.SkipWithError("cannot write the files");
            return;
        }
    }
    readAsStartup(state, dir.filePath(QStringLiteral("f0.cfg")));
}
BENCHMARK(BM_ConfigIncludeFanOut)->ArgName("depth")->Arg(16)->Arg(20)->Iterations(1)->Unit(benchmark::kMillisecond);

// 200 INCLUDEs of a sparse file of 20 GB that holds nothing but NUL bytes.
void BM_ConfigIncludeNulFile(benchmark::State &state)
{
    const QTemporaryDir dir;
    const QString nul = dir.filePath(QStringLiteral("nul.cfg"));
    if (!writeSparseFile(nul, QByteArray(), qint64(20) << 30)) {
        state.SkipWithError("cannot write a sparse file of 20 GB");
        return;
    }
    const QByteArray line = "INCLUDE " + QFile::encodeName(nul) + "\n";
    if (!writeFile(dir.filePath(QStringLiteral("main.cfg")), "K 1\n" + line.repeated(200))) {
        state.SkipWithError("cannot write the file");
        return;
    }
    readAsStartup(state, dir.filePath(QStringLiteral("main.cfg")));
}
BENCHMARK(BM_ConfigIncludeNulFile)->Iterations(1)->Unit(benchmark::kMillisecond);

// A link "l0" in `dir` whose target costs the system milliseconds to resolve:
// the first of 40 chained links (as many as it follows), each a target of
// 4,080 bytes of ".d/../" before the next link's name; the last leads to
// "inc.cfg", a key line. One look walks some 54,000 names.
bool makeSlowLink(const QTemporaryDir &dir)
{
    const int links = 40;
    const QByteArray steps = QByteArray(".d/../").repeated(680);
    bool made = QDir(dir.path()).mkdir(QStringLiteral(".d")) && writeFile(dir.filePath(QStringLiteral("inc.cfg")), "K 1\n");
    for (int i = 0; made && i < links; ++i) {
        const QByteArray next = i + 1 < links ? "l" + QByteArray::number(i + 1) : QByteArray("inc.cfg");
        const QByteArray link = QFile::encodeName(dir.filePath(QStringLiteral("l%1").arg(i)));
        made = ::symlink((steps + next).constData(), link.constData()) == 0;
    }
    return made;
}

// `includes` INCLUDEs of that link, by one name or (`distinct`) each by
// another ("./l0", "././l0", ...), so that every name must be looked up.
void includeSlowLink(benchmark::State &state, bool distinct)
{
    const QTemporaryDir dir;
    QByteArray text;
    for (qint64 i = 0; i < state.range(0); ++i)
        text += "INCLUDE " + QFile::encodeName(dir.path()) + "/" + QByteArray("./").repeated(distinct ? i : 0) + "l0\n";
    if (!makeSlowLink(dir) || !writeFile(dir.filePath(QStringLiteral("main.cfg")), text)) {
        state.SkipWithError("cannot write the files");
        return;
    }
    readAsStartup(state, dir.filePath(QStringLiteral("main.cfg")));
}

void BM_ConfigIncludeSlowLink(benchmark::State &state)
{
    includeSlowLink(state, false);
}
BENCHMARK(BM_ConfigIncludeSlowLink)->ArgName("includes")->Arg(2000)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ConfigIncludeSlowLinkNames(benchmark::State &state)
{
    includeSlowLink(state, true);
}
BENCHMARK(BM_ConfigIncludeSlowLinkNames)->ArgName("includes")->Arg(2000)->Iterations(1)->Unit(benchmark::kMillisecond);

// One file of distinct keys.
void BM_ConfigManyKeys(benchmark::State &state)
{
    const QTemporaryDir dir;
    QByteArray text;
    for (qint64 i = 0; i < state.range(0); ++i)
        text += "Key" + QByteArray::number(i) + " " + QByteArray::number(i) + "\n";
    const QString name = dir.filePath(QStringLiteral("keys.cfg"));
    if (!writeFile(name, text)) {
        state.SkipWithError("cannot write the file");
        return;
    }
    readAsStartup(state, name);
}
BENCHMARK(BM_ConfigManyKeys)->ArgName("keys")->Arg(10000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
