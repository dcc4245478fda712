#pragma once

// A benchmark main for code that needs a Qt event loop (queued calls, worker
// results handed back to the main thread).

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#define VK_BENCHMARK_MAIN_WITH_EVENT_LOOP()                                                                           \
    int main(int argc, char **argv)                                                                                    \
    {                                                                                                                  \
        QCoreApplication app(argc, argv);                                                                              \
        benchmark::Initialize(&argc, argv);                                                                            \
        benchmark::RunSpecifiedBenchmarks();                                                                           \
        benchmark::Shutdown();                                                                                         \
        return 0;                                                                                                      \
    }
