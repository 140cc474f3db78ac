/*
 * Turns multi-frame meter messages into MeterValues and keeps a topic subscription over an IPC
 * name or a TCP address. Both decoders check the frames first, fill a local value and copy it out
 * last, so a refused message leaves the caller's values untouched. A cSubscription comes from Ipc
 * or Tcp; Setup then connects and subscribes, and TryReceive polls. Before a successful Setup, and
 * after Destroy, TryReceive returns false.
 */
#include "ZmqInputs.h"

#include "MqEndpoint.h"
#include "MqMeterData.h"

#include <cstdio>
#include <cstring>

namespace {

// The levels and the phase mask of frames 1..3, after their sizes are known.
void CopyLevels(const MqMessage& message, MeterValues* out)
{
    MqMeterData::ReadLevels(message.Frame(MqMeterData::kPeak), out->peaks);
    MqMeterData::ReadLevels(message.Frame(MqMeterData::kAverage), out->averages);
    out->phase = MqMeterData::ReadWord(message.Frame(MqMeterData::kPhase));
}

} // namespace

MeterValues::MeterValues()
{
    for (size_t i = 0; i < kMeterCount; ++i)
        peaks[i] = averages[i] = kNoMeterLevel;
}

bool DecodeCardMeterMessage(const MqMessage& message, MeterValues* out)
{
    if (!MqMeterData::HasFrames(message, MqMeterData::kValidSources))
        return false;
    MeterValues v;
    CopyLevels(message, &v);
    v.clockLock = MqMeterData::ReadWord(message.Frame(MqMeterData::kClockLock));
    v.validSources = MqMeterData::ReadWord(message.Frame(MqMeterData::kValidSources));
    *out = v;
    return true;
}

bool DecodeBoardMeterMessage(const MqMessage& message, MeterValues* out)
{
    // The clock lock frame must be present by count, but it is not read here: clockLock and
    // validSources do not come from a board message.
    if (!MqMeterData::HasFrames(message, MqMeterData::kPhase) || message.FrameCount() <= MqMeterData::kClockLock)
        return false;
    MeterValues v;
    CopyLevels(message, &v);
    *out = v;
    return true;
}

cSubscription cSubscription::Ipc(std::string name, std::vector<std::string> topics)
{
    cSubscription s;
    s.mIpcName = std::move(name);
    s.mTopics = std::move(topics);
    return s;
}

cSubscription cSubscription::Tcp(std::string address, unsigned port, std::vector<std::string> topics)
{
    cSubscription s;
    s.mAddress = std::move(address);
    s.mPort = port;
    s.mTopics = std::move(topics);
    return s;
}

std::string cSubscription::Endpoint() const
{
    // An empty IPC name is what selects TCP.
    return mIpcName.empty() ? MqTcpEndpoint(mAddress.c_str(), mPort) : MqIpcEndpoint(mIpcName.c_str());
}

void cSubscription::Destroy()
{
    mpSub.reset();
    mbConnected = false;
}

bool cSubscription::Setup(const LineSink& lines)
{
    // The old subscriber goes first, so a failed Setup leaves the object disconnected instead of
    // still on its earlier endpoint.
    Destroy();
    const std::string endpoint = Endpoint();
    auto say = [&lines](const std::string& line) {
        if (lines)
            lines(line);
    };
    auto sub = std::make_unique<MqSubscriber>();
    say("Tryig to connect " + endpoint);
    if (!sub->Connect(endpoint.c_str())) {
        say("Failed to connect to " + endpoint);
        return false;
    }
    say("Connected to " + endpoint);
    int row = 0;
    for (const std::string& topic : mTopics) {
        char line[300];
        // An overlong topic is refused before Subscribe sees it. A refused topic is reported and
        // passed over; the others are still tried and Setup still returns true.
        if (topic.size() >= kMqTopicRowSize || !sub->Subscribe(topic.c_str())) {
            snprintf(line, sizeof(line), "Failed to subscribe %d: %s", row, topic.c_str());
        } else {
            snprintf(line, sizeof(line), "%u: Subscribed %d: %s at %p", static_cast<unsigned>(topic.size()), row,
                     topic.c_str(), static_cast<void*>(sub.get()));
        }
        say(line);
        ++row;
    }
    // The member is set only now, so the early return above frees the new subscriber and leaves
    // mpSub null.
    mpSub = std::move(sub);
    mbConnected = true;
    return true;
}

bool cSubscription::TryReceive(MqMessage* message)
{
    // What a large earlier message left goes back now, whether another
    // message is waiting or not: the feeds hold their message between ticks.
    if (message != nullptr)
        message->Trim();
    return mpSub != nullptr && mpSub->TryReceive(message);
}
