// olvhost info and olvhost dump.
#include "Commands.h"
#include "HostInfo.h"
#include "Values.h"

#include <cstdio>
#include <iostream>
#include <map>
#include <vector>

namespace olvhost {

using namespace OLV::PersistenceFW::CAEData;

namespace {

// The switch has no default label, so a compiler that warns about unhandled enumerators can point
// here when a kind is added; the return after it covers values outside the listed ones.
const char* kindName(StoredObjectKind kind) {
    switch (kind) {
    case StoredObjectKind::Dynamic: return "dynamic";
    case StoredObjectKind::GenericContainer: return "generic container";
    case StoredObjectKind::Geometry: return "geometry";
    case StoredObjectKind::Mesh: return "mesh";
    case StoredObjectKind::MeshBody: return "mesh body";
    case StoredObjectKind::ModelRoot: return "model root";
    }
    return "unknown";
}

// Returns the positions of the set bits in rising order, so bits 0 and 5 give {0, 5} and no set
// bits give an empty list.
std::vector<int> setFlags(const AttributeFlagBits& bits) {
    std::vector<int> flags;
    for (std::size_t i = 0; i < bits.size(); ++i)
        if (bits.test(i))
            flags.push_back(static_cast<int>(i));
    return flags;
}

} // namespace

int runInfo() {
    Host host;
    writeComponentInfo(host.kernel(), std::cout);
    // The rest of the report goes through printf, so the text sent to std::cout is flushed first
    // to keep the two in order.
    std::cout.flush();

    auto serviceInfo = narrowTo<OLVIServiceInfoInterface>(asService(host.objectService()));
    std::string value;
    serviceInfo->getComponentName(value);
    std::printf("Object service %s (component %s", host.objectService()->getServiceName().c_str(), value.c_str());
    // The buffer that held the component name is reused for the major version; this works because
    // the name has already been printed.
    serviceInfo->getMajorVersion(value);
    std::string minor;
    serviceInfo->getMinorVersion(minor);
    std::printf(" %s.%s)\n  adapted types:", value.c_str(), minor.c_str());
    for (const auto& type : host.objectService()->getAdaptedTypes())
        std::printf(" %s", utf8(type).c_str());

    auto provider = narrowTo<Framework::Scripting::OLVITypeProviderInterface>(asService(host.objectService()));
    OLVSequence<OLVTypeCode_24_8> types;
    provider->getTypes(types);
    std::printf("\nScripting types (%zu):\n", types.size());
    for (std::size_t i = 0; i < types.size(); ++i) {
        std::string name = types[i].name();
        if (name.empty()) {
            // The longest text is 11 characters for "identifier ", two groups of 16 hex digits and
            // a space, 44 in all, so 48 bytes hold it with its terminator.
            char words[48];
            std::snprintf(words, sizeof words, "identifier %016llx %016llx",
                          static_cast<unsigned long long>(types[i].identifier().first),
                          static_cast<unsigned long long>(types[i].identifier().second));
            name = words;
        }
        std::printf("  %2zu %s\n", i, name.c_str());
    }
    return 0;
}

int runDump(const std::string& path, bool json) {
    Host host;
    auto model = host.openModel(path);
    const auto objects = model->getAllObjects();
    nlohmann::json all = nlohmann::json::array();
    // Maps a parent's GUID text to the positions of its children in objects; lines and guids use
    // the same positions, so the three must be filled by the same index.
    std::map<std::string, std::vector<std::size_t>> children;
    std::vector<std::string> lines(objects.size());
    std::vector<std::string> guids(objects.size());

    for (std::size_t i = 0; i < objects.size(); ++i) {
        const auto& object = objects[i];
        guids[i] = guidText(object->guid());
        auto parent = object->parent();
        // An object without a parent is filed under the empty string, which is the key the tree
        // print starts from and the value JSON turns into null.
        const std::string parentGuid = parent.isNull() ? "" : guidText(parent->guid());
        children[parentGuid].push_back(i);
        const auto flags = setFlags(object->attributeFlags());
        nlohmann::json attributes = nlohmann::json::array();
        // The tree text and the JSON entry are built in the same pass, whichever of them is asked
        // for. Continuation lines start with a newline and their own four spaces, and the tree
        // print adds the depth indent later.
        std::string text = utf8(object->typeName()) + " \"" + utf8(object->name()) + "\" " + guids[i] + " (" +
                           kindName(object->storedKind()) + ")";
        for (const auto& entry : object->listAttributes()) {
            attributes.push_back({{"name", utf8(entry.name)},
                                  {"kind", attributeKindName(kindOf(entry.value))},
                                  {"value", toJson(entry.value)}});
            text += "\n    " + utf8(entry.name) + " = " + describe(entry.value);
        }
        if (!flags.empty()) {
            text += "\n    set flags:";
            for (int f : flags)
                text += " " + std::to_string(f);
        }
        lines[i] = text;
        all.push_back({{"guid", guids[i]},
                       {"type", utf8(object->typeName())},
                       {"name", utf8(object->name())},
                       {"kind", kindName(object->storedKind())},
                       {"parent", parentGuid.empty() ? nlohmann::json(nullptr) : nlohmann::json(parentGuid)},
                       {"attributes", attributes},
                       {"flags", flags}});
    }
    // JSON is a flat list in the order of getAllObjects, with nesting given only by each entry's
    // parent GUID. It returns before the count line, so standard output holds nothing but the JSON
    // document.
    if (json) {
        std::cout << nlohmann::json{{"file", path}, {"objects", all}}.dump(2) << '\n';
        return 0;
    }
    std::printf("%s: %zu objects\n", path.c_str(), objects.size());
    // A lambda cannot name itself, so it receives itself as the first parameter to recurse. It
    // walks depth first and reaches only objects whose chain of parents ends at a parentless one,
    // while the count above covers all objects.
    auto print = [&](auto& self, const std::string& parentGuid, int depth) -> void {
        // Looking up a leaf's GUID inserts an empty entry while outer calls still iterate their
        // own vectors. std::map keeps references valid across insertion, so a container that moves
        // its elements would break this loop.
        for (std::size_t i : children[parentGuid]) {
            std::string indent(static_cast<std::size_t>(depth) * 2, ' ');
            std::string text = lines[i];
            // Indents the lines after the first. At depth 2 the indent is 4 spaces: a newline at
            // position 10 gets them inserted at 11, and the search resumes at 15, past the
            // inserted text.
            for (std::size_t p = 0; (p = text.find('\n', p)) != std::string::npos; p += indent.size() + 1)
                text.insert(p + 1, indent);
            std::printf("%s%s\n", indent.c_str(), text.c_str());
            self(self, guids[i], depth + 1);
        }
    };
    print(print, "", 0);
    return 0;
}

} // namespace olvhost
