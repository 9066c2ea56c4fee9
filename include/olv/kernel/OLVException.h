// The kernel's exception family: OLVException_24, OLVUserException_24, OLVSystemException_24,
// and the registry of exception creators by type name.
//
// Framework exceptions are thrown through throwit(), which applies the named error policy and
// throws a copy by value. An instance allocated on the heap (heap flag true) is deleted by
// throwit; a stack instance is left alone:
//
//   OLV::OLVUserException_24 e(false);
//   e.setText("The operation is not allowed here");
//   e.throwit("OLVException");            // never returns
//
// Error policies: "OLVException" records nothing and succeeds; "OLVLog" writes the exception to
// the kernel log and succeeds; any other name fails with code OLV_UNKNOWN_ERROR_POLICY (the
// exception is still thrown by throwit).
#pragma once

#include "olv/kernel/Export.h"
#include "olv/kernel/OLVResult.h"
#include "olv/kernel/OLVTypeCode.h"

#include <cstdint>
#include <string>

namespace OLV {

inline constexpr std::int32_t OLV_UNKNOWN_ERROR_POLICY = 1001;

class OLV_API OLVException_24 {
public:
    using Creator = OLVException_24* (*)();

    explicit OLVException_24(bool heap = false);
    OLVException_24(const OLVException_24& other);
    OLVException_24& operator=(const OLVException_24& other);

    virtual ~OLVException_24();
    virtual std::string what() const;
    virtual OLVTypeCode_24_8 getTypeCode() const;
    [[noreturn]] virtual void throwit(const std::string& policy);
    // Writes one line "<type name>: <text>" to the kernel log; `withCode` and `level` are
    // carried in the line as "[w=<0|1> l=<level>]".
    virtual OLVResult_24_8 log(bool withCode, int level) const;
    virtual OLVException_24* clone() const;

    void setText(const std::string& text) { text_ = text; }
    void setThrow() noexcept { thrown_ = true; }
    bool isThrown() const noexcept { return thrown_; }
    bool isHeap() const noexcept { return heap_; }
    OLVResult_24_8 applyErrorPolicy(const std::string& policy);

    // Creator registry. An identical (name, creator) pair may be registered any number of times
    // and stays available until its last unregistration; a different creator under a taken name
    // shadows the earlier one until it is unregistered.
    static void registerCreator(const std::string& typeName, Creator creator);
    static void unregisterCreator(const std::string& typeName, Creator creator);
    // A new heap instance of the named type, or null when no creator is registered.
    static OLVException_24* create(const std::string& typeName);

protected:
    virtual void copyData(const OLVException_24& other);

    // Applies the policy, then throws a copy of `self` by value: the shared tail of every
    // class's throwit. Deletes `self` when it lives on the heap.
    template <class E> [[noreturn]] static void throwCopy(E* self, const std::string& policy) {
        (void)self->applyErrorPolicy(policy);
        if (self->isHeap()) {
            E local(*self);
            delete self;
            local.setThrow();
            throw local;
        }
        self->setThrow();
        throw E(*self);
    }

private:
    std::string text_;
    bool heap_ = false;
    bool thrown_ = false;
};

class OLV_API OLVUserException_24 : public OLVException_24 {
public:
    static constexpr const char* typeName = "OLV.OLVUserException";
    explicit OLVUserException_24(bool heap = false) : OLVException_24(heap) {}
    OLVUserException_24(const OLVUserException_24&) = default;
    ~OLVUserException_24() override;
    OLVTypeCode_24_8 getTypeCode() const override;
    [[noreturn]] void throwit(const std::string& policy) override;
    OLVException_24* clone() const override;

protected:
    void copyData(const OLVException_24& other) override;
};

class OLV_API OLVSystemException_24 : public OLVException_24 {
public:
    static constexpr const char* typeName = "OLV.OLVSystemException";
    explicit OLVSystemException_24(bool heap = false) : OLVException_24(heap) {}
    OLVSystemException_24(std::int32_t code, const std::string& text, bool heap);
    OLVSystemException_24(const OLVSystemException_24&) = default;
    ~OLVSystemException_24() override;
    OLVTypeCode_24_8 getTypeCode() const override;
    [[noreturn]] void throwit(const std::string& policy) override;
    OLVException_24* clone() const override;

    std::int32_t getCode() const noexcept { return code_; }
    void setCode(std::int32_t code) noexcept { code_ = code; }

protected:
    void copyData(const OLVException_24& other) override;

private:
    std::int32_t code_ = 0;
};

} // namespace OLV
