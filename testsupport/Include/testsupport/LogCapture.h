#pragma once
// The records this process's own Logger sends, for tests of a class's log
// lines: a cFakeLogSink in the current run root with the Logger singleton
// attached to it (attached afresh on construction, detached on destruction).
//
// Records() is exact without waiting for silence: it sends a marker through
// the Logger and returns everything that arrived before it, so a test can
// count lines. Markers never appear in the results.
//
// Create it inside a run root (cRunRootTest) and on the test's thread. It
// starts the log's rate afresh (LogRate.h): its records are not held back
// for records of the same kind sent before it.

#include "testsupport/FakeLogSink.h"
#include "testsupport/SinkRecord.h"

#include <string>
#include <vector>

namespace testsupport {

class cLogCapture
{
public:
    cLogCapture();
    ~cLogCapture();
    cLogCapture(const cLogCapture&) = delete;
    cLogCapture& operator=(const cLogCapture&) = delete;

    // False when the sink could not bind or the Logger not attach; every
    // query then reports a test failure and returns nothing.
    bool Ok() const { return mError.empty(); }
    const std::string& Error() const { return mError; }

    // Every record since construction, in order, up to this call. A marker
    // that does not come back within 5 s is a test failure; the records
    // that did arrive are returned.
    std::vector<SinkRecord> Records();
    // The records' raw frames, the same way.
    std::vector<std::string> RawRecords();
    // Their "Message" texts (records without one are left out).
    std::vector<std::string> Messages();
    // How many messages contain `text`.
    size_t Count(const std::string& text);

private:
    cFakeLogSink mSink;
    std::string mError;
    int mMarkers = 0;
};

} // namespace testsupport
