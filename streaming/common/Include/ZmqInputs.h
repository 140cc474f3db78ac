#pragma once
// What the publishers read from ZeroMQ: meter and loudness frames decoded
// with every frame's size checked (a message with a missing or wrong-sized
// frame is dropped whole), the latest values with the time they arrived (a
// value not refreshed for a second counts as gone), and one subscription
// that can be set up again after a failure.
//
// Used on the publishers' GLib context only.

#include "LineSink.h"
#include "MqLoudnessData.h"
#include "MqMeterData.h"
#include "MqSubscriber.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The messages' levels of no signal and no loudness.
constexpr int16_t kNoMeterLevel = MqMeterData::kNoSignal;
constexpr int16_t kNoLoudness = MqLoudnessData::kNoLoudness;
constexpr size_t kMeterCount = 16;

struct MeterValues
{
    int16_t peaks[kMeterCount];
    int16_t averages[kMeterCount];
    uint32_t phase = 0;
    uint32_t clockLock = 0;
    uint32_t validSources = 0;

    MeterValues(); // every level kNoMeterLevel, every word 0
};

// The option card's meter message (MqMeterData.h): the levels, the phase,
// clock-lock and valid-source words; later frames are not read. False,
// *out unchanged, when one of those frames is missing or not of its size.
bool DecodeCardMeterMessage(const MqMessage& message, MeterValues* out);
// The main board's meter message: the levels and the phase at their sizes,
// and the clock-lock frame there (not read).
bool DecodeBoardMeterMessage(const MqMessage& message, MeterValues* out);

// A value and the monotonic time it was last set.
template <class T>
class cFresh
{
public:
    static constexpr int64_t kStaleAfterUs = 1000000;

    explicit cFresh(const T& fallback) : mValue(fallback), mFallback(fallback) {}
    void Set(const T& value, int64_t nowUs)
    {
        mValue = value;
        mStampUs = nowUs;
        mbSet = true;
    }
    // The value, or the fallback when it was never set or is a second old.
    const T& Get(int64_t nowUs) const { return Fresh(nowUs) ? mValue : mFallback; }
    bool Fresh(int64_t nowUs) const { return mbSet && nowUs - mStampUs < kStaleAfterUs; }
    // The last value set, however old (the fallback before any).
    const T& Last() const { return mValue; }

private:
    T mValue;
    T mFallback;
    int64_t mStampUs = 0;
    bool mbSet = false;
};

// One SUB socket with its endpoint and topic rows. Setup() (re)creates and
// connects it; a failed set-up leaves it unconnected and is tried again by
// the next Setup().
class cSubscription
{
public:
    // Endpoint: a local name ("hwmProbeMeterDataPub-1.ipc") or a TCP
    // address and port.
    static cSubscription Ipc(std::string name, std::vector<std::string> topics);
    static cSubscription Tcp(std::string address, unsigned port, std::vector<std::string> topics);

    cSubscription(cSubscription&&) = default;
    cSubscription& operator=(cSubscription&&) = default;

    // Console lines of the set-up go to lines.
    bool Setup(const LineSink& lines);
    void Destroy();
    bool Connected() const { return mbConnected; }
    // One waiting message, without waiting; false when none. Either way the
    // storage a large earlier message left in *message is given back first
    // (MqMessage::Trim).
    bool TryReceive(MqMessage* message);
    // "ipc://..." or "tcp://...".
    std::string Endpoint() const;
    const std::vector<std::string>& Topics() const { return mTopics; }

private:
    cSubscription() = default;

    std::string mIpcName;
    std::string mAddress;
    unsigned mPort = 0;
    std::vector<std::string> mTopics;
    std::unique_ptr<MqSubscriber> mpSub;
    bool mbConnected = false;
};
