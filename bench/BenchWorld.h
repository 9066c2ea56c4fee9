// The world the benchmarks run in: a kernel with the component and the core service loaded, an
// in-memory model and the managers, made once per process.
#pragma once

#include "olv/eom/ModelStore.h"
#include "olv/kernel/Kernel.h"
#include "olv/shared/SharedInterfaces.h"

#include <memory>
#include <string>

namespace bench {

using namespace OLV;
using namespace OLV::EOM;

struct BenchWorld {
    Kernel kernel;
    OLVSmartPointer<IEOMObjectServiceInterface> objectService;
    OLVSmartPointer<IEOMModelInterface> model;
    OLVSmartPointer<IEOMRealRealTableManagerInterface> tables;
    OLVSmartPointer<IEOMProfile1DManagerInterface> profiles;
    OLVSmartPointer<IEOMRealRealTableInterface> table; // one live table
    OLVIService root;

    BenchWorld();
    ~BenchWorld();
    OLVSmartPointer<IEOMRealRealTableInterface> newTable(const OLVSmartPointer<IEOMModelInterface>& in,
                                                         const std::string& name);

    static BenchWorld& get();
    // Shuts the world's kernel down; called by main before static destruction.
    static void release();
};

// The implementation object behind a tie, through the implementation identifier.
void* implementationOf(OLVIServiceInterface* tie);

// Resident memory of this process, in bytes.
long residentBytes();

} // namespace bench
