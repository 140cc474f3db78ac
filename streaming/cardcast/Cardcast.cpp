#include "Cardcast.h"

#include "Console.h"
#include "PublishStream.h"
#include "RunRoot.h"
#include "Singleton.h"

#include <algorithm>

namespace cardcast {

cCardcast* cCardcast::GetInstance()
{
    return cSingleton<cCardcast>::Get();
}

void cCardcast::DeleteInstance()
{
    cSingleton<cCardcast>::Delete();
}

cCardcast::cCardcast()
    : mpLog(std::make_unique<cFileLog>(LogFolder(), "Cardcast.log")),
      mStatus([](const std::string& line) { CONSOLE("%s", line.c_str()); })
{
    mVideo.SetLog(mpLog.get());
}

cCardcast::~cCardcast() = default;

std::string cCardcast::LogFolder()
{
    return UnitPath("/run/shm/logger");
}

std::string cCardcast::SignalLogPath()
{
    return UnitPath("/run/shm/logger/CardcastSignal.log");
}

void cCardcast::SendConnStatus()
{
    mStatus.SendCardConnStatus(options.zmqId, config.Host(), config.Port(), dataChannelOpen.load());
}

bool cCardcast::SendRecord(const std::string& record)
{
    return dataStream != nullptr && dataStream->SendOnDataChannel(record);
}

void cCardcast::SendErrorRecord(const std::string& sid, const std::string& message, const std::string& detail)
{
    SendRecord(records::ErrorRecord(sid, message, detail));
}

void cCardcast::AddStream(cPublishStream* stream)
{
    mStreams.push_back(stream);
}

void cCardcast::RemoveStream(cPublishStream* stream)
{
    mStreams.erase(std::remove(mStreams.begin(), mStreams.end(), stream), mStreams.end());
}

void cCardcast::InterruptStreams()
{
    // Nothing captured is streamed any more: the capture stops first, so
    // that neither it nor the streams' encoders, which it kept busy, take
    // the CPU the streams need to end.
    mCapture.Stop();
    // Interrupt only queues each stream's finish: the list stays as it is.
    for (cPublishStream* stream : mStreams)
        stream->Interrupt();
}

void cCardcast::DestroyMqSockets()
{
    mStatus.Destroy();
    mFeed.DestroySockets();
}

} // namespace cardcast
