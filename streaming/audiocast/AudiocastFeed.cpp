/*
 * Polls three ZeroMQ subscriptions from GLib timers and turns what arrives into data-channel
 * records. Meter and loudness readers store the last good values with their arrival time, and
 * separate publishing timers send them at their own rate; state messages are relayed in the tick
 * that receives them. Start builds the subscriptions and timers, but connecting is left to Ready,
 * which the readers call on each tick. The readers share one message buffer, which works because
 * each uses it up within its own callback on the same GLib context.
 */
#include "AudiocastFeed.h"

#include "DataRecords.h"
#include "MqLoudnessData.h"
#include "MqNames.h"
#include "PublisherSignals.h"

#include <cstdio>

namespace audiocast {

namespace {

// Indexes into mSubs; they must match the order in which Start adds the subscriptions.
enum { kMeterSub = 0, kLoudnessSub = 1, kStatesSub = 2 };

// Stream streamId's row of a topic, its republished one when repub.
std::string Row(bool repub, const char* topic, int streamId)
{
    char row[kMqTopicRowSize + 32];
    snprintf(row, sizeof(row), repub ? mqnames::kIomxRepubTopicFormat : mqnames::kIomxTopicFormat, topic, streamId);
    return row;
}

bool Contains(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

void ConsoleLine(const std::string& line)
{
    printf("%s\n", line.c_str());
}

} // namespace

BoardLoudness::BoardLoudness()
    : values{kNoLoudness, kNoLoudness, kNoLoudness, kNoLoudness, 0, kNoLoudness, kNoMeterLevel, kNoMeterLevel}
{
}

// Stream 0 has a topic of its own; stream 3, for example, gets the probe prefix followed by "3".
std::string cAudiocastFeed::MeterTopic(int streamId)
{
    return streamId == 0 ? mqnames::kTopicMeterData : mqnames::kTopicProbeMeterDataPrefix + std::to_string(streamId);
}

// Gives eight rows for any stream: the streaming status, which carries no stream number, one
// loudness command row, and two rows for each of the three topics marked repub. For stream 0 both
// rows of such a topic are the same text.
std::vector<std::string> cAudiocastFeed::StateTopics(int streamId)
{
    // Each topic, and for three of them its republished form.
    const struct
    {
        const char* topic;
        bool repub;
    } kRows[] = {{mqnames::kTopicHwmLoudnessCmd, false},
                 {mqnames::kTopicHwmSetLoudnessCluster, true},
                 {mqnames::kTopicHwmSetLoudnessConfiguration, true},
                 {mqnames::kTopicHwmDolbyDetectionStatus, true}};
    std::vector<std::string> rows{mqnames::kTopicHwmStreamingStatus};
    for (const auto& r : kRows) {
        // Stream 0 takes the plain topics (its republished row repeats the
        // plain one).
        rows.push_back(streamId == 0 ? r.topic : Row(false, r.topic, streamId));
        if (r.repub)
            rows.push_back(streamId == 0 ? r.topic : Row(true, r.topic, streamId));
    }
    return rows;
}

void cAudiocastFeed::Start(int streamId, const std::string& sid, const RecordPeriods& periods, Hooks hooks)
{
    // Timers of an earlier run go first; they would otherwise keep ticking beside the new ones and
    // index mSubs while it is rebuilt.
    Stop();
    msSid = sid;
    mHooks = std::move(hooks);
    mSubs.clear();
    // The stream number offsets the meter and loudness ports, so stream 5 reads 2105 and 2305; the
    // states port is shared by the streams, which differ there by topic.
    const unsigned n = static_cast<unsigned>(streamId);
    mSubs.push_back(cSubscription::Tcp(mqnames::kMainBoardAddress, mqnames::kProbeMeterDataPortBase + n,
                                       {MeterTopic(streamId)}));
    mSubs.push_back(cSubscription::Tcp(mqnames::kMainBoardAddress, mqnames::kLoudnessDataPortBase + n,
                                       {mqnames::kTopicLoudnessData}));
    mSubs.push_back(cSubscription::Tcp(mqnames::kMainBoardAddress, mqnames::kHwmStatesPort, StateTopics(streamId)));
    AddTimer(50, &cAudiocastFeed::ReadMeters);
    AddTimer(periods.meterMs, &cAudiocastFeed::PublishMeters);
    AddTimer(50, &cAudiocastFeed::ReadLoudness);
    AddTimer(periods.loudnessMs, &cAudiocastFeed::PublishLoudness);
    AddTimer(50, &cAudiocastFeed::ReadStates);
}

void cAudiocastFeed::AddTimer(int periodMs, Tick tick)
{
    // GLib keeps the raw Timer pointer, so each Timer has its own allocation and stays put when
    // mTimers grows.
    mTimers.push_back(std::make_unique<Timer>(Timer{this, tick, 0}));
    mTimers.back()->id = g_timeout_add(static_cast<guint>(periodMs), OnTimer, mTimers.back().get());
}

// Runs one tick unless the program was interrupted, in which case the timer ends itself. The
// tick's bool result is not used, so a tick cannot stop its timer.
gboolean cAudiocastFeed::OnTimer(gpointer data)
{
    auto* timer = static_cast<Timer*>(data);
    cAudiocastFeed* feed = timer->feed;
    if (publishersignals::InterruptCount() != 0) {
        // Cleared before the hook runs, so that a Stop called from the hook does not remove this
        // source by id; returning G_SOURCE_REMOVE does that. Such a Stop also frees the Timer, so
        // it is not touched after the hook.
        timer->id = 0;
        if (feed->mHooks.interrupted)
            feed->mHooks.interrupted();
        return G_SOURCE_REMOVE;
    }
    (feed->*(timer->tick))();
    return G_SOURCE_CONTINUE;
}

// Can be called repeatedly, as the list is empty after the first call. The subscriptions stay;
// DestroySockets handles those.
void cAudiocastFeed::Stop()
{
    for (const auto& timer : mTimers)
        if (timer->id != 0)
            g_source_remove(timer->id);
    mTimers.clear();
}

void cAudiocastFeed::DestroySockets()
{
    for (cSubscription& sub : mSubs)
        sub.Destroy();
}

// True only when the subscription was already connected. A tick that calls Setup still returns
// false, so reading begins on a later tick at the earliest.
bool cAudiocastFeed::Ready(cSubscription& sub)
{
    if (sub.Connected())
        return true;
    if (mHooks.channelOpen())
        sub.Setup(ConsoleLine);
    return false;
}

bool cAudiocastFeed::ReadMeters()
{
    // Decoded into a local first, so a message that fails to decode leaves the stored values and
    // their time as they were.
    MeterValues values;
    if (Ready(mSubs[kMeterSub]) && mSubs[kMeterSub].TryReceive(&mMessage) &&
        DecodeBoardMeterMessage(mMessage, &values))
        mMeters.Set(values, g_get_monotonic_time());
    return true;
}

bool cAudiocastFeed::ReadLoudness()
{
    BoardLoudness values;
    if (Ready(mSubs[kLoudnessSub]) && mSubs[kLoudnessSub].TryReceive(&mMessage) &&
        MqLoudnessData::ReadValues(mMessage, records::kLoudnessValues, values.values))
        mLoudness.Set(values, g_get_monotonic_time());
    return true;
}

bool cAudiocastFeed::ReadStates()
{
    if (!Ready(mSubs[kStatesSub]) || !mSubs[kStatesSub].TryReceive(&mMessage))
        return true;
    // The status topic must match exactly, while the others are searched for inside the received
    // topic, because numbered and republished rows are formatted around the same name. Cluster and
    // command messages each produce two records with the same text, the second being lusrc.
    const std::string topic = mMessage.Topic();
    const std::string text = mMessage.Frame(1);
    if (topic == mqnames::kTopicHwmStreamingStatus) {
        mHooks.send(records::RelayRecord("stsrc", msSid, "m", text));
    } else if (Contains(topic, mqnames::kTopicHwmSetLoudnessCluster)) {
        mHooks.send(records::RelayRecord("luclid", msSid, "m", text));
        mHooks.send(records::RelayRecord("lusrc", msSid, "m", text));
    } else if (Contains(topic, mqnames::kTopicHwmLoudnessCmd)) {
        mHooks.send(records::RelayRecord("lucmd", msSid, "m", text));
        mHooks.send(records::RelayRecord("lusrc", msSid, "m", text));
    } else if (Contains(topic, mqnames::kTopicHwmSetLoudnessConfiguration)) {
        mHooks.send(records::RelayRecord("lucfg", msSid, "cfg", text));
    } else if (Contains(topic, mqnames::kTopicHwmDolbyDetectionStatus)) {
        mHooks.send(records::RelayRecord("dolbySt", msSid, "cfg", text));
    }
    return true;
}

// Sends on every period, whether or not a new message came; Get is given the current time so that
// it can tell stale values. The result of send is ignored, so a record refused by a closed channel
// is not queued here or retried.
bool cAudiocastFeed::PublishMeters()
{
    const MeterValues& v = mMeters.Get(g_get_monotonic_time());
    mHooks.send(records::MeterRecord(v.peaks, v.averages, kMeterCount, v.phase));
    return true;
}

bool cAudiocastFeed::PublishLoudness()
{
    mHooks.send(records::LoudnessRecord(mLoudness.Get(g_get_monotonic_time()).values));
    return true;
}

} // namespace audiocast
