#include "boardservice/AudioOutputSettings.h"

#include "AmpClientInterface.h"
#include "AnalogReferenceParser.h"
#include "DacInterface.h"
#include "FpgaMisc.h"
#include "SpeakerOptionsParser.h"

#include <algorithm>
#include <cstdio>

namespace rackd {

Logger* cAudioOutputSettings::mpLogger = nullptr;
LogLevel_e cAudioOutputSettings::mLogLevel = MsgLevel_Debug;

namespace {

int8_t SaturateToInt8(int64_t value) { return int8_t(std::clamp<int64_t>(value, INT8_MIN, INT8_MAX)); }

} // namespace

void cAudioOutputSettings::ApplySpeakerOptions(const cSpeakerOptionsParser& options)
{
    cAmpClientInterface* amp = cAmpClientInterface::GetInstance();
    if (amp == nullptr)
        return;
    amp->SetTreble(SaturateToInt8(options.miTrebleDb));
    amp->SetBass(SaturateToInt8(options.miBassDb));
    amp->SetLowCut(options.mbLowCutOn ? 1 : 0);
    amp->SetAttenuation(std::clamp<int32_t>(options.miVolumeReference, kMinAttenuation, kMaxAttenuation));
    // The operator's speaker mute mode, or the speakers would play through
    // "Always Mute" while the headphone status claimed "Never Mute".
    amp->SetSpeakerMode(options.miSpeakerMuteMode);
    amp->PublishHeadPhoneStatus();
}

int8_t cAudioOutputSettings::TotalGain(int32_t analog, int32_t digital)
{
    return SaturateToInt8(8 - int64_t(analog) + int64_t(digital) + 20);
}

void cAudioOutputSettings::ApplyAnalogReference(const cAnalogReferenceParser& reference)
{
    // The reference comes from outside, as often as a peer sends it: its
    // trace at the rate gate's pace (LogRate.h).
    if (PRINTF_BLOCK_LIMITED()) {
        std::printf("\nAnalog Reference::\n Analog %d\n Digital %d\n OriginFromFp %d\n", reference.miAnalog,
                    reference.miDigital, reference.mbOriginFromFp ? 1 : 0);
        std::fflush(stdout);
    }
    if (mpLogger == nullptr)
        mpLogger = Logger::GetInstance();
    const int8_t total = TotalGain(reference.miAnalog, reference.miDigital);
    SITE_DEBUG_LIMITED("Applying a total gain of %d", int(total));
    if (cDacInterface* dacs = cDacInterface::GetInstance())
        dacs->SetAttenuation(cDacInterface::kSetHpXlr | cDacInterface::kSetDb25, -int(total));
    if (cFpgaMisc* misc = cFpgaMisc::GetInstance())
        (void)misc->WriteAdcGainAdj(&total); // a failure is logged by the register layer
}

} // namespace rackd
