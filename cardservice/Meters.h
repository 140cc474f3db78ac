#pragma once
// The card's meter timers: every 100 ms the 80 logic meters are read, then
// the probe's meter data ("ProbeMeterData-<probe>") is published while the
// card's application server has enabled it ("MXProbeOptInputDataCmd").
//
// Process-wide (cSingleton); reactor thread only.

#include "LogSite.h"
#include "Singleton.h"

namespace cardd {

class cMeters : public cLogSite<cMeters>
{
public:
    static cMeters* GetInstance();
    static cMeters* Existing();
    static void DeleteInstance();

    // channelDataUpdateTimer: reads the levels.
    void Read();
    // meterDataUpdateTimer: builds and sends the record; nothing without the
    // enable flag or any of the objects it reads.
    void Publish();

    void SetEnabled(bool enabled) { mbEnabled = enabled; }
    bool IsEnabled() const { return mbEnabled; }

private:
    friend class cSingleton<cMeters>;
    cMeters();
    ~cMeters() = default;
    cMeters(const cMeters&) = delete;
    cMeters& operator=(const cMeters&) = delete;

    bool mbEnabled = false;
};

} // namespace cardd
