/*
 * Receives log records on the logger's IPC endpoint, parses, stamps and stores each one, then
 * shows it to the observer. WaitForText searches the stored messages for a piece of text.
 */
#include "testsupport/FakeLogSink.h"

#include "MqEndpoint.h"
#include "MqNames.h"

namespace testsupport {

bool cFakeLogSink::Start(Observer observer)
{
    mEndpoint = MqIpcEndpoint(mqnames::kLoggerSink);
    return mReceiver.Start({mEndpoint}, [this, observer](const std::vector<std::string>& frames) {
        SinkRecord record = ParseSinkRecord(frames[0]);
        record.received = std::chrono::steady_clock::now();
        // A record is exactly one frame.
        if (frames.size() != 1)
            record.valid = false;
        // A record with extra frames is stored too, marked invalid, so tests can see it.
        mRecords.Add(record);
        if (observer)
            observer(record);
    });
}

std::optional<SinkRecord> cFakeLogSink::WaitForText(const std::string& text, Millis timeout) const
{
    return WaitFor(
        [&text](const SinkRecord& r) { return r.message.find(text) != std::string::npos; },
        timeout);
}

} // namespace testsupport
