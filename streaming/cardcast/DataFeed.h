#pragma once
// The data stream's inputs and periodic records: it subscribes to the card's
// meter data, the loudness results and states of the eight clusters, and
// the main board's hardware-manager states, keeps the latest values, and
// sends the md and lud records at their periods and the relay records as
// messages arrive.
//
// Readers: states every 50 ms, meter data every 10 ms, loudness data and
// loudness states every 50 ms per cluster; each takes at most one message
// per tick without waiting, and (re)creates its subscription when it is not
// connected. A frame of the wrong size drops its message. A value not
// refreshed for a second is reported as missing (the not-connected values).
//
// Everything runs on the GLib context; Start adds the timers, Stop removes
// them, every tick also ends when the program is interrupted.

#include "DataRecords.h"
#include "ZmqInputs.h"

#include <glib.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace cardcast {

constexpr int kClusters = 8;

struct ClusterLoudness
{
    int16_t values[records::kLoudnessValues];
    int16_t validSource = 0;
    int16_t command = 0;

    ClusterLoudness(); // the not-connected values: -990 ×4, 0, -990, -9900 ×2
};

class cDataFeed
{
public:
    cDataFeed() = default;
    ~cDataFeed();
    cDataFeed(const cDataFeed&) = delete;
    cDataFeed& operator=(const cDataFeed&) = delete;

    // Adds the readers and publishers for the data stream sid.
    void Start(const std::string& sid, int zmqId, int meterPeriodMs, int loudnessPeriodMs);
    void Stop();
    // Destroys every subscription (they are made again by the next reader
    // tick while the feed runs).
    void DestroySockets();

    bool Running() const { return !mTimers.empty(); }

private:
    struct Reader
    {
        cDataFeed* feed;
        int cluster; // 1..8 for the per-cluster timers, 0 otherwise
        bool (cDataFeed::*tick)(int cluster);
        const char* name;
    };

    void AddTimer(int periodMs, bool (cDataFeed::*tick)(int), int cluster, const char* name);
    static gboolean OnTimer(gpointer reader);
    bool Interrupted(const char* name);
    bool Ready(cSubscription& sub);

    bool ReadStates(int);
    bool ReadMeters(int);
    bool ReadLoudness(int cluster);
    bool ReadLoudnessStates(int cluster);
    bool PublishMeters(int);
    bool PublishLoudness(int cluster);

    std::string msSid;
    std::vector<std::unique_ptr<Reader>> mReaders;
    std::vector<guint> mTimers;
    std::vector<cSubscription> mStates;      // 0 or 1
    std::vector<cSubscription> mMeters;      // 0 or 1
    std::vector<cSubscription> mLoudness;    // kClusters
    std::vector<cSubscription> mLoudStates;  // kClusters
    MqMessage mMessage;
    cFresh<MeterValues> mMeterValues{MeterValues()};
    std::vector<cFresh<ClusterLoudness>> mClusterValues;
};

} // namespace cardcast
