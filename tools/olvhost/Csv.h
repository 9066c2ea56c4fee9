// The CSV form of a table's two columns.
//
// '#' lines are comments, the first other line is the header naming two columns, then one row
// per index with the column 1 and column 2 values, separated by ',' or ';' (as the header is).
// A column shorter than the other leaves its cells empty at the end. A malformed line is a
// HostError naming the file and the line number.
#pragma once

#include "Host.h"

#include <string>
#include <vector>

namespace olvhost {

struct Columns {
    std::vector<double> first, second;
};

Columns readCsvText(const std::string& text, const std::string& fileName);
Columns readCsvFile(const std::string& fileName);

} // namespace olvhost
