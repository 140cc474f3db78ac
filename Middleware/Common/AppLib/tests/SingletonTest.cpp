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

std::vector<std::string> gEvents;

template <int N>
class cProbe
{
public:
    static cProbe* GetInstance() { return cSingleton<cProbe>::Get(); }
    static void DeleteInstance() { cSingleton<cProbe>::Delete(); }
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
    cUser() { cProbe<9>::GetInstance(); gEvents.push_back("new user"); }
    ~cUser() { gEvents.push_back("delete user"); }
};

class SingletonTest : public ::testing::Test
{
protected:
    void SetUp() override { SingletonRegistry::ResetAll(); gEvents.clear(); }
    void TearDown() override { SingletonRegistry::ResetAll(); }
};

TEST_F(SingletonTest, ConcurrentFirstCallsCreateOneInstance)
{
    cProbe<1>::sConstructed = 0;
    std::vector<std::thread> threads;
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
    static std::string error;
    auto* p = cSingleton<cFailing>::GetOrCreate(
        []() -> cFailing* { throw std::runtime_error("no bus"); },
        [](const char* what) { error = what; });
    EXPECT_EQ(nullptr, p);
    EXPECT_EQ("no bus", error);
    EXPECT_EQ(nullptr, cSingleton<cFailing>::GetOrCreate([]() -> cFailing* { return nullptr; }, nullptr));
    EXPECT_EQ(0, SingletonRegistry::Count());
    EXPECT_NE(nullptr, cSingleton<cFailing>::GetOrCreate([] { return new cFailing(); }, nullptr));
}

TEST_F(SingletonTest, ExitDeletesLiveInstancesNewestFirst)
{
    int fds[2];
    ASSERT_EQ(0, pipe(fds));
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(fds[0]);
        static int out = fds[1];
        struct cWriter
        {
            static void Write(const char* s) { (void)!write(out, s, strlen(s)); }
        };
        struct A { ~A() { cWriter::Write("A"); } };
        struct B { ~B() { cWriter::Write("B"); } };
        cSingleton<A>::Get();
        cSingleton<B>::Get();
        std::exit(0);
    }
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
    EXPECT_EQ("BA", got);
}

} // namespace
