// Work handed from another thread (as GStreamer's threads hand it) to a GLib
// context: it runs there, with everything the posting thread wrote before
// Post in view, and in the ThreadSanitizer stage without a report, which
// needs the hand-over's order stated where ThreadSanitizer sees it (GLib's
// own lock it does not see). Work posted after Cancel is dropped unrun.

#include "ContextPoster.h"
#include "testsupport/Wait.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <future>
#include <string>
#include <thread>

namespace {

class ContextPosterTest : public ::testing::Test
{
protected:
    void SetUp() override { mpContext = g_main_context_new(); }
    void TearDown() override { g_main_context_unref(mpContext); }

    // Dispatches what is due on this thread until done (with a deadline).
    bool RunUntil(const bool& done)
    {
        return testsupport::WaitUntil(
            [&] {
                while (g_main_context_iteration(mpContext, FALSE))
                    ;
                return done;
            },
            testsupport::Millis(10000));
    }

    GMainContext* mpContext = nullptr;
};

TEST_F(ContextPosterTest, WorkFromAnotherThreadRunsOnTheContextWithWhatThatThreadWrote)
{
    cContextPoster poster(mpContext);
    std::promise<void> ran;
    bool done = false;
    std::string seen;
    std::thread::id where;
    // The posting thread stays until the work has run: only the hand-over
    // orders its writes before the work's reads, no join does.
    std::thread gst([&] {
        auto text = std::make_shared<std::string>("offer from a streaming thread");
        poster.Post([text, &seen, &where, &done] {
            seen = *text;
            where = std::this_thread::get_id();
            done = true;
        });
        ran.get_future().wait();
    });
    const bool finished = RunUntil(done);
    ran.set_value();
    gst.join();
    ASSERT_TRUE(finished);
    EXPECT_EQ(seen, "offer from a streaming thread");
    EXPECT_EQ(where, std::this_thread::get_id()) << "run on the context's thread";
}

TEST_F(ContextPosterTest, WorkPostedAfterCancelIsDroppedUnrun)
{
    cContextPoster poster(mpContext);
    bool ranBefore = false;
    bool ranAfter = false;
    poster.Post([&] { ranBefore = true; });
    ASSERT_TRUE(RunUntil(ranBefore));
    poster.Cancel();
    poster.Post([&] { ranAfter = true; });
    while (g_main_context_iteration(mpContext, FALSE))
        ;
    EXPECT_TRUE(ranBefore);
    EXPECT_FALSE(ranAfter);
}

} // namespace
