/*
 * Flattens the parser's current decoder settings into a plain record that can be copied and passed
 * on without the parser.
 */
#include "DolbyDecoderSettings.h"

#include "FpText.h"
#include "JsonParseDolbyDecoderSettings.h"

DolbyDecoderSettings_s MakeDolbyDecoderSettings(const cDolbyDecoderSettingsParser& settings)
{
    DolbyDecoderSettings_s s{};
    // The array's size sets the cut: a 14-byte ASCII text keeps its first 12 bytes in this 13-byte
    // field, the last byte being the terminator.
    CopyUtf8Prefix(s.SpeakerConfig, settings.GetSpeakerConfig());
    CopyUtf8Prefix(s.DownMixMode, settings.GetDownMixMode());
    CopyUtf8Prefix(s.VisualiserMode, settings.GetVisualiserMode());
    s.AtmosDecode = settings.GetAtmosDecode();
    s.SurroundUpMix = settings.GetSurroundUpMix();
    CopyUtf8Prefix(s.CompressionMode, settings.GetCompressionMode());
    s.CompressionCut = settings.GetCompressionCut();
    s.CompressionBoost = settings.GetCompressionBoost();
    s.AudioPresentation = settings.GetAudioPresentation();
    CopyUtf8Prefix(s.Regulation, settings.GetRegulationConfig());
    s.DialogueIntelli = settings.GetDialogueIntelligence();
    s.SpeechThreshold = settings.GetSpeechThreshold();
    s.IsDDModulePresent = settings.GetDDecoderModPresent();
    CopyUtf8Prefix(s.DDModStatus, settings.GetDDecoderModStatus());
    return s;
}
