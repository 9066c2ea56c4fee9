/*
 * Renders a model as one comparable text and runs a host program with both of its output streams
 * captured. contentOf walks the objects and passes each attribute value to putValue, which picks a
 * text form by the type the variant holds. runOlvhost builds one shell command from quoted words,
 * drains standard output through a pipe, and sends standard error to a temporary file that
 * fileBytes reads back once the process has ended.
 */
#include "ReliabilitySupport.h"

#include "olv/pfw/Guid.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>
#include <variant>

namespace reliability_test {
namespace {

using PersistenceFW::CAEData::guidToString;
using PersistenceFW::CAEData::ObjectReference;

template <class T> void putArray(std::ostream& out, const T& values) {
    out << '[';
    for (const auto& v : values)
        out << v << ' ';
    out << ']';
}

// The last branch takes whatever is left to be a range of streamable elements. A new alternative
// of another shape needs its own branch above it, or putArray will not compile.
void putValue(std::ostream& out, const AttributeValue& value) {
    std::visit(
        [&](const auto& v) {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::monostate>)
                out << "none";
            else if constexpr (std::is_same_v<V, UnicodeString>)
                out << '"' << utf8(v) << '"';
            else if constexpr (std::is_same_v<V, FloatValue>)
                out << v.integerPart << ':' << v.realPart;
            else if constexpr (std::is_same_v<V, std::vector<FloatValue>>) {
                out << '[';
                for (const FloatValue& f : v)
                    out << f.integerPart << ':' << f.realPart << ' ';
                out << ']';
            } else if constexpr (std::is_same_v<V, ObjectReference>)
                out << guidToString(v.target) << '#' << v.index;
            else if constexpr (std::is_same_v<V, OLVAny_24_8>)
                out << "any";
            else if constexpr (std::is_arithmetic_v<V>)
                out << v;
            else
                putArray(out, v);
        },
        value);
}

// Within single quotes the shell takes everything literally except the quote itself, so each one
// closes the string, adds an escaped quote and reopens it: it's becomes 'it'\''s'. An empty text
// becomes '' and still counts as an argument.
std::string quote(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

} // namespace

std::string contentOf(const OLVSmartPointer<IEOMModelInterface>& model) {
    std::ostringstream out;
    // Seventeen significant digits tell any two different doubles apart, so unequal values cannot
    // print alike.
    out.precision(17);
    for (const auto& object : model->getAllObjects()) {
        const auto parent = object->parent();
        out << utf8(object->typeName()) << " \"" << utf8(object->name()) << "\" "
            << guidToString(object->guid()) << " in "
            << (parent.isNull() ? std::string("-") : guidToString(parent->guid())) << " flags";
        const auto flags = object->attributeFlags();
        for (std::size_t f = 0; f < flags.size(); ++f)
            if (flags[f])
                out << ' ' << f;
        for (const auto& entry : object->listAttributes()) {
            // The variant index precedes the value so that kinds with the same text, such as an
            // integer 1 and a double 1, still compare as different.
            out << " | " << utf8(entry.name) << '=' << entry.value.index() << ':';
            putValue(out, entry.value);
        }
        out << '\n';
    }
    return out.str();
}

int runOlvhost(const std::vector<std::string>& arguments, std::string& out, std::string& err) {
    // mkstemp replaces the X characters in place, so from then on errFile holds the real name. The
    // descriptor is not needed, because the shell opens the file again by that name.
    std::string errFile = (std::filesystem::temp_directory_path() / "olvhost-err-XXXXXX").string();
    const int errFd = ::mkstemp(errFile.data());
    if (errFd < 0)
        throw std::runtime_error("cannot make a file from " + errFile);
    ::close(errFd);
    std::string command = quote(std::string(OLV_TEST_BIN_DIR) + "/olvhost");
    for (const std::string& argument : arguments)
        command += ' ' + quote(argument);
    command += " 2>" + quote(errFile);
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        throw std::runtime_error("cannot run " + command);
    out.clear();
    char buffer[65536];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, n);
    const int status = ::pclose(pipe);
    err = fileBytes(errFile);
    std::remove(errFile.c_str());
    // A death by signal is reported as shells do it, as 128 plus the signal number: signal 11
    // gives 139, whether the shell reports it or was itself replaced by the program.
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return WEXITSTATUS(status);
}

std::string fileBytes(const std::string& path) {
    // A file that cannot be opened reads as an empty string, the same as an empty file.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

} // namespace reliability_test
