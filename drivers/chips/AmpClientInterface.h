#pragma once
// The speaker amplifier client of the hardware manager: owns the STA350, its
// reset line and the headphone detect pin (expander 0x21 bus 1, port 0 pin 6),
// decides whether the speakers play and publishes "HwmHeadPhoneStatus" to the
// state sink (StateSink.h).
//
// The speakers are muted while muted is set, or while headphones are plugged
// and the always-on flag is clear, or while the always-muted flag is set.
// The flags start as muted, plugged, always on (speaker mode 1).
//
// Process-wide singleton; reactor thread only (Update every 100 ms).

#include "LogSite.h"

#include <cstdint>
#include <memory>

class cAmpSta350;
class cFpgaMisc;
class cGpio;
template <class T> class cSingleton;

class cAmpClientInterface
{
public:
    static constexpr int kRegisterCount = 47;
    static constexpr int kCoefficientCount = 60;

    static cAmpClientInterface* GetInstance();
    static cAmpClientInterface* Existing();
    static void DeleteInstance();
    ~cAmpClientInterface();
    cAmpClientInterface(const cAmpClientInterface&) = delete;
    cAmpClientInterface& operator=(const cAmpClientInterface&) = delete;

    void InitAmps();
    void MuteImmediate();
    void Mute();
    void Unmute();
    // Re-reads the headphone detection when the logic's GPIO interrupt count
    // moved, applies the mute state; the headphone-plugged flag.
    bool Update();
    void SetSpeakersOn(bool on);
    void SetSpeakersOff(bool off);
    // 0 muted while headphones are plugged, 1 never muted by them, 2 always
    // muted; other values are only stored.
    void SetSpeakerMode(int mode);
    void SetAttenuation(int value);
    void SetTreble(int dB);
    void SetBass(int dB);
    void SetLowCut(int value);
    void PublishHeadPhoneStatus();
    bool ReadHeadPhoneStatus();

    void AmpMute();
    void AmpMuteImmediate();
    void AmpPlay();
    bool IsAmpPllLocked();

    bool IsMuted() const { return mbMuted; }
    bool IsHeadPhonePlugged() const { return mbHeadPhonePlugged; }
    int GetSpeakerMode() const { return miSpeakerMode; }
    cAmpSta350* GetAmp() const { return mpAmp.get(); }

    SITE_LOG_MEMBERS

private:
    friend class cSingleton<cAmpClientInterface>;
    cAmpClientInterface();
    void ApplyMuteState();
    void Refresh();

    // The amplifier drives the reset line: declared after it, so it goes first.
    std::unique_ptr<cGpio> mpResetLine;
    std::unique_ptr<cGpio> mpHeadPhonePin;
    std::unique_ptr<cAmpSta350> mpAmp;
    cFpgaMisc* mpFpgaMisc = nullptr; // process-wide, older than this object
    int miLastIrqCount = 0;
    bool mbMuted = true;
    bool mbHeadPhonePlugged = true;
    bool mbAlwaysOn = true;
    bool mbAlwaysMuted = false;
    int miSpeakerMode = 1;
};
