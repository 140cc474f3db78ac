#include "RunRoot.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>

std::string UnitRoot()
{
    const char* root = std::getenv("UNIT_ROOT");
    if (root == nullptr)
        return std::string();
    std::string r(root);
    while (!r.empty() && r.back() == '/')
        r.pop_back();
    return r;
}

std::string UnitPath(const char* fixedPath)
{
    if (fixedPath == nullptr)
        return std::string();
    if (fixedPath[0] != '/')
        return std::string(fixedPath);
    return UnitRoot() + fixedPath;
}

// A folder made here gets `mode` exactly: chmod after mkdir, as the umask
// would clear bits of it (the sticky bit, the others' access).
static int MakeOne(const std::string& path, unsigned mode)
{
    if (mkdir(path.c_str(), mode) == 0)
        return chmod(path.c_str(), mode) == 0 ? 1 : -1; // created
    if (errno != EEXIST)
        return -1;
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        errno = ENOTDIR;
        return -1;
    }
    return 0; // was there
}

int MakeFolderPath(const std::string& path, unsigned mode)
{
    if (path.empty())
        return -1;
    for (size_t pos = 1; pos < path.size(); ++pos) {
        if (path[pos] != '/')
            continue;
        if (MakeOne(path.substr(0, pos), 0755) < 0)
            return -1;
    }
    // A folder someone else made is left as it is.
    return MakeOne(path, mode) < 0 ? -1 : 0;
}
