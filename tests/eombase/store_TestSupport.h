// What the model store's tests share: a temporary folder per test, file bytes, the expected
// EOMException, and exact comparison of stored values (bit for bit, array handles included).
#pragma once

#include "olv/eom/EOMExceptions.h"
#include "olv/eom/ModelStore.h"
#include "olv/eom/StoreAccess.h"
#include "olv/kernel/Kernel.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

namespace OLV::EOM::StoreTest {

using namespace PersistenceFW::CAEData;
using StoreAccess::StoredObject;

// Gives tests a folder that cleans up after itself, a kernel with its store, a check for expected
// exceptions and an exact comparison of attribute values. The comparison starts at sameValue,
// which picks a helper by the kind held; values with doubles end in a comparison of bits or bytes,
// and the remaining kinds use ==. A test should create its TempDir before its KernelStore, so that
// the folder is removed only after the kernel has ended.
inline UnicodeString u(const char16_t* text) {
    return UnicodeString(text);
}

// A folder of its own for one test, removed with everything in it afterwards.
class TempDir {
public:
    TempDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "olv-store-XXXXXX").string();
        // mkdtemp replaces the six X in place and creates the folder, so it needs the string's own
        // writable buffer, and the pattern has to end in them.
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        // Resolves symbolic links in the temporary path; this works only once the folder exists.
        path_ = std::filesystem::canonical(pattern);
    }
    // A copy would remove the folder while the other object still uses it. Deleting the copies
    // also leaves the class without moves.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir() {
        // The overload with an error code reports failure without throwing, since an exception
        // leaving a destructor would end the whole test program.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    // Only builds the path; the file itself is not created.
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    const std::filesystem::path& path() const noexcept { return path_; }

private:
    std::filesystem::path path_;
};

// Returns an empty string for a file that cannot be opened, the same as for an empty file.
inline std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeFile(const std::string& path, const std::string& bytes) {
    // Replaces any earlier content. The temporary stream closes at the end of the statement, so
    // the bytes can be read back as soon as the function returns.
    std::ofstream(path, std::ios::binary) << bytes;
}

// Runs `action`, which must raise an EOMException whose text holds every one of `parts`.
template <class Action>
void expectEOMError(Action&& action, std::initializer_list<std::string> parts) {
    try {
        action();
        // Reached only if the action returns normally. Exceptions of other types are not caught
        // here and fail the test through the framework.
        ADD_FAILURE() << "no EOMException was raised";
    } catch (const EOMException& e) {
        for (const std::string& part : parts)
            EXPECT_NE(e.what().find(part), std::string::npos)
                << "\"" << part << "\" is not in: " << e.what();
    }
}

// The model store of a fresh kernel that lives as long as this object.
struct KernelStore {
    // Must stay before store: members are initialized in order of declaration, and store is
    // obtained from this kernel.
    Kernel kernel;
    ModelStore& store = ModelStore::forKernel(kernel);
};

// Comparing bits makes equal NaNs match and tells -0.0 from 0.0, both of which == gets the other
// way round.
inline std::uint64_t bitsOf(double value) {
    return std::bit_cast<std::uint64_t>(value);
}

template <class T> bool sameArray(const ArrayPtr1<T>& a, const ArrayPtr1<T>& b) {
    // A null handle and an empty array can agree in size, so the null state is compared first.
    if (a.isNull() != b.isNull() || a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::memcmp(&a[i], &b[i], sizeof(T)) != 0)
            return false;
    return true;
}

inline bool sameFloatValue(const FloatValue& a, const FloatValue& b) {
    // Goes field by field, so padding inside the struct cannot affect the result.
    return a.integerPart == b.integerPart && bitsOf(a.realPart) == bitsOf(b.realPart);
}

inline bool sameAny(const OLVAny_24_8& a, const OLVAny_24_8& b) {
    // Equal kinds are what allow the code below to read b with the type found in a.
    if (a.kind() != b.kind())
        return false;
    if (a.holds<double>())
        return bitsOf(a.get<double>()) == bitsOf(b.get<double>());
    if (a.holds<OLVSequence<double>>()) {
        const auto& x = a.get<OLVSequence<double>>();
        const auto& y = b.get<OLVSequence<double>>();
        if (x.size() != y.size())
            return false;
        for (std::size_t i = 0; i < x.size(); ++i)
            if (bitsOf(x[i]) != bitsOf(y[i]))
                return false;
        return true;
    }
    return a == b;
}

// Equal kinds and equal bits: NaN payloads, -0.0 and no-array against empty-array all count.
inline bool sameValue(const AttributeValue& a, const AttributeValue& b) {
    // After this check std::get on b cannot throw, because both hold the same alternative.
    if (a.index() != b.index())
        return false;
    if (const auto* x = std::get_if<FloatValue>(&a))
        return sameFloatValue(*x, std::get<FloatValue>(b));
    if (const auto* x = std::get_if<std::vector<FloatValue>>(&a)) {
        const auto& y = std::get<std::vector<FloatValue>>(b);
        if (x->size() != y.size())
            return false;
        for (std::size_t i = 0; i < x->size(); ++i)
            if (!sameFloatValue((*x)[i], y[i]))
                return false;
        return true;
    }
    if (const auto* x = std::get_if<ArrayPtr1<std::int32_t>>(&a))
        return sameArray(*x, std::get<ArrayPtr1<std::int32_t>>(b));
    if (const auto* x = std::get_if<ArrayPtr1<std::uint32_t>>(&a))
        return sameArray(*x, std::get<ArrayPtr1<std::uint32_t>>(b));
    if (const auto* x = std::get_if<ArrayPtr1<double>>(&a))
        return sameArray(*x, std::get<ArrayPtr1<double>>(b));
    if (const auto* x = std::get_if<OLVAny_24_8>(&a))
        return sameAny(*x, std::get<OLVAny_24_8>(b));
    // Reached by integers, text, references and the empty state. A new alternative that contains
    // doubles needs its own branch above, or its NaNs would never match.
    return a == b;
}

inline std::string nameOf(const StoredObject& object) {
    UnicodeString name;
    // The handle is dereferenced without a check, so it must not be empty.
    object->getObjectName(name);
    std::string text;
    name.toUTF8String(text);
    return text;
}

} // namespace OLV::EOM::StoreTest
