// The run root: fixed absolute paths under UNIT_ROOT, and folders made with
// exactly the mode asked for.

#include "RunRoot.h"

#include "testsupport/RunRootTest.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// Sets UNIT_ROOT (or unsets it for null) while it lives.
class RootSetting
{
public:
    // The old value is copied into a std::string before the environment changes, because setenv
    // and unsetenv may invalidate the pointer that getenv returned.
    explicit RootSetting(const char* value)
    {
        const char* old = getenv("UNIT_ROOT");
        mHad = old != nullptr;
        if (mHad)
            mOld = old;
        if (value != nullptr)
            setenv("UNIT_ROOT", value, 1);
        else
            unsetenv("UNIT_ROOT");
    }
    ~RootSetting()
    {
        // A variable that was absent is removed again rather than set to an empty string, so unset
        // and empty stay distinct for whoever runs next.
        if (mHad)
            setenv("UNIT_ROOT", mOld.c_str(), 1);
        else
            unsetenv("UNIT_ROOT");
    }

private:
    bool mHad = false;
    std::string mOld;
};

TEST(RunRoot, FixedPathsGoUnderTheRoot)
{
    const struct
    {
        const char* root; // null: unset
        const char* path;
        const char* resolved;
    } cases[] = {
        {nullptr, "/run/shm/mq", "/run/shm/mq"},
        {"", "/run/shm/mq", "/run/shm/mq"},
        {"/", "/dev/zynq_fpga", "/dev/zynq_fpga"},
        {"/tmp/ur-1", "/run/shm/mq", "/tmp/ur-1/run/shm/mq"},
        {"/tmp/ur-1//", "/sys/class/gpio", "/tmp/ur-1/sys/class/gpio"},
        {"/tmp/ur-1", "relative/file", "relative/file"},
    };
    for (const auto& c : cases) {
        // Made anew for each row and destroyed at the end of the pass, so no row sees the root of
        // the one before.
        RootSetting setting(c.root);
        EXPECT_EQ(UnitPath(c.path), c.resolved) << (c.root ? c.root : "(unset)") << " " << c.path;
    }
    RootSetting setting("/tmp/ur-1");
    // A null path gives an empty string, without the root put in front of it.
    EXPECT_EQ(UnitPath(static_cast<const char*>(nullptr)), "");
    EXPECT_EQ(UnitRoot(), "/tmp/ur-1");
}

class MakeFolderPathTest : public testsupport::cRunRootTest
{
protected:
    // Gives the permission bits with the sticky bit, or 0 when the path is missing or no folder,
    // so a non-zero result also proves that the folder exists.
    unsigned Mode(const std::string& path)
    {
        struct stat st;
        return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? st.st_mode & 07777 : 0;
    }
    const std::string mRoot = mRunRoot.Path();
};

TEST_F(MakeFolderPathTest, MakesParentsAndGivesTheFolderItsModeDespiteTheUmask)
{
    // Under this umask a plain mkdir with 01777 would leave 01700. The umask belongs to the whole
    // process, so it is put back before any check runs.
    const mode_t old = umask(077);
    const int made = MakeFolderPath(mRoot + "/a/b/mq", 01777);
    umask(old);
    EXPECT_EQ(made, 0);
    EXPECT_EQ(Mode(mRoot + "/a/b/mq"), 01777u);
    EXPECT_NE(Mode(mRoot + "/a/b"), 0u);
}

TEST_F(MakeFolderPathTest, ParentsItMakesAre0755WhateverTheUmask)
{
    // A plain mkdir with 0755 would give the parents 0700 here.
    const mode_t old = umask(077);
    const int made = MakeFolderPath(mRoot + "/srv/shm/mq", 01777);
    umask(old);
    EXPECT_EQ(made, 0);
    EXPECT_EQ(Mode(mRoot + "/srv"), 0755u);
    EXPECT_EQ(Mode(mRoot + "/srv/shm"), 0755u);
    EXPECT_EQ(Mode(mRoot + "/srv/shm/mq"), 01777u);
}

TEST_F(MakeFolderPathTest, LeavesAnExistingFolderAsItIs)
{
    ASSERT_EQ(mkdir((mRoot + "/mine").c_str(), 0700), 0);
    EXPECT_EQ(MakeFolderPath(mRoot + "/mine", 01777), 0);
    EXPECT_EQ(Mode(mRoot + "/mine"), 0700u);
}

TEST_F(MakeFolderPathTest, RefusesAPathThroughAFile)
{
    std::ofstream(mRoot + "/file") << "x";
    // Cleared so that the ENOTDIR checked below can only come from the call in between.
    errno = 0;
    EXPECT_EQ(MakeFolderPath(mRoot + "/file", 0755), -1);
    EXPECT_EQ(errno, ENOTDIR);
    EXPECT_EQ(MakeFolderPath(mRoot + "/file/below", 0755), -1);
    EXPECT_EQ(MakeFolderPath("", 0755), -1);
}

} // namespace
