#include "OptSfp.h"

#include "DriverSingleton.h"
#include "FpgaCrossPointSwitch.h"
#include "GpioExpTca5555.h"
#include "Gs12150.h"
#include "OptionCard.h"

Logger* cOptSfp::mpLogger = nullptr;
LogLevel_e cOptSfp::mLogLevel = MsgLevel_Warn;
cOptSfp* cOptSfp::mpInstance = nullptr;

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
    if (cFpgaCrossPointSwitch* xp = cFpgaCrossPointSwitch::GetInstance())
        (void)xp->ConfigureSpi0(); // logged by the register class
    mpInputSelector = new cGpioExpTca5555(kCardExpander, kCardBus, 0, 5, "Opt SFP-I GS-12150 Selector",
                                          GPIO_TYPE_OUTPUT);
    mpOutputSelector = new cGpioExpTca5555(kCardExpander, kCardBus, 0, 6, "Opt SFP-O GS-12150 Selector",
                                           GPIO_TYPE_OUTPUT);
    mpGs12150 = new cGs12150(kReclockerMode);
}

cOptSfp::~cOptSfp()
{
    delete mpGs12150;
    delete mpInputSelector;
    delete mpOutputSelector;
}

cOptSfp* cOptSfp::GetInstance()
{
    return SingletonGetOrCreate(
        mpInstance, &DeleteInstance, [] { return new cOptSfp(); },
        [](const char* what) { SITE_ERROR("Exception in cOptSfp::GetInstance%s.", what); });
}

void cOptSfp::DeleteInstance() { SingletonDelete(mpInstance); }

void cOptSfp::SetExpanderLine(int port, int pin, const char* name, bool high)
{
    cGpioExpTca5555 line(kCardExpander, kCardBus, port, pin, name, GPIO_TYPE_OUTPUT);
    line.SetPin(high ? GPIO_STATE_HIGH : GPIO_STATE_LOW);
}

void cOptSfp::ProbeGs12150()
{
    if (!mbSfpCard)
        return; // no reclockers on another card
    cGs12150 probe(kReclockerMode);
    mpInputSelector->SetPin(GPIO_STATE_HIGH);
    mpOutputSelector->SetPin(GPIO_STATE_LOW);
    probe.Init();
    probe.ReadReg(cGs12150::kRegId);
    probe.SelectInput(true);
    probe.Close();
}

int cOptSfp::Init()
{
    if (!mbSfpCard)
        return 0;
    ProbeGs12150();
    mpInputSelector->SetPin(GPIO_STATE_LOW);
    mpOutputSelector->SetPin(GPIO_STATE_HIGH);
    mpGs12150->Init();
    mpGs12150->ReadReg(cGs12150::kRegId);
    SetExpanderLine(1, 7, "Opt SFP I2C-Mux Rst", true);
    SetExpanderLine(0, 4, "Opt SFPA TXDIS ", false);
    SetExpanderLine(1, 4, "Opt SFPA TXDIS ", false);
    SelectSfpSlot(0);
    return 0;
}

int cOptSfp::SelectSfpSlot(int slot)
{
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
    mpGs12150->SelectInput(slot == 1);
    return 0;
}
