// olvhost table export and olvhost table import: a table's two columns as CSV (see Csv.h);
// export writes the table's name and units as comments, and every value in its shortest form
// that reads back exactly.
#include "Commands.h"
#include "Csv.h"
#include "Values.h"

#include "olv/eom/EOMExceptions.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <vector>

namespace olvhost {

namespace {

// Copies nothing itself: it hands the vector's pointer and length to the array constructor.
ArrayPtr1<double> toArray(const std::vector<double>& values) { return ArrayPtr1<double>(values.data(), values.size()); }

} // namespace

int runTableExport(const std::string& path, const std::string& tableName, const std::string& out) {
    Host host;
    auto model = host.openModel(path);
    auto tables = host.manager<IEOMRealRealTableManagerInterface>("Shared::RealRealTable");
    OLVSmartPointer<IEOMRealRealTableInterface> table;
    // An OLVException_24 from open is reported as a missing table, which gives the user one line
    // with the file and the table name.
    try {
        table = tables->open(ustr(tableName), asService(model->getRootObject()));
    } catch (const OLVException_24&) {
        throw HostError(path + ": no table named \"" + tableName + "\"");
    }
    // The whole CSV is built in memory first, so an exception while reading the table comes before
    // the output file is opened and truncated.
    std::ostringstream csv;
    csv << "# table " << tableName << "\n";
    if (table->isColumn1UnitsSet())
        csv << "# units1 " << formatUnits(table->getColumn1Units()) << "\n";
    if (table->isColumn2UnitsSet())
        csv << "# units2 " << formatUnits(table->getColumn2Units()) << "\n";
    csv << "column1,column2\n";
    const auto first = table->getColumn1Values();
    const auto second = table->getColumn2Values();
    // The columns may differ in length. With 3 and 2 values there are three rows, and the last one
    // ends in a bare comma because its second cell is empty.
    for (std::size_t i = 0; i < std::max(first.size(), second.size()); ++i)
        csv << (i < first.size() ? formatDouble(first[i]) : "") << ','
            << (i < second.size() ? formatDouble(second[i]) : "") << '\n';
    if (out.empty() || out == "-") {
        std::cout << csv.str();
    } else {
        std::ofstream file(out, std::ios::binary | std::ios::trunc);
        // The stream tests false both when the file could not be opened and when the write reports
        // an error, so one check serves both.
        if (!(file << csv.str()))
            throw HostError(out + ": cannot write the file");
    }
    return 0;
}

int runTableImport(const std::string& path, const std::string& tableName, const std::string& csvFile,
                   const std::optional<std::string>& units1, const std::optional<std::string>& units2) {
    // Each condition below also stores the parsed units, so u1 and u2 stay empty when their option
    // is absent. Units and CSV are read before the host starts, so bad input is reported without
    // opening the model.
    std::optional<FloatValue> u1, u2;
    if (units1 && !(u1 = parseUnits(*units1)))
        throw HostError("--units1 \"" + *units1 + "\": expected INTEGER:REAL");
    if (units2 && !(u2 = parseUnits(*units2)))
        throw HostError("--units2 \"" + *units2 + "\": expected INTEGER:REAL");
    const Columns columns = readCsvFile(csvFile);

    Host host;
    auto model = host.openModel(path);
    auto tables = host.manager<IEOMRealRealTableManagerInterface>("Shared::RealRealTable");
    const OLVIService root = asService(model->getRootObject());
    OLVSmartPointer<IEOMRealRealTableInterface> table;
    // Import creates the table when open throws an EOMException; other exception types pass on to
    // the caller.
    try {
        table = tables->open(ustr(tableName), root);
    } catch (const EOM::EOMException&) {
        table = tables->create(ustr(tableName), root);
    }
    // Both columns are replaced by the CSV's, not appended to. The units setters run only for
    // options that were given, so importing without them makes no change to the units here.
    table->setColumn1Values(toArray(columns.first));
    table->setColumn2Values(toArray(columns.second));
    if (u1)
        table->setColumn1Units(*u1);
    if (u2)
        table->setColumn2Units(*u2);
    // The only save in this command: an exception in any step above leaves the function before it
    // is reached.
    host.save(model);
    std::printf("%s: table \"%s\" has %zu and %zu values\n", path.c_str(), tableName.c_str(), columns.first.size(),
                columns.second.size());
    return 0;
}

} // namespace olvhost
