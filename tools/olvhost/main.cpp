// olvhost: the command-line host of the framework. It starts the kernel, loads the components
// by name and works on model files.
//
// Exit status: 0 on success, 1 on an error (one line naming the file, object or input), 2 on a
// usage error.
#include "Commands.h"

#include <CLI/CLI.hpp>

#include <cstdio>

// Options are bound to the local variables by reference and filled in by parse, so the variables
// must stay in scope until then and hold their defaults when an option is absent. After parsing,
// one command is chosen and its return value becomes the exit status.
int main(int argc, char** argv) {
    CLI::App app{"olvhost: build, inspect and convert object-model files"};
    app.require_subcommand(1);

    app.add_subcommand("info", "Show the component's version facts, object service and scripting types");

    auto* demo = app.add_subcommand("demo", "Build a sample model, save it and check it reads back the same");
    // The initial value is what demo uses when FILE is left out, since that option is not
    // required.
    std::string demoFile = "demo.olvm";
    demo->add_option("FILE", demoFile, "Model file to write (default: demo.olvm)");

    auto* dump = app.add_subcommand("dump", "Print every object of a model with its attributes and set flags");
    std::string dumpFile;
    bool json = false;
    dump->add_option("FILE", dumpFile, "Model file")->required();
    dump->add_flag("--json", json, "Write JSON instead of a readable tree");

    auto* table = app.add_subcommand("table", "Move a table's two columns between a model and CSV");
    table->require_subcommand(1);
    auto* exportCommand = table->add_subcommand("export", "Write a table's columns as CSV");
    // Export and import share modelFile and tableName. This works because table requires exactly
    // one subcommand, so only one of the two fills them in a run.
    std::string modelFile, tableName, outFile, csvFile;
    exportCommand->add_option("FILE", modelFile, "Model file")->required();
    exportCommand->add_option("NAME", tableName, "Table name")->required();
    exportCommand->add_option("-o,--output", outFile, "CSV file to write (default: standard output)");
    auto* importCommand = table->add_subcommand("import", "Read a table's columns from CSV and save the model");
    // Optional, so that import can tell units that were not given from units that were, and leave
    // the former alone.
    std::optional<std::string> units1, units2;
    importCommand->add_option("FILE", modelFile, "Model file")->required();
    importCommand->add_option("NAME", tableName, "Table name (created when missing)")->required();
    importCommand->add_option("IN", csvFile, "CSV file to read")->required();
    importCommand->add_option("--units1", units1, "Column 1 units as INTEGER:REAL");
    importCommand->add_option("--units2", units2, "Column 2 units as INTEGER:REAL");

    auto* graph = app.add_subcommand("graph", "Write the model's containment and dependency graph as Graphviz DOT");
    std::string graphFile, graphOut;
    graph->add_option("FILE", graphFile, "Model file")->required();
    graph->add_option("-o,--output", graphOut, "Output: .dot (default: standard output), .svg or .png");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // exit prints the help or the error message and returns the library's own code. Help
        // counts as success and gives 0; any other code is folded into 2, the status for usage
        // errors.
        const int rc = app.exit(e);
        return rc == 0 ? 0 : 2;
    }

    // Kept apart from the parsing block so that a failure while a command runs gives 1 rather than
    // the usage status.
    try {
        if (app.got_subcommand("info"))
            return olvhost::runInfo();
        if (app.got_subcommand(demo))
            return olvhost::runDemo(demoFile);
        if (app.got_subcommand(dump))
            return olvhost::runDump(dumpFile, json);
        // export and import sit below table, not directly below app, so they are asked themselves
        // whether they were parsed.
        if (exportCommand->parsed())
            return olvhost::runTableExport(modelFile, tableName, outFile);
        if (importCommand->parsed())
            return olvhost::runTableImport(modelFile, tableName, csvFile, units1, units2);
        if (app.got_subcommand(graph))
            return olvhost::runGraph(graphFile, graphOut);
    } catch (const olvhost::HostError& e) {
        std::fprintf(stderr, "olvhost: %s\n", e.what());
        return 1;
    } catch (const OLV::OLVException_24& e) {
        // This handler is separate because what() returns a string object here, not the character
        // pointer that std::exception gives.
        std::fprintf(stderr, "olvhost: %s\n", e.what().c_str());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "olvhost: %s\n", e.what());
        return 1;
    }
    // Reached only when no branch above matched, which require_subcommand rules out for the
    // commands registered here; a new subcommand without a branch would end here.
    return 2;
}
