/*
 * Decides whether the built-in speakers play and passes the sound settings on to the amplifier.
 * Mute and speaker-mode requests set flags; Refresh then checks the headphone pin, and
 * ApplyMuteState turns the flags into one Mute or Play on the amplifier. Update repeats that step,
 * so plugging in headphones takes effect without a request and a failed mute or play is tried
 * again. InitAmps loads the chip and leaves its mute state unknown, so the next Refresh writes it.
 * A headphone reading is also published as a small JSON document.
 */
#include "AmpClientInterface.h"

#include "AmpSta350.h"
#include "FpgaMisc.h"
#include "GpioExpTca5555.h"
#include "GpioProc.h"
#include "MqHeadPhoneStatus.h"
#include "MqNames.h"
#include "Singleton.h"
#include "StateSink.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <exception>

Logger* cAmpClientInterface::mpLogger = nullptr;
LogLevel_e cAmpClientInterface::mLogLevel = MsgLevel_Warn;

namespace {

constexpr const char* kAmpClientErr = "AMP_ERROR : ";

// Register set-up of the STA350, written in order by cAmpSta350::Init.
const I2cRegEntry kAmpRegisters[cAmpClientInterface::kRegisterCount] = {
    {0x00, 0x03, 0xFF}, {0x01, 0x81, 0xFF}, {0x02, 0x9F, 0xBF}, {0x03, 0x10, 0xFF}, {0x04, 0xC2, 0xFF},
    {0x05, 0xFC, 0xFF}, {0x06, 0x18, 0xCF}, {0x07, 0xFF, 0xFF}, {0x08, 0x30, 0xFF}, {0x09, 0x30, 0xFF},
    {0x0A, 0xFF, 0xFF}, {0x0B, 0x80, 0x30}, {0x0C, 0x00, 0xFF}, {0x0E, 0x10, 0xFF}, {0x0F, 0x50, 0xFF},
    {0x10, 0x80, 0xFC}, {0x11, 0x77, 0xFF}, {0x12, 0x1F, 0xFF}, {0x13, 0x52, 0xFF}, {0x14, 0x1F, 0xFF},
    {0x15, 0x42, 0xFF}, {0x27, 0x1A, 0xFF}, {0x28, 0xC0, 0xFF}, {0x29, 0xF3, 0xFF}, {0x2A, 0x33, 0xFF},
    {0x2B, 0x00, 0xFF}, {0x2C, 0x0C, 0xFF}, {0x31, 0x00, 0x9B}, {0x32, 0x1E, 0xFF}, {0x33, 0x06, 0xFF},
    {0x34, 0x0C, 0xFF}, {0x35, 0x00, 0xFF}, {0x36, 0x9C, 0xFF}, {0x37, 0x00, 0x3F}, {0x38, 0x00, 0x3F},
    {0x39, 0x01, 0xFF}, {0x3A, 0xEE, 0xFF}, {0x3B, 0xFF, 0xFF}, {0x3C, 0x7E, 0xFF}, {0x3D, 0xC0, 0xFF},
    {0x3E, 0x26, 0xFF}, {0x3F, 0x00, 0xFF}, {0x48, 0x00, 0xFF}, {0x49, 0x00, 0xFF}, {0x4A, 0x00, 0x3F},
    {0x4B, 0x04, 0xE4}, {0x4C, 0x00, 0x1C},
};

// Biquad coefficients, 12 sets of five 24-bit values.
const int32_t kAmpCoefficients[cAmpClientInterface::kCoefficientCount] = {
    0x84DE10, 0x79490A, 0x7B21F0, 0x89486A, 0x3EB745, 0xA9A5D6, 0x4E20D1, 0x565A2A, 0xCDD01D, 0x320788,
    0x994F96, 0x708F75, 0x66B06A, 0x8B1D51, 0x42299C, 0x821152, 0x7C2074, 0x7DEEAE, 0x82FF30, 0x40702E,
    0x80A0D9, 0x7F5F27, 0x7F5E5E, 0x814020, 0x3FAF93, 0x80E2B9, 0x7F1D47, 0x7F1C7E, 0x81C3E1, 0x3F8EA3,
    0x000000, 0x000000, 0x000000, 0x000000, 0x400000, 0x000000, 0x000000, 0x000000, 0x000000, 0x400000,
    0x80A0D9, 0x7F5F27, 0x7F5E5E, 0x814020, 0x3FAF93, 0x000000, 0x000000, 0x000000, 0x000000, 0x400000,
    0x7FFFFF, 0x7FFFFF, 0x7FFFFF, 0x647AE1, 0x7FFFFF, 0x5A9DF7, 0x000000, 0x7FFFFF, 0x7FFFFF, 0x000000,
};

} // namespace

#define AMPC_ERR(format, ...) SITE_PLOG(MsgLevel_Critical, Critical, kAmpClientErr, format, ##__VA_ARGS__)

cAmpClientInterface::cAmpClientInterface()
{
    mpLogger = Logger::GetInstance();
    mpResetLine = std::make_unique<cGpioProc>(GPIO_PROC_MODULE_890, GPIO_PROC_PIN_12, "SpkrResetn", GPIO_TYPE_OUTPUT);
    mpHeadPhonePin = std::make_unique<cGpioExpTca5555>(0x21, 1, 0, 6, "Headphone Gpio", GPIO_TYPE_INPUT);
    mpFpgaMisc = cFpgaMisc::GetInstance();
    // The amplifier keeps raw pointers to the reset line and to both tables, so the line must
    // exist first and the tables have static storage. The register set-up itself waits for
    // InitAmps.
    mpAmp = std::make_unique<cAmpSta350>(0x1C, 0, "Sta350 ClassDAmp A", kAmpRegisters, kRegisterCount,
                                         kAmpCoefficients, kCoefficientCount, mpResetLine.get());
}

// Defaulted here because the header only forward-declares the types held by unique_ptr, and
// deleting them needs their full definitions.
cAmpClientInterface::~cAmpClientInterface() = default;

cAmpClientInterface* cAmpClientInterface::GetInstance()
{
    return cSingleton<cAmpClientInterface>::GetOrCreate(
        [] { return new cAmpClientInterface(); },
        [](const char* what) { AMPC_ERR("Exception in cAmpClientInterface::GetInstance%s.", what); });
}

cAmpClientInterface* cAmpClientInterface::Existing() { return cSingleton<cAmpClientInterface>::Existing(); }

void cAmpClientInterface::DeleteInstance() { cSingleton<cAmpClientInterface>::Delete(); }

void cAmpClientInterface::InitAmps()
{
    if (mpAmp == nullptr || mpAmp->Init(true) != 0)
        AMPC_ERR("Unable to init one or more amplifiers.\\n");
}

void cAmpClientInterface::MuteImmediate()
{
    if (mbMuted)
        return;
    // The flag is set as well as the chip, otherwise the next Refresh would start playback again.
    // Unlike Mute, this path does not touch the headphone pin first.
    mbMuted = true;
    if (mpAmp != nullptr)
        mpAmp->MuteImmediate();
}

void cAmpClientInterface::Refresh()
{
    // The pin comes first so that the mute decision uses the level just read, not that of the
    // previous step.
    ReadHeadPhoneStatus();
    ApplyMuteState();
}

void cAmpClientInterface::Mute()
{
    if (mbMuted)
        return;
    mbMuted = true;
    Refresh();
}

void cAmpClientInterface::Unmute()
{
    if (!mbMuted)
        return;
    mbMuted = false;
    Refresh();
}

bool cAmpClientInterface::Update()
{
    // Cheap to repeat: the amplifier returns at once when it is already in the wanted state, and
    // writes again only after a change or a failure.
    Refresh();
    return mbHeadPhonePlugged;
}

void cAmpClientInterface::SetSpeakersOn(bool on)
{
    if (on == mbAlwaysOn)
        return;
    mbAlwaysOn = on;
    // Setting one override clears the other, so always-on and always-muted are never both true.
    // Clearing an override leaves the other alone.
    if (on)
        mbAlwaysMuted = false;
    Refresh();
}

void cAmpClientInterface::SetSpeakersOff(bool off)
{
    if (off == mbAlwaysMuted)
        return;
    mbAlwaysMuted = off;
    if (off)
        mbAlwaysOn = false;
    Refresh();
}

void cAmpClientInterface::SetSpeakerMode(int mode)
{
    // Stored before the flags change, because the Refresh they trigger may publish the mode.
    miSpeakerMode = mode;
    if (mode == 1) {
        SetSpeakersOn(true);
    } else if (mode == 2) {
        SetSpeakersOff(true);
    } else if (mode == 0) {
        // At most one of the two overrides is set, so at most one of these blocks runs. Going from
        // mode 2 to 0, for example, clears only always-muted.
        if (mbAlwaysOn) {
            mbAlwaysOn = false;
            Refresh();
        }
        if (mbAlwaysMuted) {
            mbAlwaysMuted = false;
            Refresh();
        }
    }
}

void cAmpClientInterface::ApplyMuteState()
{
    if (mpAmp == nullptr)
        return;
    // With plugged headphones and no other mute, mode 1 gives false || (true && false) || false
    // and plays, while mode 0 gives true && true and mutes. Always-on overrides only the
    // headphones, not an explicit Mute.
    if (mbMuted || (mbHeadPhonePlugged && !mbAlwaysOn) || mbAlwaysMuted)
        mpAmp->Mute();
    else
        mpAmp->Play();
}

void cAmpClientInterface::SetAttenuation(int value)
{
    // Clamped before the cast, which would otherwise wrap: 300 becomes 255, the silent end,
    // instead of 44.
    if (mpAmp != nullptr)
        mpAmp->SetAttenuation(uint8_t(std::clamp(value, 0, 255)));
}

void cAmpClientInterface::SetTreble(int dB)
{
    if (mpAmp != nullptr)
        mpAmp->SetTreble(dB);
}

void cAmpClientInterface::SetBass(int dB)
{
    if (mpAmp != nullptr)
        mpAmp->SetBass(dB);
}

void cAmpClientInterface::SetLowCut(int value)
{
    if (mpAmp != nullptr)
        mpAmp->SetLowCut(uint8_t(std::clamp(value, 0, 255)));
}

bool cAmpClientInterface::ReadHeadPhoneStatus()
{
    int count = 0;
    // The count is read before the pin. An interrupt counted between the two reads then makes the
    // next count differ from the stored one, and the pin is read again. When the count cannot be
    // read, the pin is read on every call.
    const bool countRead = mpFpgaMisc != nullptr && mpFpgaMisc->ReadGpioIrqCount(0, &count) == 0;
    if (countRead && count == miLastIrqCount)
        return mbHeadPhonePlugged;
    AMPC_ERR("Reading Headphone status. Interrupt count = %d.", count);
    const GpioPinStates_e level = mpHeadPhonePin != nullptr ? mpHeadPhonePin->GetPin() : GPIO_STATE_UNKNOWN;
    // Any level other than low or high counts as a failed read and keeps the last known plugged
    // flag, so a bus error does not switch the speakers.
    if (level != GPIO_STATE_LOW && level != GPIO_STATE_HIGH) {
        // The count is not taken, so the next step reads the pin again.
        AMPC_ERR("Unable to read the headphone detect pin.");
        return mbHeadPhonePlugged;
    }
    if (countRead)
        miLastIrqCount = count;
    mbHeadPhonePlugged = level == GPIO_STATE_HIGH;
    PublishHeadPhoneStatus();
    return mbHeadPhonePlugged;
}

// Exceptions end here, so Refresh still goes on to apply the mute state when building or sending
// the document fails.
void cAmpClientInterface::PublishHeadPhoneStatus()
{
    try {
        rapidjson::StringBuffer sb;
        rapidjson::Writer<rapidjson::StringBuffer> w(sb);
        w.StartObject();
        w.Key(mqheadphone::kIsHeadPhonePlugged);
        w.Bool(mbHeadPhonePlugged);
        w.Key(mqheadphone::kSpeakerMute);
        // This key carries the speaker mode number as last stored, not a boolean.
        w.Int(miSpeakerMode);
        w.EndObject();
        // Not retried when it could not be sent: the next change publishes
        // the whole state again.
        (void)cStateSink::Current().Publish(mqnames::kTopicHwmHeadPhoneStatus, sb.GetString());
    } catch (const std::exception& e) {
        AMPC_ERR("%s", e.what());
    }
}

// The Amp... calls drive the chip without changing the flags, so their effect lasts only until the
// next Refresh. If the flags say play, AmpMute is undone by the next Update.
void cAmpClientInterface::AmpMute()
{
    if (mpAmp != nullptr)
        mpAmp->Mute();
}

void cAmpClientInterface::AmpMuteImmediate()
{
    if (mpAmp != nullptr)
        mpAmp->MuteImmediate();
}

void cAmpClientInterface::AmpPlay()
{
    if (mpAmp != nullptr)
        mpAmp->Play();
}

// Without an amplifier the PLL counts as locked, as it does when the status cannot be read.
bool cAmpClientInterface::IsAmpPllLocked() { return mpAmp == nullptr || mpAmp->IsPllLocked(); }

// This file's shorthands end here: sources are compiled in batches.
#undef AMPC_ERR
