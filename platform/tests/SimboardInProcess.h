#pragma once
// A simboard command run inside the test's own process through the tool's
// class: the same code as the program, without the start-up and exit of a
// sanitized process of its own, which are most of a short run's cost. Tests
// keep runs of the real program where the process boundary is what they
// check.

#include "SimBoardTool.h"

#include <sstream>
#include <string>
#include <vector>

struct SimboardResult
{
    int code;        // the exit status the program would return
    std::string out; // what it would print on standard output
    std::string err; // and on standard error
};

// args without the program name.
inline SimboardResult SimboardInProcess(const std::vector<std::string>& args)
{
    std::ostringstream out;
    std::ostringstream err;
    cSimBoardTool tool(out, err);
    const int code = tool.Run(args);
    return {code, out.str(), err.str()};
}
