#pragma once
// Whole lines from a descriptor (standard input: a terminal or a pipe), with
// its own buffer so that waiting for a line also sees lines that arrived
// together with an earlier one. Lines are bounded: what goes beyond
// kMaxLine bytes is dropped and the line is marked too long.

#include <cstddef>
#include <string>

class cLineReader
{
public:
    static constexpr size_t kMaxLine = 256;

    enum class Result {
        Line,    // a line (without its newline) was taken
        End,     // end of input, or the descriptor cannot be read
        Timeout, // WaitForLine only: no whole line within the time
        Failed,  // WaitForLine only: the wait itself failed (errno set)
    };

    explicit cLineReader(int fd) : miFd(fd) {}

    // Blocks until a whole line or the end of input. A last line without a
    // newline counts as a line. *tooLong tells whether bytes were dropped.
    Result ReadLine(std::string* line, bool* tooLong = nullptr);
    // Returns Line once a whole line (or the end of input) is there without
    // taking it, Timeout when timeoutMs passed first, End at the end of input.
    Result WaitForLine(int timeoutMs);

private:
    bool HasLine() const;
    // One read of what is there; false at the end of input or on an error.
    bool Fill();

    int miFd;
    std::string mBuffer;
    bool mbEnd = false;
};
