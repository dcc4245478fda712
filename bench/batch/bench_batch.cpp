// The batch language's own costs: looking a command word up (every script line,
// every remote line, every executed command does) and stepping the interpreter
// through a loop whose body substitutes a counter and variables, without the
// thread hops that the dispatcher adds between steps.

#include "batch/batchinterpreter.h"
#include "batch/cmdtables.h"

#include <benchmark/benchmark.h>

namespace {

void BM_ExCmdIdLastWord(benchmark::State &state)
{
    initCmdTables();
    const CmdLine cmd(QStringLiteral("QUIT"));
    for (auto _ : state)
        benchmark::DoNotOptimize(exCmdId(cmd));
}
BENCHMARK(BM_ExCmdIdLastWord);

void BM_ParseLine(benchmark::State &state)
{
    const QString line = QStringLiteral(R"(load_I1_files NEW "C:/Data/scan 001/a_0001.tif" b_0002.tif # first)");
    for (auto _ : state) {
        CmdLine cmd(line);
        benchmark::DoNotOptimize(cmd.args.size());
    }
}
BENCHMARK(BM_ParseLine);

// One round: the ":next" line and one ex command with two substituted arguments.
void BM_LoopRounds(benchmark::State &state)
{
    initCmdTables();
    QStringList lines;
    for (int i = 0; i < 10; ++i)
        lines << QStringLiteral(":let v%1 value%1").arg(i);
    lines << QStringLiteral(":for i $i$ 0001 1000") << QStringLiteral("save_image $v3$/img$i$.png $DataRoot$/x$v9$")
          << QStringLiteral(":next i") << QStringLiteral(":end");
    qint64 rounds = 0;
    for (auto _ : state) {
        BatchInterpreter interpreter(QStringLiteral("C:/Data"));
        interpreter.start(lines);
        while (interpreter.step().kind != BatchStep::End) {
        }
        rounds += 1000;
    }
    state.SetItemsProcessed(rounds);
}
BENCHMARK(BM_LoopRounds)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
