/*
 * Plays the programs a hardware manager listens to and finds out when it hears them. Start brings
 * up the fake publishers and keeps the first failure in mError; WaitHeard, called after it, sends
 * pings until the log in the sink shows that they arrived. A ping topic extends a subscribed name,
 * so it passes the subscription but finds no handler, and the log line this causes proves the
 * connection.
 */
#include "harness/RackdPeers.h"

#include "MqEndpoint.h"
#include "MqNames.h"

#include <algorithm>
#include <functional>

namespace harness {

namespace {

using namespace mqnames;

// Each begins with a subscribed row and matches no dispatcher row.
const std::string kSupervisorPing = std::string(kTopicHbSysStatusEvent) + "Ping";
const std::string kAppServerPing = std::string(kTopicAppVolume) + "Ping";
const std::string kGpiPing = std::string(kTopicGPIMuteReq) + "Ping";
const std::string kFrontPanelPing = std::string(kTopicFpSwitchVideo) + "Ping";
const std::string kDolbyZoomPing = std::string(kTopicDolbyZoomPair) + "Ping";
const std::string kOptionCardPing = std::string(kTopicMXOptSDIStatus) + "Ping";

// Has to match the dispatcher's log wording, since WaitHeard searches the records for this text.
std::string NotHandled(const std::string& topic) { return "Topic " + topic + " not handled"; }

} // namespace

std::vector<std::string> cRackdPeers::PingTopics()
{
    return {kSupervisorPing, kAppServerPing, kGpiPing, kFrontPanelPing, kDolbyZoomPing, kOptionCardPing};
}

bool cRackdPeers::Start(const Options& options)
{
    struct Binding
    {
        cFakePeer* peer;
        std::vector<std::string> endpoints;
    };
    // A failure ends Start at once; peers started before it are left running.
    if (!supervisor.Start()) {
        mError = "supervisor: " + supervisor.Error();
        return false;
    }
    std::vector<Binding> bindings = {
        {&appServer, {MqIpcEndpoint(kAppServer), MqTcpEndpoint(kMainBoardAddress, kAppServerPort)}},
        {&gpiHandler, {MqIpcEndpoint(kGpiCmdHandlerPub)}},
        {&frontPanel, {MqIpcEndpoint(kFpMeterPub)}},
        {&dolbyZoom, {MqTcpEndpoint(kDolbyZoomAddress, kDolbyZoomPort)}},
    };
    if (options.optionCard)
        bindings.push_back({&optionCard, {MqTcpEndpoint(kOptionCardAddress, kOptionCardStatesPort)}});
    for (const Binding& b : bindings) {
        if (!b.peer->Start(b.endpoints)) {
            mError = b.peer->Name() + ": " + b.peer->Error();
            return false;
        }
    }
    return true;
}

bool cRackdPeers::WaitHeard(const testsupport::cFakeLogSink& sink, testsupport::Millis timeout, bool withOptionCard)
{
    struct Ping
    {
        std::string topic;
        std::function<void()> send;
    };
    // Send results are dropped because a publisher discards messages until a subscription has
    // reached it. The log is the proof, and resending covers the gap.
    std::vector<Ping> pings = {
        {kSupervisorPing, [this] { (void)supervisor.Publish(kSupervisorPing, "{}"); }},
        {kAppServerPing, [this] { (void)appServer.PublishJson(kAppServerPing, "{}"); }},
        {kGpiPing, [this] { (void)gpiHandler.PublishJson(kGpiPing, "{}"); }},
        {kFrontPanelPing, [this] { (void)frontPanel.PublishJson(kFrontPanelPing, "{}"); }},
        {kDolbyZoomPing, [this] { (void)dolbyZoom.PublishJson(kDolbyZoomPing, "{}"); }},
    };
    // Has to agree with the option given to Start, which brings up this peer on request.
    if (withOptionCard)
        pings.push_back({kOptionCardPing, [this] { (void)optionCard.PublishJson(kOptionCardPing, "{}"); }});
    auto heard = [&sink](const std::string& topic) {
        const std::string line = NotHandled(topic);
        return sink.Count([&line](const testsupport::SinkRecord& r) {
                   return r.message.find(line) != std::string::npos;
               }) > 0;
    };
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    mError.clear();
    for (const Ping& p : pings) {
        // One deadline covers the whole list: of 5000 ms, a first ping that takes 2000 leaves 3000
        // for the second. The clamp below keeps a passed deadline from giving a negative wait.
        const auto left = std::chrono::duration_cast<testsupport::Millis>(deadline - std::chrono::steady_clock::now());
        if (!testsupport::ResendUntil(p.send, [&] { return heard(p.topic); },
                                      std::max(left, testsupport::Millis(0)), testsupport::Millis(100)))
            mError += (mError.empty() ? "not heard: " : ", ") + p.topic;
    }
    return mError.empty();
}

} // namespace harness
