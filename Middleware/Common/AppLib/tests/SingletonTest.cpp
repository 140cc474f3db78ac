/*
 * Checks the life of singletons, from a first call raced by several threads to deletion at process
 * exit. The sample classes write to one shared event list as they are made and deleted, and the
 * tests compare that list with the order they expect. Some samples reach for another singleton
 * inside their own constructor, which shows how nested creation fixes the order of deletion and
 * how a look-up made too early is noted. The registry is shared by the whole process, so the
 * fixture empties it before and after each test.
 */
#include "Singleton.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// No lock guards this list: in the threaded test only the single construction writes to it.
std::vector<std::string> gEvents;

// Each N is a class of its own, with its own singleton and its own counter, so one template
// supplies as many unrelated singletons as a test needs.
template <int N>
class cProbe
{
public:
    static cProbe* GetInstance() { return cSingleton<cProbe>::Get(); }
    static void DeleteInstance() { cSingleton<cProbe>::Delete(); }
    // ResetAll does not set this back, so a test that reads it must zero it first.
    static int sConstructed;

private:
    friend class cSingleton<cProbe>;
    cProbe() { ++sConstructed; gEvents.push_back("new " + std::to_string(N)); }
    ~cProbe() { gEvents.push_back("delete " + std::to_string(N)); }
};
template <int N> int cProbe<N>::sConstructed = 0;

// Its constructor asks for another singleton, which therefore exists first
// and must outlive it.
class cUser
{
public:
    static cUser* GetInstance() { return cSingleton<cUser>::Get(); }

private:
    friend class cSingleton<cUser>;
    // The nested call finishes before this object counts as made, so probe 9 is the older of the
    // two and newest-first deletion removes the user before it.
    cUser() { cProbe<9>::GetInstance(); gEvents.push_back("new user"); }
    ~cUser() { gEvents.push_back("delete user"); }
};

// Its constructor only looks another singleton up: a start-up order makes
// that one first.
class cLooker
{
public:
    static cLooker* GetInstance() { return cSingleton<cLooker>::Get(); }
    cProbe<8>* mpFound = nullptr;

private:
    friend class cSingleton<cLooker>;
    // Existing() creates nothing: it gives null when probe 8 has not been made yet.
    cLooker() : mpFound(cSingleton<cProbe<8>>::Existing()) {}
};

struct Counters_t
{
    int value = 7;
};

class SingletonTest : public ::testing::Test
{
protected:
    // The list is cleared after the reset, since destructors run by ResetAll add their own
    // "delete" events to it.
    void SetUp() override { SingletonRegistry::ResetAll(); gEvents.clear(); }
    void TearDown() override { SingletonRegistry::ResetAll(); }
};

TEST_F(SingletonTest, ConcurrentFirstCallsCreateOneInstance)
{
    cProbe<1>::sConstructed = 0;
    std::vector<std::thread> threads;
    // Sized before the threads start, so each thread writes its own element and nothing
    // reallocates; the elements are read only after the joins.
    std::vector<cProbe<1>*> seen(16, nullptr);
    for (int i = 0; i < 16; ++i)
        threads.emplace_back([&seen, i] { seen[i] = cProbe<1>::GetInstance(); });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(1, cProbe<1>::sConstructed);
    for (auto* p : seen)
        EXPECT_EQ(seen[0], p);
    EXPECT_EQ(1, SingletonRegistry::Count());
}

TEST_F(SingletonTest, ResetAllDeletesNewestFirstAndLeavesNone)
{
    cProbe<1>::GetInstance();
    cUser::GetInstance(); // creates probe 9 first
    cProbe<2>::GetInstance();
    // Drops the "new" events so that only deletions are compared. The objects were made in the
    // order 1, 9, user, 2, and the list expected below is the reverse.
    gEvents.clear();
    SingletonRegistry::ResetAll();
    EXPECT_EQ((std::vector<std::string>{"delete 2", "delete user", "delete 9", "delete 1"}), gEvents);
    EXPECT_EQ(nullptr, cSingleton<cProbe<1>>::Existing());
    EXPECT_EQ(0, SingletonRegistry::Count());
}

TEST_F(SingletonTest, DeleteIsSafeTwiceAndUnregisters)
{
    cProbe<1>::GetInstance();
    cProbe<1>::DeleteInstance();
    cProbe<1>::DeleteInstance();
    EXPECT_EQ(nullptr, cSingleton<cProbe<1>>::Existing());
    EXPECT_EQ(0, SingletonRegistry::Count());
    // A single "delete 1" shows that the second call found nothing to delete.
    EXPECT_EQ((std::vector<std::string>{"new 1", "delete 1"}), gEvents);
    // A second life is a new object, registered again.
    EXPECT_NE(nullptr, cProbe<1>::GetInstance());
    EXPECT_EQ(1, SingletonRegistry::Count());
}

struct cFailing
{
};

TEST_F(SingletonTest, ThrowingOrNullCreationKeepsNothingAndRetries)
{
    // Static, so that the lambda below can assign to it without a capture.
    static std::string error;
    auto* p = cSingleton<cFailing>::GetOrCreate(
        []() -> cFailing* { throw std::runtime_error("no bus"); },
        [](const char* what) { error = what; });
    EXPECT_EQ(nullptr, p);
    EXPECT_EQ("no bus", error);
    // A creator that returns null is treated like one that throws: nothing is registered, and the
    // next call runs its creator again.
    EXPECT_EQ(nullptr, cSingleton<cFailing>::GetOrCreate([]() -> cFailing* { return nullptr; }, nullptr));
    EXPECT_EQ(0, SingletonRegistry::Count());
    EXPECT_NE(nullptr, cSingleton<cFailing>::GetOrCreate([] { return new cFailing(); }, nullptr));
}

TEST_F(SingletonTest, ExitDeletesLiveInstancesNewestFirst)
{
    int fds[2];
    ASSERT_EQ(0, pipe(fds));
    // The exit happens in a child process, so the test program itself goes on and reads through
    // the pipe what the destructors wrote.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(fds[0]);
        // Static because member functions of a local class cannot use automatic variables of the
        // function around them.
        static int out = fds[1];
        struct cWriter
        {
            static void Write(const char* s) { (void)!write(out, s, strlen(s)); }
        };
        struct A { ~A() { cWriter::Write("A"); } };
        struct B { ~B() { cWriter::Write("B"); } };
        cSingleton<A>::Get();
        cSingleton<B>::Get();
        // std::exit runs the exit handlers and static destructors; _exit would skip them and the
        // pipe would stay empty.
        std::exit(0);
    }
    // The parent must close its own write end, or the read loop would never see the end of the
    // pipe after the child is gone.
    close(fds[1]);
    std::string got;
    char buf[16];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0)
        got.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // A was made first and B second, so B is deleted first.
    EXPECT_EQ("BA", got);
}

// What a start-up order's check reads: the objects in the order they were
// made (a constructor's own Get makes its singleton first), not a class's
// static state, and each look-up that found nothing while an object was
// being made, once.
TEST_F(SingletonTest, TheRegistryNamesObjectsInOrderAndNotesEarlyLookUps)
{
    EXPECT_EQ(cStaticState<Counters_t>::Get()->value, 7);
    (void)cUser::GetInstance();
    (void)cLooker::GetInstance();
    EXPECT_EQ(cSingleton<cLooker>::Existing()->mpFound, nullptr);
    (void)cSingleton<cProbe<8>>::Existing(); // outside any making: not a note
    const std::vector<std::string> live = SingletonRegistry::LiveObjects();
    ASSERT_EQ(live.size(), 3u);
    EXPECT_EQ(live[0], "(anonymous namespace)::cProbe<9>");
    EXPECT_EQ(live[1], "(anonymous namespace)::cUser");
    EXPECT_EQ(live[2], "(anonymous namespace)::cLooker");
    EXPECT_EQ(SingletonRegistry::EarlyLookups(),
              std::vector<std::string>{"(anonymous namespace)::cLooker looked for (anonymous namespace)::cProbe<8>"});

    SingletonRegistry::ResetAll();
    EXPECT_TRUE(SingletonRegistry::LiveObjects().empty());
    EXPECT_TRUE(SingletonRegistry::EarlyLookups().empty());
    EXPECT_EQ(cStaticState<Counters_t>::Existing(), nullptr) << "renewed by ResetAll like the objects";
}

} // namespace
