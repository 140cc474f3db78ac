// Regpoke's answers come from whoever types (or pipes) them: any bytes must
// split into bounded lines, and a number is taken only when the line is one,
// within its range.

#include "InputNumber.h"
#include "LineReader.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

constexpr size_t kMaxInput = 60000; // fits a pipe's buffer: written before it is read

void CheckNumbers(const std::string& line)
{
    int64_t v = 0;
    if (ParseDecimal(line, INT32_MIN, INT32_MAX, &v)) {
        int64_t again = 0;
        if (v < INT32_MIN || v > INT32_MAX || !ParseDecimal(std::to_string(v), INT32_MIN, INT32_MAX, &again) ||
            again != v)
            abort();
    }
    if (ParseDecimal(line, 1, 1024, &v) && (v < 1 || v > 1024))
        abort();
    uint32_t h = 0;
    if (ParseHex32(line, &h)) {
        char text[16];
        std::snprintf(text, sizeof text, "%x", h);
        uint32_t again = 0;
        if (!ParseHex32(text, &again) || again != h)
            abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > kMaxInput)
        return 0;
    int fds[2];
    if (pipe(fds) != 0)
        return 0;
    if (write(fds[1], data, size) != ssize_t(size))
        abort();
    close(fds[1]);
    cLineReader reader(fds[0]);
    std::string line;
    bool tooLong = false;
    size_t lines = 0;
    while (reader.ReadLine(&line, &tooLong) == cLineReader::Result::Line) {
        if (line.size() > cLineReader::kMaxLine || line.find('\n') != std::string::npos || ++lines > size)
            abort();
        CheckNumbers(line);
    }
    close(fds[0]);
    return 0;
}
