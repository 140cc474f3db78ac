/*
 * Sets up the SFP option card's reclockers, I2C multiplexer and transmitters, and routes one of
 * two SFP slots. Both reclockers share one SPI device, so the two selector lines must point at the
 * right one before a frame is sent. Init first probes the input reclocker, then turns the lines to
 * the output one, which stays in use for SelectSfpSlot. On other cards the pointers stay null, and
 * mbSfpCard keeps the methods from touching them.
 */
#include "OptSfp.h"

#include "FpgaCrossPointSwitch.h"
#include "GpioExpTca5555.h"
#include "Gs12150.h"
#include "OptionCard.h"
#include "Singleton.h"

Logger* cOptSfp::mpLogger = nullptr;
LogLevel_e cOptSfp::mLogLevel = MsgLevel_Warn;

namespace {
constexpr int kCardExpander = 0x27;
constexpr int kCardBus = 0;
constexpr uint8_t kReclockerMode = 2;
} // namespace

cOptSfp::cOptSfp()
{
    mpLogger = Logger::GetInstance();
    cOptionCard* card = cOptionCard::GetInstance();
    if (card == nullptr || card->GetCardType() != cOptionCard::kSfpCard)
        return;
    mbSfpCard = true;
    // Done before the reclocker objects exist, as their frames travel over SPI.
    if (cFpgaCrossPointSwitch* xp = cFpgaCrossPointSwitch::GetInstance())
        (void)xp->ConfigureSpi0(); // logged by the register class
    mpInputSelector = std::make_unique<cGpioExpTca5555>(kCardExpander, kCardBus, 0, 5, "Opt SFP-I GS-12150 Selector",
                                                        GPIO_TYPE_OUTPUT);
    mpOutputSelector = std::make_unique<cGpioExpTca5555>(kCardExpander, kCardBus, 0, 6,
                                                         "Opt SFP-O GS-12150 Selector", GPIO_TYPE_OUTPUT);
    mpGs12150 = std::make_unique<cGs12150>(kReclockerMode);
}

cOptSfp::~cOptSfp() = default;

cOptSfp* cOptSfp::GetInstance()
{
    return cSingleton<cOptSfp>::GetOrCreate([] { return new cOptSfp(); }, [](const char* what) {
        SITE_ERROR("Exception in cOptSfp::GetInstance%s.", what);
    });
}

cOptSfp* cOptSfp::Existing() { return cSingleton<cOptSfp>::Existing(); }

void cOptSfp::DeleteInstance() { cSingleton<cOptSfp>::Delete(); }

int cOptSfp::SetExpanderLine(int port, int pin, const char* name, bool high)
{
    cGpioExpTca5555 line(kCardExpander, kCardBus, port, pin, name, GPIO_TYPE_OUTPUT);
    return line.SetPin(high ? GPIO_STATE_HIGH : GPIO_STATE_LOW);
}

int cOptSfp::ProbeGs12150()
{
    if (!mbSfpCard)
        return 0; // no reclockers on another card
    cGs12150 probe(kReclockerMode);
    // Input line high and output line low address the input reclocker; Init later sets the
    // opposite. After a call on its own the lines stay this way, so SelectSfpSlot would then reach
    // the input reclocker.
    int rc = mpInputSelector->SetPin(GPIO_STATE_HIGH);
    rc |= mpOutputSelector->SetPin(GPIO_STATE_LOW);
    rc |= probe.Init();
    int16_t id = 0;
    rc |= probe.ReadReg(cGs12150::kRegId, &id);
    rc |= probe.SelectInput(true);
    // Gives the descriptor back before Init opens the same device for mpGs12150.
    probe.Close();
    return rc;
}

int cOptSfp::Init()
{
    if (!mbSfpCard)
        return 0;
    // Every step is taken even when one fails: the transmitters and the
    // multiplexer do not depend on the reclockers.
    int rc = ProbeGs12150();
    rc |= mpInputSelector->SetPin(GPIO_STATE_LOW);
    rc |= mpOutputSelector->SetPin(GPIO_STATE_HIGH);
    // Blocks for two seconds, as the probe's set-up did before, so a full Init takes at least four
    // unless a stop request ends the waits.
    rc |= mpGs12150->Init();
    int16_t id = 0;
    rc |= mpGs12150->ReadReg(cGs12150::kRegId, &id);
    rc |= SetExpanderLine(1, 7, "Opt SFP I2C-Mux Rst", true);
    // Low enables a transmitter; the port number, 0 or 1, tells the two lines apart.
    rc |= SetExpanderLine(0, 4, "Opt SFPA TXDIS ", false);
    rc |= SetExpanderLine(1, 4, "Opt SFPA TXDIS ", false);
    rc |= SelectSfpSlot(0);
    if (rc != 0)
        SITE_ERROR("Error while initializing the SFP option card.");
    return rc;
}

int cOptSfp::SelectSfpSlot(int slot)
{
    // Checked before the slot number, so an invalid slot on another card type gives 0 and no log
    // entry.
    if (!mbSfpCard)
        return 0;
    if (mpGs12150 == nullptr) {
        SITE_ERROR("Error in SelectSfpSlot mpGS12150 is null.");
        return 1;
    }
    if (slot != 0 && slot != 1) {
        SITE_ERROR("Invalid SfpSlot No. %d", slot);
        return 1;
    }
    return mpGs12150->SelectInput(slot == 1);
}
