/*
 * Builds the kernel, model, managers and one live table that the benchmarks share, and takes them
 * down again. The first call of get constructs the world and later calls return the same one,
 * until release empties the slot; a further get would then build a new world. The helpers reach
 * the object behind a tie and read the process's memory use.
 */
#include "BenchWorld.h"

#include <cstdio>
#include <stdexcept>
#include <unistd.h>

namespace bench {

namespace {
constexpr OLVUUID implementationId{0x1ddf3037966e36f3, 0xa7ffd8e54160cbd8};

// A missing interface becomes an exception naming what was absent, so set-up stops here and not at
// a later null pointer.
template <class I> OLVSmartPointer<I> require(const OLVIService& service, const char* what) {
    OLVSmartPointer<I> typed;
    narrow(typed, service, true);
    if (typed.isNull())
        throw std::runtime_error(std::string("benchmark set-up: no ") + what);
    return typed;
}
} // namespace

BenchWorld::BenchWorld() {
    OLVResult_24_8 result;
    objectService = require<IEOMObjectServiceInterface>(kernel.getService("OLV.EOM.SharedAdapter", "", result),
                                                        "object service");
    model = ModelStore::forKernel(kernel).createModel("");
    root = OLVIService(model->getRootObject().get());
    tables = require<IEOMRealRealTableManagerInterface>(
        OLVIService(objectService->getManager("Shared::RealRealTable").get()), "table manager");
    profiles = require<IEOMProfile1DManagerInterface>(
        OLVIService(objectService->getManager("Shared::Profile1D").get()), "profile manager");
    table = tables->create("bench table", root);
}

// Each reference into the kernel's objects is dropped before shutdown, dependants first.
BenchWorld::~BenchWorld() {
    table.reset();
    tables.reset();
    profiles.reset();
    root.reset();
    model.reset();
    objectService.reset();
    kernel.shutdown();
}

OLVSmartPointer<IEOMRealRealTableInterface> BenchWorld::newTable(const OLVSmartPointer<IEOMModelInterface>& in,
                                                                 const std::string& name) {
    return tables->create(UnicodeString::fromUTF8(name), OLVIService(in->getRootObject().get()));
}

namespace {
std::unique_ptr<BenchWorld>& worldSlot() {
    static std::unique_ptr<BenchWorld> world;
    return world;
}
} // namespace

BenchWorld& BenchWorld::get() {
    auto& world = worldSlot();
    if (!world)
        world = std::make_unique<BenchWorld>();
    return *world;
}

void BenchWorld::release() { worldSlot().reset(); }

void* implementationOf(OLVIServiceInterface* tie) {
    void* impl = nullptr;
    if (tie->getInterface(implementationId, &impl) != 0)
        throw std::runtime_error("benchmark set-up: no implementation object");
    return impl;
}

// The second field of statm is the resident page count: 2500 pages of 4096 bytes give 10240000. An
// unreadable file gives 0.
long residentBytes() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * sysconf(_SC_PAGESIZE);
}

} // namespace bench
