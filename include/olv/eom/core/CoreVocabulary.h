// The names of the core service "OLV.EOM.EOMCore": its service name, the stored type names of
// its own objects, and the codes and texts of the errors it raises.
//
// The core raises every error as an OLV::EOM::EOMException whose errorCode is one of the
// CoreError values below, so that callers can tell the causes apart without parsing texts:
//
//   try { factory->wrapStoredObject(stored); }
//   catch (const OLV::EOM::EOMException& e) {
//       if (e.errorCode == OLV::EOM::Core::CoreError::UnservedType) ...
//   }
#pragma once

#include <cstdint>
#include <string>

namespace OLV::EOM::Core {

inline constexpr const char* coreServiceName = "OLV.EOM.EOMCore";
// The component that serves the core in the kernel's default settings.
inline constexpr const char* coreComponentName = "EOMCore";

// Stored type names of the core's own objects.
inline constexpr const char* geometryTypeName = "Part::Geometry";
inline constexpr const char* meshBodyTypeName = "Part::MeshBody";
// Meshes are stored objects only; no object-model type wraps them.
inline constexpr const char* meshTypeName = "Part::Mesh";

// Error codes of the core's EOMExceptions.
namespace CoreError {
// No manager serves a stored type.
inline constexpr std::int32_t UnservedType = 7001;
// The core's kernel has shut down.
inline constexpr std::int32_t KernelShutDown = 7002;
// An empty or unsuitable argument.
inline constexpr std::int32_t InvalidArgument = 7003;
// The model is not open in this kernel.
inline constexpr std::int32_t ModelNotOpen = 7004;
// An object the core must hold weakly offers no weak reference.
inline constexpr std::int32_t NoWeakReference = 7005;
// A stored object of the wrong kind for its object type.
inline constexpr std::int32_t WrongStoredKind = 7006;
} // namespace CoreError

// The text of the UnservedType error.
inline std::string unservedTypeMessage(const std::string& typeName) {
    return "No object manager serves the stored type \"" + typeName + "\".";
}

} // namespace OLV::EOM::Core
