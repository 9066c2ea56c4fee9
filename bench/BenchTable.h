// The pairs of benchmarks (ours and its baseline) and the table printed after a run.
#pragma once

#include <benchmark/benchmark.h>

#include <string>

namespace bench {

using BenchFunction = void (*)(benchmark::State&);

// Registers "<name>/ours" and then "<name>/baseline", so that they run one after the other.
// `target` is the largest acceptable ratio ours / baseline. With `arg` >= 0 both get it as
// range(0).
void addPair(const std::string& name, BenchFunction ours, BenchFunction baseline, double target, long arg = -1);

// A measured figure that is not a time (memory): printed in the same table.
void addFigure(const std::string& name, double ours, double baseline, double target, const std::string& unit);

void registerCallBenchmarks(bool quick);
void registerStoreBenchmarks(bool quick);
// Opens the model file in this fresh process and prints the resident-memory growth and the
// number of objects.
int memoryProbe(const std::string& path);

} // namespace bench
