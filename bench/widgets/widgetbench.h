#pragma once

#include "render/colortables.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <functional>

// main() of a benchmark that paints widgets: an offscreen application (unless
// a platform is chosen), the colour tables, the benchmarks; `beforeExit` drops
// what must go while the application still exists.
inline int runWidgetBenchmarks(int argc, char** argv, const std::function<void()>& beforeExit = {})
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    initColorTables();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (beforeExit)
        beforeExit();
    return 0;
}
