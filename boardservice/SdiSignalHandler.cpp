/*
 * Runs a small state machine, one step per Process call, that keeps the followed SDI input, its
 * format, the HD-out line and the QPLL rate bit in line with each other. Follow, Settle and
 * AfterToggle share one pattern: take over a waiting request, read the input once through
 * ReadInput, then choose the next state. RequestInput merely leaves a note for those steps, and
 * the getters report what the last step stored. Init should come before the first step, since it
 * creates the status objects and learns the current rate bit.
 */
#include "boardservice/SdiSignalHandler.h"

#include "boardservice/SdiSetStatus.h"
#include "boardservice/SdiStatus.h"
#include "FpgaLcdControlReg.h"
#include "GpioExpTca5555.h"
#include "Plat.h"
#include "Singleton.h"

#include <cmath>
#include <cstdio>

namespace rackd {

Logger* cSdiSignalHandler::mpLogger = nullptr;
LogLevel_e cSdiSignalHandler::mLogLevel = MsgLevel_Warn;

namespace {

constexpr uint32_t kStableMs = 100;
constexpr uint32_t kSettleMs = 200;
constexpr uint32_t kToggleWaitMs = 1000;
constexpr uint32_t kSelectMs = 200;
constexpr uint32_t kResetAll = 0xF0F;
// The line on the main board's expander (bus 1, 0x21), port 1.
constexpr int kExpanderAddress = 0x21;
constexpr int kExpanderBus = 1;
constexpr int kHdOutPort = 1;
constexpr int kHdOutPin = 5;

bool HighRateMode(int mode)
{
    return mode == mainboard::SDI_RX_MODE_6G || mode == mainboard::SDI_RX_MODE_12G ||
           mode == mainboard::SDI_RX_MODE_12G_ALT;
}

} // namespace

cSdiSignalHandler::cSdiSignalHandler() { mpLogger = Logger::GetInstance(); }

cSdiSignalHandler::~cSdiSignalHandler() = default;

cSdiSignalHandler* cSdiSignalHandler::GetInstance()
{
    mpLogger = Logger::GetInstance();
    return cSingleton<cSdiSignalHandler>::GetOrCreate([] { return new cSdiSignalHandler(); }, [](const char* what) {
        SITE_ERROR("Exception in cSdiSignalHandler::GetInstance%s.", what);
    });
}

cSdiSignalHandler* cSdiSignalHandler::Existing() { return cSingleton<cSdiSignalHandler>::Existing(); }

void cSdiSignalHandler::DeleteInstance() { cSingleton<cSdiSignalHandler>::Delete(); }

void cSdiSignalHandler::Init(int slot)
{
    if (cSdiSetStatus* set = cSdiSetStatus::GetInstance())
        set->Init(slot);
    // Any result other than 1 counts as the integer rate family. ToggleQpll later flips this copy
    // instead of reading the register again.
    if (cFpgaLcdControlReg* lcd = cFpgaLcdControlReg::GetInstance())
        mbQpllFractional = lcd->ReadBit29() == 1;
    if (mpHdOutLine == nullptr)
        mpHdOutLine = std::make_unique<cGpioExpTca5555>(kExpanderAddress, kExpanderBus, kHdOutPort, kHdOutPin,
                                                        "SDI_out_HD Gpio", GPIO_TYPE_OUTPUT);
    (void)mpHdOutLine->SetPin(GPIO_STATE_LOW); // a failure is the expander's to log
    // Matches the low level just requested; ApplyHdOut compares against this copy and would skip a
    // needed write if the two differed.
    mbHdOut = false;
}

// Nothing switches here. The request waits until the machine is in state 3, 4, 6 or 8, and a
// second call before then replaces the first.
void cSdiSignalHandler::RequestInput(int input)
{
    miRequestedInput = input;
    mbInputRequest = true;
}

int cSdiSignalHandler::GetRate(int input, bool lineRate, double* out)
{
    *out = 1.0;
    cSdiSetStatus* set = cSdiSetStatus::GetInstance();
    if (input < 0 || input > 3 || set == nullptr)
        return 1;
    cSdiStatus* status = set->GetStatus(input);
    if (status == nullptr)
        return 1;
    // An unlocked input still returns 0 with the output left at 1.0, so a result of 0 does not
    // prove a lock.
    if (status->IsDecodedLocked())
        *out = lineRate ? status->mdLineRate : status->mdFrameRate;
    return 0;
}

int cSdiSignalHandler::GetSdiFrameRate(int input, double* out) { return GetRate(input, false, out); }

int cSdiSignalHandler::GetSdiLineRate(int input, double* out) { return GetRate(input, true, out); }

cSdiStatus* cSdiSignalHandler::GetSdiStatus(int input)
{
    cSdiSetStatus* set = cSdiSetStatus::GetInstance();
    return set != nullptr && input >= 0 && input < kInputs ? set->GetStatus(input) : nullptr;
}

int cSdiSignalHandler::GetSdiInfo(int input, int* fractional, uint32_t* word)
{
    return InfoOf(GetSdiStatus(input), fractional, word);
}

// The word is filled in before the lock test, so callers can remember the word of an unlocked
// input as well.
int cSdiSignalHandler::InfoOf(const cSdiStatus* status, int* fractional, uint32_t* word)
{
    *fractional = -1;
    *word = status != nullptr ? status->GetStatusWord() : 0;
    if (status == nullptr || !status->IsDecodedLocked())
        return 0;
    // For both 12G modes the rate family comes from the payload, for the others from the status
    // word.
    const bool uhd = status->mRxMode == mainboard::SDI_RX_MODE_12G || status->mRxMode == mainboard::SDI_RX_MODE_12G_ALT;
    *fractional = uhd ? status->miPayloadRateKind : status->miFractional;
    return 1;
}

int cSdiSignalHandler::ReadInput(int input, int* fractional, uint32_t* word)
{
    // One reading of the input serves the whole step.
    const cSdiStatus* status = GetSdiStatus(input);
    // Losing the lock clears just these two flags; size, rate and mode keep their last good
    // values. With mbLockSeen cleared, the next lock goes through the settle wait again.
    if (InfoOf(status, fractional, word) == 0) {
        mbLockSeen = false;
        mbLastReadOk = false;
        return 0;
    }
    // Rounded to thousandths: 60000/1001 frames per second, about 59.94006, becomes 59940.
    muRate = static_cast<uint32_t>(std::lround(status->mdFrameRate * 1000.0));
    miRxMode = status->mRxMode;
    msStatusText = status->msStatus;
    const uint32_t width = static_cast<uint32_t>(status->miActiveWidth);
    const uint32_t lines = static_cast<uint32_t>(status->miActiveLines);
    const bool interlaced = status->mPictureType == mainboard::PICTURE_TYPE_INTERLACED;
    // A width or line count of zero leaves the previous format in place. After a request the
    // stored size is kUnknownSize, so the first real size counts as a change even when it equals
    // the old input's.
    if (width != 0 && lines != 0 && (width != muWidth || lines != muLines || interlaced != mbInterlaced)) {
        muWidth = width;
        muLines = lines;
        mbInterlaced = interlaced;
        mbFormatReady = true;
    }
    mbLastReadOk = true;
    return 1;
}

int cSdiSignalHandler::GetVideoFormat(uint32_t* width, uint32_t* lines, uint32_t* rateThousandths,
                                      bool* progressive) const
{
    // miLastInput moves to a new input only when Follow finds it locked. After a switch from 0 to
    // 2 is requested, this therefore returns 1 until that happens, and the outputs stay untouched.
    if (!mbLastReadOk || miRequestedInput != miLastInput)
        return 1;
    *width = muWidth;
    *lines = muLines;
    *rateThousandths = muRate;
    *progressive = !mbInterlaced;
    return 0;
}

// The rate bit is flipped while the receive and transmit resets are asserted, and they are
// released 2 microseconds later. Keep that order, so the reference does not change under running
// logic.
void cSdiSignalHandler::ToggleQpll(int input)
{
    cSdiStatus* status = GetSdiStatus(input);
    cFpgaLcdControlReg* lcd = cFpgaLcdControlReg::GetInstance();
    if (status == nullptr || lcd == nullptr || !status->IsLocked())
        return;
    // Register failures are logged by the register layer; the state follows
    // what was asked, so the next read shows whether it took.
    (void)lcd->WriteSdiRxTxReset(kResetAll);
    (void)lcd->WriteBit29(!mbQpllFractional);
    mbQpllFractional = !mbQpllFractional;
    plat::SleepUs(2);
    (void)lcd->WriteSdiRxTxReset(0);
}

void cSdiSignalHandler::ApplyHdOut()
{
    const bool high = miRxMode == mainboard::SDI_RX_MODE_SD;
    if (high == mbHdOut || mpHdOutLine == nullptr)
        return;
    (void)mpHdOutLine->SetPin(high ? GPIO_STATE_HIGH : GPIO_STATE_LOW); // logged by the expander
    mbHdOut = high;
}

// Moves the machine to the requested input and forgets the old one's word and size. The caller's
// later code may still override nextState, for example Follow with 7 when the new input has no
// lock.
void cSdiSignalHandler::TakeRequest(int nextState)
{
    if (!mbInputRequest)
        return;
    mbSelectPending = true;
    miInput = miRequestedInput;
    mSelectTimer.StartWithTimeout(kSelectMs);
    mbFormatReady = true;
    miSigState = nextState;
    mbInterlaced = !mbInterlaced;
    // With the remembered word at 0, a nonzero first word of the new input counts as a change in
    // Settle.
    muLastWord = 0;
    mbInputRequest = false;
    muWidth = kUnknownSize;
    muLines = kUnknownSize;
}

void cSdiSignalHandler::SelectPendingInput()
{
    if (!mbSelectPending)
        return;
    // Cleared before the write, so each request selects the crosspoint at most once and callers
    // can call this on every locked step.
    mbSelectPending = false;
    if (cFpgaLcdControlReg* lcd = cFpgaLcdControlReg::GetInstance())
        (void)lcd->VidInputSelect(miInput); // logged by the register layer
}

bool cSdiSignalHandler::NeedsToggle(int fractional) const
{
    // Only 6G and 12G modes can ask for a toggle. With the rate bit at integer (false), a 12G
    // input of kind 1 gives true and one of kind 0 gives false; a kind of -1 compares as
    // fractional.
    return HighRateMode(miRxMode) && (fractional != 0) != mbQpllFractional;
}

void cSdiSignalHandler::Follow()
{
    TakeRequest(5);
    int fractional = -1;
    uint32_t word = 0;
    if (ReadInput(miInput, &fractional, &word) == 0) {
        muLastWord = word;
        miSigState = 7;
        if (mbSelectPending && mSelectTimer.IsExpired())
            SelectPendingInput();
        return;
    }
    SelectPendingInput();
    if (NeedsToggle(fractional))
        miSigState = 7;
    // Comes after the toggle test on purpose of order: a fresh lock or a changed word replaces
    // state 7 with 5, so the signal settles first. A remaining rate mismatch is found again when
    // state 3 runs Follow.
    if (!mbLockSeen) {
        mbLockSeen = true;
        miSigState = 5;
        SITE_WARN("%u Going to handle Lock - Unlock toggling", 419u);
    } else if (word != muLastWord && miInput == miLastInput) {
        miSigState = 5;
    }
    muLastWord = word;
    miLastInput = miInput;
}

void cSdiSignalHandler::Settle()
{
    TakeRequest(4);
    int fractional = -1;
    uint32_t word = 0;
    if (ReadInput(miInput, &fractional, &word) == 0) {
        miSigState = 4;
        muLastWord = word;
        return;
    }
    SelectPendingInput();
    // Acceptance needs a word equal to the previous read's and an expired settle timer; a
    // differing word is remembered and the check is left to the next step.
    if (word != muLastWord) {
        muLastWord = word;
        return;
    }
    if (!mSettleTimer.IsExpired())
        return;
    SITE_WARN("%u Lock statble %u::%u %c to handle video reg change ", 515u, muWidth, muLines,
              mbInterlaced ? 'I' : 'P');
    // The line is switched before the format is reported ready, so whoever sees the flag finds the
    // output already matching.
    ApplyHdOut();
    mbFormatReady = true;
    SITE_DEBUG("%u", 518u);
    mStableTimer.StartWithTimeout(kStableMs);
    miSigState = 3;
}

// A locked input that still has the wrong rate family goes back to state 7 at once. Without a lock
// the machine stays in 8 until the timer expires, then toggles again.
void cSdiSignalHandler::AfterToggle()
{
    TakeRequest(4);
    int fractional = -1;
    uint32_t word = 0;
    if (ReadInput(miInput, &fractional, &word) == 1) {
        if (NeedsToggle(fractional)) {
            std::fprintf(stderr, "QPLL Toggle required\n");
            miSigState = 7;
        } else {
            // A good lock is followed, not toggled away when the wait ends.
            miSigState = 4;
            muLastWord = word;
            return;
        }
    }
    if (mToggleTimer.IsExpired())
        miSigState = 7;
}

void cSdiSignalHandler::Process()
{
    // An input outside 0 to 3 falls back to the last one found locked, or to 0 when there has been
    // none, and this step does nothing else.
    if (miInput < 0 || miInput >= kInputs) {
        miInput = miLastInput == -1 ? 0 : miLastInput;
        miSigState = 4;
        return;
    }
    switch (miSigState) {
    case 1: miSigState = 4; break;
    case 3:
        // The ready flag set by Settle lasts until this next step, unless ReadInput or a request
        // raises it again. State 3 then repeats until Follow picks another.
        mbFormatReady = false;
        Follow();
        break;
    case 4: Follow(); break;
    case 5:
        // The timer is started in a step of its own, so Settle can run repeatedly without
        // restarting it.
        mSettleTimer.StartWithTimeout(kSettleMs);
        miSigState = 6;
        break;
    case 6: Settle(); break;
    case 7:
        ToggleQpll(miInput);
        mToggleTimer.StartWithTimeout(kToggleWaitMs);
        miSigState = 8;
        break;
    case 8: AfterToggle(); break;
    default: miSigState = 1; break;
    }
    miPrevSigState = miSigState;
}

} // namespace rackd
