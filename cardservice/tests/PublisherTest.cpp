// What the card publishes, on real sockets in the network sandbox: the
// probe meter data and raw loudness frames (sizes and little-endian values
// as the message descriptions give them) on the probe's local endpoints,
// and "MXOptSDIStatus" on TCP port 2000 of the card's address, byte for
// byte, parsed back, and republished every 3 s on the fake clock.

#include "CardBoard.h"

#include "cardservice/FpgaLoudness.h"
#include "cardservice/FpgaMeters.h"
#include "cardservice/FpgaSdi.h"
#include "cardservice/JsonParser.h"
#include "cardservice/Loudness.h"
#include "cardservice/Meters.h"
#include "cardservice/PubHandler.h"
#include "cardservice/SdiSetStatus.h"
#include "MqEndpoint.h"
#include "MqNames.h"
#include "testsupport/CaptureStd.h"
#include "testsupport/LogCapture.h"
#include "testsupport/Sandbox.h"
#include "testsupport/SubRecorder.h"

#include <rapidjson/document.h>

using namespace cardd;
using testsupport::Millis;
using testsupport::Received_t;

namespace {

// An upper bound for waits on real sockets, reached only when something fails. The card's own 3 s
// period is counted on mClock instead, so a slow machine does not shift the republish times.
constexpr Millis kTimeout(10000);
// Used both to bind the publisher and to connect the states recorder. The two must stay the same
// address, or mStates receives nothing.
const char* kCardAddress = "169.254.2.3";

// Builds the value byte by byte, lowest byte first, so the result does not depend on the host's
// byte order: D4 C3 B2 A1 gives 0xA1B2C3D4. The cast through uint8_t keeps a byte such as 0x81
// from being sign-extended over the higher bits. The caller must keep at + size inside the frame
// and size at most 8.
uint64_t LittleEndian(const std::string& frame, size_t at, size_t size)
{
    uint64_t v = 0;
    for (size_t i = 0; i < size; ++i)
        v |= uint64_t(static_cast<uint8_t>(frame[at + i])) << (8 * i);
    return v;
}

// Here i counts samples, not bytes. The cast brings the sign back: the bytes A6 FD read as 0xFDA6,
// which is -602.
int16_t Int16(const std::string& frame, int i) { return static_cast<int16_t>(LittleEndian(frame, 2 * i, 2)); }

// Binds the publisher and connects one recorder to each endpoint: meter data, raw loudness and
// states. A test first sends until its recorder has joined, then looks at the recorded messages.
class PublisherTest : public cCardBoard
{
protected:
    void SetUp() override
    {
        cCardBoard::SetUp();
        // A fatal assertion in the base set-up returns only from that function, so it has to be
        // checked here before sockets are opened on a half-made board.
        if (HasFatalFailure())
            return;
        UNIT_REQUIRE_SANDBOX();
        mpPub = cPubHandler::GetInstance();
        ASSERT_NE(mpPub, nullptr);
        // The previous test's socket lets go of the port in the background.
        ASSERT_TRUE(testsupport::WaitUntil([&] { return mpPub->Init(kCardAddress); }, kTimeout));
        // The recorders start only after Init has succeeded, so a failed bind shows up as such and
        // not as a time-out in a test.
        ASSERT_TRUE(mMeterData.Start({MqIpcEndpoint("hwmProbeMeterDataPub-1.ipc")}, {""}));
        ASSERT_TRUE(mRaw.Start({MqIpcEndpoint("hwmProbeLuRawDataPub-1.ipc")}, {""}));
        ASSERT_TRUE(mStates.Start({MqTcpEndpoint(kCardAddress, 2000)}, {"MXOptSDIStatus"}));
    }
    void TearDown() override
    {
        // Google Test calls TearDown even when SetUp failed or skipped, so these calls can also
        // meet recorders that were never started.
        mMeterData.Stop();
        mRaw.Stop();
        mStates.Stop();
        cCardBoard::TearDown();
    }

    // Sends until the first message arrives (ZeroMQ's slow joiner); false on
    // time-out.
    bool Joined(testsupport::cSubRecorder& recorder, const std::function<void()>& send)
    {
        // May call send many times, so it must be repeatable, and several equal messages can be
        // recorded. That is why the tests look at the front message and never at the exact count.
        return testsupport::ResendUntil(send, [&] { return recorder.Size() > 0; }, kTimeout);
    }

    cPubHandler* mpPub = nullptr;
    testsupport::cSubRecorder mMeterData;
    testsupport::cSubRecorder mRaw;
    testsupport::cSubRecorder mStates;
};

TEST_F(PublisherTest, ProbeMeterDataIsSevenFramesOfTheDescribedSizes)
{
    MeterData_s r{};
    // Each meter gets its own value, so a shifted index shows. Peak runs 0, -100 to -1500 and Ave
    // 602 down to 588, with kNoLevel in the last place; negative values also check the sign on the
    // wire.
    for (int i = 0; i < kDisplayMeters; ++i) {
        r.Peak[i] = static_cast<int16_t>(-100 * i);
        r.Ave[i] = static_cast<int16_t>(i == 15 ? kNoLevel : 602 - i);
    }
    r.PhaseIndicator = 0x81;
    r.ClockSrcLockStatus = 1;
    r.MetersValidSrcBits = 0x8001;
    // Four different bytes, so that a swapped byte order cannot pass. The last frame is compared
    // with the literal bytes further down, without going through LittleEndian.
    r.PresetCount = 0xA1B2C3D4;
    ASSERT_TRUE(Joined(mMeterData, [&] { EXPECT_TRUE(mpPub->SendProbeMeterData(0, r, "ProbeMeterData-3")); }));
    const Received_t m = mMeterData.Messages().front();
    ASSERT_EQ(m.frames.size(), 7u);
    EXPECT_EQ(m.Topic(), "ProbeMeterData-3");
    // Sizes of the frames after the topic, hence the i + 1 below: two arrays of sixteen 16-bit
    // levels, 32 bytes each, then four 32-bit values.
    const size_t sizes[] = {32, 32, 4, 4, 4, 4};
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(m.frames[i + 1].size(), sizes[i]) << "frame " << i + 2;
    for (int i = 0; i < kDisplayMeters; ++i) {
        EXPECT_EQ(Int16(m.frames[1], i), r.Peak[i]);
        EXPECT_EQ(Int16(m.frames[2], i), r.Ave[i]);
    }
    EXPECT_EQ(LittleEndian(m.frames[3], 0, 4), 0x81u);
    EXPECT_EQ(LittleEndian(m.frames[4], 0, 4), 1u);
    EXPECT_EQ(LittleEndian(m.frames[5], 0, 4), 0x8001u);
    EXPECT_EQ(m.frames[6], std::string("\xD4\xC3\xB2\xA1", 4));

    EXPECT_FALSE(mpPub->SendProbeMeterData(1, r, "ProbeMeterData-3")) << "only probe index 0 has a socket";
    // The search starts here, but copies sent while joining may still arrive later under the old
    // topic. The predicate therefore picks the message by its topic instead of taking the next
    // one.
    const size_t before = mMeterData.Size();
    EXPECT_TRUE(mpPub->SendProbeMeterData(0, r, nullptr));
    auto named = mMeterData.WaitFor([](const Received_t& x) { return x.Topic() == "MeterData"; }, kTimeout, before);
    EXPECT_TRUE(named) << "a null topic is sent as MeterData";
}

TEST_F(PublisherTest, RawLoudnessIsFourFramesOf64And128And4Bytes)
{
    uint64_t sums[16];
    uint32_t peaks[16];
    for (int k = 0; k < 16; ++k) {
        // The sums need more than 32 bits and have bit 31 set, so a sum cut to 32 bits or
        // sign-extended from them would differ: for k = 0 the value is 0x100F0000000.
        sums[k] = (uint64_t(k + 1) << 40) | uint64_t(0xF0000000u + k);
        // The index sits in the upper half and a constant in the lower, so both halves of the word
        // are checked: k = 3 gives 0x30007.
        peaks[k] = 0x10000u * uint32_t(k) + 7;
    }
    ASSERT_TRUE(Joined(mRaw, [&] { EXPECT_TRUE(mpPub->SendLoudnessRawData(0, sums, peaks, 12, "ProbeLuRawData-1")); }));
    const Received_t m = mRaw.Messages().front();
    ASSERT_EQ(m.frames.size(), 4u);
    EXPECT_EQ(m.Topic(), "ProbeLuRawData-1");
    // The peaks travel before the sums, the reverse of the argument order: 16 values of 4 bytes,
    // then 16 of 8.
    ASSERT_EQ(m.frames[1].size(), 64u);
    ASSERT_EQ(m.frames[2].size(), 128u);
    ASSERT_EQ(m.frames[3].size(), 4u);
    for (int k = 0; k < 16; ++k) {
        EXPECT_EQ(LittleEndian(m.frames[1], 4 * k, 4), peaks[k]);
        EXPECT_EQ(LittleEndian(m.frames[2], 8 * k, 8), sums[k]);
    }
    EXPECT_EQ(LittleEndian(m.frames[3], 0, 4), 12u);
    EXPECT_FALSE(mpPub->SendLoudnessRawData(1, sums, peaks, 12, "ProbeLuRawData-1"));
    EXPECT_FALSE(mpPub->SendLoudnessRawData(0, sums, peaks, 12, nullptr)) << "no topic, nothing sent";
}

TEST_F(PublisherTest, TheTimersPublishWhatTheLogicHoldsForTheMappedChannels)
{
    ASSERT_NE(MakeProgramObjects(), nullptr);
    cMeters* meters = cMeters::GetInstance();
    cLoudness* loudness = cLoudness::GetInstance();
    cFpgaLoudness* block = cFpgaLoudness::GetInstance();
    ASSERT_TRUE(meters != nullptr && loudness != nullptr && block != nullptr);
    mpPub->SetProbeId(3);
    // Logic channel 7 gets a full-scale peak and an average of half scale. In hundredths of a
    // decibel these are 0 and 20 * log10(0.5) * 100, about -602, the values expected in the
    // message below.
    Card({"meter", "7", "32767", "16384"});
    Card({"channel", "7", "0x100000002", "777"});
    // This first read only takes in where the write pointer stands. The block added next moves the
    // pointer, and the second ReadBlock then has something new to fetch.
    ASSERT_FALSE(block->ReadBlock()); // the pointer as it stands
    Card({"block"});
    // One entry only: display channel 0 shows logic channel 7 and the others stay unmapped. That
    // gives bit 0 alone in the valid-source bits, kNoLevel for meter 1 and a zero sum for loudness
    // channel 1.
    const int32_t map[] = {7};
    cFpgaMeters::SetMeterMap(map, 1);
    cFpgaMeters::SetSignalValid(true);
    cFpgaLoudness::SetSignalValid(true);
    ASSERT_FALSE(block->ReadBlock());
    meters->Read();
    meters->Publish();
    EXPECT_EQ(mMeterData.Size(), 0u) << "not before the card's application server enables it";
    meters->SetEnabled(true);
    ASSERT_TRUE(Joined(mMeterData, [&] { meters->Publish(); }));
    ASSERT_TRUE(Joined(mRaw, [&] { loudness->Publish(); }));
    const Received_t m = mMeterData.Messages().front();
    EXPECT_EQ(m.Topic(), "ProbeMeterData-3") << "the probe's topic on the endpoint named with 1";
    EXPECT_EQ(Int16(m.frames[1], 0), 0);
    EXPECT_EQ(Int16(m.frames[2], 0), -602);
    EXPECT_EQ(Int16(m.frames[1], 1), kNoLevel);
    EXPECT_EQ(LittleEndian(m.frames[5], 0, 4), 1u) << "MetersValidSrcBits";
    EXPECT_EQ(LittleEndian(m.frames[6], 0, 4), 0xFFFFFFFFu) << "no input matrix yet: its count is -1";
    const Received_t raw = mRaw.Messages().front();
    EXPECT_EQ(raw.Topic(), "ProbeLuRawData-3");
    EXPECT_EQ(LittleEndian(raw.frames[1], 0, 4), 777u);
    EXPECT_EQ(LittleEndian(raw.frames[2], 0, 8), 0x100000002u);
    EXPECT_EQ(LittleEndian(raw.frames[2], 8, 8), 0u);
}

TEST_F(PublisherTest, ABindThatFailsIsLoggedAndTheStatesStayUnpublished)
{
    testsupport::cLogCapture log;
    ASSERT_TRUE(log.Ok()) << log.Error();
    // SetUp has already bound the card's address. The failed second Init must not leave that
    // binding in use, so IsTcpBound turns false and SendState refuses and logs the topic with its
    // text.
    EXPECT_FALSE(mpPub->Init("10.255.255.1"));
    EXPECT_FALSE(mpPub->IsTcpBound());
    EXPECT_EQ(log.Count("Failed to bind to tcp://10.255.255.1:2000"), 1u);
    EXPECT_FALSE(mpPub->SendState("MXOptSDIStatus", "{}"));
    EXPECT_EQ(log.Count("Failed to published: MXOptSDIStatus/{}"), 1u);
    mpPub->Clean();
    MeterData_s r{};
    EXPECT_FALSE(mpPub->SendProbeMeterData(0, r, "ProbeMeterData-1")) << "no probe socket after the clean-up";
}

// --- MXOptSDIStatus ----------------------------------------------------------

// The test's own marks on the states socket, told apart from the card's
// texts by their member.
constexpr const char* kMarkHead = R"({"TestMark":)";

// Adds marks to the states socket so that a test can tell what a tick published, and also that it
// published nothing. mFrom is the recorder index where the test's own messages begin; CardTexts
// drops the marks from any range.
class SdiStatusPublisherTest : public PublisherTest
{
protected:
    void SetUp() override
    {
        PublisherTest::SetUp();
        // A skip or a fatal failure in the parent's set-up ends only that function, so both are
        // checked before the publisher is used.
        if (HasFatalFailure() || IsSkipped())
            return;
        mpSdi = cSdiSetStatus::GetInstance();
        ASSERT_NE(mpSdi, nullptr);
        mpSdi->Init(0);
        // These joining texts lack the mark's head, so CardTexts would count them as the card's.
        // Taking mFrom from the Settle that follows keeps them out.
        ASSERT_TRUE(testsupport::ResendUntil([&] { mpPub->SendState("MXOptSDIStatus", "{}"); },
                                             [&] { return mStates.Size() > 0; }, kTimeout));
        // Joining may have sent several; the last of them is before the mark.
        mFrom = Settle();
    }
    // One 100 ms tick of the SDI timer; what it printed.
    std::string Tick()
    {
        mClock.Advance(100000000ull);
        return testsupport::StdoutOf([&] { mpSdi->Update(); });
    }
    // Sends a mark after what the card published so far and waits for it:
    // everything before it has then arrived (one socket, in order). Returns
    // the recorder's size just after the mark.
    size_t Settle()
    {
        // The running number makes each mark unique, so an earlier mark still in the recorder
        // cannot end the wait too soon.
        const std::string mark = kMarkHead + std::to_string(++mMarks) + "}";
        auto isMark = [&mark](const Received_t& r) { return r.frames.size() == 2 && r.frames[1] == mark; };
        EXPECT_TRUE(mpPub->SendState("MXOptSDIStatus", mark.c_str()));
        EXPECT_TRUE(testsupport::WaitUntil([&] { return mStates.Count(isMark) > 0; }, kTimeout)) << mark;
        const std::vector<Received_t> all = mStates.Messages();
        for (size_t i = 0; i < all.size(); ++i) {
            if (isMark(all[i]))
                return i + 1;
        }
        // Reached only when the mark never came, in which case the wait above has already failed
        // the test.
        return all.size();
    }
    // The card's texts among the messages [from, to), without the marks.
    std::vector<std::string> CardTexts(size_t from, size_t to) const
    {
        std::vector<std::string> out;
        const std::vector<Received_t> all = mStates.Messages();
        for (size_t i = from; i < to && i < all.size(); ++i) {
            // A message with the wrong number of frames is kept as a text of its own, so it spoils
            // the comparison instead of vanishing.
            const std::string text = all[i].frames.size() == 2 ? all[i].frames[1] : "(malformed)";
            if (text.rfind(kMarkHead, 0) != 0)
                out.push_back(text);
        }
        return out;
    }
    // The status texts published since the set-up, waiting for `n` of them.
    std::vector<std::string> Texts(size_t n)
    {
        // Waits for at least n texts but returns all that have arrived. Callers compare the size
        // as well, so a surplus text is noticed.
        EXPECT_TRUE(testsupport::WaitUntil([&] { return CardTexts(mFrom, mStates.Size()).size() >= n; }, kTimeout));
        return CardTexts(mFrom, mStates.Size());
    }

    cSdiSetStatus* mpSdi = nullptr;
    size_t mFrom = 0;
    int mMarks = 0;
};

// 4614 is 0x1206, the word input 0 of the simulated card holds without being set by a test. The
// blank before the last colon belongs to the expected bytes.
constexpr const char* kHd1080i =
    R"({"Status":4614,"Slot":0,"Cage":2,"Index":0,"ConnType":2,"StatusStr" :"HD/1080i/59.94Hz"})";

TEST_F(SdiStatusPublisherTest, TheTextIsByteForByteAndParsesBack)
{
    // Only bit 3 matters here; another test sets every other bit and still gets an unlocked input.
    cFpgaSdi::SetSourceStatus(8); // the main board sees the SDI lock
    // The video source index is one-based: 1 selects input 0, 2 selects input 1, and 0 selects
    // nothing new.
    cSdiSetStatus::SetVideoSourceIndex(1);
    const std::string printed = Tick();
    EXPECT_NE(printed.find("Status STR: HD/1080i/59.94Hz, is 12G suppported true"), std::string::npos) << printed;
    const std::vector<std::string> texts = Texts(1);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], kHd1080i);
    rapidjson::Document doc;
    doc.Parse(texts[0].c_str());
    ASSERT_TRUE(doc.IsObject());
    const char* keys[] = {"Status", "Slot", "Cage", "Index", "ConnType", "StatusStr"};
    size_t i = 0;
    for (auto m = doc.MemberBegin(); m != doc.MemberEnd() && i < 6; ++m, ++i)
        EXPECT_STREQ(m->name.GetString(), keys[i]) << "keys in order";
    EXPECT_EQ(doc["Status"].GetUint(), 0x1206u);
    EXPECT_EQ(doc["Slot"].GetUint(), 0u);
    EXPECT_EQ(doc["Cage"].GetUint(), 2u);
    EXPECT_EQ(doc["Index"].GetUint(), 0u);
    EXPECT_EQ(doc["ConnType"].GetUint(), 2u);
    EXPECT_STREQ(doc["StatusStr"].GetString(), "HD/1080i/59.94Hz");
}

TEST_F(SdiStatusPublisherTest, AnUnchangedStatusIsRepublishedOnceMoreThan3sHavePassed)
{
    cFpgaSdi::SetSourceStatus(8);
    cSdiSetStatus::SetVideoSourceIndex(1);
    std::vector<uint64_t> sentAt;
    const uint64_t start = mClock.Now();
    size_t seen = mFrom;
    // 100 ticks make 10 s. After the send at 100 ms, the tick at 3100 ms is exactly 3000 ms later
    // and sends nothing; the one at 3200 ms does. The next after 9400 ms would be 12500 ms, past
    // the end.
    for (int tick = 0; tick < 100; ++tick) {
        Tick();
        // What this tick published has arrived once the mark after it has.
        const size_t settled = Settle();
        if (!CardTexts(seen, settled).empty())
            sentAt.push_back((mClock.Now() - start) / 1000000ull);
        seen = settled;
    }
    // The first tick, then the first tick after more than 3000 ms each time.
    EXPECT_EQ(sentAt, (std::vector<uint64_t>{100, 3200, 6300, 9400}));
    for (const std::string& t : Texts(4))
        EXPECT_EQ(t, kHd1080i);
}

TEST_F(SdiStatusPublisherTest, AChangePublishesAtTheNextTickAndRestartsThePeriod)
{
    cFpgaSdi::SetSourceStatus(8);
    cSdiSetStatus::SetVideoSourceIndex(2); // input 1
    Card({"sdi-status", "1", "0x0B09"});  // 3G level A 1080p50
    Tick();
    for (int tick = 0; tick < 10; ++tick)
        Tick();
    // Clears bit 9 of the word, so 0x0B09 (2825) becomes 0x0909 (2313). This is the twelfth tick,
    // at 1200 ms.
    Card({"sdi-lock", "1", "0"});
    Tick();
    // These ticks run to 4100 ms. Were the period still counted from the first text at 100 ms, a
    // third would appear at 3200 ms and the size check below would fail.
    for (int tick = 0; tick < 29; ++tick)
        Tick(); // 2900 ms after the change: nothing more yet
    const std::vector<std::string> texts = Texts(2);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], R"({"Status":2825,"Slot":0,"Cage":2,"Index":1,"ConnType":2,"StatusStr" :"3G/1080p/50.00Hz"})");
    EXPECT_EQ(texts[1], R"({"Status":2313,"Slot":0,"Cage":2,"Index":1,"ConnType":2,"StatusStr" :"SIGNAL UNLOCKED"})");
    // The first of these ticks is exactly 3000 ms after the change and still silent; the second,
    // at 3100 ms, republishes.
    Tick();
    Tick();
    EXPECT_EQ(Texts(3).size(), 3u) << "the period runs from the change";
}

TEST_F(SdiStatusPublisherTest, NothingBeforeAnInputIsChosenAndIndexZeroKeepsTheChosenInput)
{
    cFpgaSdi::SetSourceStatus(8);
    // 4 s is longer than the republish period, so this rules out a periodic text as well as a
    // first one. The exact count of two at the end proves it.
    for (int tick = 0; tick < 40; ++tick)
        Tick(); // video source 0 from the start
    EXPECT_EQ(mpSdi->GetSelectedInput(), 0);
    cSdiSetStatus::SetVideoSourceIndex(1);
    Tick();
    cSdiSetStatus::SetVideoSourceIndex(0);
    // The new word goes to input 0, which must still be the one watched for the second text to
    // appear.
    Card({"sdi-status", "0", "0x0B09"});
    Tick();
    EXPECT_EQ(mpSdi->GetSelectedInput(), 1) << "input 0 stays selected";
    const std::vector<std::string> texts = Texts(2);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], kHd1080i);
    EXPECT_NE(texts[1].find(R"("Index":0)"), std::string::npos);
    EXPECT_NE(texts[1].find("3G/1080p/50.00Hz"), std::string::npos);
}

TEST_F(SdiStatusPublisherTest, WithoutTheMainBoardsLockTheInputReadsAsUnlocked)
{
    cSdiSetStatus::SetVideoSourceIndex(1);
    const uint64_t mark = Mark();
    Tick();
    EXPECT_EQ(AccessesSince(mark), 0u) << "the status word is not read";
    // The status is 0 and not 4614 because the input's word was never fetched.
    EXPECT_EQ(Texts(1)[0], R"({"Status":0,"Slot":0,"Cage":2,"Index":0,"ConnType":2,"StatusStr" :"SIGNAL UNLOCKED"})");
    cFpgaSdi::SetSourceStatus(0xF7); // every bit but 3
    Tick();
    EXPECT_EQ(AccessesSince(mark), 0u);
    cFpgaSdi::SetSourceStatus(8);
    Tick();
    EXPECT_EQ(Texts(2)[1], kHd1080i);
}

TEST_F(SdiStatusPublisherTest, ATwelveGSignalWhoseSecondWordChangesIsPublished)
{
    cFpgaSdi::SetSourceStatus(8);
    cSdiSetStatus::SetVideoSourceIndex(1);
    Card({"sdi-status", "0", "0x830B"}); // 12G 2160p60
    Card({"sdi-word2", "0", "0x89CA0101"});
    Tick();
    // An unchanged second word publishes nothing, so the two texts expected below come from the
    // first tick and the third. Only 300 ms pass, too little for a periodic repeat.
    Tick();
    Card({"sdi-word2", "0", "0x89CA0102"});
    const uint64_t mark = Mark();
    Tick();
    EXPECT_EQ(WritesTo(mark, kSdi + 0x20).size(), 0u);
    const std::vector<std::string> texts = Texts(2);
    ASSERT_EQ(texts.size(), 2u);
    // The text does not carry the second word, so a change in it shows only as the same text sent
    // again.
    EXPECT_EQ(texts[0], texts[1]) << "the same status word, republished for its second word";
    EXPECT_NE(texts[0].find("12G/2160p/60.00Hz"), std::string::npos);
    // The second word is read only for a locked 12G signal.
    Card({"sdi-status", "0", "0x0B09"});
    const uint64_t hd = Mark();
    Tick();
    size_t secondReads = 0;
    for (const SimLogEntry_t& e : LogSince(hd))
        secondReads += e.op == SimOp_Read && e.address == kSdi + 0x20 ? 1 : 0;
    EXPECT_EQ(secondReads, 0u);
}

} // namespace
