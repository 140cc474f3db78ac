/*
 * Gives a test a run root of its own: the constructor makes a fresh folder under /tmp, points
 * UNIT_ROOT at it and has the message folder made; the destructor puts the variable back and
 * deletes the tree. A step that fails leaves its reason in mError and ends the constructor, while
 * a filled mPath tells the destructor that there is something to undo.
 */
#include "testsupport/TestRunRoot.h"

#include "MqEndpoint.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ftw.h>
#include <sys/stat.h>

namespace testsupport {

namespace {

// Short on purpose: an ipc endpoint path has at most 107 bytes and the root
// is followed by "/run/shm/mq/" and the endpoint name.
constexpr const char* kRootTemplate = "/tmp/ur-XXXXXX";

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*)
{
    // An entry that is already gone counts as removed; another failure gives -1, which ends the
    // nftw walk.
    return remove(path) == 0 || errno == ENOENT ? 0 : -1;
}

} // namespace

cTestRunRoot::cTestRunRoot()
{
    char folder[32];
    snprintf(folder, sizeof(folder), "%s", kRootTemplate);
    if (mkdtemp(folder) == nullptr) {
        mError = std::string("mkdtemp ") + kRootTemplate + ": " + strerror(errno);
        return;
    }
    mPath = folder;
    const char* previous = getenv("UNIT_ROOT");
    // Kept apart from the text, so that a variable set to "" is later restored as "" and not
    // unset.
    mHadPrevious = previous != nullptr;
    if (previous != nullptr)
        mPrevious = previous;
    if (setenv("UNIT_ROOT", mPath.c_str(), 1) != 0) {
        mError = std::string("setenv UNIT_ROOT: ") + strerror(errno);
        return;
    }
    if (MqEnsureIpcFolder() != 0)
        mError = "cannot create the message folder " + MqIpcFolder() + ": " + strerror(errno);
}

cTestRunRoot::~cTestRunRoot()
{
    if (mPath.empty())
        return;
    if (mHadPrevious)
        setenv("UNIT_ROOT", mPrevious.c_str(), 1);
    else
        unsetenv("UNIT_ROOT");
    RemoveTree(mPath);
}

int RemoveTree(const std::string& path)
{
    if (path.empty() || path == "/")
        return -1;
    // FTW_DEPTH gives a folder after its contents, so remove() finds it empty; FTW_PHYS keeps the
    // walk from following links out of the tree.
    return nftw(path.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}

} // namespace testsupport
