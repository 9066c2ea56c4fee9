// Fuzzes a profile's annotation operations: the input is a sequence of operations on the edge
// list of one profile, each answer compared with a plain reference list doing the same.
#include "olv/eom/ModelStore.h"
#include "olv/shared/SharedInterfaces.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace OLV;
using namespace OLV::EOM;

struct World {
    Kernel kernel;
    OLVSmartPointer<IEOMProfile1DManagerInterface> profiles;
    OLVSmartPointer<IEOMModelInterface> model;
    World() {
        OLVResult_24_8 result;
        auto service = narrowTo<IEOMObjectServiceInterface>(kernel.getService("OLV.EOM.SharedAdapter", "", result));
        profiles = narrowTo<IEOMProfile1DManagerInterface>(asService(service->getManager("Shared::Profile1D")));
        model = ModelStore::forKernel(kernel).createModel("");
    }
};

World& world() {
    static World* w = new World(); // lives for the fuzzing process
    return *w;
}

// The list as the operations define it: texts with their indexes, looked up first match first.
using Reference = std::vector<std::pair<UnicodeString, unsigned>>;

void check(bool ok) {
    if (!ok)
        std::abort();
}

UnicodeString textFrom(const std::uint8_t*& p, const std::uint8_t* end) {
    UnicodeString text;
    const unsigned length = p < end ? *p++ % 6 : 0;
    for (unsigned i = 0; i < length && p + 1 < end; ++i, p += 2) {
        // Mostly letters, sometimes a lone surrogate or a supplementary character's half.
        const char16_t unit = p[0] < 200 ? static_cast<char16_t>(u'a' + p[1] % 26) : static_cast<char16_t>(0xD800 + p[1] * 8);
        text.append(unit);
    }
    return text;
}

std::int64_t counter = 0;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto& w = world();
    auto profile = w.profiles->create(UnicodeString::fromUTF8("p" + std::to_string(++counter)),
                                      asService(w.model->getRootObject()));
    Reference reference;
    bool set = false;
    const std::uint8_t* p = data;
    const std::uint8_t* end = data + size;
    while (p < end) {
        const std::uint8_t op = *p++ % 6;
        const unsigned index = p < end ? *p++ % 8 : 0;
        switch (op) {
        case 0: {
            UnicodeString text = textFrom(p, end);
            profile->addEdgeAnnotation(text, index);
            reference.emplace_back(text, index);
            set = true;
            break;
        }
        case 1: {
            profile->removeEdgeAnnotation(index);
            for (std::size_t i = 0; i < reference.size(); ++i)
                if (reference[i].second == index) {
                    if (reference.size() == 1)
                        set = false;
                    reference.erase(reference.begin() + static_cast<std::ptrdiff_t>(i));
                    break;
                }
            break;
        }
        case 2: {
            UnicodeString expected;
            for (const auto& [text, i] : reference)
                if (i == index) {
                    expected = text;
                    break;
                }
            check(profile->getEdgeAnnotation(index) == expected);
            break;
        }
        case 3: {
            OLVSequence<UnicodeString> texts;
            ArrayPtr1<unsigned> indexes(index % 4);
            reference.clear();
            for (std::size_t i = 0; i < indexes.size(); ++i) {
                UnicodeString text = textFrom(p, end);
                indexes[i] = static_cast<unsigned>(i * 3 % 8);
                texts.push_back(text);
                reference.emplace_back(text, indexes[i]);
            }
            profile->setEdgeAnnotations(texts, indexes);
            set = true;
            break;
        }
        case 4: {
            OLVSequence<UnicodeString> texts;
            ArrayPtr1<unsigned> indexes;
            profile->getEdgeAnnotations(texts, indexes);
            check(texts.size() == reference.size() && indexes.size() == reference.size());
            for (std::size_t i = 0; i < reference.size(); ++i)
                check(texts[i] == reference[i].first && indexes[i] == reference[i].second);
            break;
        }
        default:
            profile->unsetEdgeAnnotations();
            reference.clear();
            set = false;
            break;
        }
        check(profile->isEdgeAnnotationsSet() == set);
        check(!profile->isVertexAnnotationsSet());
    }
    // Keep the fuzzing process's model small: the profile goes once its input is done.
    OLVSmartPointer<IEOMObjectInterface> done(profile);
    done->deleteAnyObject(done, true);
    return 0;
}
