#pragma once
// The logic's Dolby (encoded audio) detection and its auto-mutes. Here the
// operator's choice of muting non-audio inputs ("AppNAInputSignal"), which
// the detection step (it arrives with the Dolby detection) mirrors into the
// logic's no-audio auto-mutes.
//
// Process-wide singleton (cSingleton); reactor thread only.

template <class T> class cSingleton;

namespace rackd {

class cDolbyDetect
{
public:
    static cDolbyDetect* GetInstance();
    static cDolbyDetect* Existing();
    static void DeleteInstance();
    cDolbyDetect(const cDolbyDetect&) = delete;
    cDolbyDetect& operator=(const cDolbyDetect&) = delete;

    void SetMuteNA(bool mute) { mbMuteNA = mute; }
    bool GetMuteNA() const { return mbMuteNA; }

private:
    friend class cSingleton<cDolbyDetect>;
    cDolbyDetect() = default;

    bool mbMuteNA = false;
};

} // namespace rackd
