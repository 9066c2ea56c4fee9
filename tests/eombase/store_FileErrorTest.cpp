// Model files that cannot be used: each gives an EOMException naming the file and the cause,
// and leaves the file as it was; a model whose save fails stays usable and unchanged.
#include "store_TestSupport.h"

#include "olv/eom/FaultInjection.h"

#include <sqlite3.h>

#include <functional>
#include <random>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace OLV::EOM::StoreTest {
namespace {

// A connection of another program to a file.
class RawDatabase {
public:
    explicit RawDatabase(const std::string& path) {
        if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK)
            throw std::runtime_error("sqlite3_open failed");
    }
    RawDatabase(const RawDatabase&) = delete;
    RawDatabase& operator=(const RawDatabase&) = delete;
    // Most cases call exec on a temporary, so the connection closes at the end of that statement.
    // The change is then in the file, and this connection holds no lock when openModel runs.
    ~RawDatabase() { sqlite3_close(db_); }
    // `sql` may hold several statements separated by semicolons. Without an explicit BEGIN each
    // commits on its own, and the first failure ends the run with an exception that quotes the
    // SQL.
    void exec(const char* sql) {
        char* error = nullptr;
        const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &error);
        const std::string message = error ? error : "";
        sqlite3_free(error);
        if (rc != SQLITE_OK)
            throw std::runtime_error(std::string(sql) + ": " + message);
    }

private:
    sqlite3* db_ = nullptr;
};

// A saved model with objects of every part of the format, whose file the cases then spoil.
void writeModel(const std::string& path, int objects) {
    // The header of the large file counts 18000 attributes for 9000 parts: Index and Text make two
    // attribute rows per part, while the reference Up and the flag are not counted there.
    KernelStore k;
    auto model = k.store.createModel(path);
    auto folder = ModelStore::createStoredObject(model->getRootObject(), u(u"T.Folder"), u(u"F"),
                                                 StoredObjectKind::GenericContainer);
    for (int i = 0; i < objects; ++i) {
        auto o = ModelStore::createStoredObject(folder, u(u"T.Part"),
                                                UnicodeString::fromUTF8(std::to_string(i)),
                                                StoredObjectKind::Dynamic);
        o->setAttributeValue(u(u"Index"), std::int32_t{i});
        o->setAttributeValue(u(u"Text"), u(u"some text to fill the pages of the file"));
        o->setAttributeFlag(3, true);
        o->setAttributeValue(u(u"Up"), ObjectReference{folder->guid(), 1});
        narrowTo<IGenericContainerInterface>(folder)->addObject(o);
    }
    model->save();
}

// Objects enough for writeModel's file to have its attribute rows read aside.
constexpr int largeModel = 9000;

// The fixed seed gives the same bytes at every run, so a failure can be repeated.
std::string randomBytes(std::size_t count) {
    std::mt19937 generator(12345);
    std::string bytes(count, '\0');
    for (char& c : bytes)
        c = static_cast<char>(generator());
    return bytes;
}

struct BadFile {
    const char* label;
    std::function<void(const std::string& path)> make;
    const char* cause;
};

const BadFile badFiles[] = {
    {"text file", [](const std::string& p) { writeFile(p, "just some text\n"); },
     "not a model file"},
    {"random bytes", [](const std::string& p) { writeFile(p, randomBytes(65536)); },
     "not a model file"},
    {"empty file", [](const std::string& p) { writeFile(p, ""); }, "not a model file"},
    {"another application's database",
     [](const std::string& p) {
         // The table has a name that the model format uses too, so a matching table name must not
         // be enough to pass as a model file.
         RawDatabase db(p);
         db.exec("CREATE TABLE objects(x); INSERT INTO objects VALUES(1);");
     },
     "not a model file"},
    {"another application id",
     [](const std::string& p) {
         writeModel(p, 3);
         // The rest of the file is a complete model, so the application id alone has to lead to
         // the refusal.
         RawDatabase(p).exec("PRAGMA application_id = 1234");
     },
     "not a model file"},
    {"newer format version",
     [](const std::string& p) {
         writeModel(p, 3);
         RawDatabase(p).exec("PRAGMA user_version = 2");
     },
     "newer format version (2)"},
    {"truncated",
     [](const std::string& p) {
         writeModel(p, 2000);
         // 2000 parts spread the file over many pages. The half that is left still begins with a
         // valid header, so it is recognised as a model file and has to be reported as damaged
         // instead.
         std::filesystem::resize_file(p, std::filesystem::file_size(p) / 2);
     },
     "damaged"},
    {"row missing",
     [](const std::string& p) {
         writeModel(p, 3);
         // Three parts give six attribute rows, so five are left while the header still counts
         // six.
         RawDatabase(p).exec("DELETE FROM attributes WHERE rowid = 2");
     },
     "damaged"},
    {"value of the wrong size",
     [](const std::string& p) {
         writeModel(p, 3);
         RawDatabase(p).exec("UPDATE attributes SET value = x'0102' WHERE kind = 1");
     },
     "damaged"},
    {"table missing",
     [](const std::string& p) {
         writeModel(p, 3);
         RawDatabase(p).exec("DROP TABLE flags");
     },
     "damaged"},
    // Large enough for the attribute rows to be read on a thread of their own: the same
    // faults still give the exact cause.
    {"large: value of the wrong size",
     [](const std::string& p) {
         writeModel(p, largeModel);
         RawDatabase(p).exec("UPDATE attributes SET value = x'0102' WHERE rowid = 7001");
     },
     "has no valid value"},
    {"large: row missing",
     [](const std::string& p) {
         writeModel(p, largeModel);
         // Two rows for each of 9000 parts make 18000; one deleted leaves the 17999 of the
         // expected message.
         RawDatabase(p).exec("DELETE FROM attributes WHERE rowid = 9000");
     },
     "17999 attributes where its header says 18000"},
    {"large: repeated attribute",
     [](const std::string& p) {
         writeModel(p, largeModel);
         // The header's count is raised along with the copied row, from 18000 to 18001. Otherwise
         // the counts would disagree, and the case could end in the error of the case before
         // instead of reaching the check for repeats.
         RawDatabase(p).exec("INSERT INTO attributes SELECT * FROM attributes WHERE rowid = 501;"
                             "UPDATE model_header SET value = value + 1 WHERE key = 'attribute_count'");
     },
     "repeated"},
    {"parent cycle",
     [](const std::string& p) {
         writeModel(p, 3);
         // Object 3 already lies below object 2, so this closes a loop that never reaches the
         // root. A reader that followed the parents without a check would not end.
         RawDatabase(p).exec("UPDATE objects SET parent = 3 WHERE id = 2");
     },
     "damaged"},
};

TEST(StoreFileErrors, UnusableFilesAreNamedAndLeftAsTheyWere) {
    for (const BadFile& bad : badFiles) {
        SCOPED_TRACE(bad.label);
        TempDir dir;
        const std::string path = dir.file("bad.olvm");
        bad.make(path);
        // The bytes are taken after the file is spoiled, so the comparison below covers the
        // attempt to open alone.
        const std::string bytes = fileBytes(path);
        KernelStore k;
        expectEOMError([&] { k.store.openModel(path); }, {"\"" + path + "\"", bad.cause});
        EXPECT_TRUE(k.store.openModels().empty());
        EXPECT_EQ(fileBytes(path), bytes);
        EXPECT_FALSE(std::filesystem::exists(path + "-journal"));
    }
    TempDir dir;
    KernelStore k;
    expectEOMError([&] { k.store.openModel(dir.file("missing.olvm")); },
                   {"missing.olvm", "does not exist"});
}

// A large model's attributes come back as saved, also when one object's rows lie apart in
// the file (as another program may leave them) and are read in line instead.
TEST(StoreLargeFiles, AttributesReadAsideComeBackAsSaved) {
    for (const bool rowsApart : {false, true}) {
        SCOPED_TRACE(rowsApart ? "rows apart" : "rows in order");
        TempDir dir;
        const std::string path = dir.file("large.olvm");
        writeModel(path, largeModel);
        // The row is copied to the end of the table, where it takes the next free rowid, and then
        // deleted at its old place. Its object's two rows are then far apart, while the count
        // stays at 18000.
        if (rowsApart)
            RawDatabase(path).exec(
                "INSERT INTO attributes SELECT * FROM attributes WHERE rowid = 11;"
                "DELETE FROM attributes WHERE rowid = 11");
        KernelStore k;
        auto model = k.store.openModel(path);
        auto folder = StoreAccess::findChild(model->getRootObject(), u(u"T.Folder"), u(u"F"));
        ASSERT_TRUE(folder);
        for (int i = 0; i < largeModel; ++i) {
            auto o = StoreAccess::findChild(folder, u(u"T.Part"),
                                            UnicodeString::fromUTF8(std::to_string(i)));
            ASSERT_TRUE(o) << i;
            ASSERT_EQ(std::get<std::int32_t>(o->getAttributeValue(u(u"Index"))), i);
            ASSERT_EQ(std::get<UnicodeString>(o->getAttributeValue(u(u"Text"))),
                      u(u"some text to fill the pages of the file"));
            ASSERT_EQ(std::get<ObjectReference>(o->getAttributeValue(u(u"Up"))),
                      (ObjectReference{folder->guid(), 1}));
            ASSERT_TRUE(o->checkAttributeFlag(3));
            // Index, Text and Up make three; the flag set with setAttributeFlag is not listed as
            // an attribute.
            ASSERT_EQ(o->listAttributes().size(), 3u);
        }
    }
}

TEST(StoreFileErrors, LockedFileCannotBeOpenedOrSaved) {
    TempDir dir;
    const std::string path = dir.file("locked.olvm");
    writeModel(path, 3);
    KernelStore k;
    auto model = k.store.openModel(path);
    auto root = model->getRootObject();
    auto added =
        ModelStore::createStoredObject(root, u(u"T.Part"), u(u"Added"), StoredObjectKind::Dynamic);
    const std::uint64_t revision = model->getRevision();
    const std::string bytes = fileBytes(path);
    {
        RawDatabase other(path);
        // The exclusive transaction keeps other connections from reading as well as writing, so it
        // blocks the open and the save. The model under test therefore has to be opened before it.
        other.exec("BEGIN EXCLUSIVE");
        expectEOMError([&] { model->save(); }, {"\"" + path + "\"", "locked by another process"});
        KernelStore second;
        expectEOMError([&] { second.store.openModel(path); },
                       {"\"" + path + "\"", "locked by another process"});
        other.exec("ROLLBACK");
    }
    EXPECT_EQ(fileBytes(path), bytes);
    EXPECT_EQ(model->getRevision(), revision);
    EXPECT_TRUE(added->isAlive());
    model->save();
    // A separate store reads the file itself; `k` would answer with the model it already has open.
    KernelStore later;
    EXPECT_TRUE(later.store.openModel(path)->findObjectByGUID(added->guid()));
}

// Runs `check` where writing the file is refused: as root, in a child process that has given up
// root; otherwise here, with the file's write permission taken away. `check` returns what went
// wrong, or nothing.
void withoutWriteAccess(const TempDir& dir, const std::string& path,
                        const std::function<std::string()>& check) {
    // Permission bits do not stop root, so taking them away helps only for other users. The
    // directory loses its write permission as well, because SQLite creates its journal next to the
    // file.
    if (geteuid() != 0) {
        ::chmod(path.c_str(), 0444);
        ::chmod(dir.path().c_str(), 0555);
        // The directory gets its write permission back right after the check, since the entries of
        // an unwritable directory cannot be removed at cleanup.
        const std::string problem = check();
        ::chmod(dir.path().c_str(), 0700);
        EXPECT_EQ(problem, "");
        return;
    }
    ::chmod(dir.path().c_str(), 0755);
    ::chmod(path.c_str(), 0644);
    int channel[2];
    ASSERT_EQ(::pipe(channel), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child leaves through _exit, so that the destructors of the objects copied by fork and
    // the exit work of the test program do not run a second time.
    if (child == 0) {
        ::close(channel[0]);
        // The group goes first: after setuid the process no longer has the right to change it. If
        // either call fails, the check is not run, as it could then still write the file.
        std::string problem =
            (::setgid(65534) == 0 && ::setuid(65534) == 0) ? check() : "cannot give up root";
        if (::write(channel[1], problem.data(), problem.size()) < 0)
            problem = "cannot report";
        ::_exit(problem.empty() ? 0 : 1);
    }
    ::close(channel[1]);
    std::string problem;
    char buffer[256];
    // Reading goes on until the child's end closes. That end is seen only because the parent has
    // closed its own writing end, and the loop runs before waitpid so that a child with a long
    // text cannot block on a full pipe.
    for (ssize_t got; (got = ::read(channel[0], buffer, sizeof buffer)) > 0;)
        problem.append(buffer, static_cast<std::size_t>(got));
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // The exit status is needed besides the text: a child that crashes reports nothing, and the
    // empty text would look like success.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << problem;
}

TEST(StoreFileErrors, ReadOnlyFileAtSaveLeavesTheModelUsable) {
    TempDir dir;
    const std::string path = dir.file("readonly.olvm");
    writeModel(path, 3);
    const std::string bytes = fileBytes(path);
    // Problems come back as text because an EXPECT in a forked child would record its failure only
    // there.
    withoutWriteAccess(dir, path, [&]() -> std::string {
        KernelStore k;
        auto model = k.store.openModel(path);
        auto root = model->getRootObject();
        root->setAttributeValue(u(u"Note"), std::int32_t{7});
        try {
            model->save();
            return "the save succeeded";
        } catch (const EOMException& e) {
            if (e.what().find("\"" + path + "\"") == std::string::npos ||
                e.what().find("read-only") == std::string::npos)
                return "unexpected text: " + e.what();
        }
        if (root->getAttributeValue(u(u"Note")) != AttributeValue(std::int32_t{7}))
            return "the model lost its change";
        root->setAttributeValue(u(u"Note"), std::int32_t{8});
        return "";
    });
    EXPECT_EQ(fileBytes(path), bytes);
}

#ifdef OLV_FAULT_INJECTION
// Ends fault injection however the test ends.
struct FaultsOff {
    // An ASSERT leaves the test early; without this, a fault still armed could strike in a later
    // test.
    ~FaultsOff() { FaultInjection::reset(); }
};

TEST(StoreFaults, EveryFailingStepLeavesFileAndModelAsTheyWere) {
    TempDir dir;
    const std::string path = dir.file("faults.olvm");
    FaultsOff faultsOff;
    KernelStore k;
    OLVSmartPointer<IEOMModelInterface> model;
    std::int64_t step = 1;
    // The call to fail moves on by one until the operation gets through, which means that the
    // fault lies beyond its last counted call. Each pass before that has failed at a different
    // step.
    for (;; ++step) {
        FaultInjection::failCallAt(step);
        try {
            model = k.store.createModel(path);
            break;
        } catch (const EOMException& e) {
            EXPECT_NE(e.what().find("injected fault"), std::string::npos) << e.what();
            // A file left behind would also make the next pass fail with "already exists" instead
            // of the injected fault.
            EXPECT_FALSE(std::filesystem::exists(path));
        }
    }
    FaultInjection::reset();
    // A step greater than 3 means that at least calls 1, 2 and 3 have failed in turn. This guards
    // against a loop that ends at once because no fault was injected.
    EXPECT_GT(step, 3);

    auto root = model->getRootObject();
    auto folder = ModelStore::createStoredObject(root, u(u"T.Folder"), u(u"F"),
                                                 StoredObjectKind::GenericContainer);
    model->save();
    const std::string saved = fileBytes(path);
    auto part =
        ModelStore::createStoredObject(folder, u(u"T.Part"), u(u"P"), StoredObjectKind::Dynamic);
    part->setAttributeValue(u(u"Values"), ArrayPtr1<double>{1.5, -0.0});
    part->setAttributeFlag(9, true);
    narrowTo<IGenericContainerInterface>(folder)->addObject(part);
    const std::uint64_t revision = model->getRevision();

    for (step = 1;; ++step) {
        FaultInjection::failCallAt(step);
        try {
            model->save();
            break;
        } catch (const EOMException& e) {
            EXPECT_NE(e.what().find("injected fault"), std::string::npos) << e.what();
            ASSERT_EQ(fileBytes(path), saved) << "step " << step;
            EXPECT_FALSE(std::filesystem::exists(path + "-journal"));
            EXPECT_EQ(model->getRevision(), revision);
        }
    }
    FaultInjection::reset();
    EXPECT_GT(step, 10);
    // Closing is needed because openModel returns a model that is still open at this path instead
    // of loading the file.
    k.store.closeModel(model);

    for (step = 1;; ++step) {
        FaultInjection::failCallAt(step);
        try {
            model = k.store.openModel(path);
            break;
        } catch (const EOMException& e) {
            EXPECT_NE(e.what().find("injected fault"), std::string::npos) << e.what();
            EXPECT_TRUE(k.store.openModels().empty());
        }
    }
    FaultInjection::reset();
    auto reopened = model->findObjectByGUID(part->guid());
    ASSERT_TRUE(reopened);
    EXPECT_TRUE(reopened->checkAttributeFlag(9));
    EXPECT_EQ(reopened->container()->guid(), folder->guid());

    // An operation that fails at its start changes nothing.
    FaultInjection::failCallAt(1);
    expectEOMError([&] { reopened->setAttributeValue(u(u"Values"), std::int32_t{1}); },
                   {"injected fault"});
    EXPECT_TRUE(
        std::holds_alternative<ArrayPtr1<double>>(reopened->getAttributeValue(u(u"Values"))));
}
#endif

} // namespace
} // namespace OLV::EOM::StoreTest
