#pragma once
// The set-up record of an on-screen keypad, kept by the page that owns the
// keypad: the title, the start text, the judge of a text (non-zero accepts;
// null accepts every text) and the longest text the keys may build (above
// 15 taken as 15).

#include <QString>

#include <cstdint>

namespace touchdeck {

struct KeyboardData_s
{
    QString title;
    QString value;
    int (*validator)(const char* text) = nullptr;
    uint8_t maximumLength = 15;
};

} // namespace touchdeck
