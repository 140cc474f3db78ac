/*
 * Publishes connection and command states as topic messages over one message queue socket. BindTcp
 * or BindIpc must succeed before a message can go out; until then Send returns false. The public
 * send methods only build the text and choose the topic, and all use of mpSock happens under
 * mLock, so different threads may call them.
 */
#include "StatusPublisher.h"

#include "DataRecords.h"
#include "LogText.h"
#include "MqEndpoint.h"
#include "MqNames.h"
#include "MqStreamConnStatus.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace {

std::string ConnStatus(const char* idKey, const std::string& id, const std::string& host, int port, bool connected)
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
    // Names and hosts may hold arbitrary bytes, while JSON text has to be valid UTF-8.
    const std::string validId = records::ValidUtf8(id), validHost = records::ValidUtf8(host);
    w.StartObject();
    w.Key(idKey);
    w.String(validId.c_str(), static_cast<rapidjson::SizeType>(validId.size()));
    w.Key(mqstreamconn::kHost);
    w.String(validHost.c_str(), static_cast<rapidjson::SizeType>(validHost.size()));
    w.Key(mqstreamconn::kPort);
    w.Int(port);
    w.Key(mqstreamconn::kConnStatus);
    w.Int(connected ? 1 : 0);
    w.EndObject();
    return buffer.GetString();
}

} // namespace

bool cStatusPublisher::BindTcp(const char* address, unsigned port)
{
    const std::string endpoint = MqTcpEndpoint(address, port);
    if (mLines)
        mLines("Tryig to bind " + endpoint);
    std::lock_guard<std::mutex> lock(mLock);
    // The current socket is handed in, and mpSock changes only on success, so a failed bind keeps
    // the earlier pointer.
    MqSock_t* sock = MqPubHandler::BindMqOverTcp(address, port, mpSock);
    if (sock == nullptr) {
        // The sink runs with mLock held here and in Send; it must not call back into this object,
        // because the mutex is not recursive.
        if (mLines)
            mLines("Failed to bind to " + endpoint);
        return false;
    }
    mpSock = sock;
    if (mLines)
        mLines("Bound to " + endpoint);
    return true;
}

bool cStatusPublisher::BindIpc(const char* name)
{
    std::lock_guard<std::mutex> lock(mLock);
    MqSock_t* sock = MqPubHandler::BindMqOverIpc(name, mpSock);
    if (sock == nullptr)
        return false;
    mpSock = sock;
    return true;
}

void cStatusPublisher::Destroy()
{
    // The lock keeps the socket from being destroyed while another thread is sending on it.
    std::lock_guard<std::mutex> lock(mLock);
    MqPubHandler::DestroyMq(&mpSock);
}

bool cStatusPublisher::Bound()
{
    std::lock_guard<std::mutex> lock(mLock);
    // The answer may be outdated once the lock is released, so Send makes its own check.
    return mpSock != nullptr;
}

bool cStatusPublisher::Send(const char* topic, const std::string& text)
{
    std::lock_guard<std::mutex> lock(mLock);
    if (mpSock == nullptr)
        return false;
    if (MqPubHandler::SendJson(mpSock, topic, text.c_str()))
        return true;
    if (mLines)
        mLines(std::string("Failed to publish: ") + topic + "/" + LogShownText(text)); // a peer's text, relayed
    return false;
}

bool cStatusPublisher::SendCardConnStatus(int zmqId, const std::string& host, int port, bool connected)
{
    // The number is sent as text, since ConnStatus writes each id as a JSON string.
    return Send(mqnames::kTopicStreamConnStatus,
                ConnStatus(mqstreamconn::kId, std::to_string(zmqId), host, port, connected));
}

bool cStatusPublisher::SendBoardConnStatus(const std::string& streamId, const std::string& host, int port,
                                           bool connected)
{
    return Send(mqnames::kTopicStreamConnStatus, ConnStatus(mqstreamconn::kStreamId, streamId, host, port, connected));
}

bool cStatusPublisher::SendCmdStatus(const std::string& text)
{
    // Longer text is cut to kMaxCmdStatus bytes; shorter text goes out whole.
    return Send(mqnames::kTopicStreamCmdStatus, text.substr(0, kMaxCmdStatus));
}
