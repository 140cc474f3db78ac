#pragma once
// The card's SDI status-word decoder holding one word, for the video
// set-up: decode it once and read the picture format and scan.

#include "cardservice/SdiStatusParser.h"

namespace cardcast {

class cSdiResolution : public cardd::cSdiStatusParser
{
public:
    explicit cSdiResolution(uint64_t word);
    uint64_t Encode() override { return GetStatusWord(); }
};

} // namespace cardcast
