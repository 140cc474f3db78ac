#include "BoardImage.h"

#include "Plat.h"
#include "RunRoot.h"
#include "SimModelCatalogue.h"
#include "SimProfile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string Errno(const char* what, const std::string& path)
{
    return std::string(what) + " " + path + ": " + std::strerror(errno);
}

void CopyText(char* dst, size_t size, const std::string& src)
{
    std::memset(dst, 0, size);
    std::memcpy(dst, src.data(), std::min(src.size(), size - 1));
}

bool InitMutex(pthread_mutex_t* m)
{
    pthread_mutexattr_t attr;
    if (pthread_mutexattr_init(&attr) != 0)
        return false;
    pthread_mutexattr_setpshared(&attr, PTHREAD_PROCESS_SHARED);
    pthread_mutexattr_setrobust(&attr, PTHREAD_MUTEX_ROBUST);
    int rc = pthread_mutex_init(m, &attr);
    pthread_mutexattr_destroy(&attr);
    return rc == 0;
}

// Fills a fresh image from the profile; false with a reason.
bool Build(SimImage_t* img, const cSimProfile& profile, std::string* error)
{
    SimImageHeader_t& h = img->header;
    std::memcpy(h.magic, kSimImageMagic, sizeof h.magic);
    h.version = kSimImageVersion;
    h.headerSize = sizeof(SimImageHeader_t);
    h.totalSize = sizeof(SimImage_t);
    CopyText(h.board, sizeof h.board, profile.Board());
    h.nextSeq = 1;
    if (profile.Text().size() >= kSimProfileText) {
        *error = "profile text too long";
        return false;
    }
    CopyText(h.profile, sizeof h.profile, profile.Text());
    for (SimFault_t& f : img->faults)
        f.slot = -1;
    if (!InitMutex(&h.mutex)) {
        *error = "cannot initialise the board lock";
        return false;
    }
    const std::vector<SimDeviceSpec_t>& devices = profile.Devices();
    if (devices.size() > kSimMaxSlots) {
        *error = "too many devices";
        return false;
    }
    for (size_t i = 0; i < devices.size(); ++i) {
        const SimDeviceSpec_t& d = devices[i];
        const SimModelInfo_t* info = cSimModelCatalogue::Find(d.model);
        if (info == nullptr) {
            *error = "unknown model " + d.model;
            return false;
        }
        SimSlot_t& s = img->slots[i];
        if (d.node.size() >= kSimNodeLen) {
            *error = "node name too long: " + d.node;
            return false;
        }
        CopyText(s.node, sizeof s.node, d.node);
        CopyText(s.model, sizeof s.model, d.model);
        s.address = int32_t(d.address);
        s.flags = uint32_t(SimSlot_Used) | (d.absent ? uint32_t(SimSlot_Absent) : 0u);
        uint32_t size = (info->stateSize + 63u) & ~63u;
        if (size > kSimHeapSize - h.heapUsed) {
            *error = "state heap full at " + d.node;
            return false;
        }
        s.stateOffset = h.heapUsed;
        s.stateSize = info->stateSize;
        h.heapUsed += size;
        rapidjson::Document config;
        const rapidjson::Value* cfg = nullptr;
        if (!d.config.empty()) {
            config.Parse<rapidjson::kParseIterativeFlag>(d.config.c_str());
            if (config.HasParseError()) {
                *error = "bad config of " + d.node;
                return false;
            }
            cfg = &config;
        }
        std::string why;
        try {
            if (!info->init(img->heap + s.stateOffset, cfg, &why)) {
                *error = d.node + ": " + why;
                return false;
            }
        } catch (const std::exception& e) {
            *error = d.node + ": " + e.what();
            return false;
        }
    }
    return true;
}

SimImage_t* MapFile(int fd)
{
    void* p = mmap(nullptr, sizeof(SimImage_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    return p == MAP_FAILED ? nullptr : static_cast<SimImage_t*>(p);
}

} // namespace

std::string cBoardImage::DefaultPath(const std::string& board)
{
    return UnitPath("/run/shm/sim/" + board + ".board");
}

cBoardImage::cBoardImage(const std::string& path, SimImage_t* image, size_t size)
    : msPath(path), mpImage(image), mSize(size)
{
}

cBoardImage::~cBoardImage() { munmap(mpImage, mSize); }

std::unique_ptr<cBoardImage> cBoardImage::Create(const std::string& path, const cSimProfile& profile,
                                                 bool replace, std::string* error)
{
    std::string dir = path.substr(0, path.rfind('/'));
    if (!dir.empty() && MakeFolderPath(dir, 0755) != 0) {
        *error = Errno("cannot create folder", dir);
        return nullptr;
    }
    // Built under a private name, then published in one step so no process
    // ever maps a half-built board.
    std::string tmp = path + ".XXXXXX";
    std::vector<char> name(tmp.begin(), tmp.end());
    name.push_back('\0');
    int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        *error = Errno("cannot create", tmp);
        return nullptr;
    }
    std::string tmpPath(name.data());
    auto cleanup = [&]() {
        close(fd);
        unlink(tmpPath.c_str());
    };
    SimImage_t* img = nullptr;
    if (fchmod(fd, 0666) != 0 || ftruncate(fd, off_t(sizeof(SimImage_t))) != 0 || (img = MapFile(fd)) == nullptr) {
        *error = Errno("cannot size or map", tmpPath);
        cleanup();
        return nullptr;
    }
    if (!Build(img, profile, error)) {
        munmap(img, sizeof(SimImage_t));
        cleanup();
        return nullptr;
    }
    int rc = replace ? rename(tmpPath.c_str(), path.c_str()) : link(tmpPath.c_str(), path.c_str());
    if (rc != 0) {
        *error = Errno(errno == EEXIST ? "board exists:" : "cannot publish", path);
        int err = errno;
        munmap(img, sizeof(SimImage_t));
        cleanup();
        errno = err;
        return nullptr;
    }
    if (!replace)
        unlink(tmpPath.c_str());
    close(fd);
    return std::unique_ptr<cBoardImage>(new cBoardImage(path, img, sizeof(SimImage_t)));
}

std::unique_ptr<cBoardImage> cBoardImage::Attach(const std::string& path, std::string* error)
{
    int fd = open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        *error = Errno("cannot open", path);
        return nullptr;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || size_t(st.st_size) != sizeof(SimImage_t)) {
        *error = "not a board image of this layout: " + path;
        close(fd);
        errno = EINVAL;
        return nullptr;
    }
    SimImage_t* img = MapFile(fd);
    close(fd);
    if (img == nullptr) {
        *error = Errno("cannot map", path);
        return nullptr;
    }
    if (std::memcmp(img->header.magic, kSimImageMagic, sizeof kSimImageMagic) != 0 ||
        img->header.version != kSimImageVersion || img->header.totalSize != sizeof(SimImage_t)) {
        *error = "not a board image of this layout: " + path;
        munmap(img, sizeof(SimImage_t));
        errno = EINVAL;
        return nullptr;
    }
    return std::unique_ptr<cBoardImage>(new cBoardImage(path, img, sizeof(SimImage_t)));
}

void cBoardImage::Lock()
{
    int rc = pthread_mutex_lock(&mpImage->header.mutex);
    if (rc == EOWNERDEAD) // a process died inside an access: the state is still whole words
        pthread_mutex_consistent(&mpImage->header.mutex);
}

void cBoardImage::Unlock() { pthread_mutex_unlock(&mpImage->header.mutex); }

cBoardImage::cLock::cLock(cBoardImage& image) : mImage(image) { mImage.Lock(); }
cBoardImage::cLock::~cLock() { mImage.Unlock(); }

std::string cBoardImage::Board() const
{
    return std::string(mpImage->header.board, strnlen(mpImage->header.board, sizeof mpImage->header.board));
}

std::string cBoardImage::ProfileText() const
{
    return std::string(mpImage->header.profile, strnlen(mpImage->header.profile, sizeof mpImage->header.profile));
}

int cBoardImage::SlotCount() const
{
    int n = 0;
    while (n < int(kSimMaxSlots) && (mpImage->slots[n].flags & SimSlot_Used) != 0)
        ++n;
    return n;
}

int cBoardImage::FindSlot(const char* node, int64_t address) const
{
    for (int i = 0; i < SlotCount(); ++i) {
        const SimSlot_t& s = mpImage->slots[i];
        if (std::strncmp(s.node, node, kSimNodeLen) == 0 && (address == -1 || s.address == address))
            return i;
    }
    return -1;
}

int cBoardImage::FindSlotForPath(const char* path, std::string* rest) const
{
    size_t pathLen = std::strlen(path);
    for (int i = 0; i < SlotCount(); ++i) {
        const SimSlot_t& s = mpImage->slots[i];
        if (s.address != -1)
            continue;
        size_t n = strnlen(s.node, kSimNodeLen);
        if (n == 0 || std::strncmp(s.node, path, n) != 0)
            continue;
        if (pathLen == n) {
            rest->clear();
            return i;
        }
        if (path[n] == '/') {
            *rest = std::string(path + n + 1);
            return i;
        }
    }
    return -1;
}

void* cBoardImage::State(int slot) { return mpImage->heap + mpImage->slots[slot].stateOffset; }

bool cBoardImage::IsAbsent(int slot) const { return (mpImage->slots[slot].flags & SimSlot_Absent) != 0; }

void cBoardImage::SetAbsent(int slot, bool absent)
{
    cLock lock(*this);
    if (absent)
        mpImage->slots[slot].flags |= SimSlot_Absent;
    else
        mpImage->slots[slot].flags &= ~uint32_t(SimSlot_Absent);
}

int cBoardImage::AddFault(int slot, int64_t address, uint8_t ops, int32_t count, int32_t err)
{
    if (count == 0 || count < -1) // it would never count down to 0: a fault for ever
        return -1;
    cLock lock(*this);
    for (uint32_t i = 0; i < kSimMaxFaults; ++i) {
        SimFault_t& f = mpImage->faults[i];
        if (f.slot != -1)
            continue;
        f.slot = slot;
        f.address = address;
        f.ops = ops;
        f.remaining = count;
        f.error = err;
        ++mpImage->header.activeFaults;
        return int(i);
    }
    return -1;
}

void cBoardImage::ClearFaults()
{
    cLock lock(*this);
    for (SimFault_t& f : mpImage->faults)
        f.slot = -1;
    mpImage->header.activeFaults = 0;
}

int cBoardImage::TakeFault(int slot, int64_t address, uint8_t op)
{
    if (mpImage->header.activeFaults == 0)
        return 0;
    for (SimFault_t& f : mpImage->faults) {
        if (f.slot != slot || (f.ops & op) == 0 || (f.address != -1 && f.address != address))
            continue;
        int err = f.error;
        if (f.remaining > 0 && --f.remaining == 0) {
            f.slot = -1;
            --mpImage->header.activeFaults;
        }
        return err;
    }
    return 0;
}

uint64_t cBoardImage::Append(int slot, uint8_t op, uint32_t address, const void* data, uint32_t len, int result)
{
    SimImageHeader_t& h = mpImage->header;
    uint64_t seq = h.nextSeq++;
    SimLogEntry_t& e = mpImage->log[seq & (kSimLogRing - 1)];
    e.seq = seq;
    e.timeNs = plat::MonotonicNs();
    e.pid = int32_t(getpid());
    e.slot = slot < 0 ? 0xFFFF : uint16_t(slot);
    e.op = op;
    e.address = address;
    e.result = result;
    e.totalLen = len;
    uint32_t keep = std::min<uint32_t>(len, sizeof e.data);
    e.dataLen = uint8_t(data != nullptr ? keep : 0);
    std::memset(e.data, 0, sizeof e.data);
    if (data != nullptr && keep > 0)
        std::memcpy(e.data, data, keep);
    return seq;
}

uint64_t cBoardImage::NextSeq()
{
    cLock lock(*this);
    return mpImage->header.nextSeq;
}

std::vector<SimLogEntry_t> cBoardImage::LogSince(uint64_t since)
{
    cLock lock(*this);
    std::vector<SimLogEntry_t> out;
    uint64_t next = mpImage->header.nextSeq;
    uint64_t oldest = next > kSimLogRing ? next - kSimLogRing : 1;
    for (uint64_t seq = std::max(since, oldest); seq < next; ++seq)
        out.push_back(mpImage->log[seq & (kSimLogRing - 1)]);
    return out;
}

void cBoardImage::RecordCommand(uint64_t seq, int status, const std::string& text)
{
    SimImageHeader_t& h = mpImage->header;
    SimCommand_t& c = mpImage->commands[h.nextCommand % kSimCommandRing];
    h.nextCommand++;
    c.seq = seq;
    c.status = status;
    CopyText(c.text, sizeof c.text, text);
}

std::vector<SimCommand_t> cBoardImage::Commands()
{
    cLock lock(*this);
    std::vector<SimCommand_t> out;
    uint32_t n = mpImage->header.nextCommand;
    uint32_t first = n > kSimCommandRing ? n - kSimCommandRing : 0;
    for (uint32_t i = first; i < n; ++i)
        out.push_back(mpImage->commands[i % kSimCommandRing]);
    return out;
}
