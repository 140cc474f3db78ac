// The publishers' side of the WebSocket below libsoup: the opening
// handshake (held to RFC 6455's own example) and the frames followed on
// the input to bound one message, fragments together.

#include "WebSocketFrames.h"
#include "WebSocketHandshake.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A frame of `length` payload bytes as the server sends it (masked: as a
// client would).
std::string Frame(uint64_t length, bool fin, uint8_t opcode, bool masked = false, bool withPayload = true)
{
    // The first byte carries the final-fragment flag in its top bit and the opcode in the low
    // four, so a final text frame starts with 0x81 and an unfinished continuation with 0x00.
    std::string frame(1, static_cast<char>((fin ? 0x80 : 0) | opcode));
    const char mask = masked ? static_cast<char>(0x80) : 0;
    // Seven bits hold a length up to 125, since 126 and 127 announce a 16-bit or 64-bit length
    // after them.
    if (length < 126) {
        frame += static_cast<char>(mask | static_cast<char>(length));
    } else if (length <= 0xffff) {
        frame += static_cast<char>(mask | 126);
        // Network order, high byte first: 400 is written as 0x01 0x90.
        for (int shift = 8; shift >= 0; shift -= 8)
            frame += static_cast<char>(length >> shift & 0xff);
    } else {
        frame += static_cast<char>(mask | 127);
        for (int shift = 56; shift >= 0; shift -= 8)
            frame += static_cast<char>(length >> shift & 0xff);
    }
    // The key only takes up its four bytes and the payload is not XORed with it, which is enough
    // where only lengths are counted.
    if (masked)
        frame += "abcd";
    // Without its payload a frame can announce 2^40 bytes while the test allocates only the
    // header.
    if (withPayload)
        frame += std::string(static_cast<size_t>(length), 'x');
    return frame;
}

constexpr uint8_t kText = 0x1;
constexpr uint8_t kContinuation = 0x0;
constexpr uint8_t kPing = 0x9;

bool PassAll(cWebSocketFrames& frames, const std::string& bytes)
{
    return frames.Pass(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

bool PassByteByByte(cWebSocketFrames& frames, const std::string& bytes)
{
    bool ok = true;
    // Pass stands left of && so that every byte is fed even after a refusal; the other way round,
    // the short circuit would stop feeding at the first false.
    for (const char c : bytes)
        ok = frames.Pass(reinterpret_cast<const uint8_t*>(&c), 1) && ok;
    return ok;
}

struct FramesCase
{
    const char* what;
    std::string input;
    bool passes;
};

TEST(WebSocketFramesTest, AMessageIsBoundedWithItsFragmentsTogether)
{
    // The bound is inclusive: 400 + 400 + 200 = 1000 passes, while a last fragment of 201 is
    // refused. With pings in between, 500 + 500 still passes because their 2 x 125 bytes stay out
    // of the sum.
    const uint64_t bound = 1000;
    const std::vector<FramesCase> cases{
        {"a whole message", Frame(200, true, kText), true},
        {"fragments up to the bound", Frame(400, false, kText) + Frame(400, false, kContinuation) +
                                          Frame(200, true, kContinuation),
         true},
        {"one byte past it", Frame(400, false, kText) + Frame(400, false, kContinuation) +
                                 Frame(201, true, kContinuation),
         false},
        {"fragments that never end", Frame(400, false, kText) + Frame(400, false, kContinuation) +
                                         Frame(400, false, kContinuation),
         false},
        {"pings between fragments count for nothing",
         Frame(500, false, kText) + Frame(125, true, kPing) + Frame(125, true, kPing) + Frame(500, true, kContinuation),
         true},
        {"each message counts from zero", Frame(900, true, kText) + Frame(900, true, kText) + Frame(900, true, kText),
         true},
        {"a 16-bit length", Frame(70000, true, kText), false},
        {"a 64-bit length, refused at its header", Frame(uint64_t(1) << 40, true, kText, false, false), false},
        {"masked frames", Frame(600, false, kText, true) + Frame(400, true, kContinuation, true), true},
    };
    for (const FramesCase& c : cases) {
        // A refusal lasts, so each case and each way of feeding needs a counter of its own.
        cWebSocketFrames whole(bound);
        EXPECT_EQ(PassAll(whole, c.input), c.passes) << c.what;
        EXPECT_EQ(whole.Overflowed(), !c.passes) << c.what;
        // Single bytes split headers, extended lengths and masking keys across calls, so the
        // counter has to carry a half-read header from one call to the next.
        cWebSocketFrames bytes(bound);
        EXPECT_EQ(PassByteByByte(bytes, c.input), c.passes) << c.what << ", byte by byte";
    }
}

TEST(WebSocketFramesTest, ARefusalIsFinalAndCountsTheMessage)
{
    cWebSocketFrames frames(1000);
    EXPECT_FALSE(PassAll(frames, Frame(600, false, kText) + Frame(600, false, kContinuation)));
    // The count includes the fragment that broke the bound: 600 + 600.
    EXPECT_EQ(frames.MessageBytes(), 1200u);
    // Ten bytes would fit as a message of their own, but the counter does not recover once it has
    // refused.
    EXPECT_FALSE(PassAll(frames, Frame(10, true, kText)));
}

TEST(WebSocketHandshakeTest, TheAcceptKeyIsTheOneOfTheStandardsExample)
{
    // RFC 6455, section 1.3.
    EXPECT_EQ(websockethandshake::AcceptFor("dGhlIHNhbXBsZSBub25jZQ=="), "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=");
    const std::string key = websockethandshake::NewKey();
    // Base64 turns 16 bytes into 24 characters, padding included.
    EXPECT_EQ(key.size(), 24u);
    EXPECT_NE(key, websockethandshake::NewKey());
}

TEST(WebSocketHandshakeTest, TheRequestAsksForTheUpgradeOfItsTarget)
{
    EXPECT_EQ(websockethandshake::Request("media.example", 5443, "/WebRTCAppEE/websocket", "a2V5"),
              "GET /WebRTCAppEE/websocket HTTP/1.1\r\nHost: media.example:5443\r\nUpgrade: websocket\r\n"
              "Connection: Upgrade\r\nSec-WebSocket-Key: a2V5\r\nSec-WebSocket-Version: 13\r\n\r\n");
    // An IPv6 address needs brackets, or its colons would run into the one before the port.
    EXPECT_NE(websockethandshake::Request("fd00::2", 443, "/", "a2V5").find("Host: [fd00::2]:443\r\n"),
              std::string::npos);
}

struct ReplyCase
{
    const char* what;
    std::string head;
    bool accepted;
};

TEST(WebSocketHandshakeTest, OnlyAReplyThatSwitchesToTheOfferedProtocolIsAccepted)
{
    // The reply's accept value is derived from this key, so the two constants must change
    // together.
    const std::string key = "dGhlIHNhbXBsZSBub25jZQ==";
    const std::string accept = "Sec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=\r\n";
    const std::string upgrade = "Upgrade: websocket\r\nConnection: Upgrade\r\n";
    const std::string ok = "HTTP/1.1 101 Switching Protocols\r\n";
    const std::vector<ReplyCase> cases{
        {"the standard's reply", ok + upgrade + accept + "\r\n", true},
        {"names and tokens in any case", ok + "upgrade: WebSocket\r\nconnection: keep-alive, upgrade\r\n" + accept +
                                             "\r\n",
         true},
        {"not switching", "HTTP/1.1 200 OK\r\n" + upgrade + accept + "\r\n", false},
        {"no upgrade", ok + "Connection: Upgrade\r\n" + accept + "\r\n", false},
        {"another accept key", ok + upgrade + "Sec-WebSocket-Accept: AAAAAAAAAAAAAAAAAAAAAAAAAAA=\r\n\r\n", false},
        {"no accept key", ok + upgrade + "\r\n", false},
        {"an extension not offered", ok + upgrade + accept + "Sec-WebSocket-Extensions: permessage-deflate\r\n\r\n",
         false},
        {"a protocol not offered", ok + upgrade + accept + "Sec-WebSocket-Protocol: chat\r\n\r\n", false},
        {"not HTTP", "garbage\r\n\r\n", false},
    };
    for (const ReplyCase& c : cases) {
        // Fresh for each case, so that a message left by an earlier refusal cannot fail an
        // accepted reply. The error must be empty exactly when the reply is accepted.
        std::string error;
        EXPECT_EQ(websockethandshake::Accepted(c.head, key, &error), c.accepted) << c.what << ": " << error;
        EXPECT_EQ(error.empty(), c.accepted) << c.what;
    }
}

TEST(WebSocketHandshakeTest, TheReplyHeadEndsAtItsBlankLine)
{
    // Zero means the head is still incomplete: the last header line has ended, but no blank line
    // follows.
    EXPECT_EQ(websockethandshake::HeadLength("HTTP/1.1 101 x\r\nA: b\r\n"), 0u);
    // 16 + 6 + 2 = 24 bytes. The frame that arrived right behind the head is not counted, so a
    // caller can tell where frames begin.
    EXPECT_EQ(websockethandshake::HeadLength("HTTP/1.1 101 x\r\nA: b\r\n\r\n\x81\x02hi"), 24u);
}

} // namespace
