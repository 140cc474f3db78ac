#pragma once
// What the menu library's tests share: texts that are not one JSON object,
// and deep documents a recursive reader would not survive.

#include "FpPeerRecorder.h"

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

// Against ZeroMQ's slow joiners, before a test counts messages: repeats
// each send until the recorder has taken something new, then lets the
// repeats' echoes in. Returns the recorder's size to count from; 0 (with a
// test failure) when a send never got through.
inline size_t ThroughEach(fptest::cFpPeerRecorder& recorder, const std::vector<std::function<void()>>& sends)
{
    using testsupport::Millis;
    for (const std::function<void()>& send : sends) {
        const size_t before = recorder.Size();
        if (!testsupport::ResendUntil(send, [&] { return recorder.Size() > before; }, Millis(5000), Millis(20))) {
            ADD_FAILURE() << "a send never reached the recorder";
            return 0;
        }
    }
    testsupport::WaitUntil([] { return false; }, Millis(150));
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
