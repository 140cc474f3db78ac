// Linked into every fuzz target: the Logger is muted before the first input,
// so code that logs each malformed input it refuses (a Critical line per SFP
// page) does not bury the fuzzer's own report under millions of lines.

#include "Logger.h"

namespace {

struct QuietLogger
{
    QuietLogger()
    {
        Logger* logger = Logger::GetInstance();
        if (logger != nullptr)
            logger->DisableAll();
    }
};

const QuietLogger kQuietLogger;

} // namespace
