// The exception types of the object model and the two ways errors are raised.
#include "object_TestSupport.h"

namespace OLV::EOM::ObjectTest {
namespace {

TEST(ObjectExceptions, ThrowFromResultCarriesTheCodeAndTheResultText) {
    const OLVResult_24_8 result(77, "the container does not hold it");
    try {
        throwFromResult(result);
    } catch (const EOMException& e) {
        EXPECT_EQ(e.errorCode, 77);
        // Compared with the result's own toString for the same arguments, so the test follows the
        // layout of that text instead of fixing it.
        EXPECT_EQ(e.what(), result.toString(0, 1));
        EXPECT_TRUE(e.isThrown());
        EXPECT_EQ(e.getTypeCode(), getCachedTypeCode_24_8("OLV.EOM.EOMException", false));
        // Leaving from the handler is the passing way out; if nothing is thrown, control reaches
        // the FAIL below.
        return;
    }
    FAIL() << "throwFromResult returned";
}

TEST(ObjectExceptions, ThrowEOMErrorCarriesItsCodeAndText) {
    const EOMException e = expectEOMError([] { throwEOMError(5, "no such thing"); });
    EXPECT_EQ(e.errorCode, 5);
    EXPECT_EQ(e.what(), "no such thing");
}

struct JoinCase {
    const char16_t* message;
    std::array<const char16_t*, 4> parts;
    std::string expected;
};

// Each non-empty part is added with one blank before it, and empty parts add nothing. The message
// is not skipped when empty: "" with the parts "A" and "D" gives " A D", with the leading blank
// kept.
TEST(ObjectExceptions, ThrowUserErrorJoinsTheNonEmptyPartsWithOneBlank) {
    const std::vector<JoinCase> cases{
        {u"Message", {u"", u"B", u"", u""}, "Message B"},
        {u"Message", {u"", u"", u"", u""}, "Message"},
        {u"Message", {u"A", u"B", u"C", u"D"}, "Message A B C D"},
        {u"", {u"A", u"", u"", u"D"}, " A D"},
        {u"", {u"", u"", u"", u""}, ""},
    };
    for (const JoinCase& c : cases) {
        try {
            throwUserError(u(c.message), u(c.parts[0]), u(c.parts[1]), u(c.parts[2]),
                           u(c.parts[3]));
        } catch (const EOMException&) {
            // Handlers are tried in order, so the more specific type stands first; an EOMException
            // is reported here before the handler below can accept it.
            ADD_FAILURE() << "a user error must be a plain OLVUserException_24";
        } catch (const OLVUserException_24& e) {
            EXPECT_EQ(e.what(), c.expected);
            EXPECT_EQ(e.getTypeCode(), getCachedTypeCode_24_8("OLV.OLVUserException", false));
            continue;
        }
        ADD_FAILURE() << "throwUserError returned for " << c.expected;
    }
}

TEST(ObjectExceptions, ThrowUserErrorReplacesAnUnpairedSurrogate) {
    const char16_t lone[] = {u'a', 0xD800, u'b', 0};
    try {
        throwUserError(u(lone), u"", u"", u"", u"");
    } catch (const OLVUserException_24& e) {
        // The unpaired 0xD800 becomes U+FFFD, which is EF BF BD in UTF-8. The literal is split
        // because the b after \xBD would otherwise be read as another hex digit.
        EXPECT_EQ(e.what(), "a\xEF\xBF\xBD"
                            "b");
        return;
    }
    FAIL();
}

TEST(ObjectExceptions, CreatorsMakeHeapInstancesAndClonesCarryTheMember) {
    // `create` looks the type up by name and returns a heap instance that the caller owns, hence
    // the unique_ptr.
    std::unique_ptr<OLVException_24> made(OLVException_24::create("OLV.EOM.EOMException"));
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->isHeap());
    auto* eom = dynamic_cast<EOMException*>(made.get());
    ASSERT_NE(eom, nullptr);
    eom->errorCode = 42;
    eom->setText("original");
    // `clone` is called through the base interface, so the copy must keep the derived type and its
    // own member, not just the text.
    std::unique_ptr<OLVException_24> copy(eom->clone());
    ASSERT_NE(dynamic_cast<EOMException*>(copy.get()), nullptr);
    EXPECT_EQ(dynamic_cast<EOMException*>(copy.get())->errorCode, 42);
    EXPECT_EQ(copy->what(), "original");

    std::unique_ptr<OLVException_24> file(
        OLVException_24::create("OLV.Util.SystemUtils.FileNoAccessException"));
    auto* access = dynamic_cast<Util::SystemUtils::FileNoAccessException*>(file.get());
    ASSERT_NE(access, nullptr);
    access->detail = u"/no/such/file";
    std::unique_ptr<OLVException_24> fileCopy(access->clone());
    EXPECT_EQ(dynamic_cast<Util::SystemUtils::FileNoAccessException*>(fileCopy.get())->detail,
              u"/no/such/file");
    for (const char* name : {"OLV.EOM.DependencyManagerException",
                             "OLV.Util.SystemUtils.IncompatiblePathsException"}) {
        std::unique_ptr<OLVException_24> other(OLVException_24::create(name));
        ASSERT_NE(other, nullptr) << name;
        EXPECT_EQ(other->getTypeCode(), getCachedTypeCode_24_8(name, false));
    }
}

TEST(ObjectExceptions, ThrowitOnAHeapInstanceDeletesItAndThrowsACopy) {
    // Held by a raw pointer on purpose: `throwit` deletes the instance, and a unique_ptr would
    // delete it a second time.
    OLVException_24* heap = EOMException::create();
    static_cast<EOMException*>(heap)->errorCode = 9;
    try {
        heap->throwit("OLVException");
    } catch (const EOMException& e) {
        EXPECT_EQ(e.errorCode, 9);
        EXPECT_FALSE(e.isHeap());
        return; // the heap instance is gone: LeakSanitizer would report it otherwise
    }
    FAIL();
}

} // namespace
} // namespace OLV::EOM::ObjectTest
