#pragma once
// Cardcast's program-wide state, shared by the main thread and the stream
// threads.
//
// Threads: every stream thread runs its own main loop on the process's
// default GLib context, and GLib lets one thread own a context at a time, so
// all handlers and timers (WebSocket, webrtcbin callbacks re-posted there,
// data channel, ZeroMQ readers, monitors) run one at a time whoever runs
// them. Members marked "context" are touched only there. The main thread
// uses only what is atomic or locked (the flags it waits on, the status
// publisher, the file log).

#include "CaptureFanout.h"
#include "CardcastOptions.h"
#include "ConnectionMonitor.h"
#include "DataFeed.h"
#include "FileLog.h"
#include "LogRate.h"
#include "LaunchTexts.h"
#include "PublisherConfig.h"
#include "StatusPublisher.h"
#include "VideoState.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

template <class T>
class cSingleton;

namespace cardcast {

class cPublishStream;

class cCardcast
{
public:
    static cCardcast* GetInstance();
    static void DeleteInstance();

    // Set by the main thread before any stream thread starts.
    CardcastOptions options;
    cPublisherConfig config;
    Platform platform = Platform::Card;
    int meterPeriodMs = 100;
    int loudnessPeriodMs = 100;

    cFileLog& Log() { return *mpLog; }
    cStatusPublisher& Status() { return mStatus; }
    cCaptureFanout& Capture() { return mCapture; }
    cDataFeed& Feed() { return mFeed; }
    cVideoState& Video() { return mVideo; }

    // The meter data reported valid sources once (never cleared).
    std::atomic<bool> validSignal{false};
    std::atomic<bool> dataChannelOpen{false};
    // The data channel opened once (never cleared): the card's signal is
    // learnt only through it.
    std::atomic<bool> dataChannelOpened{false};

    // context
    cPublishStream* dataStream = nullptr; // sends the error records of every stream
    MonitorShared monitorShared;

    // Sends StreamConnStatus with the configured host and port (443 and an
    // empty host while none is loaded). Any thread.
    void SendConnStatus();
    // An error record on the data channel when it is open (context).
    void SendErrorRecord(const std::string& sid, const std::string& message, const std::string& detail);
    // A record on the data channel when it is open (context).
    bool SendRecord(const std::string& record);

    // Live streams (context): the interrupt stops the capture, then ends
    // each of them.
    void AddStream(cPublishStream* stream);
    void RemoveStream(cPublishStream* stream);
    void InterruptStreams();
    // The status publisher and every subscription (context).
    void DestroyMqSockets();

    // A stream ended by a fault: the program's exit status becomes 1.
    void RecordFault() { mbFault.store(true); }
    bool Faulted() const { return mbFault.load(); }

    // The console and file-log forms of the fixed paths, under the run root.
    static std::string LogFolder();
    static std::string SignalLogPath();

private:
    friend class cSingleton<cCardcast>;
    cCardcast();
    ~cCardcast();
    cCardcast(const cCardcast&) = delete;
    cCardcast& operator=(const cCardcast&) = delete;

    std::unique_ptr<cFileLog> mpLog;
    cStatusPublisher mStatus;
    cCaptureFanout mCapture;
    cDataFeed mFeed;
    cVideoState mVideo;
    std::atomic<bool> mbFault{false};
    std::vector<cPublishStream*> mStreams;
};

// The file log's line, with this source file and line.
#define CARD_LOG(level, format, ...) \
    FILE_LOG(::cardcast::cCardcast::GetInstance()->Log(), ::cFileLog::level, format, ##__VA_ARGS__)

// A file-log line about outside input, at the rate its call site may have
// (LOG_LIMITED_THROUGH, LogRate.h): a flood cannot rotate the log's history
// away. Through the level's own writer below.
#define CARD_LOG_LIMITED(level, format, ...) \
    LOG_LIMITED_THROUGH(CARD_LOG_##level, LOG_HELD_BACK_TEXT, format, ##__VA_ARGS__)
#define CARD_LOG_LIMITED_KIND(kind, level, format, ...) \
    LOG_LIMITED_KIND_THROUGH(kind, CARD_LOG_##level, LOG_HELD_BACK_TEXT, format, ##__VA_ARGS__)
#define CARD_LOG_Debug(format, ...) CARD_LOG(Debug, format, ##__VA_ARGS__)
#define CARD_LOG_Info(format, ...) CARD_LOG(Info, format, ##__VA_ARGS__)
#define CARD_LOG_Warning(format, ...) CARD_LOG(Warning, format, ##__VA_ARGS__)
#define CARD_LOG_Error(format, ...) CARD_LOG(Error, format, ##__VA_ARGS__)

} // namespace cardcast
