#pragma once
// The card hardware manager's dispatcher: every text message the reactor
// receives (but the monitor's "HbAppCmd", which the program skeleton takes)
// is matched by topic and handed to its reader: clock reference and unit
// preset (then the video source is chosen again), the monitor's system
// status, the main board's meter map, clock-signal and source status, the
// card application server's meter-data switch and this probe's input-matrix
// preset. Other topics are ignored.
//
// Process-wide (cSingleton); reactor thread only.

#include "LogSite.h"
#include "SettingsTypes.h"
#include "Singleton.h"

namespace cardd {

class cFpgaSdi;
class cHwmJsonMessageParser;
class cLoudness;
class cMeters;
class cPreset;
class cProbeMatrixConfSet;
class cPubHandler;
class cSysAudioClockRef;

class cJsonParser : public cLogSite<cJsonParser>
{
public:
    // Null when one of the objects it calls cannot be made.
    static cJsonParser* GetInstance();
    static cJsonParser* Existing();
    static void DeleteInstance();

    // 0 keeps the loop running, -1 ends it (null topic).
    int ParseMessage(const char* topic, const char* data);

    // The SDI input index (0..2) of a video source or clock reference: SDI
    // over SFP in cage 2 or 3 is 1, in another cage 0; SDI over BNC in cage
    // 3 is 2, in another cage 0; -1 for anything else. Each prints its line
    // when `print`.
    static int GetVideoSourceIndex(SysInputType_e type, SysIOConnectorType_e connector, int cage,
                                   bool print = true);
    static int GetClockRefIndex(SystemClockType_e type, SysIOConnectorType_e connector, int cage,
                                bool print = true);
    // Chooses the video path's SDI input from the probe-matrix preset, the
    // clock reference and the unit preset, writes it to the logic and keeps
    // it for the SDI status publisher; prints each step when `print` (a
    // refused document prints them at its rate gate's pace).
    void SetVideoSource(bool print = true);

    // This probe's id (its own input-matrix topic), kept in a process-wide
    // object of its own: 1 at start and after SingletonRegistry::ResetAll.
    static void SetProbeId(int probeId);
    static int GetProbeId();

private:
    friend class cSingleton<cJsonParser>;
    cJsonParser();
    ~cJsonParser() = default;
    cJsonParser(const cJsonParser&) = delete;
    cJsonParser& operator=(const cJsonParser&) = delete;

    bool IsComplete() const;
    void OnClockRef(const char* data);
    void OnMeterMap(const char* topic, const char* data);
    // `print`: the document and the lock state on the console (at the rate
    // gate's pace for a refused one).
    void OnClockSignal(const char* topic, const char* data, bool print);
    void OnSourceStatus(const char* data);
    void OnPreset(const char* data);
    void OnProbeMatrix(const char* data);
    bool IsOwnProbeMatrix(const char* topic) const;

    cPreset* mpPreset;
    cHwmJsonMessageParser* mpHwmParser;
    cProbeMatrixConfSet* mpProbeMatrix;
    cSysAudioClockRef* mpClockRef;
    cFpgaSdi* mpFpgaSdi;
    cMeters* mpMeters;
    cLoudness* mpLoudness;
    cPubHandler* mpPub;
};

} // namespace cardd
