/*
 * Turns the hardware manager's JSON reports into video state, hardware set-up and pending
 * reconfiguration requests. A streaming status fixes the video-enabled value, records bitrate and
 * resolution and makes the first SDI set-up; a probe status reacts to later changes of the input's
 * status word. Both handlers share mStatus, mLastWord and the request flags. The handlers only
 * raise requests: a timer is expected to pick one with NextRequest, carry it out and report the
 * result to Served. While a reconfiguration is marked in progress, changed bitrates and
 * resolutions are passed over and picked up from a later report.
 */
#include "VideoState.h"

#include "Console.h"
#include "LogText.h"
#include "MqStreamingStatus.h"
#include "SdiResolution.h"
#include "SdiVideoSetup.h"

#include <rapidjson/document.h>

#include <cinttypes>
#include <cstdlib>

// An INFO line of the program's file log, when the state has one.
#define VIDEO_LOG(format, ...)                                                                                 \
    do {                                                                                                       \
        if (mpLog != nullptr)                                                                                  \
            FILE_LOG(*mpLog, cFileLog::Info, format, ##__VA_ARGS__);                                           \
    } while (0)

namespace cardcast {

namespace {

int IntMember(const rapidjson::Value& o, const char* name, int fallback)
{
    const auto it = o.FindMember(name);
    // A number outside the int range, such as 3000000000, is not IsInt and gives the fallback, as
    // a missing member does.
    return it != o.MemberEnd() && it->value.IsInt() ? it->value.GetInt() : fallback;
}

// IsVideoEnabled as the main board's manager sends it, 0 or 1; anything
// else (missing, another type or number) says nothing about the video, so
// it neither fixes the run's kind nor ends the run as a toggle.
std::optional<int> VideoEnabledMember(const rapidjson::Value& o)
{
    const int enabled = IntMember(o, mqsignal::kIsVideoEnabled, -1);
    return enabled == 0 || enabled == 1 ? std::optional<int>(enabled) : std::nullopt;
}

// A 32-bit word (status word, stream indices): read unsigned, so a value
// with the top bit set never wraps onto -1, "none".
std::optional<uint32_t> WordMember(const rapidjson::Value& o, const char* name)
{
    const auto it = o.FindMember(name);
    // Negative and fractional numbers are refused as well, so the result is either a true 32-bit
    // word or nothing.
    if (it == o.MemberEnd() || !it->value.IsUint())
        return std::nullopt;
    return it->value.GetUint();
}

std::string TextMember(const rapidjson::Value& o, const char* name)
{
    // A missing member, another type and an empty string all give an empty text; callers cannot
    // tell them apart.
    const auto it = o.FindMember(name);
    return it != o.MemberEnd() && it->value.IsString()
               ? std::string(it->value.GetString(), it->value.GetStringLength())
               : std::string();
}

// The text as an object, or false with the console line of the card's form
// (the hardware manager's reports come as often as it sends them).
bool ParseObject(const std::string& text, const char* function, rapidjson::Document* doc)
{
    try {
        // The iterative parser keeps deeply nested input from using up the call stack. An
        // exception during parsing ends as a null document, which the check below treats like a
        // parse error.
        doc->Parse<rapidjson::kParseIterativeFlag>(text.c_str(), text.size());
    } catch (const std::exception&) {
        doc->SetNull();
    }
    if (doc->HasParseError() || doc->IsNull()) {
        CONSOLE_LIMITED("[[%s]] :::: %s() -> Failed to parse JSON string: %s", "", function,
                        LogShownText(text).c_str());
        return false;
    }
    if (!doc->IsObject()) {
        CONSOLE_LIMITED("[[%s]] :::: %s() -> Invalid JSON format: Root is not an object", "", function);
        return false;
    }
    return true;
}

// A decimal number of one or more digits that fits an int; -1 otherwise.
int DecimalText(const std::string& text)
{
    // Nine digits at most, 999999999, stay within an int, so atoi cannot overflow. Signs and
    // blanks are refused, which leaves -1 free as the failure value.
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
        return -1;
    return std::atoi(text.c_str());
}

// "<w>x<h>" with two decimal numbers; false otherwise.
bool ResolutionText(const std::string& text, int* width, int* height)
{
    // "1920x1080" splits at index 4 into 1920 and 1080. In "1920x1080x2" the second part is
    // "1080x2", which is not a number, so the text is refused. The outputs may be overwritten even
    // when the result is false.
    const size_t x = text.find('x');
    if (x == std::string::npos)
        return false;
    *width = DecimalText(text.substr(0, x));
    *height = DecimalText(text.substr(x + 1));
    return *width >= 0 && *height >= 0;
}

// Widened to 64 bits so that -1 for a missing word stays distinct from 0xffffffff; 0 is a word
// that was really reported.
int64_t StatusWord(const rapidjson::Value& o)
{
    const std::optional<uint32_t> w = WordMember(o, mqsignal::kVidEncodedStatus);
    return w ? static_cast<int64_t>(*w) : -1;
}

} // namespace

bool ConcreteVideoSignal(const std::string& text)
{
    return !text.empty() && text != mqsignal::kSignalUnlocked && text != mqsignal::kSignalLocked;
}

// Leaves the two known flags off, so VideoReady still waits for reported values even though these
// are already visible in Status.
void cVideoState::SetInitialOutput(int bitrate, int width, int height)
{
    mStatus.bitrate = bitrate;
    mStatus.width = width;
    mStatus.height = height;
}

bool cVideoState::VideoOn() const
{
    const int enabled = miVideoEnabled.load(); // read once: another thread may store it between two reads
    return enabled != 0 && enabled != -1;
}

bool cVideoState::VideoReady() const
{
    return miVideoEnabled.load() == 1 && mbBitrateKnown.load() && mbResolutionKnown.load();
}

records::SignalStatus cVideoState::Status() const
{
    return mStatus;
}

// Order matters here: the enabled value is settled first, then bitrate and resolution, then the
// SDI set-up that reads them. A first report with video enabled, a bitrate of 8000, "1280x720" (if
// in range), a concrete signal and a positive word makes VideoReady true and gets its set-up for
// 1280 x 720 in the same call.
bool cVideoState::HandleStreamingStatus(const std::string& text, bool validSignal, bool* endRun)
{
    *endRun = false;
    rapidjson::Document doc;
    if (!ParseObject(text, "HandleStreamingStatus", &doc))
        return false;
    const std::optional<int> enabled = VideoEnabledMember(doc);
    // Reports without a usable IsVideoEnabled leave mbSetupDone off, so the first usable one fixes
    // the value.
    if (enabled && !mbSetupDone) {
        miVideoEnabled.store(*enabled);
        mbSetupDone = true;
    } else if (enabled && *enabled != miVideoEnabled.load()) {
        CONSOLE(" Recived video toggle from IOMatrix. Exiting App");
        // miVideoEnabled keeps the old value and only miToggledTo gets the new one; the rest of
        // the report is still processed under the old kind.
        miToggledTo.store(*enabled);
        *endRun = true;
    }
    const std::string signal = TextMember(doc, mqsignal::kVidSignalStatusStr);
    const int64_t word = StatusWord(doc);
    mStatus.clockSignalStatus = IntMember(doc, mqstreaming::kClockSignalStatus, -1);
    mStatus.signalStatus = TextMember(doc, mqsignal::kSignalStatusStr);
    mStatus.hdr = IntMember(doc, mqsignal::kVidHdrStatus, 0);
    const bool videoOn = VideoOn();
    if (videoOn) {
        // This handler only turns the identified flag on; HandleProbeSdiStatus sets it in either
        // direction.
        if (ConcreteVideoSignal(signal)) {
            mbVideoIdentified.store(true);
            // Only a reported 0 blocks the output settings; a missing word, -1, lets them through.
            if (word != 0) {
                ApplyBitrate(TextMember(doc, mqsignal::kOutStreamBitRate));
                ApplyResolution(TextMember(doc, mqsignal::kOutStreamResolution), word);
            }
        }
    } else if (mStatus.clockSignalStatus == 1) {
        mbVideoIdentified.store(true);
    }
    // The stream indices need valid sources but neither enabled nor identified video, unlike the
    // SDI set-up.
    if (validSignal) {
        if (mbVideoIdentified.load() && VideoReady())
            FirstSdiSetup(signal, word);
        SetStreamIndices(WordMember(doc, mqsignal::kStreamIndices3210), WordMember(doc, mqsignal::kStreamIndices7654));
    }
    return true;
}

bool cVideoState::HandleProbeSdiStatus(const std::string& text, bool validSignal, bool* endRun)
{
    *endRun = false;
    rapidjson::Document doc;
    if (!ParseObject(text, "ParseHwmProbeSDIStatus", &doc))
        return false;
    const std::optional<int> enabled = VideoEnabledMember(doc);
    // A probe never fixes the enabled value: before the first streaming status has done so, a
    // differing value is not a toggle.
    if (mbSetupDone && enabled && *enabled != miVideoEnabled.load()) {
        CONSOLE("[[%s]] :::: %s() -> Recived video status update :: Exiting......", "", "ParseHwmProbeSDIStatus");
        miToggledTo.store(*enabled);
        *endRun = true;
    }
    const std::string signal = TextMember(doc, mqsignal::kVidSignalStatusStr);
    const int64_t word = StatusWord(doc);
    mbVideoIdentified.store(ConcreteVideoSignal(signal));
    const bool videoOn = VideoOn();
    // The word must be present, nonzero and different from the last one set up. With mLastWord at
    // -1, a word of 5 triggers the set-up and a restart request; the same word in the next probe
    // does nothing.
    if (mbVideoIdentified.load() && validSignal && videoOn && word > 0 && word != mLastWord) {
        const std::string shown = LogShownText(signal);
        CONSOLE("Video Signal change detected to [%s]", shown.c_str());
        VIDEO_LOG("Video Signal change detected to [%s]", shown.c_str());
        ResetVideoIo();
        ApplySdiFormat(static_cast<uint64_t>(word));
        // A flag, not a queue: several signal changes before the timer runs lead to one restart.
        mRequests[static_cast<int>(Request::PipelineRestart)] = true;
        mLastWord = word;
    }
    return true;
}

void cVideoState::ApplyBitrate(const std::string& text)
{
    if (text.empty())
        return;
    const int bitrate = DecimalText(text);
    if (bitrate < 0)
        return;
    // The first positive bitrate is recorded without raising a request; a 0 leaves the bitrate
    // unknown, and VideoReady false.
    if (!mbBitrateKnown) {
        if (bitrate > 0) {
            CONSOLE("Video Bitrate change detected from [%d] to [%d]", bitrate, bitrate);
            VIDEO_LOG("Video Bitrate change detected from [%d] to [%d]", bitrate, bitrate);
            mStatus.bitrate = bitrate;
            mbBitrateKnown = true;
        }
        return;
    }
    // While busy, mStatus.bitrate is deliberately left alone. With 4000 in use, a 6000 reported
    // during a reconfiguration is skipped, but the next report of 6000 still differs from 4000 and
    // raises the request.
    if (bitrate != mStatus.bitrate && !mbInProgress) {
        CONSOLE("Video Bitrate change detected from [%d] to [%d]", mStatus.bitrate, bitrate);
        VIDEO_LOG("Video Bitrate change detected from [%d] to [%d]", mStatus.bitrate, bitrate);
        mStatus.bitrate = bitrate;
        mRequests[static_cast<int>(Request::Bitrate)] = true;
    }
}

void cVideoState::ApplyResolution(const std::string& text, int64_t word)
{
    int width = 0, height = 0;
    if (text.empty() || text == mqsignal::kOutStreamResolutionNone || !ResolutionText(text, &width, &height))
        return;
    // Checked before anything is stored, so an out-of-range size neither replaces the current one
    // nor makes the resolution known.
    if (!OutputResolutionInRange(width, height)) {
        CONSOLE("Video Resolution [%d x %d] out of range, ignored", width, height);
        return;
    }
    // The first size is stored and then equals mStatus in the check below, which returns: no reset
    // and no request for it.
    if (!mbResolutionKnown) {
        CONSOLE("Video Resolution change detected from [%d x %d] to [%d x %d]", mStatus.width, mStatus.height, width,
                height);
        VIDEO_LOG("Video Resolution change detected from [%d x %d] to [%d x %d]", mStatus.width, mStatus.height,
                  width, height);
        mStatus.width = width;
        mStatus.height = height;
        mbResolutionKnown = true;
    }
    if (mbInProgress || (width == mStatus.width && height == mStatus.height))
        return;
    CONSOLE("Video Resolution change detected from [%d x %d] to [%d x %d]", mStatus.width, mStatus.height, width,
            height);
    VIDEO_LOG("Video Resolution change detected from [%d x %d] to [%d x %d]", mStatus.width, mStatus.height, width,
              height);
    // Must be stored before ApplySdiFormat, which reads the output size from mStatus.
    mStatus.width = width;
    mStatus.height = height;
    ResetVideoIo();
    // The set-up depends on the output size as well as the input, so it is made again; with a
    // missing or zero word there is no input format to derive it from.
    if (word > 0)
        ApplySdiFormat(static_cast<uint64_t>(word));
    mRequests[static_cast<int>(Request::Resolution)] = true;
}

void cVideoState::FirstSdiSetup(const std::string& signal, int64_t word)
{
    // Either handler may make the first set-up: once a probe has stored a positive word, this does
    // nothing. Later changes of the word alone are left to HandleProbeSdiStatus.
    if (mLastWord > 0 || !ConcreteVideoSignal(signal) || word <= 0)
        return; // configured once already
    ResetVideoIo();
    ApplySdiFormat(static_cast<uint64_t>(word));
    mLastWord = word;
    mRequests[static_cast<int>(Request::PipelineRestart)] = true;
}

// Does not pulse a reset line itself; the callers here call ResetVideoIo just before.
bool cVideoState::ApplySdiFormat(uint64_t word)
{
    const cSdiResolution decoder(word);
    const SdiVideoSetup setup = SdiVideoSetupFor(decoder.GetFormat(), decoder.GetScan(), mStatus.width, mStatus.height);
    CONSOLE("%s", setup.formatLine.c_str());
    if (!setup.outputInRange)
        CONSOLE("Video output %d x %d out of range: the scaler's output is left as it is", mStatus.width,
                mStatus.height);
    // Without hardware nothing runs, and the result is true only when there was nothing to run.
    if (mpHw == nullptr)
        return setup.commands.empty();
    // The commands run in their given order and the first failure skips the rest; those already
    // run stay in effect.
    for (const auto& argv : setup.commands) {
        std::string output;
        const int status = mpHw->Run(argv, &output);
        // A tool that ran and failed is a failure too, with what it said.
        if (status != 0) {
            CONSOLE("Failed to execute media-ctl");
            CONSOLE("%s (status %d): %s", setup.failureLine.c_str(), status, output.c_str());
            return false;
        }
    }
    return true;
}

// The second level is the one the line is left at; the two are driven one after the other with no
// wait between them.
void cVideoState::Pulse(VideoLine line, int first, int second)
{
    if (mpHw == nullptr)
        return;
    mpHw->SetLine(line, first);
    mpHw->SetLine(line, second);
}

void cVideoState::ResetVideoIo()
{
    // Ends low, while the AResetN pulse below ends high.
    Pulse(VideoLine::VidIoInRst, 1, 0);
}

void cVideoState::ResetVideoAxi()
{
    Pulse(VideoLine::AResetN, 0, 1);
}

void cVideoState::ResetVideoGpios()
{
    ResetVideoIo();
    ResetVideoAxi();
    // Raised last, after both reset pulses have been driven.
    if (mpHw != nullptr)
        mpHw->SetLine(VideoLine::AxisEnable, 1);
}

void cVideoState::SetStreamIndices(std::optional<uint32_t> i3210, std::optional<uint32_t> i7654)
{
    // The value is remembered only after success, so a failed access, or a report that came before
    // SetHardware, is tried again with the next report. An absent index leaves its register alone,
    // and a repeated one costs no register access.
    if (i3210 && i3210 != mLast3210 && WriteLogicRegisterIfChanged(*i3210, kStreamIndices3210))
        mLast3210 = i3210;
    if (i7654 && i7654 != mLast7654 && WriteLogicRegisterIfChanged(*i7654, kStreamIndices7654))
        mLast7654 = i7654;
}

bool cVideoState::WriteLogicRegisterIfChanged(uint32_t value, uint64_t address)
{
    if (mpHw == nullptr)
        return false;
    uint32_t current = 0;
    // The current value decides whether to write, so a failed read ends the attempt without
    // writing.
    if (!mpHw->ReadRegister(address, &current)) {
        CONSOLE("Failed to read current value from FPGA");
        return false;
    }
    if (current != value) {
        CONSOLE("Current FPGA Value = 0x%08x. Writing new value = 0x%08x", current, value);
        if (!mpHw->WriteRegister(address, value)) {
            CONSOLE("Failed to write new value to FPGA");
            return false;
        }
        // The read-back is only for the console; its value does not affect the result.
        if (mpHw->ReadRegister(address, &current))
            CONSOLE("New FPGA Value = 0x%08x", current);
    }
    CONSOLE("/dev/mem closed.");
    // Also reached when the register already held the value, so the caller remembers it and stops
    // asking.
    return true;
}

void cVideoState::WriteStreamWord()
{
    uint32_t current = 0;
    // The read doubles as a check that the register can be reached; if it fails, nothing is
    // written.
    if (mpHw == nullptr || !mpHw->ReadRegister(kStreamWordRegister, &current)) {
        CONSOLE("[[%s]] :::: Error in initializing Fpga Dev", "");
        return;
    }
    CONSOLE("[[%s]] :::: Current Value = 0x%08x", "", current);
    // Replaces the whole word whatever it held, unlike WriteLogicRegisterIfChanged.
    mpHw->WriteRegister(kStreamWordRegister, 4);
    if (mpHw->ReadRegister(kStreamWordRegister, &current))
        CONSOLE("[[%s]] ::::  New Value = 0x%08x", "", current);
    CONSOLE("/dev/mem closed.");
}

cVideoState::Request cVideoState::NextRequest() const
{
    // The order of this list is the priority. The flag stays set until Served reports success, so
    // a failed request is returned again on the next call.
    for (Request r : {Request::PipelineRestart, Request::Resolution, Request::Bitrate})
        if (mRequests[static_cast<int>(r)])
            return r;
    return Request::None;
}

bool cVideoState::Served(Request request, bool ok)
{
    if (request == Request::None)
        return true;
    if (ok) {
        mRequests[static_cast<int>(request)] = false;
        mAttempts = 0;
        return true;
    }
    // Failures 1 to 29 return true and the 30th returns false. The counter is shared by the
    // request kinds, so a different request taking over after 10 failures continues from 10; any
    // success sets it back to 0.
    return ++mAttempts < kMaxAttempts;
}

} // namespace cardcast

// This file's shorthands end here: sources are compiled in batches.
#undef VIDEO_LOG
