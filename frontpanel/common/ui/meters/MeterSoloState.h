#pragma once
// The solo state every audio meter widget of a program shares: which
// channel or cluster is soloed and what the value knob edits. GUI thread
// only; no lock. Tests start from the initial state with Reset() or
// SingletonRegistry::ResetAll().

class cMeterSoloState
{
public:
    static cMeterSoloState* GetInstance();
    static void DeleteInstance();

    // Back to the initial values below.
    void Reset() { *this = cMeterSoloState(); }

    int giChannelMeterSoloId = -1;   // soloed column
    int giChannelIdSoloed = -1;      // soloed channel (meter number - 1)
    bool bIsChannelMeterSolo = false; // a channel solo is on
    bool bIsClusterSoloOn = false;    // a cluster solo is on
    int giSystemSoloClusterId = 0;   // soloed cluster id (every new configuration sets -1)
    bool bIsVolumeDbGain = true;     // value knob edits the gain (true) or the speaker route

    cMeterSoloState() = default;
    cMeterSoloState& operator=(const cMeterSoloState&) = default;
};
