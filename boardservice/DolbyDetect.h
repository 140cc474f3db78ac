#pragma once
// The logic's Dolby (encoded, non-PCM audio) detection words of its two
// detect sets and their auto-mutes. The preset player fills the auto-mute
// masks and calls Update on each of its evaluations; the dispatcher records
// the operator's choice of muting non-audio inputs ("AppNAInputSignal").
// With that choice on, the logic's no-audio auto-mutes mirror the Dolby
// auto-mutes; with it off they are held at all ones.
//
// Registers (cFpgaDolbyDetect): detection status 92 / 108, Dolby auto-mutes
// 93 / 109, no-audio auto-mutes 95 / 111; bits 21..23 of the first set are
// never used. Results: the register layer's (0 success); without the
// register object, 1.
//
// Process-wide singleton (cSingleton); reactor thread only.

#include <cstdint>

template <class T> class cSingleton;

namespace rackd {

class cDolbyDetect
{
public:
    static constexpr uint32_t kSet0Bits = 0xFF1FFFFFu;
    static constexpr uint32_t kSet1Bits = 0xFFu;

    static cDolbyDetect* GetInstance();
    static cDolbyDetect* Existing();
    static void DeleteInstance();
    cDolbyDetect(const cDolbyDetect&) = delete;
    cDolbyDetect& operator=(const cDolbyDetect&) = delete;

    void SetMuteNA(bool mute) { mbMuteNA = mute; }
    bool GetMuteNA() const { return mbMuteNA; }

    // Reads both detection words and keeps the no-audio auto-mutes in step;
    // true when a detection word changed.
    bool Update();
    // Both sets' Dolby auto-mutes cleared.
    int ClearAutoMutes();
    // Both sets' Dolby auto-mutes: all set, or the complement of the masks.
    int WriteAutoMutes(bool all);

    uint32_t GetDetect0() const { return muDetect0; }
    int32_t GetDetect1() const { return miDetect1; }
    bool AutoMutesCleared() const { return mbAutoMutesCleared; }

    uint32_t muAutoMuteMask0 = 0;
    uint32_t muAutoMuteMask1 = 0;

private:
    friend class cSingleton<cDolbyDetect>;
    cDolbyDetect() = default;
    void KeepNaMutes(bool set1, uint32_t allOnes);

    uint32_t muDetect0 = 0;
    int32_t miDetect1 = 0;
    bool mbAutoMutesCleared = false;
    bool mbMuteNA = false;
};

} // namespace rackd
