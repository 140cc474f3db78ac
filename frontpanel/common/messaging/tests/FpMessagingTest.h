#pragma once
// Helpers of the messaging tests: a fixture with its own run root, and a
// resend loop that keeps the Qt event loop running (the subscribers under
// test poll from Qt timers in this thread).

#include "FpFakePublisher.h"
#include "FpPeerRecorder.h"
#include "QtWait.h"
#include "ZmqQtPublisher.h"
#include "testsupport/Wait.h"

#include <gtest/gtest.h>
#include "testsupport/RunRootTest.h"

#include <chrono>
#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace fptest {

using Ms = std::chrono::milliseconds;

// Against ZeroMQ's slow joiners: calls `send`, runs the event loop up to
// `every` waiting for `done`, and repeats until `done` holds (true) or the
// timeout has passed (false).
inline bool ResendWithEvents(const std::function<void()>& send, const std::function<bool()>& done,
                             Ms timeout = Ms(5000), Ms every = Ms(100))
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    do {
        send();
        if (WaitWithEvents(done, every))
            return true;
    } while (std::chrono::steady_clock::now() < deadline);
    return done();
}

// Runs the event loop for a while, for tests that show nothing more arrives.
inline void RunEventsFor(Ms duration)
{
    WaitWithEvents([] { return false; }, duration);
}

class cFpMessagingTest : public testsupport::cRunRootTest
{
};

// Drives a subscriber under test through a fake publisher. The test connects
// the subscriber's signals to lambdas that append texts to `events`; a
// marker message with a known event tells when everything published before
// it has been handled (the subscriber takes messages in order).
class cMarkedExchange
{
public:
    // poll: the subscriber's poll period.
    cMarkedExchange(cFpFakePublisher& pub, std::vector<std::string> markerFrames,
                    std::string markerEvent, Ms poll)
        : mPub(pub), mMarkerFrames(std::move(markerFrames)), mMarkerEvent(std::move(markerEvent)),
          mPoll(poll)
    {
    }

    // Resends the marker until its event shows (the subscription is
    // through), waits until the resends' echoes stop coming, and forgets the
    // events. Resends are two poll periods apart, so they do not pile up.
    bool Settle(Ms timeout = Ms(10000))
    {
        const Ms every = std::max(Ms(100), 2 * mPoll);
        const bool ok = ResendWithEvents([&] { mPub.Publish(mMarkerFrames); },
                                         [&] { return Seen(); }, timeout, every);
        for (size_t count = 0; count != events.size();) {
            count = events.size();
            WaitWithEvents([] { return false; }, 3 * mPoll);
        }
        events.clear();
        return ok;
    }

    // Publishes the frames, then the marker; the events before the marker's.
    std::vector<std::string> Exchange(const std::vector<std::string>& frames,
                                      Ms timeout = Ms(10000))
    {
        events.clear();
        mPub.Publish(frames);
        mPub.Publish(mMarkerFrames);
        if (!WaitWithEvents([&] { return Seen(); }, timeout))
            return {"<marker not seen>"};
        std::vector<std::string> before = events;
        before.pop_back();
        return before;
    }

    std::vector<std::string> events;

private:
    bool Seen() const { return !events.empty() && events.back() == mMarkerEvent; }

    cFpFakePublisher& mPub;
    std::vector<std::string> mMarkerFrames;
    std::string mMarkerEvent;
    Ms mPoll;
};

// A publisher under test bound to a local endpoint, and a recorder of what
// it sends; messages are taken one after the other with Next().
class cPublisherHarness
{
public:
    // Binds, connects the recorder and waits until a message gets through,
    // so nothing sent afterwards is lost to a slow joiner.
    bool Start(const char* name)
    {
        publisher.InitSocket(name);
        if (!publisher.IsBound() || !recorder.StartIpc({name}))
            return false;
        const bool through =
            testsupport::ResendUntil([&] { publisher.sltZmqPublish("FpHarnessSync", "{}"); },
                                     [&] { return recorder.Size() > 0; }, Ms(5000), Ms(20));
        if (!through)
            return false;
        // Resends made once the connection was up are still on their way; a
        // fence sent after them on the same socket arrives after all of them.
        publisher.sltZmqPublish("FpHarnessFence", "{}");
        const auto fence = recorder.WaitFor("FpHarnessFence", Ms(5000));
        mNext = recorder.Size();
        return fence.has_value();
    }

    // The next message sent after the ones already taken.
    std::optional<FpRecordedMessage> Next(Ms timeout = Ms(5000))
    {
        auto message =
            recorder.WaitFor([](const FpRecordedMessage&) { return true; }, timeout, mNext);
        if (message)
            ++mNext;
        return message;
    }

    // The next message's frames, after checking its body against the
    // document table (a failed check is a test failure).
    std::vector<std::string> NextFrames()
    {
        const std::optional<FpRecordedMessage> m = Next();
        if (!m)
            return {"<nothing>"};
        EXPECT_TRUE(m->formOk) << m->topic << ": " << m->formWhy;
        return m->frames;
    }

    cZmqQtPublisher publisher;
    cFpPeerRecorder recorder;

private:
    size_t mNext = 0;
};

} // namespace fptest
