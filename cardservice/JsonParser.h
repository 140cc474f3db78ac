#pragma once
// The card hardware manager's dispatcher: every text message the reactor
// receives (but the monitor's "HbAppCmd", which the program skeleton takes)
// is matched by topic against one table, which also says where each topic
// comes from (the reactor subscribes what TopicsOf gives), and handed to its
// reader: clock reference and unit preset (then the video source is chosen
// again), the monitor's system status, the main board's meter map,
// clock-signal and source status, the card application server's meter-data
// switch and this probe's input-matrix preset. The table's other topics are
// subscribed with the main board's list and not read here; topics outside
// it are ignored.
//
// Process-wide (cSingleton); reactor thread only.

#include "LogSite.h"
#include "SettingsTypes.h"
#include "Singleton.h"

#include <string>
#include <vector>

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

    // Where a row's topic comes from (flags).
    enum eSource : unsigned {
        kFromMainAppServer = 1u << 0,      // the main board's application server
        kFromMainAppServerProbe = 1u << 1, // the same, this probe's topics
        kFromCardAppServer = 1u << 2,      // the card's own application server
        kFromMainBoard = 1u << 3,          // the main board's hardware manager
        kFromHeartbeat = 1u << 4,          // subscribed by the back-end skeleton
    };
    // The topics of the rows that come from `source`, in the order they are
    // subscribed (this probe's topics named with its id, GetProbeId).
    static std::vector<std::string> TopicsOf(eSource source);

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
    // it for the SDI status publisher. Its steps are printed when the choice
    // differs from the one before (the first choice included), at the rate
    // gate's pace (LogRate.h).
    void SetVideoSource();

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

    using Handler = void (cJsonParser::*)(const char* topic, const char* data);
    struct Row;
    // The table for the current probe id.
    static const std::vector<Row>& Rows();
    static std::vector<Row> MakeRows(int probeId);

    bool IsComplete() const;
    void OnClockRef(const char* topic, const char* data);
    void OnSysStatus(const char* topic, const char* data);
    void OnMeterMap(const char* topic, const char* data);
    void OnStreamingStatus(const char* topic, const char* data);
    void OnProbeSdiStatus(const char* topic, const char* data);
    // `print`: the document and the lock state on the console, at the rate
    // gate's pace.
    void OnClockSignal(const char* topic, const char* data, bool print);
    void OnSourceStatus(const char* topic, const char* data);
    void OnPreset(const char* topic, const char* data);
    void OnProbeDataSwitch(const char* topic, const char* data);
    void OnProbeMatrix(const char* topic, const char* data);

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
