#pragma once
// Holds one thread of this process still while the others run: a helper
// process traces it (ptrace) and keeps it stopped until Release. A test
// uses it to widen a moment between two steps of a library's threads to as
// long as it needs; nothing in-process can do that, since a stop signal
// stops every thread and libzmq's threads block every signal.
//
// Needs the right to trace this process (root, or a kernel that lets a
// process name its tracer: this one names the helper).

#include <sys/types.h>

namespace testsupport {

class cThreadHold
{
public:
    cThreadHold() = default;
    ~cThreadHold() { Release(); }
    cThreadHold(const cThreadHold&) = delete;
    cThreadHold& operator=(const cThreadHold&) = delete;

    // Stops thread tid of this process; true once it is stopped. Only
    // system calls run in the helper, so the caller may have threads.
    [[nodiscard]] bool Hold(pid_t tid);
    // Lets the thread go on, and waits for the helper's end.
    void Release();

private:
    pid_t mHelper = -1;
    int mToHelper = -1;
};

} // namespace testsupport
