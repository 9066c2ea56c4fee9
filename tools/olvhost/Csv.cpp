/*
 * Turns two-column CSV text into two vectors of doubles. readCsvFile loads the whole file and
 * hands its text to readCsvText, which goes through it line by line, takes the separator from the
 * header and sends each later row through splitCells and parseDouble. The first malformed line
 * ends the reading with an exception, so a caller never gets half-read columns.
 */
#include "Csv.h"

#include "Values.h"

#include <fstream>
#include <sstream>

namespace olvhost {

namespace {

// The last cell is added after the loop, so n separators give n + 1 cells and a trailing separator
// gives an empty last cell. Quotation marks have no special meaning: a separator between them
// still splits.
std::vector<std::string> splitCells(const std::string& line, char separator) {
    std::vector<std::string> cells;
    std::string cell;
    for (char c : line) {
        if (c == separator) {
            cells.push_back(cell);
            cell.clear();
        } else {
            cell += c;
        }
    }
    cells.push_back(cell);
    for (auto& c : cells) {
        const auto b = c.find_first_not_of(" \t");
        const auto e = c.find_last_not_of(" \t");
        c = b == std::string::npos ? std::string() : c.substr(b, e - b + 1);
    }
    return cells;
}

[[noreturn]] void badLine(const std::string& file, std::size_t line, const std::string& why) {
    throw HostError(file + ":" + std::to_string(line) + ": " + why);
}

} // namespace

Columns readCsvText(const std::string& text, const std::string& file) {
    Columns columns;
    // Zero means that the header has not been seen yet.
    char separator = 0;
    bool firstEnded = false, secondEnded = false;
    std::istringstream in(text);
    std::string line;
    std::size_t number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.find('\0') != std::string::npos)
            badLine(file, number, "the line holds a NUL byte");
        const auto start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#')
            continue;
        if (!separator) {
            // A ';' anywhere in the header wins over ',', so "a,b;c" has the two columns "a,b" and
            // "c".
            separator = line.find(';') != std::string::npos ? ';' : ',';
            if (splitCells(line, separator).size() != 2)
                badLine(file, number, "the header must name two columns");
            continue;
        }
        const auto cells = splitCells(line, separator);
        if (cells.size() != 2)
            badLine(file, number, "expected 2 values separated by '" + std::string(1, separator) + "', found " +
                                      std::to_string(cells.size()));
        for (std::size_t c = 0; c < 2; ++c) {
            // A column ends at its first empty cell. The rows "1,5", "2," and "3," give three
            // values and one value; a following "4,6" is refused because of column 2.
            bool& ended = c == 0 ? firstEnded : secondEnded;
            if (cells[c].empty()) {
                ended = true;
                continue;
            }
            if (ended)
                badLine(file, number, "column " + std::to_string(c + 1) + " has a value after an empty cell");
            const auto value = parseDouble(cells[c]);
            if (!value)
                badLine(file, number, "\"" + cells[c] + "\" is not a number in range");
            (c == 0 ? columns.first : columns.second).push_back(*value);
        }
    }
    if (!separator)
        throw HostError(file + ": no header line");
    return columns;
}

Columns readCsvFile(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw HostError(file + ": cannot read the file");
    std::stringstream text;
    text << in.rdbuf();
    return readCsvText(text.str(), file);
}

} // namespace olvhost
