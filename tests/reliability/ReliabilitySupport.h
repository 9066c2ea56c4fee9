// What the reliability tests share beyond the object tests' world: a model's whole content as
// one comparable text, and running the built host program.
#pragma once

#include "ObjectsFixture.h"

#include <string>
#include <vector>

namespace reliability_test {

using namespace objects_test;

// Every stored object of the model in creation order with its type, name, parent, set flags
// and attributes (kind and value), one line each.
std::string contentOf(const OLVSmartPointer<IEOMModelInterface>& model);

// Runs the built olvhost with `arguments` (each quoted for the shell); its exit status, with
// standard output in `out` and standard error in `err`.
int runOlvhost(const std::vector<std::string>& arguments, std::string& out, std::string& err);

std::string fileBytes(const std::string& path);
void writeFile(const std::string& path, const std::string& bytes);

} // namespace reliability_test
