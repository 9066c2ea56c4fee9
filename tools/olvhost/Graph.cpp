// olvhost graph: the model's containment and dependency graph as Graphviz DOT, rendered by
// Graphviz's dot when the output is an .svg or .png file.
#include "Commands.h"
#include "Values.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves this declaration to the program. render passes it on, so that dot runs with the
// environment of this process.
extern char** environ;

namespace olvhost {

namespace {

// Makes a DOT string. A quotation mark or backslash gets a backslash in front, and a line break
// becomes a backslash and an n, which DOT draws as a new line in the label.
std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out + "\"";
}

// One pass over the stored objects writes the nodes to dot and collects the edges apart; they are
// appended at the end, after every labelled node. The GUID is the node's identity and the name
// only part of its label, so objects with equal names stay separate nodes.
std::string dotOf(Host& host, const OLVSmartPointer<IEOMModelInterface>& model) {
    std::ostringstream dot;
    dot << "digraph model {\n  node [shape=box];\n";
    std::ostringstream edges;
    for (const auto& object : model->getAllObjects()) {
        const std::string id = guidText(object->guid());
        dot << "  " << quoted(id) << " [label=" << quoted(utf8(object->name()) + "\n" + utf8(object->typeName()))
            << "];\n";
        if (auto parent = object->parent(); !parent.isNull())
            edges << "  " << quoted(guidText(parent->guid())) << " -> " << quoted(id) << " [style=dashed];\n";
        if (auto container = object->container(); !container.isNull())
            edges << "  " << quoted(guidText(container->guid())) << " -> " << quoted(id)
                  << " [style=dotted, label=\"contains\"];\n";
        // Model roots and meshes keep the node and the containment edges written above, but are
        // not wrapped, so no "updates" edge starts from them.
        if (object->storedKind() == PersistenceFW::CAEData::StoredObjectKind::ModelRoot ||
            object->storedKind() == PersistenceFW::CAEData::StoredObjectKind::Mesh)
            continue;
        OLVSmartPointer<IEOMObjectInterface> wrapper;
        try {
            narrow(wrapper, host.objectFactory()->wrapStoredObject(OLVSmartPointer<IPersistentObjectInterface>(object.get())), true);
        } catch (const OLVException_24&) {
            continue; // a stored object no manager serves has no dependencies to show
        }
        for (const auto& downstream : wrapper->getDownstreamGUIDs())
            edges << "  " << quoted(id) << " -> " << quoted(guidText(downstream)) << " [label=\"updates\"];\n";
    }
    dot << edges.str() << "}\n";
    return dot.str();
}

// The size is tested first, because the unsigned subtraction would wrap around for a text shorter
// than the ending.
bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Runs dot directly (no shell: the output path comes from the user) with the DOT text on its
// standard input.
void render(const std::string& dot, const std::string& format, const std::string& out) {
    // input[0] is the read end, which becomes dot's standard input; input[1] is the write end,
    // which stays with this process.
    int input[2];
    if (pipe(input) != 0)
        throw HostError(std::string("cannot start dot: ") + std::strerror(errno));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    // If dot kept a copy of the write end, it would never see the end of its input and would wait
    // forever.
    posix_spawn_file_actions_addclose(&actions, input[1]);
    const std::string formatFlag = "-T" + format;
    const std::string outFlag = "-o" + out;
    // The array points into formatFlag and outFlag, so both strings must outlive the spawn call.
    char* argv[] = {const_cast<char*>("dot"), const_cast<char*>(formatFlag.c_str()), const_cast<char*>(outFlag.c_str()),
                    nullptr};
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, "dot", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(input[0]);
    // posix_spawnp returns the error number instead of setting errno, which is why rc goes to
    // strerror.
    if (rc != 0) {
        close(input[1]);
        throw HostError("cannot run Graphviz's dot (" + std::string(std::strerror(rc)) +
                        "); write a .dot file instead or install graphviz");
    }
    std::size_t written = 0;
    // A pipe may take only part of the text at once, so each round goes on from the bytes already
    // written.
    while (written < dot.size()) {
        const ssize_t n = write(input[1], dot.data() + written, dot.size() - written);
        if (n <= 0)
            break;
        written += static_cast<std::size_t>(n);
    }
    // Closing the write end tells dot that the text is complete. It must come before waitpid, or
    // the two processes would wait for each other.
    close(input[1]);
    int status = 0;
    waitpid(pid, &status, 0);
    // The exit code has a meaning only after a normal exit, so WIFEXITED is asked first; an end by
    // signal counts as a failure too.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw HostError(out + ": dot could not render the graph");
}

} // namespace

int runGraph(const std::string& path, const std::string& out) {
    Host host;
    auto model = host.openModel(path);
    // The whole text is built before any output is opened, so a model that cannot be read leaves
    // an existing output file as it was.
    const std::string dot = dotOf(host, model);
    if (out.empty() || out == "-") {
        std::cout << dot;
    } else if (endsWith(out, ".svg") || endsWith(out, ".png")) {
        // The last three characters, "svg" or "png", are also the format name that dot expects
        // after -T.
        render(dot, out.substr(out.size() - 3), out);
    } else {
        std::ofstream file(out, std::ios::binary | std::ios::trunc);
        if (!(file << dot))
            throw HostError(out + ": cannot write the file");
    }
    return 0;
}

} // namespace olvhost
