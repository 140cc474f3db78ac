/*
 * Owns the three publishing sockets and turns the card's records into messages on them. Init binds
 * the sockets, and the binary senders return false while theirs is absent. They copy a record into
 * a message object and pass its frames to SendFrames, where a failure outside shutdown ends the
 * program. SendState sends JSON text and only logs a failure. Clean drops the sockets and the
 * address together.
 */
#include "cardservice/PubHandler.h"

#include "cardservice/CreationError.h"
#include "LogSite.h"
#include "LogText.h"
#include "MqMeterData.h"
#include "MqNames.h"
#include "MqProbeLuRawData.h"
#include "MqSignals.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace cardd {

cPubHandler* cPubHandler::GetInstance()
{
    // The base constructor starts CZMQ before the instance is registered.
    return cSingleton<cPubHandler>::GetOrCreate([] { return new cPubHandler(); }, PrintCreationException);
}

cPubHandler* cPubHandler::Existing() { return cSingleton<cPubHandler>::Existing(); }
void cPubHandler::DeleteInstance() { cSingleton<cPubHandler>::Delete(); }

// A failed bind leaves the socket null, which the senders test before they build a message.
void cPubHandler::BindProbe(MqSockPtr& socket, const char* prefix)
{
    // Named with 1 whatever the probe id.
    const std::string name = mqnames::MeterSetIpcName(prefix, 1);
    socket.reset(BindMqOverIpc(name.c_str(), nullptr));
    if (socket)
        SITE_INFO("Binded Probe IPC %s", name.c_str());
    else
        SITE_ERROR("Failed to bind Probe IPC %s", name.c_str());
}

bool cPubHandler::Init(const char* address)
{
    // The old states socket is released before the new bind, since two sockets cannot hold the
    // same TCP address and port at once.
    msAddress.clear();
    mbTcpBound = false;
    mpStates.reset();
    msAddress = address != nullptr ? address : "";
    mpStates.reset(BindMqOverTcp(msAddress.c_str(), kStatesPort, nullptr));
    mbTcpBound = static_cast<bool>(mpStates);
    if (!mbTcpBound)
        SITE_CRITICAL("Failed to bind to tcp://%s:%u", msAddress.c_str(), kStatesPort);
    // The probe sockets are bound even when the TCP bind failed, so meter data can still flow
    // locally. The result speaks for TCP alone.
    BindProbe(mpProbeMeterData, mqnames::kHwmProbeMeterDataPubPrefix);
    BindProbe(mpProbeRawLoudness, mqnames::kProbeLuRawDataPubPrefix);
    return mbTcpBound;
}

bool cPubHandler::SendFrames(MqSock_t* socket, const char* topic, const MqBytes* frames, size_t count)
{
    if (SendBinaryFrames(socket, topic, frames, count))
        return true;
    // The messaging context ends only after the loop; while the program
    // runs, a send fails only when a signal interrupts it.
    const int err = errno;
    // errno was saved first because building this text may change it.
    const std::string shown = LogShownText(topic);
    // Either condition is enough: an interrupted send is tolerated even if no stop was requested
    // yet.
    if (MqStopRequested() || err == EINTR) {
        SITE_WARN("%s not sent while the program ends: %s", shown.c_str(), std::strerror(err));
        return false;
    }
    SITE_CRITICAL("%s could not be sent: %s", shown.c_str(), std::strerror(err));
    std::fprintf(stderr, "Cardd: %s could not be sent: %s\n", shown.c_str(), std::strerror(err));
    std::abort();
}

bool cPubHandler::SendProbeMeterData(int index, const MeterData_s& record, const char* topic)
{
    if (index != 0 || !mpProbeMeterData)
        return false;
    // The copies below take their length from the source arrays, so a shorter message array would
    // be overrun.
    static_assert(std::size(MeterData_s{}.Peak) == MqMeterData::kMeters, "one level per meter of the message");
    MqMeterData::Record frameRecord;
    std::copy(std::begin(record.Peak), std::end(record.Peak), frameRecord.peak);
    std::copy(std::begin(record.Ave), std::end(record.Ave), frameRecord.average);
    frameRecord.phase = record.PhaseIndicator;
    frameRecord.clockLock = record.ClockSrcLockStatus;
    frameRecord.validSources = record.MetersValidSrcBits;
    frameRecord.presetCount = record.PresetCount;
    const MqMeterData frames(frameRecord);
    return SendFrames(mpProbeMeterData.get(), topic != nullptr ? topic : mqnames::kTopicMeterData, frames.Frames(),
                      MqMeterData::kFrames);
}

bool cPubHandler::SendLoudnessRawData(int index, const uint64_t (&sums)[kLoudnessChannels],
                                      const uint32_t (&peaks)[kLoudnessChannels], uint32_t presetCount,
                                      const char* topic)
{
    // Unlike the meter data, this message has no default topic.
    if (index != 0 || !mpProbeRawLoudness || topic == nullptr)
        return false;
    // As above, the copies rely on equal array lengths.
    static_assert(static_cast<size_t>(kLoudnessChannels) == MqProbeLuRawData::kChannels,
                  "one peak and one sum per channel of the message");
    MqProbeLuRawData::Record record;
    std::copy(std::begin(peaks), std::end(peaks), record.peaks);
    std::copy(std::begin(sums), std::end(sums), record.powers);
    record.presetCount = presetCount;
    const MqProbeLuRawData frames(record);
    return SendFrames(mpProbeRawLoudness.get(), topic, frames.Frames(), MqProbeLuRawData::kFrames);
}

bool cPubHandler::SendState(const char* topic, const char* json)
{
    // A lost state message is not fatal: cSdiSetStatus sends the status again when its timer
    // expires.
    if (SendJson(mpStates.get(), topic, json))
        return true;
    SITE_ERROR("Failed to published: %s/%s", LogShownText(topic).c_str(), LogShownText(json).c_str());
    return false;
}

// mbTcpBound is cleared with mpStates so that IsTcpBound stays true to the socket. Another Init is
// needed before probe data can be sent again.
void cPubHandler::Clean()
{
    msAddress.clear();
    mpStates.reset();
    mbTcpBound = false;
    mpProbeMeterData.reset();
    mpProbeRawLoudness.reset();
}

} // namespace cardd
