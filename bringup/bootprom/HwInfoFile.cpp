/*
 * Turns the board identity into one JSON text and puts that text on disk. Build touches no file;
 * Write takes finished text through a fixed chain of temporary file, bytes, sync, mode, close,
 * rename and folder sync. A failure up to the rename removes the temporary file, and the first
 * error met is the one logged.
 */
#include "HwInfoFile.h"

#include "MqHwInfo.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

Logger* cHwInfoFile::mpLogger = nullptr;
LogLevel_e cHwInfoFile::mLogLevel = MsgLevel_Warn;

namespace {

constexpr mode_t kFileMode = 0444;
constexpr int kTempAttempts = 16;

void String(rapidjson::Writer<rapidjson::StringBuffer>& w, const std::string& text)
{
    w.String(text.data(), rapidjson::SizeType(text.size()));
}

// A new file next to path that nobody else can have prepared: O_EXCL refuses
// an existing name and O_NOFOLLOW a link. -1 with errno when none could be made.
int OpenTemporary(const std::string& path, std::string* tmp)
{
    // For "/run/shm/data/PromHwInfo.json" the name becomes, say,
    // "/run/shm/data/.PromHwInfo.json.0a1b2c3d". It must share the target's folder because rename
    // cannot cross file systems.
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    std::random_device random;
    for (int attempt = 0; attempt < kTempAttempts; ++attempt) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "%08x", unsigned(random()));
        *tmp = folder + "." + base + "." + suffix;
        const int fd = open(tmp->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kFileMode);
        // Only a name collision earns another random suffix; other errors go back at once. After
        // 16 collisions errno is still EEXIST for the caller.
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

bool WriteAll(int fd, const std::string& text)
{
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write that returns 0 sets no errno, so one is supplied for the caller's message.
            if (n == 0)
                errno = EIO;
            return false;
        }
        done += size_t(n);
    }
    return true;
}

// The folder holding path, synced so the rename itself survives a power cut.
void SyncFolder(const std::string& path)
{
    const size_t slash = path.rfind('/');
    // A slash at index 0 needs its own case, since the text before it is empty.
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

} // namespace

std::string cHwInfoFile::Build(const std::string& managementMac, const std::vector<PcbInfo_t>& boards, int bootId)
{
    rapidjson::StringBuffer sb;
    rapidjson::Writer<rapidjson::StringBuffer> w(sb);
    w.StartObject();
    w.Key(mqhwinfo::kManagementMac);
    String(w, managementMac);
    w.Key(mqhwinfo::kPcbInfo);
    w.StartObject();
    for (const PcbInfo_t& board : boards) {
        // The board's name is the member's key. The writer does not merge equal names, so two such
        // boards give the key twice.
        String(w, board.Name);
        w.StartObject();
        w.Key(mqhwinfo::kQpn);
        String(w, board.QPN);
        w.Key(mqhwinfo::kAssyRev);
        String(w, board.AssyRev);
        w.Key(mqhwinfo::kArtRev);
        String(w, board.ArtRev);
        w.EndObject();
    }
    w.EndObject();
    w.Key(mqhwinfo::kBootId);
    w.Int(bootId);
    w.EndObject();
    return std::string(sb.GetString(), sb.GetSize());
}

bool cHwInfoFile::Write(const std::string& path, const std::string& text)
{
    mpLogger = Logger::GetInstance();
    std::string tmp;
    const int fd = OpenTemporary(path, &tmp);
    if (fd < 0) {
        SITE_ERROR("Error while opening File %s:: perror = %s.", path.c_str(), std::strerror(errno));
        return false;
    }
    // The mode passed to open is reduced by the umask, so fchmod sets the exact 0444. The
    // descriptor stays writable regardless, as access was settled when it was opened.
    bool ok = WriteAll(fd, text) && fsync(fd) == 0 && fchmod(fd, kFileMode) == 0;
    int err = errno;
    // A close error counts only when nothing failed before it. The saved err keeps the first
    // cause, because close and unlink may change errno.
    if (close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok && rename(tmp.c_str(), path.c_str()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        unlink(tmp.c_str());
        SITE_ERROR("Error while writing to File %s:: perror = %s.", path.c_str(), std::strerror(err));
        return false;
    }
    SyncFolder(path);
    return true;
}
