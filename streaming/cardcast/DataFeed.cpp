/*
 * Feeds the data stream from GLib timers: Start builds the subscriptions, then adds one timer per
 * reader and publisher, and OnTimer runs the member function each timer names. Meter and loudness
 * readers store decoded values with their arrival time, and the publishers sample those at their
 * own pace, so input and output rates are independent. State messages skip that store and are
 * relayed in the tick that receives them. The readers share one message buffer, which works
 * because ticks run one after another on the same context. A state message can also end the run by
 * raising the interrupt that every timer checks before its tick.
 */
#include "DataFeed.h"

#include "Cardcast.h"
#include "Console.h"
#include "MqLoudnessData.h"
#include "MqNames.h"
#include "PublisherSignals.h"

#include <cstdio>

namespace cardcast {

namespace {

std::string Iomx(const char* topic, int id)
{
    // The 32 extra bytes leave room for the id and the format's own text; snprintf cuts anything
    // longer.
    char row[kMqTopicRowSize + 32];
    snprintf(row, sizeof(row), mqnames::kIomxTopicFormat, topic, id);
    return row;
}

std::string IomxRepub(const char* topic, int id)
{
    char row[kMqTopicRowSize + 32];
    snprintf(row, sizeof(row), mqnames::kIomxRepubTopicFormat, topic, id);
    return row;
}

// Meter set 0 and cluster 3 give the prefix, then "m0c3", then the suffix.
std::string ClusterName(const char* prefix, int meterSet, int cluster)
{
    return prefix + std::string("m") + std::to_string(meterSet) + "c" + std::to_string(cluster) + mqnames::kIpcSuffix;
}

bool Contains(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

// The line goes through "%s", so a percent sign in it is printed and not read as a format.
void ConsoleLine(const std::string& line)
{
    CONSOLE("%s", line.c_str());
}

} // namespace

ClusterLoudness::ClusterLoudness() : values{kNoLoudness, kNoLoudness, kNoLoudness, kNoLoudness, 0, kNoLoudness,
                                            kNoMeterLevel, kNoMeterLevel}
{
}

// The timers hold raw pointers to the readers and, through them, to this object, so they must go
// before it does.
cDataFeed::~cDataFeed()
{
    Stop();
}

void cDataFeed::Start(const std::string& sid, int zmqId, int meterPeriodMs, int loudnessPeriodMs)
{
    // Ends the old timers before the lists they index are cleared, so Start may be called on a
    // running feed.
    Stop();
    msSid = sid;
    // Readers find their subscription by position, so entries left from an earlier run would be
    // read in place of the new ones.
    mStates.clear();
    mMeters.clear();
    mLoudness.clear();
    mLoudStates.clear();
    mClusterValues.assign(kClusters, cFresh<ClusterLoudness>(ClusterLoudness()));
    mStates.push_back(cSubscription::Tcp(
        mqnames::kMainBoardAddress, mqnames::kHwmStatesPort,
        {mqnames::kTopicHwmStreamingStatus, Iomx(mqnames::kTopicHwmSetLoudnessCluster, zmqId),
         IomxRepub(mqnames::kTopicHwmSetLoudnessCluster, zmqId),
         mqnames::kTopicHwmProbeSDIStatusPrefix + std::to_string(zmqId),
         Iomx(mqnames::kTopicHwmDolbyDetectionStatus, zmqId),
         IomxRepub(mqnames::kTopicHwmDolbyDetectionStatus, zmqId)}));
    mMeters.push_back(
        cSubscription::Ipc(mqnames::MeterSetIpcName(mqnames::kHwmProbeMeterDataPubPrefix, zmqId),
                           {mqnames::kTopicProbeMeterDataPrefix + std::to_string(zmqId)}));
    // Clusters count from 1 and the lists from 0: cluster c is pushed at index c - 1, where the
    // ticks look for it.
    for (int c = 1; c <= kClusters; ++c) {
        mLoudness.push_back(cSubscription::Ipc(ClusterName(mqnames::kProbeLc1LoudnessDataPubPrefix, zmqId, c),
                                               {mqnames::kTopicLoudnessData}));
        mLoudStates.push_back(cSubscription::Ipc(
            ClusterName(mqnames::kProbeLc1LoudnessStatePubPrefix, zmqId, c),
            {Iomx(mqnames::kTopicHwmLoudnessCmd, zmqId), IomxRepub(mqnames::kTopicHwmLoudnessCmd, zmqId),
             Iomx(mqnames::kTopicHwmSetLoudnessConfiguration, zmqId),
             IomxRepub(mqnames::kTopicHwmSetLoudnessConfiguration, zmqId)}));
    }

    AddTimer(50, &cDataFeed::ReadStates, 0, "ZMQReaderTimerLoop");
    AddTimer(10, &cDataFeed::ReadMeters, 0, "MeterDataReaderTimerLoop");
    CARD_LOG(Info, "Meter data timer %u", static_cast<unsigned>(meterPeriodMs));
    AddTimer(meterPeriodMs, &cDataFeed::PublishMeters, 0, "MeterDataPublisherTimerLoop");
    for (int c = 1; c <= kClusters; ++c)
        AddTimer(50, &cDataFeed::ReadLoudness, c, "CommonLuDataReaderTimerLoop");
    CARD_LOG(Info, "LU data timer %u", static_cast<unsigned>(loudnessPeriodMs));
    for (int c = 1; c <= kClusters; ++c)
        AddTimer(loudnessPeriodMs, &cDataFeed::PublishLoudness, c, "CommonLuDataPublisherTimerLoop");
    for (int c = 1; c <= kClusters; ++c)
        AddTimer(50, &cDataFeed::ReadLoudnessStates, c, "CommonLuStateReaderTimerLoop");
}

void cDataFeed::AddTimer(int periodMs, bool (cDataFeed::*tick)(int), int cluster, const char* name)
{
    // GLib keeps the raw Reader pointer, so each Reader has its own allocation that stays put when
    // the vector grows. Both lists grow together: OnTimer relies on a reader and its timer id
    // having the same index.
    mReaders.push_back(std::make_unique<Reader>(Reader{this, cluster, tick, name}));
    mTimers.push_back(g_timeout_add(static_cast<guint>(periodMs), OnTimer, mReaders.back().get()));
}

gboolean cDataFeed::OnTimer(gpointer data)
{
    auto* reader = static_cast<Reader*>(data);
    cDataFeed* feed = reader->feed;
    // The interrupt is checked first, so no tick does work after it. The ticks here all return
    // true, even when nothing arrived or decoding failed, so in practice only the interrupt ends a
    // timer.
    if (feed->Interrupted(reader->name) || !(feed->*(reader->tick))(reader->cluster)) {
        // The source ends: forget its id so Stop does not remove it again.
        for (size_t k = 0; k < feed->mReaders.size(); ++k)
            if (feed->mReaders[k].get() == reader)
                feed->mTimers[k] = 0;
        // Only the id is zeroed and the entry stays, which keeps the two lists aligned; Running
        // therefore remains true until Stop.
        return G_SOURCE_REMOVE;
    }
    return G_SOURCE_CONTINUE;
}

void cDataFeed::Stop()
{
    // Sources go before the readers they point to. The subscriptions are left alone;
    // DestroySockets handles those.
    for (guint id : mTimers)
        if (id != 0)
            g_source_remove(id);
    mTimers.clear();
    mReaders.clear();
}

void cDataFeed::DestroySockets()
{
    // The entries stay in their lists, so the ticks' indexes remain valid.
    for (auto* list : {&mStates, &mMeters, &mLoudness, &mLoudStates})
        for (cSubscription& sub : *list)
            sub.Destroy();
}

bool cDataFeed::Interrupted(const char* name)
{
    if (publishersignals::InterruptCount() == 0)
        return false;
    CONSOLE("[[]] :::: %s exiting", name);
    return true;
}

// Creates a missing subscription only while the data channel is open, and returns false even then,
// so the first receive waits for the next tick. One already connected is read whether or not the
// channel is open.
bool cDataFeed::Ready(cSubscription& sub)
{
    if (sub.Connected())
        return true;
    if (cCardcast::GetInstance()->dataChannelOpen.load())
        sub.Setup(ConsoleLine);
    return false;
}

bool cDataFeed::ReadStates(int)
{
    // The empty test must come first, as it guards the index. With one message per 50 ms tick, at
    // most 20 state messages are handled per second.
    if (mStates.empty() || !Ready(mStates[0]) || !mStates[0].TryReceive(&mMessage))
        return true;
    cCardcast* program = cCardcast::GetInstance();
    const std::string topic = mMessage.Topic();
    const std::string text = mMessage.Frame(1);
    bool endRun = false;
    cVideoState& video = program->Video();
    if (topic == mqnames::kTopicHwmStreamingStatus) {
        if (video.HandleStreamingStatus(text, program->validSignal.load(), &endRun))
            program->SendRecord(records::SignalStatusRecord(msSid, video.Status()));
        if (endRun)
            CARD_LOG(Info, "Video status toggled from %d to %d after initial setup. Exiting application.",
                     video.VideoEnabled(), video.ToggledTo());
    } else if (Contains(topic, mqnames::kTopicHwmSetLoudnessCluster)) {
        // One message yields two records with the same text, under different names.
        program->SendRecord(records::RelayRecord("luclid", msSid, "m", text));
        program->SendRecord(records::RelayRecord("lusrc", msSid, "m", text));
    } else if (Contains(topic, mqnames::kTopicHwmProbeSDIStatusPrefix)) {
        // Unlike the streaming status, this one sends no record; only its request to end the run
        // is used.
        video.HandleProbeSdiStatus(text, program->validSignal.load(), &endRun);
        if (endRun)
            CARD_LOG(Error, "Video status toggled from %d to %d for stream %s. Exiting application.",
                     video.VideoEnabled(), video.ToggledTo(), msSid.c_str());
    } else if (Contains(topic, mqnames::kTopicHwmDolbyDetectionStatus)) {
        program->SendRecord(records::RelayRecord("dolbySt", msSid, "m", text));
    }
    if (endRun)
        publishersignals::Interrupt();
    return true;
}

bool cDataFeed::ReadMeters(int)
{
    if (mMeters.empty() || !Ready(mMeters[0]) || !mMeters[0].TryReceive(&mMessage))
        return true;
    MeterValues values;
    // A message that fails to decode leaves the previous values in place, and they go on ageing.
    if (!DecodeCardMeterMessage(mMessage, &values))
        return true;
    mMeterValues.Set(values, g_get_monotonic_time());
    // Set here and not cleared again by this class; ReadStates passes it to both video status
    // handlers.
    if (values.validSources != 0)
        cCardcast::GetInstance()->validSignal.store(true);
    return true;
}

bool cDataFeed::ReadLoudness(int cluster)
{
    cSubscription& sub = mLoudness[cluster - 1];
    if (!Ready(sub) || !sub.TryReceive(&mMessage))
        return true;
    // kValidSource and kCommand are positions counted from 1, so kCommand is also the number of
    // values to read and the last one sits at kCommand - 1.
    int16_t frames[MqLoudnessData::kCommand];
    if (!MqLoudnessData::ReadValues(mMessage, MqLoudnessData::kCommand, frames))
        return true;
    ClusterLoudness values;
    for (size_t i = 0; i < records::kLoudnessValues; ++i)
        values.values[i] = frames[i];
    values.validSource = frames[MqLoudnessData::kValidSource - 1];
    values.command = frames[MqLoudnessData::kCommand - 1];
    mClusterValues[cluster - 1].Set(values, g_get_monotonic_time());
    return true;
}

bool cDataFeed::ReadLoudnessStates(int cluster)
{
    cSubscription& sub = mLoudStates[cluster - 1];
    if (!Ready(sub) || !sub.TryReceive(&mMessage))
        return true;
    cCardcast* program = cCardcast::GetInstance();
    const std::string topic = mMessage.Topic();
    const std::string text = mMessage.Frame(1);
    if (Contains(topic, mqnames::kTopicHwmLoudnessCmd)) {
        program->SendRecord(records::RelayRecord("lucmd", msSid, "m", text));
        program->SendRecord(records::RelayRecord("lusrc", msSid, "m", text));
    } else if (Contains(topic, mqnames::kTopicHwmSetLoudnessConfiguration)) {
        program->SendRecord(records::RelayRecord("lucfg", msSid, "cfg", text));
    }
    return true;
}

bool cDataFeed::PublishMeters(int)
{
    // Sent every period even without fresh input, so a silent source shows as missing values and
    // not as a gap in the records.
    const MeterValues& v = mMeterValues.Get(g_get_monotonic_time());
    // The card's record carries display meters 1..8.
    cCardcast::GetInstance()->SendRecord(records::MeterRecord(v.peaks, v.averages, 8, v.phase));
    return true;
}

bool cDataFeed::PublishLoudness(int cluster)
{
    const cFresh<ClusterLoudness>& fresh = mClusterValues[cluster - 1];
    // Tests the last stored values whatever their age. A cluster whose source was valid and then
    // fell silent for 1.5 seconds still passes, and Get below then supplies the not-connected
    // values, so the loss is reported.
    if (fresh.Last().validSource == 0)
        return true;
    const ClusterLoudness& v = fresh.Get(g_get_monotonic_time());
    cCardcast::GetInstance()->SendRecord(
        records::ClusterLoudnessRecord(cluster, v.values, v.validSource, v.command));
    return true;
}

} // namespace cardcast
