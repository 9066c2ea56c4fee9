// The host program, run as a process on model files in a temporary folder.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;

// Drives the built olvhost binary through a shell and judges it by exit status, output and the
// files it leaves. The fixture makes a fresh folder for each test, and `olvhost` changes into it
// first, so tests pass bare file names while `path` reaches the same files from the test process.
// An Outcome carries status and output back; error text asked for separately lands in errors_,
// which the next such run overwrites. Status -1 means that no process was started or that it did
// not exit normally.
struct Outcome {
    int status = -1;
    std::string out;
};

// Single quotes make the shell take the text literally. A quote cannot be escaped inside them, so
// it closes the string, adds an escaped quote and opens a new string: a'b becomes 'a'\''b'.
std::string quote(const std::string& s) {
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

class OlvhostTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/olvhost-test-XXXXXX";
        // mkdtemp writes the chosen name over the X's, so the pattern has to be a writable array.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Runs olvhost with the arguments; standard error goes to `err` when asked, else to out.
    Outcome olvhost(const std::string& arguments, bool separateErrors = false) {
        const std::string errFile = dir_ + "/stderr.txt";
        // The arguments go in unquoted, so the shell splits them into words; a name with spaces
        // must be quoted by the caller.
        const std::string command = "cd " + quote(dir_) + " && " + quote(std::string(OLV_TEST_BIN_DIR) + "/olvhost") +
                                    " " + arguments + (separateErrors ? " 2>" + quote(errFile) : " 2>&1");
        Outcome run;
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe)
            return run;
        std::array<char, 4096> buffer;
        std::size_t n;
        // The pipe is drained before pclose, since a host blocked on a full pipe would never end.
        // Appending by count keeps NUL bytes.
        while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
            run.out.append(buffer.data(), n);
        const int status = pclose(pipe);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        // Read only after pclose, when the process has ended and its error text is complete.
        if (separateErrors)
            errors_ = read(errFile);
        return run;
    }
    std::string path(const std::string& name) const { return dir_ + "/" + name; }
    // A file that cannot be opened reads as an empty string.
    static std::string read(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The temporary stream closes at the end of the statement, so the text is on file before the
    // host starts.
    static void write(const std::string& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

    std::string dir_;
    std::string errors_;
};

TEST_F(OlvhostTest, DemoBuildsTheSampleAndReportsAMatchingRoundTrip) {
    const Outcome run = olvhost("demo");
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(fs::exists(path("demo.olvm")));
    EXPECT_NE(run.out.find("Round trip: all"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("matched"), std::string::npos);
}

TEST_F(OlvhostTest, DumpAsJsonListsEveryObjectWithItsAttributes) {
    ASSERT_EQ(olvhost("demo sample.olvm").status, 0);
    const Outcome run = olvhost("dump sample.olvm --json", true);
    ASSERT_EQ(run.status, 0) << errors_;
    const auto json = nlohmann::json::parse(run.out);
    const auto& objects = json.at("objects");
    // The count is tied to the demo sample: an object added there changes it.
    ASSERT_EQ(objects.size(), 13u);
    EXPECT_EQ(objects[0].at("kind"), "model root");
    bool sawTable = false;
    for (const auto& object : objects) {
        EXPECT_TRUE(object.contains("guid") && object.contains("parent") && object.contains("flags"));
        if (object.at("type") == "Shared::RealRealTable") {
            sawTable = true;
            EXPECT_EQ(object.at("name"), "Stress-strain curve");
            EXPECT_EQ(object.at("flags"), nlohmann::json({0, 1, 2, 3}));
        }
    }
    EXPECT_TRUE(sawTable);
    const Outcome tree = olvhost("dump sample.olvm");
    EXPECT_EQ(tree.status, 0);
    EXPECT_NE(tree.out.find("Shared::Profile1D \"Inlet profile\""), std::string::npos) << tree.out;
}

TEST_F(OlvhostTest, CsvImportAndExportRoundTripEveryValueExactly) {
    ASSERT_EQ(olvhost("demo m.olvm").status, 0);
    // The values probe exactness: a negative zero, the largest double, the smallest subnormal and
    // a sum needing 17 digits. The empty last cell makes the columns 5 and 4 values long.
    const std::string csv = "# a comment\n"
                            "strain;stress\n"
                            "0.1;-0\n"
                            "1e-300;1.7976931348623157e+308\n"
                            "5e-324;inf\n"
                            "0.30000000000000004;-inf\n"
                            "nan;\n";
    write(path("in.csv"), csv);
    const Outcome imported = olvhost("table import m.olvm Curve in.csv --units1 3:0.5 --units2 4:1e6");
    ASSERT_EQ(imported.status, 0) << imported.out;
    EXPECT_NE(imported.out.find("5 and 4 values"), std::string::npos) << imported.out;
    const Outcome exported = olvhost("table export m.olvm Curve -o out.csv");
    ASSERT_EQ(exported.status, 0) << exported.out;
    // The export is normalised: commas replace semicolons, the header gets fixed names, and 1e6
    // comes out as 1e+06.
    EXPECT_EQ(read(path("out.csv")), "# table Curve\n# units1 3:0.5\n# units2 4:1e+06\ncolumn1,column2\n"
                                     "0.1,-0\n1e-300,1.7976931348623157e+308\n5e-324,inf\n"
                                     "0.30000000000000004,-inf\nnan,\n");
}

TEST_F(OlvhostTest, ErrorsNameTheirInputAndUseTheirExitStatus) {
    ASSERT_EQ(olvhost("demo m.olvm").status, 0);
    const std::string before = olvhost("dump m.olvm --json").out;
    struct Case {
        const char* csv;
        const char* expected;
    };
    const Case cases[] = {
        {"a,b\n1,2\n3\n", "bad.csv:3:"},
        {"a,b\n1,2\n1e400,5\n", "bad.csv:3:"},
        {"a,b\n1,x\n", "bad.csv:2:"},
        {"a,b,c\n", "bad.csv:1:"},
        {"a,b\n,1\n2,3\n", "bad.csv:3:"},
    };
    for (const auto& c : cases) {
        write(path("bad.csv"), c.csv);
        const Outcome run = olvhost("table import m.olvm Curve bad.csv", true);
        EXPECT_EQ(run.status, 1) << c.csv;
        EXPECT_NE(errors_.find(c.expected), std::string::npos) << c.csv << " -> " << errors_;
        // The only newline must be the last character. Empty text would also pass, as both sides
        // become npos, but the check before this one rules it out.
        EXPECT_EQ(errors_.find('\n'), errors_.size() - 1) << "one line: " << errors_;
    }
    EXPECT_EQ(olvhost("dump m.olvm --json").out, before) << "nothing written by a refused import";

    EXPECT_EQ(olvhost("dump missing.olvm", true).status, 1);
    EXPECT_NE(errors_.find("missing.olvm"), std::string::npos) << errors_;
    EXPECT_EQ(olvhost("table export m.olvm NoSuchTable", true).status, 1);
    EXPECT_NE(errors_.find("NoSuchTable"), std::string::npos) << errors_;
    // Status 2 marks an unknown command or a missing operand, as against 1 for input that fails.
    EXPECT_EQ(olvhost("no-such-command").status, 2);
    EXPECT_EQ(olvhost("dump").status, 2);
    EXPECT_EQ(olvhost("table import m.olvm T in.csv --units1 nonsense").status, 1);
    EXPECT_EQ(olvhost("dump --help").status, 0);
}

TEST_F(OlvhostTest, GraphIsDotThatGraphvizReadsAndRenders) {
    ASSERT_EQ(olvhost("demo m.olvm").status, 0);
    ASSERT_EQ(olvhost("graph m.olvm -o g.dot").status, 0);
    const std::string dot = read(path("g.dot"));
    EXPECT_EQ(dot.rfind("digraph model {", 0), 0u);
    // The label holds a backslash and an n, which DOT itself turns into a line break.
    EXPECT_NE(dot.find("\"Blade profiles\\nShared::Profile1DContainer\""), std::string::npos) << dot;
    // Rendering is checked only where the dot program is installed.
    if (std::system("command -v dot >/dev/null 2>&1") == 0) {
        EXPECT_EQ(std::system(("dot -Tsvg -o /dev/null " + quote(path("g.dot"))).c_str()), 0);
        EXPECT_EQ(olvhost("graph m.olvm -o g.svg").status, 0);
        EXPECT_NE(read(path("g.svg")).find("<svg"), std::string::npos);
    }
}

} // namespace
