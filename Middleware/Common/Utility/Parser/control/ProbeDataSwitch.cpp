#include "ProbeDataSwitch.h"

#include <cstring>

std::optional<bool> cProbeDataSwitch::Read(const char* text)
{
    if (text == nullptr)
        return std::nullopt;
    // Case matters: JSON's literal is lower case, and that is what is sought.
    return std::strstr(text, "true") != nullptr;
}
