// The media-server protocol: what the publishers send (each a JSON object
// with its members in the protocol's order, texts escaped), how a server
// message is read, what a Cardcast stream does with each server message,
// the host name's replacement in candidates, and how many candidates of
// what length a stream takes.

#include "RemoteCandidates.h"
#include "ServerReaction.h"
#include "SignalMessages.h"

#include <json-glib/json-glib.h>

#include <gtest/gtest.h>

using namespace signalling;
using cardcast::DecideOnServerMessage;
using cardcast::Reaction;

namespace {

// Member names of a JSON object in their order, read by JSON-GLib (not the
// code under test's parser).
std::vector<std::string> Members(const std::string& json, JsonObject** object = nullptr, JsonParser** keep = nullptr)
{
    // The parser owns the whole tree it reads. An object handed out through `object` is borrowed
    // from it and is valid only as long as the parser lives, so a caller that wants the object
    // must also take the parser through `keep` and unref it when done.
    JsonParser* parser = json_parser_new();
    std::vector<std::string> names;
    // The root is looked at only after a successful load. Text that is not JSON, or whose root is
    // not an object, gives an empty list and leaves `*object` as the caller set it.
    if (json_parser_load_from_data(parser, json.c_str(), json.size(), nullptr) &&
        JSON_NODE_HOLDS_OBJECT(json_parser_get_root(parser))) {
        JsonObject* o = json_node_get_object(json_parser_get_root(parser));
        // JSON-GLib lists the members in the order they were added, which is what lets the tests
        // compare the order in the text. The list belongs to the caller but the names in it to the
        // object, so they are copied and g_list_free releases just the links.
        GList* list = json_object_get_members(o);
        for (GList* l = list; l != nullptr; l = l->next)
            names.emplace_back(static_cast<const char*>(l->data));
        g_list_free(list);
        if (object != nullptr)
            *object = o;
    }
    // The parser is handed over even when the load failed, so a caller passing `keep` has a
    // reference to release either way.
    if (keep != nullptr)
        *keep = parser;
    else
        g_object_unref(parser);
    return names;
}

TEST(SignalMessagesTest, PublishCarriesTheTokenAndTheMediaKind)
{
    // The two flags differ on purpose: were video and audio exchanged on the way into the message,
    // the two boolean checks below would fail.
    const cSecret text = PublishMessage("C7_U1_0_vstream", cSecret("abc123"), true, false);
    JsonObject* o = nullptr;
    JsonParser* parser = nullptr;
    EXPECT_EQ(Members(std::string(text.View()), &o, &parser),
              (std::vector<std::string>{"command", "streamId", "token", "video", "audio"}));
    // `o` is still null if the message did not parse as an object, so the test has to stop here
    // before the getters use it.
    ASSERT_NE(o, nullptr);
    EXPECT_STREQ(json_object_get_string_member(o, "command"), "publish");
    EXPECT_STREQ(json_object_get_string_member(o, "streamId"), "C7_U1_0_vstream");
    EXPECT_STREQ(json_object_get_string_member(o, "token"), "abc123");
    EXPECT_TRUE(json_object_get_boolean_member(o, "video"));
    EXPECT_FALSE(json_object_get_boolean_member(o, "audio"));
    g_object_unref(parser);
}

TEST(SignalMessagesTest, OfferAndCandidateEscapeTheirTexts)
{
    // Line breaks, quotes and a backslash cannot stand raw in a JSON string. Reading the message
    // back with JSON-GLib and comparing with the original shows that they were escaped and that
    // nothing was lost.
    const std::string sdp = "v=0\r\no=- 1 2 IN IP4 0.0.0.0\r\ns=\"quoted\"\\\r\n";
    JsonObject* o = nullptr;
    JsonParser* parser = nullptr;
    EXPECT_EQ(Members(OfferMessage("C7_U1_1_astream", sdp), &o, &parser),
              (std::vector<std::string>{"command", "streamId", "type", "sdp"}));
    ASSERT_NE(o, nullptr);
    EXPECT_STREQ(json_object_get_string_member(o, "type"), "offer");
    EXPECT_EQ(json_object_get_string_member(o, "sdp"), sdp);
    // The call of Members below overwrites `parser`, so this reference has to be released first.
    // It takes the tree behind `o` with it, so all checks on the offer belong above this line.
    g_object_unref(parser);

    const std::string candidate = "candidate:1 1 UDP 2015363327 169.254.2.3 40000 typ host";
    EXPECT_EQ(Members(CandidateMessage("C7_U1_1_astream", 2, candidate), &o, &parser),
              (std::vector<std::string>{"command", "streamId", "label", "id", "candidate"}));
    // The one index passed in, 2, appears twice in the message, as label and as id, and both are
    // numbers in this default form.
    EXPECT_EQ(json_object_get_int_member(o, "label"), 2);
    EXPECT_EQ(json_object_get_int_member(o, "id"), 2);
    EXPECT_EQ(json_object_get_string_member(o, "candidate"), candidate);
    g_object_unref(parser);
    // The main board's form sends the id as text.
    EXPECT_NE(CandidateMessage("x", 3, "c", true).find("\"id\":\"3\""), std::string::npos);
    // Compared as exact text, so spacing counts here too, unlike in the checks that go through the
    // parser.
    EXPECT_EQ(PingMessage(), "{\"command\":\"ping\"}");
}

TEST(SignalMessagesTest, ServerMembersAreReadOnlyWithTheirTypes)
{
    // The fallbacks given to value_or differ from the expected values (99 against 1, empty against
    // the text), so a member that was not read cannot pass for one that was.
    ServerMessage m = ParseServerMessage(R"({"command":"takeCandidate","label":1,"candidate":"c","streamId":"s"})");
    EXPECT_TRUE(m.isObject);
    EXPECT_EQ(m.command.value_or(""), "takeCandidate");
    EXPECT_EQ(m.label.value_or(99), 1u);
    EXPECT_EQ(m.candidate.value_or(""), "c");
    // Each member has the wrong JSON type: a number for command, text for label, a number for
    // candidate. The message still counts as an object; the members are just left unset, and "1"
    // is not converted to 1.
    m = ParseServerMessage(R"({"command":7,"label":"1","candidate":5})");
    EXPECT_TRUE(m.isObject);
    EXPECT_FALSE(m.command.has_value());
    EXPECT_FALSE(m.label.has_value());
    EXPECT_FALSE(m.candidate.has_value());
    // A label outside the unsigned 32-bit range is left unset instead of being wrapped: 4294967296
    // is 2^32, which cut to 32 bits would become 0 and name the first section.
    EXPECT_FALSE(ParseServerMessage(R"({"label":-1})").label.has_value());
    EXPECT_FALSE(ParseServerMessage(R"({"label":4294967296})").label.has_value());
    EXPECT_FALSE(ParseServerMessage("[1]").isObject);
    EXPECT_FALSE(ParseServerMessage("{").isObject);
    // Deep nesting is read without recursion.
    EXPECT_FALSE(ParseServerMessage(std::string(100000, '[')).isObject);
}

TEST(SignalMessagesTest, ReplaceAllReplacesEveryOccurrence)
{
    // The search goes from left to right and resumes behind each match, so matches do not overlap:
    // "aaa" with "aa" to "b" matches at 0, goes on at 2 and keeps the last "a", giving "ba". An
    // empty `from`, which would match at every position, leaves the text as it is.
    struct Case
    {
        const char* text;
        const char* from;
        const char* to;
        bool ignoreCase;
        const char* result;
    } cases[] = {
        {"a media.host b media.host", "media.host", "10.0.0.1", false, "a 10.0.0.1 b 10.0.0.1"},
        {"no host here", "media.host", "10.0.0.1", false, "no host here"},
        {"MEDIA.host", "media.host", "10.0.0.1", false, "MEDIA.host"},
        {"MEDIA.host", "media.host", "10.0.0.1", true, "10.0.0.1"},
        {"aaaa", "aa", "b", false, "bb"},
        {"aaa", "aa", "b", false, "ba"},
        {"x", "", "y", false, "x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReplaceAll(c.text, c.from, c.to, c.ignoreCase), c.result) << c.text;
}

TEST(ServerReactionTest, EachServerMessageHasItsReaction)
{
    struct Case
    {
        // A std::string, because the first row holds a NUL in its middle: a plain C string would
        // end there and leave a well-formed start command. The row expects the whole message to be
        // ignored, without ending the stream.
        std::string text;
        // Matters in the publish_started rows: the same text gives PublishStarted when this is
        // true and a plain Notification when it is false.
        bool video;
        Reaction reaction;
        bool ends;
        // In this table each fault also ends the stream, but not the other way round: Stop,
        // PublishFinished and SessionRestored end it without being a fault.
        bool fault;
    } cases[] = {
        {std::string("{\"command\":\"start\"}") + '\0' + "x", false, Reaction::Ignore, false, false},
        {"", false, Reaction::EndEmpty, true, true},
        {"not json", false, Reaction::EndNotJson, true, true},
        {"[\"start\"]", false, Reaction::EndNotJson, true, true},
        {"{\"streamId\":\"s\"}", false, Reaction::EndNoCommand, true, true},
        {"{\"command\":\"start\",\"streamId\":\"s\"}", false, Reaction::Start, false, false},
        {"{\"command\":\"takeConfiguration\",\"type\":\"answer\",\"sdp\":\"v=0\"}", false, Reaction::SetAnswer, false,
         false},
        {"{\"command\":\"takeConfiguration\",\"type\":\"answer\"}", false, Reaction::EndBadAnswer, true, true},
        {"{\"command\":\"takeConfiguration\",\"type\":\"answer\",\"sdp\":\"\"}", false, Reaction::EndBadAnswer, true,
         true},
        {"{\"command\":\"takeCandidate\",\"label\":0,\"candidate\":\"c\"}", false, Reaction::AddCandidate, false,
         false},
        {"{\"command\":\"takeCandidate\",\"candidate\":\"c\"}", false, Reaction::EndBadCandidate, true, true},
        {"{\"command\":\"takeCandidate\",\"label\":0}", false, Reaction::EndBadCandidate, true, true},
        {"{\"command\":\"pong\"}", false, Reaction::Pong, false, false},
        {"{\"command\":\"error\",\"definition\":\"streamIdInUse\"}", false, Reaction::ErrorDelete, true, true},
        {"{\"command\":\"error\",\"definition\":\"notSetRemoteDescription\"}", false, Reaction::ErrorDelete, true,
         true},
        {"{\"command\":\"error\",\"definition\":\"no_stream_exist\"}", false, Reaction::Error, true, true},
        {"{\"command\":\"error\"}", false, Reaction::Error, true, true},
        {"{\"command\":\"stop\"}", false, Reaction::Stop, true, false},
        {"{\"command\":\"notification\",\"definition\":\"publish_finished\"}", false, Reaction::PublishFinished, true,
         false},
        {"{\"command\":\"notification\",\"definition\":\"session_restored\"}", false, Reaction::SessionRestored, true,
         false},
        {"{\"command\":\"notification\",\"definition\":\"publish_started\"}", true, Reaction::PublishStarted, false,
         false},
        {"{\"command\":\"notification\",\"definition\":\"publish_started\"}", false, Reaction::Notification, false,
         false},
        {"{\"command\":\"notification\"}", false, Reaction::Notification, false, false},
        {"{\"command\":\"bogus\"}", false, Reaction::EndUnknownCommand, true, true},
        {"{\"command\":\"takeConfiguration\",\"type\":\"offer\",\"sdp\":\"v=0\"}", false, Reaction::EndUnknownCommand,
         true, true},
    };
    for (const Case& c : cases) {
        // Adds the message text to a failure of any of the three checks below, which do not print
        // it themselves.
        SCOPED_TRACE(c.text);
        const auto decision = DecideOnServerMessage(c.text, c.video);
        // The two checks after this one ask about the reaction returned, not the row's, so one
        // wrong decision can show up as several failures.
        EXPECT_EQ(decision.reaction, c.reaction);
        EXPECT_EQ(cardcast::EndsStream(decision.reaction), c.ends);
        EXPECT_EQ(cardcast::IsFault(decision.reaction), c.fault);
    }
}

TEST(ServerReactionTest, ServerErrorsAndNotificationsAreRelayedAsErrorRecords)
{
    // These are the reactions the table above gives for the error and notification commands. The
    // second list holds reactions to other commands, which must not produce a record.
    for (Reaction r : {Reaction::ErrorDelete, Reaction::Error, Reaction::PublishFinished, Reaction::SessionRestored,
                       Reaction::PublishStarted, Reaction::Notification})
        EXPECT_TRUE(cardcast::SendsErrorRecord(r));
    for (Reaction r : {Reaction::Start, Reaction::Stop, Reaction::Pong, Reaction::AddCandidate})
        EXPECT_FALSE(cardcast::SendsErrorRecord(r));
}

} // namespace

namespace {

// The candidates a media server sends: a real one tens, a hostile one
// without end or of any length.
TEST(RemoteCandidatesTest, AStreamTakesTensOfCandidatesButNotWithoutEnd)
{
    const std::string line = "candidate:1 1 UDP 2015363327 169.254.2.2 40000 typ host";
    cRemoteCandidates candidates;
    for (size_t i = 0; i < cRemoteCandidates::kMaxPerStream; ++i)
        ASSERT_EQ(candidates.Take(0, line), cRemoteCandidates::Verdict::Kept) << i;
    // Drain hands over what is waiting and leaves the queue empty, but does not give the stream a
    // new allowance: the limit counts what was taken over the stream's life.
    EXPECT_EQ(candidates.Drain().size(), cRemoteCandidates::kMaxPerStream);
    // Drained or not, the stream has had its share.
    EXPECT_EQ(candidates.Take(0, line), cRemoteCandidates::Verdict::TooMany);
    EXPECT_EQ(candidates.Take(0, line), cRemoteCandidates::Verdict::TooMany);
    // The two refused candidates were neither queued nor counted: nothing is left to drain, and
    // Taken stays at the limit.
    EXPECT_TRUE(candidates.Drain().empty());
    EXPECT_EQ(candidates.Taken(), cRemoteCandidates::kMaxPerStream);
}

TEST(RemoteCandidatesTest, CandidatesWaitInOrderAndAnOverlongOneEndsTheTaking)
{
    const struct
    {
        // The lengths stand on both sides of the limit: kMaxText itself is still kept and one more
        // is refused. An empty text is kept as well.
        size_t length;
        cRemoteCandidates::Verdict verdict;
    } cases[] = {
        {0, cRemoteCandidates::Verdict::Kept},
        {cRemoteCandidates::kMaxText, cRemoteCandidates::Verdict::Kept},
        {cRemoteCandidates::kMaxText + 1, cRemoteCandidates::Verdict::TooLong},
        {128 * 1024, cRemoteCandidates::Verdict::TooLong}, // a whole WebSocket message
    };
    for (const auto& c : cases) {
        // A new object for each row, because a refusal lasts: after one overlong candidate the
        // same object would answer the next row with TooMany.
        cRemoteCandidates candidates;
        // The first candidate has the higher section index, 3 before 1, so finding 3 in front
        // after the drain shows order of arrival, not order by section.
        ASSERT_EQ(candidates.Take(3, "first"), cRemoteCandidates::Verdict::Kept);
        EXPECT_EQ(candidates.Take(1, std::string(c.length, 'a')), c.verdict) << c.length;
        const auto pending = candidates.Drain();
        const bool kept = c.verdict == cRemoteCandidates::Verdict::Kept;
        // An overlong candidate is not queued but does not discard the one already waiting, hence
        // one entry instead of two. This must be an ASSERT, as the lines below index into
        // `pending`.
        ASSERT_EQ(pending.size(), kept ? 2u : 1u) << c.length;
        EXPECT_EQ(pending[0].mline, 3u);
        EXPECT_EQ(pending[0].text, "first");
        if (kept) {
            EXPECT_EQ(pending[1].text.size(), c.length);
        }
        // After a refusal nothing more is taken.
        EXPECT_EQ(candidates.Take(0, "next"), kept ? cRemoteCandidates::Verdict::Kept
                                                   : cRemoteCandidates::Verdict::TooMany);
    }
}

} // namespace
