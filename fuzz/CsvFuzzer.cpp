// Fuzzes the host's CSV reader: any text is either read into two columns or refused with an
// error naming its line; a text that is read writes back (shortest form) and reads again to the
// same values, bit for bit.
#include "Csv.h"
#include "Values.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool sameBits(const std::vector<double>& a, const std::vector<double>& b) {
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    olvhost::Columns columns;
    try {
        columns = olvhost::readCsvText(text, "fuzz.csv");
    } catch (const olvhost::HostError& e) {
        if (std::strncmp(e.what(), "fuzz.csv:", 9) != 0)
            std::abort();
        return 0;
    }
    std::string again = "column1,column2\n";
    const std::size_t rows = std::max(columns.first.size(), columns.second.size());
    for (std::size_t i = 0; i < rows; ++i)
        again += (i < columns.first.size() ? olvhost::formatDouble(columns.first[i]) : "") + "," +
                 (i < columns.second.size() ? olvhost::formatDouble(columns.second[i]) : "") + "\n";
    const olvhost::Columns reread = olvhost::readCsvText(again, "again.csv");
    // NaN payloads are not kept by the text form; every other value is.
    auto canonical = [](std::vector<double> v) {
        for (double& d : v)
            if (d != d)
                d = std::numeric_limits<double>::quiet_NaN();
        return v;
    };
    if (!sameBits(canonical(columns.first), canonical(reread.first)) ||
        !sameBits(canonical(columns.second), canonical(reread.second)))
        std::abort();
    return 0;
}
