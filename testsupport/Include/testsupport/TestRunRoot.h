#pragma once
// A private run root for one test: a fresh short folder under /tmp that
// UNIT_ROOT points at while the object lives, with the message folder already
// made. Child processes started meanwhile inherit UNIT_ROOT.
//
// Create it before any fake or thread that reads the environment, and let it
// go after them: setenv is not safe while other threads call getenv.

#include <string>

namespace testsupport {

class cTestRunRoot
{
public:
    cTestRunRoot();
    ~cTestRunRoot();
    cTestRunRoot(const cTestRunRoot&) = delete;
    cTestRunRoot& operator=(const cTestRunRoot&) = delete;

    // True when the folder, UNIT_ROOT and the message folder are in place;
    // otherwise Error() says what failed.
    bool Ok() const { return mError.empty(); }
    const std::string& Error() const { return mError; }

    // The root itself, e.g. "/tmp/ur-Ab12Cd".
    const std::string& Path() const { return mPath; }

    // A fixed absolute path of the unit under this root.
    std::string Under(const std::string& fixedPath) const { return mPath + fixedPath; }

private:
    std::string mPath;
    std::string mError;
    bool mHadPrevious = false;
    std::string mPrevious;
};

// Removes a folder tree without following links. Returns 0 on success.
int RemoveTree(const std::string& path);

} // namespace testsupport
