// Benchmarks of single calls: narrowing, forwarding through a tie, attribute access, creation,
// annotations and the type list, each beside a baseline that does the same work plainly.
#include "BenchWorld.h"
#include "BenchTable.h"
#include "RealRealTable.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <malloc.h>
#include <memory>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

namespace bench {
namespace {

// Gives narrowingBaseline the atomic increment and decrement that holding a counted reference
// costs.
std::atomic<int> baselineCount{0};

// The service is made before the loop, so an iteration covers the narrowing and the life of the
// typed pointer, including its release.
void narrowingOurs(benchmark::State& state) {
    OLVIService service(BenchWorld::get().table.get());
    for (auto _ : state) {
        OLVSmartPointer<IEOMRealRealTableInterface> typed;
        narrow(typed, service, true);
        benchmark::DoNotOptimize(typed.get());
    }
}

// Does the narrowing as a dynamic_cast with one count up and one down. DoNotOptimize sits between
// the two, where the pointer would be in use.
void narrowingBaseline(benchmark::State& state) {
    OLVIServiceInterface* service = BenchWorld::get().table.get();
    for (auto _ : state) {
        auto* typed = dynamic_cast<IEOMRealRealTableInterface*>(service);
        baselineCount.fetch_add(1, std::memory_order_relaxed);
        benchmark::DoNotOptimize(typed);
        baselineCount.fetch_sub(1, std::memory_order_acq_rel);
    }
}

// The smart pointer is taken by reference, so no copy of it enters the measurement.
void forwardOurs(benchmark::State& state) {
    auto& table = BenchWorld::get().table;
    for (auto _ : state)
        benchmark::DoNotOptimize(table->getColumn1Units());
}

// The same call on the table object behind the tie, without the tie.
void forwardBaseline(benchmark::State& state) {
    // The cast from void* is valid only because the table's implementation object is a
    // RealRealTable. It is looked up once, outside the loop, so only the direct call is timed.
    auto* table = static_cast<RealRealTable*>(implementationOf(BenchWorld::get().table.get()));
    for (auto _ : state)
        benchmark::DoNotOptimize(table->getColumn1Units());
}

// The reference stays good as long as the world keeps its table, so benchmarks may hold it for a
// whole run.
EOMDynamicObject& tableObject() {
    return *static_cast<RealRealTable*>(implementationOf(BenchWorld::get().table.get()));
}

using PlainValue = std::variant<std::int64_t, FloatValue, std::vector<double>>;
using PlainRecord = std::unordered_map<std::u16string, PlainValue>;

// Holds the same three attributes, under the same names, that prepareTable sets on the real
// object. Both arrays have 16 elements.
PlainRecord plainRecord() {
    PlainRecord record;
    record[u"Column1Units"] = FloatValue{7, 0.5};
    record[u"Count"] = std::int64_t{1};
    record[u"Column1Values"] = std::vector<double>(16, 1.25);
    return record;
}

// Each attribute benchmark on our side calls this first, so the attributes exist whatever filter
// is in force and whatever ran before.
void prepareTable() {
    auto& object = tableObject();
    object.setFloatValueAttribute(UnicodeString(u"Column1Units"), FloatValue{7, 0.5});
    object.setInt64Attribute(UnicodeString(u"Count"), 1);
    object.setReal64DynamicArrayAttribute(UnicodeString(u"Column1Values"), ArrayPtr1<double>(16));
}

void attributeGetFloatOurs(benchmark::State& state) {
    prepareTable();
    auto& object = tableObject();
    // Building the name outside the loop leaves only the lookup and the read to be timed; the
    // baseline does the same.
    const UnicodeString name(u"Column1Units");
    for (auto _ : state)
        benchmark::DoNotOptimize(object.getFloatValueAttribute(name));
}

void attributeGetFloatBaseline(benchmark::State& state) {
    // The loop dereferences the result of find without comparing it with end, which relies on
    // plainRecord containing this name.
    PlainRecord record = plainRecord();
    const std::u16string name(u"Column1Units");
    for (auto _ : state)
        benchmark::DoNotOptimize(std::get<FloatValue>(record.find(name)->second));
}

void attributeSetInt64Ours(benchmark::State& state) {
    prepareTable();
    auto& object = tableObject();
    const UnicodeString name(u"Count");
    std::int64_t value = 0;
    // Counting up makes each write store a value different from the last.
    for (auto _ : state)
        object.setInt64Attribute(name, ++value);
}

void attributeSetInt64Baseline(benchmark::State& state) {
    PlainRecord record = plainRecord();
    const std::u16string name(u"Count");
    std::int64_t value = 0;
    for (auto _ : state) {
        record[name] = ++value;
        benchmark::ClobberMemory();
    }
}

void attributeGetArrayOurs(benchmark::State& state) {
    prepareTable();
    auto& object = tableObject();
    const UnicodeString name(u"Column1Values");
    for (auto _ : state) {
        // The array handle lives inside the loop, so obtaining and releasing it are both part of
        // the time.
        ArrayPtr1<double> values = object.getReal64DynamicArrayAttribute(name);
        benchmark::DoNotOptimize(values.data());
    }
}

void attributeGetArrayBaseline(benchmark::State& state) {
    PlainRecord record = plainRecord();
    const std::u16string name(u"Column1Values");
    for (auto _ : state) {
        // Copies the vector, so an iteration pays for an allocation of 16 doubles (128 bytes), the
        // copy and the free.
        std::vector<double> values = std::get<std::vector<double>>(record.find(name)->second);
        benchmark::DoNotOptimize(values.data());
    }
}

// Each run fills a model of its own and closes it at the end, so its tables do not pile up in the
// shared one. That also lets the names start again at t1 in every run without clashing.
void createOurs(benchmark::State& state) {
    auto& world = BenchWorld::get();
    auto model = ModelStore::forKernel(world.kernel).createModel("");
    OLVIService root(model->getRootObject().get());
    std::int64_t n = 0;
    for (auto _ : state) {
        auto table = world.tables->create(UnicodeString::fromUTF8("t" + std::to_string(++n)), root);
        benchmark::DoNotOptimize(table.get());
    }
    ModelStore::forKernel(world.kernel).closeModel(model);
}

struct PlainTable {
    FloatValue units1, units2;
    std::vector<double> column1, column2;
    std::uint64_t flags = 0;
    std::u16string guid;
};

// The map keeps every record until the benchmark ends, as the model on the other side keeps its
// tables, so growth of the container is included in the time.
void createBaseline(benchmark::State& state) {
    std::unordered_map<std::u16string, std::unique_ptr<PlainTable>> tables;
    std::int64_t n = 0;
    for (auto _ : state) {
        std::string name = "t" + std::to_string(++n);
        auto record = std::make_unique<PlainTable>();
        // 38 characters is the length of a guid in braces, 36 plus 2, and is long enough that the
        // string needs its own allocation.
        record->guid = std::u16string(38, u'0');
        auto [it, inserted] = tables.emplace(std::u16string(name.begin(), name.end()), std::move(record));
        benchmark::DoNotOptimize(inserted);
    }
}

const UnicodeString annotationText(u"abcdefgh");

// The create pair leaves millions of freed small blocks behind; the first large allocation
// after it makes malloc sort them all, hundreds of milliseconds charged to whichever benchmark
// comes next. Both sides of the pair start from a settled heap instead.
void settleHeap() { malloc_trim(0); }

// Times n additions to a fresh profile and then one lookup. n must be at least 1, because the
// lookup asks for index n - 1.
void annotationsOurs(benchmark::State& state) {
    auto& world = BenchWorld::get();
    const auto n = static_cast<unsigned>(state.range(0));
    // Counted across the runs of every n, so that each run's profiles get names not yet taken.
    static std::int64_t round = 0;
    settleHeap();
    for (auto _ : state) {
        // Creating and naming the profile is kept off the clock; only the work on its annotations
        // counts.
        state.PauseTiming();
        auto profile = world.profiles->create(UnicodeString::fromUTF8("p" + std::to_string(++round)), world.root);
        state.ResumeTiming();
        for (unsigned i = 0; i < n; ++i)
            profile->addEdgeAnnotation(annotationText, i);
        benchmark::DoNotOptimize(profile->getEdgeAnnotation(n - 1));
    }
    // Gives the console a rate per annotation, while the time in the table remains that of all n.
    state.SetItemsProcessed(state.iterations() * n);
}

// Packs all texts into one string beside arrays of offsets, lengths and indexes. Since each add
// copies the string so far, the cost grows with the square of n: for n = 1000 the copies total 8 *
// (0 + ... + 999) = 3996000 characters.
void annotationsBaseline(benchmark::State& state) {
    const auto n = static_cast<unsigned>(state.range(0));
    const std::u16string text(u"abcdefgh");
    settleHeap();
    for (auto _ : state) {
        std::u16string packed;
        std::vector<std::int32_t> offsets, lengths;
        std::vector<std::uint32_t> indexes;
        for (unsigned i = 0; i < n; ++i) {
            std::u16string grown = packed; // the one copy of the current string per add
            grown += text;
            // The old length is where the new text starts: the third add, i = 2, records offset 16
            // and length 8.
            offsets.push_back(static_cast<std::int32_t>(packed.size()));
            lengths.push_back(static_cast<std::int32_t>(text.size()));
            indexes.push_back(i);
            packed.swap(grown);
        }
        std::size_t p = 0;
        // The wanted index was added last, so the scan passes every entry and is certain to stop
        // at a valid p.
        while (p < indexes.size() && indexes[p] != n - 1)
            ++p;
        benchmark::DoNotOptimize(packed.substr(static_cast<std::size_t>(offsets[p]), static_cast<std::size_t>(lengths[p])));
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void typeListOurs(benchmark::State& state) {
    OLVSmartPointer<Framework::Scripting::OLVITypeProviderInterface> provider;
    narrow(provider, OLVIService(BenchWorld::get().table.get()), true);
    OLVSequence<OLVTypeCode_24_8> types;
    // The first call is made before timing, so anything it has to set up is not charged to the
    // loop.
    provider->getTypes(types);
    for (auto _ : state) {
        provider->getTypes(types);
        benchmark::DoNotOptimize(types.block());
    }
}

void typeListBaseline(benchmark::State& state) {
    // The counts start at 1 and each is raised before it is lowered, so none reaches zero. One
    // iteration makes 57 increments and 57 decrements.
    std::atomic<std::int32_t> counts[57];
    for (auto& c : counts)
        c.store(1);
    for (auto _ : state) {
        for (auto& c : counts)
            c.fetch_add(1, std::memory_order_relaxed);
        for (auto& c : counts)
            c.fetch_sub(1, std::memory_order_acq_rel);
        benchmark::ClobberMemory();
    }
}

} // namespace

void registerCallBenchmarks(bool quick) {
    addPair("narrowing", narrowingOurs, narrowingBaseline, 1.0);
    addPair("forward", forwardOurs, forwardBaseline, 1.1);
    addPair("attribute get FloatValue", attributeGetFloatOurs, attributeGetFloatBaseline, 2.0);
    addPair("attribute set Int64", attributeSetInt64Ours, attributeSetInt64Baseline, 2.0);
    addPair("attribute get Real64 array", attributeGetArrayOurs, attributeGetArrayBaseline, 2.0);
    addPair("create", createOurs, createBaseline, 15.0);
    // The size is part of the name because rows are found by name; without it all sizes would
    // share one row. A quick run keeps only 1000.
    for (long n : quick ? std::vector<long>{1000} : std::vector<long>{1000, 10000, 100000})
        addPair("annotations n=" + std::to_string(n), annotationsOurs, annotationsBaseline, 3.0, n);
    addPair("type list", typeListOurs, typeListBaseline, 3.0);
}

} // namespace bench
