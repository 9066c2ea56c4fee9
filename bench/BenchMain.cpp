// olvbench: runs every benchmark beside its baseline and prints one table: benchmark, our time,
// baseline time, ratio, target.
//
//   olvbench                 the full set, each pair run five times; the table takes the best
//                            run of each side, the figure least disturbed by a busy machine
//   olvbench --quick         every benchmark once with small sizes (CI keeps them working)
//   olvbench --json FILE     also writes the raw figures of Google Benchmark as JSON
// Other arguments go to Google Benchmark (--benchmark_filter=..., --benchmark_repetitions=N).
#include "BenchTable.h"
#include "BenchWorld.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace bench {
namespace {

// One row of the printed table. A time of -1 means that side has not been measured yet; ReportRuns
// then accepts the first time it sees, and printTable shows the row as not run.
struct Pair {
    std::string name;
    double target;
    std::string unit = "ns";
    double ours = -1;
    double baseline = -1;
};

// The vector is built on first use. Adding a row can move the others, so a pointer from findPair
// holds only until the next addPair or addFigure, and a figure may be added while benchmarks are
// running.
std::vector<Pair>& pairs() {
    static std::vector<Pair> all;
    return all;
}

// Returns the first row with this name, or nullptr. "memory/measure" takes the nullptr path: its
// part before the slash, "memory", has no row.
Pair* findPair(const std::string& name) {
    for (auto& p : pairs())
        if (p.name == name)
            return &p;
    return nullptr;
}

class TableReporter : public benchmark::ConsoleReporter {
public:
    // Keeps the fastest time of each side in its row, then hands the same runs to the console
    // reporter so the usual output still appears. A failed run is reported on stderr and
    // contributes no time.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs) {
            if (run.error_occurred) {
                std::fprintf(stderr, "%s failed: %s\n", run.benchmark_name().c_str(), run.error_message.c_str());
                failed = true;
                continue;
            }
            if (run.run_type != Run::RT_Iteration)
                continue; // the mean, median and spread of repetitions
            // The function name excludes the argument, so "annotations n=1000/ours" splits at its
            // last slash into the row name and the side.
            std::string full = run.run_name.function_name;
            const auto slash = full.rfind('/');
            if (slash == std::string::npos)
                continue;
            if (Pair* p = findPair(full.substr(0, slash))) {
                // This is time per iteration in the benchmark's own unit, which addPair sets to
                // nanoseconds to match the default unit of Pair.
                const double ns = run.GetAdjustedRealTime();
                // The reference picks the field to update, so one minimum serves both sides:
                // repetitions of 120, 110 and 130 leave 110.
                double& best = full.substr(slash + 1) == "ours" ? p->ours : p->baseline;
                if (best < 0 || ns < best)
                    best = ns;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    bool failed = false;
};

void printTable() {
    std::printf("\n%-30s %14s %14s %8s %8s  %s\n", "benchmark", "ours", "baseline", "ratio", "target", "");
    for (const auto& p : pairs()) {
        // Besides unmeasured sides, this catches a zero baseline before the division below, and a
        // memory figure of -1 from a probe that gave no answer.
        if (p.ours < 0 || p.baseline <= 0) {
            std::printf("%-30s %14s %14s %8s %8.2f  not run\n", p.name.c_str(), "-", "-", "-", p.target);
            continue;
        }
        // A ratio equal to the target counts as reached. With ours 12 and baseline 10 the ratio is
        // 1.2, which misses a target of 1.1.
        const double ratio = p.ours / p.baseline;
        std::printf("%-30s %11.1f %-2s %11.1f %-2s %8.2f %8.2f  %s\n", p.name.c_str(), p.ours, p.unit.c_str(),
                    p.baseline, p.unit.c_str(), ratio, p.target, ratio <= p.target ? "reached" : "MISSED");
    }
}

} // namespace

void addPair(const std::string& name, BenchFunction ours, BenchFunction baseline, double target, long arg) {
    // The row exists from registration on, so the table follows registration order and a benchmark
    // left out by a filter still gets a line.
    pairs().push_back({name, target});
    auto* a = benchmark::RegisterBenchmark((name + "/ours").c_str(), ours);
    auto* b = benchmark::RegisterBenchmark((name + "/baseline").c_str(), baseline);
    for (auto* bm : {a, b}) {
        bm->Unit(benchmark::kNanosecond);
        // Arguments of 10000 and more run once and smaller ones ten times, so 1000 gives ten
        // iterations. Without an argument the library chooses the count.
        if (arg >= 0)
            bm->Arg(arg)->Iterations(arg >= 10000 ? 1 : 10);
    }
}

void addFigure(const std::string& name, double ours, double baseline, double target, const std::string& unit) {
    pairs().push_back({name, target, unit, ours, baseline});
}

} // namespace bench

int main(int argc, char** argv) {
    // The probe is handled before any benchmark is registered, because measureMemory needs a
    // process that has done nothing but open the model.
    if (argc == 3 && std::strcmp(argv[1], "--memory-probe") == 0) {
        const int rc = bench::memoryProbe(argv[2]);
        bench::BenchWorld::release();
        return rc;
    }
    bool quick = false;
    bool repetitionsGiven = false;
    std::vector<std::string> args{argv[0]};
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--benchmark_repetitions", 23) == 0)
            repetitionsGiven = true;
        if (std::strcmp(argv[i], "--quick") == 0) {
            quick = true;
            args.push_back("--benchmark_min_time=0.01");
        } else if (std::strcmp(argv[i], "--json") == 0 && i + 1 < argc) {
            // The increment consumes the file name as well. A --json with nothing after it fails
            // the test above and is passed on unchanged.
            args.push_back(std::string("--benchmark_out=") + argv[++i]);
            args.push_back("--benchmark_out_format=json");
        } else {
            args.push_back(argv[i]);
        }
    }
    if (!quick && !repetitionsGiven)
        args.push_back("--benchmark_repetitions=5");
    // The pointers are taken only once args is complete, since a later push_back could move the
    // strings and leave them dangling.
    std::vector<char*> cargs;
    for (auto& a : args)
        cargs.push_back(a.data());
    int cargc = static_cast<int>(cargs.size());

    bench::registerCallBenchmarks(quick);
    bench::registerStoreBenchmarks(quick);
    benchmark::Initialize(&cargc, cargs.data());
    bench::TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The table needs only the figures already copied into the pairs, so the kernel can be shut
    // down before it is printed.
    bench::BenchWorld::release();
    bench::printTable();
    benchmark::Shutdown();
    // Only a benchmark that reported an error changes the exit code; a missed target still returns
    // 0.
    return reporter.failed ? 1 : 0;
}
