// The persistence framework's interfaces: stored objects, generic containers, geometry, meshes
// and mesh bodies.
//
// A stored object lives in a model and keeps a GUID, a stored type name, a name, a parent and
// named attributes with one set flag per flag number 0 to 255. Operations that the framework
// defines with a result code return OLVResult_24_8; the store's own operations raise an
// OLV::EOM::EOMException naming the object and the cause.
#pragma once

#include "olv/kernel/OLVResult.h"
#include "olv/kernel/OLVSequence.h"
#include "olv/kernel/OLVSmartPointer.h"
#include "olv/pfw/AttributeValue.h"
#include "olv/pfw/Types.h"

#include <bitset>
#include <cstdint>

namespace OLV::EOM {
class IEOMObjectInterface;
class IEOMModelInterface;
} // namespace OLV::EOM

namespace OLV::PersistenceFW::CAEData {

class IDynamicPersistentObjectInterface;
class IMeshInterface;
class IGeometryInterface;

using DynamicPersistentObjectSequence = OLVSequence<OLVSmartPointer<IDynamicPersistentObjectInterface>>;
using IMeshSequence = OLVSequence<OLVSmartPointer<IMeshInterface>>;
using IGeometrySequence = OLVSequence<OLVSmartPointer<IGeometryInterface>>;

// What a stored object is to the store; the number is part of the model file format.
enum class StoredObjectKind : std::int32_t {
    Dynamic = 0,          // an object with attributes only
    GenericContainer = 1, // also holds other stored objects
    Geometry = 2,         // a geometry with meshes (a vertex, say)
    Mesh = 3,             // a mesh with node ids, owned by a mesh body
    MeshBody = 4,         // the owner of meshes
    ModelRoot = 5,        // the root of a model, parent of the objects clients create
};

using AttributeFlagBits = std::bitset<256>;

class IContainerInterface : public OLVIServiceInterface {
public:
    static constexpr OLVUUID iid{0x61b8e2d04c9a3f17, 0xa52d7e0b93c4f168};
    static constexpr const char* iname = "OLV.PersistenceFW.CAEData.IContainer";

    virtual OLVResult_24_8 getContainerName(UnicodeString& name) = 0;

protected:
    ~IContainerInterface() = default;
};

class IPersistentObjectInterface : public OLVIServiceInterface {
public:
    static constexpr OLVUUID iid{0x2d675fc4c1bf39b5, 0xbacecd4e50221f47};
    static constexpr const char* iname = "OLV.PersistenceFW.CAEData.IPersistentObject";

    // A text that identifies the object: its name, or its GUID's text when it has none.
    virtual OLVResult_24_8 getObjectName(UnicodeString& name) = 0;
    virtual OLVResult_24_8 getObjectGUID(GUIDDATA& guid) = 0;
    virtual OLVResult_24_8 getObjectTypeName(UnicodeString& typeName) = 0;

protected:
    ~IPersistentObjectInterface() = default;
};

class IDynamicPersistentObjectInterface : public IPersistentObjectInterface {
public:
    static constexpr OLVUUID iid{0xf9d22aefe426393a, 0xa04fca312cf027fc};
    static constexpr const char* iname = "OLV.PersistenceFW.CAEData.IDynamicPersistentObject";

    // Identity and place in the model.
    virtual GUIDDATA guid() = 0;
    virtual UnicodeString typeName() = 0;
    virtual StoredObjectKind storedKind() = 0;
    virtual UnicodeString name() = 0;
    virtual void setName(const UnicodeString& name) = 0;
    virtual OLVSmartPointer<OLV::EOM::IEOMModelInterface> model() = 0;
    virtual OLVSmartPointer<IDynamicPersistentObjectInterface> parent() = 0;
    // Moves the object under another parent of the same model; refuses a cycle.
    virtual void setParent(const OLVSmartPointer<IDynamicPersistentObjectInterface>& parent) = 0;
    virtual DynamicPersistentObjectSequence children() = 0;
    // The generic container holding the object, if any.
    virtual OLVSmartPointer<IDynamicPersistentObjectInterface> container() = 0;
    // Whether the object still lives in its model (false once deleted or its model closed).
    virtual bool isAlive() = 0;
    // Deletes the object and its children from the model; references to them become empty.
    virtual void deleteObject() = 0;

    // Attributes. A get of a never-written name gives std::monostate.
    virtual AttributeValue getAttributeValue(const UnicodeString& name) = 0;
    virtual void setAttributeValue(const UnicodeString& name, AttributeValue value) = 0;
    virtual void removeAttribute(const UnicodeString& name) = 0;
    virtual OLVSequence<AttributeEntry> listAttributes() = 0;

    // Attribute-set flags, one bit per flag number.
    virtual void setAttributeFlag(std::uint8_t flag, bool set) = 0;
    virtual bool checkAttributeFlag(std::uint8_t flag) = 0;
    virtual AttributeFlagBits attributeFlags() = 0;

    // The live object-model object wrapping this stored object (weakly held), or empty.
    virtual OLVSmartPointer<OLV::EOM::IEOMObjectInterface> liveWrapper() = 0;
    virtual void setLiveWrapper(const OLVSmartPointer<OLV::EOM::IEOMObjectInterface>& wrapper) = 0;

protected:
    ~IDynamicPersistentObjectInterface() = default;
};

class IGenericContainerInterface : public OLVIServiceInterface {
public:
    static constexpr OLVUUID iid{0x34ffceac0f353295, 0xb0dd02e19d680dd4};
    static constexpr const char* iname = "OLV.PersistenceFW.CAEData.IGenericContainer";

    // The contained objects that the query selects, in the order they were added.
    virtual OLVResult_24_8 findObjects(const ContainerQuery& query, DynamicPersistentObjectSequence& objects) = 0;
    // Puts an object of the same model in this container (taking it out of any other one).
    virtual OLVResult_24_8 addObject(const OLVSmartPointer<IDynamicPersistentObjectInterface>& object) = 0;
    // Takes the object out of the container; the stored object stays in the model. Fails for an
    // object the container does not hold.
    virtual OLVResult_24_8 removeObject(const OLVSmartPointer<IDynamicPersistentObjectInterface>& object) = 0;

protected:
    ~IGenericContainerInterface() = default;
};

class IGeometryInterface : public OLVIServiceInterface {
public:
    static constexpr OLVUUID iid{0xa97b3d5ba78e3b63, 0x90d2b7e959adb98e};
    static constexpr const char* iname = "OLV.PersistenceFW.CAEData.IGeometry";

    virtual OLVResult_24_8 getMeshes(IMeshSequence& meshes) = 0;
    virtual OLVResult_24_8 addMesh(const OLVSmartPointer<IMeshInterface>& mesh) = 0;

protected:
    ~IGeometryInterface() = default;
};

class IMeshInterface : public OLVIServiceInterface {
public:
    static constexpr OLVUUID iid{0x7e639e2c5bde35eb, 0xbc12781b14a04141};
    static constexpr const char* iname = "OLV.PersistenceFW.CAEData.IMesh";

    virtual OLVResult_24_8 getOwnerObject(OLVSmartPointer<IPersistentObjectInterface>& owner) = 0;
    virtual OLVResult_24_8 setOwnerObject(const OLVSmartPointer<IPersistentObjectInterface>& owner) = 0;
    virtual OLVResult_24_8 getNodeIDs(ArrayPtr1<std::int64_t>& nodeIds) = 0;
    virtual OLVResult_24_8 setNodeIDs(const ArrayPtr1<std::int64_t>& nodeIds) = 0;

protected:
    ~IMeshInterface() = default;
};

class IMeshBodyInterface : public OLVIServiceInterface {
public:
    static constexpr OLVUUID iid{0x15588f5b46a33264, 0x83a4e19a0090d4c2};
    static constexpr const char* iname = "OLV.PersistenceFW.CAEData.IMeshBody";

    // The meshes this body owns.
    virtual OLVResult_24_8 getMeshes(IMeshSequence& meshes) = 0;

protected:
    ~IMeshBodyInterface() = default;
};

} // namespace OLV::PersistenceFW::CAEData
