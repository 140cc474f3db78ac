#pragma once
// Stands in for the heartbeat monitor (the unit's supervisor): a PULL socket
// on "hbMonPullMq.ipc" recording beats, republish requests and forwarded
// commands, and a PUB socket on "hbMonPubMq.ipc" sending "HbAppCmd" and
// "HbSysStatusEvent". Optionally the same on TCP ports 10000 (pull) and 10001
// (pub) of an address, as the option card reaches the monitor.

#include "testsupport/HbMessage.h"
#include "testsupport/PullReceiver.h"
#include "testsupport/RecordLog.h"

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

typedef struct _zsock_t zsock_t;

namespace testsupport {

class cFakeHbMon
{
public:
    using Match = std::function<bool(const HbMessage&)>;
    // Called on the receiving thread for every message, after it is stored.
    using Observer = std::function<void(const HbMessage&)>;

    struct Options
    {
        std::string tcpAddress; // empty: IPC only
        Observer observer;
        // False: only the PULL sockets, for a test that binds a publisher
        // of its own where the monitor's would be (Publish then fails).
        bool publisher = true;
    };

    cFakeHbMon() = default;
    ~cFakeHbMon() { Stop(); }
    cFakeHbMon(const cFakeHbMon&) = delete;
    cFakeHbMon& operator=(const cFakeHbMon&) = delete;

    // Binds every endpoint; false with Error() when one failed.
    bool Start(const Options& options);
    bool Start() { return Start(Options()); }
    void Stop();
    const std::string& Error() const { return mError; }

    std::vector<HbMessage> Messages() const { return mMessages.Snapshot(); }
    size_t Count(const Match& match) const { return mMessages.Count(match); }
    std::optional<HbMessage> WaitFor(const Match& match, Millis timeout) const
    {
        return mMessages.WaitFor(match, timeout);
    }
    // The first well-formed beat with this HbKey.
    std::optional<HbMessage> WaitForBeat(const std::string& hbKey, Millis timeout) const;
    size_t CountBeats(const std::string& hbKey) const;
    // The longest time without a beat of hbKey from `from` to `to`: between
    // two beats received in that time, from `from` to the first and from
    // the last to `to` (all of it when none came).
    Millis LongestBeatGap(const std::string& hbKey, std::chrono::steady_clock::time_point from,
                          std::chrono::steady_clock::time_point to) const;

    // Publishing may be called from any thread. False when not started or the
    // send failed; a message nobody subscribed to yet is lost (PUB).
    bool Publish(const std::string& topic, const std::string& body);
    bool PublishAppCmd(int command); // "HbAppCmd" {"Command":n}
    // "HbSysStatusEvent" {"SystemStatus":s[,"DolbyDecoder":{"State":d}]}
    bool PublishSysStatus(const std::string& systemStatus, const char* dolbyState = nullptr);

private:
    cRecordLog<HbMessage> mMessages;
    cPullReceiver mReceiver;
    std::mutex mPubMutex;
    zsock_t* mpPub = nullptr;
    bool mbStarted = false;
    std::vector<std::string> mPubEndpoints;
    std::string mError;
};

} // namespace testsupport
