// Fuzzes the model-file opener: any bytes handed to it as a model file either open as a model
// whose every object and attribute can be read, or give an EOMException; nothing else.
#include "olv/eom/EOMExceptions.h"
#include "olv/eom/ModelStore.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

OLV::Kernel& kernel() {
    static OLV::Kernel* k = new OLV::Kernel(); // lives for the fuzzing process
    return *k;
}

std::string scratchPath() {
    static const std::string path = "/tmp/olv-fuzz-model-" + std::to_string(getpid()) + ".olvm";
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = scratchPath();
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    auto& store = OLV::EOM::ModelStore::forKernel(kernel());
    try {
        auto model = store.openModel(path);
        for (const auto& object : model->getAllObjects()) {
            (void)object->name();
            (void)object->parent();
            (void)object->attributeFlags();
            for (const auto& entry : object->listAttributes())
                (void)entry.value.index();
        }
        store.closeModel(model);
    } catch (const OLV::EOM::EOMException&) {
        // A refused file is the expected answer for most inputs.
    }
    std::remove(path.c_str());
    std::remove((path + "-journal").c_str());
    return 0;
}
