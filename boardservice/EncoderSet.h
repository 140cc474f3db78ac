#pragma once
// The four front-panel rotary encoders, polled together every 10 ms:
//   0 "HwmEncoderState_Right-Top"    (balance knob)
//   1 "HwmEncoderState_Right-Bottom"
//   2 "HwmEncoderState_Left-Top"     (volume knob)
//   3 "HwmEncoderState_Left-Bottom"
// The index is the logic's encoder number (position MAP 82 + index, switch
// counters MAP 86 + index).
//
// Process-wide singleton (cSingleton); reactor thread only.

#include "boardservice/Encoder.h"

#include "LogSite.h"

#include <array>
#include <memory>

template <class T> class cSingleton;

namespace rackd {

class cEncoderSet
{
public:
    static constexpr int kCount = 4;

    static cEncoderSet* GetInstance();
    static cEncoderSet* Existing();
    static void DeleteInstance();
    cEncoderSet(const cEncoderSet&) = delete;
    cEncoderSet& operator=(const cEncoderSet&) = delete;

    // The 10 ms step: each encoder's Process, in index order.
    void Process();
    // Encoder 0..3; null for any other index.
    cEncoder* GetEncoder(int index);
    // Installs both callbacks in every encoder.
    void SetCallbacks(cEncoder::Callback released, cEncoder::Callback turned);

    SITE_LOG_MEMBERS

private:
    friend class cSingleton<cEncoderSet>;
    cEncoderSet();

    std::array<std::unique_ptr<cEncoder>, kCount> mEncoders;
};

} // namespace rackd
