/*
 * Checks that an SDP answer matches the offer it replies to before it is used. Check parses both
 * texts, then compares the number of media sections and finally each pair by position, returning
 * the first problem found as a Verdict.
 */
#include "SdpAnswer.h"

#include <gst/sdp/sdp.h>

#include <cstring>
#include <memory>

namespace sdpanswer {

namespace {

struct SdpFree
{
    void operator()(GstSDPMessage* message) const { gst_sdp_message_free(message); }
};
using Sdp = std::unique_ptr<GstSDPMessage, SdpFree>;

// Null when GStreamer's reader refuses the text (it refuses little).
Sdp Read(const std::string& text)
{
    GstSDPMessage* message = nullptr;
    // The reader takes an empty text for a programming error.
    if (text.empty() || gst_sdp_message_new_from_text(text.c_str(), &message) != GST_SDP_OK) {
        // The reader may have created a message before it failed, and nobody else would free it.
        if (message != nullptr)
            gst_sdp_message_free(message);
        return nullptr;
    }
    return Sdp(message);
}

bool Same(const char* a, const char* b)
{
    // A missing value equals nothing, not even another missing one.
    return a != nullptr && b != nullptr && std::strcmp(a, b) == 0;
}

bool SectionFits(const GstSDPMedia* offered, const GstSDPMedia* answered)
{
    if (!Same(gst_sdp_media_get_media(offered), gst_sdp_media_get_media(answered)) ||
        !Same(gst_sdp_media_get_proto(offered), gst_sdp_media_get_proto(answered)))
        return false;
    // The mid is compared only if the offer has one; an answer that then lacks it does not fit.
    const char* mid = gst_sdp_media_get_attribute_val(offered, "mid");
    return mid == nullptr || Same(mid, gst_sdp_media_get_attribute_val(answered, "mid"));
}

} // namespace

Verdict Check(const std::string& offer, const std::string& answer)
{
    const Sdp offered = Read(offer);
    if (offered == nullptr || gst_sdp_message_medias_len(offered.get()) == 0)
        return Verdict::NoOffer;
    const Sdp answered = Read(answer);
    // The reader accepts much that is no SDP, so the version line must also be "0".
    if (answered == nullptr || !Same(gst_sdp_message_get_version(answered.get()), "0"))
        return Verdict::NotSdp;
    const guint sections = gst_sdp_message_medias_len(answered.get());
    if (sections == 0)
        return Verdict::NoMedia;
    // An answer keeps one section per offered section in the same order, which is why the loop can
    // pair them by index.
    if (sections != gst_sdp_message_medias_len(offered.get()))
        return Verdict::SectionCount;
    for (guint i = 0; i < sections; ++i)
        if (!SectionFits(gst_sdp_message_get_media(offered.get(), i), gst_sdp_message_get_media(answered.get(), i)))
            return Verdict::SectionMismatch;
    return Verdict::Usable;
}

} // namespace sdpanswer
