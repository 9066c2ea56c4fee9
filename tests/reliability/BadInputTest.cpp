// Hostile input, one table per kind: model files spoiled by another program, texts no
// well-behaved caller makes, option texts and CSV files. Each gets a clear error or the sound
// behaviour; nothing crashes and nothing stored is lost.
#include "ReliabilitySupport.h"

#include <sqlite3.h>

#include <filesystem>
#include <functional>
#include <iostream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace reliability_test {
namespace {

using Point = OLVSmartPointer<IEOMGeneralizedPointInterface>;
using Profile = OLVSmartPointer<IEOMProfile1DInterface>;

// A connection of another program to a model file.
class RawDatabase {
public:
    explicit RawDatabase(const std::string& path) {
        if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK)
            throw std::runtime_error("sqlite3_open failed");
    }
    RawDatabase(const RawDatabase&) = delete;
    RawDatabase& operator=(const RawDatabase&) = delete;
    ~RawDatabase() { sqlite3_close(db_); }
    // Runs one statement; the number of rows it changed.
    int exec(const std::string& sql) {
        char* error = nullptr;
        const int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error);
        const std::string message = error ? error : "";
        sqlite3_free(error);
        if (rc != SQLITE_OK)
            throw std::runtime_error(sql + ": " + message);
        return sqlite3_changes(db_);
    }

private:
    sqlite3* db_ = nullptr;
};

// Every answer a profile or point gives, called one after the other: each must return or raise
// a member of the kernel family with a text. The calls that write come last.
std::vector<std::pair<const char*, std::function<void(const Profile&)>>> profileProbes() {
    return {
        {"getDescription", [](const Profile& p) { p->getDescription(); }},
        {"isDescriptionSet", [](const Profile& p) { p->isDescriptionSet(); }},
        {"getPersistentId", [](const Profile& p) { p->getPersistentId(); }},
        {"getEdgeAnnotations",
         [](const Profile& p) {
             OLVSequence<UnicodeString> texts;
             ArrayPtr1<unsigned> indexes;
             p->getEdgeAnnotations(texts, indexes);
         }},
        {"getEdgeAnnotation 0..9",
         [](const Profile& p) {
             for (unsigned i = 0; i < 10; ++i)
                 p->getEdgeAnnotation(i);
         }},
        {"removeEdgeAnnotation 1", [](const Profile& p) { p->removeEdgeAnnotation(1); }},
        {"addEdgeAnnotation", [](const Profile& p) { p->addEdgeAnnotation(ustr("added"), 6); }},
        {"removeEdgeAnnotation 6", [](const Profile& p) { p->removeEdgeAnnotation(6); }},
    };
}

std::vector<std::pair<const char*, std::function<void(const Point&)>>> pointProbes() {
    return {
        {"getType", [](const Point& p) { p->getType(); }},
        {"getVertex", [](const Point& p) { p->getVertex(); }},
        {"getNodeID", [](const Point& p) { p->getNodeID(); }},
        {"getCoordinates", [](const Point& p) { p->getCoordinates(); }},
        {"getMeshBody", [](const Point& p) { p->getMeshBody(); }},
        {"setPointWithNodeID", [](const Point& p) { p->setPointWithNodeID(5); }},
        {"resetPoint", [](const Point& p) { p->resetPoint(); }},
        {"setPointWithCoordinates",
         [](const Point& p) {
             p->setPointWithCoordinates(
                 {FloatValue{1, 1.0}, FloatValue{2, 2.0}, FloatValue{3, 3.0}});
         }},
    };
}

// A failure must be one of the family with a text saying what went wrong.
void expectAnswerOrClearError(const std::function<void()>& call, const std::string& what) {
    const Raised raised = raisedBy(call);
    if (raised.kind == Raised::Kind::Nothing)
        return;
    EXPECT_TRUE(raised.kind == Raised::Kind::EOMError || raised.kind == Raised::Kind::UserError)
        << what << ": " << raised.kind << " " << raised.text;
    EXPECT_FALSE(raised.text.empty()) << what;
}

std::string withoutFileLine(std::string dump) {
    const std::size_t at = dump.find("\"file\": ");
    if (at != std::string::npos)
        dump.erase(at, dump.find('\n', at) - at);
    return dump;
}

class BadModelFileTest : public ::testing::Test {
protected:
    // A saved model with a profile "P" (every part set) and a point "G" of coordinates.
    void writeModel() {
        auto model = world->createModel(path);
        const OLVIService root = asService(model->getRootObject());
        auto profile = world->profiles()->create(ustr("P"), root);
        profile->setDescription(ustr("described"));
        profile->setPersistentId("pid");
        OLVSequence<UnicodeString> texts;
        texts.push_back(ustr("one"));
        texts.push_back(ustr("two"));
        texts.push_back(ustr("three"));
        profile->setEdgeAnnotations(texts, ArrayPtr1<unsigned>{1, 2, 3});
        auto point = world->points()->create(ustr("G"), root);
        point->setPointWithCoordinates(
            {FloatValue{1, 0.5}, FloatValue{2, 1.5}, FloatValue{3, 2.5}});
        world->tables()->create(ustr("T"), root)->setColumn1Values(ArrayPtr1<double>{1, 2});
        model->save();
        world->models().closeModel(model);
    }

    TempFolder folder;
    std::string path = folder.file("bad.olvm");
    std::optional<World> world{std::in_place};
};

// The rows of a saved file edited by another program: the file still opens, every answer is
// a value or a clear error, a save keeps all the other objects, and the file reopens.
TEST_F(BadModelFileTest, EditedRowsGiveAnswersOrClearErrorsAndLoseNothingElse) {
    struct Edit {
        const char* what;
        const char* sql;
    };
    const Edit edits[] = {
        {"the description stored as an Int32",
         "UPDATE attributes SET kind = 1, value = x'07000000' WHERE name = 'Description'"},
        {"the persistent id stored as a Real64 array",
         "UPDATE attributes SET kind = 8, value = x'000000000000f03f' WHERE name = 'PersistentId'"},
        {"the annotation offsets stored as a text",
         "UPDATE attributes SET kind = 3, value = x'61006200' WHERE name = "
         "'EdgeAnnotationsOffsets'"},
        {"the annotation indexes stored as an Int64",
         "UPDATE attributes SET kind = 2, value = x'0100000000000000' "
         "WHERE name = 'EdgeAnnotationsIndexes'"},
        {"the point's Type stored as a text",
         "UPDATE attributes SET kind = 3, value = x'33003300' WHERE name = 'Type'"},
        {"the point's coordinates stored as an Int32",
         "UPDATE attributes SET kind = 1, value = x'03000000' WHERE name = 'Coordinates'"},
        {"more offsets than texts",
         "UPDATE attributes SET value = x'00000000030000000600000009000000' "
         "WHERE name = 'EdgeAnnotationsOffsets'"},
        {"fewer lengths than offsets",
         "UPDATE attributes SET value = x'03000000' WHERE name = 'EdgeAnnotationsLengths'"},
        {"more indexes than texts",
         "UPDATE attributes SET value = x'0100000002000000030000000400000005000000' "
         "WHERE name = 'EdgeAnnotationsIndexes'"},
        {"no indexes at all",
         "UPDATE attributes SET value = x'' WHERE name = 'EdgeAnnotationsIndexes'"},
        {"offsets past the text and negative",
         "UPDATE attributes SET value = x'ffffff7f00000080f6ffffff' "
         "WHERE name = 'EdgeAnnotationsOffsets'"},
        {"lengths that overflow", "UPDATE attributes SET value = x'ffffff7fffffff7f00000080' "
                                  "WHERE name = 'EdgeAnnotationsLengths'"},
        {"a negative Type", "UPDATE attributes SET value = x'ffffffff' WHERE name = 'Type'"},
        {"the smallest Type", "UPDATE attributes SET value = x'00000080' WHERE name = 'Type'"},
        {"an unknown Type", "UPDATE attributes SET value = x'63000000' WHERE name = 'Type'"},
    };
    int tried = 0;
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.what);
        std::filesystem::remove(path);
        writeModel();
        ASSERT_GT(RawDatabase(path).exec(edit.sql), 0) << "the edit found no row";
        const std::string edited = fileBytes(path);

        Raised opened;
        OLVSmartPointer<IEOMModelInterface> model;
        opened = raisedBy([&] { model = world->openModel(path); });
        if (model.isNull()) {
            // Refusing the whole file is sound too, if it says why and leaves the file alone.
            EXPECT_EQ(opened.kind, Raised::Kind::EOMError) << opened.text;
            EXPECT_NE(opened.text.find(path), std::string::npos) << opened.text;
            EXPECT_EQ(fileBytes(path), edited);
            continue;
        }
        const OLVIService root = asService(model->getRootObject());
        {
            // Opening an object may read the spoiled row already; refusing it then is sound.
            Profile profile;
            expectAnswerOrClearError([&] { profile = world->profiles()->open(ustr("P"), root); },
                                     "open the profile");
            for (const auto& probe : profileProbes())
                if (!profile.isNull())
                    expectAnswerOrClearError([&] { probe.second(profile); }, probe.first);
            Point point;
            expectAnswerOrClearError([&] { point = world->points()->open(ustr("G"), root); },
                                     "open the point");
            for (const auto& probe : pointProbes())
                if (!point.isNull())
                    expectAnswerOrClearError([&] { probe.second(point); }, probe.first);
            ++tried;
            EXPECT_EQ(values(world->tables()->open(ustr("T"), root)->getColumn1Values()),
                      (std::vector<double>{1, 2}))
                << "another object lost its values";
        }
        const std::string content = contentOf(model);
        ASSERT_NO_THROW(model->save());
        world->models().closeModel(model);
        auto reopened = world->openModel(path);
        EXPECT_EQ(contentOf(reopened), content);
        world->models().closeModel(reopened);
    }
    std::cout << "[ figures  ] edited files tried: " << std::size(edits) << ", opened: " << tried
              << '\n';
}

// Truncated files, through the host program: every length gives a one-line error naming the
// file and exit status 1, never a crash, and the damaged file is left as it was.
TEST_F(BadModelFileTest, TruncatedFilesAreRefusedByTheHostAtEveryLength) {
    writeModel();
    const std::string whole = fileBytes(path);
    std::string wholeDump, err;
    ASSERT_EQ(runOlvhost({"dump", path, "--json"}, wholeDump, err), 0) << err;
    wholeDump = withoutFileLine(wholeDump);
    const std::string cut = folder.file("cut.olvm");
    int tried = 0;
    for (std::size_t length = 0; length < whole.size(); length += whole.size() / 12 + 1) {
        SCOPED_TRACE("first " + std::to_string(length) + " bytes of " +
                     std::to_string(whole.size()));
        writeFile(cut, whole.substr(0, length));
        std::string out, err;
        const int status = runOlvhost({"dump", cut, "--json"}, out, err);
        if (status == 0) {
            // Only a cut through pages the content does not use may still open, and then with
            // everything in it.
            EXPECT_EQ(withoutFileLine(out), wholeDump);
        } else {
            EXPECT_EQ(status, 1) << err;
            EXPECT_NE(err.find(cut), std::string::npos) << err;
            EXPECT_EQ(err.find('\n'), err.size() - 1) << "one line: " << err;
        }
        EXPECT_EQ(fileBytes(cut), whole.substr(0, length));
        ++tried;
    }
    std::cout << "[ figures  ] truncated lengths tried: " << tried << '\n';
}

// Texts no well-behaved caller makes, through the typed operations: each is stored exactly and
// reads back the same after a save and a reopen, or is refused with a clear error that leaves
// the value before it.
TEST_F(BadModelFileTest, HostileTextsAreKeptExactlyOrRefusedClearly) {
    std::u16string longText;
    for (int i = 0; i < (1 << 19); ++i)
        longText += i % 97 == 0 ? u"\U0001F600" : u"x";
    const std::u16string lone[] = {u"a\xD800"
                                   u"b",
                                   u"\xDC00", u"end\xDBFF", u"\xDC00\xD800"};
    struct TextCase {
        const char* what;
        UnicodeString text;
    };
    std::vector<TextCase> texts{
        {"a megabyte of UTF-16",
         UnicodeString(longText.data(), static_cast<int32_t>(longText.size()))}};
    for (const auto& l : lone)
        texts.push_back(
            {"unpaired surrogates", UnicodeString(l.data(), static_cast<int32_t>(l.size()))});
    texts.push_back({"NUL inside", UnicodeString(u"a\0b", 3)});

    const std::string badUtf8[] = {"\xff\xfe",
                                   "ab\xc3",
                                   "\xc0\xaf",
                                   "\xed\xa0\x80",
                                   "\xf4\x90\x80\x80",
                                   std::string("nul\0inside", 10),
                                   std::string(1 << 20, 'p')};
    auto model = world->createModel(path);
    const OLVIService root = asService(model->getRootObject());
    int n = 0;
    std::vector<std::pair<std::string, UnicodeString>> descriptions;
    std::vector<std::pair<std::string, std::string>> ids;
    for (const TextCase& c : texts) {
        SCOPED_TRACE(c.what);
        const std::string name = "D" + std::to_string(++n);
        auto profile = world->profiles()->create(ustr(name.c_str()), root);
        const Raised raised = raisedBy([&] {
            profile->setDescription(c.text);
            profile->addEdgeAnnotation(c.text, 1);
        });
        if (raised.kind == Raised::Kind::Nothing) {
            EXPECT_EQ(profile->getDescription(), c.text);
            EXPECT_EQ(profile->getEdgeAnnotation(1), c.text);
            descriptions.emplace_back(name, c.text);
        } else {
            EXPECT_FALSE(raised.text.empty());
            EXPECT_FALSE(profile->isDescriptionSet()) << "a refused text was stored";
        }
    }
    for (const std::string& id : badUtf8) {
        SCOPED_TRACE("persistent id of " + std::to_string(id.size()) + " bytes");
        const std::string name = "U" + std::to_string(++n);
        auto profile = world->profiles()->create(ustr(name.c_str()), root);
        profile->setPersistentId("before");
        const Raised raised = raisedBy([&] { profile->setPersistentId(id); });
        if (raised.kind == Raised::Kind::Nothing) {
            // The id goes in as text: malformed sequences become U+FFFD, and what reads back
            // is that text for good.
            const std::string asText = utf8(UnicodeString::fromUTF8(id));
            EXPECT_EQ(profile->getPersistentId(), asText);
            ids.emplace_back(name, asText);
        } else {
            EXPECT_TRUE(raised.kind == Raised::Kind::EOMError ||
                        raised.kind == Raised::Kind::UserError)
                << raised.text;
            EXPECT_FALSE(raised.text.empty());
            EXPECT_EQ(profile->getPersistentId(), "before") << "a refused id changed the value";
            ids.emplace_back(name, "before");
        }
    }
    model->save();
    world->models().closeModel(model);
    model.reset();

    auto reopened = world->openModel(path);
    const OLVIService again = asService(reopened->getRootObject());
    for (const auto& [name, text] : descriptions) {
        SCOPED_TRACE(name);
        auto profile = world->profiles()->open(ustr(name.c_str()), again);
        EXPECT_EQ(profile->getDescription(), text);
        EXPECT_EQ(profile->getEdgeAnnotation(1), text);
    }
    for (const auto& [name, id] : ids) {
        SCOPED_TRACE(name);
        EXPECT_EQ(world->profiles()->open(ustr(name.c_str()), again)->getPersistentId(), id);
    }
    world->models().closeModel(reopened);
    std::string out, err;
    EXPECT_EQ(runOlvhost({"dump", path, "--json"}, out, err), 0) << err;
    std::cout << "[ figures  ] hostile texts tried: " << texts.size() + std::size(badUtf8) << '\n';
}

// Option texts handed to the kernel with a service request: a megabyte of valid options, and
// one of malformed ones. The first serves the component's object service; the second gives an
// empty handle and a reason, and neither leaves an object behind.
TEST(BadOptions, AMegabyteOfOptionsServesOrIsRefusedWithAReason) {
    std::string valid;
    for (int i = 0; valid.size() < (1u << 20); ++i)
        valid += (i ? "," : "") + ("key" + std::to_string(i) + "=value");
    const std::string malformed = valid + "," + std::string(1 << 20, 'x');
    Kernel kernel;
    {
        OLVResult_24_8 result;
        OLVIService service = kernel.getService("OLV.EOM.SharedAdapter", valid, result);
        EXPECT_FALSE(service.isNull()) << result.toString(0, 1);
    }
    {
        OLVResult_24_8 result;
        OLVIService service = kernel.getService("OLV.EOM.SharedAdapter", malformed, result);
        EXPECT_TRUE(service.isNull());
        EXPECT_FALSE(result.succeeded());
        EXPECT_LT(result.toString(0, 1).size(), 4096u) << "the reason repeats the whole text";
    }
    EXPECT_EQ(kernel.liveObjectCount("SharedAdapter_10_0"), 0);
    kernel.shutdown();
}

// CSV files the host reads into a table: each is imported exactly as the export then shows,
// or refused with the file and line named and the model left as it was.
TEST(BadCsv, EveryFileIsImportedExactlyOrRefusedNamingItsLine) {
    struct Case {
        const char* what;
        std::string csv;
        std::string exported; // the export's rows after the header, or empty for a refusal
        std::string error;    // "bad.csv:<line>:" for a refusal
    };
    std::string longLine(1 << 20, '1');
    const std::vector<Case> cases{
        {"spellings of NaN and infinity", "a,b\nNaN,INF\n-nan,-Infinity\ninfinity,+inf\n",
         "nan,inf\n-nan,-inf\ninf,inf\n", ""},
        {"extreme finite values",
         "a,b\n2.2250738585072014e-308,-1.7976931348623157e308\n4.9e-324,0\n",
         "2.2250738585072014e-308,-1.7976931348623157e+308\n5e-324,0\n", ""},
        {"a number that overflows", "a,b\n1,2\n-1e309,3\n", "", "bad.csv:3:"},
        {"a number that underflows", "a,b\n1e-400,1\n", "", "bad.csv:2:"},
        {"a megabyte of digits", "a,b\n" + longLine + ",1\n", "", "bad.csv:2:"},
        {"hexadecimal", "a,b\n0x10,1\n", "", "bad.csv:2:"},
        {"a sign after a plus", "a,b\n+-1,1\n", "", "bad.csv:2:"},
        {"trailing text", "a,b\n1.5abc,1\n", "", "bad.csv:2:"},
        {"a doubled sign", "a,b\n--1,1\n", "", "bad.csv:2:"},
        {"a NUL byte", std::string("a,b\n1,\0\n", 8), "", "bad.csv:2:"},
        {"an empty line between rows and CRLF ends", "a,b\r\n1,2\r\n\r\n3,4\r\n", "1,2\n3,4\n", ""},
        {"a broken last line without its end", "a,b\n1,2\n3", "", "bad.csv:3:"},
        {"a row of three cells", "a;b\n1;2;3\n", "", "bad.csv:2:"},
        {"only a header", "a,b\n", "", ""},
        {"no header", "# nothing but a comment\n", "", "bad.csv:"},
        {"binary noise", std::string("\x01\x02\xff\xfe,\x80\n\xc3\x28,1\n", 10), "", "bad.csv:"},
    };
    TempFolder folder;
    const std::string model = folder.file("m.olvm");
    const std::string csv = folder.file("bad.csv");
    std::string out, err;
    ASSERT_EQ(runOlvhost({"demo", model}, out, err), 0) << err;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string before;
        ASSERT_EQ(runOlvhost({"dump", model, "--json"}, before, err), 0) << err;
        writeFile(csv, c.csv);
        const int status = runOlvhost({"table", "import", model, "Curve", csv}, out, err);
        if (c.error.empty()) {
            ASSERT_EQ(status, 0) << err;
            ASSERT_EQ(runOlvhost({"table", "export", model, "Curve"}, out, err), 0) << err;
            const std::string header = "column1,column2\n";
            const std::size_t rows = out.find(header);
            ASSERT_NE(rows, std::string::npos) << out;
            EXPECT_EQ(out.substr(rows + header.size()), c.exported);
        } else {
            EXPECT_EQ(status, 1) << err;
            EXPECT_NE(err.find(folder.file(c.error)), std::string::npos) << err;
            std::string after;
            ASSERT_EQ(runOlvhost({"dump", model, "--json"}, after, err), 0) << err;
            EXPECT_EQ(after, before) << "a refused import changed the model";
        }
    }
    std::cout << "[ figures  ] CSV inputs tried: " << cases.size() << '\n';
}

} // namespace
} // namespace reliability_test
