/*
 * Keeps a simulated board in one file that several processes map and share: device slots, a heap
 * with the devices' states, injected faults, an access log and a command ring. Create builds and
 * publishes the file from a profile; Attach maps an existing one and checks it before handing it
 * out. A mutex inside the image guards the shared state. SetAbsent, AddFault, ClearFaults,
 * SetAccessLog and the log and command readers take it themselves; TakeFault, Append and
 * RecordCommand do not, so their caller holds it, usually through cLock.
 */
#include "BoardImage.h"

#include "Plat.h"
#include "RunRoot.h"
#include "SimModelCatalogue.h"
#include "SimProfile.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Reads errno, so call it before another library call can change the value.
std::string Errno(const char* what, const std::string& path)
{
    return std::string(what) + " " + path + ": " + std::strerror(errno);
}

// Cuts the text to size - 1 bytes, so a terminator always remains: 20 characters into a 16-byte
// field leave 15. Zeroing the whole field first also removes the rest of a longer earlier text.
// The size must be at least 1.
void CopyText(char* dst, size_t size, const std::string& src)
{
    std::memset(dst, 0, size);
    std::memcpy(dst, src.data(), std::min(src.size(), size - 1));
}

// The mutex lies in the mapped file, so it has to be process-shared. Robust means that when a
// holder dies, the next locker gets EOWNERDEAD instead of waiting for an unlock that cannot come;
// TakeLock handles that result.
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
    // Numbering starts at 1 because a sequence number of 0 marks a log line that was never
    // written.
    h.nextSeq = 1;
    h.accessLog = 1;
    // CopyText would cut a long text silently; a profile is refused instead, with room kept for
    // the terminator.
    if (profile.Text().size() >= kSimProfileText) {
        *error = "profile text too long";
        return false;
    }
    CopyText(h.profile, sizeof h.profile, profile.Text());
    // -1 marks a free entry. The zeros of the new file would read as faults on slot 0.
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
        // Rounds up to a multiple of 64, so each state starts on a 64-byte boundary of the heap:
        // 100 becomes 163 and, with the low six bits cleared, 128.
        uint32_t size = (info->stateSize + 63u) & ~63u;
        // Comparing with the space left, rather than adding first, avoids a sum that could
        // overflow.
        if (size > kSimHeapSize - h.heapUsed) {
            *error = "state heap full at " + d.node;
            return false;
        }
        s.stateOffset = h.heapUsed;
        // The exact size is stored, not the rounded one; FaultOf compares it with the model's size
        // on every attach.
        s.stateSize = info->stateSize;
        h.heapUsed += size;
        rapidjson::Document config;
        // Stays null for a device without a config, and the model's init is then called with that
        // null.
        const rapidjson::Value* cfg = nullptr;
        if (!d.config.empty()) {
            // The iterative parser does not recurse, so a deeply nested config cannot exhaust the
            // stack.
            config.Parse<rapidjson::kParseIterativeFlag>(d.config.c_str());
            if (config.HasParseError()) {
                *error = "bad config of " + d.node;
                return false;
            }
            cfg = &config;
        }
        std::string why;
        // An exception from a model becomes an ordinary error naming the device, so Create still
        // gets to unmap the image and delete its temporary file.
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

// A fault entry's operations and count: no access matches unknown
// operations, and a count of 0 or below -1 never counts down to 0; either
// would hold the entry for ever.
bool ValidOps(uint8_t ops) { return ops != 0 && (ops & ~uint8_t(SimFault_Any)) == 0; }
bool ValidCount(int32_t count) { return count > 0 || count == -1; }

// A text field holds its terminator.
bool Terminated(const char* text, size_t size)
{
    return std::memchr(text, '\0', size) != nullptr;
}

// The first fault of a mapped image that would make a reader go out of its
// bounds or hang, as one line; empty when there is none.
std::string FaultOf(const SimImage_t& img)
{
    const SimImageHeader_t& h = img.header;
    if (h.headerSize != sizeof(SimImageHeader_t))
        return "header size " + std::to_string(h.headerSize);
    if (!Terminated(h.board, sizeof h.board) || !Terminated(h.profile, sizeof h.profile))
        return "board name or profile text without an end";
    // Checked before the slots, whose own test measures their states against heapUsed.
    if (h.heapUsed > kSimHeapSize)
        return "state heap use " + std::to_string(h.heapUsed) + " beyond " + std::to_string(kSimHeapSize);
    // Slots are filled from the front without gaps, and SlotCount stops at the first free one. A
    // used slot behind a gap would therefore never be found, so it counts as damage below.
    uint32_t used = 0;
    while (used < kSimMaxSlots && (img.slots[used].flags & SimSlot_Used) != 0)
        ++used;
    for (uint32_t i = 0; i < kSimMaxSlots; ++i) {
        const SimSlot_t& s = img.slots[i];
        const std::string slot = "slot " + std::to_string(i) + ": ";
        if (i >= used) {
            if (s.flags != 0)
                return slot + "in use after a free slot";
            continue;
        }
        if ((s.flags & ~uint32_t(SimSlot_Used | SimSlot_Absent)) != 0)
            return slot + "unknown flags";
        if (!Terminated(s.node, sizeof s.node) || !Terminated(s.model, sizeof s.model))
            return slot + "node or model name without an end";
        const SimModelInfo_t* info = cSimModelCatalogue::Find(s.model);
        if (info == nullptr)
            return slot + "unknown model " + s.model;
        if (s.stateSize != info->stateSize)
            return slot + "state size " + std::to_string(s.stateSize) + ", the model's is " +
                   std::to_string(info->stateSize);
        // The offset is compared first so that the subtraction cannot go below zero. With heapUsed
        // 256, an offset of 128 leaves 128 bytes: a state of 100 fits, one of 200 does not.
        if (s.stateOffset % 64 != 0 || s.stateOffset > h.heapUsed || h.heapUsed - s.stateOffset < s.stateSize)
            return slot + "state at " + std::to_string(s.stateOffset) + " outside the used heap";
    }
    uint32_t active = 0;
    for (uint32_t i = 0; i < kSimMaxFaults; ++i) {
        const SimFault_t& f = img.faults[i];
        if (f.slot == -1)
            continue;
        const std::string fault = "fault " + std::to_string(i) + ": ";
        if (f.slot < 0 || uint32_t(f.slot) >= used)
            return fault + "slot " + std::to_string(f.slot) + " out of range";
        if (!ValidOps(f.ops))
            return fault + "unknown operations";
        if (!ValidCount(f.remaining))
            return fault + "count " + std::to_string(f.remaining);
        ++active;
    }
    // TakeFault skips its search when this count is 0 and lowers it as entries run out, so a wrong
    // count would hide faults or go below zero.
    if (h.activeFaults != active)
        return "fault count " + std::to_string(h.activeFaults) + " for " + std::to_string(active) + " faults";
    for (uint32_t i = 0; i < kSimCommandRing; ++i) {
        if (!Terminated(img.commands[i].text, sizeof img.commands[i].text))
            return "command " + std::to_string(i) + ": text without an end";
    }
    for (uint32_t i = 0; i < kSimLogRing; ++i) {
        const SimLogEntry_t& e = img.log[i];
        if (e.seq == 0)
            continue;
        const std::string entry = "log entry " + std::to_string(i) + ": ";
        if ((e.seq & (kSimLogRing - 1)) != i || e.seq >= h.nextSeq)
            return entry + "sequence number " + std::to_string(e.seq) + " out of place";
        // 0xFFFF is what Append writes for an access without a slot.
        if (e.slot != 0xFFFF && e.slot >= used)
            return entry + "slot " + std::to_string(e.slot) + " out of range";
        if (e.dataLen > sizeof e.data)
            return entry + "data length " + std::to_string(e.dataLen) + " over " + std::to_string(sizeof e.data);
        if (e.op < SimOp_Open || e.op > SimOp_Input)
            return entry + "unknown operation " + std::to_string(e.op);
    }
    return std::string();
}

// The pid every access records. getpid() is a system call, and the board's
// busiest programs make thousands of accesses a second; the pid changes only
// across fork, where the child forgets the cached one. Without the fork hook
// every access asks the kernel again.
std::atomic<int32_t> gPid{0};

// Runs in the child after a fork; 0 makes the next ProcessId call ask the kernel.
void ForgetPid() { gPid.store(0, std::memory_order_relaxed); }

int32_t ProcessId()
{
    // A function-local static is initialised once even when threads arrive together, so the hook
    // is registered a single time.
    static const bool forkHooked = pthread_atfork(nullptr, nullptr, &ForgetPid) == 0;
    if (!forkHooked)
        return int32_t(getpid());
    int32_t pid = gPid.load(std::memory_order_relaxed);
    if (pid == 0) {
        // Threads may get here at the same time, but they store the same pid, so relaxed order and
        // no lock are enough.
        pid = int32_t(getpid());
        gPid.store(pid, std::memory_order_relaxed);
    }
    return pid;
}

// How long an access waits for the board's lock before it reports the board
// stuck: accesses hold it for microseconds.
constexpr int kLockBoundSeconds = 5;

// Takes the lock within the bound; 0, or ETIMEDOUT (or another error). The
// lock is nearly always free: only a contended one pays for reading the
// clock to set the deadline.
int TakeLock(pthread_mutex_t* mutex)
{
    int rc = pthread_mutex_trylock(mutex);
    if (rc == EBUSY) {
        struct timespec deadline;
        // pthread_mutex_timedlock takes an absolute time on CLOCK_REALTIME; a time from the
        // monotonic clock would be misread.
        clock_gettime(CLOCK_REALTIME, &deadline);
        deadline.tv_sec += kLockBoundSeconds;
        rc = pthread_mutex_timedlock(mutex, &deadline);
    }
    if (rc == EOWNERDEAD) { // a process died inside an access: the state is still whole words
        // Without this call, the next unlock would make the mutex unusable for good, and later
        // lockers would get ENOTRECOVERABLE.
        pthread_mutex_consistent(mutex);
        rc = 0;
    }
    return rc;
}

// The mode of a new image: private to its owner, or to the group too in a
// folder shared by a group (set-group-id folder).
mode_t ImageMode(const std::string& dir)
{
    struct stat st;
    // An empty folder name or a failed stat falls back to the private mode.
    const bool shared = !dir.empty() && stat(dir.c_str(), &st) == 0 && (st.st_mode & S_ISGID) != 0;
    return shared ? 0660 : 0600;
}

SimImage_t* MapFile(int fd)
{
    // MAP_SHARED makes writes visible to the other processes that map this file; a private mapping
    // would give each its own copy.
    void* p = mmap(nullptr, sizeof(SimImage_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    return p == MAP_FAILED ? nullptr : static_cast<SimImage_t*>(p);
}

} // namespace

// The name becomes a file name in DefaultPath, so a slash or ".." must not lead out of the folder.
// The length limit leaves room for the terminator in the header's field.
bool cBoardImage::ValidBoardName(const std::string& board)
{
    return !board.empty() && board.size() < sizeof(SimImageHeader_t::board) && board.find('/') == std::string::npos &&
           board.find("..") == std::string::npos;
}

std::string cBoardImage::DefaultPath(const std::string& board)
{
    return UnitPath("/run/shm/sim/" + board + ".board");
}

cBoardImage::cBoardImage(const std::string& path, SimImage_t* image, size_t size)
    : msPath(path), mpImage(image), mSize(size)
{
}

// Removes only this process's mapping. The file stays, so the board outlives the processes that
// use it.
cBoardImage::~cBoardImage() { munmap(mpImage, mSize); }

// With `replace`, an existing board gives way to the new one; without it, an existing board makes
// the call fail with errno EEXIST. The returned object owns the mapping.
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
    // mkostemp writes the chosen name into its argument, so it needs a writable, terminated copy.
    // The temporary file is in the target's folder because neither rename nor link works across
    // file systems.
    std::vector<char> name(tmp.begin(), tmp.end());
    name.push_back('\0');
    int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        *error = Errno("cannot create", tmp);
        return nullptr;
    }
    std::string tmpPath(name.data());
    // Does not unmap, because the first failure below may come before there is a mapping; the
    // later failure paths call munmap themselves.
    auto cleanup = [&]() {
        close(fd);
        unlink(tmpPath.c_str());
    };
    SimImage_t* img = nullptr;
    // fchmod sets the mode regardless of the umask. ftruncate has to come before the map is used,
    // since touching pages beyond the file's end raises SIGBUS; it also supplies the zeros that
    // Build relies on for free slots and empty log lines.
    if (fchmod(fd, ImageMode(dir)) != 0 || ftruncate(fd, off_t(sizeof(SimImage_t))) != 0 || (img = MapFile(fd)) == nullptr) {
        *error = Errno("cannot size or map", tmpPath);
        cleanup();
        return nullptr;
    }
    if (!Build(img, profile, error)) {
        munmap(img, sizeof(SimImage_t));
        cleanup();
        return nullptr;
    }
    // rename swaps the new file in over an old one in a single step, and processes that mapped the
    // old file keep it. link fails when the name exists, so two creators cannot both succeed.
    int rc = replace ? rename(tmpPath.c_str(), path.c_str()) : link(tmpPath.c_str(), path.c_str());
    if (rc != 0) {
        *error = Errno(errno == EEXIST ? "board exists:" : "cannot publish", path);
        // The calls below may change errno; the caller is to see the reason for the failed
        // publishing.
        int err = errno;
        munmap(img, sizeof(SimImage_t));
        cleanup();
        errno = err;
        return nullptr;
    }
    // After link the file has two names and the private one must go; rename has already used it
    // up.
    if (!replace)
        unlink(tmpPath.c_str());
    close(fd);
    return std::unique_ptr<cBoardImage>(new cBoardImage(path, img, sizeof(SimImage_t)));
}

std::unique_ptr<cBoardImage> cBoardImage::Attach(const std::string& path, std::string* error)
{
    // O_NOFOLLOW makes the open fail when the last part of the path is a symbolic link. Write
    // access is needed for the shared writable mapping.
    int fd = open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        *error = Errno("cannot open", path);
        return nullptr;
    }
    struct stat st;
    // A shorter file would map, but reading past its end would raise SIGBUS, so the size is
    // checked before mapping.
    if (fstat(fd, &st) != 0 || size_t(st.st_size) != sizeof(SimImage_t)) {
        *error = "not a board image of this layout: " + path;
        close(fd);
        // EINVAL lets a caller tell a wrong file from a missing one, where open leaves ENOENT.
        errno = EINVAL;
        return nullptr;
    }
    SimImage_t* img = MapFile(fd);
    // The mapping keeps the file in use without the descriptor.
    close(fd);
    if (img == nullptr) {
        *error = Errno("cannot map", path);
        return nullptr;
    }
    // These fields are tested before the lock is touched: in a file of another layout, the bytes
    // at the mutex's place need not be a mutex.
    if (std::memcmp(img->header.magic, kSimImageMagic, sizeof kSimImageMagic) != 0 ||
        img->header.version != kSimImageVersion || img->header.totalSize != sizeof(SimImage_t)) {
        *error = "not a board image of this layout: " + path;
        munmap(img, sizeof(SimImage_t));
        errno = EINVAL;
        return nullptr;
    }
    // Every process trusts the image's offsets and lengths: a damaged one is
    // refused whole rather than read out of bounds later. The check holds
    // the lock, which also proves the lock can be taken.
    const int locked = TakeLock(&img->header.mutex);
    std::string fault = locked == 0 ? FaultOf(*img) : "lock not taken within " + std::to_string(kLockBoundSeconds) + " s";
    if (locked == 0)
        pthread_mutex_unlock(&img->header.mutex);
    if (!fault.empty()) {
        *error = "damaged board image " + path + ": " + fault;
        munmap(img, sizeof(SimImage_t));
        errno = EINVAL;
        return nullptr;
    }
    return std::unique_ptr<cBoardImage>(new cBoardImage(path, img, sizeof(SimImage_t)));
}

// Returns only with the lock held; a lock left by a dead process is taken over in TakeLock and
// counts as success.
void cBoardImage::Lock()
{
    const int rc = TakeLock(&mpImage->header.mutex);
    if (rc == 0)
        return;
    // No access can go on without the lock, and no caller can do without
    // the access: the process ends with the reason rather than hang.
    std::fprintf(stderr, "platform: simulated board %s: lock not taken within %d s (%s)\n", msPath.c_str(),
                 kLockBoundSeconds, std::strerror(rc));
    // _Exit runs no exit handlers or static destructors, so none of them can wait for the same
    // lock again.
    std::_Exit(kUnusableStatus);
}

void cBoardImage::Unlock() { pthread_mutex_unlock(&mpImage->header.mutex); }

// Holds the lock for a scope, so early returns such as those in AddFault release it too. The mutex
// is not recursive: a holder must not call a method that locks by itself.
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

// Gives the first match in slot order, or -1. An `address` of -1 accepts any slot with that node
// name.
int cBoardImage::FindSlot(const char* node, int64_t address) const
{
    const int count = SlotCount();
    for (int i = 0; i < count; ++i) {
        const SimSlot_t& s = mpImage->slots[i];
        if (std::strncmp(s.node, node, kSimNodeLen) == 0 && (address == -1 || s.address == address))
            return i;
    }
    return -1;
}

// Considers only slots without an address and leaves `rest` untouched when nothing matches. For a
// node "/dev/a", the path "/dev/a" gives an empty rest and "/dev/a/b" gives "b", while "/dev/ab"
// does not match because no slash follows the name.
int cBoardImage::FindSlotForPath(const char* path, std::string* rest) const
{
    size_t pathLen = std::strlen(path);
    const int count = SlotCount();
    for (int i = 0; i < count; ++i) {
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

// Slots store an offset because the image may be mapped at a different address in each process.
// The pointer is valid as long as this object lives.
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

// Returns the entry's index, or -1 when an argument is refused or the table is full. The checks
// match those of FaultOf, so an accepted entry does not make a later Attach fail.
int cBoardImage::AddFault(int slot, int64_t address, uint8_t ops, int32_t count, int32_t err)
{
    if (!ValidCount(count) || !ValidOps(ops) || slot < 0 || slot >= SlotCount())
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
    // The usual case without faults costs one comparison instead of a walk through the table.
    if (mpImage->header.activeFaults == 0)
        return 0;
    for (SimFault_t& f : mpImage->faults) {
        if (f.slot != slot || (f.ops & op) == 0 || (f.address != -1 && f.address != address))
            continue;
        int err = f.error;
        // With a count of 2, the first matching access leaves 1 and the second frees the entry;
        // both get the error. A count of -1 is not above 0, so it stays until ClearFaults.
        if (f.remaining > 0 && --f.remaining == 0) {
            f.slot = -1;
            --mpImage->header.activeFaults;
        }
        return err;
    }
    return 0;
}

bool cBoardImage::AccessLog() const { return mpImage->header.accessLog != 0; }

void cBoardImage::SetAccessLog(bool on)
{
    cLock lock(*this);
    mpImage->header.accessLog = on ? 1 : 0;
}

uint64_t cBoardImage::Append(int slot, uint8_t op, uint32_t address, const void* data, uint32_t len, int result)
{
    SimImageHeader_t& h = mpImage->header;
    uint64_t seq = h.nextSeq++;
    // The number is used up even while the log is off, so the line keeps its older number and
    // LogSince can tell that it is stale.
    if (h.accessLog == 0)
        return seq;
    SimLogEntry_t& e = mpImage->log[seq & (kSimLogRing - 1)];
    e.seq = seq;
    e.timeNs = plat::MonotonicNs();
    e.pid = ProcessId();
    e.slot = slot < 0 ? 0xFFFF : uint16_t(slot);
    e.op = op;
    e.address = address;
    e.result = result;
    // The full length is kept even when only the first bytes fit into the entry.
    e.totalLen = len;
    uint32_t keep = std::min<uint32_t>(len, sizeof e.data);
    e.dataLen = uint8_t(data != nullptr ? keep : 0);
    // Clears what an earlier, longer access left in this line.
    std::memset(e.data, 0, sizeof e.data);
    if (data != nullptr && keep > 0)
        std::memcpy(e.data, data, keep);
    // The ring is larger than the caches and each access writes the next
    // line: fetching it now keeps the next access from waiting on memory.
    __builtin_prefetch(&mpImage->log[(seq + 1) & (kSimLogRing - 1)], 1);
    return seq;
}

// Taken before a step and passed to LogSince, this number selects the accesses from that step on.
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
    // In a ring of 8 with next at 21, the oldest number still held is 13, so 13 to 20 are read.
    // Earlier numbers have been overwritten.
    uint64_t oldest = next > kSimLogRing ? next - kSimLogRing : 1;
    for (uint64_t seq = std::max(since, oldest); seq < next; ++seq) {
        // A line holds an older access while the log was off.
        const SimLogEntry_t& e = mpImage->log[seq & (kSimLogRing - 1)];
        if (e.seq == seq)
            out.push_back(e);
    }
    return out;
}

void cBoardImage::RecordCommand(uint64_t seq, int status, const std::string& text)
{
    SimImageHeader_t& h = mpImage->header;
    // nextCommand counts on without wrapping to the ring; only the index does, so Commands can
    // tell how many were recorded.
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
    // In a ring of 4 after 6 commands, first is 2 and the places read are 2, 3, 0 and 1: oldest
    // first.
    uint32_t first = n > kSimCommandRing ? n - kSimCommandRing : 0;
    for (uint32_t i = first; i < n; ++i)
        out.push_back(mpImage->commands[i % kSimCommandRing]);
    return out;
}
