#pragma once
// A file's whole text, for the tests that read what a program wrote.

#include <string>

namespace testsupport {

// The bytes of the file at `path`; empty when it cannot be read.
std::string FileText(const std::string& path);

} // namespace testsupport
