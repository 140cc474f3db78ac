#pragma once
// One board of the hardware-information file: the identification a board
// record of the identity EEPROM holds.

#include <string>

struct PcbInfo_t {
    std::string QPN;     // the maker's part number
    std::string Name;
    std::string ArtRev;  // artwork revision
    std::string AssyRev; // assembly revision
};
