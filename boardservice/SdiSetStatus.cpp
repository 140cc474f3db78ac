/*
 * Owns the status objects of the four SDI inputs and decides when input 3 takes its word from the
 * option card rather than the logic. Init has to run first, because lookups find nothing until it
 * has created the objects. After that, card messages store their word in the matching object, and
 * the next GetStatus decodes it.
 */
#include "boardservice/SdiSetStatus.h"

#include "OptionCard.h"
#include "SettingsTypes.h"
#include "Singleton.h"
#include "boardservice/SdiStatus.h"

namespace rackd {

Logger* cSdiSetStatus::mpLogger = nullptr;
LogLevel_e cSdiSetStatus::mLogLevel = MsgLevel_Warn;

cSdiSetStatus* cSdiSetStatus::GetInstance()
{
    mpLogger = Logger::GetInstance();
    return cSingleton<cSdiSetStatus>::GetOrCreate([] { return new cSdiSetStatus(); }, [](const char* what) {
        SITE_ERROR("Exception in cSdiSetStatus::GetInstance%s.", what);
    });
}

cSdiSetStatus* cSdiSetStatus::Existing() { return cSingleton<cSdiSetStatus>::Existing(); }

void cSdiSetStatus::DeleteInstance() { cSingleton<cSdiSetStatus>::Delete(); }

cSdiSetStatus::cSdiSetStatus() = default;

cSdiSetStatus::~cSdiSetStatus() = default;

void cSdiSetStatus::Init(int slot)
{
    static const int kCage[kInputs] = {1, 2, 1, 2};
    static const int kConnector[kInputs] = {SIOCT_BNC, SIOCT_BNC, SIOCT_SFP, SIOCT_SFP};
    // Objects that already exist are kept, so pointers handed out by GetStatus survive a repeated
    // Init.
    for (int i = 0; i < kInputs; ++i)
        if (!mpStatus[i])
            mpStatus[i] = std::make_unique<cSdiStatus>(i, slot, kCage[i], kConnector[i]);
    // Marked even when no card is fitted yet, so that CheckOptionCard can still switch the input
    // over later.
    mbOptionCardFed[3] = true;
    if (cOptionCard::AnalysisCardFitted()) {
        mpStatus[3]->mbUseOptStatus = true;
        SITE_CRITICAL("Setting Option Card as ZORVIK Card on init.");
    } else {
        SITE_CRITICAL("Setting Option Card as Non ZORVIK Card on init");
    }
}

void cSdiSetStatus::CheckOptionCard()
{
    for (int i = 0; i < kInputs; ++i) {
        // An input already switched is skipped, so the switch and its log message happen once. The
        // card query comes last and runs just for an input still waiting.
        if (!mbOptionCardFed[i] || mpStatus[i] == nullptr || mpStatus[i]->mbUseOptStatus || !cOptionCard::AnalysisCardFitted())
            continue;
        mpStatus[i]->mbUseOptStatus = true;
        SITE_CRITICAL("Setting Option Card as ZORVIK Card after init");
    }
}

void cSdiSetStatus::SetOptionCardStatus(int slot, int cage, int connector, int word)
{
    for (int i = kInputs - 1; i >= 0; --i) {
        cSdiStatus* s = mpStatus[i].get();
        if (s != nullptr && s->miKeySlot == slot && s->miKeyCage == cage && s->miKeyConnector == connector) {
            s->muOptStatusWord = static_cast<uint32_t>(word); // the word's bits as the card sent them
            s->mbHasOptStatus = true;
            return;
        }
    }
}

cSdiStatus* cSdiSetStatus::GetStatus(int input)
{
    if (input < 0 || input >= kInputs || mpStatus[input] == nullptr)
        return nullptr;
    // Refreshing here means the caller reads a current decode; the set keeps ownership of the
    // object.
    mpStatus[input]->Update();
    return mpStatus[input].get();
}

} // namespace rackd
