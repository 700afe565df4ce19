#pragma once
// The main of a benchmark that opens windows: they need an application object, made before the
// benchmarks and gone before Qt's own statics at exit.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QApplication>

namespace bench {

inline int runWindowBenchmarks(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace bench
