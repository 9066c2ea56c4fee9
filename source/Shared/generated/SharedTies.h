// The object and manager service objects ("ties"), written once as templates over a table of
// the four types (Ties.h).
//
// A tie joins the common part, the type provider, its typed interface and the service
// information into one service object with one reference count, owns its implementation
// object and forwards each interface operation to it. The implementation object is deleted
// first when the tie goes, before any other part of the tie.
#pragma once

#include "generated/ObjectOperations.h"
#include "generated/ServiceObjectParts.h"
#include "generated/SharedAdapterCommon.h"

#include <memory>
#include <string>

namespace OLV::EOM::generated {

// The interfaces a tie answers with one of its interface parts.
template <class... Interfaces> struct InterfaceList {
    static bool contains(const OLVUUID& id) noexcept { return ((id == Interfaces::iid) || ...); }
};

// An object service object: common part, aggregation part, type provider, typed object
// interface, service information.
template <class Types, class Tie>
using ObjectTieBase =
    OLVServiceJoin<OLVServiceAccess_24_8, SharedAdapterCommon, OLVServiceAggregates_24_8,
                   TypeProviderPart, typename Types::template ObjectOperations<Tie>,
                   ServiceInfoPart>;

template <class Types>
class SharedObjectTie final : public ObjectTieBase<Types, SharedObjectTie<Types>> {
public:
    using Implementation = typename Types::Object;
    using Interface = typename Types::ObjectInterface;
    // Answered with the typed object interface, which derives from each of them.
    using ObjectInterfaces = typename Types::ObjectInterfaces;

    SharedObjectTie(OLVIFactoryAccess* factoryAccess,
                    const OLVSmartPointer<IEOMObjectManagerInterface>& manager,
                    const OLVSmartPointer<IDynamicPersistentObjectInterface>& stored,
                    ConstructOption option)
        : ObjectTieBase<Types, SharedObjectTie>(factoryAccess, false) {
        this->holdCreationReference();
        implementation_ =
            std::make_unique<Implementation>(this->primaryInterface(), manager, stored, option);
    }
    ~SharedObjectTie() override { implementation_.reset(); }

    Implementation* implementationObject() const noexcept { return implementation_.get(); }

    std::int32_t getInterface(const OLVUUID& id, void** out) override {
        if (!out)
            return OLV_INTERFACE_NOT_FOUND;
        // The implementation is asked first; it is absent only while it is built or deleted.
        if (implementation_ &&
            implementation_->EOMObject::getInterface(id, out) == OLV_INTERFACE_FOUND)
            return OLV_INTERFACE_FOUND;
        if (id == implementationIdentifier)
            *out = implementation_.get();
        else if (id == Framework::Scripting::OLVITypeProviderInterface::iid)
            *out = static_cast<Framework::Scripting::OLVITypeProviderInterface*>(this);
        else if (id == OLVIServiceInfoInterface::iid)
            *out = static_cast<OLVIServiceInfoInterface*>(this);
        else if (ObjectInterfaces::contains(id))
            *out = static_cast<Interface*>(this);
        else if (this->OLVServiceAccess_24_8::getInterface(id, out) != OLV_INTERFACE_FOUND)
            return this->OLVServiceAggregates_24_8::getInterface(id, out, this->getOLVIService());
        return OLV_INTERFACE_FOUND;
    }
    std::string getServiceName() override { return Types::objectServiceName; }
    void* getImplementation() override { return implementation_.get(); }

    void setAggregationContext(std::string context) override {
        this->OLVServiceAggregates_24_8::setAggregationContext(context);
    }
    OLVResult_24_8 getAggregatedInterface(const OLVUUID& id, const std::string& context,
                                          OLVIService& service, AggregationType& type,
                                          OLVUUIDSequence& identifiers) override {
        return implementation_->EOMObject::getAggregatedInterface(id, context, service, type,
                                                                  identifiers);
    }
    void reportAggregationError(const OLVResult_24_8& result) override {
        implementation_->EOMObject::reportAggregationError(result);
    }

private:
    std::unique_ptr<Implementation> implementation_;
};

// A manager service object: common part, type provider, typed manager interface, service
// information.
template <class Types, class Tie>
using ManagerTieBase = OLVServiceJoin<
    OLVServiceAccess_24_8, SharedAdapterCommon, TypeProviderPart,
    ManagerOperations<Tie, typename Types::ManagerInterface, typename Types::Manager>,
    ServiceInfoPart>;

template <class Types>
class SharedManagerTie final : public ManagerTieBase<Types, SharedManagerTie<Types>> {
public:
    using Implementation = typename Types::Manager;
    using Interface = typename Types::ManagerInterface;
    using ManagerInterfaces =
        InterfaceList<IEOMExtensionObjectManagerInterface, IEOMObjectManagerInterface, Interface>;

    SharedManagerTie(OLVIFactoryAccess* factoryAccess,
                     const OLVSmartPointer<IEOMObjectFactoryInterface>& factory)
        : ManagerTieBase<Types, SharedManagerTie>(factoryAccess, false) {
        this->holdCreationReference();
        implementation_ = std::make_unique<Implementation>(this->primaryInterface(), factory);
    }
    ~SharedManagerTie() override { implementation_.reset(); }

    Implementation* implementationObject() const noexcept { return implementation_.get(); }

    std::int32_t getInterface(const OLVUUID& id, void** out) override {
        if (!out)
            return OLV_INTERFACE_NOT_FOUND;
        if (id == implementationIdentifier)
            *out = implementation_.get();
        else if (id == Framework::Scripting::OLVITypeProviderInterface::iid)
            *out = static_cast<Framework::Scripting::OLVITypeProviderInterface*>(this);
        else if (id == OLVIServiceInfoInterface::iid)
            *out = static_cast<OLVIServiceInfoInterface*>(this);
        else if (ManagerInterfaces::contains(id))
            *out = static_cast<Interface*>(this);
        else
            return this->OLVServiceAccess_24_8::getInterface(id, out);
        return OLV_INTERFACE_FOUND;
    }
    std::string getServiceName() override { return Types::managerServiceName; }
    void* getImplementation() override { return implementation_.get(); }

private:
    std::unique_ptr<Implementation> implementation_;
};

} // namespace OLV::EOM::generated
