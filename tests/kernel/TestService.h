// A small service object and its factory, built into the kernel tests and into the test
// component that the tests load through the kernel.
#pragma once

#include "olv/kernel/Kernel.h"
#include "olv/kernel/ServiceAccess.h"

#include <atomic>
#include <string>

namespace OLV::Test {

inline constexpr const char* counterServiceName = "OLV.Test.Counter";

class ICounterInterface : public OLVIServiceInterface {
public:
    static constexpr OLVUUID iid{0x5a1e0c7b3d2f4e61, 0x9b8a7c6d5e4f3a21};
    static constexpr const char* iname = "OLV.Test.ICounter";

    // The number of the factory that made this object.
    virtual std::int32_t factoryNumber() = 0;
    virtual std::int32_t increment() = 0;

protected:
    ~ICounterInterface() = default;
};

class CounterTie
    : public OLVServiceJoin<OLVServiceAccess_24_8, OLVServiceAccess_24_8, ICounterInterface> {
public:
    // `destroyed`, when given, counts destructions. Objects made by a factory are tracked.
    CounterTie(OLVIFactoryAccess* access, bool madeByFactory, std::int32_t factoryNumber,
               std::atomic<int>* destroyed = nullptr)
        : OLVServiceJoin(access, madeByFactory), factoryNumber_(factoryNumber),
          destroyed_(destroyed) {
        if (madeByFactory)
            trackObject().releaseDataReference();
    }
    ~CounterTie() override {
        if (destroyed_)
            ++*destroyed_;
    }

    std::int32_t getInterface(const OLVUUID& id, void** out) override {
        if (id == ICounterInterface::iid) {
            *out = static_cast<ICounterInterface*>(this);
            return OLV_INTERFACE_FOUND;
        }
        return OLVServiceAccess_24_8::getInterface(id, out);
    }
    std::string getServiceName() override { return "OLV.Test:Counter"; }
    std::int32_t factoryNumber() override { return factoryNumber_; }
    std::int32_t increment() override { return ++value_; }

private:
    const std::int32_t factoryNumber_;
    std::atomic<int>* const destroyed_;
    std::int32_t value_ = 0;
};

// Publishes itself under `serviceName`; a non-empty `failure` makes every object construction
// throw an OLVUserException_24 with that text. Its destruction is written to the kernel log.
class CounterFactory : public OLVFactory_24_8 {
public:
    CounterFactory(OLVSmartPointer<OLVIServicePublisherInterface>& publisher,
                   const std::string& serviceName, std::int32_t number,
                   std::atomic<int>* objectsDestroyed = nullptr,
                   std::string failure = std::string())
        : OLVFactory_24_8(publisher, serviceName, true, "1", "0", "test"), number_(number),
          objectsDestroyed_(objectsDestroyed), failure_(std::move(failure)) {}
    ~CounterFactory() override { KernelLog::write(destroyedLine(number_)); }

    static std::string destroyedLine(std::int32_t number) {
        return "OLV.Test: counter factory " + std::to_string(number) + " destroyed";
    }

    std::string getServiceName() override { return "OLV.Test:CounterFactory"; }
    std::string getVersion(std::string key) override { return key == "MajorVersion" ? "1" : ""; }
    OLVIServiceAccess* createServiceAccess(OLVIFactoryAccess* access) override {
        if (!failure_.empty()) {
            OLVUserException_24 e(false);
            e.setText(failure_);
            e.throwit("OLVException");
        }
        return new CounterTie(access, true, number_, objectsDestroyed_);
    }

private:
    const std::int32_t number_;
    std::atomic<int>* const objectsDestroyed_;
    const std::string failure_;
};

} // namespace OLV::Test
