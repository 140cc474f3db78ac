#pragma once
// Reading the page probe's messages (UNIT_PAGE_PROBE) in the front panels'
// process tests: "PageShown" {"Page":n,"Seq":k,"Grab":"<file>"} and
// "PageNote" {"Page":n,"Note":"..."}.

#include "FpPeerRecorder.h"
#include "MqNames.h"

#include <cstdlib>
#include <string>

namespace fptest {

// The "Page" of a "PageShown" or "PageNote" body (-1 when missing).
inline int PageOf(const std::string& body)
{
    const size_t at = body.find("\"Page\":");
    return at == std::string::npos ? -1 : std::atoi(body.c_str() + at + 7);
}

// The grab file of a "PageShown" body (empty when missing).
inline std::string GrabOf(const std::string& body)
{
    const size_t at = body.find("\"Grab\":\"");
    if (at == std::string::npos)
        return {};
    const size_t from = at + 8;
    return body.substr(from, body.find('"', from) - from);
}

// The page came to the front.
inline cFpPeerRecorder::Match PageShown(int page)
{
    return [page](const FpRecordedMessage& m) {
        return m.topic == mqnames::kTopicPageShown && PageOf(m.body) == page;
    };
}

// A page told the probe what it was asked (the note's whole text).
inline cFpPeerRecorder::Match Note(const std::string& text)
{
    return [text](const FpRecordedMessage& m) {
        return m.topic == mqnames::kTopicPageNote && m.body.find("\"Note\":\"" + text + "\"") != std::string::npos;
    };
}

} // namespace fptest
