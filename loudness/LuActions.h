#pragma once
// The action word through which loudness commands, configurations and
// presets start, stop, pause, resume and reset a measurement. Commands only
// mark actions as pending; the program's 100 ms publication step carries out
// one pending action per tick (TakeNextPending) and publishes while the word
// holds "running" alone.

#include "LuTypes.h"

#include <cstdint>

enum LuCalcAction_e : uint32_t {
    LU_ACTION_START = 0x001,
    LU_ACTION_RESET = 0x002,
    LU_ACTION_STOP = 0x004,
    LU_ACTION_PAUSE = 0x008,
    LU_ACTION_PLAY = 0x010,
    LU_ACTION_RUNNING = 0x100,
};

class cLuActions
{
public:
    uint32_t GetWord() const { return gluCalcActions; }
    void SetWord(uint32_t word) { gluCalcActions = word; }
    bool IsRunningOnly() const { return gluCalcActions == LU_ACTION_RUNNING; }

    // A new measurement: clears stop, pause and play; sets start, reset and
    // running (an accepted configuration or preset, a START).
    void Restart();
    // Clears start, pause, play and running; sets stop.
    void Stop();

    // The analysis card's command table, which depends on the measurement
    // mode and the last executed command. False for a command it does not
    // know (the word is unchanged).
    bool ApplyCardCommand(LuCmd_e cmd, LuCmd_e lastExecuted, teLoudModes mode);
    // The main board's table, which ignores mode and last command.
    void ApplyMainBoardCommand(LuCmd_e cmd);

    // Clears and returns the first pending action in the order reset, pause,
    // play, stop, start; 0 when none is pending.
    uint32_t TakeNextPending();

    // Prints "LuCalc States chnages 0x%X --> 0x%X . " when the word differs
    // from `before`.
    void PrintChange(uint32_t before) const;

private:
    void Pause();
    void Play();
    void Reset(LuCmd_e lastExecuted, teLoudModes mode);

    uint32_t gluCalcActions = 0;
};
