#pragma once
// The operator's loudness requests to the application server: transport
// commands ("FpLoudnessCmd"), the shown cluster ("FpSetLoudnessCluster")
// and the loudness configuration ("FpSetLoudnessConfiguration", whose
// origin member is spelt "OriginFromFP"). Failures are Error records of the
// process Logger. GUI thread only.

#include "JsonPublishWeb.h"
#include "LogSite.h"

struct LoudnessConfig_t;

class cJsonPublishLoudness : public cJsonPublishWeb, public cLogSite<cJsonPublishLoudness>
{
    Q_OBJECT

public:
    explicit cJsonPublishLoudness(QObject* parent = nullptr);

    // {"Command":text}; any text is sent (null as "").
    void PublishLoudnessCommand(const char* command);
    // {"ClusterId":n}.
    void PublishLoudnessCluster(int clusterId);
    // {"LoudnessStandard","Alarm","Mode","LoudnessWindow","ClusterId",
    // "AlarmTolerance","LraWindow","ReferenceLevel","LoudnessWindowTime",
    // "OriginFromFP":true}.
    void PublishLoudnessConfig(const LoudnessConfig_t* pConfig);
};
