// Benchmarks of the model file: saving and opening a model of many tables beside plain SQLite
// doing the same rows, and the resident memory an opened model takes.
#include "BenchTable.h"
#include "BenchWorld.h"
#include "PlainStore.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <malloc.h>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <variant>

namespace bench {
namespace {

constexpr int columnLength = 16;
long tableCount = 100000;

// A folder of this run's own for the model files, removed with them when the program ends.
class ScratchFolder {
public:
    ScratchFolder() {
        char pattern[] = "/tmp/olvbench-XXXXXX";
        if (!mkdtemp(pattern))
            throw std::runtime_error("benchmark set-up: cannot make a scratch folder");
        path_ = pattern;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

std::string scratchFile(const std::string& name) {
    static const ScratchFolder folder;
    return folder.file(name);
}

ArrayPtr1<double> column(long table, int which) {
    ArrayPtr1<double> values(columnLength);
    for (int i = 0; i < columnLength; ++i)
        values[static_cast<std::size_t>(i)] = static_cast<double>(table) + which * 0.5 + i * 0.125;
    return values;
}

// A file model holding `tableCount` tables, not yet saved.
OLVSmartPointer<IEOMModelInterface> buildModel(const std::string& path) {
    auto& world = BenchWorld::get();
    std::filesystem::remove(path);
    auto model = ModelStore::forKernel(world.kernel).createModel(path);
    for (long t = 0; t < tableCount; ++t) {
        auto table = world.newTable(model, "table " + std::to_string(t));
        table->setColumn1Units(FloatValue{1, 0.001});
        table->setColumn2Units(FloatValue{2, 1e6});
        table->setColumn1Values(column(t, 1));
        table->setColumn2Values(column(t, 2));
    }
    return model;
}

// Every value of every table, read from the opened model's stored objects, as the baseline
// reads them from its rows.
double readEveryValue(const OLVSmartPointer<IEOMModelInterface>& model) {
    using PersistenceFW::CAEData::AttributeValue;
    static const UnicodeString units[] = {UnicodeString(u"Column1Units"), UnicodeString(u"Column2Units")};
    static const UnicodeString columns[] = {UnicodeString(u"Column1Values"), UnicodeString(u"Column2Values")};
    double sum = 0;
    for (const auto& stored : model->getAllObjects()) {
        for (const auto& name : units) {
            const AttributeValue value = stored->getAttributeValue(name);
            if (const auto* u = std::get_if<FloatValue>(&value))
                sum += u->realPart;
        }
        for (const auto& name : columns) {
            const AttributeValue value = stored->getAttributeValue(name);
            if (const auto* c = std::get_if<ArrayPtr1<double>>(&value))
                for (double v : *c)
                    sum += v;
        }
    }
    return sum;
}

void saveOurs(benchmark::State& state) {
    const std::string path = scratchFile("ours.olvm");
    for (auto _ : state) {
        state.PauseTiming();
        auto model = buildModel(path);
        state.ResumeTiming();
        model->save();
        state.PauseTiming();
        ModelStore::forKernel(BenchWorld::get().kernel).closeModel(model);
        state.ResumeTiming();
    }
}

void saveBaseline(benchmark::State& state) {
    const std::string path = scratchFile("plain.db");
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove(path);
        PlainStore store(path, tableCount, columnLength);
        state.ResumeTiming();
        store.write();
    }
}

void openOurs(benchmark::State& state) {
    const std::string path = scratchFile("ours.olvm");
    {
        auto model = buildModel(path);
        model->save();
        ModelStore::forKernel(BenchWorld::get().kernel).closeModel(model);
    }
    for (auto _ : state) {
        auto model = ModelStore::forKernel(BenchWorld::get().kernel).openModel(path);
        benchmark::DoNotOptimize(readEveryValue(model));
        state.PauseTiming();
        ModelStore::forKernel(BenchWorld::get().kernel).closeModel(model);
        state.ResumeTiming();
    }
}

void openBaseline(benchmark::State& state) {
    const std::string path = scratchFile("plain.db");
    std::filesystem::remove(path);
    PlainStore(path, tableCount, columnLength).write();
    for (auto _ : state)
        benchmark::DoNotOptimize(PlainStore::readAll(path));
}

// Resident memory that opening the saved model adds, against the raw size of its values. The
// opening runs in a fresh process (this program again, with --memory-probe) that has only
// started the kernel and its components, so no heap freed by the building and saving here is
// reused and hides the growth.
void measureMemory() {
    auto& world = BenchWorld::get();
    const std::string path = scratchFile("memory.olvm");
    {
        auto model = buildModel(path);
        model->save();
        ModelStore::forKernel(world.kernel).closeModel(model);
    }
    long growth = -1, objects = 0;
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    if (FILE* probe = popen(("'" + self + "' --memory-probe '" + path + "'").c_str(), "r")) {
        if (std::fscanf(probe, "%ld %ld", &growth, &objects) != 2)
            growth = -1;
        pclose(probe);
    }
    // Per table: two FloatValue units (4 + 8 bytes each) and two columns of doubles.
    const double rawPerTable = 2 * (4 + 8) + 2 * columnLength * 8.0;
    const double raw = rawPerTable * static_cast<double>(tableCount);
    const double allowance = 2 * raw + 300 * static_cast<double>(objects);
    addFigure("memory (open) / allowance", static_cast<double>(growth), allowance, 1.0, "B");
}

} // namespace

int memoryProbe(const std::string& path) {
    auto& world = BenchWorld::get();
    const long before = residentBytes();
    auto model = ModelStore::forKernel(world.kernel).openModel(path);
    // What the open model keeps, not the heap the reading used and freed again.
    malloc_trim(0);
    const long after = residentBytes();
    std::printf("%ld %zu\n", after - before, model->getAllObjects().size());
    ModelStore::forKernel(world.kernel).closeModel(model);
    return 0;
}

void registerStoreBenchmarks(bool quick) {
    if (quick)
        tableCount = 1000;
    addPair("save " + std::to_string(tableCount) + " tables", saveOurs, saveBaseline, 1.5);
    addPair("open " + std::to_string(tableCount) + " tables", openOurs, openBaseline, 1.5);
    static bool measured = false;
    benchmark::RegisterBenchmark("memory/measure", [](benchmark::State& s) {
        for (auto _ : s) {
            if (!measured) {
                measured = true;
                measureMemory();
            }
        }
    })->Iterations(1);
}

} // namespace bench
