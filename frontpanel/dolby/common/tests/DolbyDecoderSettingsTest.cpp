/*
 * Checks how MakeDolbyDecoderSettings turns the settings model into the plain struct the pages
 * use: fields carried over, long texts cut, and defaults kept. The tests fill the model through
 * its setters or leave it untouched, so no JSON is parsed.
 */
#include "DolbyDecoderSettings.h"

#include "JsonParseDolbyDecoderSettings.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(DolbyDecoderSettings, EveryFieldComesFromTheSettings)
{
    cDolbyDecoderSettingsParser settings;
    settings.SetSpeakerConfigStr("5.1.4");
    settings.SetDownMixModeStr("LoRo");
    settings.SetVisualiserModeStr("Front View");
    settings.SetAtmosDecode(true);
    settings.SetSurroundMix(true);
    settings.SetCompressionModeStr("RF");
    settings.SetCompressionCut(0.25f);
    settings.SetCompressionBoost(0.75f);
    settings.SetAudioPresentation(3);
    settings.SetRegulationConfigStr("EBU");
    settings.SetDialogueIntelli(true);
    settings.SetSpeechThreshold(-12);
    settings.SetDDecoderModPresent(true);
    settings.SetDDecoderModStatusStr("Okay");
    const DolbyDecoderSettings_s s = MakeDolbyDecoderSettings(settings);
    EXPECT_STREQ(s.SpeakerConfig, "5.1.4");
    EXPECT_STREQ(s.DownMixMode, "LoRo");
    EXPECT_STREQ(s.VisualiserMode, "Front View");
    EXPECT_TRUE(s.AtmosDecode);
    EXPECT_TRUE(s.SurroundUpMix);
    EXPECT_STREQ(s.CompressionMode, "RF");
    EXPECT_FLOAT_EQ(s.CompressionCut, 0.25f);
    EXPECT_FLOAT_EQ(s.CompressionBoost, 0.75f);
    EXPECT_EQ(s.AudioPresentation, 3);
    EXPECT_STREQ(s.Regulation, "EBU");
    EXPECT_TRUE(s.DialogueIntelli);
    EXPECT_EQ(s.SpeechThreshold, -12);
    EXPECT_TRUE(s.IsDDModulePresent);
    EXPECT_STREQ(s.DDModStatus, "Okay");
}

TEST(DolbyDecoderSettings, TextsAreCutToTwelveBytesAndTheStatusToEight)
{
    cDolbyDecoderSettingsParser settings;
    settings.SetSpeakerConfigStr("0123456789ABCDEF");
    // "Vue de face" is 11 bytes and the next character takes two, so a cut at 12 would leave half
    // of it; the whole character is dropped instead. The literal is split so that the final "a" is
    // not read as part of the hex escape.
    settings.SetVisualiserModeStr("Vue de face\xC3\xA7"
                                  "a"); // the cut falls inside "ç"
    settings.SetDDecoderModStatusStr("Initialising");
    const DolbyDecoderSettings_s s = MakeDolbyDecoderSettings(settings);
    EXPECT_STREQ(s.SpeakerConfig, "0123456789AB");
    EXPECT_STREQ(s.VisualiserMode, "Vue de face");
    EXPECT_STREQ(s.DDModStatus, "Initiali");
}

TEST(DolbyDecoderSettings, DefaultsOfTheSettingsModel)
{
    // No setter has been called, so these values come from the model's own construction.
    const DolbyDecoderSettings_s s = MakeDolbyDecoderSettings(cDolbyDecoderSettingsParser());
    EXPECT_STREQ(s.DownMixMode, "Auto");
    EXPECT_STREQ(s.CompressionMode, "Line");
    EXPECT_STREQ(s.Regulation, "ATSC");
    EXPECT_STREQ(s.DDModStatus, "Timeout");
}

} // namespace
