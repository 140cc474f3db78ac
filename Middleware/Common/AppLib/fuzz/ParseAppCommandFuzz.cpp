// cHeartBeater::ParseAppCommand reads the monitor's "HbAppCmd" document, which
// comes from outside the unit's programs: any bytes must give a result
// without a crash, and a command only when the text names one.

#include "HeartBeater.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size); // zero-terminated copy
    const int command = cHeartBeater::ParseAppCommand(text.c_str());
    if (command != -1 && text.find("Command") == std::string::npos)
        abort();
    return 0;
}
