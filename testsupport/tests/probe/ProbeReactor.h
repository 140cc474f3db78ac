#pragma once
// The probe's reactor: the singleton every back-end program derives from
// MqReactor.

#include "MqReactor.h"
#include "Singleton.h"

class cProbeReactor : public MqReactor
{
public:
    // Null when the reactor could not be built.
    static cProbeReactor* GetInstance();
    static void DeleteInstance();

    // The string reader: leaves the loop on "HbAppCmd" 9 or 100.
    static int OnMessage(const char* topic, const char* data);

    static void SetLogLevel(LogLevel_e level) { mLogLevel = level; }
    static Logger* mpLogger;
    static LogLevel_e mLogLevel;

private:
    friend class cSingleton<cProbeReactor>;
    cProbeReactor() = default;
    ~cProbeReactor() override = default;
};
