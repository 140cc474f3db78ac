// The speaker options and the analogue reference as they reach the chips of
// the simulated board: the amplifier's master volume and tone registers
// (STA350 at 0x1C on bus 0), the output DAC's attenuation (AK4454 at 0x12,
// channels 2 and 3) and the logic's ADC gain adjustment (MAP 2). Levels out
// of the devices' range saturate; they never wrap into another level.

#include "AmpSta350.h"
#include "AnalogReferenceParser.h"
#include "DacAk4454.h"
#include "PanelFixture.h"
#include "SimAmpSta350.h"
#include "SpeakerOptionsParser.h"
#include "boardservice/AudioOutputSettings.h"
#include "testsupport/CaptureStd.h"

namespace {

using rackd::cAudioOutputSettings;

constexpr uint8_t kAmpVolume = 0x07;
constexpr uint8_t kAmpTone = 0x11;
constexpr uint8_t kDacChannel2 = 0x0F;
constexpr uint8_t kDacChannel3 = 0x10;
constexpr uint32_t kMapAdcGain = 2;
constexpr uint32_t kMapGpioIrqCount = 81;

class AudioOutputSettingsTest : public cPanelFixture
{
protected:
    int Amp() { return Slot("/dev/i2c-0", 0x1C); }
    int Dac() { return Slot("/dev/i2c-0", 0x12); }
    // The last value written to a chip register since the last Mark; -1 when none.
    int LastWrite(int slot, uint8_t reg)
    {
        int value = -1;
        for (const auto& w : ChipWrites(slot))
            if (w[0] == reg)
                value = w[1];
        return value;
    }
};

TEST_F(AudioOutputSettingsTest, VolumeReferenceIsHeldToTheAmplifiersRange)
{
    ASSERT_NE(cAmpClientInterface::GetInstance(), nullptr);
    const struct {
        int32_t reference;
        int attenuation;
    } rows[] = {{40, 40}, {200, 200}, {255, 255}, {256, 255}, {1000, 255}, {-5, 0}, {INT32_MIN, 0}, {0, 0}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.reference);
        cSpeakerOptionsParser options;
        options.miVolumeReference = r.reference;
        options.miSpeakerMuteMode = 1; // never muted: the mute's 0xFF does not cover the attenuation
        Mark();
        cAudioOutputSettings::ApplySpeakerOptions(options);
        const int written = LastWrite(Amp(), kAmpVolume);
        // An attenuation the amplifier already holds is not written again.
        if (written >= 0) {
            EXPECT_EQ(written, r.attenuation);
        }
        EXPECT_EQ(cAmpClientInterface::GetInstance()->GetAmp()->GetAttenuation(), r.attenuation);
    }
}

TEST_F(AudioOutputSettingsTest, ToneReachesTheAmplifierAndTheHeadphoneStatusFollows)
{
    ASSERT_NE(cAmpClientInterface::GetInstance(), nullptr);
    cSpeakerOptionsParser options;
    ASSERT_TRUE(options.ParseSpeakerOptions(R"({"DelayMs":10,"TrebleDb":12,"BassDb":-12,"LowCutOn":true,)"
                                            R"("OriginFromFp":false,"SpeakerMute":"Never Mute","VolumeReference":64})"));
    mpSink->Take();
    Mark();
    cAudioOutputSettings::ApplySpeakerOptions(options);
    // STA350 tone control: treble in the high nibble, bass in the low, 2 dB
    // per step around 7 (0 dB).
    EXPECT_EQ(LastWrite(Amp(), kAmpTone), 0xD1);
    EXPECT_EQ(LastWrite(Amp(), kAmpVolume), 64);
    EXPECT_EQ(Published("HwmHeadPhoneStatus").size(), 1u);
}

// With headphones plugged and the speakers asked to play: the STA350's
// master mute (register 0x06 bit 0) follows the mode the operator chose,
// and the headphone status names it.
TEST_F(AudioOutputSettingsTest, SpeakerMuteModeDecidesWhetherTheSpeakersPlay)
{
    const struct {
        const char* mute;
        bool muted;
        const char* status;
    } rows[] = {
        {"Never Mute", false, R"({"IsHeadPhonePlugged":true,"SpeakerMute":1})"},
        {"Always Mute", true, R"({"IsHeadPhonePlugged":true,"SpeakerMute":2})"},
        {"Mute with Headphone Insertion", true, R"({"IsHeadPhonePlugged":true,"SpeakerMute":0})"},
        {"Never Mute", false, R"({"IsHeadPhonePlugged":true,"SpeakerMute":1})"},
        {"never mute", true, R"({"IsHeadPhonePlugged":true,"SpeakerMute":0})"}, // texts match exactly
    };
    ChipInput(Slot("/dev/i2c-1", 0x21), {"pin", "0", "6", "1"});
    SetReg(kMapGpioIrqCount, 1); // the count moved: the pin is read
    cAmpClientInterface* amp = cAmpClientInterface::GetInstance();
    ASSERT_NE(amp, nullptr);
    amp->InitAmps();
    amp->Unmute();
    for (const auto& r : rows) {
        SCOPED_TRACE(r.mute);
        cSpeakerOptionsParser options;
        ASSERT_TRUE(options.ParseSpeakerOptions((std::string(R"({"DelayMs":0,"TrebleDb":0,"BassDb":0,"LowCutOn":false,)"
                                                             R"("OriginFromFp":true,"SpeakerMute":")") +
                                                 r.mute + "\"}")
                                                    .c_str()));
        mpSink->Take();
        cAudioOutputSettings::ApplySpeakerOptions(options);
        const auto& chip = State<SimAmpSta350State_t>(Amp());
        EXPECT_EQ(cSimAmpSta350::MasterMuted(chip), r.muted);
        EXPECT_EQ(Published("HwmHeadPhoneStatus"), std::vector<std::string>{r.status});
    }
}

TEST_F(AudioOutputSettingsTest, TotalGainIsTheReferenceDifferenceHeldToASignedByte)
{
    const struct {
        int32_t analog, digital;
        int total;
    } rows[] = {
        {4, -16, 8}, {4, -20, 4}, {15, 0, 13}, {0, -22, 6}, {0, -8, 20},
        {200, -16, -128}, // would wrap to 68 through a signed byte
        {-200, 100, 127}, {INT32_MAX, INT32_MIN, -128}, {INT32_MIN, INT32_MAX, 127},
    };
    for (const auto& r : rows)
        EXPECT_EQ(cAudioOutputSettings::TotalGain(r.analog, r.digital), r.total) << r.analog << " " << r.digital;
}

TEST_F(AudioOutputSettingsTest, AnalogReferenceSetsTheDacsAndTheAdcGain)
{
    ASSERT_NE(cDacInterface::GetInstance(), nullptr);
    const struct {
        int32_t analog, digital;
        int dacLevel;      // the DACs' level; above 0 they refuse it and write nothing
        uint32_t adcWord;  // the logic's gain word for the total
    } rows[] = {
        {4, -16, -8, 20577},  // 8 dB: round(10^(8/20) x 8192)
        {4, -20, -4, 12983},  // 4 dB
        {0, -8, -20, 32613},  // 20 dB: above 12 dB the gain saturates
        {200, -16, 1, 0},     // -128 dB: no gain; the DACs refuse +128
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::to_string(r.analog) + " " + std::to_string(r.digital));
        cAnalogReferenceParser reference;
        reference.miAnalog = r.analog;
        reference.miDigital = r.digital;
        Mark();
        const std::string out = testsupport::StdoutOf([&] { cAudioOutputSettings::ApplyAnalogReference(reference); });
        EXPECT_EQ(out.rfind("\nAnalog Reference::\n", 0), 0u) << out;
        EXPECT_EQ(Reg(kMapAdcGain), r.adcWord);
        if (r.dacLevel <= 0) {
            const int code = cDacAk4454::AttenuationCode(r.dacLevel);
            EXPECT_EQ(LastWrite(Dac(), kDacChannel2), code);
            EXPECT_EQ(LastWrite(Dac(), kDacChannel3), code);
        } else {
            EXPECT_EQ(LastWrite(Dac(), kDacChannel2), -1);
            EXPECT_EQ(LastWrite(Dac(), kDacChannel3), -1);
        }
    }
}

} // namespace
