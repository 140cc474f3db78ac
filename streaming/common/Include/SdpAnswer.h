#pragma once
// Whether the media server's SDP answer is a usable answer to the offer we
// sent. GStreamer's SDP reader takes nearly any text (a word such as
// "garbage" reads as an SDP without sections), so the answer is held to
// the offer itself: it starts with "v=0", has media sections, as many as
// the offer and in its order, each of the offer section's media kind and
// transport, with the offer's "mid" where the offer gives one. What
// webrtcbin still refuses after this check it says on its own promise.

#include <string>

namespace sdpanswer {

enum class Verdict {
    Usable,
    NoOffer,         // no offer was sent yet: nothing to answer
    NotSdp,          // no "v=0" version line
    NoMedia,         // no media section
    SectionCount,    // more or fewer sections than the offer
    SectionMismatch, // a section of another kind, transport or mid
};

Verdict Check(const std::string& offer, const std::string& answer);

} // namespace sdpanswer
