// The host's commands. Each returns the process exit status and raises HostError (or a
// framework exception) for a failure the caller reports as one line.
#pragma once

#include "Host.h"

#include <optional>
#include <string>

namespace olvhost {

int runInfo();
int runDemo(const std::string& path);
int runDump(const std::string& path, bool json);
int runTableExport(const std::string& path, const std::string& tableName, const std::string& out);
int runTableImport(const std::string& path, const std::string& tableName, const std::string& csv,
                   const std::optional<std::string>& units1, const std::optional<std::string>& units2);
int runGraph(const std::string& path, const std::string& out);

} // namespace olvhost
