#pragma once
// What the menu library's tests share: texts that are not one JSON object,
// and deep documents a recursive reader would not survive.

#include "FpPeerRecorder.h"
#include "JsonPublishWeb.h"
#include "ZmqQtPublisher.h"

#include <gtest/gtest.h>
#include "testsupport/Wait.h"

#include <functional>
#include <string>
#include <vector>

namespace menutest {

struct BadText
{
    const char* name;
    std::string text;
};

inline std::string Repeat(const std::string& piece, size_t times)
{
    std::string out;
    out.reserve(piece.size() * times);
    for (size_t i = 0; i < times; ++i)
        out += piece;
    return out;
}

inline std::vector<BadText> NonObjectTexts()
{
    return {
        {"Empty", ""},
        {"WhiteSpace", " \n\t"},
        {"Truncated", "{\"FpLocked\":true"},
        {"TrailingCharacters", "{} x"},
        {"TwoRoots", "{}{}"},
        {"TrailingComma", "{\"a\":1,}"},
        {"SingleQuotes", "{'a':1}"},
        {"ArrayRoot", "[1,2]"},
        {"StringRoot", "\"text\""},
        {"NumberRoot", "42"},
        {"NullRoot", "null"},
        {"DeepArrays", Repeat("[", 200000) + Repeat("]", 200000)},
        {"DeepArraysUnder64KiB", Repeat("[", 30000) + Repeat("]", 30000)},
        {"DeepObjectsUnfinished", Repeat("{\"a\":", 100000) + "1"},
        {"BadUtf8Escape", "{\"a\":\"\\uZZZZ\"}"},
    };
}

// One socket to get through before a test counts messages: a send of the
// test's own, repeated until the recorder takes something new, and how to
// put a message of any topic on the same socket.
struct Through
{
    std::function<void()> send;
    std::function<void(const char* topic, const std::string& text)> fence;
};

inline std::function<void(const char*, const std::string&)> FenceOn(cZmqQtPublisher& pub)
{
    return [&pub](const char* topic, const std::string& text) { pub.sltZmqPublish(topic, text.c_str()); };
}

// The application server's request socket, which the menu's writers share.
struct WebSocketFence : cJsonPublishWeb
{
    static void Put(const char* topic, const std::string& text) { EXPECT_TRUE(Send(topic, text)); }
};

// Against ZeroMQ's slow joiners, before a test counts messages: repeats
// each send until the recorder has taken something new. Repeats sent once
// the connection was up are still on their way then; a fence sent after
// them on the same socket arrives after all of them, so once it is in,
// nothing more of the set-up can arrive. Returns the recorder's size to
// count from; 0 (with a test failure) when a send or a fence never got
// through.
inline size_t ThroughEach(fptest::cFpPeerRecorder& recorder, const std::vector<Through>& throughs)
{
    using testsupport::Millis;
    static const char* const kFenceTopic = "TestFence";
    static unsigned serial = 0;
    for (const Through& through : throughs) {
        const size_t before = recorder.Size();
        if (!testsupport::ResendUntil(through.send, [&] { return recorder.Size() > before; }, Millis(5000),
                                      Millis(20))) {
            ADD_FAILURE() << "a send never reached the recorder";
            return 0;
        }
        const std::string token = std::to_string(++serial);
        through.fence(kFenceTopic, token);
        const auto fence = recorder.WaitFor(
            [&](const fptest::FpRecordedMessage& m) { return m.topic == kFenceTopic && m.body == token; },
            Millis(5000), before);
        if (!fence) {
            ADD_FAILURE() << "the fence after a send never reached the recorder";
            return 0;
        }
    }
    return recorder.Size();
}

// The frames of the next message at or after *next (then one past it),
// after checking its body against the front panels' document table; a
// single "<nothing>" when none came.
inline std::vector<std::string> NextChecked(const fptest::cFpPeerRecorder& recorder, size_t* next)
{
    const auto m = recorder.WaitFor([](const fptest::FpRecordedMessage&) { return true; },
                                    testsupport::Millis(5000), *next);
    if (!m)
        return {"<nothing>"};
    ++*next;
    EXPECT_TRUE(m->formOk) << m->topic << ": " << m->formWhy;
    return m->frames;
}

} // namespace menutest
