// One fuzz entry for the control and status message parsers: the first byte
// chooses the parser, the rest is the message text (or, for the SDI decoder,
// the status word and the ST 352 payload).

#include "JsonParseAppSettings.h"
#include "JsonParseAudioSpeakerRoutes.h"
#include "JsonParseChannelGain.h"
#include "JsonParseCodecviewZoom.h"
#include "JsonParseFpMessages.h"
#include "JsonParseHwmMessages.h"
#include "JsonParseMute.h"
#include "JsonParseStreamInfo.h"
#include "JsonParseSystemUpdate.h"
#include "JsonParseWebRecall.h"
#include "JsonParserSDIStatus.h"
#include "SdiStatusParser.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Encode hands back the stored status word unchanged, so whatever word DecodeWord puts into the
// object is also what Encode reports.
class cFuzzSdiStatus : public mainboard::cSdiStatusParser
{
public:
    uint32_t Encode() override { return muStatusWord; }
};

// Runs one status word and one payload through both decoders and the text output. The object is
// built anew for every call, so its members carry nothing over from an earlier input.
void DecodeWord(uint32_t word, uint32_t payload)
{
    cFuzzSdiStatus status;
    status.muStatusWord = word;
    status.DecodeStatus();
    // Set after DecodeStatus and before DecodeSmpte352Status, so the second decoder works on the
    // caller's payload whatever the first one left in the field.
    status.muSmpte352Payload = payload;
    status.DecodeSmpte352Status();
    status.Print(true);
    (void)status.GetFrameFormatString();
}

void DecodeRaw(const std::string& bytes)
{
    // Zeroed first because the copy may be shorter than eight bytes: five bytes fill words[0] and
    // one byte of words[1], and an empty input decodes as 0 and 0. Bytes after the eighth are
    // ignored.
    uint32_t words[2] = {};
    memcpy(words, bytes.data(), std::min(bytes.size(), sizeof(words)));
    DecodeWord(words[0], words[1]);
}

void ParseSdiMessage(const char* text)
{
    cJsonParserSDIStatus message;
    // The decoder runs only for a message the parser accepted, with a payload of 0. The cast to
    // unsigned turns a negative status into its 32-bit pattern, so -1 becomes 0xFFFFFFFF.
    if (message.ParseSDIStatus(text))
        DecodeWord(static_cast<uint32_t>(message.miEncodedStatus), 0);
}

void ParseAppSettings(unsigned which, const char* text)
{
    // The caller passes which as 0 to 31, and the remainder folds that onto the six parsers: 7
    // gives 1, the volume settings.
    switch (which % 6) {
    case 0: cUnitSettingsParser().ParseUnitSettings(text); break;
    case 1: cVolumeSettingsParser().ParseVolumeSettings(text); break;
    case 2: cBalanceSettingsParser().ParseBalanceSettings(text); break;
    case 3: cVolumeScaleConfParser().ParseVolumeScaleConf(text); break;
    case 4: cAppSettingsParser().ParseAppSettings(text); break;
    default: cMeterScalesParser().ParseMeterScales(text); break;
    }
}

void ParsePeerMessage(unsigned which, const char* text)
{
    // With which from 0 to 31, the remainders 0 to 5 come up three times (0, 13 and 26 for the
    // first) and 6 to 12 twice, so every case can be reached.
    switch (which % 13) {
    case 0: cJsonParseFpAppMessages().ParseAppMessage(text); break;
    case 1: cJsonParseMeterScaleInfo().ParseMeterScaleInfo(text); break;
    case 2: cJsonParseMeterNumbers().ParseMeterNumbers(text); break;
    case 3: cJsonParseLoudnessActivated().ParsePeerLoudnessActivate(text); break;
    case 4: cJsonParseLuClusterSelected().ParsePeerLuClusterSelected(text); break;
    case 5: cJsonParsePeerClusterSolo().ParsePeerClusterSolo(text); break;
    case 6: cJsonParsePeerChannelSolo().ParsePeerChannelSolo(text); break;
    case 7: cJsonParseSourceMeterSetNum().ParseSourceMeterSetParam(text); break;
    case 8: cJsonParseSourceName().ParseSourceNameParam(text); break;
    case 9: cJsonParseCodecviewZoom().ParseDolbyZoom(text, static_cast<unsigned long>(-1)); break;
    case 10: cJsonParseCodecviewZoom().ParseDolbyEProgramNum(text, 0); break;
    case 11: cJsonParseCodecviewZoom().ParseDolbyED2Presentation(text, 0); break;
    default: cJsonParseCodecviewZoom().ParseDolbyLoudnessRstMsg(text); break;
    }
}

void ParseChannelMessage(unsigned which, const char* text)
{
    switch (which % 5) {
    case 0: {
        cJsonParseMute mute;
        // In this case which is a multiple of 5, so the count steps through 0, 10, 20 up to 60. It
        // has to be set before ParseMutes runs on the same object.
        mute.muMuteCount = which * 2; // 0..60: counts beyond the 32-bit mask too
        mute.ParseMutes(text, static_cast<unsigned long>(-1));
        break;
    }
    case 1: cJsonParseMute().ParseSwitchVideo(text, false); break;
    case 2: cJsonParseChannelGain().ParseChannelGain(text); break;
    case 3:
        // Here which is 3, 8, 13, 18, 23 or 28, so the enumeration receives -97 to -72. The inner
        // cast makes the subtraction signed; in unsigned arithmetic it would wrap to a huge
        // number.
        cJsonParseAudioSpeakerRoutes().ParseAudioSpeakerTypes(
            text, static_cast<AudioSpeakerType_e>(static_cast<int32_t>(which) - 100));
        break;
    default: cJsonParseStreamInfo().ParseStreamInfo(text, static_cast<unsigned>(-1), 0); break;
    }
}

void ParseStateMessage(unsigned which, const char* text)
{
    switch (which % 6) {
    case 0: {
        // Zeroed so that fields the parser does not write still hold defined values; the other
        // local records below start the same way.
        RotaryEncEvent_t event = {};
        cJsonParseRotaryEncoder().ParseRotaryEncodeData(text, &event);
        break;
    }
    case 1: cHeadPhoneDetectionStatus().ParseStatus(text); break;
    case 2: {
        PresetRecall_s recall = {};
        cJsonParseWebRecall().Parse(text, &recall);
        break;
    }
    case 3: {
        SourceSelectParam_s params = {};
        cJsonParseWebRecall().ParseSourceSelectParams(text, &params);
        break;
    }
    case 4: {
        // Static storage starts out zeroed and then keeps what earlier inputs wrote, so the
        // outcome of one input can depend on those before it and may not repeat when that input is
        // run alone.
        static SystemUpdate_t record; // kept between inputs, as the subscriber keeps it
        cJsonParseSystemUpdate().ParseSUPackage(text, &record);
        break;
    }
    default: cJsonParseSystemUpdate().ParseSystemCommand(text); break;
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The parsers print failures on standard output; libFuzzer reports on
    // standard error.
    if (freopen("/dev/null", "w", stdout) == nullptr)
        return 0;
    // The logger pointers are static members, so setting them once here serves all the parser
    // objects built later for the inputs.
    Logger* logger = Logger::GetInstance();
    cJsonParseFpAppMessages::mpLogger = logger;
    cJsonParseCodecviewZoom::mpLogger = logger;
    cJsonParseMute::mpLogger = logger;
    cJsonParseAudioSpeakerRoutes::mpLogger = logger;
    cJsonParseStreamInfo::mpLogger = logger;
    mainboard::cSdiStatusParser::mpLogger = logger;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An empty input has no selector byte to read, and size - 1 below would wrap round.
    if (size == 0)
        return 0;
    const unsigned selector = data[0];
    // The copy adds the terminating zero that the fuzzer's buffer lacks. Parsers given c_str() see
    // the text end at the first zero byte, while DecodeRaw gets the whole string with its length.
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    const unsigned which = selector >> 3;
    // The low three bits pick the group and the upper five the parser within it. Byte 0x1A is 26:
    // 26 & 7 is 2 and 26 >> 3 is 3, so ParseChannelMessage takes its case 3. Groups 5, 6 and 7 all
    // go to DecodeRaw.
    switch (selector & 7u) {
    case 0: ParseAppSettings(which, text.c_str()); break;
    case 1: ParsePeerMessage(which, text.c_str()); break;
    case 2: ParseChannelMessage(which, text.c_str()); break;
    case 3: ParseStateMessage(which, text.c_str()); break;
    case 4: ParseSdiMessage(text.c_str()); break;
    default: DecodeRaw(text); break;
    }
    return 0;
}
