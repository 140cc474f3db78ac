#pragma once
// Audiocast's data-channel feed: it subscribes to the main board's meter
// data (TCP 2100 + n), the loudness results of meter set n (TCP 2300 + n)
// and the hardware manager's states (TCP 2000), keeps the latest values,
// sends the md and lud records at their periods and the relay records as
// messages arrive.
//
// Readers every 50 ms, each taking at most one message per tick without
// waiting; a subscription that is not connected is made again while the
// data channel is open. A frame of the wrong size drops its message; a
// value not refreshed for a second is reported as missing. Records go out
// only while the data channel is open (the send function says so).
//
// Everything runs on the GLib context: Start adds the timers, Stop removes
// them.

#include "AudiocastOptions.h"
#include "ZmqInputs.h"

#include <glib.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace audiocast {

struct BoardLoudness
{
    int16_t values[8];
    BoardLoudness(); // the not-connected values: -990 ×4, 0, -990, -9900 ×2
};

class cAudiocastFeed
{
public:
    struct Hooks
    {
        // Sends one record when the data channel is open; false otherwise.
        std::function<bool(const std::string& record)> send;
        std::function<bool()> channelOpen;
        // A reader found the program interrupted: the stream ends.
        std::function<void()> interrupted;
    };

    cAudiocastFeed() = default;
    ~cAudiocastFeed() { Stop(); }
    cAudiocastFeed(const cAudiocastFeed&) = delete;
    cAudiocastFeed& operator=(const cAudiocastFeed&) = delete;

    // The subscriptions of stream n and its identifier sid.
    void Start(int streamId, const std::string& sid, const RecordPeriods& periods, Hooks hooks);
    void Stop();
    void DestroySockets();

    // The state rows of stream n, in subscription order.
    static std::vector<std::string> StateTopics(int streamId);
    static std::string MeterTopic(int streamId);

private:
    using Tick = bool (cAudiocastFeed::*)();
    struct Timer
    {
        cAudiocastFeed* feed;
        Tick tick;
        guint id;
    };

    void AddTimer(int periodMs, Tick tick);
    static gboolean OnTimer(gpointer timer);
    bool Ready(cSubscription& sub);

    bool ReadMeters();
    bool ReadLoudness();
    bool ReadStates();
    bool PublishMeters();
    bool PublishLoudness();

    std::string msSid;
    Hooks mHooks;
    std::vector<std::unique_ptr<Timer>> mTimers;
    std::vector<cSubscription> mSubs; // meter, loudness, states
    MqMessage mMessage;
    cFresh<MeterValues> mMeters{MeterValues()};
    cFresh<BoardLoudness> mLoudness{BoardLoudness()};
};

} // namespace audiocast
