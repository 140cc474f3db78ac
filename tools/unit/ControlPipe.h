#pragma once
// The command pipe of a stand-in: a named pipe read one line at a time, so a
// person (echo "volume 40" > PIPE) or a script can drive it. Opened for
// reading and writing so that it never reports an end when a writer closes
// it. One thread.

#include <functional>
#include <string>
#include <vector>

class cControlPipe
{
public:
    cControlPipe() = default;
    ~cControlPipe();
    cControlPipe(const cControlPipe&) = delete;
    cControlPipe& operator=(const cControlPipe&) = delete;

    // Makes the pipe when it is not there (mode 0600) and opens it without
    // following a link; false when that failed or the path is no pipe.
    [[nodiscard]] bool Open(const std::string& path);

    // The complete lines that arrived within timeoutMs (a line longer than
    // 4 KiB is dropped), each handed to take; what take returns
    // is the answer, printed on standard output as "<who>: <answer>".
    void Answer(int timeoutMs, const char* who, const std::function<std::string(const std::string&)>& take);

private:
    // The complete lines that arrived within timeoutMs (none when nothing
    // came); a line longer than 4 KiB is dropped.
    std::vector<std::string> Lines(int timeoutMs);

    int mFd = -1;
    std::string mPending;
};
