// The version documents on the simulated board: "HwmVersionInfo" per option
// card type (part numbers and capabilities of the card catalogue), the board
// identity's records, the SFP cages, when the 1 s step publishes, the
// option card record's revisions, and never a document that does not parse
// (a board whose identity cannot be read, record texts that are not valid
// UTF-8).

#include "boardservice/HwVersionInfo.h"
#include "OvrelEepromConfig.h"
#include "RecordingStateSink.h"
#include "ServiceFixture.h"
#include "SfpManager.h"
#include "testsupport/CaptureStd.h"
#include "testsupport/LogCapture.h"

#include <rapidjson/document.h>

#include <cstring>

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

// Board record texts whose bytes are not all UTF-8 characters: both
// documents are published from the first step, every other member as on a
// healthy board. A record whose name is damaged is left out (a reader finds
// boards by name), another damaged text reads with U+FFFD for its damaged
// bytes; the damage is logged once, by its place in the document.
struct DamagedRow_t {
    const char* name;
    const char* lcdName; // board record 1
    const char* lcdQpn;
    const char* member;  // the record's member in "PcbInfo", null: left out
    std::string qpn;     // its "QPN"
    const char* logged;  // the damage as the log line names it
};

const std::string kReplaced = "\xEF\xBF\xBD"; // U+FFFD

TEST_F(HwVersionInfoTest, DamagedRecordTextsNeverHoldTheDocumentsBack)
{
    const DamagedRow_t rows[] = {
        {"name", "LCD \xFF\xFE", "Empty", nullptr, "", "PcbInfo record 1: its name, the record left out"},
        {"part number", "LCD Adapter", "60\xC3" "1", "LCD Adapter", "60" + kReplaced + "1",
         "PcbInfo/LCD Adapter/QPN: U+FFFD for its damaged bytes"},
        {"part number cut short", "LCD Adapter", "604\xE2\x82", "LCD Adapter", "604" + kReplaced,
         "PcbInfo/LCD Adapter/QPN: U+FFFD for its damaged bytes"},
    };
    for (const DamagedRow_t& row : rows) {
        SCOPED_TRACE(row.name);
        UseBoard(Board(""));
        (void)cStateSink::Install(&mSink);
        OvrelEepromConfig* identity = OvrelEepromConfig::GetInstance();
        ASSERT_NE(identity, nullptr);
        PromPcbInfo_t record;
        ASSERT_EQ(identity->GetPcbInfo(1, &record), 0);
        std::memset(record.name, 0, sizeof record.name);
        std::memset(record.qpn, 0, sizeof record.qpn);
        std::strncpy(record.name, row.lcdName, sizeof record.name - 1);
        std::strncpy(record.qpn, row.lcdQpn, sizeof record.qpn - 1);
        ASSERT_EQ(identity->SetPcbInfo(1, record), 0);
        cHwVersionInfo* info = Info();
        ASSERT_NE(info, nullptr);
        std::vector<cRecordingStateSink::Message_t> sent;
        const std::string log = Logged([&] {
            sent = Step(info);
            // A later rebuild (the identity changed) meets the same damage:
            // it was logged already.
            ASSERT_EQ(identity->SetPcbInfo(1, record), 0);
            EXPECT_EQ(Step(info).size(), 2u);
            EXPECT_TRUE(Step(info).empty());
        });
        ASSERT_EQ(sent.size(), 2u) << log;
        EXPECT_EQ(sent[0].first, "HwmZORVIKOptCardInfo");
        EXPECT_EQ(sent[1].first, "HwmVersionInfo");
        rapidjson::Document d;
        d.Parse<rapidjson::kParseValidateEncodingFlag>(sent[1].second.c_str());
        ASSERT_FALSE(d.HasParseError()) << "not valid UTF-8 JSON: " << sent[1].second;
        EXPECT_EQ(Keys(d), (std::vector<std::string>{"BootId", "ManagementMac", "PcbInfo", "FpgaVersion",
                                                     "HwmVersion", "SfpInfo", "ModulePresent", "Slot"}));
        EXPECT_EQ(d["ManagementMac"].GetString(), std::string("02:00:00:10:00:01"));
        EXPECT_EQ(d["SfpInfo"].Size(), 4u);
        const rapidjson::Value& pcb = d["PcbInfo"];
        std::vector<std::string> boards = {"Motherboard", "Reserved   ", "OptionCard"};
        if (row.member != nullptr)
            boards.insert(boards.begin() + 1, row.member);
        EXPECT_EQ(Keys(pcb), boards) << sent[1].second;
        EXPECT_EQ(pcb["Motherboard"]["QPN"].GetString(), std::string("604283"));
        if (row.member != nullptr) {
            EXPECT_EQ(pcb[row.member]["QPN"].GetString(), row.qpn);
        }
        const std::string line = "texts not valid UTF-8";
        const size_t at = log.find(line);
        ASSERT_NE(at, std::string::npos) << log;
        EXPECT_NE(log.find(row.logged, at), std::string::npos) << log;
        EXPECT_EQ(log.find(line, at + 1), std::string::npos) << "logged once: " << log;
        EXPECT_EQ(log.find("Exception"), std::string::npos) << log;
    }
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

// A board record damaged from the start and mended later: the document
// without it goes out at the first step, the mended record is a change that
// brings it back without a new log line, and damage that comes back is
// logged again.
TEST_F(HwVersionInfoTest, AMendedRecordIsPublishedAndNewDamageLoggedAgain)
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
    const auto count = [](const std::string& log) {
        size_t n = 0;
        for (size_t at = log.find("texts not valid UTF-8"); at != std::string::npos;
             at = log.find("texts not valid UTF-8", at + 1))
            ++n;
        return n;
    };
    std::vector<cRecordingStateSink::Message_t> sent;
    std::string log = Logged([&] { sent = Step(info); });
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_FALSE(Parse(sent[1].second)["PcbInfo"].HasMember(good.name)) << sent[1].second;
    EXPECT_EQ(count(log), 1u) << log;

    ASSERT_EQ(identity->SetPcbInfo(1, good), 0);
    log = Logged([&] { sent = Step(info); });
    ASSERT_EQ(sent.size(), 2u);
    ASSERT_EQ(sent[1].first, "HwmVersionInfo");
    const rapidjson::Document d = Parse(sent[1].second);
    EXPECT_TRUE(d["PcbInfo"].HasMember("Motherboard"));
    EXPECT_TRUE(d["PcbInfo"].HasMember(good.name));
    EXPECT_EQ(count(log), 0u) << log;
    EXPECT_TRUE(Step(info).empty()) << "published once";

    ASSERT_EQ(identity->SetPcbInfo(1, bad), 0);
    log = Logged([&] { sent = Step(info); });
    EXPECT_EQ(sent.size(), 2u);
    EXPECT_EQ(count(log), 1u) << log;
}

} // namespace
