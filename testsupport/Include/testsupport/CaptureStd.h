#pragma once
// Captures what a call prints on this process's standard output and error
// (stdio, iostreams and plain write(2) alike: the file descriptors are
// redirected into memory files for the call, then restored).
//
// Output other threads print meanwhile is captured too; keep them quiet.
// Throws std::runtime_error when the redirection cannot be set up.
//
// A capture starts the log's rate afresh (LogRate.h): what the call prints
// is not held back for lines of the same kind printed before it.

#include <functional>
#include <string>

namespace testsupport {

struct CapturedOutput
{
    std::string out;
    std::string err;
};

// Both streams, each on its own.
CapturedOutput CaptureStdStreams(const std::function<void()>& call);

// Standard output only; standard error goes where it went before.
std::string StdoutOf(const std::function<void()>& call);

} // namespace testsupport
