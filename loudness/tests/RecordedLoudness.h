#pragma once
// "LoudnessData" messages as a test's recorder holds them, decoded.

#include "LoudnessRecord.h"
#include "testsupport/SubRecorder.h"

#include <vector>

inline LoudnessMessage_t Decode(const testsupport::Received_t& received)
{
    return LoudnessMessage_t::Decode(received.frames);
}

// Every message the recorder holds from index `from` on, decoded.
inline std::vector<LoudnessMessage_t> DecodeAll(const testsupport::cSubRecorder& recorder, size_t from = 0)
{
    std::vector<LoudnessMessage_t> out;
    const std::vector<testsupport::Received_t> all = recorder.Messages();
    for (size_t i = from; i < all.size(); ++i)
        out.push_back(Decode(all[i]));
    return out;
}
