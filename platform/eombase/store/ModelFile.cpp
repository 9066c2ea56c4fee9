/*
 * Saves a model to a SQLite file and loads it back. A save rewrites the tables inside one
 * transaction, so the file holds either the old state or the new one, and writes the header last
 * with the row counts. A load checks the format marks, reads the header, then links objects,
 * flags, attributes, references and memberships, treating a broken promise as damage. Large
 * attribute tables may be read on a second thread, with the in-line reader as the fallback.
 * Failures are raised as FileError with the action and the path.
 */
#include "ModelFile.h"

#include "ValueCodec.h"

#include "olv/pfw/Guid.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <future>
#include <optional>
#include <system_error>
#include <limits>
#include <memory>
#include <sqlite3.h>
#include <string_view>
#include <unistd.h>
#include <unordered_map>
#include <algorithm>

namespace OLV::EOM::Store {
namespace {

using PersistenceFW::CAEData::guidFromString;
using PersistenceFW::CAEData::guidToString;

constexpr std::int64_t applicationId = 0x4f4c564d; // "OLVM"
// A file with a higher number is refused; raise it when files are written that this reader could
// not understand.
constexpr std::int64_t formatVersion = 1;
// A lock held by another process is reported rather than waited for; this only rides out the
// short locks of a reader.
constexpr int busyTimeoutMilliseconds = 100;
constexpr std::uint64_t progressStep = 1024;

// The name columns declare no type, so SQLite stores a TEXT or BLOB just as it was bound, and both
// forms of bindName come back unchanged. The tables declare no uniqueness beyond the object id;
// ContentReader checks the rest while loading.
constexpr const char* schema = R"sql(
CREATE TABLE model_header(key TEXT NOT NULL, value INTEGER NOT NULL);
CREATE TABLE objects(id INTEGER PRIMARY KEY, guid TEXT NOT NULL, parent INTEGER, kind INTEGER NOT NULL,
                     type_name NOT NULL, name NOT NULL, type_group INTEGER NOT NULL, variant NOT NULL);
CREATE TABLE attributes(object INTEGER NOT NULL, name NOT NULL, kind INTEGER NOT NULL, value BLOB);
CREATE TABLE object_references(object INTEGER NOT NULL, name NOT NULL, target TEXT NOT NULL,
                               reference_index INTEGER NOT NULL, backlink INTEGER NOT NULL);
CREATE TABLE flags(object INTEGER NOT NULL, flag INTEGER NOT NULL);
CREATE TABLE containment(container INTEGER NOT NULL, member INTEGER NOT NULL, position INTEGER NOT NULL);
)sql";

// A save empties the tables and fills them anew instead of tracking what changed; the surrounding
// transaction keeps the old rows recoverable until the commit.
constexpr const char* clearTables =
    "DELETE FROM model_header; DELETE FROM objects; DELETE FROM attributes; "
    "DELETE FROM object_references; DELETE FROM flags; DELETE FROM containment;";

// The rows of model_header, in this order.
enum HeaderKey : std::size_t {
    Revision,
    NextId,
    NextPosition,
    // From here on the values are row counts, which a load compares with what it found so that
    // lost rows are noticed.
    ObjectCount,
    AttributeCount,
    ReferenceCount,
    FlagCount,
    ContainmentCount,
    // Not a row: the number of keys, which sizes the arrays below.
    HeaderKeyCount
};
// The texts are what the file holds and their places must match the enumerators, since both arrays
// are used with the same index.
constexpr std::array<const char*, HeaderKeyCount> headerKeys{
    "revision",        "next_id",         "next_position", "object_count",
    "attribute_count", "reference_count", "flag_count",    "containment_count"};
using Header = std::array<std::int64_t, HeaderKeyCount>;

const char* actionText(FileAction action) {
    switch (action) {
    case FileAction::Create:
        return "Cannot create";
    case FileAction::Open:
        return "Cannot open";
    case FileAction::Save:
        return "Cannot save";
    }
    return "Cannot use";
}

const std::string notAModelFile =
    "it is not a model file (a SQLite database of another application)";

std::string newerFormat(std::int64_t version) {
    return "it has a newer format version (" + std::to_string(version) +
           ") than this program reads (" + std::to_string(formatVersion) + ")";
}

struct CloseDatabase {
    // This form of close accepts null, and with statements still open it puts the closing off
    // until they are finalized.
    void operator()(sqlite3* db) const noexcept { sqlite3_close_v2(db); }
};
struct FinalizeStatement {
    void operator()(sqlite3_stmt* statement) const noexcept { sqlite3_finalize(statement); }
};

// Owns one SQLite connection and turns its error codes into FileError messages that name the
// action and the path.
class Connection {
public:
    // `faultPoints` false: the connection of a reader on another thread, whose calls are not
    // counted, so that injected faults stay reproducible.
    Connection(FileAction action, std::string path, int flags, bool faultPoints = true)
        : action_(action), path_(std::move(path)), faultPoints_(faultPoints) {
        if (faultPoints_)
            checkFault("open file");
        sqlite3* raw = nullptr;
        // A connection lives in one call on one thread, so SQLite's own locking is pure cost.
        const int rc = sqlite3_open_v2(path_.c_str(), &raw, flags | SQLITE_OPEN_NOMUTEX, nullptr);
        // SQLite usually gives a handle even when opening fails. Taking it over first lets fail()
        // read its message and makes sure it is closed.
        db_.reset(raw);
        if (rc != SQLITE_OK)
            fail(rc);
        // Past this wait a lock surfaces as SQLITE_BUSY, which fail() reports as another process
        // holding the file.
        sqlite3_busy_timeout(db_.get(), busyTimeoutMilliseconds);
    }

    sqlite3* get() const noexcept { return db_.get(); }
    const std::string& path() const noexcept { return path_; }
    bool faultPoints() const noexcept { return faultPoints_; }

    [[noreturn]] void fail(const std::string& cause) const { fileError(action_, path_, cause); }
    [[noreturn]] void damaged(const std::string& why) const { fail("it is damaged (" + why + ")"); }
    // Does not return: each fail() or damaged() call below raises, so the cases need no break
    // after them.
    [[noreturn]] void fail(int rc) const {
        // The handle is null when SQLite could not even allocate it; the general text for the code
        // then has to do.
        const std::string message = db_ ? sqlite3_errmsg(db_.get()) : sqlite3_errstr(rc);
        // The low byte of an extended code is its primary code: SQLITE_IOERR_READ is 266, and 266
        // & 0xff gives 10, SQLITE_IOERR.
        switch (rc & 0xff) {
        case SQLITE_NOTADB:
            fail("it is not a model file (not a SQLite database)");
        case SQLITE_CORRUPT:
            damaged(message);
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            fail("it is locked by another process");
        case SQLITE_READONLY:
            fail("it is read-only");
        case SQLITE_PERM:
        case SQLITE_AUTH:
            fail("access to it is denied");
        case SQLITE_FULL:
            fail("the disk is full");
        case SQLITE_CANTOPEN:
            fail("it cannot be opened (" + message + ")");
        case SQLITE_IOERR:
            fail("reading or writing it failed (" + message + ")");
        // A model file that lacks a table or column of the format is damaged.
        case SQLITE_ERROR:
            if (action_ == FileAction::Open)
                damaged(message);
            break;
        default:
            break;
        }
        fail("SQLite error: " + message);
    }

    // May run several statements in one text, as the schema and clearTables need; rows they give
    // are dropped.
    void exec(const char* sql) {
        if (faultPoints_)
            checkFault("file statement");
        const int rc = sqlite3_exec(db_.get(), sql, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            fail(rc);
    }

private:
    // Chooses how messages begin, and whether a plain SQL error counts as damage.
    FileAction action_;
    std::string path_;
    bool faultPoints_;
    std::unique_ptr<sqlite3, CloseDatabase> db_;
};

// A prepared statement that raises through its connection on an error. It keeps a reference to the
// connection and must not outlive it.
class Statement {
public:
    Statement(Connection& db, const char* sql) : db_(db) {
        sqlite3_stmt* raw = nullptr;
        const int rc =
            sqlite3_prepare_v3(db.get(), sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
        // Owned before the check, like the connection's handle; after a failed prepare it is null,
        // which finalizing accepts.
        statement_.reset(raw);
        if (rc != SQLITE_OK)
            db.fail(rc);
    }

    // True while it gives a row.
    bool step() {
        // Every step is a fault point, so reading a table counts one call per row and one for its
        // end.
        if (db_.faultPoints())
            checkFault("file statement");
        const int rc = sqlite3_step(statement_.get());
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        db_.fail(rc);
    }
    // Runs a statement that gives no row, ready to be bound and run again.
    void run() {
        step();
        // SQLite needs the reset before new values can be bound. Bound values stay in place until
        // they are replaced, so a loop must bind every parameter that varies.
        sqlite3_reset(statement_.get());
    }

    // Parameters count from 1, while the columns of the readers below count from 0.
    void bind(int index, std::int64_t value) {
        check(sqlite3_bind_int64(statement_.get(), index, value));
    }
    void bindNull(int index) { check(sqlite3_bind_null(statement_.get(), index)); }
    // SQLITE_TRANSIENT makes SQLite copy the text at once, so a temporary string may be passed.
    void bindText(int index, const std::string& text) {
        check(sqlite3_bind_text64(statement_.get(), index, text.data(), text.size(),
                                  SQLITE_TRANSIENT, SQLITE_UTF8));
    }
    void bindBlob(int index, const std::string& bytes) {
        // An empty value must stay a BLOB of length 0, because NULL marks a value without bytes
        // and the readers tell the two apart.
        if (bytes.empty())
            check(sqlite3_bind_zeroblob(statement_.get(), index, 0));
        else
            check(sqlite3_bind_blob64(statement_.get(), index, bytes.data(), bytes.size(),
                                      SQLITE_TRANSIENT));
    }
    // A name as TEXT when UTF-8 carries it exactly, else as its UTF-16LE bytes.
    void bindName(int index, const UnicodeString& name) {
        if (Codec::isWellFormed(name))
            bindText(index, utf8(name));
        else
            bindBlob(index, Codec::utf16le(name));
    }

    // The readers take each column's value once and read it through the value calls, which
    // cost a fraction of a column call each: opening a model reads millions of columns.
    int type(int column) const { return sqlite3_value_type(value(column)); }
    // The type is checked first, since SQLite would quietly turn a text such as "abc" into 0.
    std::int64_t integer(int column, const char* what) const {
        sqlite3_value* v = value(column);
        if (sqlite3_value_type(v) != SQLITE_INTEGER)
            db_.damaged(std::string(what) + " is not an integer");
        return sqlite3_value_int64(v);
    }
    std::string text(int column, const char* what) const {
        return std::string(textView(column, what));
    }
    // The text in SQLite's own buffer, valid until the next step.
    std::string_view textView(int column, const char* what) const {
        return textOf(value(column), what);
    }
    // The bytes of a BLOB column (null data for NULL); any other type is damage.
    std::pair<const unsigned char*, std::size_t> blob(int column, const char* what) const {
        return blobOf(value(column), what);
    }
    // Accepts both forms that bindName writes. NULL, or bytes that are not valid UTF-16LE, count
    // as damage.
    UnicodeString name(int column, const char* what) const {
        sqlite3_value* v = value(column);
        if (sqlite3_value_type(v) == SQLITE_TEXT) {
            const std::string_view utf8 = textOf(v, what);
            // Most names are short and ASCII: each byte is then its code unit.
            char16_t units[64];
            // A byte with its top bit set belongs to a longer UTF-8 sequence and sends the name to
            // the full conversion, as does a length above 64.
            if (utf8.size() <= std::size(units) &&
                std::all_of(utf8.begin(), utf8.end(), [](char c) { return (c & 0x80) == 0; })) {
                std::copy(utf8.begin(), utf8.end(), units);
                return UnicodeString(units, static_cast<std::int32_t>(utf8.size()));
            }
            return UnicodeString::fromUTF8(
                icu::StringPiece(utf8.data(), static_cast<std::int32_t>(utf8.size())));
        }
        const auto [data, size] = blobOf(v, what);
        std::optional<UnicodeString> name = data ? Codec::fromUtf16le(data, size) : std::nullopt;
        if (!name)
            db_.damaged(std::string(what) + " is not a text");
        return *name;
    }
    GUIDDATA guid(int column, const char* what) const {
        const auto guid = guidFromString(textView(column, what));
        if (!guid)
            db_.damaged(std::string(what) + " is not a GUID");
        return *guid;
    }

private:
    sqlite3_value* value(int column) const {
        // SQLite calls such values unprotected: reading them directly relies on the connection
        // being used by one thread at a time.
        return sqlite3_column_value(statement_.get(), column);
    }
    std::string_view textOf(sqlite3_value* v, const char* what) const {
        if (sqlite3_value_type(v) != SQLITE_TEXT)
            db_.damaged(std::string(what) + " is not a text");
        // The text is fetched before its length because the fetch may convert the value, and the
        // length must be that of the result.
        const auto* data = reinterpret_cast<const char*>(sqlite3_value_text(v));
        return {data, static_cast<std::size_t>(sqlite3_value_bytes(v))};
    }
    std::pair<const unsigned char*, std::size_t> blobOf(sqlite3_value* v, const char* what) const {
        const int type = sqlite3_value_type(v);
        if (type == SQLITE_NULL)
            return {nullptr, 0};
        if (type != SQLITE_BLOB)
            db_.damaged(std::string(what) + " is not a BLOB");
        // SQLite gives a null pointer for an empty BLOB. Pointing at this byte instead keeps null
        // data as the mark of a NULL column.
        static const unsigned char none = 0;
        const void* data = sqlite3_value_blob(v);
        const auto size = static_cast<std::size_t>(sqlite3_value_bytes(v));
        return {size ? static_cast<const unsigned char*>(data) : &none, size};
    }

    void check(int rc) const {
        if (rc != SQLITE_OK)
            db_.fail(rc);
    }

    Connection& db_;
    std::unique_ptr<sqlite3_stmt, FinalizeStatement> statement_;
};

// A transaction that rolls back unless committed.
class Transaction {
public:
    // When the begin statement fails, the constructor raises and no destructor runs, so nothing is
    // rolled back that was never begun.
    Transaction(Connection& db, const char* begin) : db_(db) { db.exec(begin); }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    ~Transaction() {
        // Goes to SQLite directly: exec() can raise, which a destructor must not do, and it would
        // count as a fault point.
        if (open_)
            sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
    }
    void commit() {
        db_.exec("COMMIT");
        // Cleared only after COMMIT has succeeded; a commit that raises still leads to the
        // rollback.
        open_ = false;
    }

private:
    Connection& db_;
    bool open_ = true;
};

// The first column of the first row, or 0 without a row. The statement's own text names the value
// in a damage message.
std::int64_t singleInteger(Connection& db, const char* sql) {
    Statement query(db, sql);
    return query.step() ? query.integer(0, sql) : 0;
}

// The file's format marks; fails unless the file is a model file this program reads. A file
// with no schema at all is reported as false, so that a save can make it a model file.
bool checkFormat(Connection& db) {
    // Both numbers are in SQLite's file header and are 0 in a fresh database, so they can be read
    // before any table is known to exist.
    const std::int64_t application = singleInteger(db, "PRAGMA application_id");
    const std::int64_t version = singleInteger(db, "PRAGMA user_version");
    if (application != applicationId) {
        // Zero marks alone do not show an unused file, as other programs may leave them unset too;
        // only a file without tables may be taken over.
        if (application == 0 && version == 0 &&
            singleInteger(db, "SELECT count(*) FROM sqlite_master") == 0)
            return false;
        db.fail(notAModelFile);
    }
    if (version > formatVersion)
        db.fail(newerFormat(version));
    // The application mark is there but the version was never set to a valid number.
    if (version < 1)
        db.damaged("format version " + std::to_string(version));
    return true;
}

// Expects an open write transaction and leaves the commit to the caller, so a failure anywhere in
// here takes back the clearing as well.
void writeContent(Connection& db, Model& model,
                  const IEOMModelInterface::ProgressCallback& progress) {
    if (!checkFormat(db)) {
        // The tables and both marks belong to the same transaction, so a new file gets all of them
        // or none.
        db.exec(schema);
        db.exec(("PRAGMA application_id = " + std::to_string(applicationId)).c_str());
        db.exec(("PRAGMA user_version = " + std::to_string(formatVersion)).c_str());
    }
    db.exec(clearTables);

    // Prepared only now because SQLite compiles a statement against tables that must already
    // exist.
    Statement insertObject(
        db, "INSERT INTO objects(id, guid, parent, kind, type_name, name, type_group, variant) "
            "VALUES(?, ?, ?, ?, ?, ?, ?, ?)");
    Statement insertAttribute(
        db, "INSERT INTO attributes(object, name, kind, value) VALUES(?, ?, ?, ?)");
    Statement insertReference(
        db, "INSERT INTO object_references(object, name, target, reference_index, backlink) "
            "VALUES(?, ?, ?, ?, ?)");
    Statement insertFlag(db, "INSERT INTO flags(object, flag) VALUES(?, ?)");
    Statement insertMember(db,
                           "INSERT INTO containment(container, member, position) VALUES(?, ?, ?)");

    // Counts the rows as they are written, so the header agrees with what the tables really
    // received.
    Header header{};
    const std::uint64_t total = model.nodeCount();
    std::uint64_t done = 0;
    for (const auto& nodePointer : model.nodes()) {
        const Node& node = *nodePointer;
        if (!node.alive)
            continue;
        const auto objectId = static_cast<std::int64_t>(node.id);
        insertObject.bind(1, objectId);
        insertObject.bindText(2, guidToString(node.guid));
        // The root alone has no parent; its NULL is read back as parent 0.
        if (node.parent)
            insertObject.bind(3, static_cast<std::int64_t>(node.parent->id));
        else
            insertObject.bindNull(3);
        insertObject.bind(4, static_cast<std::int64_t>(node.kind));
        insertObject.bindName(5, node.typeName);
        insertObject.bindName(6, node.name);
        insertObject.bind(7, node.typeGroup);
        insertObject.bindName(8, node.variant);
        insertObject.run();
        ++header[ObjectCount];

        for (const auto* entry : sortedAttributes(node)) {
            const UnicodeString& name = entry->name();
            // References go to a table of their own with target, index and back-link mark. The
            // attributes table therefore never gets the kind Reference, and attributeValue refuses
            // it there.
            if (const auto* reference = entry->get<ObjectReference>()) {
                insertReference.bind(1, objectId);
                insertReference.bindName(2, name);
                insertReference.bindText(3, guidToString(reference->target));
                insertReference.bind(4, static_cast<std::int64_t>(reference->index));
                insertReference.bind(5, entry->backlink() ? 1 : 0);
                insertReference.run();
                ++header[ReferenceCount];
                continue;
            }
            insertAttribute.bind(1, objectId);
            insertAttribute.bindName(2, name);
            insertAttribute.bind(3, static_cast<std::int64_t>(entry->kind()));
            // When the codec gives no bytes the column becomes NULL, which differs from a value of
            // zero bytes.
            if (const auto bytes = Codec::encode(entry->view()))
                insertAttribute.bindBlob(4, *bytes);
            else
                insertAttribute.bindNull(4);
            insertAttribute.run();
            ++header[AttributeCount];
        }
        // Only flags that are set get a row; a missing row means the flag is clear.
        for (std::size_t flag = 0; flag < node.flags.size(); ++flag)
            if (node.flags.test(flag)) {
                insertFlag.bind(1, objectId);
                insertFlag.bind(2, static_cast<std::int64_t>(flag));
                insertFlag.run();
                ++header[FlagCount];
            }
        for (const auto& [position, member] : node.members().contained) {
            insertMember.bind(1, objectId);
            // The member may come later in the objects table than its container: the table has no
            // foreign keys, and memberships are read after all objects.
            insertMember.bind(2, static_cast<std::int64_t>(member->id));
            insertMember.bind(3, static_cast<std::int64_t>(position));
            insertMember.run();
            ++header[ContainmentCount];
        }
        // With 3000 objects this reports at 1024 and 2048; write() gives the final report after
        // the commit.
        if (++done % progressStep == 0 && progress)
            progress(done, total);
    }

    header[Revision] = static_cast<std::int64_t>(model.revision());
    header[NextId] = static_cast<std::int64_t>(model.nextId());
    header[NextPosition] = static_cast<std::int64_t>(model.nextPosition());
    // The header goes in last because its counts are complete only now.
    Statement insertHeader(db, "INSERT INTO model_header(key, value) VALUES(?, ?)");
    for (std::size_t key = 0; key < HeaderKeyCount; ++key) {
        insertHeader.bindText(1, headerKeys[key]);
        insertHeader.bind(2, header[key]);
        insertHeader.run();
    }
}

// Unknown keys are ignored, but each known key must be present with a value that is not negative.
Header readHeaderRows(Connection& db) {
    Statement rows(db, "SELECT key, value FROM model_header");
    Header header{};
    // Tells a missing key from one whose value is 0, such as the flag count of a model without
    // flags.
    std::array<bool, HeaderKeyCount> seen{};
    while (rows.step()) {
        const std::string key = rows.text(0, "a header key");
        for (std::size_t k = 0; k < HeaderKeyCount; ++k)
            if (key == headerKeys[k]) {
                header[k] = rows.integer(1, "a header value");
                seen[k] = true;
            }
    }
    for (std::size_t k = 0; k < HeaderKeyCount; ++k)
        if (!seen[k] || header[k] < 0)
            db.damaged(std::string("the header has no valid ") + headerKeys[k]);
    return header;
}

// Type, variant and attribute names repeat on nearly every row: each distinct one is
// converted once and held once, shared by every object that uses it.
class NameReader {
public:
    // The table must outlive this reader, and the pointers kept below count on interned names
    // staying where they are.
    explicit NameReader(NameTable& names) : names_(names) {}

    // The few names of the last rows are compared first: rows repeat them in turn.
    const UnicodeString& read(const Statement& rows, int column, const char* what) {
        // Names stored as BLOB bypass both caches, which are keyed by UTF-8 text; the name table
        // still makes them shared.
        if (rows.type(column) != SQLITE_TEXT)
            return names_.intern(rows.name(column, what));
        const std::string_view utf8 = rows.textView(column, what);
        // Starting after the last one found: names that take turns are found at once.
        for (std::size_t i = 1; i <= recent_.size(); ++i) {
            // With A, B and C in slots 0, 1 and 2 and rows that repeat them in turn, the search
            // after A begins at slot 1 and meets B at the first comparison. The last found slot is
            // tried last.
            const std::size_t at = (lastRecent_ + i) % recent_.size();
            if (recent_[at].name && recent_[at].text == utf8) {
                lastRecent_ = at;
                return *recent_[at].name;
            }
        }
        const UnicodeString* name;
        if (const auto it = converted_.find(utf8); it != converted_.end()) {
            name = it->second;
        } else {
            name = &names_.intern(rows.name(column, what));
            // Beyond the bound a name is still interned, only not remembered here, so the result
            // is the same and just the conversion repeats.
            if (converted_.size() < maxConverted)
                converted_.emplace(std::string(utf8), name);
        }
        // The slots are refilled in a ring: the ninth name that was not among them replaces the
        // one in slot 0.
        lastRecent_ = nextRecent_++ % recent_.size();
        recent_[lastRecent_].text.assign(utf8);
        recent_[lastRecent_].name = name;
        return *name;
    }

private:
    // The transparent hash lets the map be searched with a view into SQLite's buffer, without
    // building a string for each row.
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const noexcept {
            return std::hash<std::string_view>{}(text);
        }
    };
    struct Recent {
        std::string text;
        // Null marks a slot not filled yet, whose empty text must not match an empty name.
        const UnicodeString* name = nullptr;
    };

    NameTable& names_;
    // The UTF-8 texts already converted, bounded: a file of ever new names still converts each.
    static constexpr std::size_t maxConverted = 4096;
    std::unordered_map<std::string, const UnicodeString*, TextHash, std::equal_to<>> converted_;
    std::array<Recent, 8> recent_;
    std::size_t nextRecent_ = 0;
    std::size_t lastRecent_ = 0;
};

// An attribute row's value, or none when its kind or bytes are not valid.
std::optional<AttributeValue> attributeValue(const Statement& rows) {
    // Both queries that use this must select the kind as column 2 and the value as column 3.
    const std::int64_t kind = rows.integer(2, "an attribute kind");
    const auto [data, size] = rows.blob(3, "an attribute value");
    // None and Reference are refused: an attribute without a value is not stored, and references
    // have their own table.
    if (kind > static_cast<std::int64_t>(AttributeKind::None) &&
        kind <= static_cast<std::int64_t>(AttributeKind::Any) &&
        kind != static_cast<std::int64_t>(AttributeKind::Reference))
        return Codec::decode(static_cast<AttributeKind>(kind), data, size);
    return std::nullopt;
}

// The attribute rows of a large model, the most of its rows, are read on a thread and
// connection of their own while the objects and flags are read. The reader aside gives up on
// anything unusual (a damaged row, an object's rows apart, a header that differs, a lock),
// and the table is then read in line by ContentReader, which says exactly what is wrong.
constexpr std::int64_t rowsWorthReadingAside = 16384;

// The complete attributes of one object, still known by id because the nodes belong to the other
// thread.
struct AttributeGroup {
    std::uint64_t object;
    AttributeTable table;
};
struct AttributesReadAside {
    NameTable names; // before the groups, which refer to it
    std::vector<AttributeGroup> groups; // by object, each object once
};

// A read-only connection to `path` in the state `expected` describes; its calls are not fault
// points, and its failures reach the caller as exceptions to give up on.
class ConnectionAside {
public:
    // BEGIN takes no lock yet; reading the header does, and from then on this connection sees one
    // state. The comparison shows whether it is the state the main connection read.
    ConnectionAside(const std::string& path, const Header& expected)
        : db_(FileAction::Open, path, SQLITE_OPEN_READONLY, false), transaction_(db_, "BEGIN") {
        if (readHeaderRows(db_) != expected)
            db_.fail("it changed while it was read");
    }
    Connection& get() noexcept { return db_; }

private:
    // Declared before the transaction, so that it is destroyed after it and the rollback still has
    // an open connection.
    Connection db_;
    Transaction transaction_;
};

// Gathers the rows of one object at a time into a finished table. It touches no nodes and takes
// its own copy of the header, so it shares no data with the thread that reads the objects.
std::optional<AttributesReadAside> readAttributesAside(const std::string& path, Header expected) {
    try {
        ConnectionAside db(path, expected);
        Statement rows(db.get(), "SELECT object, name, kind, value FROM attributes");
        AttributesReadAside read;
        NameReader names(read.names);
        std::vector<StoredAttribute> gathered;
        std::uint64_t gathering = 0;
        std::int64_t count = 0;
        // Turns the gathered rows into a group and empties the buffer for the next object. Before
        // the first row there is nothing to hand over, which is no failure.
        const auto handOver = [&] {
            if (gathered.empty())
                return true;
            AttributeGroup group{gathering, {}};
            if (!group.table.adopt(gathered))
                return false;
            read.groups.push_back(std::move(group));
            gathered.clear();
            return true;
        };
        while (rows.step()) {
            const std::int64_t object = rows.integer(0, "an attribute's object");
            // Object ids may repeat in a run but not go back: for rows of 3, 3, 5, 3 the last is
            // below 5, so the reader gives up. An id of 0 is refused too, as 0 stands for no
            // object yet.
            if (object <= 0 || static_cast<std::uint64_t>(object) < gathering)
                return std::nullopt;
            if (static_cast<std::uint64_t>(object) != gathering) {
                if (!handOver())
                    return std::nullopt;
                gathering = static_cast<std::uint64_t>(object);
            }
            const UnicodeString& name = names.read(rows, 1, "an attribute name");
            std::optional<AttributeValue> value = attributeValue(rows);
            if (name.isEmpty() || !value)
                return std::nullopt;
            gathered.emplace_back(name, nameHash(NameLess::view(name)), std::move(*value), false);
            ++count;
        }
        // The last object has no following row to trigger its hand-over. The count is compared
        // here because the main reader does not count rows that came from this side.
        if (!handOver() || count != expected[AttributeCount])
            return std::nullopt;
        return read;
    } catch (...) {
        // Nothing is reported from here; a failure costs only the time of reading the table again
        // in line.
        return std::nullopt;
    }
}

// Starts `read` on a thread of its own when the table is large enough to gain from it.
template <class Result>
std::future<std::optional<Result>> startAside(std::optional<Result> (*read)(const std::string&, Header),
                                              const Connection& db, const Header& header,
                                              HeaderKey rows) {
    // An empty future tells the caller to read the table itself.
    if (header[rows] < rowsWorthReadingAside)
        return {};
    try {
        // The path and header are copied for the thread. The future waits for the thread when it
        // is destroyed, so even when the main reader raises, the thread has ended before read() is
        // left.
        return std::async(std::launch::async, read, db.path(), header);
    } catch (const std::system_error&) {
        return {}; // no thread to be had: the table is read in line
    }
}

// Reads the rows into linked nodes, checking everything a model file promises.
class ContentReader {
public:
    explicit ContentReader(Connection& db) : db_(db) {}

    ModelContent read() {
        // The order matters. The header gives the limits that ids and positions are checked
        // against, and the objects must exist before other rows can name them.
        readHeader();
        auto attributes = startAside(&readAttributesAside, db_, header_, AttributeCount);
        readObjects();
        readFlags();
        // Attributes come before references, because whole tables are adopted only by nodes that
        // have no attributes yet.
        if (!attributes.valid() || !adoptAttributes(attributes.get()))
            readAttributes();
        readReferences();
        readContainment();
        content_.revision = static_cast<std::uint64_t>(header_[Revision]);
        // Moves the content out, so a reader is good for a single read.
        return std::move(content_);
    }

private:
    void readHeader() {
        header_ = readHeaderRows(db_);
        content_.nextId = static_cast<std::uint64_t>(header_[NextId]);
        content_.nextPosition = static_cast<std::uint64_t>(header_[NextPosition]);
    }

    void readObjects() {
        Statement rows(
            db_, "SELECT id, guid, parent, kind, type_name, name, type_group, variant FROM objects "
                 "ORDER BY id");
        // Parents are kept aside and linked after the loop, since an object moved under a newer
        // one has a parent with a higher id, which has not been read yet.
        std::vector<std::uint64_t> parents;
        if (header_[ObjectCount] > 0) {
            // The header's count only decides how much is reserved, at most 1 << 24 (16777216)
            // entries; the real number of rows is checked after the loop.
            const auto expected = static_cast<std::size_t>(
                std::min<std::int64_t>(header_[ObjectCount], maxReservedObjects));
            content_.nodes.reserve(expected);
            content_.byGuid.reserve(expected);
            parents.reserve(expected);
        }
        while (rows.step()) {
            auto node = std::make_shared<Node>();
            const std::int64_t id = rows.integer(0, "an object id");
            // Strictly rising ids keep the node list fit for binary search, and ids below the next
            // id cannot collide with objects created later.
            if (id <= 0 || static_cast<std::uint64_t>(id) >= content_.nextId ||
                (!content_.nodes.empty() &&
                 static_cast<std::uint64_t>(id) <= content_.nodes.back()->id))
                db_.damaged("object id " + std::to_string(id) + " is out of range or repeated");
            node->id = static_cast<std::uint64_t>(id);
            node->guid = rows.guid(1, "an object GUID");
            if (node->guid.isNull() || !content_.byGuid.insert(*node))
                db_.damaged("object " + std::to_string(id) + " has a null or repeated GUID");
            // No object has the id 0, so it can stand for no parent. On any object but the first
            // it fails in indexOf as a missing object.
            parents.push_back(rows.type(2) == SQLITE_NULL
                                  ? 0
                                  : static_cast<std::uint64_t>(rows.integer(2, "a parent")));
            const std::int64_t kind = rows.integer(3, "an object kind");
            if (kind < 0 || kind > static_cast<std::int64_t>(StoredObjectKind::ModelRoot))
                db_.damaged("object " + std::to_string(id) + " has the unknown kind " +
                            std::to_string(kind));
            node->kind = static_cast<StoredObjectKind>(kind);
            node->typeName = SharedText(sharedName(rows, 4, "a type name"));
            node->name = rows.name(5, "an object name");
            // SQLite holds 64-bit integers, so the value is checked before it is narrowed to 32
            // bits.
            const std::int64_t group = rows.integer(6, "a type group");
            if (group < std::numeric_limits<std::int32_t>::min() ||
                group > std::numeric_limits<std::int32_t>::max())
                db_.damaged("object " + std::to_string(id) + " has the type group " +
                            std::to_string(group));
            node->typeGroup = static_cast<std::int32_t>(group);
            node->variant = SharedText(sharedName(rows, 7, "a variant"));
            content_.nodes.push_back(std::move(node));
        }
        expectCount(ObjectCount, content_.nodes.size(), "objects");
        // The root has the lowest id and so comes first; Model's constructor takes the first node
        // as the root without looking further.
        if (content_.nodes.empty() || parents.front() != 0 ||
            content_.nodes.front()->kind != StoredObjectKind::ModelRoot)
            db_.damaged("the model has no root object first");
        // Each parent's index of named children is made the size it will have at once.
        std::vector<std::size_t> parentIndex(content_.nodes.size());
        std::vector<std::uint32_t> namedChildren(content_.nodes.size());
        for (std::size_t i = 1; i < content_.nodes.size(); ++i) {
            parentIndex[i] = indexOf(parents[i], "parent");
            if (!content_.nodes[i]->name.isEmpty())
                ++namedChildren[parentIndex[i]];
        }
        // A lone named child needs no reservation.
        for (std::size_t i = 0; i < content_.nodes.size(); ++i)
            if (namedChildren[i] > 1)
                content_.nodes[i]->ownMembers().named.reserve(namedChildren[i]);
        for (std::size_t i = 1; i < content_.nodes.size(); ++i) {
            Node& node = *content_.nodes[i];
            Node& parent = *content_.nodes[parentIndex[i]];
            if (node.kind == StoredObjectKind::ModelRoot || &parent == &node)
                db_.damaged("object " + std::to_string(node.id) + " is a second root");
            // attachChild refuses a second child with the same type and name, the rule that
            // createNode, rename and reparent also keep.
            if (!attachChild(parent, node))
                db_.damaged("two objects " + describe(node) + " under one parent");
        }
        // Every object must hang below the root: a parent cycle would leave some out.
        std::size_t reached = 0;
        // Walks down from the root and counts. If objects 2 and 3 name each other as parents below
        // no one, 3 objects were read but only 1 is reached. Each node hangs under one parent, so
        // none is counted twice.
        std::vector<const Node*> pending{content_.nodes.front().get()};
        while (!pending.empty()) {
            const Node* node = pending.back();
            pending.pop_back();
            ++reached;
            for (const Node* child : node->children())
                pending.push_back(child);
        }
        if (reached != content_.nodes.size())
            db_.damaged("some objects are not below the root object");
    }

    void readAttributes() {
        Statement rows(db_, "SELECT object, name, kind, value FROM attributes");
        std::size_t count = 0;
        while (rows.step()) {
            // A negative id becomes a huge number in the cast and is reported as a missing object.
            // Unlike the reader aside, this loop takes an object's rows in any order.
            Node* node = find(static_cast<std::uint64_t>(rows.integer(0, "an attribute's object")),
                              "attribute");
            const UnicodeString& name = sharedName(rows, 1, "an attribute name");
            std::optional<AttributeValue> value = attributeValue(rows);
            if (!value)
                db_.damaged("the attribute \"" + utf8(name) + "\" of " + describe(*node) +
                            " has no valid value");
            addAttribute(*node, name, std::move(*value), false);
            ++count;
        }
        expectCount(AttributeCount, count, "attributes");
    }

    void readReferences() {
        Statement rows(
            db_, "SELECT object, name, target, reference_index, backlink FROM object_references");
        std::size_t count = 0;
        while (rows.step()) {
            Node* node = find(static_cast<std::uint64_t>(rows.integer(0, "a reference's object")),
                              "reference");
            const UnicodeString& name = sharedName(rows, 1, "a reference name");
            // Only the form of the target is checked: it may be null or name an object that the
            // model does not hold.
            ObjectReference reference{
                rows.guid(2, "a reference target"),
                static_cast<std::uint64_t>(rows.integer(3, "a reference index"))};
            const std::int64_t backlink = rows.integer(4, "a back-link mark");
            if (backlink != 0 && backlink != 1)
                db_.damaged("a back-link mark is not 0 or 1");
            addAttribute(*node, name, reference, backlink == 1);
            // Rows of one object normally follow each other, so comparing with the last entry
            // avoids most repeats.
            if (content_.withReferences.empty() || content_.withReferences.back() != node)
                content_.withReferences.push_back(node);
            ++count;
        }
        expectCount(ReferenceCount, count, "references");
    }

    void readFlags() {
        Statement rows(db_, "SELECT object, flag FROM flags");
        std::size_t count = 0;
        while (rows.step()) {
            Node* node =
                find(static_cast<std::uint64_t>(rows.integer(0, "a flag's object")), "flag");
            const std::int64_t flag = rows.integer(1, "a flag number");
            // The range is tested first, so the repeat test sees only numbers that are valid.
            if (flag < 0 || flag >= static_cast<std::int64_t>(node->flags.size()) ||
                node->flags.test(static_cast<std::size_t>(flag)))
                db_.damaged("flag " + std::to_string(flag) + " of " + describe(*node) +
                            " is out of range or repeated");
            node->flags.set(static_cast<std::size_t>(flag));
            ++count;
        }
        expectCount(FlagCount, count, "flags");
    }

    void readContainment() {
        Statement rows(db_, "SELECT container, member, position FROM containment");
        std::size_t count = 0;
        while (rows.step()) {
            Node* container =
                find(static_cast<std::uint64_t>(rows.integer(0, "a container")), "container");
            Node* member = find(static_cast<std::uint64_t>(rows.integer(1, "a member")), "member");
            const std::int64_t position = rows.integer(2, "a position");
            // A member belongs to one container at most and never to itself, and its position must
            // be below the next free one. The insertion comes last, so it happens only when the
            // other conditions hold, and it fails when the position is taken.
            if (container->kind != StoredObjectKind::GenericContainer || member->container ||
                member == container || position <= 0 ||
                static_cast<std::uint64_t>(position) >= content_.nextPosition ||
                !container->ownMembers()
                     .contained.emplace(static_cast<std::uint64_t>(position), member)
                     .second)
                db_.damaged("the membership of " + describe(*member) + " in " +
                            describe(*container) + " is invalid");
            member->container = container;
            member->containerPosition = static_cast<std::uint64_t>(position);
            ++count;
        }
        expectCount(ContainmentCount, count, "memberships");
    }

    const UnicodeString& sharedName(const Statement& rows, int column, const char* what) {
        return names_.read(rows, column, what);
    }

    // What a reader aside found goes in whole or not at all: false when some object it names
    // is missing or already has attributes, and then nothing changed.
    bool adoptAttributes(std::optional<AttributesReadAside> read) {
        if (!read)
            return false;
        // The first loop only looks and collects; nothing is moved until every group has found its
        // node, which is what lets the in-line reader start afresh after a refusal.
        std::vector<Node*> targets;
        targets.reserve(read->groups.size());
        for (const auto& group : read->groups) {
            Node* node = lookup(group.object);
            if (!node || node->attributes.size() != 0)
                return false;
            targets.push_back(node);
        }
        // The adopted tables refer to these names, so the model's table takes them over along with
        // the attributes.
        content_.names.absorb(std::move(read->names));
        for (std::size_t i = 0; i < targets.size(); ++i)
            targets[i]->attributes = std::move(read->groups[i].table);
        return true;
    }

    // For rows that must name an existing object: a missing one is damage. lookup() gives null
    // instead, for the caller that can still fall back.
    Node* find(std::uint64_t id, const char* role) {
        return content_.nodes[indexOf(id, role)].get();
    }
    Node* lookup(std::uint64_t id) {
        const std::size_t at = position(id);
        return at < content_.nodes.size() ? content_.nodes[at].get() : nullptr;
    }
    std::size_t indexOf(std::uint64_t id, const char* role) {
        const std::size_t at = position(id);
        if (at >= content_.nodes.size())
            db_.damaged(std::string("a ") + role + " names the missing object " +
                        std::to_string(id));
        return at;
    }
    // The position of the object with this id, or the number of objects when there is none.
    std::size_t position(std::uint64_t id) {
        const auto& nodes = content_.nodes;
        if (lastFound_ < nodes.size() && nodes[lastFound_]->id != id) {
            // Rows mostly name the same object as before or the next one, so these two are tried
            // before the binary search. With ids 1, 2 and 5 and the last hit on 2, a row for 5 is
            // found one place on.
            if (lastFound_ + 1 < nodes.size() && nodes[lastFound_ + 1]->id == id)
                ++lastFound_;
            else
                lastFound_ = static_cast<std::size_t>(
                    lowerBoundById(nodes, id) - nodes.begin());
        }
        if (lastFound_ >= nodes.size() || nodes[lastFound_]->id != id)
            return nodes.size();
        return lastFound_;
    }

    void addAttribute(Node& node, const UnicodeString& name, AttributeValue value, bool backlink) {
        // emplace does not replace an existing attribute, so a repeated name shows up as a failed
        // insertion. This also catches a reference named like a plain attribute of the same
        // object.
        if (name.isEmpty() || !node.attributes.emplace(name, std::move(value), backlink).second)
            db_.damaged("an attribute name of " + describe(node) + " is empty or repeated");
    }

    void expectCount(HeaderKey key, std::size_t found, const char* what) const {
        if (static_cast<std::uint64_t>(header_[key]) != found)
            db_.damaged("it holds " + std::to_string(found) + " " + what +
                        " where its header says " + std::to_string(header_[key]));
    }

    Connection& db_;
    Header header_{};
    ModelContent content_;
    std::size_t lastFound_ = 0;
    // What the header's object count may reserve ahead: a damaged count cannot claim more.
    static constexpr std::int64_t maxReservedObjects = 1 << 24;
    // Refers to the name table inside content_, which therefore must stay in place until the
    // reading is done.
    NameReader names_{content_.names};
};

// Removes a file this program has just created unless told to keep it.
class NewFileGuard {
public:
    explicit NewFileGuard(std::string path) : path_(std::move(path)) {}
    // A copy would remove the file a second time, perhaps after the first guard was told to keep
    // it.
    NewFileGuard(const NewFileGuard&) = delete;
    NewFileGuard& operator=(const NewFileGuard&) = delete;
    ~NewFileGuard() {
        if (!kept_) {
            ::unlink(path_.c_str());
            ::unlink((path_ + "-journal").c_str());
        }
    }
    void keep() noexcept { kept_ = true; }

private:
    std::string path_;
    bool kept_ = false;
};

void write(FileAction action, Model& model, const IEOMModelInterface::ProgressCallback& progress) {
    // Used for creating and for saving. A file that has disappeared since the model was opened is
    // made anew, and checkFormat then finds it empty and has the tables written.
    Connection db(action, model.path(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    // SQLite falls back to a read-only connection when the file is write-protected, so this is
    // asked before any work is done.
    if (sqlite3_db_readonly(db.get(), "main") == 1)
        db.fail("it is read-only");
    // A rollback journal synced at every step: a save that returns is on disk, and one cut
    // short leaves a journal that the next opening uses to restore the previous state.
    db.exec("PRAGMA journal_mode = DELETE");
    // Set before the transaction begins, because SQLite does not let this be changed inside one.
    db.exec("PRAGMA synchronous = FULL");
    // IMMEDIATE takes the write lock now, so a file locked by another process is reported before
    // the rows are written, not halfway.
    Transaction transaction(db, "BEGIN IMMEDIATE");
    writeContent(db, model, progress);
    transaction.commit();
    // Reported after the commit, so a caller that sees done equal to total knows that the save has
    // succeeded.
    if (progress)
        progress(model.nodeCount(), model.nodeCount());
}

} // namespace

void fileError(FileAction action, const std::string& path, const std::string& cause) {
    raise(ErrorCode::FileError,
          std::string(actionText(action)) + " the model file \"" + path + "\": " + cause);
}

void createModelFile(Model& model) {
    // O_EXCL makes the check for an existing file and the creation one step, so a file that is
    // already there is never overwritten. The empty file left here is one that SQLite opens as a
    // database without tables.
    const int fd = ::open(model.path().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        fileError(FileAction::Create, model.path(),
                  errno == EEXIST ? "it already exists" : std::strerror(errno));
    ::close(fd);
    // Set up only after this call has created the file itself, so an existing file of that name is
    // never removed.
    NewFileGuard guard(model.path());
    write(FileAction::Create, model, {});
    // The new file's folder entry must reach the disk too, or a crash could lose the file.
    const std::string folder = std::filesystem::path(model.path()).parent_path().string();
    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool synced = folderFd >= 0 && ::fsync(folderFd) == 0;
    if (folderFd >= 0)
        ::close(folderFd);
    if (!synced)
        fileError(FileAction::Create, model.path(),
                  std::string("its folder cannot be synced: ") + std::strerror(errno));
    // From here on nothing can fail, so the file stays.
    guard.keep();
}

void saveModelFile(Model& model, const IEOMModelInterface::ProgressCallback& progress) {
    write(FileAction::Save, model, progress);
}

ModelContent loadModelFile(const std::string& path) {
    // Read-write, so that opening after an interrupted save rolls the file back to the state
    // of the last complete save; reading alone writes nothing.
    Connection db(FileAction::Open, path, SQLITE_OPEN_READWRITE);
    // One transaction around all the queries makes them see the same state, even when another
    // process saves between two of them.
    Transaction transaction(db, "BEGIN");
    // A save may fill such an empty file, but there is no model in it to load.
    if (!checkFormat(db))
        db.fail("it is not a model file (it holds no tables)");
    ModelContent content = ContentReader(db).read();
    // Ends the read and gives up its lock. The content was copied out of SQLite's buffers and does
    // not need the connection any more.
    transaction.commit();
    return content;
}

} // namespace OLV::EOM::Store
