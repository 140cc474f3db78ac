#pragma once
// Stands in for the log sink: a PULL socket bound on the message folder's
// "loggerSinkMq.ipc" (under the run root), recording every record the
// programs' Logger sends.

#include "testsupport/PullReceiver.h"
#include "testsupport/RecordLog.h"
#include "testsupport/SinkRecord.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

class cFakeLogSink
{
public:
    using Match = std::function<bool(const SinkRecord&)>;
    // Called on the receiving thread for every record, after it is stored.
    using Observer = std::function<void(const SinkRecord&)>;

    cFakeLogSink() = default;
    ~cFakeLogSink() { Stop(); }

    // Binds the sink endpoint; false with Error() when that failed.
    bool Start(Observer observer = nullptr);
    void Stop() { mReceiver.Stop(); }
    const std::string& Error() const { return mReceiver.Error(); }
    const std::string& Endpoint() const { return mEndpoint; }

    std::vector<SinkRecord> Records() const { return mRecords.Snapshot(); }
    size_t Count() const { return mRecords.Size(); }
    size_t Count(const Match& match) const { return mRecords.Count(match); }
    std::optional<SinkRecord> WaitFor(const Match& match, Millis timeout) const
    {
        return mRecords.WaitFor(match, timeout);
    }
    // The first record whose Message contains `text`.
    std::optional<SinkRecord> WaitForText(const std::string& text, Millis timeout) const;

private:
    cRecordLog<SinkRecord> mRecords;
    cPullReceiver mReceiver;
    std::string mEndpoint;
};

} // namespace testsupport
