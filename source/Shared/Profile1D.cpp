/*
 * Keeps a description, a persistent id and two annotation lists, one for edges and one for
 * vertices, as attributes of the underlying dynamic object, with no data members used here. Each
 * property also has a set flag, which the setters raise and the unset methods clear; the getters
 * read the attributes without asking the flag. A list is spread over four attributes: one joined
 * string, the offsets and lengths of its texts, and the index each text belongs to. The edge and
 * vertex methods only pick the attribute names and flag, then share the same helpers.
 */
#include "Profile1D.h"

#include "olv/eom/StoreAccess.h"
#include "olv/kernel/StringUtility.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>

namespace OLV::EOM {

namespace {

constexpr const char16_t* descriptionAttribute = u"Description";
// The four properties use the flag numbers 1 to 4, one each. Two properties sharing a number would
// be reported set and unset together.
constexpr std::uint8_t descriptionFlag = 1;
constexpr const char16_t* persistentIdAttribute = u"PersistentId";
constexpr std::uint8_t persistentIdFlag = 2;

// The four attributes one annotation list is packed into, and the flag that covers them.
struct AnnotationAttributes {
    const char16_t* string;
    const char16_t* offsets;
    const char16_t* lengths;
    // Runs parallel to offsets and lengths: the entry at position p is the index that the text at
    // position p annotates. Positions and indexes are different numbers.
    const char16_t* indexes;
    std::uint8_t flag;
};

constexpr AnnotationAttributes edgeAnnotations{u"EdgeAnnotationsString", u"EdgeAnnotationsOffsets",
                                               u"EdgeAnnotationsLengths", u"EdgeAnnotationsIndexes",
                                               3};
constexpr AnnotationAttributes vertexAnnotations{
    u"VertexAnnotationsString", u"VertexAnnotationsOffsets", u"VertexAnnotationsLengths",
    u"VertexAnnotationsIndexes", 4};

// The texts of a list in their packed form: one string with a start and a length per text.
struct PackedTexts {
    // With the string "abcde", offsets {0, 2} and lengths {2, 3}, the texts are "ab" and "cde". No
    // separator is needed, so a text may hold any character.
    UnicodeString string;
    ArrayPtr1<std::int32_t> offsets;
    ArrayPtr1<std::int32_t> lengths;
};

PackedTexts pack(const OLVSequence<UnicodeString>& texts) {
    PackedTexts packed;
    EOMDynamicObject::seq2UStringAttributes(texts, packed.string, packed.offsets, packed.lengths);
    return packed;
}

OLVSequence<UnicodeString> unpack(const PackedTexts& packed) {
    OLVSequence<UnicodeString> texts;
    EOMDynamicObject::UStringAttributes2Seq(packed.string, packed.offsets, packed.lengths, texts);
    return texts;
}

// Fetches the texts only. The indexes are read apart from them, which lets a search by index
// finish without loading the string.
PackedTexts readPacked(EOMDynamicObject& profile, const AnnotationAttributes& list) {
    PackedTexts packed;
    packed.string = profile.getUStringAttribute(OLV_USTR_ALIAS(list.string));
    packed.offsets = profile.getInt32DynamicArrayAttribute(OLV_USTR_ALIAS(list.offsets));
    packed.lengths = profile.getInt32DynamicArrayAttribute(OLV_USTR_ALIAS(list.lengths));
    return packed;
}

// Writes neither the indexes nor the set flag; a caller that changes the number of texts has to
// bring both in line itself.
void writePacked(EOMDynamicObject& profile, const AnnotationAttributes& list,
                 const PackedTexts& packed) {
    profile.setUStringAttribute(OLV_USTR_ALIAS(list.string), packed.string);
    profile.setInt32DynamicArrayAttribute(OLV_USTR_ALIAS(list.offsets), packed.offsets);
    profile.setInt32DynamicArrayAttribute(OLV_USTR_ALIAS(list.lengths), packed.lengths);
}

ArrayPtr1<std::uint32_t> readIndexes(EOMDynamicObject& profile, const AnnotationAttributes& list) {
    return profile.getUInt32DynamicArrayAttribute(OLV_USTR_ALIAS(list.indexes));
}

// The first position carrying `index`; indexes need not be unique.
std::optional<std::size_t> findPosition(const ArrayPtr1<std::uint32_t>& indexes,
                                        unsigned int index) {
    // With indexes {7, 4, 7}, a search for 7 gives position 0 and the later 7 stays hidden until
    // the first is removed.
    for (std::size_t position = 0; position < indexes.size(); ++position)
        if (indexes[position] == index)
            return position;
    return std::nullopt;
}

// annotations[i] belongs to indexes[i], so both are expected to have the same length; they are
// stored as given. An empty list still raises the flag, which makes it set but empty.
void setAnnotations(EOMDynamicObject& profile, const AnnotationAttributes& list,
                    const OLVSequence<UnicodeString>& annotations,
                    const ArrayPtr1<unsigned int>& indexes) {
    writePacked(profile, list, pack(annotations));
    profile.setUInt32DynamicArrayAttribute(OLV_USTR_ALIAS(list.indexes), indexes);
    profile.setAttributeSetFlag(list.flag);
}

void getAnnotations(EOMDynamicObject& profile, const AnnotationAttributes& list,
                    OLVSequence<UnicodeString>& annotations, ArrayPtr1<unsigned int>& indexes) {
    annotations = unpack(readPacked(profile, list));
    indexes = readIndexes(profile, list);
}

// Overwrites the four attributes with empty values, so a later read gives an empty list and not
// the old texts.
void unsetAnnotations(EOMDynamicObject& profile, const AnnotationAttributes& list) {
    writePacked(profile, list, PackedTexts{});
    profile.setUInt32DynamicArrayAttribute(OLV_USTR_ALIAS(list.indexes),
                                           ArrayPtr1<std::uint32_t>());
    profile.clearAttributeSetFlag(list.flag);
}

void addAnnotation(EOMDynamicObject& profile, const AnnotationAttributes& list,
                   const UnicodeString& annotation, unsigned int index) {
    // One lock for the whole add, so that the four parts stay in step for other threads.
    const auto lock = StoreAccess::lockModelOf(profile.getStoredObject());
    // The append comes first because its result, the place where the new text starts, is the
    // offset to store. Adding "de" to "abc" stores offset 3 and length 2. An index already in the
    // list gets a second entry; nothing is replaced.
    const std::int32_t offset =
        profile.appendUStringAttribute(OLV_USTR_ALIAS(list.string), annotation);
    profile.addInt32DynamicArrayAttribute(OLV_USTR_ALIAS(list.offsets), offset);
    profile.addInt32DynamicArrayAttribute(OLV_USTR_ALIAS(list.lengths), annotation.length());
    profile.addUInt32DynamicArrayAttribute(OLV_USTR_ALIAS(list.indexes), index);
    profile.setAttributeSetFlag(list.flag);
}

// The arrays of a list may disagree in length when another party wrote them; a position that
// has no text is answered with the empty string.
UnicodeString getAnnotation(EOMDynamicObject& profile, const AnnotationAttributes& list,
                            unsigned int index) {
    const std::optional<std::size_t> position = findPosition(readIndexes(profile, list), index);
    if (!position)
        return UnicodeString();
    const PackedTexts packed = readPacked(profile, list);
    if (*position >= packed.offsets.size() || *position >= packed.lengths.size())
        return UnicodeString();
    // Position 1 with offsets {0, 2} and lengths {2, 3} takes three characters from offset 2, so
    // "cde" out of "abcde".
    return UnicodeString(packed.string, packed.offsets[*position], packed.lengths[*position]);
}

// An index entry whose position lies past the stored texts has no text to take out, so only the
// entry itself goes.
void removeAnnotation(EOMDynamicObject& profile, const AnnotationAttributes& list,
                      unsigned int index) {
    // Takes out the first match only. Removing 7 from {7, 4, 7} leaves {4, 7}, and a lookup of 7
    // then finds the text of the remaining entry. An unknown index changes nothing.
    const ArrayPtr1<std::uint32_t> indexes = readIndexes(profile, list);
    const std::optional<std::size_t> position = findPosition(indexes, index);
    if (!position)
        return;
    // Removing the last entry goes through the unset path so that the flag is cleared too, and
    // texts left without an index entry go with it.
    if (indexes.size() == 1) {
        unsetAnnotations(profile, list);
        return;
    }
    // The texts are unpacked and packed again because every offset behind the removed text shifts.
    // Taking "cde" out of "ab", "cde", "f" turns offsets {0, 2, 5} into {0, 2} and the string into
    // "abf".
    OLVSequence<UnicodeString> texts = unpack(readPacked(profile, list));
    if (*position < texts.size()) {
        texts.erase(*position);
        writePacked(profile, list, pack(texts));
    }
    // Uses the same position as the text removal, which keeps the remaining indexes paired with
    // their texts.
    profile.removeUInt32DynamicArrayAttribute(OLV_USTR_ALIAS(list.indexes),
                                              static_cast<std::int32_t>(*position));
}

} // namespace

Profile1D::Profile1D(OLVIServiceAccess* serviceAccess,
                     const OLVSmartPointer<IEOMObjectManagerInterface>& manager,
                     const OLVSmartPointer<IDynamicPersistentObjectInterface>& stored,
                     ConstructOption option)
    : EOMDynamicObject(serviceAccess, manager, stored, option, true, false) {}

Profile1D::~Profile1D() = default;

// An empty description counts as set, since the flag is raised whatever the value.
void Profile1D::setDescription(const UnicodeString& description) {
    setUStringAttribute(OLV_USTR_ALIAS(descriptionAttribute), UnicodeString(description));
    setAttributeSetFlag(descriptionFlag);
}

// Gives the empty string after unsetDescription as well as for a description set to empty;
// isDescriptionSet tells the two apart.
UnicodeString Profile1D::getDescription() {
    return getUStringAttribute(OLV_USTR_ALIAS(descriptionAttribute));
}

bool Profile1D::isDescriptionSet() {
    return checkAttributeSetFlag(descriptionFlag);
}

void Profile1D::unsetDescription() {
    setUStringAttribute(OLV_USTR_ALIAS(descriptionAttribute), UnicodeString());
    clearAttributeSetFlag(descriptionFlag);
}

// The id is narrow outside and UTF-16 in the store. Both directions use the same utility instance,
// so a change of conversion has to be made here and in getPersistentId together.
void Profile1D::setPersistentId(const std::string& persistentId) {
    const UnicodeString converted =
        StringUtility::baseStringUtilityInstance_24_8().ustringFromString(persistentId);
    setUStringAttribute(OLV_USTR_ALIAS(persistentIdAttribute), converted);
    setAttributeSetFlag(persistentIdFlag);
}

std::string Profile1D::getPersistentId() {
    const UnicodeString stored = getUStringAttribute(OLV_USTR_ALIAS(persistentIdAttribute));
    return StringUtility::baseStringUtilityInstance_24_8().stringFromUString(stored, true);
}

bool Profile1D::isPersistentIdSet() {
    return checkAttributeSetFlag(persistentIdFlag);
}

void Profile1D::unsetPersistentId() {
    setUStringAttribute(OLV_USTR_ALIAS(persistentIdAttribute), UnicodeString());
    clearAttributeSetFlag(persistentIdFlag);
}

void Profile1D::setEdgeAnnotations(const OLVSequence<UnicodeString>& annotations,
                                   const ArrayPtr1<unsigned int>& indexes) {
    setAnnotations(*this, edgeAnnotations, annotations, indexes);
}

void Profile1D::getEdgeAnnotations(OLVSequence<UnicodeString>& annotations,
                                   ArrayPtr1<unsigned int>& indexes) {
    getAnnotations(*this, edgeAnnotations, annotations, indexes);
}

// Becomes false when removeEdgeAnnotation takes the last entry, not only after an explicit unset.
bool Profile1D::isEdgeAnnotationsSet() {
    return checkAttributeSetFlag(edgeAnnotations.flag);
}

void Profile1D::unsetEdgeAnnotations() {
    unsetAnnotations(*this, edgeAnnotations);
}

void Profile1D::addEdgeAnnotation(const UnicodeString& annotation, unsigned int index) {
    addAnnotation(*this, edgeAnnotations, annotation, index);
}

void Profile1D::removeEdgeAnnotation(unsigned int index) {
    removeAnnotation(*this, edgeAnnotations, index);
}

// The empty string can mean that no entry has this index or that its text is empty.
UnicodeString Profile1D::getEdgeAnnotation(unsigned int index) {
    return getAnnotation(*this, edgeAnnotations, index);
}

// Replaces the whole vertex list; the edge list has its own attributes and flag and is not
// touched.
void Profile1D::setVertexAnnotations(const OLVSequence<UnicodeString>& annotations,
                                     const ArrayPtr1<unsigned int>& indexes) {
    setAnnotations(*this, vertexAnnotations, annotations, indexes);
}

void Profile1D::getVertexAnnotations(OLVSequence<UnicodeString>& annotations,
                                     ArrayPtr1<unsigned int>& indexes) {
    getAnnotations(*this, vertexAnnotations, annotations, indexes);
}

bool Profile1D::isVertexAnnotationsSet() {
    return checkAttributeSetFlag(vertexAnnotations.flag);
}

void Profile1D::unsetVertexAnnotations() {
    unsetAnnotations(*this, vertexAnnotations);
}

void Profile1D::addVertexAnnotation(const UnicodeString& annotation, unsigned int index) {
    addAnnotation(*this, vertexAnnotations, annotation, index);
}

// Expects the index given when the annotation was added, not its place in the list: with indexes
// {9, 5}, passing 9 removes the first entry, while passing 0 does nothing.
void Profile1D::removeVertexAnnotation(unsigned int index) {
    removeAnnotation(*this, vertexAnnotations, index);
}

// To tell a missing entry from an empty text, look for the index in the array that
// getVertexAnnotations returns.
UnicodeString Profile1D::getVertexAnnotation(unsigned int index) {
    return getAnnotation(*this, vertexAnnotations, index);
}

} // namespace OLV::EOM
