// Fuzzes the model-file opener: any bytes handed to it as a model file either open as a model
// whose every object and attribute can be read, or give an EOMException; nothing else. A file
// that opens also saves, and reopens with the same content.
#include "olv/eom/EOMExceptions.h"
#include "olv/eom/ModelStore.h"
#include "olv/pfw/Guid.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

OLV::Kernel& kernel() {
    static OLV::Kernel* k = new OLV::Kernel(); // lives for the fuzzing process
    return *k;
}

// Every object with its names, parent, flags and attribute kinds, read through the store.
std::string contentOf(const OLV::OLVSmartPointer<OLV::EOM::IEOMModelInterface>& model) {
    std::string content;
    for (const auto& object : model->getAllObjects()) {
        std::string text;
        content += object->typeName().toUTF8String(text) + '|';
        text.clear();
        content += object->name().toUTF8String(text) + '|';
        const auto parent = object->parent();
        content +=
            parent.isNull() ? "-" : OLV::PersistenceFW::CAEData::guidToString(parent->guid());
        content += '|' + object->attributeFlags().to_string() + '|';
        for (const auto& entry : object->listAttributes()) {
            text.clear();
            content +=
                entry.name.toUTF8String(text) + '=' + std::to_string(entry.value.index()) + ',';
        }
        content += '\n';
    }
    return content;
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
    std::string opened;
    try {
        auto model = store.openModel(path);
        opened = contentOf(model);
        model->save();
        store.closeModel(model);
    } catch (const OLV::EOM::EOMException&) {
        // A refused file is the expected answer for most inputs.
        opened.clear();
    }
    if (!opened.empty()) {
        auto model = store.openModel(path);
        if (contentOf(model) != opened)
            std::abort();
        store.closeModel(model);
    }
    std::remove(path.c_str());
    std::remove((path + "-journal").c_str());
    return 0;
}
