#pragma once
// Reader of the hardware manager's "HwmDolbyDetectionStatus": a JSON array
// of texts, element i for meter i + 1 ("PCM", "Dolby", "Zoomable",
// "Replaced"). At most 16 elements are taken; an element that is not a
// text leaves its meter's text empty. No state.

#include <string>

class cJsonParseDolbyDetectInfo
{
public:
    static constexpr int kMeters = 16;

    // Fills texts[0..15] (emptied first). 0 after filling; -1 when the data
    // is not a JSON array or texts is null (the texts are then empty).
    int ParseDolbyDetectInfo(const char* data, std::string* texts) const;
};
