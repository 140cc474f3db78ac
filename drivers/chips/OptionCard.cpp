/*
 * Finds out which option card is fitted, drives its reset and power-down lines and starts the
 * set-up its type needs. The type is read once, in the constructor, and the later choices rest on
 * it: the connector pairs, and whether ReleaseAndInit goes on to the analogue or the SFP chips.
 * HoldLines keeps the card down until ReleaseAndInit raises the lines and programs the chips;
 * PulseLines only toggles the lines and programs nothing.
 */
#include "OptionCard.h"

#include "GpioExpTca5555.h"
#include "GpioProc.h"
#include "OptAnalogAdc.h"
#include "OptAnalogDac.h"
#include "OptSfp.h"
#include "SettingsTypes.h"
#include "Singleton.h"

#include <exception>

Logger* cOptionCard::mpLogger = nullptr;
LogLevel_e cOptionCard::mLogLevel = MsgLevel_Warn;

namespace {

constexpr int kExpanderAddress = 0x21;
constexpr int kExpanderBus = 1;

const std::vector<OptionCardPair_s> kNoPairs;
const std::vector<OptionCardPair_s> kAoipPairs{{SIOCT_RJ45, SIT_AOIP}, {SIOCT_OPTICAL, SIT_TOSLINK}};
// Two equal entries, one for each of the card's cages.
const std::vector<OptionCardPair_s> kSfpPairs{{SIOCT_SFP, SIT_SDI}, {SIOCT_SFP, SIT_SDI}};
const std::vector<OptionCardPair_s> kAnalogPairs{{SIOCT_DB25, SIT_ANALOG}, {SIOCT_OPTICAL, SIT_TOSLINK}};
const std::vector<OptionCardPair_s> kAoipJackPairs{{SIOCT_RJ45, SIT_AOIP}, {SIOCT_6_35mm, SIT_ANALOG}};

} // namespace

cOptionCard::cOptionCard()
{
    mpLogger = Logger::GetInstance();
    mpResetLine = std::make_unique<cGpioExpTca5555>(kExpanderAddress, kExpanderBus, 1, 3, "Option Card RSTn Gpio",
                                                    GPIO_TYPE_OUTPUT);
    mpPowerDownLine = std::make_unique<cGpioExpTca5555>(kExpanderAddress, kExpanderBus, 1, 4,
                                                        "Option Card PDN Gpio", GPIO_TYPE_OUTPUT);
    // Card set-up has to stay out of this constructor: cOptSfp's constructor calls
    // cOptionCard::GetInstance, which would ask for this object while it is still being created.
    miCardType = ReadOptionCardIdFromGpio();
}

cOptionCard::~cOptionCard() = default;

cOptionCard* cOptionCard::GetInstance()
{
    return cSingleton<cOptionCard>::GetOrCreate([] { return new cOptionCard(); }, [](const char* what) {
        SITE_ERROR("Exception in cOptionCard::GetInstance%s.", what);
    });
}

cOptionCard* cOptionCard::Existing() { return cSingleton<cOptionCard>::Existing(); }

bool cOptionCard::AnalysisCardFitted()
{
    // Creates the singleton when there is none, so the first call may read the identity lines;
    // Existing() would not.
    cOptionCard* card = GetInstance();
    return card != nullptr && card->GetCardType() == kAnalysisCard;
}

void cOptionCard::DeleteInstance() { cSingleton<cOptionCard>::Delete(); }

int cOptionCard::ReadOptionCardIdFromGpio()
{
    // A standard exception from a line becomes kUnreadable, so the constructor still completes and
    // the rest of the program gets a card object without a known type.
    try {
        static const char* const kNames[3] = {"OptionCardId0", "OptionCardId1", "OptionCardId2"};
        static const eGpioProcPinNum kPins[3] = {GPIO_PROC_PIN_1, GPIO_PROC_PIN_2, GPIO_PROC_PIN_3};
        GpioPinStates_e level[3];
        for (int i = 0; i < 3; ++i) {
            cGpioProc line(GPIO_PROC_MODULE_874, kPins[i], kNames[i], GPIO_TYPE_INPUT);
            level[i] = line.GetPin();
        }
        // A line that cannot be read names no card: reading it as low would
        // pick a card type (and its set-up) the slot may not hold.
        for (GpioPinStates_e l : level)
            if (l != GPIO_STATE_LOW && l != GPIO_STATE_HIGH) {
                SITE_ERROR("Option card identity lines unreadable; Id = %d", kUnreadable);
                return kUnreadable;
            }
        const int id = int(level[0]) | int(level[1]) << 1 | int(level[2]) << 2;
        SITE_ERROR("%d:%d:%d Id = %d", int(level[2]), int(level[1]), int(level[0]), id);
        return id;
    } catch (const std::exception& e) {
        SITE_ERROR("Exception in cOptionCard::ReadOptionCardIdFromGpio - %s.", e.what());
        return kUnreadable;
    }
}

const std::vector<OptionCardPair_s>& cOptionCard::PairsOfType(int type)
{
    // The returned references point to vectors that live as long as the program. The analysis card
    // has no case of its own, and unknown or unreadable types likewise get the empty list.
    switch (type) {
    case kAoipCard: return kAoipPairs;
    case kSfpCard: return kSfpPairs;
    case kAnalogCard: return kAnalogPairs;
    case kAoipJackCard: return kAoipJackPairs;
    default: return kNoPairs;
    }
}

const std::vector<OptionCardPair_s>& cOptionCard::GetCardInfoPairs() const { return PairsOfType(miCardType); }

int cOptionCard::InitAnalogCard()
{
    if (miCardType != kAnalogCard)
        return 0;
    int rc = 0;
    // A failure in the DAC does not keep the ADC from being set up; rc collects both.
    if (cOptAnalogDac* dac = cOptAnalogDac::GetInstance())
        rc |= dac->Init();
    if (cOptAnalogAdc* adc = cOptAnalogAdc::GetInstance())
        rc |= adc->Init();
    return rc;
}

int cOptionCard::InitSfpCard()
{
    if (miCardType != kSfpCard)
        return 0;
    cOptSfp* sfp = cOptSfp::GetInstance();
    // A missing cOptSfp object counts as a failure, since this card type cannot work without its
    // set-up.
    return sfp != nullptr ? sfp->Init() : 1;
}

int cOptionCard::PulseLines()
{
    // Reset completes its low and high steps before power-down starts, and a failed step does not
    // stop the others, so the attempt to end with both lines high is made in each case.
    int rc = mpResetLine->SetPin(GPIO_STATE_LOW);
    rc |= mpResetLine->SetPin(GPIO_STATE_HIGH);
    rc |= mpPowerDownLine->SetPin(GPIO_STATE_LOW);
    rc |= mpPowerDownLine->SetPin(GPIO_STATE_HIGH);
    return rc;
}

int cOptionCard::HoldLines()
{
    const int rc = mpResetLine->SetPin(GPIO_STATE_LOW);
    return rc | mpPowerDownLine->SetPin(GPIO_STATE_LOW);
}

int cOptionCard::ReleaseAndInit()
{
    // Both lines go high before the chips are addressed, because HoldLines may have left them low.
    // Card types without set-up code return just the result of the two lines.
    int rc = mpResetLine->SetPin(GPIO_STATE_HIGH);
    rc |= mpPowerDownLine->SetPin(GPIO_STATE_HIGH);
    if (miCardType == kAnalogCard)
        rc |= InitAnalogCard();
    else if (miCardType == kSfpCard)
        rc |= InitSfpCard();
    return rc;
}
