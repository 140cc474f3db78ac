// The real Rackd on a simulated main board with the analogue option card,
// in the network sandbox, takes what the menu's settings pages send: the
// pages' requests leave on the menu program's request socket
// (fpRequest.ipc), a fake application server relays each as the message
// Rackd reads on appServer.ipc, and the chips show the effect.
//
// The relay (the application server is outside the unit; this is the table
// the fake assumes):
//
//   front panel (fpRequest.ipc)  -> application server (appServer.ipc)
//   "FpReqSpeakerOptions"        -> "AppSpeakerOptions"
//       TrebleDb, BassDb, DelayMs, VolumeReference, LowCutOn, OriginFromFp,
//       SpeakerMute: copied, in order;
//       AlwaysOn (a number: 0 muted by headphones, 1 never muted, 2 always
//       muted) -> SpeakerOn (boolean, true for 1), in AlwaysOn's place;
//       Save: dropped (the server stores the settings itself).
//   "FpAnalogReference"          -> "AppAnalogReference"
//       the document as it is: ReferenceLevel {Analog, Digital}, OriginFromFp.
//   "FpUnitSettings"             -> "AppUnitSettings"
//       Brightness, RetainUserMutes, AesTermination, 8MetersMode,
//       RotarySourceSelect, OSDVideoInfo, HDMISettings {HdmiDisplay,
//       UseEdid, PixelFormat}, OriginFromFp: copied, in order; Save dropped.
//   A document the relay cannot read as a JSON object goes on as it came.
//
// The documents are the ones the pages' own tests show them sending (the
// Speaker Options and Speaker Settings pages, the Unit Config and HDMI
// Settings pages through the menu's state page, the Analog Config page
// directly), byte for byte. One case runs the real Touchdeck instead, its
// Speaker Options page worked by the knob: what it sends is the document
// written here for the same values.
//
// What the chips' data sheets say the registers mean:
//   STA350BW: 0x11 tone control, treble bits 7-4 and bass bits 3-0, 0x7 =
//     0 dB, 2 dB per step, 0x1 = -12 dB, 0xD = +12 dB (codes beyond hold
//     the ends); 0x07 master volume, 0.5 dB of attenuation per step, 0xFF
//     mute (the driver writes it while the speakers are muted, so the
//     volume looked at is the last other value written).
//   AK4454 (0x0F/0x10 the outputs' DAC2) and PCM1690 (0x48-0x4F): 0xFF =
//     0 dB, 0.5 dB per step down (decoded by the chip models).
//   The logic's ADC gain word (map 2): linear, unity = 8192, the largest
//     word 32613.
//   The LCD backlight (i2c-5 0x0C register 3): 50 + percent x 205 / 100.
//   The AES termination lines: GPIO 898-901, high = terminated.
// The drivers trim a DAC level by up to 1 dB below the one asked for, so a
// DAC channel is checked to lie within [level - 1 dB, level].

#include "RackdProcessFixture.h"
#include "SimAmpSta350.h"
#include "SimDacAk4454.h"
#include "SimDacPcm1690.h"
#include "SimI2cRegFile.h"
#include "testsupport/SubRecorder.h"
#include "testsupport/TopicPublisher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <optional>
#include <thread>

using namespace testsupport;

namespace {

constexpr uint32_t kMapAdcGain = 2;
constexpr int kFirstAesLine = 898;

// ---- The relaying application server ---------------------------------------------

// The members of a front-panel request as the App message carries them.
std::string RelayedDocument(const std::string& topic, const std::string& doc)
{
    rapidjson::Document in;
    in.Parse<rapidjson::kParseIterativeFlag>(doc.c_str(), doc.size());
    if (in.HasParseError() || !in.IsObject())
        return doc;
    rapidjson::StringBuffer sb;
    rapidjson::Writer<rapidjson::StringBuffer> w(sb);
    w.StartObject();
    for (const auto& m : in.GetObject()) {
        const std::string name = m.name.GetString();
        if (name == "Save")
            continue;
        if (topic == mqnames::kTopicFpReqSpeakerOptions && name == "AlwaysOn") {
            w.Key("SpeakerOn");
            w.Bool(m.value.IsInt() && m.value.GetInt() == 1);
            continue;
        }
        w.Key(m.name.GetString(), m.name.GetStringLength());
        m.value.Accept(w);
    }
    w.EndObject();
    return sb.GetString();
}

struct RelayRow
{
    const char* request;
    const char* app;
};

const RelayRow kRelay[] = {
    {mqnames::kTopicFpReqSpeakerOptions, mqnames::kTopicAppSpeakerOptions},
    {mqnames::kTopicFpAnalogReference, mqnames::kTopicAppAnalogReference},
    {mqnames::kTopicFpUnitSettings, mqnames::kTopicAppUnitSettings},
};

// Subscribes to the menu program's request socket and publishes every
// relayed request on the application server's socket, in arrival order.
class cAppServerRelay
{
public:
    explicit cAppServerRelay(harness::cFakePeer& appServer) : mAppServer(appServer) {}
    cAppServerRelay(const cAppServerRelay&) = delete;
    cAppServerRelay& operator=(const cAppServerRelay&) = delete;
    ~cAppServerRelay() { Stop(); }

    bool Start()
    {
        std::vector<std::string> topics;
        for (const RelayRow& r : kRelay)
            topics.emplace_back(r.request);
        if (!mRequests.Start({MqIpcEndpoint(mqnames::kFpRequest)}, topics))
            return false;
        mThread = std::thread([this] { Run(); });
        return true;
    }
    void Stop()
    {
        mbStop = true;
        if (mThread.joinable())
            mThread.join();
        mRequests.Stop();
    }
    size_t Relayed() const { return mRelayed; }
    // The requests heard, in order.
    std::vector<Received_t> Requests() const { return mRequests.Messages(); }

private:
    void Run()
    {
        for (size_t next = 0; !mbStop;) {
            const auto m = mRequests.WaitFor([](const Received_t&) { return true; }, Millis(50), next);
            if (!m)
                continue;
            ++next;
            for (const RelayRow& r : kRelay) {
                if (m->Topic() != r.request || m->frames.size() != 2)
                    continue;
                // Counted before it goes out: Rackd's effect, which the test
                // waits for, then comes after the count.
                ++mRelayed;
                if (!mAppServer.PublishJson(r.app, RelayedDocument(r.request, m->frames[1])))
                    --mRelayed;
            }
        }
    }

    harness::cFakePeer& mAppServer;
    cSubRecorder mRequests;
    std::thread mThread;
    std::atomic<bool> mbStop{false};
    std::atomic<size_t> mRelayed{0};
};

// ---- What the pages send --------------------------------------------------------

// The Analog Config page's saved pair.
std::string AnalogReference(int analog, int digital)
{
    return R"({"ReferenceLevel":{"Analog":)" + std::to_string(analog) + R"(,"Digital":)" + std::to_string(digital) +
           R"(},"OriginFromFp":true})";
}

// The state page's speaker options: treble, bass and volume reference from
// the Speaker Options page, the mute mode from either page, low cut from
// the Speaker Settings page.
std::string SpeakerOptions(int treble, int bass, int volumeReference, int alwaysOn, bool lowCut, bool save,
                           const char* mute)
{
    return R"({"TrebleDb":)" + std::to_string(treble) + R"(,"BassDb":)" + std::to_string(bass) +
           R"(,"DelayMs":0,"VolumeReference":)" + std::to_string(volumeReference) + R"(,"AlwaysOn":)" +
           std::to_string(alwaysOn) + R"(,"LowCutOn":)" + (lowCut ? "true" : "false") + R"(,"Save":)" +
           (save ? "true" : "false") + R"(,"OriginFromFp":false,"SpeakerMute":")" + mute + R"("})";
}

// The state page's unit settings: brightness, mute retention, AES
// termination, knob and OSD from the Unit Config page, the HDMI members
// from the HDMI Settings page.
std::string UnitSettings(int brightness, bool aes, int knob, int osd, bool hdmi, bool edid, const char* format,
                         bool save)
{
    auto flag = [](bool b) { return b ? "true" : "false"; };
    return R"({"Brightness":)" + std::to_string(brightness) + R"(,"RetainUserMutes":false,"AesTermination":)" +
           flag(aes) + R"(,"8MetersMode":false,"RotarySourceSelect":)" + std::to_string(knob) +
           R"(,"OSDVideoInfo":)" + std::to_string(osd) + R"(,"HDMISettings":{"HdmiDisplay":)" + flag(hdmi) +
           R"(,"UseEdid":)" + flag(edid) + R"(,"PixelFormat":")" + format + R"("},"Save":)" + flag(save) +
           R"(,"OriginFromFp":true})";
}

// ---- The chips ---------------------------------------------------------------------

// STA350BW tone code (4 bits) -> dB.
int ToneDb(uint8_t code)
{
    return std::clamp((int(code) - 7) * 2, -12, 12);
}

// The logic's linear gain word of a level in dB.
uint32_t GainWord(int dB)
{
    return static_cast<uint32_t>(std::min(32613L, std::lround(std::pow(10.0, dB / 20.0) * 8192.0)));
}

uint32_t BacklightCode(int percent) { return static_cast<uint32_t>(50 + percent * 205 / 100); }

// What one page action must leave on the board; unset members are not
// looked at.
struct Effect
{
    std::optional<int> trebleDb, bassDb;
    std::optional<int> volumeSteps; // STA350 master volume, 0.5 dB steps
    std::optional<int> outputDb;    // every analogue output DAC channel
    std::optional<int> adcGainDb;
    std::optional<int> backlightPercent;
    std::optional<bool> aesTerminated;
    std::optional<int> speakerMode; // "SpeakerMute" of "HwmHeadPhoneStatus"
};

// The amplifier's tone in dB, its master volume and (when set) the speaker
// mode the headphone status names.
Effect Amplifier(int trebleDb, int bassDb, int volumeSteps, std::optional<int> speakerMode = std::nullopt)
{
    Effect e;
    e.trebleDb = trebleDb;
    e.bassDb = bassDb;
    e.volumeSteps = volumeSteps;
    e.speakerMode = speakerMode;
    return e;
}

// The analogue reference's total gain: the outputs attenuate by it, the
// inputs gain by it.
Effect ReferenceGain(int totalDb)
{
    Effect e;
    e.outputDb = -totalDb;
    e.adcGainDb = totalDb;
    return e;
}

Effect Panel(int backlightPercent, bool aesTerminated)
{
    Effect e;
    e.backlightPercent = backlightPercent;
    e.aesTerminated = aesTerminated;
    return e;
}

struct PageCase
{
    const char* name; // the page and what the operator did
    const char* topic;
    std::string doc;
    Effect effect;
    const char* logged = nullptr; // a line Rackd logs for it
};

class RackdMenuPagesProcessTest : public cRackdProcessTest
{
protected:
    // The default board with the analogue option card: its type on the
    // identity lines, its DAC (PCM1690 at 0x4D) and ADC (0x13) on bus 0.
    static std::string AnalogCardBoard()
    {
        rapidjson::Document doc;
        const std::string text = Profile(2);
        doc.Parse(text.c_str());
        auto& alloc = doc.GetAllocator();
        auto add = [&](const char* address, const char* model) {
            rapidjson::Value d(rapidjson::kObjectType);
            d.AddMember("node", "/dev/i2c-0", alloc);
            d.AddMember("address", rapidjson::Value(address, alloc), alloc);
            d.AddMember("model", rapidjson::Value(model, alloc), alloc);
            doc["devices"].PushBack(d, alloc);
        };
        add("0x4d", "pcm1690");
        add("0x13", "i2c-regfile");
        rapidjson::StringBuffer sb;
        rapidjson::Writer<rapidjson::StringBuffer> w(sb);
        doc.Accept(w);
        return sb.GetString();
    }

    void SetUp() override
    {
        cRackdProcessTest::SetUp();
        if (HasFatalFailure())
            return;
        Options options;
        options.profile = AnalogCardBoard();
        StartRackd(options);
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(mRelay.Start());
    }
    void TearDown() override
    {
        mRelay.Stop();
        cRackdProcessTest::TearDown();
    }

    template <class State>
    State Chip(const char* bus, int address)
    {
        cBoardImage::cLock lock(*mpBoard);
        return *static_cast<const State*>(mpBoard->State(mpBoard->FindSlot(bus, address)));
    }

    // The master volume the amplifier plays at: the last value Rackd wrote
    // to STA350 register 0x07 other than 0xFF, which it writes while the
    // speakers are muted (-1 before any).
    int PlayingVolume()
    {
        const int amp = mpBoard->FindSlot("/dev/i2c-0", 0x1C);
        for (const SimLogEntry_t& e : mpBoard->LogSince(mAmpSeq)) {
            mAmpSeq = e.seq + 1;
            if (e.slot == amp && e.op == SimOp_Write && e.result == 0 && e.pid == rackd.Pid() && e.dataLen >= 2 &&
                e.data[0] == 0x07 && e.data[1] != 0xFF)
                miPlayingVolume = e.data[1];
        }
        return miPlayingVolume;
    }

    // Every way the board departs from the effect (empty when none); the
    // headphone status is looked for from observer record `from` on.
    std::string Departures(const Effect& e, size_t from = 0)
    {
        std::ostringstream out;
        const auto amp = Chip<SimAmpSta350State_t>("/dev/i2c-0", 0x1C);
        const uint8_t tone = amp.regs[0x11];
        if (e.trebleDb && ToneDb(tone >> 4) != *e.trebleDb)
            out << " treble " << ToneDb(tone >> 4) << " dB;";
        if (e.bassDb && ToneDb(tone & 0x0F) != *e.bassDb)
            out << " bass " << ToneDb(tone & 0x0F) << " dB;";
        if (e.volumeSteps && PlayingVolume() != *e.volumeSteps)
            out << " master volume " << PlayingVolume() << ";";
        if (e.outputDb) {
            auto within = [&](int32_t tenths) { return tenths <= *e.outputDb * 10 && tenths >= *e.outputDb * 10 - 10; };
            const auto ak = Chip<SimDacAk4454State_t>("/dev/i2c-0", 0x12);
            for (int ch : {2, 3})
                if (const int32_t t = cSimDacAk4454::AttenuationTenthsDb(ak, ch); !within(t))
                    out << " AK4454 channel " << ch << " at " << t << " tenths of a dB;";
            const auto pcm = Chip<SimDacPcm1690State_t>("/dev/i2c-0", 0x4D);
            for (int ch = 0; ch < 8; ++ch)
                if (const int32_t t = cSimDacPcm1690::AttenuationTenthsDb(pcm, ch); !within(t))
                    out << " PCM1690 channel " << ch << " at " << t << " tenths of a dB;";
        }
        if (e.adcGainDb && Reg(kMapAdcGain) != GainWord(*e.adcGainDb))
            out << " ADC gain word " << Reg(kMapAdcGain) << ";";
        if (e.backlightPercent) {
            const auto lcd = Chip<SimI2cRegFileState_t>("/dev/i2c-5", 0x0C);
            if (lcd.regs[3] != BacklightCode(*e.backlightPercent))
                out << " backlight code " << int(lcd.regs[3]) << ";";
        }
        if (e.aesTerminated)
            for (int line = kFirstAesLine; line < kFirstAesLine + 4; ++line)
                if (Line(line) != (*e.aesTerminated ? 1 : 0))
                    out << " AES termination line " << line << " at " << Line(line) << ";";
        if (e.speakerMode) {
            const std::string status = R"("SpeakerMute":)" + std::to_string(*e.speakerMode) + "}";
            auto named = [&](const harness::ObservedMessage& m) {
                return m.endpoint == StatesIpc() && m.Topic() == "HwmHeadPhoneStatus" &&
                       m.Body().find(status) != std::string::npos;
            };
            if (!observer.WaitFor(named, Millis(0), from))
                out << " no headphone status with speaker mode " << *e.speakerMode << ";";
        }
        return out.str();
    }

    // The menu program's request socket, played by the test (a real
    // Touchdeck binds it itself).
    void BindFrontPanel()
    {
        if (!mbFrontPanelBound)
            mbFrontPanelBound = mFrontPanel.Bind({MqIpcEndpoint(mqnames::kFpRequest)});
        ASSERT_TRUE(mbFrontPanelBound) << mFrontPanel.Error();
    }

    // Publishes the page's request until the board shows its effect (the
    // first publications may meet a relay not yet connected).
    void Apply(const PageCase& c)
    {
        BindFrontPanel();
        const size_t from = observer.Size();
        const size_t before = c.logged != nullptr ? Logged(c.logged) : 0;
        auto logged = [&] { return c.logged == nullptr || Logged(c.logged) > before; };
        const bool shown = ResendUntil([&] { (void)mFrontPanel.PublishJson(c.topic, c.doc); },
                                       [&] { return Departures(c.effect, from).empty() && logged(); }, kTimeout,
                                       Millis(300));
        EXPECT_TRUE(shown) << c.name << ":" << Departures(c.effect, from) << (logged() ? "" : " not logged")
                           << "\n" << rackd.Describe();
    }

    // Publishes a request Rackd must refuse, and waits for the refusal.
    void Refuse(const char* topic, const std::string& doc, const std::string& refusal)
    {
        BindFrontPanel();
        const size_t before = Logged(refusal);
        EXPECT_TRUE(ResendUntil([&] { (void)mFrontPanel.PublishJson(topic, doc); },
                                [&] { return Logged(refusal) > before; }, kTimeout, Millis(300)))
            << doc;
    }

    cTopicPublisher mFrontPanel;
    bool mbFrontPanelBound = false;
    uint64_t mAmpSeq = 0;
    int miPlayingVolume = -1;
    cAppServerRelay mRelay{peers.appServer};
};

TEST_F(RackdMenuPagesProcessTest, SpeakerPagesSetTheAmplifiersToneVolumeAndMuteMode)
{
    using mqnames::kTopicFpReqSpeakerOptions;
    const char* always = "Always Mute";
    const char* never = "Never Mute";
    const char* lowCut = "Not Implemented.Unable to write low cut settings.";
    const PageCase cases[] = {
        // Speaker Options, after incoming treble 6, bass -4, volume reference
        // 12 (shown "-12"), "Always Mute" and low cut on:
        {"Speaker Options: treble to the top", kTopicFpReqSpeakerOptions,
         SpeakerOptions(12, -4, 12, 2, true, false, always), Amplifier(12, -4, 12, 2), lowCut},
        {"Speaker Options: bass one step up", kTopicFpReqSpeakerOptions,
         SpeakerOptions(6, -2, 12, 2, true, false, always), Amplifier(6, -2, 12)},
        {"Speaker Options: volume reference ten further", kTopicFpReqSpeakerOptions,
         SpeakerOptions(6, -4, 22, 2, true, false, always), Amplifier(6, -4, 22)},
        {"Speaker Options: bass to the bottom", kTopicFpReqSpeakerOptions,
         SpeakerOptions(6, -12, 22, 2, true, false, always), Amplifier(6, -12, 22)},
        {"Speaker Options: Set to Flat", kTopicFpReqSpeakerOptions,
         SpeakerOptions(0, 0, 22, 2, true, false, always), Amplifier(0, 0, 22)},
        {"Speaker Options: volume reference back to 0, Back (saved)", kTopicFpReqSpeakerOptions,
         SpeakerOptions(0, 0, 0, 2, true, true, always), Amplifier(0, 0, 0, 2)},
        // Speaker Settings: the mute mode and the low cut; the tone stays.
        {"Speaker Settings: Never Mute", kTopicFpReqSpeakerOptions, SpeakerOptions(0, 0, 0, 1, true, false, never),
         Amplifier(0, 0, 0, 1)},
        {"Speaker Settings: low cut off (the amplifier has no setting for it)", kTopicFpReqSpeakerOptions,
         SpeakerOptions(0, 0, 0, 1, false, false, never), Amplifier(0, 0, 0, 1), lowCut},
        {"Speaker Settings: Mute w/ HP, Back (saved)", kTopicFpReqSpeakerOptions,
         SpeakerOptions(0, 0, 0, 0, false, true, "Mute with Headphone Insertion"), Amplifier(0, 0, 0, 0)},
    };
    for (const PageCase& c : cases)
        Apply(c);
    EXPECT_GE(mRelay.Relayed(), std::size(cases));
}

TEST_F(RackdMenuPagesProcessTest, AnalogConfigSetsTheOutputDacsAndTheInputGain)
{
    using mqnames::kTopicFpAnalogReference;
    // Total gain = 8 - analogue + digital + 20 dB; the DACs attenuate by it.
    const PageCase cases[] = {
        {"Analog Config: 0 dBFS = +15 dBu saved", kTopicFpAnalogReference, AnalogReference(15, 0),
         ReferenceGain(13)},
        {"Analog Config: incoming -20 dBFS = 0 dBu saved", kTopicFpAnalogReference, AnalogReference(0, -20),
         ReferenceGain(8)},
        {"Analog Config: -22 dBFS = +4 dBu saved", kTopicFpAnalogReference, AnalogReference(4, -22),
         ReferenceGain(2)},
        {"Analog Config: incoming -8 dBFS = 0 dBu (no picker text) saved", kTopicFpAnalogReference,
         AnalogReference(0, -8), ReferenceGain(20)},
    };
    for (const PageCase& c : cases)
        Apply(c);
    // A reference without its analogue level is refused: nothing moves.
    const Effect last = cases[std::size(cases) - 1].effect;
    Refuse(kTopicFpAnalogReference, R"({"ReferenceLevel":{"Digital":-16},"OriginFromFp":true})",
           "AppAnalogReference refused");
    EXPECT_EQ(Departures(last), "");
}

TEST_F(RackdMenuPagesProcessTest, UnitConfigAndHdmiPagesSetBacklightAndAesTermination)
{
    using mqnames::kTopicFpUnitSettings;
    const PageCase cases[] = {
        {"Unit Config: brightness picker to 80 (preview)", kTopicFpUnitSettings,
         UnitSettings(80, true, 1, 3, true, false, "YCbCr422", false), Panel(80, true)},
        {"Unit Config: AES termination off, brightness 40, Save && Exit", kTopicFpUnitSettings,
         UnitSettings(40, false, 1, 3, true, false, "YCbCr422", true), Panel(40, false)},
        {"Unit Config: brightness 100, AES termination on, Save && Exit", kTopicFpUnitSettings,
         UnitSettings(100, true, 1, 3, true, false, "YCbCr422", true), Panel(100, true)},
        {"Unit Config: brightness picker to 0 (preview)", kTopicFpUnitSettings,
         UnitSettings(0, true, 1, 3, true, false, "YCbCr422", false), Panel(0, true)},
        // The HDMI page's save carries the unit settings the state page
        // holds: they stay as they are.
        {"HDMI Settings: output off, Save and Exit", kTopicFpUnitSettings,
         UnitSettings(0, true, 1, 3, false, false, "RGB", true), Panel(0, true)},
    };
    const uint64_t seq = mpBoard->NextSeq();
    for (const PageCase& c : cases)
        Apply(c);
    // Unit settings that are not an object are refused: nothing moves.
    Refuse(kTopicFpUnitSettings, R"("Brightness")", "AppUnitSettings refused");
    EXPECT_EQ(Departures(cases[std::size(cases) - 1].effect), "");
    // Rackd keeps the HDMI settings for a transmitter it does not drive:
    // the ADV7511 is left alone.
    const int transmitter = mpBoard->FindSlot("/dev/i2c-2", 0x39);
    for (const SimLogEntry_t& e : mpBoard->LogSince(seq))
        EXPECT_FALSE(e.slot == transmitter && e.pid == rackd.Pid()) << "access " << e.seq << " to the ADV7511";
}

// The real Touchdeck, its Speaker Options page in front (its test input
// hook's "page 16"): one step of the left-bottom knob worked with simboard
// reaches the page through Rackd's encoder state, raises the focused treble
// by 2 dB, and the page's request, relayed, sets the amplifier's tone.
// (The fakes of the front panel's hardware-manager publishers keep their
// sockets; what Touchdeck publishes there plays no part here.)
TEST_F(RackdMenuPagesProcessTest, TheRealSpeakerOptionsPageTurnedByTheKnobSetsTheAmplifiersTreble)
{
#ifndef TOUCHDECK_PROGRAM
    GTEST_SKIP() << "Touchdeck is built without its test input hook";
#else
    cProcess touchdeck;
    cProcess::Options options;
    options.env = {"QT_QPA_PLATFORM=offscreen", "UNIT_FP_INPUT=1"};
    options.stdinPipe = true;
    ASSERT_TRUE(touchdeck.Start({TOUCHDECK_PROGRAM}, options)) << touchdeck.StartError();
    ASSERT_TRUE(touchdeck.WaitForOutput("DovEvuZira: Starting event loop.", kStartTimeout, cProcess::Stream::Stdout))
        << touchdeck.Describe();
    auto requests = [&] {
        std::vector<std::string> docs;
        for (const Received_t& m : mRelay.Requests())
            if (m.Topic() == mqnames::kTopicFpReqSpeakerOptions && m.frames.size() == 2)
                docs.push_back(m.frames[1]);
        return docs;
    };
    // Until the page is in front and Rackd's encoder state reaches it.
    ASSERT_TRUE(ResendUntil(
        [&] {
            (void)touchdeck.WriteStdin("page 16\n");
            Simboard("encoder left-bottom turn 1");
        },
        [&] { return !requests().empty(); }, kTimeout, Millis(1000)))
        << touchdeck.Describe() << "\n" << rackd.Describe();
    // Each step the page took raised the treble by 2 dB and was sent; the
    // amplifier follows the last.
    std::vector<std::string> sent;
    Effect effect;
    effect.bassDb = 0;
    const bool followed = WaitUntil(
        [&] {
            sent = requests();
            effect.trebleDb = 2 * int(sent.size());
            return Departures(effect).empty();
        },
        kTimeout);
    EXPECT_TRUE(followed) << sent.size() << " requests:" << Departures(effect);
    for (size_t i = 0; i < sent.size(); ++i)
        EXPECT_EQ(sent[i], SpeakerOptions(2 * int(i + 1), 0, 0, 0, false, false, "")) << i;
    (void)touchdeck.Stop();
#endif
}

} // namespace
