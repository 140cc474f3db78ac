#pragma once
// The list pages' tests: a run root of their own, the application server's
// request socket and the peers' publisher bound as the shell binds them,
// and a recorder on both, through before anything counts.

#include "FpMessagingTest.h"
#include "JsonPublishFpAppSettings.h"
#include "JsonParseHwmMessages.h"
#include "JsonPublishSourceSelect.h"
#include "MenuTestSupport.h"
#include "MqNames.h"
#include "Singleton.h"
#include "ZmqQtPublisher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace pagestest {

using Doc = std::vector<std::string>;

// The rotary knob as the hardware manager reports it: <count> detents
// (negative: back) and the push switch's change.
inline RotaryEncEvent_t Knob(int count, int switchChange = 0)
{
    RotaryEncEvent_t e{};
    e.CountChange = static_cast<int16_t>(count);
    e.SwitchChange = static_cast<int16_t>(switchChange);
    return e;
}

class cPagesTest : public fptest::cFpMessagingTest
{
protected:
    void SetUp() override
    {
        cFpMessagingTest::SetUp();
        cJsonPublishWeb::InitSocket();
        ASSERT_TRUE(cJsonPublishWeb::IsBound());
        mPeerPub = std::make_unique<cZmqQtPublisher>();
        mPeerPub->InitSocket(mqnames::kTouchdeckPub);
        mMarker.pPub = mPeerPub.get();
        ASSERT_TRUE(mRecorder.StartIpc({mqnames::kFpRequest, mqnames::kTouchdeckPub}));
        ASSERT_GT(menutest::ThroughEach(
                      mRecorder, {{[&] { mMarkerSource.PublishSourceSelect("x", 0, "y", 0, 0, 0); },
                                   menutest::WebSocketFence::Put}}), 0u)
            << "request socket";
        mNext = menutest::ThroughEach(
            mRecorder, {{[&] { mMarker.PublishSetSourceName("marker"); }, menutest::FenceOn(*mPeerPub)}});
        ASSERT_GT(mNext, 0u) << "peer socket";
    }
    // Every socket closes before the registry ends the messaging context.
    void TearDown() override
    {
        DropPages();
        mPeerPub.reset();
        mRecorder.Stop();
        SingletonRegistry::ResetAll();
    }
    virtual void DropPages() {}

    Doc Next() { return menutest::NextChecked(mRecorder, &mNext); }
    // The next two messages in topic order: they left on two sockets, whose
    // messages may reach the recorder in either order.
    std::vector<Doc> NextTwo()
    {
        std::vector<Doc> two{Next(), Next()};
        std::sort(two.begin(), two.end());
        return two;
    }
    // Nothing more arrives (after a pause for stragglers).
    void ExpectNothingMore()
    {
        fptest::RunEventsFor(fptest::Ms(200));
        EXPECT_EQ(mRecorder.Size(), mNext) << "unexpected: " << mRecorder.Messages().back().topic;
        mNext = mRecorder.Size();
    }

    std::unique_ptr<cZmqQtPublisher> mPeerPub;
    cJsonPublishFpAppSettings mMarker;
    cJsonPublishSourceSelect mMarkerSource;
    fptest::cFpPeerRecorder mRecorder;
    size_t mNext = 0;
};

inline Doc SourceName(const std::string& text)
{
    return {"ParamSourceName", "{\"SourceAppName\":\"" + text + "\"}"};
}

} // namespace pagestest
