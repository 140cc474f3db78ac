/*
 * Checks the passcode loader with real files below a run root, so that modes, links and folders
 * behave as on the unit. The fixture attaches a console logger, Write places a settings file with
 * a chosen mode, and Load returns the values together with everything printed meanwhile. The tests
 * cover the file being created, read or refused, and that no passcode shows up in the output.
 */
#include "PasscodeDefaults.h"

#include "RunRoot.h"
#include "testsupport/CaptureStd.h"
#include "testsupport/RunRootTest.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class PasscodeDefaultsTest : public testsupport::cRunRootTest
{
protected:
    void SetUp() override
    {
        cRunRootTest::SetUp();
        mPath = UnitPath(cPasscodeDefaults::kFile);
        mLogger = Logger::GetInstance();
        mLogger->AttachConsole();
        mLogger->SetLogLevel(MsgLevel_Debug);
        cPasscodeDefaults::mpLogger = mLogger;
    }
    // The logger pointer is static and would otherwise stay set after the test.
    void TearDown() override { cPasscodeDefaults::mpLogger = nullptr; }

    void Write(const std::string& text, mode_t mode)
    {
        // A failed assertion in this helper ends only the helper; the calling test goes on,
        // already marked as failed.
        ASSERT_EQ(MakeFolderPath(mPath.substr(0, mPath.rfind('/')), 0755), 0);
        std::ofstream(mPath) << text;
        // The mode is set explicitly because that of a newly created file depends on the umask.
        // The temporary stream above is closed by then, so the text is already on disk.
        ASSERT_EQ(chmod(mPath.c_str(), mode), 0);
    }

    // The values and what the load logged (console records go to stderr).
    PasscodeDefaults_t Load(std::string* logged)
    {
        PasscodeDefaults_t values;
        const testsupport::CapturedOutput out =
            testsupport::CaptureStdStreams([&] { values = cPasscodeDefaults::Load(); });
        *logged = out.out + out.err;
        return values;
    }

    std::string mPath;
    Logger* mLogger = nullptr;
};

std::string Content(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST_F(PasscodeDefaultsTest, MissingFileIsWrittenWithTheDefaultsForItsOwnerOnly)
{
    // Pins the built-in code itself, so that changing the constant fails here and not just in the
    // comparisons below.
    ASSERT_STREQ(cPasscodeDefaults::kGateDefault, "907381");
    std::string logged;
    const PasscodeDefaults_t values = Load(&logged);
    EXPECT_EQ(values.gate, "907381");
    EXPECT_EQ(values.menuInfo, "4826");
    // Creating the missing file is normal and logs nothing.
    EXPECT_EQ(logged, "");
    EXPECT_EQ(Content(mPath), "{\"GatePasscode\":\"907381\",\"MenuInfoPasscode\":\"4826\"}\n");
    struct stat st {};
    ASSERT_EQ(stat(mPath.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // The temporary name used while writing must be gone afterwards.
    EXPECT_NE(access((mPath + ".new").c_str(), F_OK), 0);
    // A second start reads what the first wrote.
    EXPECT_EQ(Load(&logged).gate, "907381");
}

TEST_F(PasscodeDefaultsTest, UnitValuesReplaceTheDefaults)
{
    // Both values have the longest allowed length, 8 and 4 digits. The leading zeros of 0071 must
    // survive, which they would not if it were read as a number.
    Write(R"({"GatePasscode":"12345678","MenuInfoPasscode":"0071"})", 0600);
    std::string logged;
    const PasscodeDefaults_t values = Load(&logged);
    EXPECT_EQ(values.gate, "12345678");
    EXPECT_EQ(values.menuInfo, "0071");
    EXPECT_EQ(logged, "");
}

// One settings file with its mode, and the two values expected from the load.
struct Refusal
{
    const char* name;
    std::string text;
    mode_t mode;
    const char* gate;
    const char* menuInfo;
};

class PasscodeDefaultsRefusals : public PasscodeDefaultsTest, public testing::WithParamInterface<Refusal> {};

TEST_P(PasscodeDefaultsRefusals, FallBackToTheDefaultsAndNeverShowAPasscode)
{
    const Refusal& r = GetParam();
    Write(r.text, r.mode);
    std::string logged;
    const PasscodeDefaults_t values = Load(&logged);
    EXPECT_EQ(values.gate, r.gate);
    EXPECT_EQ(values.menuInfo, r.menuInfo);
    EXPECT_NE(logged.find("WARN"), std::string::npos) << logged;
    // Each record starts with its time in milliseconds, whose digits may
    // hold a code by chance: the codes are looked for in the rest.
    const std::string shown = std::regex_replace(logged, std::regex("[0-9]{10,}\\|"), "|");
    // The list holds the codes of the files as well as the defaults, since a warning could give
    // away either. A longer code such as 66666 is caught too, because it contains 6666.
    for (const char* secret : {"5555", "6666", "907381", "4826"})
        EXPECT_EQ(shown.find(secret), std::string::npos) << logged;
}

// A fault of the file as a whole, such as its mode, size or syntax, costs both values. A fault in
// one value costs only that one: with "55a5" the gate falls back to 907381 while the menu code
// 6666 is still taken.
const Refusal kRefusals[] = {
    {"ReadableByOthers", R"({"GatePasscode":"5555","MenuInfoPasscode":"6666"})", 0644, "907381", "4826"},
    {"WritableByGroup", R"({"GatePasscode":"5555","MenuInfoPasscode":"6666"})", 0620, "907381", "4826"},
    {"NotJson", "5555", 0600, "907381", "4826"},
    {"LettersInTheGateCode", R"({"GatePasscode":"55a5","MenuInfoPasscode":"6666"})", 0600, "907381", "6666"},
    {"MenuInfoCodeTooLong", R"({"GatePasscode":"5555","MenuInfoPasscode":"66666"})", 0600, "5555", "4826"},
    {"GateCodeTooLong", R"({"GatePasscode":"555555555","MenuInfoPasscode":"6666"})", 0600, "907381", "6666"},
    {"NumbersAreNotTexts", R"({"GatePasscode":5555,"MenuInfoPasscode":6666})", 0600, "907381", "4826"},
    {"EmptyCodes", R"({"GatePasscode":"","MenuInfoPasscode":""})", 0600, "907381", "4826"},
    {"Oversized", R"({"GatePasscode":"5555","MenuInfoPasscode":"6666","x":")" + std::string(5000, 'x') + "\"}",
     0600, "907381", "4826"},
};

INSTANTIATE_TEST_SUITE_P(Table, PasscodeDefaultsRefusals, testing::ValuesIn(kRefusals),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(PasscodeDefaultsTest, LinksAreNotFollowed)
{
    // The link's target is a valid file with mode 0600, so the link itself is the only reason left
    // to refuse it.
    const std::string elsewhere = mRunRoot.Path() + "/elsewhere.json";
    std::ofstream(elsewhere) << R"({"GatePasscode":"5555","MenuInfoPasscode":"6666"})";
    ASSERT_EQ(chmod(elsewhere.c_str(), 0600), 0);
    ASSERT_EQ(MakeFolderPath(mPath.substr(0, mPath.rfind('/')), 0755), 0);
    ASSERT_EQ(symlink(elsewhere.c_str(), mPath.c_str()), 0);
    std::string logged;
    EXPECT_EQ(Load(&logged).gate, "907381");
    EXPECT_NE(logged.find("cannot be read"), std::string::npos) << logged;
}

TEST_F(PasscodeDefaultsTest, ALeftoverTemporaryLinkIsRemovedNotWrittenThrough)
{
    const std::string target = mRunRoot.Path() + "/target";
    std::ofstream(target) << "keep";
    ASSERT_EQ(MakeFolderPath(mPath.substr(0, mPath.rfind('/')), 0755), 0);
    // The link sits at the temporary name. Opening it for writing would overwrite the target,
    // whose "keep" is checked below.
    ASSERT_EQ(symlink(target.c_str(), (mPath + ".new").c_str()), 0);
    std::string logged;
    EXPECT_EQ(Load(&logged).gate, "907381");
    EXPECT_EQ(Content(target), "keep");
    EXPECT_EQ(Content(mPath), "{\"GatePasscode\":\"907381\",\"MenuInfoPasscode\":\"4826\"}\n");
}

TEST_F(PasscodeDefaultsTest, AFolderThatCannotBeMadeLeavesTheDefaults)
{
    // The settings folder's parent is a plain file.
    const std::string parent = UnitPath("/data/zorvik");
    // Only /data is made as a folder. With a plain file at /data/zorvik, the settings folder below
    // it cannot be created.
    ASSERT_EQ(MakeFolderPath(UnitPath("/data"), 0755), 0);
    std::ofstream(parent) << "file";
    std::string logged;
    const PasscodeDefaults_t values = Load(&logged);
    EXPECT_EQ(values.gate, "907381");
    EXPECT_NE(logged.find("the built-in defaults apply"), std::string::npos) << logged;
}

} // namespace
