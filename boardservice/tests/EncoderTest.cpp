// The four front encoders on the simulated logic, polled every 10 ms on the
// fake clock: what a person does at the panel (turns, presses, releases,
// holds) against the "HwmEncoderState_*" documents and the callbacks through
// which the volume and balance knobs act.

#include "PanelFixture.h"
#include "boardservice/EncoderCallbacks.h"

#include <map>

namespace {

using rackd::cEncoder;
using rackd::cEncoderSet;

// Ten milliseconds in nanoseconds, the unit of the fake clock. 100 polls make one second, so loops
// of 250 and 150 polls stand for 2.5 s and 1.5 s.
constexpr uint64_t kPollNs = 10'000'000;
// Indexed by encoder number: the same number goes into the simulator commands and comes back as
// "RotaryNo", so the order here must match the set's numbering.
const char* const kTopics[4] = {"HwmEncoderState_Right-Top", "HwmEncoderState_Right-Bottom",
                                "HwmEncoderState_Left-Top", "HwmEncoderState_Left-Bottom"};

// The document as the panels read it: members in this order, compact.
std::string Doc(int count, int change, int state, int stateChange, int presses, int releases, int encoder)
{
    // The fixed text takes 112 characters and seven ints at most 11 each, 189 in all plus the
    // terminator, so 200 cannot truncate. Adding a member means counting again.
    char buf[200];
    std::snprintf(buf, sizeof buf,
                  "{\"CountAbsolute\":%d,\"CountChange\":%d,\"SwitchAbsolute\":%d,\"SwitchChange\":%d,"
                  "\"PressedCount\":%d,\"ReleasedCount\":%d,\"RotaryNo\":%d}",
                  count, change, state, stateChange, presses, releases, encoder);
    return buf;
}

// One 10 ms poll: the logic inputs made before it, the documents after it.
struct Poll_t {
    // Each inner list is one simulator command split into words, applied in order. An empty list
    // leaves the logic untouched for that poll.
    std::vector<std::vector<std::string>> inputs;
    // The exact documents expected on the encoder's topic, in order; an empty list demands
    // silence.
    std::vector<std::string> docs;
};

struct EncoderScenario_t {
    const char* name;
    int encoder; // whose documents are checked
    std::vector<std::vector<std::string>> before; // logic state before the first poll
    std::vector<Poll_t> polls;
};

// Each row starts with a silent poll, because the first read only sets the baseline. In the
// expected documents the switch reads 2 when pressed and 4 when released, and SwitchChange is 1
// when only the position moved. The change is taken as a signed 8-bit step: 200 steps read as 200
// - 256 = -56 while the position still says 200, and 32767 to -32768 reads as +1. A press and a
// turn seen in one poll give two documents, the switch first with the old position.
const EncoderScenario_t kEncoderScenarios[] = {
    {"FirstPollOnlyLearnsTheCounters", 1, {{"encoder", "1", "100", "0x00030003"}}, {{{}, {}}, {{}, {}}}},
    {"TurnsPublishTheirChange",
     1,
     {},
     {{{}, {}},
      {{{"turn", "1", "3"}}, {Doc(3, 3, 4, 1, 0, 0, 1)}},
      {{{"turn", "1", "-5"}}, {Doc(-2, -5, 4, 1, 0, 0, 1)}},
      {{}, {}}}},
    {"PositionWrapReadsAsOneStep",
     3,
     {{"encoder", "3", "32767"}},
     {{{}, {}}, {{{"turn", "3", "1"}}, {Doc(-32768, 1, 4, 1, 0, 0, 3)}}}},
    {"TwoHundredStepsInOnePollReadAsMinus56",
     3,
     {},
     {{{}, {}}, {{{"turn", "3", "200"}}, {Doc(200, -56, 4, 1, 0, 0, 3)}}}},
    {"PressThenReleaseAreTwoMessages",
     1,
     {{"encoder", "1", "0", "0x00070007"}},
     {{{}, {}},
      {{{"press", "1"}}, {Doc(0, 0, 2, 2, 8, 7, 1)}},
      {{}, {}},
      {{{"release", "1"}}, {Doc(0, 0, 4, 4, 8, 8, 1)}},
      {{}, {}}}},
    {"PressAndReleaseWithinOnePollIsNoEvent", 1, {}, {{{}, {}}, {{{"press", "1"}, {"release", "1"}}, {}}}},
    {"TurnWhilePressedCarriesTheTurnAlone",
     1,
     {},
     {{{}, {}},
      {{{"press", "1"}, {"turn", "1", "2"}}, {Doc(0, 0, 2, 2, 1, 0, 1), Doc(2, 2, 2, 1, 1, 0, 1)}}}},
};

class EncoderScenarioTest : public cPanelFixture, public ::testing::WithParamInterface<EncoderScenario_t>
{
};

TEST_P(EncoderScenarioTest, DocumentsPerPoll)
{
    const EncoderScenario_t& s = GetParam();
    // Applied before the set is fetched and first polled, so these values belong to the baseline
    // and must not appear as turns or presses.
    for (const auto& input : s.before)
        Input(input);
    cEncoderSet* set = cEncoderSet::GetInstance();
    ASSERT_NE(set, nullptr);
    int n = 0;
    for (const Poll_t& poll : s.polls) {
        SCOPED_TRACE("poll " + std::to_string(++n));
        for (const auto& input : poll.inputs)
            Input(input);
        // Time moves before the poll, so every Process call sees the clock 10 ms further on.
        mClock.Advance(kPollNs);
        set->Process();
        EXPECT_EQ(Published(kTopics[s.encoder]), poll.docs);
    }
}

// The row's name becomes part of the test name, so it must be unique and hold only letters, digits
// and underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Scenarios, EncoderScenarioTest, ::testing::ValuesIn(kEncoderScenarios),
                         [](const ::testing::TestParamInfo<EncoderScenario_t>& row) { return row.param.name; });

class EncoderTest : public cPanelFixture
{
protected:
    // What the set published since the last call, per topic.
    std::map<std::string, std::vector<std::string>> Take()
    {
        // Grouping keeps the order of documents within a topic but loses the order between topics.
        std::map<std::string, std::vector<std::string>> out;
        for (const auto& [topic, json] : mpSink->Take())
            out[topic].push_back(json);
        return out;
    }
    void Poll(cEncoderSet& set)
    {
        mClock.Advance(kPollNs);
        set.Process();
    }
};

TEST_F(EncoderTest, EachEncoderPublishesUnderItsOwnTopicAndNumber)
{
    cEncoderSet* set = cEncoderSet::GetInstance();
    ASSERT_NE(set, nullptr);
    Poll(*set);
    for (int n = 0; n < cEncoderSet::kCount; ++n) {
        SCOPED_TRACE(n);
        ASSERT_NE(set->GetEncoder(n), nullptr);
        EXPECT_STREQ(set->GetEncoder(n)->GetTopic(), kTopics[n]);
        // Each encoder turns by a different amount, n + 1 steps, so a mixed-up channel shows in
        // the values too: encoder 2 must report position 3 and change 3.
        Input({"turn", std::to_string(n), std::to_string(n + 1)});
        Poll(*set);
        const auto published = Take();
        // One topic in the whole output proves that turning one encoder makes the others publish
        // nothing.
        ASSERT_EQ(published.size(), 1u);
        EXPECT_EQ(published.begin()->first, kTopics[n]);
        EXPECT_EQ(published.begin()->second, std::vector<std::string>{Doc(n + 1, n + 1, 4, 1, 0, 0, n)});
    }
    EXPECT_EQ(set->GetEncoder(4), nullptr);
    EXPECT_EQ(set->GetEncoder(-1), nullptr);
}

TEST_F(EncoderTest, HoldingForTwoAndAHalfSecondsGivesPressedHeldReleased)
{
    cEncoderSet* set = cEncoderSet::GetInstance();
    ASSERT_NE(set, nullptr);
    Poll(*set);
    Input({"press", "0"});
    std::vector<std::string> docs;
    std::vector<uint64_t> at;
    // Taken after the press is set but before any poll, so the times in the list are milliseconds
    // from the press at the panel.
    const uint64_t start = mClock.Now();
    for (int i = 0; i < 250; ++i) { // 2.5 s of polls
        Poll(*set);
        for (const std::string& d : Published(kTopics[0])) {
            docs.push_back(d);
            at.push_back((mClock.Now() - start) / 1'000'000);
        }
    }
    Input({"release", "0"});
    Poll(*set);
    for (const std::string& d : Published(kTopics[0]))
        docs.push_back(d);
    ASSERT_EQ(docs.size(), 3u);
    // Pressed, held and released read as switch states 2, 3 and 4. The press count stays 1 through
    // the hold; only the release raises the second count.
    EXPECT_EQ(docs[0], Doc(0, 0, 2, 2, 1, 0, 0));
    EXPECT_EQ(docs[1], Doc(0, 0, 3, 3, 1, 0, 0));
    EXPECT_EQ(docs[2], Doc(0, 0, 4, 4, 1, 1, 0));
    // Held once more than a second after the press was seen.
    ASSERT_EQ(at.size(), 2u);
    // The hold needs strictly more than 1000 ms. With 10 ms polls the earliest possible gap is
    // 1010 ms, and the upper bound leaves room for one poll more.
    EXPECT_GT(at[1] - at[0], 1000u);
    EXPECT_LE(at[1] - at[0], 1020u);
}

TEST_F(EncoderTest, FailedReadsMakeUpNoPressAndNoTurn)
{
    // Non-zero starting counters matter: a failed read taken as zero would show up as a turn of -5
    // and as changed press counts.
    Input({"encoder", "2", "5", "0x00020002"});
    cEncoderSet* set = cEncoderSet::GetInstance();
    ASSERT_NE(set, nullptr);
    Poll(*set);
    // Both reads of the volume knob fail for one poll, then work again unchanged.
    Fault(84, SimFault_Read, 1);
    Fault(88, SimFault_Read, 1);
    Poll(*set);
    // This second poll reads successfully again; returning to the old values must not count as a
    // change either.
    Poll(*set);
    EXPECT_EQ(Take().size(), 0u);
    // A real turn afterwards is measured from the last good read.
    Input({"turn", "2", "1"});
    Poll(*set);
    // Position 5 plus one step gives 6 with change 1, and the press and release counts are still
    // the 2 and 2 set at the start.
    EXPECT_EQ(Published(kTopics[2]), std::vector<std::string>{Doc(6, 1, 4, 1, 2, 2, 2)});
}

// Callbacks of a test: the topics they were called with.
std::vector<std::string> gReleased, gTurned;
// The set takes plain function pointers, which cannot carry a test object, so the recorders write
// to globals.
int RecordReleased(const char* topic)
{
    gReleased.emplace_back(topic);
    return 0;
}
int RecordTurned(const char* topic)
{
    gTurned.emplace_back(topic);
    return 0;
}

TEST_F(EncoderTest, CallbacksFollowEachReleaseAndEachTurn)
{
    // The globals outlive a test, so calls recorded earlier in the same process must be dropped
    // first.
    gReleased.clear();
    gTurned.clear();
    cEncoderSet* set = cEncoderSet::GetInstance();
    ASSERT_NE(set, nullptr);
    set->SetCallbacks(&RecordReleased, &RecordTurned);
    Poll(*set);
    Input({"press", "3"});
    Poll(*set);
    EXPECT_TRUE(gReleased.empty());
    Input({"release", "3"});
    Input({"turn", "1", "-1"});
    Poll(*set);
    Input({"press", "3"});
    Input({"release", "3"}); // within one poll: no release event
    Poll(*set);
    // Exactly one entry: the press alone called nothing, and the press and release inside one poll
    // added nothing.
    EXPECT_EQ(gReleased, std::vector<std::string>{kTopics[3]});
    EXPECT_EQ(gTurned, std::vector<std::string>{kTopics[1]});
}

TEST_F(EncoderTest, ReleasingTheBalanceKnobRecentresWithoutAWriteWhenCentred)
{
    rackd::cBalance* balance = rackd::cBalance::GetInstance();
    ASSERT_NE(balance, nullptr);
    balance->Process(); // reads the centre
    cEncoderSet* set = cEncoderSet::GetInstance();
    ASSERT_NE(set, nullptr);
    set->SetCallbacks(&rackd::OnEncoderReleased, &rackd::OnEncoderTurned);
    Poll(*set);
    Input({"press", "0"});
    Poll(*set);
    Input({"release", "0"});
    Poll(*set);
    // Drops what was published so far, so the balance document checked below comes from the
    // Process call that follows.
    Take();
    Mark();
    balance->Process();
    // Already at 511, so no level is requested, yet the release still brings out a balance
    // document.
    EXPECT_EQ(LevelRequests(kMapBalance), std::vector<uint32_t>{});
    EXPECT_EQ(Published("HwmBalance"), std::vector<std::string>{"{\"Value\":511,\"ValueInPrcntForLeft\":4995}"});
    // Off centre, the release writes the centre.
    Input({"knob", "balance", "800"});
    // The new position is polled and processed before the press, so the balance knows it is off
    // centre when the release arrives.
    Poll(*set);
    balance->Process();
    Input({"press", "0"});
    Poll(*set);
    Input({"release", "0"});
    Poll(*set);
    Mark();
    balance->Process();
    // The mark was set after the release was polled, so this shows that the callback only leaves a
    // request and the balance's own Process writes it.
    EXPECT_EQ(LevelRequests(kMapBalance), std::vector<uint32_t>{511});
}

TEST_F(EncoderTest, VolumeKnobReleaseTogglesMuteAfterAHoldToo)
{
    rackd::cVolume* volume = rackd::cVolume::GetInstance();
    ASSERT_NE(volume, nullptr);
    // A level other than zero is set first, so that the mute's write of 0 is a real change.
    ASSERT_TRUE(volume->RequestVolume(600));
    volume->Process();
    cEncoderSet* set = cEncoderSet::GetInstance();
    ASSERT_NE(set, nullptr);
    set->SetCallbacks(&rackd::OnEncoderReleased, &rackd::OnEncoderTurned);
    Poll(*set);
    Input({"press", "2"});
    // 1.5 s of polls, past the one-second hold limit, so the release ends a held press and not a
    // short one.
    for (int i = 0; i < 150; ++i) // held
        Poll(*set);
    Input({"release", "2"});
    Poll(*set);
    Mark();
    volume->Process();
    EXPECT_EQ(LevelRequests(kMapVolume), std::vector<uint32_t>{0});
    EXPECT_TRUE(volume->IsMuted());
    // Turning it unmutes at the level the logic reached.
    Input({"knob", "volume", "80"});
    Poll(*set);
    volume->Process();
    EXPECT_FALSE(volume->IsMuted());
    EXPECT_EQ(volume->GetState(), 0);
    // The level to restore follows the knob to 80; the 600 from before the mute is gone.
    EXPECT_EQ(volume->GetRestoreVolume(), 80u);
}

TEST_F(EncoderTest, CallbacksCompareTopicsWithoutCaseAndIgnoreOthers)
{
    rackd::cBalance* balance = rackd::cBalance::GetInstance();
    rackd::cVolume* volume = rackd::cVolume::GetInstance();
    ASSERT_NE(balance, nullptr);
    ASSERT_NE(volume, nullptr);
    // Off centre on purpose: at the centre a wrongly accepted topic would request no write and go
    // unnoticed.
    Input({"knob", "balance", "100"});
    balance->Process();
    EXPECT_EQ(rackd::OnEncoderReleased(nullptr), 0);
    EXPECT_EQ(rackd::OnEncoderReleased("HwmEncoderState_Right-Bottom"), 0);
    EXPECT_EQ(rackd::OnEncoderTurned("HwmEncoderState_Left-Bottom"), 0);
    Mark();
    balance->Process();
    EXPECT_EQ(LevelRequests(kMapBalance), std::vector<uint32_t>{});
    // The same topic in other letter case must act. No new mark is needed, since the list was just
    // shown to be empty, so the single 511 comes from this call.
    EXPECT_EQ(rackd::OnEncoderReleased("hwmencoderstate_RIGHT-TOP"), 0);
    balance->Process();
    EXPECT_EQ(LevelRequests(kMapBalance), std::vector<uint32_t>{511});
}

} // namespace
