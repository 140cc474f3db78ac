#include "testsupport/LogCapture.h"

#include "LogRate.h"
#include "Logger.h"

#include <gtest/gtest.h>

namespace testsupport {

namespace {

const std::string kMarkerPrefix = "log-capture-marker-";
// Only a lost marker waits this long; on a loaded two-core machine the sink
// took more than 5 s to take 800 records a test had just logged.
constexpr Millis kMarkerTimeout(60000);

bool IsMarker(const SinkRecord& record)
{
    return record.msgType == static_cast<int>(MsgType_Notify) &&
           record.message.compare(0, kMarkerPrefix.size(), kMarkerPrefix) == 0;
}

} // namespace

cLogCapture::cLogCapture()
{
    cLogRates::DeleteInstance();
    if (!mSink.Start()) {
        mError = "log sink: " + mSink.Error();
        return;
    }
    Logger* logger = Logger::GetInstance();
    logger->DetachMq();
    if (!logger->AttachMqOverIpc())
        mError = "the Logger cannot attach to " + mSink.Endpoint();
}

cLogCapture::~cLogCapture()
{
    Logger::GetInstance()->DetachMq();
    mSink.Stop();
}

std::vector<SinkRecord> cLogCapture::Records()
{
    std::vector<SinkRecord> records;
    if (!Ok()) {
        ADD_FAILURE() << mError;
        return records;
    }
    const std::string marker = kMarkerPrefix + std::to_string(++mMarkers);
    // A notification passes whatever the Logger's threshold and mute state.
    Logger::GetInstance()->Notify(MsgLevel_Info, "marker", "%s", marker.c_str());
    auto isThisMarker = [&marker](const SinkRecord& r) {
        return IsMarker(r) && r.message == marker;
    };
    if (!mSink.WaitFor(isThisMarker, kMarkerTimeout))
        ADD_FAILURE() << "the log capture's marker never arrived";
    // One PUSH socket to one PULL socket: the sink holds records in sending
    // order, so what precedes the marker is what was logged before this call.
    for (SinkRecord& record : mSink.Records()) {
        if (isThisMarker(record))
            break;
        if (!IsMarker(record))
            records.push_back(std::move(record));
    }
    return records;
}

std::vector<std::string> cLogCapture::RawRecords()
{
    std::vector<std::string> raw;
    for (const SinkRecord& record : Records())
        raw.push_back(record.raw);
    return raw;
}

std::vector<std::string> cLogCapture::Messages()
{
    std::vector<std::string> messages;
    for (const SinkRecord& record : Records()) {
        if (record.valid)
            messages.push_back(record.message);
    }
    return messages;
}

size_t cLogCapture::Count(const std::string& text)
{
    size_t n = 0;
    for (const std::string& message : Messages())
        n += message.find(text) != std::string::npos ? 1 : 0;
    return n;
}

} // namespace testsupport
