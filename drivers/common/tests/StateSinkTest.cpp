// The drivers' state sink: a document goes to the installed sink only; with
// none installed it is dropped; a sink that is destroyed is no longer used.

#include "RecordingStateSink.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(StateSink, WithoutAnInstalledSinkADocumentIsDropped)
{
    cStateSink::Install(nullptr);
    EXPECT_FALSE(cStateSink::Current().Publish("HwmHeadPhoneStatus", "{}"));
}

TEST(StateSink, DocumentsGoToTheSinkInstalledLast)
{
    cRecordingStateSink first;
    cRecordingStateSink second; // installs itself over the first
    EXPECT_TRUE(cStateSink::Current().Publish("HwmSfpFlowStatus", "{\"A\":1}"));
    EXPECT_TRUE(first.Take().empty());
    const std::vector<cRecordingStateSink::Message_t> got = second.Take();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].first, "HwmSfpFlowStatus");
    EXPECT_EQ(got[0].second, "{\"A\":1}");

    EXPECT_EQ(cStateSink::Install(&first), &second); // the replaced sink comes back
    EXPECT_TRUE(cStateSink::Current().Publish("HwmSfpWriteReqStatus", "{}"));
    EXPECT_EQ(first.Take().size(), 1u);
    cStateSink::Uninstall(&second); // not installed: changes nothing
    EXPECT_EQ(&cStateSink::Current(), &first);
    cStateSink::Install(nullptr);
}

TEST(StateSink, ADestroyedSinkIsNoLongerUsed)
{
    auto sink = std::make_unique<cRecordingStateSink>();
    ASSERT_EQ(&cStateSink::Current(), sink.get());
    sink.reset();
    // Under the address sanitizer a sink left installed would be used after
    // it was freed.
    EXPECT_FALSE(cStateSink::Current().Publish("HwmHeadPhoneStatus", "{}"));
    EXPECT_EQ(cStateSink::Install(nullptr), nullptr);
}

} // namespace
