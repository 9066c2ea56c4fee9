// Fuzzes a profile's annotation operations: the input is a sequence of operations on the edge
// and vertex lists of one profile, each answer compared with a plain reference list per list
// doing the same.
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

// The kernel is the first member, so it exists before the manager and the model that are obtained
// from it.
struct World {
    Kernel kernel;
    OLVSmartPointer<IEOMProfile1DManagerInterface> profiles;
    OLVSmartPointer<IEOMModelInterface> model;
    World() {
        OLVResult_24_8 result;
        auto service = narrowTo<IEOMObjectServiceInterface>(
            kernel.getService("OLV.EOM.SharedAdapter", "", result));
        profiles = narrowTo<IEOMProfile1DManagerInterface>(
            asService(service->getManager("Shared::Profile1D")));
        model = ModelStore::forKernel(kernel).createModel("");
    }
};

// Start-up is paid once, on the first input. The object is never deleted, so no kernel shutdown
// runs during static destruction.
World& world() {
    static World* w = new World(); // lives for the fuzzing process
    return *w;
}

// The list as the operations define it: texts with their indexes, looked up first match first.
using Reference = std::vector<std::pair<UnicodeString, unsigned>>;

// Aborting is how a mismatch reaches the fuzzer, which treats the crash as a finding and keeps the
// input.
void check(bool ok) {
    if (!ok)
        std::abort();
}

// Takes one byte for the length, 0 to 5, and then two bytes per character, moving the caller's p
// along. Bytes 7, 10, 27 give length 1 and the letter b. Text is cut short when fewer than two
// bytes remain.
UnicodeString textFrom(const std::uint8_t*& p, const std::uint8_t* end) {
    UnicodeString text;
    const unsigned length = p < end ? *p++ % 6 : 0;
    for (unsigned i = 0; i < length && p + 1 < end; ++i, p += 2) {
        // Mostly letters, sometimes a lone surrogate or a supplementary character's half.
        const char16_t unit = p[0] < 200 ? static_cast<char16_t>(u'a' + p[1] % 26)
                                         : static_cast<char16_t>(0xD800 + p[1] * 8);
        // The second byte times 8 spans D800 to DFF8, so both high and low surrogates occur, in
        // any order and often unpaired.
        text.append(unit);
    }
    return text;
}

// Runs on across inputs, so each profile in the shared model gets a name of its own.
std::int64_t counter = 0;

// The operations of one of the profile's two lists.
struct List {
    // Pointers to members let one switch drive either list, so edge and vertex operations get
    // identical treatment.
    void (IEOMProfile1DInterface::*add)(const UnicodeString&, unsigned);
    void (IEOMProfile1DInterface::*remove)(unsigned);
    UnicodeString (IEOMProfile1DInterface::*getOne)(unsigned);
    void (IEOMProfile1DInterface::*set)(const OLVSequence<UnicodeString>&,
                                        const ArrayPtr1<unsigned>&);
    void (IEOMProfile1DInterface::*get)(OLVSequence<UnicodeString>&, ArrayPtr1<unsigned>&);
    bool (IEOMProfile1DInterface::*isSet)();
    void (IEOMProfile1DInterface::*unset)();
};

using P = IEOMProfile1DInterface;
// The position here matches the positions in references and set: 0 is the edge list and 1 the
// vertex list.
const List lists[2] = {
    {&P::addEdgeAnnotation, &P::removeEdgeAnnotation, &P::getEdgeAnnotation, &P::setEdgeAnnotations,
     &P::getEdgeAnnotations, &P::isEdgeAnnotationsSet, &P::unsetEdgeAnnotations},
    {&P::addVertexAnnotation, &P::removeVertexAnnotation, &P::getVertexAnnotation,
     &P::setVertexAnnotations, &P::getVertexAnnotations, &P::isVertexAnnotationsSet,
     &P::unsetVertexAnnotations},
};

} // namespace

// Each input starts with a new profile, expected to have both lists empty and unset. Every
// operation is applied to the profile and to its reference, and any difference aborts.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto& w = world();
    auto profile = w.profiles->create(UnicodeString::fromUTF8("p" + std::to_string(++counter)),
                                      asService(w.model->getRootObject()));
    Reference references[2];
    bool set[2] = {false, false};
    const std::uint8_t* p = data;
    const std::uint8_t* end = data + size;
    while (p < end) {
        // One byte selects both operation and list: 15 gives operation 3 on list 0, and 8 gives
        // operation 2 on list 1.
        const std::uint8_t code = *p++;
        const std::uint8_t op = code % 6;
        const std::size_t which = (code / 6) % 2;
        const List& list = lists[which];
        Reference& reference = references[which];
        P& target = *profile;
        // Only eight indexes exist, so repeated ones and successful lookups are frequent. At the
        // end of the input the index is 0.
        const unsigned index = p < end ? *p++ % 8 : 0;
        switch (op) {
        case 0: {
            UnicodeString text = textFrom(p, end);
            (target.*list.add)(text, index);
            // An index already in the list is not replaced: the new pair goes to the end, and
            // lookups keep finding the older one.
            reference.emplace_back(text, index);
            set[which] = true;
            break;
        }
        case 1: {
            (target.*list.remove)(index);
            // Only the first entry with the index goes, and an index not present changes nothing.
            for (std::size_t i = 0; i < reference.size(); ++i)
                if (reference[i].second == index) {
                    // Tested before the erase, when a size of 1 means the last entry is leaving.
                    // Removing it also makes the list unset.
                    if (reference.size() == 1)
                        set[which] = false;
                    reference.erase(reference.begin() + static_cast<std::ptrdiff_t>(i));
                    break;
                }
            break;
        }
        case 2: {
            // Stays empty if the index is absent, so the profile must answer an unknown index with
            // an empty text.
            UnicodeString expected;
            for (const auto& [text, i] : reference)
                if (i == index) {
                    expected = text;
                    break;
                }
            check((target.*list.getOne)(index) == expected);
            break;
        }
        case 3: {
            OLVSequence<UnicodeString> texts;
            // Here the index byte supplies the count, 0 to 3, and the entries get indexes 0, 3 and
            // 6.
            ArrayPtr1<unsigned> indexes(index % 4);
            reference.clear();
            for (std::size_t i = 0; i < indexes.size(); ++i) {
                UnicodeString text = textFrom(p, end);
                indexes[i] = static_cast<unsigned>(i * 3 % 8);
                texts.push_back(text);
                reference.emplace_back(text, indexes[i]);
            }
            (target.*list.set)(texts, indexes);
            // Setting an empty list still counts as set, unlike a list emptied by removals.
            set[which] = true;
            break;
        }
        case 4: {
            OLVSequence<UnicodeString> texts;
            ArrayPtr1<unsigned> indexes;
            (target.*list.get)(texts, indexes);
            // Sizes are compared first so that the element checks below stay within both
            // sequences. Order matters too, since entries are compared by position.
            check(texts.size() == reference.size() && indexes.size() == reference.size());
            for (std::size_t i = 0; i < reference.size(); ++i)
                check(texts[i] == reference[i].first && indexes[i] == reference[i].second);
            break;
        }
        default:
            (target.*list.unset)();
            reference.clear();
            set[which] = false;
            break;
        }
        // Both lists are checked after every operation, so an edge operation that disturbs the
        // vertex list's set state is noticed at once, and the reverse.
        for (std::size_t l = 0; l < 2; ++l)
            check((target.*lists[l].isSet)() == set[l]);
    }
    // Keep the fuzzing process's model small: the profile goes once its input is done.
    OLVSmartPointer<IEOMObjectInterface> done(profile);
    done->deleteAnyObject(done, true);
    return 0;
}
