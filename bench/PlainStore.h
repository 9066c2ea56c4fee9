// The baseline of the save and open benchmarks: the rows of a model of tables in the model
// file's own row layout, written with plain SQLite prepared inserts in one transaction and read
// back with one select, under the same journal and synchronous settings as the model store.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace bench {

// write needs a path without these tables, as CREATE TABLE fails on existing ones, so callers
// delete the file first. Errors that the helpers detect surface as std::runtime_error.
class PlainStore {
public:
    PlainStore(std::string path, long tables, int columnLength)
        : path_(std::move(path)), tables_(tables), columnLength_(columnLength) {}

    // Writes nine rows per table: one object, four attributes and four flags. 100000 tables
    // therefore make 900000 rows, all through three statements prepared once.
    void write() {
        sqlite3* db = open(path_);
        // Both settings have to precede BEGIN, because SQLite does not change the journal mode or
        // the synchronous level inside a transaction.
        exec(db, "PRAGMA journal_mode = DELETE");
        exec(db, "PRAGMA synchronous = FULL");
        exec(db, "CREATE TABLE objects(id INTEGER PRIMARY KEY, guid TEXT NOT NULL, parent INTEGER, kind INTEGER NOT NULL,"
                 " type_name NOT NULL, name NOT NULL, type_group INTEGER NOT NULL, variant NOT NULL);"
                 "CREATE TABLE attributes(object INTEGER NOT NULL, name NOT NULL, kind INTEGER NOT NULL, value BLOB);"
                 "CREATE TABLE flags(object INTEGER NOT NULL, flag INTEGER NOT NULL);");
        // One transaction around all rows means one synced commit; without it each insert would
        // commit and sync on its own.
        exec(db, "BEGIN");
        sqlite3_stmt* object = prepare(db, "INSERT INTO objects VALUES(?, ?, ?, 0, ?, ?, 0, '')");
        sqlite3_stmt* attribute = prepare(db, "INSERT INTO attributes VALUES(?, ?, ?, ?)");
        sqlite3_stmt* flag = prepare(db, "INSERT INTO flags VALUES(?, ?)");
        std::vector<double> values(static_cast<std::size_t>(columnLength_));
        for (long t = 0; t < tables_; ++t) {
            // Ids start at 2, so table 0 gets id 2. Id 1 is what every row names as its parent,
            // and no row of that id is written here.
            const std::int64_t id = t + 2;
            const std::string name = "table " + std::to_string(t);
            sqlite3_bind_int64(object, 1, id);
            sqlite3_bind_text(object, 2, "{00000000-0000-0000-0000-000000000000}", -1, SQLITE_STATIC);
            sqlite3_bind_int64(object, 3, 1);
            sqlite3_bind_text(object, 4, "Shared::RealRealTable", -1, SQLITE_STATIC);
            // SQLite copies this text because the binding outlives the string of this iteration;
            // the literals around it last for the whole program and need no copy.
            sqlite3_bind_text(object, 5, name.c_str(), -1, SQLITE_TRANSIENT);
            run(db, object);
            for (int u = 1; u <= 2; ++u) {
                // A unit is 12 bytes: 4 leading bytes, of which the first holds u, and then an
                // 8-byte double left at zero. readAll relies on the double starting at offset 4.
                unsigned char unit[12] = {};
                unit[0] = static_cast<unsigned char>(u);
                insertAttribute(db, attribute, id, u == 1 ? "Column1Units" : "Column2Units", 4, unit, sizeof unit);
            }
            for (int c = 1; c <= 2; ++c) {
                // The formula matches the one that fills our model, so both sides store the same
                // numbers. Table 3, column 2, element 4 gives 3 + 1 + 0.5 = 4.5.
                for (int i = 0; i < columnLength_; ++i)
                    values[static_cast<std::size_t>(i)] = static_cast<double>(t) + c * 0.5 + i * 0.125;
                insertAttribute(db, attribute, id, c == 1 ? "Column1Values" : "Column2Values", 8, values.data(),
                                values.size() * sizeof(double));
            }
            for (int f = 0; f < 4; ++f) {
                sqlite3_bind_int64(flag, 1, id);
                sqlite3_bind_int64(flag, 2, f);
                run(db, flag);
            }
        }
        // Statements must be finalized before the close, since sqlite3_close refuses a connection
        // that still has any.
        for (auto* s : {object, attribute, flag})
            sqlite3_finalize(s);
        exec(db, "COMMIT");
        sqlite3_close(db);
    }

    // Reads every row back with one select; returns a sum of the values so nothing is skipped.
    static double readAll(const std::string& path) {
        sqlite3* db = open(path);
        // The join yields one row per attribute, four for each table, with the table's name
        // repeated in each.
        sqlite3_stmt* rows = prepare(db, "SELECT o.name, a.name, a.kind, a.value FROM attributes a "
                                         "JOIN objects o ON o.id = a.object");
        double sum = 0;
        while (sqlite3_step(rows) == SQLITE_ROW) {
            // The pointer belongs to SQLite and is good only until the next step, so the values
            // are added up within this pass.
            const auto* blob = static_cast<const unsigned char*>(sqlite3_column_blob(rows, 3));
            const int bytes = sqlite3_column_bytes(rows, 3);
            // Asking for the lengths makes SQLite fetch both names, so the text is read as well as
            // the numbers.
            sum += static_cast<double>(sqlite3_column_bytes(rows, 0) + sqlite3_column_bytes(rows, 1));
            if (sqlite3_column_int(rows, 2) == 8) {
                // The bound leaves out a tail shorter than 8 bytes; a 128-byte blob gives 16
                // values. memcpy is used because a blob need not be aligned for double.
                for (int i = 0; i + 8 <= bytes; i += 8) {
                    double v;
                    std::memcpy(&v, blob + i, sizeof v);
                    sum += v;
                }
            } else if (bytes >= 12) {
                double real;
                std::memcpy(&real, blob + 4, sizeof real);
                sum += real;
            }
        }
        sqlite3_finalize(rows);
        sqlite3_close(db);
        return sum;
    }

private:
    static sqlite3* open(const std::string& path) {
        sqlite3* db = nullptr;
        if (sqlite3_open(path.c_str(), &db) != SQLITE_OK)
            throw std::runtime_error("plain store: cannot open " + path);
        return db;
    }
    static void exec(sqlite3* db, const char* sql) {
        if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string("plain store: ") + sqlite3_errmsg(db));
    }
    static sqlite3_stmt* prepare(sqlite3* db, const char* sql) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string("plain store: ") + sqlite3_errmsg(db));
        return s;
    }
    // Expects a statement that returns no rows. The reset makes it ready for the next bindings,
    // which replace the old ones that a reset leaves in place.
    static void run(sqlite3* db, sqlite3_stmt* s) {
        if (sqlite3_step(s) != SQLITE_DONE)
            throw std::runtime_error(std::string("plain store: ") + sqlite3_errmsg(db));
        sqlite3_reset(s);
    }
    static void insertAttribute(sqlite3* db, sqlite3_stmt* s, std::int64_t id, const char* name, int kind,
                                const void* value, std::size_t bytes) {
        sqlite3_bind_int64(s, 1, id);
        sqlite3_bind_text(s, 2, name, -1, SQLITE_STATIC);
        sqlite3_bind_int64(s, 3, kind);
        // The copy lets callers reuse or discard their buffer at once: units live on the stack of
        // a short loop, and both columns share one vector.
        sqlite3_bind_blob(s, 4, value, static_cast<int>(bytes), SQLITE_TRANSIENT);
        run(db, s);
    }

    std::string path_;
    long tables_;
    int columnLength_;
};

} // namespace bench
