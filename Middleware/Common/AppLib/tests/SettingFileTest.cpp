// A file that a setting names is read only when it is a regular file of at
// most the size allowed; anything else placed under the name (a FIFO nobody
// writes, a device, a link, a folder) is refused at once, without waiting
// and without reading.

#include "SettingFile.h"

#include "testsupport/RunRootTest.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <future>
#include <string>

namespace {

class SettingFileTest : public testsupport::cRunRootTest
{
protected:
    std::string Path(const char* name) const { return mRunRoot.Path() + "/" + name; }

    void Write(const std::string& path, const std::string& text)
    {
        std::ofstream out(path, std::ios::binary);
        out << text;
        ASSERT_TRUE(out.good()) << path;
    }
};

TEST_F(SettingFileTest, RegularFilesWithinTheLimitAreReadWhole)
{
    const struct
    {
        const char* name;
        std::string text;
        size_t limit;
    } cases[] = {
        {"small", R"({"GatePasscode":"907381"})" "\n", 4096},
        {"empty", "", 16},
        {"exactly the limit", std::string(64, 'x'), 64},
        {"binary bytes", std::string("a\0b\xff", 4), 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Path("file");
        Write(path, c.text);
        std::string text = "left over";
        struct stat st {};
        EXPECT_EQ(ReadSettingFile(path, c.limit, &text, &st), 0);
        EXPECT_EQ(text, c.text);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_size, off_t(c.text.size()));
    }
}

TEST_F(SettingFileTest, AnythingElseUnderTheNameIsRefusedUnread)
{
    const std::string regular = Path("regular");
    Write(regular, "secret");
    ASSERT_EQ(symlink(regular.c_str(), Path("link").c_str()), 0);
    ASSERT_EQ(symlink("/dev/zero", Path("link-to-zero").c_str()), 0);
    ASSERT_EQ(mkdir(Path("folder").c_str(), 0700), 0);
    Write(Path("large"), std::string(65, 'x'));
    const struct
    {
        const char* name;
        std::string path;
        int error;
    } cases[] = {
        {"a link to a regular file", Path("link"), ELOOP},
        {"a link to a device", Path("link-to-zero"), ELOOP},
        {"an endless device", "/dev/zero", EINVAL},
        {"a folder", Path("folder"), EINVAL},
        {"one byte over the limit", Path("large"), EFBIG},
        {"missing", Path("missing"), ENOENT},
        // procfs reports size 0 for a text it then gives: a file whose
        // size does not tell what a read brings is not taken.
        {"a file that holds more than its size", "/proc/self/status", EAGAIN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = "left over";
        EXPECT_EQ(ReadSettingFile(c.path, 64, &text), c.error) << strerror(c.error);
        EXPECT_EQ(text, "");
    }
}

// A FIFO with no writer stalls a blocking open for ever: the read must
// return at once. Should it block after all, the test opens the FIFO's
// other end so that the waiting call ends and the failure is reported.
TEST_F(SettingFileTest, AFifoNobodyWritesIsRefusedWithoutWaiting)
{
    const std::string fifo = Path("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string text;
    auto read = std::async(std::launch::async, [&] { return ReadSettingFile(fifo, 64, &text); });
    const bool returned = read.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    if (!returned) {
        const int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        read.wait();
        if (writer >= 0)
            close(writer);
    }
    EXPECT_TRUE(returned) << "the read waited for a writer";
    EXPECT_EQ(read.get(), EINVAL);
    EXPECT_EQ(text, "");
}

} // namespace
