#pragma once
// The unit's monitoring volume with the mute and dim states built on it, the
// volume-control type bit and the VBASS coefficient.
//
// The volume knob (Left-Top encoder) moves the current-volume field of the
// logic's volume register by itself; this object never counts knob steps. The
// dispatcher and the encoder callbacks only record requests here; Process,
// the 100 ms step, reads the register back, carries out at most one request
// group and publishes "HwmVolume" to the state sink (the program installs
// its states publisher there).
//
// States (published as DimCut): 0 normal, 1 dimmed, 2 muted. The muted state
// is also entered whenever the register reads 0; only a mute request or a
// mute toggle sets the muted flag that makes "Mute" true.
//
// Process-wide singleton (cSingleton); reactor thread only, no locking.

#include "LogSite.h"

#include <cstdint>

class cFpgaVolume;
template <class T> class cSingleton;

namespace rackd {

class cVolume
{
public:
    static constexpr uint32_t kMaxLevel = 1023; // the register's 10-bit field
    static constexpr uint32_t kDefaultDimPercent = 50;

    // Created on first use: every field 0, dim percent 50, then Init.
    static cVolume* GetInstance();
    static cVolume* Existing();
    static void DeleteInstance();
    cVolume(const cVolume&) = delete;
    cVolume& operator=(const cVolume&) = delete;

    // With a volume register: volume 0 (the unit starts silent), control
    // type bit 1, VBASS off.
    void Init();

    // "AppVolume" / "GPIVolumeSettings" Value. True when taken; a level
    // above 1023 is refused (logged) rather than cut into another level.
    bool RequestVolume(uint32_t value);
    void RequestMute(bool on); // "GPIMuteReq" on, "GPIUnmuteReq" off
    void RequestDim(bool on);  // "GPIDimReq" on, "GPIUndimReq" off
    // The Left-Top switch was released: a dim-cycle press when the scale
    // configuration asks for dim on press, else a mute toggle.
    void OnKnobPressed();
    // The Left-Top count changed (the logic has moved the volume).
    void OnKnobTurned();
    // "AppVolumeScaleType": control type, dim-on-press, dim percent (above
    // 100 is taken as 100: a dim never raises the level), VBASS percent.
    void SetScaleConf(int type, bool dimOnPress, uint32_t dimPercent, int vbassPercent);
    // Bit 30 of the volume register; the register layer's result (0 ok), 1
    // without a register object.
    int SetControlType(int type);
    // VBASS coefficient of 1..100 %, any other percent switches VBASS off;
    // the register layer's result (0 ok), 0 without a register object.
    int SetVBassPercent(int percent);

    // The 100 ms step.
    void Process();
    // Sends "HwmVolume" {Value, ValueInPrcnt, Mute, DimCut}.
    void PublishState();

    // Hundredths of a percent of a 10-bit level: 0 for 0, 10000 for 1023,
    // 4995 for 511 (single-precision arithmetic, as the panels show it).
    static uint32_t HundredthsOfFullScale(uint32_t level);
    // muDimPercent of level, rounded down.
    uint32_t DimLevel(uint32_t level) const;

    uint32_t GetCurVolume() const { return muCurVolume; }
    uint32_t GetRestoreVolume() const { return muRestoreVolume; }
    int GetState() const { return miState; }
    bool IsMuted() const { return mbMuted; }
    uint32_t GetDimPercent() const { return muDimPercent; }
    int GetVBassPercent() const { return miVBassPercent; }

    SITE_LOG_MEMBERS

private:
    friend class cSingleton<cVolume>;
    cVolume();

    // Writes level L; on success it becomes the current volume. True when written.
    bool WriteLevel(uint32_t level);
    void ReadBack(uint32_t* lastRead);
    void LevelCheck();
    void HandleVolumeRequest(uint32_t lastRead);
    void HandleMuteToggle();
    void HandleMuteRequest();
    void HandleDimToggle();
    void HandleDimRequest();
    // The current level becomes the level to restore; muted (level 0).
    void MuteFromCurrent();
    // From normal to dimmed: the current level is kept to restore.
    void DimFromNormal();
    // Back to normal at the level to restore.
    void EndMuteOrDim();

    cFpgaVolume* mpFpgaVolume = nullptr;

    uint32_t muCurVolume = 0;
    uint32_t muReqVolume = 0;
    uint32_t muRestoreVolume = 0;
    bool mbVolumeReq = false;
    bool mbDimReq = false;
    bool mbDimReqOn = false;
    bool mbDimToggleReq = false;
    int32_t miState = 0;
    int32_t miDimCycleUp = 0;
    bool mbMuteReq = false;
    bool mbMuteReqOn = false;
    bool mbMuteToggleReq = false;
    bool mbMuted = false;
    bool mbKnobTurned = false;
    bool mbPublishPending = false;
    bool mbDimOnPress = false;
    uint32_t muDimPercent = kDefaultDimPercent;
    int32_t miVBassPercent = 0;
};

} // namespace rackd
