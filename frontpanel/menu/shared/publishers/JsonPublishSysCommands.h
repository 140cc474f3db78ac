#pragma once
// Unit-level commands and settings to the application server: the shown
// phase-indicator pairs ("FpReqPhaseIndicatorPairs", the mask as decimal
// text, not JSON), reboot and factory reset ("FpCommandRequest") and the
// unit settings ("FpUnitSettings"). Each call sends once; nothing is
// acknowledged or repeated. Failures are Error records of the process
// Logger. GUI thread only.

#include "JsonPublishWeb.h"
#include "LogSite.h"

struct UnitSettings_s;

class cJsonPublishSysCommands : public cJsonPublishWeb, public cLogSite<cJsonPublishSysCommands>
{
    Q_OBJECT

public:
    explicit cJsonPublishSysCommands(QObject* parent = nullptr);

    // Bit n set: phase-indicator pair n shown. Sent as "%d".
    void PublishPhasePairs(int mask);
    void PublishReboot();
    void PublishFactoryReset();
    // {"Brightness","RetainUserMutes","AesTermination","8MetersMode",
    // "RotarySourceSelect","OSDVideoInfo","HDMISettings":{"HdmiDisplay",
    // "UseEdid","PixelFormat"},"Save","OriginFromFp":true}.
    void PublishUnitSettings(const UnitSettings_s* pUnitSettings);

private:
    void PublishAction(const char* action, const char* creatingFailure, const char* sendingFailure);
};
