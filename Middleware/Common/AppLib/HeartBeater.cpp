/*
 * Queues a program's heartbeats, republish requests and forwarded commands on one PUSH socket to
 * the heartbeat monitor. A beat needs two things first, in either order: SetHeartBeatJson fills
 * ProcessBeat and sets mbIsValidJson, and one of the two connect methods fills pPushSocket.
 * SendBeat then sends the stored text unchanged on each call, so a new state goes out only after
 * SetHeartBeatJson runs again. Commands build their own JSON and need the socket alone.
 * ParseAppCommand reads the same command form and touches no instance state.
 */
#include "HeartBeater.h"

#include "LogSite.h"
#include "MqEndpoint.h"
#include "MqHeartbeat.h"
#include "MqSock.h"
#include "MqNames.h"

#include <czmq.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <string>

// Null until the constructor first runs, as it is set there and not at program start.
Logger* cHeartBeater::mpLogger = nullptr;
LogLevel_e cHeartBeater::mLogLevel = MsgLevel_Warn;

namespace {

constexpr const char* kDefaultTcpAddress = mqnames::kLocalHostAddress;

} // namespace

cHeartBeater* cHeartBeater::GetInstance()
{
    return cSingleton<cHeartBeater>::GetOrCreate(
        [] {
            // CZMQ registers its own shutdown with atexit on first use;
            // starting it before the instance is registered deletes the
            // instance first, while the socket can still be closed.
            zsys_init();
            return new cHeartBeater();
        },
        [](const char* what) {
            Logger::Fprintf(stderr, "%s|%u| \"Exception %s\"", "HeartBeater.h", __LINE__, what);
        });
}

void cHeartBeater::DeleteInstance()
{
    cSingleton<cHeartBeater>::Delete();
}

cHeartBeater::cHeartBeater()
{
    mpLogger = Logger::GetInstance();
}

cHeartBeater::~cHeartBeater()
{
    CloseMq();
}

bool cHeartBeater::SetHeartBeatJson(const char* key, const char* version, ProcessStatus_e state)
{
    // Cleared before anything can fail, so a null key or an exception leaves SendBeat refusing to
    // send. ProcessBeat may still hold the previous beat's text then; the flag is what tells
    // whether it counts.
    mbIsValidJson = false;
    if (key == nullptr)
        return false;
    try {
        if (version == nullptr) {
            SITE_WARN("HB Version not set by this process.!");
            version = mqheartbeat::kVersionUnknown;
        }
        rapidjson::StringBuffer buffer;
        // The writer escapes quotes and control characters, so a key or version containing them
        // still gives well-formed JSON.
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        writer.StartObject();
        writer.Key(mqheartbeat::kHbKey);
        writer.String(key);
        writer.Key(mqheartbeat::kVersion);
        writer.String(version);
        writer.Key(mqheartbeat::kState);
        // The state travels as its number, for example 3 for PS_FAULTED, so renumbering the enum
        // changes what the receiver reads.
        writer.Int(static_cast<int>(state));
        writer.EndObject();
        memset(ProcessBeat, 0, sizeof(ProcessBeat));
        // The size passed is 511 and includes the terminator, so at most 510 characters are
        // stored.
        snprintf(ProcessBeat, sizeof(ProcessBeat) - 1, "%s", buffer.GetString());
        mbIsValidJson = true;
        return true;
    } catch (const std::exception& e) {
        Logger::Fprintf(stderr, "%s|%u| \"Exception %s\"", __FILE_NAME__, __LINE__, e.what());
        return false;
    }
}

// Works on a local socket and hands it to pPushSocket only after the connect succeeds, so a failed
// try leaves the instance unconnected and free to try again. The argument shown serves the log
// lines only.
bool cHeartBeater::Connect(const char* endpoint, const char* shown)
{
    if (pPushSocket != nullptr) {
        SITE_ERROR("Seems this instance already connected to %s", shown);
        return false;
    }
    zsock_t* sock = MqNewSock(ZMQ_PUSH);
    if (sock == nullptr)
        return false;
    // PUSH blocks at the high-water mark: a monitor that stays away must
    // never freeze the program, so a full queue drops the beat instead.
    zsock_set_sndtimeo(sock, 0);
    SITE_DEBUG("Tryig to connect %s", shown);
    // The call takes a printf format; passing the endpoint as an argument keeps a percent sign in
    // it literal. Success does not mean the monitor is running: ZeroMQ makes the connection in the
    // background.
    if (zsock_connect(sock, "%s", endpoint) != 0) {
        zsock_destroy(&sock);
        SITE_ERROR("Failed to connect to %s", shown);
        return false;
    }
    pPushSocket.reset(sock);
    SITE_INFO("Connected to %s", shown);
    return true;
}

bool cHeartBeater::ConnectMqOverIpc()
{
    const std::string endpoint = MqIpcEndpoint(mqnames::kHbMonPull);
    return Connect(endpoint.c_str(), endpoint.c_str());
}

bool cHeartBeater::ConnectMqOverTcp(const char* address)
{
    const std::string endpoint =
        MqTcpEndpoint(address != nullptr ? address : kDefaultTcpAddress, mqnames::kHbMonPullPort);
    // When already connected, the message names the default endpoint.
    const std::string shown = pPushSocket != nullptr
                                  ? MqTcpEndpoint(kDefaultTcpAddress, mqnames::kHbMonPullPort)
                                  : endpoint;
    return Connect(endpoint.c_str(), shown.c_str());
}

bool cHeartBeater::SendBeat()
{
    if (pPushSocket == nullptr || !mbIsValidJson)
        return false;
    // Sent with the "more" flag, so topic and beat arrive together as one two-frame message. With
    // a full queue this first frame is the one refused, and returning here keeps the beat from
    // going out without its topic.
    if (zstr_sendm(pPushSocket.get(), mqnames::kTopicHbProc) != 0) {
        SITE_ERROR("Failed to send HB Topic.");
        return false;
    }
    if (zstr_send(pPushSocket.get(), ProcessBeat) != 0) {
        SITE_ERROR("Failed to send HB message.");
        return false;
    }
    return true;
}

void cHeartBeater::RequestRepub()
{
    // The beat's text is not part of this message, yet a prepared beat is required as well as the
    // socket.
    if (pPushSocket == nullptr || !mbIsValidJson)
        return;
    if (zstr_send(pPushSocket.get(), mqnames::kTopicHbReqRepubSysStatus) != 0)
        SITE_ERROR("Failed to send HB Topic.");
}

// Unlike SendBeat, works without a prepared beat. Failures are only logged, so the caller cannot
// tell whether the command was queued.
void cHeartBeater::SendAppCommand(int command)
{
    if (pPushSocket == nullptr)
        return;
    std::string json;
    try {
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        writer.StartObject();
        writer.Key(mqheartbeat::kCommand);
        writer.Int(command);
        writer.EndObject();
        json = buffer.GetString();
    } catch (const std::exception&) {
        // An empty text marks the failure, which the check below logs before anything is sent.
        json.clear();
    }
    if (json.empty()) {
        SITE_ERROR("Failed to prepare app cmd toipic.");
        return;
    }
    if (zstr_sendm(pPushSocket.get(), mqnames::kTopicHbFwdAppCmd) != 0) {
        SITE_ERROR("Failed to send App cmd Topic.");
        return;
    }
    if (zstr_send(pPushSocket.get(), json.c_str()) != 0)
        SITE_ERROR("Failed to send App cmd message.");
}

void cHeartBeater::SendRebootCommand()
{
    SendAppCommand(mqnames::kAppCmdReboot);
}

void cHeartBeater::SendSwUpgradeCommand()
{
    SendAppCommand(mqnames::kAppCmdSwUpgrade);
}

void cHeartBeater::CloseMq()
{
    // Does nothing when no socket is held. The prepared beat survives, so after a new connect
    // SendBeat works without preparing it again.
    pPushSocket.reset();
}

int cHeartBeater::ParseAppCommand(const char* json)
{
    if (json == nullptr)
        return -1;
    try {
        rapidjson::Document doc;
        // Iterative parsing keeps deeply nested input from using up the call stack.
        doc.Parse<rapidjson::kParseIterativeFlag>(json);
        if (doc.HasParseError() || !doc.IsObject())
            return -1;
        auto it = doc.FindMember(mqheartbeat::kCommand);
        // IsInt accepts only whole numbers that fit an int: 9 gives 9, while "9", 9.0 and
        // 3000000000 give -1. A document that really holds -1 looks the same as a failure.
        if (it == doc.MemberEnd() || !it->value.IsInt())
            return -1;
        return it->value.GetInt();
    } catch (const std::exception&) {
        return -1;
    }
}
