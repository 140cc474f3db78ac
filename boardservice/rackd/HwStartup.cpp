#include "boardservice/rackd/HwStartup.h"

#include "boardservice/WxPlayer.h"
#include "boardservice/rackd/StartUpObjects.h"
#include "DeviceManager.h"
#include "FpgaInit.h"
#include "FpgaLcdControlReg.h"
#include "Logger.h"
#include "MqSignals.h"
#include "OptionCard.h"
#include "Plat.h"
#include "Si5340.h"

namespace rackd {

namespace {

constexpr int kRevisionWithoutSi5340 = 2;
constexpr uint64_t kAoipSettleMs = 5000;
constexpr uint64_t kPllWaitMs = 350;
constexpr int kPllRounds = 5000;
constexpr int kPllPolls = 10;

// The start-up logs as the program's own lines (file, line, quoted text).
#define HW_LOG(logger, Operation, format, ...)                                                                     \
    do {                                                                                                            \
        if ((logger) != nullptr)                                                                                    \
            (logger)->Operation("%s|%u|\"" format "\"", __FILE_NAME__, static_cast<unsigned>(__LINE__), ##__VA_ARGS__); \
    } while (0)

bool IsAoipCard(int type) { return type == cOptionCard::kAoipCard || type == cOptionCard::kAoipJackCard; }

// One round: program `select`, wait, end it, then poll until ready. A stop
// ends the round at its next wait (false).
bool ProgramRound(cSi5340* si, bool select, bool* notReady)
{
    *notReady = false;
    (void)si->ReprogramPll(select); // refused while not ready: the polls below tell
    const bool waited = plat::SleepMsUnlessStopped(kPllWaitMs);
    (void)si->EndPllReprogram();
    for (int poll = 0; waited && poll < kPllPolls; ++poll) {
        if (!plat::SleepMsUnlessStopped(kPllWaitMs))
            return false;
        if (si->GetLolStatus(notReady) != 0)
            return true;
    }
    return false;
}

// Step 3: false when the SDI clocks could not be made ready.
bool BringUpSdiClocks(Logger* logger)
{
    cFpgaLcdControlReg* control = cFpgaLcdControlReg::Existing();
    int revision = -1;
    if (control != nullptr && control->GetHwRevision(&revision) == 0 && revision == kRevisionWithoutSi5340) {
        HW_LOG(logger, Warn, "HW Revision %u ignoring si5340 configuration", static_cast<unsigned>(revision));
        return true;
    }
    cSi5340* si = MakeStartUpStage(StartUpStage::SdiClocks) ? cSi5340::Existing() : nullptr;
    if (si == nullptr) {
        HW_LOG(logger, Critical, "Error in getting Si5340 Instance");
        return false;
    }
    char current = 0;
    (void)si->GetPllStatus(&current); // a failed read leaves 0: the other program is tried first
    bool select = current == 0;
    bool notReady = false;
    if (si->GetLolStatus(&notReady) != 0)
        return true;
    for (int round = 0; round < kPllRounds && !MqStopRequested(); ++round) {
        const bool ready = ProgramRound(si, select, &notReady);
        select = !select;
        HW_LOG(logger, Critical, "FpgaSdiClocksNotReady = %d", notReady ? 1 : 0);
        if (ready)
            break;
    }
    return si->GetLolStatus(&notReady) != 0;
}

void SetUpOptionCard(cOptionCard* card)
{
    if (card == nullptr)
        return;
    switch (card->GetCardType()) {
    case cOptionCard::kAnalogCard:
        (void)card->InitAnalogCard(); // logged by the card
        break;
    case cOptionCard::kSfpCard:
        (void)card->InitSfpCard(); // logged by the card
        break;
    case cOptionCard::kAoipJackCard:
        if (cFpgaLcdControlReg* control = cFpgaLcdControlReg::Existing(); control != nullptr)
            (void)control->WriteBit14(true); // logged by the register layer
        break;
    default:
        break;
    }
}

} // namespace

int HwInit(Logger* logger)
{
    const bool buses = MakeStartUpStage(StartUpStage::Buses);
    if (!buses)
        HW_LOG(logger, Critical, "Device Manager initialization falied ");
    (void)MakeStartUpStage(StartUpStage::Devices); // each logs its own failure
    cOptionCard* card = cOptionCard::Existing();
    if (card != nullptr && IsAoipCard(card->GetCardType())) {
        HW_LOG(logger, Critical, "Detected AOIP Option card, sleep for 5 seconds before proceeding.");
        (void)plat::SleepMsUnlessStopped(kAoipSettleMs);
    }
    // Clocks a stop kept from coming up are no failure: the program ends.
    if (!BringUpSdiClocks(logger) || !buses)
        return MqStopRequested() ? 0 : 1;
    (void)MakeStartUpStage(StartUpStage::Logic);
    if (FpgaInit() != 0) {
        HW_LOG(logger, Critical, "Error in InitSequence");
        return 1;
    }
    if (cWxPlayer::Existing() != nullptr)
        return 0;
    (void)MakeStartUpStage(StartUpStage::Player);
    cWxPlayer* player = cWxPlayer::Existing();
    if (player != nullptr)
        player->InitHwRevision();
    SetUpOptionCard(card);
    return 0;
}

int HwDeinit(Logger*)
{
    DeviceManagerDeInit();
    return 0;
}

} // namespace rackd

// This file's shorthands end here: sources are compiled in batches.
#undef HW_LOG
