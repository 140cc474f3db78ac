#pragma once
// The main board's loudness measurement of one meter set: the shared
// measurement (LoudnessCalc.h) on the main board's power scale with the main
// board's command table, publishing the 10-frame "LoudnessData". This
// program publishes no command or configuration states; a pause does not
// freeze the published values, a stop ends publishing until the next START.
// Reactor thread only.

#include "LoudnessCalc.h"
#include "Singleton.h"

namespace loudd {

class cLoudCalc : public cLoudnessCalc
{
public:
    static cLoudCalc* GetInstance();
    static void DeleteInstance();

    // The main board's table ignores the mode and the last command.
    void ApplyCommand(LuCmd_e cmd, const char*) override { mActions.ApplyMainBoardCommand(cmd); }

private:
    friend class cSingleton<cLoudCalc>;
    cLoudCalc();
    ~cLoudCalc() override = default;

    // With the cluster of the user configuration.
    void Publish(const LoudnessData_t& data) override;
};

} // namespace loudd
