/*
 * Checks the scoped folder that stands in for the unit's root during a test. Constructing a
 * cTestRunRoot creates the folder and points UNIT_ROOT at it, which the endpoint helpers then
 * follow; destroying it removes the folder and puts the variable back. The tests therefore use
 * inner blocks to end a root's life and look at what remains. UNIT_ROOT is shared by the whole
 * process, so nested roots have to end in reverse order.
 */
#include "testsupport/TestRunRoot.h"

#include "MqEndpoint.h"
#include "MqNames.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using testsupport::cTestRunRoot;

namespace {

bool Exists(const std::string& path)
{
    // lstat does not follow links, so a link whose target is gone still counts as existing.
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

} // namespace

TEST(TestRunRoot, PointsUnitRootAtAFreshShortFolderWithTheMessageFolder)
{
    std::string path;
    {
        cTestRunRoot root;
        ASSERT_TRUE(root.Ok()) << root.Error();
        // Copied out, because the folder is looked for after the root object has ended.
        path = root.Path();
        ASSERT_NE(getenv("UNIT_ROOT"), nullptr);
        EXPECT_EQ(path, getenv("UNIT_ROOT"));
        EXPECT_EQ(path.rfind("/tmp/", 0), 0u);

        struct stat st;
        ASSERT_EQ(stat(root.Under("/run/shm/mq").c_str(), &st), 0);
        // The mask drops the file type bits and keeps the permissions together with the set-id and
        // sticky bits.
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        // World-writable with the sticky bit, as on the board.
        EXPECT_EQ(st.st_mode & 07777, 01777u);
        EXPECT_EQ(MqIpcFolder(), path + "/run/shm/mq");
    }
    EXPECT_FALSE(Exists(path));
}

TEST(TestRunRoot, EndpointPathsFitInAUnixSocketAddress)
{
    cTestRunRoot root;
    ASSERT_TRUE(root.Ok()) << root.Error();
    // The longest endpoint names of the unit are well under 40 characters.
    const std::string longName(40, 'n');
    const std::string endpoint = MqIpcEndpoint(longName.c_str());
    const std::string path = endpoint.substr(strlen("ipc://"));
    // Strictly less, because the terminating null needs a place in sun_path as well.
    EXPECT_LT(path.size(), sizeof(sockaddr_un::sun_path)) << path;
}

TEST(TestRunRoot, RemovesWhatWasCreatedInsideButNoLinkedTarget)
{
    cTestRunRoot outside;
    ASSERT_TRUE(outside.Ok());
    const std::string keep = outside.Under("/keep.txt");
    std::ofstream(keep) << "kept";
    std::string inner;
    {
        cTestRunRoot root;
        ASSERT_TRUE(root.Ok());
        inner = root.Path();
        std::ofstream(root.Under("/run/shm/mq/file")) << "x";
        // Following either link during removal would delete keep.txt: the first points at the file
        // itself, the second at the folder that holds it.
        ASSERT_EQ(symlink(keep.c_str(), root.Under("/link").c_str()), 0);
        ASSERT_EQ(symlink(outside.Path().c_str(), root.Under("/dirlink").c_str()), 0);
    }
    EXPECT_FALSE(Exists(inner));
    EXPECT_TRUE(Exists(keep));
}

TEST(TestRunRoot, RestoresTheEarlierUnitRoot)
{
    setenv("UNIT_ROOT", "/earlier", 1);
    {
        cTestRunRoot root;
        ASSERT_TRUE(root.Ok());
        EXPECT_STREQ(getenv("UNIT_ROOT"), root.Path().c_str());
    }
    EXPECT_STREQ(getenv("UNIT_ROOT"), "/earlier");
    unsetenv("UNIT_ROOT");
    {
        cTestRunRoot root;
        ASSERT_TRUE(root.Ok());
    }
    // The variable has to be absent again, not merely empty.
    EXPECT_EQ(getenv("UNIT_ROOT"), nullptr);
}

TEST(TestRunRoot, EachRootIsDistinct)
{
    cTestRunRoot a;
    cTestRunRoot b;
    ASSERT_TRUE(a.Ok() && b.Ok());
    EXPECT_NE(a.Path(), b.Path());
}
