#pragma once
// Reads the 80 logic meters every 100 ms and publishes the meter-data
// message: "MeterData" with the unit's 16 meters on every step, and, while
// the probe's data is enabled ("MXProbeInputDataCmd") and the option card is
// not the analysis card, "ProbeMeterData-1" with the probe's 16 meters right
// after it. The records come from the meters object (levels through the
// display-to-logic map, sources, phase pairs below -50 dB cleared, the
// clock-locked word) with the phase reader's pair mask of the programme and
// the preset count of the preset they belong to.
//
// Process-wide singleton (cSingleton); reactor thread only.

#include "LogSite.h"

template <class T> class cSingleton;
class cFpgaMeters;
class cFpgaPhaseReader;

namespace rackd {

class cPubHandler;
class cHwmRequestState;
class cIoMatrix;

class cMeterDataPublisher
{
public:
    static cMeterDataPublisher* GetInstance();
    static cMeterDataPublisher* Existing();
    static void DeleteInstance();
    cMeterDataPublisher(const cMeterDataPublisher&) = delete;
    cMeterDataPublisher& operator=(const cMeterDataPublisher&) = delete;

    // The 80 level pairs, when the meters and the publisher exist.
    void ReadMeters();
    // The step after ReadMeters.
    void PublishMeterData();

    void SetProbeDataEnabled(bool enabled) { mbProbeData = enabled; }
    bool IsProbeDataEnabled() const { return mbProbeData; }

    SITE_LOG_MEMBERS

private:
    friend class cSingleton<cMeterDataPublisher>;
    cMeterDataPublisher();

    bool mbProbeData = false;
    cFpgaMeters* mpMeters = nullptr;
    cFpgaPhaseReader* mpPhaseReader = nullptr;
    cPubHandler* mpPub = nullptr;
    cHwmRequestState* mpRequests = nullptr;
    cIoMatrix* mpIoMatrix = nullptr;
};

} // namespace rackd
