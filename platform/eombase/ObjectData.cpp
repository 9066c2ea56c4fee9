/*
 * Reads and writes typed values and lists in a stored object's named attributes. GUID lists are
 * packed into 32-bit words, while integer and text lists travel inside an OLVAny. A typed read
 * that finds nothing, or a value of another kind, yields the fallback or an empty list. Writing an
 * empty list removes the attribute, so an empty list and an absent one look alike to callers.
 */
#include "ObjectData.h"

#include <algorithm>
#include <array>

namespace OLV::EOM::ObjectData {

using PersistenceFW::CAEData::AttributeEntry;

namespace {

// Packs by shifts, so the words do not depend on the byte order of the machine. data2 fills the
// low half of the second word and data3 the high half: 0x1234 and 0xabcd give 0xabcd1234. Bytes 1,
// 2, 3, 4 at the start of data4 give 0x04030201.
std::array<std::uint32_t, 4> wordsOf(const GUIDDATA& guid) {
    return {guid.data1,
            static_cast<std::uint32_t>(guid.data2) | (static_cast<std::uint32_t>(guid.data3) << 16),
            static_cast<std::uint32_t>(guid.data4[0]) |
                (static_cast<std::uint32_t>(guid.data4[1]) << 8) |
                (static_cast<std::uint32_t>(guid.data4[2]) << 16) |
                (static_cast<std::uint32_t>(guid.data4[3]) << 24),
            static_cast<std::uint32_t>(guid.data4[4]) |
                (static_cast<std::uint32_t>(guid.data4[5]) << 8) |
                (static_cast<std::uint32_t>(guid.data4[6]) << 16) |
                (static_cast<std::uint32_t>(guid.data4[7]) << 24)};
}

// Undoes wordsOf and reads exactly four words, which the caller must provide. The cast keeps the
// low byte after each shift: 0x04030201 shifted by 8 is 0x00040302, which gives 2 for data4[1].
GUIDDATA guidOf(const std::uint32_t* words) {
    GUIDDATA guid;
    guid.data1 = words[0];
    guid.data2 = static_cast<std::uint16_t>(words[1] & 0xffff);
    guid.data3 = static_cast<std::uint16_t>(words[1] >> 16);
    for (int i = 0; i < 4; ++i) {
        guid.data4[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(words[2] >> (8 * i));
        guid.data4[static_cast<std::size_t>(i + 4)] =
            static_cast<std::uint8_t>(words[3] >> (8 * i));
    }
    return guid;
}

} // namespace

bool isCopiedByClone(const UnicodeString& reservedName) {
    for (const UnicodeString* prefix :
         {&Names::tagPrefix, &Names::extensionPrefix, &Names::displayPrefix, &Names::blobPrefix})
        if (reservedName.startsWith(*prefix))
            return true;
    return false;
}

std::optional<AttributeValue> find(const StoredObject& object, const UnicodeString& name) {
    AttributeValue value = object->getAttributeValue(name);
    if (std::holds_alternative<std::monostate>(value))
        return std::nullopt;
    return value;
}

std::int64_t getInt64(const StoredObject& object, const UnicodeString& name,
                      std::int64_t fallback) {
    AttributeValue value = object->getAttributeValue(name);
    if (const auto* v = std::get_if<std::int64_t>(&value))
        return *v;
    return fallback;
}

void setInt64(const StoredObject& object, const UnicodeString& name, std::int64_t value) {
    object->setAttributeValue(name, value);
}

std::vector<GUIDDATA> getGuids(const StoredObject& object, const UnicodeString& name) {
    AttributeValue value = object->getAttributeValue(name);
    std::vector<GUIDDATA> guids;
    // The bound takes whole groups of four only: ten words give two GUIDs, and the last two words
    // are ignored.
    if (const auto* words = std::get_if<ArrayPtr1<std::uint32_t>>(&value))
        for (std::size_t i = 0; i + 4 <= words->size(); i += 4)
            guids.push_back(guidOf(words->data() + i));
    return guids;
}

void setGuids(const StoredObject& object, const UnicodeString& name,
              const std::vector<GUIDDATA>& guids) {
    // Removing the attribute, rather than storing an empty array, lets find tell whether there are
    // any GUIDs.
    if (guids.empty()) {
        object->removeAttribute(name);
        return;
    }
    ArrayPtr1<std::uint32_t> words(guids.size() * 4);
    for (std::size_t i = 0; i < guids.size(); ++i) {
        const auto w = wordsOf(guids[i]);
        std::copy(w.begin(), w.end(), words.data() + 4 * i);
    }
    object->setAttributeValue(name, std::move(words));
}

bool addGuid(const StoredObject& object, const UnicodeString& name, const GUIDDATA& guid) {
    // Held until return, so that reading, changing and writing back form one step for callers that
    // take the same lock. Otherwise two adds could start from the same list, and the later write
    // would lose the earlier GUID.
    auto lock = StoreAccess::lockModelOf(object);
    std::vector<GUIDDATA> guids = getGuids(object, name);
    if (std::find(guids.begin(), guids.end(), guid) != guids.end())
        return false;
    guids.push_back(guid);
    setGuids(object, name, guids);
    return true;
}

bool removeGuid(const StoredObject& object, const UnicodeString& name, const GUIDDATA& guid) {
    auto lock = StoreAccess::lockModelOf(object);
    std::vector<GUIDDATA> guids = getGuids(object, name);
    auto found = std::find(guids.begin(), guids.end(), guid);
    if (found == guids.end())
        return false;
    // Erases one match, which suffices for lists built through addGuid, as that refuses
    // duplicates. Erasing the last GUID makes setGuids drop the attribute.
    guids.erase(found);
    setGuids(object, name, guids);
    return true;
}

std::vector<std::int64_t> getInt64s(const StoredObject& object, const UnicodeString& name) {
    AttributeValue value = object->getAttributeValue(name);
    // The attribute must hold an OLVAny, and that in turn a sequence of exactly this element type;
    // get is called only after both tests.
    if (const auto* any = std::get_if<OLVAny_24_8>(&value))
        if (any->holds<OLVSequence<std::int64_t>>()) {
            const auto& sequence = any->get<OLVSequence<std::int64_t>>();
            return {sequence.begin(), sequence.end()};
        }
    return {};
}

void setInt64s(const StoredObject& object, const UnicodeString& name,
               const std::vector<std::int64_t>& values) {
    if (values.empty()) {
        object->removeAttribute(name);
        return;
    }
    OLVSequence<std::int64_t> sequence;
    sequence.elements() = values;
    object->setAttributeValue(name, OLVAny_24_8(std::move(sequence)));
}

std::vector<UnicodeString> getTexts(const StoredObject& object, const UnicodeString& name) {
    AttributeValue value = object->getAttributeValue(name);
    if (const auto* any = std::get_if<OLVAny_24_8>(&value))
        if (any->holds<OLVSequence<UnicodeString>>()) {
            const auto& sequence = any->get<OLVSequence<UnicodeString>>();
            return {sequence.begin(), sequence.end()};
        }
    return {};
}

void setTexts(const StoredObject& object, const UnicodeString& name,
              const std::vector<UnicodeString>& values) {
    if (values.empty()) {
        object->removeAttribute(name);
        return;
    }
    OLVSequence<UnicodeString> sequence;
    sequence.elements() = values;
    object->setAttributeValue(name, OLVAny_24_8(std::move(sequence)));
}

std::vector<UnicodeString> keysWithPrefix(const StoredObject& object, const UnicodeString& prefix) {
    std::vector<UnicodeString> keys;
    const OLVSequence<AttributeEntry> entries = object->listAttributes();
    // The key is the rest of the name from the prefix's length on: with the prefix "$tag:", five
    // characters long, "$tag:colour" gives "colour".
    for (const AttributeEntry& entry : entries)
        if (entry.name.startsWith(prefix))
            keys.push_back(UnicodeString(entry.name, prefix.length()));
    return keys;
}

} // namespace OLV::EOM::ObjectData
