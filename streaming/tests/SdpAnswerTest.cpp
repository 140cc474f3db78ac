// The server's answer held to our offer: GStreamer's SDP reader takes
// nearly any text, so what makes an answer usable is checked here, a
// table of answers against an offer of the publishers' shape (an audio
// section and the data channel's).

#include "SdpAnswer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using AnswerVerdict = sdpanswer::Verdict;

// Each of these pieces ends in CRLF, so that they can be joined with + into a whole description.
// They must stay defined above kOffer: objects of one source file are initialised in the order
// they are written, and kOffer is built from them.
const std::string kHead = "v=0\r\no=- 4242 0 IN IP4 0.0.0.0\r\ns=-\r\nt=0 0\r\n";
const std::string kAudio = "m=audio 9 UDP/TLS/RTP/SAVPF 97\r\nc=IN IP4 0.0.0.0\r\na=mid:audio0\r\n"
                           "a=rtpmap:97 OPUS/48000/2\r\n";
const std::string kData = "m=application 9 UDP/DTLS/SCTP webrtc-datachannel\r\nc=IN IP4 0.0.0.0\r\n"
                          "a=mid:application1\r\na=sctp-port:5000\r\n";
// The BUNDLE line stands only in the offer. The rows expecting Usable answer without it, so they
// also hold Check to accepting an answer that lacks the group.
const std::string kOffer = kHead + "a=group:BUNDLE audio0 application1\r\n" + kAudio + kData;

std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    // Only the first occurrence is replaced. If `from` is not in the text, find gives npos and
    // replace throws std::out_of_range, so a row whose pattern no longer fits the constants fails
    // instead of quietly testing an unchanged answer.
    text.replace(text.find(from), from.size(), to);
    return text;
}

struct AnswerCase
{
    const char* what;
    std::string offer;
    std::string answer;
    AnswerVerdict verdict;
};

TEST(SdpAnswerTest, AnAnswerIsUsableOnlyWhenItAnswersTheOfferSectionBySection)
{
    // The rows also fix which verdict comes first: an empty offer gives NoOffer although the
    // answer is well formed, "v=0" without a line end passes as SDP and fails only for its missing
    // media, and two swapped sections have the right count but mismatch.
    const std::vector<AnswerCase> cases{
        {"the offer's sections", kOffer, kHead + kAudio + kData, AnswerVerdict::Usable},
        {"a rejected section is still an answer", kOffer,
         kHead + Replaced(kAudio, "m=audio 9", "m=audio 0") + kData, AnswerVerdict::Usable},
        {"no offer sent yet", "", kHead + kAudio + kData, AnswerVerdict::NoOffer},
        {"empty", kOffer, "", AnswerVerdict::NotSdp},
        {"a word", kOffer, "garbage", AnswerVerdict::NotSdp},
        {"another version", kOffer, Replaced(kHead, "v=0", "v=1") + kAudio + kData, AnswerVerdict::NotSdp},
        {"the version alone", kOffer, "v=0", AnswerVerdict::NoMedia},
        {"no media section", kOffer, kHead, AnswerVerdict::NoMedia},
        {"fewer sections", kOffer, kHead + kAudio, AnswerVerdict::SectionCount},
        {"more sections", kOffer, kHead + kAudio + kData + kAudio, AnswerVerdict::SectionCount},
        {"the sections swapped", kOffer, kHead + kData + kAudio, AnswerVerdict::SectionMismatch},
        {"video for audio", kOffer, kHead + Replaced(kAudio, "m=audio", "m=video") + kData,
         AnswerVerdict::SectionMismatch},
        {"another transport", kOffer, kHead + Replaced(kAudio, "UDP/TLS/RTP/SAVPF", "RTP/AVP") + kData,
         AnswerVerdict::SectionMismatch},
        {"another mid", kOffer, kHead + Replaced(kAudio, "mid:audio0", "mid:audio9") + kData,
         AnswerVerdict::SectionMismatch},
        {"no mid where the offer has one", kOffer, kHead + Replaced(kAudio, "a=mid:audio0\r\n", "") + kData,
         AnswerVerdict::SectionMismatch},
    };
    // EXPECT rather than ASSERT lets the remaining rows run after a failure, and `what` names the
    // row that failed.
    for (const AnswerCase& c : cases)
        EXPECT_EQ(sdpanswer::Check(c.offer, c.answer), c.verdict) << c.what;
}

} // namespace
