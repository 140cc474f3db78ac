// The hardware-information file: its exact bytes, and how it replaces the
// file before it.

#include "HwInfoFile.h"

#include "testsupport/LogCapture.h"
#include "testsupport/RunRootTest.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Input and expected output for one call of Build.
struct BuildCase {
    const char* name;
    std::string mac;
    // Each entry is given as QPN, name, ArtRev, AssyRev, while the text has AssyRev before ArtRev.
    // So {"604283", "Motherboard", "B", "2"} must give "AssyRev":"2","ArtRev":"B".
    std::vector<PcbInfo_t> boards;
    int bootId;
    std::string text;
};

// The expected texts are raw strings: \n and \t in them are a backslash and a letter, whereas the
// inputs hold the real control characters.
const BuildCase kBuildCases[] = {
    {"default board, no EEPROM", "", {{"604283", "Motherboard", "A", "1"}}, 255,
     R"({"ManagementMac":"","PcbInfo":{"Motherboard":{"QPN":"604283","AssyRev":"1","ArtRev":"A"}},"BootId":255})"},
    {"empty board list", "02:00:00:10:00:01", {}, 0, R"({"ManagementMac":"02:00:00:10:00:01","PcbInfo":{},"BootId":0})"},
    {"two boards in list order", "00:11:22:33:44:55",
     {{"604283", "Motherboard", "B", "2"}, {"604217", "LCD Adapter", "A", "1"}}, 3,
     R"({"ManagementMac":"00:11:22:33:44:55","PcbInfo":{"Motherboard":{"QPN":"604283","AssyRev":"2","ArtRev":"B"},)"
     R"("LCD Adapter":{"QPN":"604217","AssyRev":"1","ArtRev":"A"}},"BootId":3})"},
    {"texts escaped as JSON requires", "", {{"604\"1", "Main \"X\" \\ board\n", "", "\t"}}, 12,
     R"({"ManagementMac":"","PcbInfo":{"Main \"X\" \\ board\n":{"QPN":"604\"1","AssyRev":"\t","ArtRev":""}},"BootId":12})"},
};

// Compares characters, not parsed JSON, so a changed key order or an added space fails.
TEST(HwInfoFileBuildTest, CompactObjectInTheFilesOrder)
{
    for (const BuildCase& c : kBuildCases)
        EXPECT_EQ(cHwInfoFile::Build(c.mac, c.boards, c.bootId), c.text) << c.name;
}

class HwInfoFileTest : public testsupport::cRunRootTest
{
protected:
    std::string Path(const char* name) { return mRunRoot.Path() + "/" + name; }

    // Returns an empty string for a file it cannot open.
    static std::string Content(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    // Names in the run root besides the message folder tree.
    std::vector<std::string> Names()
    {
        // Only the two dot entries and "run" are skipped, so a temporary file with a hidden name
        // would be noticed too. The order is whatever readdir gives, which is harmless while the
        // tests expect a single name.
        std::vector<std::string> names;
        DIR* dir = opendir(mRunRoot.Path().c_str());
        for (dirent* e = readdir(dir); e != nullptr; e = readdir(dir)) {
            const std::string n = e->d_name;
            if (n != "." && n != ".." && n != "run")
                names.push_back(n);
        }
        closedir(dir);
        return names;
    }
};

TEST_F(HwInfoFileTest, WritesTheBytesReadOnlyForEverybody)
{
    const std::string path = Path("PromHwInfo.json");
    const std::string text = cHwInfoFile::Build("", {PcbInfo_t{"604283", "Motherboard", "A", "1"}}, 255);
    ASSERT_TRUE(cHwInfoFile::Write(path, text));
    EXPECT_EQ(Content(path), text);
    struct stat st;
    // lstat examines the entry itself, so a link to a suitable file would not pass.
    ASSERT_EQ(lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0444u);
    EXPECT_EQ(Names(), std::vector<std::string>{"PromHwInfo.json"}) << "no temporary file left";
}

TEST_F(HwInfoFileTest, ASecondRunReplacesTheContent)
{
    const std::string path = Path("PromHwInfo.json");
    // Longer than the second content, so that writing over the old file without truncating it
    // would leave some of the x's behind.
    const std::string longer(500, 'x');
    ASSERT_TRUE(cHwInfoFile::Write(path, longer));
    struct stat before;
    ASSERT_EQ(stat(path.c_str(), &before), 0);
    // A reader holding the old file keeps reading the old content whole.
    const int reader = open(path.c_str(), O_RDONLY);
    ASSERT_GE(reader, 0);
    ASSERT_TRUE(cHwInfoFile::Write(path, "{}"));
    EXPECT_EQ(Content(path), "{}");
    struct stat after;
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode & 07777, 0444u);
    // A different inode shows that a new file took the path instead of the old one being
    // rewritten. The open reader keeps the old inode in use, so its number cannot be given out
    // again.
    EXPECT_NE(after.st_ino, before.st_ino);
    // Larger than the 500 bytes expected, so a longer result would show as well.
    char buf[600];
    EXPECT_EQ(pread(reader, buf, sizeof buf, 0), ssize_t(longer.size()));
    close(reader);
    EXPECT_EQ(Names(), std::vector<std::string>{"PromHwInfo.json"});
}

TEST_F(HwInfoFileTest, ALinkAtThePathIsReplacedNotFollowed)
{
    const std::string target = Path("elsewhere");
    {
        // The inner block closes the stream, so "keep" is on file before the link is made.
        std::ofstream out(target);
        out << "keep";
    }
    const std::string path = Path("PromHwInfo.json");
    ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0);
    ASSERT_TRUE(cHwInfoFile::Write(path, "{}"));
    struct stat st;
    ASSERT_EQ(lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(Content(path), "{}");
    // Had Write followed the link, the new content would have landed here.
    EXPECT_EQ(Content(target), "keep");
}

TEST_F(HwInfoFileTest, FailuresAreLoggedAndLeaveNothingBehind)
{
    // Set up before the first failing call so that its message is captured.
    testsupport::cLogCapture log;
    ASSERT_TRUE(log.Ok()) << log.Error();

    const std::string missing = Path("no-such-folder/PromHwInfo.json");
    EXPECT_FALSE(cHwInfoFile::Write(missing, "{}"));
    EXPECT_GE(log.Count("Error while opening File " + missing + ":: perror = No such file or directory."), 1u);

    // A folder standing at the path cannot be replaced by the file.
    const std::string folder = Path("PromHwInfo.json");
    // Takes the place of the target file, so the failure comes at a later step than in the first
    // case: the log speaks of writing, not of opening.
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    EXPECT_FALSE(cHwInfoFile::Write(folder, "{}"));
    EXPECT_GE(log.Count("Error while writing to File " + folder + ":: perror = Is a directory."), 1u);
    // The one name left is the folder made above; a second one would be a leftover of the failed
    // write.
    EXPECT_EQ(Names(), std::vector<std::string>{"PromHwInfo.json"}) << "the temporary file is removed";
}

} // namespace
