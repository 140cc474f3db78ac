// The version documents on the simulated board: "HwmVersionInfo" per option
// card type (part numbers and capabilities of the card catalogue), the board
// identity's records, the SFP cages, when the 1 s step publishes, the
// option card record's revisions, and never a document that does not parse
// (a board whose identity cannot be read, a first build that fails).

#include "boardservice/HwVersionInfo.h"
#include "OvrelEepromConfig.h"
#include "RecordingStateSink.h"
#include "ServiceFixture.h"
#include "SfpManager.h"
#include "testsupport/CaptureStd.h"
#include "testsupport/LogCapture.h"

#include <rapidjson/document.h>

#include <string>
#include <vector>

namespace {

using rackd::cHwVersionInfo;

class HwVersionInfoTest : public cServiceFixture
{
protected:
    void SetUp() override
    {
        cServiceFixture::SetUp();
        (void)cStateSink::Install(&mSink); // the fixture's set-up uninstalls every sink
    }
    // A new board: every object, the version information too, starts afresh
    // on it.
    void UseCard(int cardType)
    {
        UseBoard(Board("", cardType));
        (void)cStateSink::Install(&mSink);
    }
    cHwVersionInfo* Info()
    {
        cHwVersionInfo* info = cHwVersionInfo::GetInstance();
        EXPECT_NE(info, nullptr);
        return info;
    }
    // The documents of one step, by topic.
    std::vector<cRecordingStateSink::Message_t> Step(cHwVersionInfo* info, bool force = false)
    {
        std::vector<cRecordingStateSink::Message_t> out;
        (void)mSink.Take(); // earlier documents are not the step's
        info->UpdateAndPublish(force);
        for (auto& m : mSink.Take())
            if (m.first == "HwmVersionInfo" || m.first == "HwmZORVIKOptCardInfo")
                out.push_back(m);
        return out;
    }
    static rapidjson::Document Parse(const std::string& text)
    {
        rapidjson::Document d;
        d.Parse(text.c_str());
        EXPECT_FALSE(d.HasParseError()) << text;
        return d;
    }
    static std::vector<std::string> Keys(const rapidjson::Value& o)
    {
        std::vector<std::string> keys;
        for (auto it = o.MemberBegin(); it != o.MemberEnd(); ++it)
            keys.emplace_back(it->name.GetString());
        return keys;
    }

    // The log lines of the Logger while f runs, one per line.
    static std::string Logged(const std::function<void()>& f)
    {
        testsupport::cLogCapture log;
        EXPECT_TRUE(log.Ok()) << log.Error();
        f();
        std::string out;
        for (const std::string& m : log.Messages())
            out += m + "\n";
        return out;
    }

    cRecordingStateSink mSink;
};

struct CardRow_t {
    int type;
    const char* qpn; // null: no "OptionCard" member
    std::vector<std::string> capabilities;
    bool present;
    const char* detected;
};

TEST_F(HwVersionInfoTest, DocumentsPerOptionCardType)
{
    const CardRow_t rows[] = {
        {0, "604632", {"RJ-45.AoIP", "Optical.TOSLINK"}, true, "false"},
        {1, "604859", {"SFP.SDI", "SFP.SDI"}, true, "false"},
        {2, "604631", {"DB25.Analog", "Optical.TOSLINK"}, true, "false"},
        {3, "604395", {}, true, "false"},
        {4, "604748", {"RJ-45.AoIP", "6.35mm.Analog"}, true, "false"},
        {5, "604217", {}, true, "true"},
        {6, nullptr, {}, true, "false"},
        {7, nullptr, {}, false, "false"},
    };
    for (const CardRow_t& row : rows) {
        SCOPED_TRACE("card type " + std::to_string(row.type));
        UseCard(row.type);
        cHwVersionInfo* info = Info();
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->GetOptionCardType(), row.type);
        const auto sent = Step(info);
        ASSERT_EQ(sent.size(), 2u);
        EXPECT_EQ(sent[0].first, "HwmZORVIKOptCardInfo");
        EXPECT_EQ(sent[0].second, std::string("{\"Detected\" : ") + row.detected + "}");
        EXPECT_EQ(sent[1].first, "HwmVersionInfo");
        const rapidjson::Document d = Parse(sent[1].second);
        ASSERT_TRUE(d.IsObject());
        EXPECT_EQ(Keys(d), (std::vector<std::string>{"BootId", "ManagementMac", "PcbInfo", "FpgaVersion",
                                                     "HwmVersion", "SfpInfo", "ModulePresent", "Slot"}));
        EXPECT_EQ(d["ManagementMac"].GetString(), std::string("02:00:00:10:00:01"));
        EXPECT_EQ(d["HwmVersion"].GetString(), std::string("KespOne-v1.7.0"));
        EXPECT_EQ(d["ModulePresent"].Size(), 1u);
        EXPECT_EQ(d["ModulePresent"][0].GetBool(), row.present);
        EXPECT_EQ(d["Slot"].GetInt(), -1) << "the publisher's slot is not set yet";
        const rapidjson::Value& pcb = d["PcbInfo"];
        // The option card's own record never appears under its name.
        EXPECT_EQ(Keys(pcb).front(), "Motherboard");
        EXPECT_FALSE(pcb.HasMember("Ovrel Option Card"));
        EXPECT_EQ(pcb["Motherboard"]["QPN"].GetString(), std::string("604283"));
        if (row.qpn == nullptr) {
            EXPECT_FALSE(pcb.HasMember("OptionCard"));
            continue;
        }
        ASSERT_TRUE(pcb.HasMember("OptionCard"));
        const rapidjson::Value& card = pcb["OptionCard"];
        EXPECT_EQ(Keys(card), (std::vector<std::string>{"QPN", "Capabilities"})) << "no revisions without a record";
        EXPECT_EQ(card["QPN"].GetString(), std::string(row.qpn));
        std::vector<std::string> caps;
        for (const auto& c : card["Capabilities"].GetArray())
            caps.emplace_back(c.GetString());
        EXPECT_EQ(caps, row.capabilities);
    }
}

TEST_F(HwVersionInfoTest, LogicVersionInLowerCaseHexWithoutLeadingZeros)
{
    SetReg(1, 0x00ABC123u);
    EXPECT_EQ(Info()->GetFpgaVersionText(), "0xabc123");
}

TEST_F(HwVersionInfoTest, PublishesOnceThenOnlyOnChangesRequestsOrForce)
{
    UseCard(5);
    cHwVersionInfo* info = Info();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(Step(info).size(), 2u) << "the first step publishes";
    // The SFP manager's first reports may still come; let them settle.
    for (int i = 0; i < 20 && !Step(info).empty(); ++i)
        ;
    EXPECT_TRUE(Step(info).empty()) << "nothing changed";
    info->RequestRepublish();
    EXPECT_EQ(Step(info).size(), 2u);
    EXPECT_TRUE(Step(info).empty());
    EXPECT_EQ(Step(info, true).size(), 2u) << "forced";
    EXPECT_TRUE(Step(info).empty());
}

TEST_F(HwVersionInfoTest, OptionCardRecordGivesItsRevisionsAndEndsTheNotProgrammedLine)
{
    UseCard(5);
    OvrelEepromConfig* identity = OvrelEepromConfig::GetInstance();
    ASSERT_NE(identity, nullptr);
    cHwVersionInfo* info = Info();
    ASSERT_NE(info, nullptr);
    const std::string first = Logged([&] { (void)Step(info); });
    EXPECT_NE(first.find("Option Card Id in EEPROM is Empty does not match with 604217."), std::string::npos);
    EXPECT_NE(first.find("Option Card Id in EEPROM not programmed for QPN = 604217 Id=5."), std::string::npos);

    PromPcbInfo_t record;
    ASSERT_EQ(identity->GetPcbInfo(2, &record), 0);
    std::snprintf(record.qpn, sizeof record.qpn, "604217");
    std::snprintf(record.artRev, sizeof record.artRev, "B");
    std::snprintf(record.assyRev, sizeof record.assyRev, "03");
    ASSERT_EQ(identity->SetPcbInfo(2, record), 0);
    EXPECT_TRUE(identity->IsIdentityChanged());
    std::vector<cRecordingStateSink::Message_t> sent;
    std::string printed;
    const std::string second = Logged([&] {
        printed = testsupport::CaptureStdStreams([&] { sent = Step(info); }).out;
    });
    EXPECT_FALSE(identity->IsIdentityChanged()) << "the rebuild took the change";
    EXPECT_EQ(second.find("not programmed"), std::string::npos) << second;
    EXPECT_EQ(second.find("does not match"), std::string::npos) << second;
    ASSERT_EQ(sent.size(), 2u);
    const rapidjson::Document d = Parse(sent[1].second);
    const rapidjson::Value& card = d["PcbInfo"]["OptionCard"];
    EXPECT_EQ(Keys(card), (std::vector<std::string>{"QPN", "AssyRev", "ArtRev", "Capabilities"}));
    EXPECT_EQ(card["AssyRev"].GetString(), std::string("03"));
    EXPECT_EQ(card["ArtRev"].GetString(), std::string("B"));
    // The printed copy never shows the deciphered management MAC.
    EXPECT_EQ(printed.find("02:00:00:10:00:01"), std::string::npos) << printed;
    EXPECT_NE(printed.find("\"ManagementMac\":\"(protected)\""), std::string::npos) << printed;
}

TEST_F(HwVersionInfoTest, EmptyCagesCarryTheirThreeFlagsOnly)
{
    cHwVersionInfo* info = Info();
    ASSERT_NE(info, nullptr);
    const auto sent = Step(info);
    ASSERT_EQ(sent.size(), 2u);
    const rapidjson::Document d = Parse(sent[1].second);
    ASSERT_EQ(d["SfpInfo"].Size(), 4u);
    int empty = 0;
    for (const auto& cage : d["SfpInfo"].GetArray()) {
        if (cage["Present"].GetBool())
            continue;
        ++empty;
        EXPECT_EQ(Keys(cage), (std::vector<std::string>{"Present", "Software-Defined", "Fully Approved"}));
        EXPECT_FALSE(cage["Software-Defined"].GetBool());
        EXPECT_FALSE(cage["Fully Approved"].GetBool());
    }
    EXPECT_GE(empty, 3) << "the healthy board has one module";
}

TEST_F(HwVersionInfoTest, ARecordThatIsNoTextKeepsThePreviousDocument)
{
    cHwVersionInfo* info = Info();
    ASSERT_NE(info, nullptr);
    ASSERT_EQ(Step(info).size(), 2u);
    const std::string before = info->GetVersionJson();
    OvrelEepromConfig* identity = OvrelEepromConfig::GetInstance();
    PromPcbInfo_t record;
    ASSERT_EQ(identity->GetPcbInfo(1, &record), 0);
    std::memcpy(record.name, "LCD \xFF\xFE", 7);
    ASSERT_EQ(identity->SetPcbInfo(1, record), 0);
    const std::string out = Logged([&] { (void)Step(info); });
    EXPECT_NE(out.find("cHwVersionInfo::UpdateHwVersionJsonString Exception"), std::string::npos) << out;
    EXPECT_EQ(info->GetVersionJson(), before);
}

// The identity EEPROM does not answer and the SFP manager has nothing new:
// nothing reports a change, yet the first step is due. It publishes a
// document that parses, from what is known (the versions, the option card,
// the cages), with no identity in it; later steps have nothing more to say.
TEST_F(HwVersionInfoTest, WithoutTheBoardIdentityTheFirstDocumentStillParses)
{
    mBoard.SetAbsent("/dev/i2c-0", 0x54, true);
    cHwVersionInfo* info = Info();
    ASSERT_NE(info, nullptr);
    OvrelEepromConfig* identity = OvrelEepromConfig::Existing();
    ASSERT_TRUE(identity == nullptr || !identity->IsIdentityChanged()) << "the identity was read";
    cSfpManager* sfp = cSfpManager::GetInstance();
    ASSERT_NE(sfp, nullptr);
    ASSERT_FALSE(sfp->HasNewData());
    const auto sent = Step(info);
    ASSERT_EQ(sent.size(), 2u);
    ASSERT_EQ(sent[1].first, "HwmVersionInfo");
    const rapidjson::Document d = Parse(sent[1].second);
    ASSERT_TRUE(d.IsObject()) << sent[1].second;
    EXPECT_EQ(Keys(d), (std::vector<std::string>{"BootId", "ManagementMac", "PcbInfo", "FpgaVersion", "HwmVersion",
                                                 "SfpInfo", "ModulePresent", "Slot"}));
    EXPECT_EQ(d["BootId"].GetInt(), 0);
    EXPECT_EQ(d["ManagementMac"].GetString(), std::string());
    EXPECT_FALSE(d["PcbInfo"].HasMember("Motherboard")) << "no board records from a memory that was not read";
    EXPECT_EQ(d["FpgaVersion"].GetString(), info->GetFpgaVersionText());
    EXPECT_EQ(d["HwmVersion"].GetString(), std::string("KespOne-v1.7.0"));
    EXPECT_EQ(d["SfpInfo"].Size(), 4u);
    EXPECT_TRUE(Step(info).empty()) << "nothing changed";
}

// The first build fails (a PCB record whose name is no text): nothing is
// published while there is no document - never an empty text - and the
// failure is logged once, not every second; the mended record is a change
// that brings the first document.
TEST_F(HwVersionInfoTest, NoDocumentYetPublishesNothingUntilOneIsBuilt)
{
    OvrelEepromConfig* identity = OvrelEepromConfig::GetInstance();
    ASSERT_NE(identity, nullptr);
    PromPcbInfo_t good;
    ASSERT_EQ(identity->GetPcbInfo(1, &good), 0);
    PromPcbInfo_t bad = good;
    std::memcpy(bad.name, "LCD \xFF\xFE", 7);
    ASSERT_EQ(identity->SetPcbInfo(1, bad), 0);
    cHwVersionInfo* info = Info();
    ASSERT_NE(info, nullptr);
    std::vector<cRecordingStateSink::Message_t> sent;
    const std::string out = Logged([&] {
        for (int i = 0; i < 5; ++i)
            for (auto& m : Step(info))
                sent.push_back(m);
    });
    for (const auto& m : sent)
        EXPECT_NE(m.first, "HwmVersionInfo") << m.second;
    size_t failures = 0;
    for (size_t at = out.find("UpdateHwVersionJsonString Exception"); at != std::string::npos;
         at = out.find("UpdateHwVersionJsonString Exception", at + 1))
        ++failures;
    EXPECT_EQ(failures, 1u) << out;

    ASSERT_EQ(identity->SetPcbInfo(1, good), 0);
    sent = Step(info);
    ASSERT_EQ(sent.size(), 2u);
    ASSERT_EQ(sent[1].first, "HwmVersionInfo");
    const rapidjson::Document d = Parse(sent[1].second);
    ASSERT_TRUE(d.IsObject());
    EXPECT_TRUE(d["PcbInfo"].HasMember("Motherboard"));
    EXPECT_TRUE(Step(info).empty()) << "published once";
}

} // namespace
