/*
 * Plays the heartbeat monitor for tests. Start binds an optional PUB socket and starts a receiver,
 * whose callback parses each message, stamps its arrival and stores it; the waiting, counting and
 * gap methods work on that store. The Publish methods build JSON and send it through the PUB
 * socket. mPubMutex guards that socket and the started flag, and Stop must run before another
 * Start can succeed.
 */
#include "testsupport/FakeHbMon.h"

#include "testsupport/FreePort.h"
#include "testsupport/LongestQuiet.h"

#include "MqEndpoint.h"
#include "MqHeartbeat.h"
#include "MqNames.h"
#include "MqSock.h"

#include <czmq.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace testsupport {

// The PUB socket is bound before the receiver starts, so a failed bind leaves nothing running. On
// failure mError holds the reason. An empty tcpAddress leaves only the IPC endpoints.
bool cFakeHbMon::Start(const Options& options)
{
    std::lock_guard<std::mutex> lock(mPubMutex);
    if (mbStarted) {
        mError = "already started";
        return false;
    }
    zsys_init();
    std::vector<std::string> pullEndpoints = {MqIpcEndpoint(mqnames::kHbMonPull)};
    std::vector<std::string> pubEndpoints = {MqIpcEndpoint(mqnames::kHbMonPub)};
    if (!options.tcpAddress.empty()) {
        const char* address = options.tcpAddress.c_str();
        pullEndpoints.push_back(MqTcpEndpoint(address, mqnames::kHbMonPullPort));
        pubEndpoints.push_back(MqTcpEndpoint(address, mqnames::kHbMonPubPort));
    }
    // With no endpoints no socket is created, and Publish then returns false.
    if (!options.publisher)
        pubEndpoints.clear();
    if (!pubEndpoints.empty())
        mpPub = MqNewSock(ZMQ_PUB); // lingers when closed, like the programs' own
    if (!pubEndpoints.empty() && mpPub == nullptr) {
        mError = "cannot create a PUB socket";
        return false;
    }
    mPubEndpoints = pubEndpoints;
    for (const std::string& endpoint : pubEndpoints) {
        // zsock_bind takes a printf format, so the endpoint goes in as an argument and a percent
        // sign in it stays literal.
        if (zsock_bind(mpPub, "%s", endpoint.c_str()) < 0) {
            mError = "cannot bind " + endpoint + ": " + zmq_strerror(zmq_errno());
            // Also sets mpPub to null, which is how Publish and Stop tell that there is no socket.
            zsock_destroy(&mpPub);
            return false;
        }
    }
    // Copied into the callback, which is used after this call, when the caller's options may be
    // gone.
    Observer observer = options.observer;
    const bool ok = mReceiver.Start(pullEndpoints, [this, observer](const std::vector<std::string>& frames) {
        HbMessage message = ParseHbMessage(frames);
        message.received = std::chrono::steady_clock::now();
        // Stored before the observer runs, so an observer that signals a test does so with the
        // message already in place.
        mMessages.Add(message);
        if (observer)
            observer(message);
    });
    if (!ok) {
        mError = mReceiver.Error();
        zsock_destroy(&mpPub);
    }
    mbStarted = ok;
    return ok;
}

// The receiver is stopped before the mutex is taken: an observer calling Publish needs that mutex
// and could not finish if Stop held it while waiting.
void cFakeHbMon::Stop()
{
    mReceiver.Stop(); // waits until its ports are free again
    std::lock_guard<std::mutex> lock(mPubMutex);
    if (mpPub != nullptr) {
        zsock_destroy(&mpPub);
        // ZeroMQ closes its listening socket in the background, so the port may stay taken for a
        // moment after the destroy.
        WaitTcpReleased(mPubEndpoints);
    }
    mbStarted = false;
}

std::optional<HbMessage> cFakeHbMon::WaitForBeat(const std::string& hbKey, Millis timeout) const
{
    return WaitFor([&hbKey](const HbMessage& m) { return m.beatValid && m.hbKey == hbKey; },
                   timeout);
}

size_t cFakeHbMon::CountBeats(const std::string& hbKey) const
{
    return Count([&hbKey](const HbMessage& m) { return m.beatValid && m.hbKey == hbKey; });
}

Millis cFakeHbMon::LongestBeatGap(const std::string& hbKey, std::chrono::steady_clock::time_point from,
                                  std::chrono::steady_clock::time_point to) const
{
    std::vector<std::chrono::steady_clock::time_point> beats;
    for (const HbMessage& m : Messages())
        if (m.IsBeat() && m.hbKey == hbKey)
            beats.push_back(m.received);
    return LongestQuiet(beats, from, to);
}

bool cFakeHbMon::Publish(const std::string& topic, const std::string& body)
{
    // ZeroMQ sockets are not thread-safe, and the lock also keeps the two frames of one message
    // together. True means queued, not delivered: a PUB socket drops what nobody subscribes to.
    std::lock_guard<std::mutex> lock(mPubMutex);
    if (mpPub == nullptr)
        return false;
    return zstr_sendm(mpPub, topic.c_str()) == 0 && zstr_send(mpPub, body.c_str()) == 0;
}

bool cFakeHbMon::PublishAppCmd(int command)
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    writer.Key(mqheartbeat::kCommand);
    writer.Int(command);
    writer.EndObject();
    return Publish(mqnames::kTopicHbAppCmd, buffer.GetString());
}

bool cFakeHbMon::PublishSysStatus(const std::string& systemStatus, const char* dolbyState)
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    writer.Key(mqheartbeat::kSystemStatus);
    // With the length given, a zero byte in the status is written as an escape and does not end
    // the text.
    writer.String(systemStatus.c_str(), static_cast<rapidjson::SizeType>(systemStatus.size()));
    // Null leaves the whole decoder object out; it does not write a JSON null.
    if (dolbyState != nullptr) {
        writer.Key(mqheartbeat::kDolbyDecoder);
        writer.StartObject();
        writer.Key(mqheartbeat::kState);
        writer.String(dolbyState);
        writer.EndObject();
    }
    writer.EndObject();
    return Publish(mqnames::kTopicHbSysStatusEvent, buffer.GetString());
}

} // namespace testsupport
