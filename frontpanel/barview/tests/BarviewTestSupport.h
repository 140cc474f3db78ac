#pragma once
// Readers of what the meter displays publish and show, shared by their
// tests: the ranged mute request and the pixel
// probes of the meter bars.

#include "PixelProbe.h"
#include "meters/AudioMeter.h"

#include <QColor>
#include <QImage>

#include <cstdlib>
#include <string>
#include <vector>

namespace barviewtest {

// "<mutes StartIndex..EndIndex-1> <StartIndex>..<EndIndex>" of a ranged
// "FpReqMuteSettings" body, e.g. "11111111 0..8".
inline std::string MuteRange(const std::string& body)
{
    const size_t open = body.find('[');
    const size_t s = body.find("\"StartIndex\":");
    const size_t e = body.find("\"EndIndex\":");
    if (open == std::string::npos || s == std::string::npos || e == std::string::npos)
        return "<not a ranged mute request>";
    std::vector<int> mutes;
    for (size_t i = open + 1; i < body.size() && body[i] != ']'; ++i) {
        if (body[i] == '0' || body[i] == '1')
            mutes.push_back(body[i] - '0');
    }
    const int start = std::atoi(body.c_str() + s + 13);
    const int end = std::atoi(body.c_str() + e + 11);
    std::string text;
    for (int i = start; i < end && i < int(mutes.size()); ++i)
        text += char('0' + mutes[size_t(i)]);
    return text + " " + std::to_string(start) + ".." + std::to_string(end);
}

// The meter page's bars stand on this row (the meter widget's bar bottom).
constexpr int kBarBottom = 216;

// Rows above the bar bottom, counted upwards, until the first black pixel:
// the height of a lit bar (the scale's grey lines cross it, unlit rows are
// black).
inline int LitRunUp(const QImage& image, int x)
{
    const QColor black(0, 0, 0);
    int rows = 0;
    for (int y = kBarBottom - 1; y >= 0 && !fptest::IsColour(image, x, y, black); --y)
        ++rows;
    return rows;
}

// The middle of meter n's column on the page; -1 when the meters do not
// show it.
inline int ColumnX(const cAudioMeter& meters, int meter)
{
    for (int k = 0; k < cAudioMeter::kColumns; ++k) {
        if (meters.ColumnMeterNumber(k) == meter)
            return k * meters.ColumnWidth() + meters.ColumnWidth() / 2 + 1;
    }
    return -1;
}

} // namespace barviewtest
