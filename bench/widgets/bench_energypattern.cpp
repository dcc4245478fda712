// The energies of a series read from its file names, as the window reads them
// for each image that arrives: the energy of the file, then whether its name
// gave one. 3,000 paths whose names are 255 bytes, with a pattern offered in
// the window, with one that would try every split of a name and with one
// that spends some thousand steps at every place of a name.

#include "widgetbench.h"
#include "image/energyrule.h"
#include "widgets/eofsetup.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int nameCount = 3000;
constexpr int nameBytes = 255;

// "/data/scan/x…_08979_1234.tif", one letter run and digits: every byte
// before ".tif" is a word character.
QStringList paths()
{
    QStringList list;
    for (int i = 0; i < nameCount; ++i) {
        const QString tail =
            QStringLiteral("_%1_%2.tif").arg(8000 + i, 5, 10, QLatin1Char('0')).arg(i, 4, 10, QLatin1Char('0'));
        list << QStringLiteral("/data/scan/") + QString(nameBytes - tail.size(), u'x') + tail;
    }
    return list;
}

// state.range(0): 0 the window's first pattern, 1 nested repeats, 2 a little
// at every place.
void BM_EnergiesOfNames(benchmark::State &state)
{
    const QStringList patterns = {presetEnergyPatterns().first(), QStringLiteral("(\\w+\\s?)*$"),
                                  QStringLiteral("(x?){10}x{10}\\d")};
    const QString pattern = patterns.at(state.range(0));
    const QStringList names = paths();
    EOFSetup eof;
    eof.setPattern(pattern);
    int withEnergy = 0;
    for (auto _ : state) {
        withEnergy = 0;
        for (int i = 0; i < names.size(); ++i) {
            benchmark::DoNotOptimize(eof.energyOfFile(names.at(i), i, nameCount));
            withEnergy += eof.rule().placeIsEnergy(names.at(i)) ? 0 : 1;
        }
    }
    state.counters["names"] = nameCount;
    state.counters["with_energy"] = withEnergy;
    state.counters["s_per_name"] = benchmark::Counter(
        double(nameCount), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK(BM_EnergiesOfNames)->ArgName("pattern")->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    return runWidgetBenchmarks(argc, argv);
}
