#pragma once
// The audio clock source state machine, stepped every 100 ms by the hardware
// manager. It locks the CS2000 audio master clock to the source the operator
// asked for (the clock source request, "AppSysAudioClockRef" or a preset),
// selects that source in the logic, and reports whether the unit is locked
// to the request.
//
// Sources: MADI (lock bit of the logic), SDI (the crosspoint the input uses;
// the CS2000 gets the input's line rate), AES (the lock bit of the requested
// pair's input), TOSLINK (bit 17 of the AES status), audio over IP and
// internal (always locked; 48 kHz word clock).
//
// The program hands it its board slot (SetSlot: a request for another slot
// is never served); SDI line rates come from the installed SDI timing
// source (SdiTimingSource.h).
//
// Process-wide singleton; reactor thread only.
// Results: 0 on success, 1 on failure.

#include "LogSite.h"
#include "SettingsTypes.h"
#include "Timer.h"

#include <memory>

class cAesStatus;
class cClockSourceRequest;
class cFpgaCrossPointSwitch;
class cFpgaLcdControlReg;
class cFpgaMadi;
class cFpgaSdi;
class cPllCs2k;
template <class T> class cSingleton;

enum SysAudioClockState_e {
    SAC_UNKNOWN = 0,
    SAC_INIT = 1,
    SAC_PRE_SYS_OK = 2,
    SAC_WAIT_FOR_SYS_OK = 3,
    SAC_WAIT_FOR_LOCK_REQUEST = 4,
    SAC_PROCESS_LOCK_REQUEST = 5,
    SAC_PROCESS_SDI_CLOCK_SRC_INDEX = 6,
    SAC_WAIT_FOR_MCS_LOCK = 7,
    SAC_SET_CS2K = 8,
    SAC_SET_WAIT_FOR_PLL_LOCK = 9,
    SAC_WAIT_FOR_LOCK = 10,
    SAC_MONITOR_CLOCK = 11,
};

// A clock source as the machine serves it.
struct SysClockSource_s {
    int slot = 0;
    int inputType = SIT_NONE;
    int connectorType = SIOCT_NONE;
    int cage = 0;
    int inputNo = 0;
    int pairIndex = -1;
    SystemClockType_e clockType = SCT_NONE;
    bool operator==(const SysClockSource_s& o) const;
};

class cSysAudioClock
{
public:
    static constexpr double kMasterClockHz = 24576000.0;
    static constexpr int kWordClockHz = 48000;
    static constexpr uint32_t kPllLockTimeoutMs = 1000;

    static cSysAudioClock* GetInstance();
    static cSysAudioClock* Existing();
    static void DeleteInstance();
    ~cSysAudioClock();
    cSysAudioClock(const cSysAudioClock&) = delete;
    cSysAudioClock& operator=(const cSysAudioClock&) = delete;

    // The program's board slot (its -s option; -1 until set: no request is
    // served).
    void SetSlot(int slot) { miSlot = slot; }
    int GetSlot() const { return miSlot; }

    void Process();
    // CS2000 start-up (up to 30 s lock wait); 0 when locked.
    [[nodiscard]] int InitCs2k();
    bool IsLockedToRequest();
    bool IsConfiguredForRequest();
    int GetXpIndex();
    [[nodiscard]] int ConfigurePrimary();
    int GetSdiXpIndex();
    // The SDI input's line rate (lines per second) while an SDI source is
    // served, 1.0 while its input is unlocked, else 0.0.
    double GetSdiRate();
    bool IsSourceLocked();
    [[nodiscard]] int SelectClock(bool optical);
    [[nodiscard]] int ConfigureCs2k(SystemClockType_e type, bool optical);
    void PrintState();
    void Reset();

    // The request as the machine would serve it.
    SysClockSource_s BuildRequest() const;
    static const char* StateName(SysAudioClockState_e state);

    SysAudioClockState_e GetState() const { return meState; }
    const SysClockSource_s& GetServed() const { return mServed; }
    int GetCrossPointIndex() const { return miXpIndex; }
    bool IsLocked() const { return mbLocked; }
    double GetSdiRateInUse() const { return mdSdiRate; }
    int GetRequestIndex() const { return miRequestIndex; }
    cPllCs2k* GetPll() const { return mpPll.get(); }

    SITE_LOG_MEMBERS

private:
    friend class cSingleton<cSysAudioClock>;
    cSysAudioClock();
    void SetState(SysAudioClockState_e state);
    void LogStateChange();
    // The served source is an input of this board with a connector: one the
    // crosspoint tables know.
    bool ServesInputHere() const;
    // One state's handler; true when the new state's handler runs in the
    // same step.
    bool Step();
    bool TakeRequest();
    void StartPllLockWait();

    SysAudioClockState_e meState = SAC_INIT;
    SysAudioClockState_e meLastLogged = SAC_UNKNOWN;
    SysClockSource_s mServed;
    int miXpIndex = -1;
    bool mbLocked = false;
    int miRequestIndex = -1;
    double mdSdiRate = 0.0;
    int miSlot = -1;
    cTimer mGeneralTimer;
    cTimer mPllLockTimer;

    // Process-wide objects older than this one, which goes before them.
    cFpgaCrossPointSwitch* mpXp = nullptr;
    cAesStatus* mpAes = nullptr;
    cFpgaMadi* mpMadi = nullptr;
    cFpgaLcdControlReg* mpLcdControl = nullptr;
    cFpgaSdi* mpSdi = nullptr;
    cClockSourceRequest* mpRequest = nullptr;
    std::unique_ptr<cPllCs2k> mpPll;
};
