#pragma once
// The register tool: a console menu that reads and writes registers of the
// main board's logic by hand, and can watch a block of registers, read again
// every second until the engineer enters a line. Single-threaded.
//
// Input is taken a whole line at a time and numbers are parsed strictly: a
// line that is not a number is reported and the menu comes back; the end of
// input ends the tool.

#include "LineReader.h"
#include "RegisterDriver.h"

#include <cstdint>
#include <cstdio>

class cRegpoke
{
public:
    // Largest block that one read watches.
    static constexpr int64_t kMaxRegisterCount = 1024;
    // How long a block read waits for a line before reading again.
    static constexpr int kRefreshWaitMs = 1010;

    // input: the descriptor the engineer types on; out: where the menu goes.
    // Error texts go to standard error.
    cRegpoke(int inputFd, FILE* out);

    // Opens the register driver and runs the menu until choice 0 or the end
    // of input. Returns the result of the last register request: 0 on
    // success or when there was none, -1 on failure; -1 when the driver
    // cannot be opened.
    int Run();

private:
    enum class Answer { Given, Bad, End };

    Answer AskDecimal(const char* prompt, int64_t min, int64_t max, int64_t* value);
    Answer AskHex(const char* prompt, uint32_t* value);
    // One line (Given), or End; Bad for a line longer than any answer.
    Answer AskLine(const char* prompt, std::string* line);
    // False at the end of input.
    bool ReadRegisters();
    bool WriteRegister();
    void ReadPass(int32_t first, int32_t count);
    void Track(int result) { miLastResult = result == 0 ? 0 : -1; }
    void Report(const char* what);

    cLineReader mInput;
    FILE* mpOut;
    cRegisterDriver mDriver;
    int miLastResult = 0;
};
