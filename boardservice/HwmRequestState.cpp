/*
 * Starts the request record with every meter muted and edits user mutes one bit at a time. Reading
 * and writing share the same bounds, so a meter at or above the mute count reads as not muted and
 * cannot be changed.
 */
#include "boardservice/HwmRequestState.h"

#include "Singleton.h"

namespace rackd {

cHwmRequestState::cHwmRequestState()
{
    // Bits 16 to 31 are set too, but the count below keeps IsUserMuted from looking at them.
    mUserMutes.muMuteMask = 0xFFFFFFFFu;
    mUserMutes.muMuteCount = kMeters;
    mDolbyZoom.miChannelCount = kMeters;
    // Left for even meters, right for odd ones: the pairs of a stereo preset.
    for (unsigned m = 0; m < cJsonParseAudioSpeakerRoutes::kChannels; ++m)
        mSpeakerAssignment.SetAudioSpeakerRoute(m, m % 2 == 0 ? AST_SPEAKER_LEFT : AST_SPEAKER_RIGHT);
    mStreamInfo.miClusterId = -1;
}

cHwmRequestState* cHwmRequestState::GetInstance() { return cSingleton<cHwmRequestState>::Get(); }
cHwmRequestState* cHwmRequestState::Existing() { return cSingleton<cHwmRequestState>::Existing(); }
void cHwmRequestState::DeleteInstance() { cSingleton<cHwmRequestState>::Delete(); }

bool cHwmRequestState::IsUserMuted(int meter) const
{
    return meter >= 0 && static_cast<uint32_t>(meter) < mUserMutes.muMuteCount && meter < 32 &&
           (mUserMutes.muMuteMask & (1u << meter)) != 0;
}

void cHwmRequestState::SetUserMuted(int meter, bool muted)
{
    if (meter < 0 || static_cast<uint32_t>(meter) >= mUserMutes.muMuteCount || meter >= 32)
        return;
    // The check above keeps the shift within 0..31, as a 32-bit shift requires.
    const uint32_t bit = 1u << meter;
    mUserMutes.muMuteMask = muted ? (mUserMutes.muMuteMask | bit) : (mUserMutes.muMuteMask & ~bit);
}

} // namespace rackd
