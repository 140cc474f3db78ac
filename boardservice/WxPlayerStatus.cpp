// The player's status documents: the unit's signal status and Dolby channel
// array, the input matrix's Dolby detection, the probe SDI statuses and the
// display-meter map.

#include "boardservice/WxPlayer.h"

#include "boardservice/HwmJsonMessageCreater.h"
#include "boardservice/HwmRequestState.h"
#include "boardservice/SdiSetStatus.h"
#include "boardservice/SdiSignalHandler.h"
#include "boardservice/SdiStatus.h"
#include "boardservice/StreamHandler.h"
#include "FpgaCrossPointSwitch.h"
#include "FpgaHdr.h"
#include "FpgaMatrix.h"
#include "MqNames.h"
#include "MqSignalStatus.h"
#include "StateSink.h"

#include <cstdio>
#include <string>

namespace rackd {

namespace {

void Publish(const char* topic, const char* text)
{
    // A null text is skipped here, so callers can hand over a writer's result without checking it
    // first.
    if (text != nullptr)
        (void)cStateSink::Current().Publish(topic, text); // no socket: dropped
}

bool IsVideoType(SysInputType_e type) { return type == SIT_SDI || type == SIT_ASI || type == SIT_TS_OVER_IP; }

// The members both documents fill the same way for a status message.
void FillStatusKind(HwmMessage_t& m, int32_t presetCount)
{
    m.presetCount = presetCount;
    m.type = 1;
    m.request = 0;
    m.status = 0;
    m.presetInputLockStatus = 0;
    m.dolbyAutoMute = false;
}

void FillStreamFields(HwmMessage_t& m)
{
    // The indices are cleared even without a stream handler; the bit rate and resolution are
    // written only when there is one.
    m.streamIndices3210 = 0;
    m.streamIndices7654 = 0;
    if (cStreamHandler* stream = cStreamHandler::GetInstance()) {
        m.outStreamBitRate = stream->msOutStreamBitRate;
        m.outStreamResolution = stream->msOutStreamResolution;
    }
}

} // namespace

// Gives the SDI status word only if the clock is locked, an SDI input is chosen and the preset's
// video input is SDI. In every other case it gives 0, which the caller takes as "no SDI video".
uint32_t cWxPlayer::VideoStatusWord() const
{
    // Without the clock's lock the signal is reported unlocked: no word with it.
    cSdiSignalHandler* sdi = cSdiSignalHandler::GetInstance();
    if (!mbClockLocked || sdi == nullptr || miSdiIndex == -1 || cHwmRequestState::Preset().GetVideoInputType() != SIT_SDI)
        return 0;
    // After a change of input the last word can still belong to the previous one, so it is
    // withheld until the input that was read is the one requested.
    if (!sdi->IsLastReadOk() || sdi->GetLastInput() != sdi->GetRequestedInput())
        return 0;
    return sdi->GetLastWord();
}

// Sends two documents from one shared message: first the signal status, then the Dolby channel
// array. The message stays in the writer between calls and so also serves as the record of what
// was sent last.
void cWxPlayer::PublishSignalAndDolbyStatus(bool changed)
{
    HwmJsonMessageCreater* writer = HwmJsonMessageCreater::GetInstance();
    if (writer == nullptr)
        return;
    HwmMessage_t& m = writer->mMessage;
    const uint32_t word = VideoStatusWord(); // 0 without SDI video
    const uint32_t locked = mbClockLocked ? 1u : 0u;
    // Compares with what the message still holds from before. The PA status and the Dolby channels
    // are not part of the comparison, so a caller that has changed only those must pass changed as
    // true.
    if (!changed && m.presetCount == miPresetCount && m.clkSrcLockStatus == locked && m.encodedStatus == word)
        return;

    FillStatusKind(m, miPresetCount);
    m.clkSrcLockStatus = locked;
    m.encodedStatus = word;
    m.vidEncodedStatus = word;
    FillStreamFields(m);
    cSdiSignalHandler* sdi = cSdiSignalHandler::GetInstance();
    if (!mbClockLocked) {
        m.signalStatusStr = m.vidSignalStatusStr = mqsignal::kSignalUnlocked;
    } else if (word != 0 && sdi != nullptr) {
        m.signalStatusStr = m.vidSignalStatusStr = sdi->GetStatusText().substr(0, 63);
    } else {
        // Locked but without a status word, for instance when the video input is not SDI: only the
        // lock itself can be reported.
        m.signalStatusStr = m.vidSignalStatusStr = mqsignal::kSignalLocked;
    }
    if (word != 0 && miVideoXpIndex != -1)
        if (cFpgaHdr* hdr = cFpgaHdr::GetInstance()) {
            int last = 0;
            m.hdrStatus = hdr->GetHdrType(&last, miVideoXpIndex);
        }
    m.paStatus = muPaStatus;
    m.dolbyChannels = muDolbyChannels;
    m.zoomableDolbyChannels = muZoomableChannels;
    // Unlike the status word, this also covers ASI and TS over IP inputs, but it still needs the
    // clock's lock.
    m.isVideoEnabled = mbClockLocked && IsVideoType(cHwmRequestState::Preset().GetVideoInputType());
    Publish(mqnames::kTopicHwmSignalStatus, writer->CreateHwmMessage());

    // Cleared only after the signal status has gone out, so that document keeps the real channels.
    // Only the message is changed; the next full pass fills it again from the player's members.
    if (mbZoomActive) {
        // The zoomed pair is decoded: the panel shows every channel as PCM.
        m.dolbyChannels = 0;
        m.zoomableDolbyChannels = 0;
    }
    Publish(mqnames::kTopicHwmDolbyDetectionStatus, writer->CreateDolbyChannelArray());
}

// Without force nothing is sent, whatever has changed. The republish flag only picks the topic;
// the content is the same.
void cWxPlayer::PublishIoMatrixDolbyDetection(bool force, bool republish)
{
    HwmIOMXJsonMessageCreater* writer = HwmIOMXJsonMessageCreater::GetInstance();
    if (writer == nullptr || !force)
        return;
    writer->mMessage.paStatus = muIomxPaStatus;
    writer->mMessage.dolbyChannels = muIomxDolbyChannels;
    writer->mMessage.zoomableDolbyChannels = muIomxZoomableChannels;
    Publish(republish ? mqnames::kTopicIomxDolbyDetectionStatusRepub : mqnames::kTopicIomxDolbyDetectionStatus,
            writer->CreateDolbyChannelArray());
}

// Reads the status words of all inputs first, then sends a message for each probed input whose
// word changed, and last keeps the words for the next comparison. The input matrix's own video
// input is tracked separately, because its state goes into the messages of the other inputs too.
void cWxPlayer::PublishProbeSdiStatuses(bool force)
{
    cSdiSignalHandler* sdi = cSdiSignalHandler::GetInstance();
    HwmIOMXJsonMessageCreater* writer = HwmIOMXJsonMessageCreater::GetInstance();
    if (sdi == nullptr || writer == nullptr)
        return;
    // The input matrix's own video input.
    bool videoChanged = false;
    cSdiStatus* video = miIomxSdiIndex != -1 ? sdi->GetSdiStatus(miIomxSdiIndex) : nullptr;
    if (video != nullptr) {
        // An unlocked input counts as word 0, so losing the lock shows up as a change like any
        // other.
        const uint32_t word = video->IsLocked() ? video->GetStatusWord() : 0;
        videoChanged = word != muIomxVideoStatus;
        muIomxVideoStatus = word;
    } else if (muIomxVideoStatus != 0) {
        // The video input has gone: this counts as a change once, and later calls find the word
        // already 0.
        muIomxVideoStatus = 0;
        videoChanged = true;
    }
    // A board of revision 1 has only its first two inputs read; the entries of the others are set
    // to 0 below.
    const int inputs = HwRevision() == 1 ? 2 : kSdiInputs;
    for (int i = 0; i < kSdiInputs; ++i) {
        cSdiStatus* s = i < inputs ? sdi->GetSdiStatus(i) : nullptr;
        muSdiStatus[i] = (s != nullptr && s->IsLocked()) ? s->GetStatusWord() : 0;
    }
    // True only with a non-null video, which is what lets the code below read video->msStatus
    // without another check.
    const bool videoPart = IsAnalysisCard() && video != nullptr;
    cStreamHandler* stream = cStreamHandler::GetInstance();
    cFpgaMatrix* matrix = cFpgaMatrix::GetInstance();
    cFpgaHdr* hdr = cFpgaHdr::GetInstance();
    HwmMessage_t& m = writer->mMessage;

    // Fills the shared message for one input and sends it. Input -1 stands for "no input probed":
    // it is shown as locked, with word 0 and meter number 0.
    auto fill = [&](int input) {
        const bool reported = input != -1;
        cSdiStatus* s = reported ? sdi->GetSdiStatus(input) : nullptr;
        const uint32_t word = reported ? muSdiStatus[input] : 0;
        const bool locked = !reported || (s != nullptr && s->IsLocked());
        m.sdiMeterNo = reported ? uint32_t(miFirstMeter[input]) : 0;
        FillStatusKind(m, miPresetCount);
        m.encodedStatus = word;
        m.clkSrcLockStatus = locked ? 1u : 0u;
        int last = 0;
        if (reported && word != 0 && hdr != nullptr)
            m.hdrStatus = hdr->GetHdrType(&last, input);
        // A status word gives the input's own text. With word 0 the text follows the lock: a
        // locked input reads as locked, an unlocked or absent one as unlocked.
        if (!reported)
            m.signalStatusStr = mqsignal::kSignalLocked;
        else if (word != 0 && s != nullptr)
            m.signalStatusStr = s->msStatus.substr(0, 63);
        else
            m.signalStatusStr = locked ? mqsignal::kSignalLocked : mqsignal::kSignalUnlocked;
        m.vidEncodedStatus = videoPart ? muIomxVideoStatus : 0;
        m.isVideoEnabled = videoPart;
        if (videoPart && muIomxVideoStatus != 0 && hdr != nullptr)
            m.vidHdrStatus = hdr->GetHdrType(&last, miIomxSdiIndex);
        m.vidSignalStatusStr = (videoPart && muIomxVideoStatus != 0) ? video->msStatus.substr(0, 63)
                                                                     : std::string(mqsignal::kSignalUnlocked);
        if (matrix != nullptr) {
            m.streamIndices3210 = matrix->StreamIndices3210;
            m.streamIndices7654 = matrix->StreamIndices7654;
        }
        bool copyChanged = false;
        // The stream handler holds one copy of the status. With a video part only the message of
        // the video input may set it, otherwise the other probed inputs would overwrite it.
        if (stream != nullptr && (!videoPart || input == miIomxSdiIndex)) {
            // Must be worked out before the assignments below, which make both sides equal.
            copyChanged = stream->muEncodedStatus != m.encodedStatus ||
                          stream->muVidEncodedStatus != m.vidEncodedStatus ||
                          stream->mbVideoEnabled != m.isVideoEnabled || stream->miHdrStatus != m.hdrStatus ||
                          stream->miVidHdrStatus != m.vidHdrStatus;
            stream->muEncodedStatus = m.encodedStatus;
            stream->muVidEncodedStatus = m.vidEncodedStatus;
            stream->mbVideoEnabled = m.isVideoEnabled;
            stream->miHdrStatus = m.hdrStatus;
            stream->miVidHdrStatus = m.vidHdrStatus;
            stream->msSignalStatus = m.signalStatusStr;
            stream->msVidSignalStatus = m.vidSignalStatusStr;
        }
        // With no input probed and no video part, the message goes out only when the stream
        // handler's copy changed, so an idle unit does not repeat it on each call.
        if (reported || videoPart || copyChanged) {
            char topic[40];
            // The number is fixed at 1, so all probed inputs share one topic; sdiMeterNo carries
            // the first meter of the input concerned.
            std::snprintf(topic, sizeof topic, "%s%d", mqnames::kTopicHwmProbeSDIStatusPrefix, 1);
            Publish(topic, writer->CreateHwmMessage());
        }
    };

    if (muIomxProbeSdiMask == 0) {
        fill(-1);
    } else {
        for (int i = 0; i < inputs; ++i) {
            // Bit i selects input i: mask 5 selects inputs 0 and 2, but on a board of revision 1
            // only input 0 is reached.
            if ((muIomxProbeSdiMask & (1u << i)) == 0 || sdi->GetSdiStatus(i) == nullptr)
                continue;
            // A change of the video input resends every probed input, since each message carries
            // the video part as well.
            if (muSdiStatus[i] == muPrevSdiStatus[i] && !force && !videoChanged)
                continue;
            fill(i);
        }
    }
    // Stored for all inputs, probed or not, and only after the comparisons above. An input added
    // to the mask later with an unchanged word is therefore sent only on force or a video change.
    for (int i = 0; i < kSdiInputs; ++i)
        muPrevSdiStatus[i] = muSdiStatus[i];
}

void cWxPlayer::PublishDispMtrs2FpgaMtrs()
{
    // A null map text is dropped by Publish.
    if (cFpgaMatrix* matrix = cFpgaMatrix::GetInstance())
        Publish(mqnames::kTopicDispMtrs2FpgaMtrs, matrix->GetDispMtrs2FpgaMtrsString());
}

} // namespace rackd
