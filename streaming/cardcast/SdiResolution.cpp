#include "SdiResolution.h"

namespace cardcast {

// The decoder makes sure the process's logger exists.
cSdiResolution::cSdiResolution(uint64_t word) : cardd::cSdiStatusParser(false)
{
    SetStatusWord(word);
    DecodeStatus();
}

} // namespace cardcast
