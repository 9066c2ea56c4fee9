// ObjectData: the object model's bookkeeping of one stored object (tags, extension data,
// display attributes, trash-bin flag, dependency edges, states, revisions, change entries,
// remote data), kept in reserved attributes of the stored object so that the store saves and
// restores it with everything else.
//
// Each entry has one reserved name here; a family of entries (tags, extension data) shares a
// reserved prefix followed by the entry's key.
#pragma once

#include "olv/eom/StoreAccess.h"
#include "olv/pfw/AttributeValue.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace OLV::EOM::ObjectData {

using PersistenceFW::CAEData::AttributeValue;
using StoreAccess::StoredObject;

// Reserved names and prefixes.
namespace Names {
inline const UnicodeString tagPrefix = OLV_USTR_ALIAS(u"$tag:");
inline const UnicodeString extensionPrefix = OLV_USTR_ALIAS(u"$ext:");
inline const UnicodeString displayPrefix = OLV_USTR_ALIAS(u"$display:");
inline const UnicodeString blobPrefix = OLV_USTR_ALIAS(u"$blob:");
inline const UnicodeString inTrashBin = OLV_USTR_ALIAS(u"$inTrashBin");
inline const UnicodeString downstream = OLV_USTR_ALIAS(u"$graph:downstream");
inline const UnicodeString upstream = OLV_USTR_ALIAS(u"$graph:upstream");
inline const UnicodeString state = OLV_USTR_ALIAS(u"$graph:state");
inline const UnicodeString updateMode = OLV_USTR_ALIAS(u"$graph:updateMode");
inline const UnicodeString lastUpdateRevision = OLV_USTR_ALIAS(u"$graph:lastUpdateRevision");
inline const UnicodeString setupCalls = OLV_USTR_ALIAS(u"$graph:setupCalls");
inline const UnicodeString generateCounts = OLV_USTR_ALIAS(u"$graph:generateCounts");
inline const UnicodeString timestamp = OLV_USTR_ALIAS(u"$timestamp");
inline const UnicodeString changeRevisions = OLV_USTR_ALIAS(u"$changes:revisions");
inline const UnicodeString changeObjects = OLV_USTR_ALIAS(u"$changes:objects");
inline const UnicodeString changeDescriptions = OLV_USTR_ALIAS(u"$changes:descriptions");
inline const UnicodeString clearedReferrers = OLV_USTR_ALIAS(u"$refs:clearedReferrers");
inline const UnicodeString clearedIndexes = OLV_USTR_ALIAS(u"$refs:clearedIndexes");
inline const UnicodeString noRestoreTargets = OLV_USTR_ALIAS(u"$refs:noRestoreTargets");
inline const UnicodeString noRestoreIndexes = OLV_USTR_ALIAS(u"$refs:noRestoreIndexes");
inline const UnicodeString remotePrefix = OLV_USTR_ALIAS(u"$remote:");
inline const UnicodeString remoteRun = OLV_USTR_ALIAS(u"$remote:run");
inline const UnicodeString upgradeFrom = OLV_USTR_ALIAS(u"$upgrade:fromVersion");
inline const UnicodeString upgradeVersion = OLV_USTR_ALIAS(u"$upgrade:version");
inline const UnicodeString copyOf = OLV_USTR_ALIAS(u"$copyOf");
} // namespace Names

// The reserved entries that a clone carries over: what the object is, not where it stands in
// the model (graph, changes, trash bin, remote data stay with the original).
bool isCopiedByClone(const UnicodeString& reservedName);

// Typed reads of reserved entries; an absent entry gives the fallback.
std::int64_t getInt64(const StoredObject& object, const UnicodeString& name, std::int64_t fallback);
void setInt64(const StoredObject& object, const UnicodeString& name, std::int64_t value);

// GUID lists, kept as four 32-bit words per GUID.
std::vector<GUIDDATA> getGuids(const StoredObject& object, const UnicodeString& name);
void setGuids(const StoredObject& object, const UnicodeString& name,
              const std::vector<GUIDDATA>& guids);
// Adds the GUID unless present; true when added.
bool addGuid(const StoredObject& object, const UnicodeString& name, const GUIDDATA& guid);
// Removes the GUID; true when it was present.
bool removeGuid(const StoredObject& object, const UnicodeString& name, const GUIDDATA& guid);

// 64-bit integer lists.
std::vector<std::int64_t> getInt64s(const StoredObject& object, const UnicodeString& name);
void setInt64s(const StoredObject& object, const UnicodeString& name,
               const std::vector<std::int64_t>& values);

// Text lists.
std::vector<UnicodeString> getTexts(const StoredObject& object, const UnicodeString& name);
void setTexts(const StoredObject& object, const UnicodeString& name,
              const std::vector<UnicodeString>& values);

// The stored value, or nothing when the entry is absent.
std::optional<AttributeValue> find(const StoredObject& object, const UnicodeString& name);

// The names of the entries that begin with `prefix`, with the prefix removed, in the store's
// listing order.
std::vector<UnicodeString> keysWithPrefix(const StoredObject& object, const UnicodeString& prefix);

} // namespace OLV::EOM::ObjectData
