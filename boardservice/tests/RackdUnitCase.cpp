/*
 * Puts a unit's worth of readers and input around Rackd, driven by one static table with a row for
 * each program that reads it. The parent side starts the calling program again for each row, then
 * the programme, and then publishes the application state until a loudness block comes back
 * through the observer. The child side looks up its row by number, opens one subscribing socket
 * per connection and discards what it receives. Parent and child meet only in the row number, so
 * both must be built from the same table. The children do not end by themselves, which is why
 * stopping kills them.
 */
#include "RackdUnitCase.h"

#include "MqEndpoint.h"
#include "MqNames.h"
#include "harness/RackdConformance.h"
#include "harness/ValidMessages.h"

#include <zmq.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

using namespace mqnames;
using Topics = std::vector<std::string>;

// Rackd's publishers as the unit's programs reach them.
enum class eRackdPub { kStates, kStatesTcp, kMeters, kProgrammeLoudness, kProbeMeters };

// Maps a publisher to the address a subscriber connects to: local IPC for states, meters and
// programme loudness, TCP on the main board's address for the other two. The probe meters' port is
// the base plus 1, matching the "1" appended to the probe topics in the table.
std::string EndpointOf(eRackdPub pub)
{
    switch (pub) {
    case eRackdPub::kStates: return harness::RackdStatesIpc();
    case eRackdPub::kStatesTcp: return harness::RackdStatesTcp(kMainBoardAddress);
    case eRackdPub::kMeters: return MqIpcEndpoint(kHwmMeterDataPub);
    case eRackdPub::kProgrammeLoudness: return MqIpcEndpoint(kProg1LoudnessDataPub);
    case eRackdPub::kProbeMeters: return MqTcpEndpoint(kMainBoardAddress, kProbeMeterDataPortBase + 1);
    }
    // Reached only for a value outside the enumerators; the switch has no default, so a compiler
    // can warn when a new publisher lacks a case.
    return std::string();
}

// Becomes one SUB socket in the child. ZeroMQ matches subscriptions as prefixes, so a topic here
// also lets through longer topics that begin with it.
struct Connection
{
    eRackdPub pub;
    Topics topics;
};

struct UnitSubscriber
{
    // Used in the error text when the process does not start; the child finds its row by index, so
    // repeated names do no harm.
    const char* program;
    std::vector<Connection> connections;
};

// The topics the unit's readers take from Rackd. A reactor's SUB socket
// sends every topic of its dispatch table on each of its connections; only
// those Rackd publishes are listed, the others cost Rackd nothing.
const Topics& Encoders() // frontpanel/common/messaging/ZmqSubRotaryEnc.cpp
{
    static const Topics topics = {kTopicHwmEncoderRightBottom, kTopicHwmEncoderLeftBottom, kTopicHwmEncoderRightTop,
                                  kTopicHwmHeadPhoneStatus, kTopicHwmDlbZoomVideoLinesBin};
    return topics;
}

const Topics& HwStatus() // frontpanel/common/messaging/ZmqSubHwStatus.cpp
{
    static const Topics topics = {kTopicHwmSignalStatus, kTopicHwmVolume, kTopicHwmBalance};
    return topics;
}

const Topics& PanelLoudness() // frontpanel/menu/shared/subscribers/ZmqSubRackd.cpp
{
    static const Topics topics = {kTopicHwmSetLoudnessConfiguration, kTopicHwmLoudnessCmd,
                                  kTopicHwmSetLoudnessCluster};
    return topics;
}

const Topics& StreamStates() // streaming/audiocast/AudiocastFeed.cpp, streaming/cardcast/DataFeed.cpp (probe 1)
{
    static const Topics topics = {
        kTopicHwmStreamingStatus,
        harness::RackdProbeTopic(kTopicHwmLoudnessCmd, false),
        harness::RackdProbeTopic(kTopicHwmSetLoudnessCluster, false),
        harness::RackdProbeTopic(kTopicHwmSetLoudnessCluster, true),
        harness::RackdProbeTopic(kTopicHwmSetLoudnessConfiguration, false),
        harness::RackdProbeTopic(kTopicHwmSetLoudnessConfiguration, true),
        harness::RackdProbeTopic(kTopicHwmDolbyDetectionStatus, false),
        harness::RackdProbeTopic(kTopicHwmDolbyDetectionStatus, true),
        kTopicHwmProbeSDIStatusPrefix + std::string("1"),
    };
    return topics;
}

// Every program of the unit that reads Rackd, with its connections to
// Rackd's publishers (a front panel has one per subscriber object).
const std::vector<UnitSubscriber>& UnitSubscribers()
{
    using P = eRackdPub;
    static const Topics meters = {kTopicMeterData};
    static const Topics dolby = {kTopicHwmDolbyDetectionStatus}; // frontpanel/barview/ZmqSubDolbyStatus.cpp
    // Kept as a value of its own because it enters the table twice, giving two processes with five
    // connections each.
    static const UnitSubscriber barview = {
        "Barview", {{P::kMeters, meters}, {P::kStates, Encoders()}, {P::kStates, HwStatus()}, {P::kStates, dolby},
                    {P::kStates, PanelLoudness()}}};
    // The position in this list is the row number handed to a child. There are 19 rows, and the
    // repeated ones are deliberate, since each stands for a separate process.
    static const std::vector<UnitSubscriber> subscribers = {
        {"Touchdeck", {{P::kStates, Encoders()}, {P::kStates, PanelLoudness()}, {P::kStates, HwStatus()}}},
        barview,
        barview,
        {"Codecview", {{P::kStates, Encoders()}, {P::kMeters, meters}, {P::kStates, HwStatus()}}},
        {"Metaview", {{P::kStates, Encoders()}}},
        // loudness/loudd/LouddMain.cpp, meter set 0.
        {"Loudd",
         {{P::kStates,
           {kTopicHwmStatusOrRequest, kTopicHwmSetLoudnessCluster, kTopicHwmLoudnessCmd,
            kTopicHwmSetLoudnessConfiguration}},
          {P::kProgrammeLoudness, {kTopicLoudnessDspData}}}},
        // tools/unit/StateWatchMain.cpp, MeterWatchMain.cpp.
        {"unit-statewatch", {{P::kStates, {kTopicHwmSignalStatus, kTopicDispMtrs2FpgaMtrs, kTopicHwmVolume}}}},
        {"unit-meterwatch", {{P::kMeters, meters}}},
        // cardservice/JsonParser.cpp (kFromMainBoard).
        {"Cardd",
         {{P::kStatesTcp,
           {kTopicHwmStatusOrRequest, kTopicHwmSignalStatus, kTopicHwmStreamingStatus, kTopicDispMtrs2FpgaMtrs,
            kTopicGlblSrcStatus, kTopicHwmProbeSDIStatusPrefix + std::string("1")}}}},
        // loudness/cardloud/CardloudMain.cpp, eight clusters.
        {"Cardloud", {{P::kStatesTcp, {kTopicHwmStatusOrRequest}}}},
        {"Cardloud", {{P::kStatesTcp, {kTopicHwmStatusOrRequest}}}},
        {"Cardloud", {{P::kStatesTcp, {kTopicHwmStatusOrRequest}}}},
        {"Cardloud", {{P::kStatesTcp, {kTopicHwmStatusOrRequest}}}},
        {"Cardloud", {{P::kStatesTcp, {kTopicHwmStatusOrRequest}}}},
        {"Cardloud", {{P::kStatesTcp, {kTopicHwmStatusOrRequest}}}},
        {"Cardloud", {{P::kStatesTcp, {kTopicHwmStatusOrRequest}}}},
        {"Cardloud", {{P::kStatesTcp, {kTopicHwmStatusOrRequest}}}},
        {"Cardcast", {{P::kStatesTcp, StreamStates()}}},
        {"Audiocast", {{P::kStatesTcp, StreamStates()}, {P::kProbeMeters, {kTopicProbeMeterDataPrefix + std::string("1")}}}},
    };
    return subscribers;
}

// The application server's state at start (tools/unit/AppServerMain.cpp),
// in its order, each topic's valid document.
const std::vector<std::string>& ApplicationState()
{
    static const std::vector<std::string> topics = {
        kTopicMXProbeInputDataCmd,   kTopicAppProbeIOMatrixStreamPrefix + std::string("1"),
        kTopicAppPresetConfiguration, kTopicAppVolume, kTopicAppSetLoudnessCluster, kTopicAppLoudnessCmd};
    return topics;
}

// The application server sends its state every 2 s at start (kResendPeriod
// of tools/unit/AppServerMain.cpp); Rackd takes it within seconds.
constexpr auto kTakenWithin = std::chrono::seconds(30);
// Also the time each round waits for a loudness block, so 30 s leaves room for about 15 rounds.
constexpr auto kResendEvery = std::chrono::milliseconds(2000);

} // namespace

size_t cRackdUnitCase::Connections()
{
    // Summed from the table and not from running processes, so it gives the same answer before
    // Start and after Stop: 33 for the rows above.
    size_t n = 0;
    for (const UnitSubscriber& subscriber : UnitSubscribers())
        n += subscriber.connections.size();
    return n;
}

size_t cRackdUnitCase::Processes() const
{
    // Unlike Connections(), this follows the processes held, so it is 0 before Start and after
    // Stop.
    return mSubscribers.size();
}

bool cRackdUnitCase::StartSubscribers(const std::string& self)
{
    const std::vector<UnitSubscriber>& table = UnitSubscribers();
    // A failed start leaves the earlier subscribers running; Stop, which the destructor also
    // calls, ends them.
    for (size_t i = 0; i < table.size(); ++i) {
        mSubscribers.push_back(std::make_unique<testsupport::cProcess>());
        if (!mSubscribers.back()->Start({self, kSubscriberOption, std::to_string(i)})) {
            mError = std::string("the subscriber process of ") + table[i].program + " did not start";
            return false;
        }
    }
    return true;
}

bool cRackdUnitCase::SendApplicationState(harness::cRackdPeers& peers, harness::cStateObserver& observer)
{
    // Taken before the first publish, so that a loudness block observed earlier does not count as
    // an answer to this state.
    const size_t from = observer.Size();
    const auto deadline = std::chrono::steady_clock::now() + kTakenWithin;
    // The deadline is checked only between rounds: one that begins just before 30 s still gets its
    // full wait of 2 s.
    while (std::chrono::steady_clock::now() < deadline) {
        for (const std::string& topic : ApplicationState()) {
            // A topic without a valid message, or a failed publish, ends the attempt at once; only
            // a missing answer from Rackd is retried.
            const std::optional<harness::ValidMessage> message = harness::ValidMessageFor(topic);
            if (!message || !peers.appServer.Publish(topic, message->frames)) {
                mError = "no valid message to send for " + topic;
                return false;
            }
        }
        // Returns as soon as a block arrives; otherwise the timeout paces the next resend.
        if (observer.WaitForTopic(kTopicLoudnessDspData, testsupport::Millis(kResendEvery.count()), from))
            return true;
    }
    mError = "Rackd sent no loudness block of the programme after the application server's state";
    return false;
}

bool cRackdUnitCase::Start(const std::string& self, harness::cRackdPeers& peers, harness::cStateObserver& observer)
{
    // The programme has to run before the state is sent, because SendApplicationState succeeds
    // only on the programme's loudness block.
    if (!StartSubscribers(self))
        return false;
    if (!mProgramme.Start({UNIT_PROGRAMME_PROGRAM})) {
        mError = "unit-programme did not start: " + mProgramme.Describe();
        return false;
    }
    return SendApplicationState(peers, observer);
}

void cRackdUnitCase::Stop()
{
    // The subscriber loop has no way out, so it takes a kill. All are signalled before any process
    // object is destroyed, so they go down together.
    for (const auto& subscriber : mSubscribers)
        subscriber->Signal(SIGKILL);
    mSubscribers.clear();
    (void)mProgramme.Stop();
}

int RackdUnitSubscriberMain(const char* row)
{
    const std::vector<UnitSubscriber>& table = UnitSubscribers();
    char* end = nullptr;
    const unsigned long index = std::strtoul(row, &end, 10);
    // Rejects text without digits, trailing characters such as "7x", and rows from 19 up. "-1"
    // fails too, as strtoul wraps it to a huge value.
    if (end == row || *end != '\0' || index >= table.size())
        return 2;
    void* context = zmq_ctx_new();
    std::vector<zmq_pollitem_t> items;
    for (const Connection& connection : table[index].connections) {
        // Connections to the same publisher are not merged, so Rackd serves as many subscribers as
        // the real program would give it.
        void* sock = zmq_socket(context, ZMQ_SUB);
        for (const std::string& topic : connection.topics)
            zmq_setsockopt(sock, ZMQ_SUBSCRIBE, topic.data(), topic.size());
        // Connecting does not need the publisher to be bound yet; ZeroMQ goes on trying in the
        // background.
        zmq_connect(sock, EndpointOf(connection.pub).c_str());
        items.push_back(zmq_pollitem_t{sock, 0, ZMQ_POLLIN, 0});
    }
    // Reads what comes, as the program does, until it is killed.
    char frame[4096];
    for (;;) {
        // Waits without a timeout, so an idle subscriber takes no processor time from the
        // measurement. An interrupted poll is simply repeated.
        if (zmq_poll(items.data(), static_cast<int>(items.size()), -1) < 0)
            continue;
        // Empties each ready socket before polling again. Every call takes one frame of a
        // multipart message, and a frame over 4096 bytes is cut but still returns its full size,
        // so the loop ends only when nothing is left or the receive fails.
        for (const zmq_pollitem_t& item : items) {
            while ((item.revents & ZMQ_POLLIN) != 0 && zmq_recv(item.socket, frame, sizeof frame, ZMQ_DONTWAIT) >= 0) {
            }
        }
    }
}
