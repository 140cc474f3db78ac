// The SFP flow requests built from a preset's "EmsetConfig" section.

#include "EmsetConfParser.h"
#include "boardservice/SfpFlowRequests.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <cstring>

namespace {

// Checks how one SFP's preset section becomes the video, audio and PTP flow requests. The JSON
// below describes slot 0, cage 1; before each test the fixture parses it afresh, looks that SFP up
// and builds the requests from it, and the tests then only compare fields. The text mixes ordinary
// values with out-of-range ones (port 70000, VLAN 9000), a disabled flow and a missing one, so
// changing a value here changes what several expectations mean.
const char* const kConfig = R"([{"Slot": 0, "Cage": 1, "DisplayName": "Studio A", "Signals": {
  "Flows": {"Primary": [
    {"Flow": "Video", "EnableFlow": true, "SenderType": "narrow_linear", "VideoFormat": "1080i50",
     "NetworkSettings": {"SourceIP": "192.0.2.50", "DestinationIP": "239.1.2.3", "IGMPSrcIP": "192.0.2.60",
                         "SourcePort": 5004, "DestinationPort": 5006, "VLANTag": 7},
     "Filter": {"VLAN": true, "DSTMac": false, "DSTPort": true, "DSTIP": false, "SrcPort": false, "SrcIP": true}},
    {"Flow": "Audio 1", "EnableFlow": true, "AudioPacketTime": 125, "NumberOfSDIChannels": 8,
     "AudioFormat": "COMPRESSED", "NetworkSettings": {"DestinationIP": "239.1.2.4", "DestinationPort": 70000}},
    {"Flow": "Audio 2", "EnableFlow": false, "NumberOfSDIChannels": 2,
     "NetworkSettings": {"DestinationIP": "239.1.2.5"}},
    {"Flow": "Audio 4", "EnableFlow": true, "AudioPacketTime": 1000, "NumberOfSDIChannels": 64}]},
  "Reference": {"OffsetMode": "video LINES", "VideoLines": 3, "VideoPixels": 12, "uSecondUnits": 99},
  "PTP": {"PTPMode": "multicast-e2e", "PTPMaster": "manual", "DomainNumber": 5, "DSCP": 46, "VlanID": 9000,
          "GMID": "00-1b-21-ff-fe-5a-01-02"}}}])";

class SfpFlowRequestsTest : public ::testing::Test
{
protected:
    // A failed ASSERT here keeps the test body from running, so no test compares requests that
    // were not built; the null check also guards the dereference of info.
    void SetUp() override
    {
        rapidjson::Document d;
        d.Parse(kConfig);
        ASSERT_TRUE(mConf.ParseEmsetConf(d));
        const cEmsetInfo* info = mConf.GetEmsetInfoForSFP(0, 1);
        ASSERT_NE(info, nullptr);
        rackd::BuildSfpFlowRequests(*info, &mVideo, mAudio, &mPtp);
    }

    cEmsetConfParser mConf;
    SfpVideoFlowReq_t mVideo;
    SfpAudioFlowReq_t mAudio[kSfpAudioFlows];
    SfpRefClockReq_t mPtp;
};

TEST_F(SfpFlowRequestsTest, VideoRequestCarriesNetworkFormatFilterAndReference)
{
    EXPECT_EQ(mVideo.enable, 1);
    EXPECT_STREQ(mVideo.srcIp, "192.0.2.50");
    EXPECT_STREQ(mVideo.dstIp, "239.1.2.3");
    EXPECT_STREQ(mVideo.igmpSrcIp, "192.0.2.60");
    EXPECT_EQ(mVideo.srcPort, 5004);
    EXPECT_EQ(mVideo.dstPort, 5006);
    EXPECT_EQ(mVideo.vlanId, 7);
    EXPECT_EQ(mVideo.senderType, 1);
    EXPECT_STREQ(mVideo.videoFormat, "1080i50");
    // Destination IP always, then destination port, VLAN and source IP.
    EXPECT_EQ(mVideo.filter, 0x08 | 0x10 | 0x40 | 0x01);
    // The mixed-case "video LINES" still selects mode 1, and the pixel and microsecond values are
    // carried along although the mode names lines.
    EXPECT_EQ(mVideo.offsetMode, 1);
    EXPECT_EQ(mVideo.videoLines, 3);
    EXPECT_EQ(mVideo.videoPixels, 12);
    EXPECT_EQ(mVideo.microseconds, 99u);
    EXPECT_EQ(mVideo.audioDelay, 0u);
}

TEST_F(SfpFlowRequestsTest, AudioRequestsFromTheirOwnFlowsOnly)
{
    EXPECT_EQ(mAudio[0].enable, 1);
    // Packet time is a code, not the configured number: 125 gives 1 here, and 1000 gives 0 for
    // Audio 4 below.
    EXPECT_EQ(mAudio[0].packetTime, 1);
    EXPECT_EQ(mAudio[0].channels, 8);
    EXPECT_EQ(mAudio[0].compressed, 1);
    EXPECT_EQ(mAudio[0].dstPort, 0); // 70000 is no port
    EXPECT_EQ(mAudio[1].enable, 0);  // disabled: only the flag
    EXPECT_EQ(mAudio[1].channels, 0);
    EXPECT_STREQ(mAudio[1].dstIp, "");
    // Flows are placed by the number in their name, not by position in the list: Audio 3 is
    // absent, so index 2 stays disabled and Audio 4, the fourth audio number, lands at index 3.
    EXPECT_EQ(mAudio[2].enable, 0); // not configured
    EXPECT_EQ(mAudio[3].packetTime, 0);
    // The 64 channels configured come out as 16, while Audio 1's 8 pass unchanged.
    EXPECT_EQ(mAudio[3].channels, 16);
}

TEST_F(SfpFlowRequestsTest, PtpRequestReadsModeMasterAndGrandmaster)
{
    EXPECT_EQ(mPtp.mode, 0);
    EXPECT_EQ(mPtp.manual, 1);
    EXPECT_EQ(mPtp.domainNumber, 5);
    EXPECT_EQ(mPtp.dscp, 46);
    EXPECT_EQ(mPtp.vlanId, 0); // 9000 is no VLAN
    // The eight dash-separated hex pairs of GMID, in the order written.
    const uint8_t gm[8] = {0x00, 0x1b, 0x21, 0xff, 0xfe, 0x5a, 0x01, 0x02};
    EXPECT_EQ(std::memcmp(mPtp.grandmasterId, gm, 8), 0);
}

} // namespace
