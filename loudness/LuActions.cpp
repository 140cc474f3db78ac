/*
 * Turns loudness commands into bits of one word, which the publication step later takes one at a
 * time. Restart, Stop, Pause and Play each clear the pending bits of the other three, so the
 * latest command wins, while a pending reset survives them all.
 */
#include "LuActions.h"

#include "LogRate.h"

#include <cstdio>

namespace {

// After Restart the word is 0x103: one call takes reset (0x101 left), the next takes start (0x100
// left), and then running stands alone.
constexpr uint32_t kPendingOrder[] = {LU_ACTION_RESET, LU_ACTION_PAUSE, LU_ACTION_PLAY, LU_ACTION_STOP,
                                      LU_ACTION_START};

} // namespace

void cLuActions::Restart()
{
    gluCalcActions &= ~(LU_ACTION_STOP | LU_ACTION_PAUSE | LU_ACTION_PLAY);
    gluCalcActions |= LU_ACTION_START | LU_ACTION_RESET | LU_ACTION_RUNNING;
}

void cLuActions::Stop()
{
    gluCalcActions &= ~(LU_ACTION_START | LU_ACTION_PAUSE | LU_ACTION_PLAY | LU_ACTION_RUNNING);
    gluCalcActions |= LU_ACTION_STOP;
}

void cLuActions::Pause()
{
    // Running stays as it was, so a running measurement returns to running alone once the pause
    // bit is taken.
    gluCalcActions &= ~(LU_ACTION_START | LU_ACTION_STOP | LU_ACTION_PLAY);
    gluCalcActions |= LU_ACTION_PAUSE;
}

void cLuActions::Play()
{
    gluCalcActions &= ~(LU_ACTION_START | LU_ACTION_STOP | LU_ACTION_PAUSE);
    gluCalcActions |= LU_ACTION_PLAY;
}

void cLuActions::Reset(LuCmd_e lastExecuted, teLoudModes mode)
{
    // A reset marks the halted state again: in start-stop mode a stop or a pause both become a
    // stop, in continuous mode only a pause is repeated.
    const bool stoppedOrPaused = lastExecuted == LU_CMD_STOP || lastExecuted == LU_CMD_PAUSE;
    if (stoppedOrPaused && mode == LOUD_MODE_START_STOP) {
        Stop();
    } else if (lastExecuted == LU_CMD_PAUSE && mode == LOUD_MODE_CONTINUOUS) {
        Pause();
    }
    gluCalcActions |= LU_ACTION_RESET;
}

bool cLuActions::ApplyCardCommand(LuCmd_e cmd, LuCmd_e lastExecuted, teLoudModes mode)
{
    const bool startStop = mode == LOUD_MODE_START_STOP;
    switch (cmd) {
    case LU_CMD_STOP:
        // In continuous mode a stop is accepted but leaves the word unchanged.
        if (startStop)
            Stop();
        return true;
    case LU_CMD_PAUSE:
        if (lastExecuted == LU_CMD_STOP && startStop)
            Stop();
        else
            Pause();
        return true;
    case LU_CMD_START:
        Restart();
        return true;
    case LU_CMD_PLAY:
        // A stop may have cleared running, which Play does not set, so resuming from it takes a
        // full restart.
        if (lastExecuted == LU_CMD_STOP)
            Restart();
        else
            Play();
        return true;
    case LU_CMD_RESET:
        Reset(lastExecuted, mode);
        return true;
    case LU_CMD_PRINT:
        return true;
    default:
        return false;
    }
}

void cLuActions::ApplyMainBoardCommand(LuCmd_e cmd)
{
    switch (cmd) {
    case LU_CMD_STOP:
        Stop();
        break;
    case LU_CMD_PAUSE:
        Pause();
        break;
    case LU_CMD_START:
        Restart();
        break;
    case LU_CMD_PLAY:
        Play();
        break;
    case LU_CMD_RESET:
        gluCalcActions |= LU_ACTION_RESET;
        break;
    default:
        break;
    }
}

uint32_t cLuActions::TakeNextPending()
{
    for (uint32_t action : kPendingOrder) {
        if ((gluCalcActions & action) != 0) {
            gluCalcActions &= ~action;
            return action;
        }
    }
    return 0;
}

void cLuActions::PrintChange(uint32_t before) const
{
    if (before != gluCalcActions) {
        // Commands from outside change them, as often as a peer sends them.
        PRINTF_LIMITED("LuCalc States chnages 0x%X --> 0x%X . \n", before, gluCalcActions);
        std::fflush(stdout);
    }
}
