/*
 * Adds two display topics to the shared peer subscriber. The constructor passes a fixed policy to
 * the base class, and the two overrides name the extra topics and sort a message to its JSON
 * reader. Each reader emits its signal only when the document parses and holds the expected
 * member.
 */
#include "ZmqSubPeer.h"

#include "JsonHelpers.h"
#include "MqNames.h"
#include "MqPanelDocuments.h"

namespace metaview {

namespace {

using namespace mqnames;

const DolbyPeerPolicy kPeerPolicy{kAppMetaview, kDolbyPeerTcpPort, true};

} // namespace

cZmqSubPeer::cZmqSubPeer(QObject* parent) : cDolbyPeerSubscriber(kPeerPolicy, parent) {}

cZmqSubPeer::~cZmqSubPeer() = default;

std::vector<const char*> cZmqSubPeer::ProgramTopics() const
{
    // A topic added here also needs a branch in ParseProgramTopic, or that function returns false
    // for it.
    return {kTopicFpResetDolbyGrid, kTopicFpSetDolbyVisualView};
}

bool cZmqSubPeer::ParseProgramTopic(const std::string& topic, const char* data)
{
    if (topic == kTopicFpResetDolbyGrid)
        ParseResetDolbyGrid(data);
    else if (topic == kTopicFpSetDolbyVisualView)
        ParseVisualiserView(data);
    else
        return false;
    // True means that the topic was recognised, even when its document was malformed and nothing
    // was emitted.
    return true;
}

// {"ResetDolbyGrid": true|false}, as the Dolby meter program writes it.
void cZmqSubPeer::ParseResetDolbyGrid(const char* data)
{
    rapidjson::Document doc;
    bool reset = false;
    if (jsonhelpers::ParseObject(doc, data) && jsonhelpers::ReadBool(doc, mqpanel::kResetDolbyGrid, reset))
        emit sigResetDolbyGrid(reset);
}

// {"VisualiserView": "Top View" | "Front View"}.
void cZmqSubPeer::ParseVisualiserView(const char* data)
{
    rapidjson::Document doc;
    // The text is read into a member, so the emitted pointer refers to storage that the next view
    // message reuses.
    if (jsonhelpers::ParseObject(doc, data) && jsonhelpers::ReadString(doc, mqpanel::kVisualiserView, msView))
        emit sigSetVisualiserView(msView.c_str());
}

} // namespace metaview
