// The hardware manager's status messages: the HwmMessage document of the
// unit and of the probe (member order, the optional SDI meter number, texts
// bounded and escaped), read back by the status/request reader with its
// slot filter and ranges; the Dolby channel array and zoom document; and
// "GlblSrcStatus" on changes of the logic's register and every 3 s.

#include "boardservice/HwmJsonMessageCreater.h"
#include "boardservice/JsonParseHwmMessages.h"
#include "boardservice/WxPlayer.h"
#include "PanelFixture.h"

#include <rapidjson/document.h>

#include <string>
#include <vector>

namespace {

using namespace rackd;

// The names come back in document order, because RapidJSON keeps members as they were parsed, so
// comparing two lists checks presence, absence and order at once. Text that is not an object gives
// an empty list; a parse error also fails the test but lets it run on.
std::vector<std::string> Keys(const std::string& text)
{
    rapidjson::Document d;
    d.Parse(text.c_str());
    EXPECT_FALSE(d.HasParseError()) << text;
    std::vector<std::string> keys;
    if (d.IsObject())
        for (auto it = d.MemberBegin(); it != d.MemberEnd(); ++it)
            keys.emplace_back(it->name.GetString());
    return keys;
}

using HwmMessagesTest = cPanelFixture;

TEST_F(HwmMessagesTest, UnitAndProbeDocumentsInTheirOrder)
{
    HwmJsonMessageCreater* unit = HwmJsonMessageCreater::GetInstance();
    HwmIOMXJsonMessageCreater* probe = HwmIOMXJsonMessageCreater::GetInstance();
    ASSERT_NE(unit, nullptr);
    ASSERT_NE(probe, nullptr);
    // The cast brings both pointers to one type for the comparison. With a shared object, the
    // meter number set on the probe below would also land in the unit's message.
    ASSERT_NE(static_cast<HwmJsonMessageCreater*>(probe), unit) << "two objects";
    const std::vector<std::string> common = {
        "PresetCount", "Slot", "Type", "Status", "EncodedStatus", "VidEncodedStatus", "ClkSrcLockStatus",
        "PresetInputLockStatus", "PaStatus", "DolbyChannels", "ZoomableDolbyChannels", "IsVideoEnabled",
        "DolbyAutoMute", "Request", "HdrStatus"};
    std::vector<std::string> unitKeys = common;
    unitKeys.insert(unitKeys.end(), {"StreamIndices3210", "StreamIndices7654", "SignalStatusStr",
                                     "VidSignalStatusStr", "OutStreamBitRate", "OutStreamResolution"});
    EXPECT_EQ(Keys(unit->CreateHwmMessage()), unitKeys);
    std::vector<std::string> probeKeys = common;
    // The probe puts two members of its own between the common block and the stream indices, and
    // it has no OutStream members. This is why the shared list ends at HdrStatus.
    probeKeys.insert(probeKeys.end(), {"VidHdrStatus", "SDIMeterNo", "StreamIndices3210", "StreamIndices7654",
                                       "SignalStatusStr", "VidSignalStatusStr"});
    // Has to be set before the document is built, since the expected list contains SDIMeterNo.
    probe->mMessage.sdiMeterNo = 3;
    EXPECT_EQ(Keys(probe->CreateHwmMessage()), probeKeys);
    // Before the first preset: count -1; the slot as set.
    unit->mMessage.slot = 0;
    rapidjson::Document d;
    d.Parse(unit->CreateHwmMessage());
    EXPECT_EQ(d["PresetCount"].GetInt(), -1);
    EXPECT_EQ(d["Slot"].GetInt(), 0);
}

TEST_F(HwmMessagesTest, TextsAreBoundedAndEscaped)
{
    HwmJsonMessageCreater* unit = HwmJsonMessageCreater::GetInstance();
    // Seven characters more than the text may carry: of the 70, the first 63 are expected back and
    // the rest are cut without an error.
    unit->mMessage.signalStatusStr = std::string(70, 'x');
    unit->mMessage.outStreamBitRate = "8 \"Mb/s\"";
    rapidjson::Document d;
    d.Parse(unit->CreateHwmMessage());
    // Unescaped quotes in the bit rate would already break the parse here. It is fatal because the
    // lookups by name below need a parsed object.
    ASSERT_FALSE(d.HasParseError());
    EXPECT_EQ(std::string(d["SignalStatusStr"].GetString()), std::string(63, 'x'));
    EXPECT_EQ(std::string(d["OutStreamBitRate"].GetString()), "8 \"Mb/s\"");
}

TEST_F(HwmMessagesTest, WrittenDocumentReadsBackThroughTheSlotFilter)
{
    HwmJsonMessageCreater* unit = HwmJsonMessageCreater::GetInstance();
    // A reference into the creator's own message, so each assignment changes what the next
    // CreateHwmMessage writes.
    HwmMessage_t& m = unit->mMessage;
    m.slot = 1;
    m.presetCount = 12;
    m.type = 2;
    m.status = 4;
    m.request = 0;
    // All 32 bits set: the value does not fit a signed 32-bit integer, so it checks that the top
    // bit survives both writing and reading.
    m.encodedStatus = 0xFFFFFFFFu;
    m.clkSrcLockStatus = 1;
    m.paStatus = 0x30;
    m.dolbyChannels = 0x3;
    m.zoomableDolbyChannels = 0x1;
    m.dolbyAutoMute = true;
    // Copied into a string, so that the three reads below work on the same text whatever later
    // happens to the creator's buffer.
    const std::string text = unit->CreateHwmMessage();
    cJsonParseHwmMessages reader;
    HwmMessage_t r;
    // The second argument is the wanted slot. The result is 1 when the document was taken and 0
    // when it was not.
    EXPECT_EQ(reader.ParseHwmMessage(text.c_str(), 1, &r), 1);
    EXPECT_EQ(r.slot, 1);
    EXPECT_EQ(r.presetCount, 12);
    EXPECT_EQ(r.type, 2);
    EXPECT_EQ(r.status, 4);
    EXPECT_EQ(r.encodedStatus, 0xFFFFFFFFu);
    EXPECT_EQ(r.paStatus, 0x30u);
    EXPECT_EQ(r.dolbyChannels, 0x3u);
    EXPECT_TRUE(r.dolbyAutoMute);
    HwmMessage_t other;
    // A marker that differs from both the default of -1 and the 12 in the document, so any write
    // to the output by the refused read would show.
    other.presetCount = 99;
    EXPECT_EQ(reader.ParseHwmMessage(text.c_str(), 0, &other), 0) << "another slot";
    EXPECT_EQ(other.presetCount, 99) << "untouched";
    EXPECT_EQ(reader.ParseHwmMessage(text.c_str(), -1, &other), 1) << "any slot";

    // Rows four and five hold the highest accepted values: type 3, status 8 and request 5. Row
    // three is one above each of them (4, 9, 6) and leaves all three at 0. Numbers given as text
    // are not converted, neither for the slot nor for the other members.
    const struct {
        const char* doc;
        int result;
        int type, status, request;
    } rows[] = {
        {R"({"Slot":-1,"Status":3})", 0, 0, 0, 0},
        {R"({"Slot":"0","Status":3})", 0, 0, 0, 0},
        {R"({"Slot":0,"Type":4,"Status":9,"Request":6})", 0, 0, 0, 0},
        {R"({"Slot":0,"Type":3,"Status":8,"Request":0})", 1, 3, 8, 0},
        {R"({"Slot":0,"Request":5})", 1, 0, 0, 5},
        {R"({"Slot":0,"Status":"1","PresetCount":"7"})", 0, 0, 0, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.doc);
        // A fresh message for each row, so members that were not taken show their defaults: 0 for
        // type, status and request, -1 for the preset count.
        HwmMessage_t out;
        EXPECT_EQ(reader.ParseHwmMessage(row.doc, 0, &out), row.result);
        EXPECT_EQ(out.type, row.type);
        EXPECT_EQ(out.status, row.status);
        EXPECT_EQ(out.request, row.request);
        EXPECT_EQ(out.presetCount, -1);
    }
}

TEST_F(HwmMessagesTest, DolbyChannelArrayAndZoomDocument)
{
    HwmJsonMessageCreater* unit = HwmJsonMessageCreater::GetInstance();
    unit->mMessage.dolbyChannels = 0x8003;      // meters 1, 2 and 16
    unit->mMessage.zoomableDolbyChannels = 0x5; // meter 1 and meter 3 (not Dolby)
    rapidjson::Document d;
    d.Parse(unit->CreateDolbyChannelArray());
    ASSERT_TRUE(d.IsArray());
    ASSERT_EQ(d.Size(), 16u);
    std::vector<std::string> texts;
    for (const auto& v : d.GetArray())
        texts.emplace_back(v.GetString());
    // Bit n stands for meter n + 1. Meter 1 has both bits, and "Zoomable" wins over "Dolby"; meter
    // 3 has only the zoomable bit and stays "PCM".
    std::vector<std::string> expected(16, "PCM");
    expected[0] = "Zoomable";
    expected[1] = "Dolby";
    expected[15] = "Dolby";
    EXPECT_EQ(texts, expected);
    unit->mMessage.slot = 0;
    // Compared as raw text, so member order and spacing count too. The slot comes from the
    // message, the rest from the arguments in their order; 0x1F appears as decimal 31.
    EXPECT_EQ(std::string(unit->CreateDolbyZoomMessage(2, 5, 1, 0x1F, 1, 2, true)),
              R"({"Slot":0,"Pair":2,"InputSrcIndex":5,"SourcePair":1,"PreambleStats":31,"ConnectorType":1,)"
              R"("InputType":2,"IsClckSrcLocked":true})");
}

TEST_F(HwmMessagesTest, GlobalSourceStatusOnChangesAndEveryThreeSeconds)
{
    cWxPlayer* player = cWxPlayer::GetInstance();
    ASSERT_NE(player, nullptr);
    (void)Published("GlblSrcStatus");
    player->PublishGlblSrcStatus();
    EXPECT_EQ(Published("GlblSrcStatus"), (std::vector<std::string>{R"({"Status" : 0})"})) << "the first step";
    // Neither the clock nor the register has moved since the first step, so nothing may be sent.
    player->PublishGlblSrcStatus();
    EXPECT_TRUE(Published("GlblSrcStatus").empty());
    // The status is the register's bits 8-11 shifted down: bit 9 becomes bit 1, hence the 2.
    Input({"lock-sdi", "1", "1"}); // bit 9: SDI input 1
    player->PublishGlblSrcStatus();
    EXPECT_EQ(Published("GlblSrcStatus"), (std::vector<std::string>{R"({"Status" : 2})"}));
    // The comparison covers more of the register than the reported bits, so the same status goes
    // out a second time.
    Input({"aes", "1"}); // bit 0, outside bits 8-11: published all the same
    player->PublishGlblSrcStatus();
    EXPECT_EQ(Published("GlblSrcStatus"), (std::vector<std::string>{R"({"Status" : 2})"}));
    // Nanoseconds: 2.9 s after the last document is still too early, and the 0.2 s added below
    // makes 3.1 s.
    mClock.Advance(2900000000u);
    player->PublishGlblSrcStatus();
    EXPECT_TRUE(Published("GlblSrcStatus").empty());
    mClock.Advance(200000000u);
    player->PublishGlblSrcStatus();
    EXPECT_EQ(Published("GlblSrcStatus").size(), 1u) << "3 s without a change";
}

} // namespace
