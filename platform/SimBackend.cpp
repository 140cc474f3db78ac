/*
 * Answers the platform calls from a board image shared between processes. Open finds the slot for
 * a path, lets the slot's model accept it and records a SimFile_t under a real descriptor number;
 * later calls look that record up and run the model with the board lock held. Descriptors without
 * a record are passed to the kernel where the call allows it. Two locks are in play: mMutex guards
 * this process's tables, and the board lock guards the image. The board lock may be held when
 * mMutex is taken, never the other way round.
 */
#include "SimBackend.h"

#include "MemWindow.h"
#include "Plat.h"
#include "SimContext.h"
#include "SimModelCatalogue.h"
#include "SimProfile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

std::unique_ptr<cSimBackend> cSimBackend::ForBoard(const std::string& board, std::string* error)
{
    if (!cBoardImage::ValidBoardName(board)) {
        *error = "invalid board name \"" + board + "\" (1 to 15 characters, no '/' or \"..\")";
        errno = EINVAL;
        return nullptr;
    }
    std::string path = cBoardImage::DefaultPath(board);
    std::unique_ptr<cBoardImage> image = cBoardImage::Attach(path, error);
    // Only a missing image is created from the default profile. One that exists but cannot be
    // attached is reported as an error and not replaced.
    if (!image && errno == ENOENT) {
        cSimProfile profile;
        if (!cSimProfile::Default(board, &profile)) {
            *error = "no default profile for board " + board;
            return nullptr;
        }
        image = cBoardImage::Create(path, profile, false, error);
        if (!image && errno == EEXIST) // another process published it first
            image = cBoardImage::Attach(path, error);
    }
    if (!image)
        return nullptr;
    return std::make_unique<cSimBackend>(std::move(image));
}

cSimBackend::cSimBackend(std::unique_ptr<cBoardImage> image)
    : mpImage(std::move(image)), mDevices(kSimMaxSlots)
{
}

// Only the descriptors are closed here: the models' Close is not called and nothing is logged.
cSimBackend::~cSimBackend()
{
    for (auto& f : mFiles)
        close(f.first);
}

// Turns an error number into the -1/errno form callers of the platform expect.
int cSimBackend::Fail(int err)
{
    errno = err;
    return -1;
}

// Creates the slot's model object on first use and keeps it as long as the backend lives, so the
// pointer stays valid without a lock. Null for a slot out of range or a model the catalogue does
// not know. Takes mMutex, so it must not be called with that held.
cSimDevice* cSimBackend::Device(int slot)
{
    if (slot < 0 || slot >= int(kSimMaxSlots))
        return nullptr;
    std::lock_guard<std::mutex> lock(mMutex);
    if (!mDevices[slot]) {
        const SimModelInfo_t* info = cSimModelCatalogue::Find(mpImage->Slot(slot).model);
        if (info == nullptr)
            return nullptr;
        mDevices[slot] = info->create();
    }
    return mDevices[slot].get();
}

// Returns a shared pointer so that the record outlives a Close in another thread while a call is
// still using it. Null means the descriptor is not a simulated one.
std::shared_ptr<SimFile_t> cSimBackend::Lookup(int fd)
{
    std::lock_guard<std::mutex> lock(mMutex);
    auto it = mFiles.find(fd);
    return it != mFiles.end() ? it->second : nullptr;
}

int cSimBackend::Open(const char* node, int flags, mode_t)
{
    SimFile_t file;
    file.path = node;
    file.flags = flags;
    file.slot = mpImage->FindSlotForPath(node, &file.rest);
    if (file.slot < 0) {
        cBoardImage::cLock lock(*mpImage);
        // A path no slot serves is still logged, without a slot and with the path as data.
        mpImage->Append(-1, SimOp_Open, 0, node, uint32_t(std::strlen(node)), ENOENT);
        return Fail(ENOENT);
    }
    cSimDevice* dev = Device(file.slot);
    if (dev == nullptr)
        return Fail(ENODEV);
    int rc;
    {
        cBoardImage::cLock lock(*mpImage);
        cSimContext ctx(*mpImage, this, file.slot);
        // Absence is tested before the fault table, so opening an absent device does not use up a
        // fault's remaining count. The model's Open runs only if neither stops it, and the outcome
        // is logged in all three cases.
        rc = ctx.Absent() ? -ENOENT : 0;
        if (rc == 0) {
            int err = ctx.TakeFault(-1, SimFault_Open);
            rc = err != 0 ? -err : dev->Open(ctx, file);
        }
        ctx.Log(SimOp_Open, 0, file.rest.data(), uint32_t(file.rest.size()), rc < 0 ? -rc : 0);
    }
    if (rc < 0)
        return Fail(-rc);
    // A real descriptor number keeps sim descriptors apart from every other
    // file of the process.
    int fd = open("/dev/null", O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return -1;
    std::lock_guard<std::mutex> lock(mMutex);
    mFiles[fd] = std::make_shared<SimFile_t>(std::move(file));
    return fd;
}

int cSimBackend::Close(int fd)
{
    std::shared_ptr<SimFile_t> file;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        auto it = mFiles.find(fd);
        if (it == mFiles.end())
            return close(fd);
        file = it->second;
        // The record goes before the descriptor is closed. Once close(fd) has run, another
        // thread's Open may get the same number, and erasing afterwards would remove its new
        // record.
        mFiles.erase(it);
    }
    if (cSimDevice* dev = Device(file->slot)) {
        cBoardImage::cLock lock(*mpImage);
        cSimContext ctx(*mpImage, this, file->slot);
        dev->Close(ctx, *file);
        ctx.Log(SimOp_Close, 0, nullptr, 0, 0);
    }
    return close(fd);
}

// Common path of Read, Write and Ioctl: `fn` runs on the model under the board lock, and `other`
// handles a descriptor that is not simulated. A model's -EIO becomes -1 with errno EIO. The device
// needs no null test, as Open records a descriptor only after finding its model.
template <class Fn, class Other>
ssize_t cSimBackend::WithFile(int fd, Fn&& fn, Other&& other)
{
    const std::shared_ptr<SimFile_t> file = Lookup(fd);
    // Returned as it is, because `other` has set errno already. Put through Fail, its -1 would
    // overwrite errno with 1.
    if (file == nullptr)
        return other();
    cSimDevice* dev = Device(file->slot);
    ssize_t rc;
    {
        cBoardImage::cLock lock(*mpImage);
        cSimContext ctx(*mpImage, this, file->slot);
        rc = fn(*dev, ctx, *file);
    }
    return rc < 0 ? Fail(int(-rc)) : rc;
}

ssize_t cSimBackend::Read(int fd, void* buf, size_t count)
{
    return WithFile(
        fd, [&](cSimDevice& dev, cSimContext& ctx, SimFile_t& f) { return dev.Read(ctx, f, buf, count); },
        [&] { return read(fd, buf, count); });
}

ssize_t cSimBackend::Write(int fd, const void* buf, size_t count)
{
    return WithFile(
        fd, [&](cSimDevice& dev, cSimContext& ctx, SimFile_t& f) { return dev.Write(ctx, f, buf, count); },
        [&] { return write(fd, buf, count); });
}

ssize_t cSimBackend::Pread(int fd, void* buf, size_t count, off_t offset)
{
    const std::shared_ptr<SimFile_t> file = Lookup(fd);
    if (file == nullptr)
        return pread(fd, buf, count, offset);
    cSimDevice* dev = Device(file->slot);
    ssize_t rc;
    {
        cBoardImage::cLock lock(*mpImage);
        // Lends the model the requested offset as its position and then restores the old one, so
        // the read does not move the descriptor. Both changes happen under the board lock, which
        // keeps other accesses from seeing the borrowed position.
        const int64_t keep = file->pos;
        file->pos = offset;
        cSimContext ctx(*mpImage, this, file->slot);
        rc = dev->Read(ctx, *file, buf, count);
        file->pos = keep;
    }
    return rc < 0 ? Fail(int(-rc)) : rc;
}

off_t cSimBackend::Lseek(int fd, off_t offset, int whence)
{
    const std::shared_ptr<SimFile_t> file = Lookup(fd);
    if (file == nullptr)
        return lseek(fd, offset, whence);
    cBoardImage::cLock lock(*mpImage); // as every access that moves the position
    int64_t pos;
    if (whence == SEEK_SET)
        pos = offset;
    else if (whence == SEEK_CUR)
        pos = file->pos + offset;
    else
        return Fail(EINVAL); // sizes of simulated files are the model's business
    // From position 16, SEEK_CUR with -20 gives -4, which is refused and leaves the position at
    // 16.
    if (pos < 0)
        return Fail(EINVAL);
    file->pos = pos;
    return off_t(pos);
}

int cSimBackend::Ioctl(int fd, unsigned long request, void* arg)
{
    return int(WithFile(
        fd,
        [&](cSimDevice& dev, cSimContext& ctx, SimFile_t& f) { return ssize_t(dev.Ioctl(ctx, f, request, arg)); },
        [] { return ssize_t(Fail(ENOTTY)); })); // /dev/null and friends take no requests of ours
}

int cSimBackend::Stat(const char* node, struct stat* st)
{
    std::string rest;
    const int slot = mpImage->FindSlotForPath(node, &rest);
    if (slot < 0 || mpImage->IsAbsent(slot))
        return Fail(ENOENT);
    std::memset(st, 0, sizeof *st);
    // Thus "/dev/i2c-1" shows as a character device, while "/sys/class/gpio/gpio898/value" shows
    // as a regular file.
    const bool device = std::strncmp(node, "/dev/", 5) == 0 && rest.empty();
    st->st_mode = device ? (S_IFCHR | 0660) : (S_IFREG | 0644);
    return 0;
}

// Asks the models and the kernel in rounds until something is ready or the time is up; a negative
// timeout goes on without limit. The board lock is taken afresh for each simulated descriptor and
// is free between rounds, so other threads and processes can bring about the change being waited
// for.
int cSimBackend::Poll(struct pollfd* fds, nfds_t count, int timeoutMs)
{
    const uint64_t start = plat::MonotonicNs();
    for (;;) {
        int ready = 0;
        bool anyReal = false;
        for (nfds_t i = 0; i < count; ++i) {
            fds[i].revents = 0;
            if (fds[i].fd < 0)
                continue;
            const std::shared_ptr<SimFile_t> file = Lookup(fds[i].fd);
            if (file == nullptr) {
                anyReal = true;
                continue;
            }
            cBoardImage::cLock lock(*mpImage);
            cSimContext ctx(*mpImage, this, file->slot);
            fds[i].revents = Device(file->slot)->PollEvents(ctx, *file, fds[i].events);
            if (fds[i].revents != 0)
                ++ready;
        }
        if (anyReal) {
            // Real descriptors are polled briefly in turn with the simulated ones.
            std::vector<struct pollfd> real;
            std::vector<nfds_t> where;
            for (nfds_t i = 0; i < count; ++i) {
                if (fds[i].fd >= 0 && Lookup(fds[i].fd) == nullptr) {
                    real.push_back(fds[i]);
                    where.push_back(i);
                }
            }
            // Waits at most 10 ms, so the simulated descriptors are looked at again soon, and not
            // at all if one is ready or the caller does not want to wait. A 25 ms timeout
            // therefore ends after the third wait, at about 30 ms.
            int n = poll(real.data(), real.size(), ready > 0 ? 0 : (timeoutMs == 0 ? 0 : 10));
            if (n < 0)
                return -1;
            for (size_t k = 0; k < real.size(); ++k) {
                // `where` maps the compact list back to the caller's array, whose other entries
                // keep the models' results.
                fds[where[k]].revents = real[k].revents;
                if (real[k].revents != 0)
                    ++ready;
            }
        }
        if (ready > 0 || timeoutMs == 0)
            return ready;
        if (timeoutMs > 0 && plat::MonotonicNs() - start >= uint64_t(timeoutMs) * 1000000ull)
            return 0;
        // With real descriptors in the list, the kernel's poll has already done the waiting for
        // this round.
        if (!anyReal)
            plat::SleepMs(1);
    }
}

// Finds the slot that serves the range and returns a window that reaches it by handle. The window
// remembers slot and base, not the descriptor, so it still works after the descriptor is closed.
cMemWindow* cSimBackend::MapWindow(int fd, uint64_t physBase, size_t size)
{
    const std::shared_ptr<SimFile_t> record = Lookup(fd);
    if (record == nullptr) {
        errno = EBADF;
        return nullptr;
    }
    const SimFile_t& file = *record;
    const uint64_t base = physBase & ~uint64_t(4095);
    // The /dev/mem node may be served by several slots (one per window set);
    // the first that claims the range maps it.
    int found = -1;
    for (int s = 0; s < mpImage->SlotCount() && found < 0; ++s) {
        if (std::strncmp(mpImage->Slot(s).node, file.path.c_str(), kSimNodeLen) != 0)
            continue;
        cSimDevice* dev = Device(s);
        if (dev == nullptr)
            continue;
        cBoardImage::cLock lock(*mpImage);
        cSimContext ctx(*mpImage, this, s);
        if (dev->ServesWindow(ctx, base, size)) {
            // A fault is matched on the full page base, while the log's address field holds only
            // its low 32 bits. A fault ends the search: no later slot is tried.
            int err = ctx.TakeFault(int64_t(base), SimFault_Open);
            ctx.Log(SimOp_Open, uint32_t(base), &size, sizeof(uint32_t), err);
            if (err != 0) {
                errno = err;
                return nullptr;
            }
            found = s;
        }
    }
    if (found < 0) {
        errno = EINVAL;
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(mMutex);
    int handle = miNextWindow++;
    mWindows[handle] = Window_t{found, base, size};
    return new cMemWindow(this, handle, size, base);
}

int cSimBackend::UnmapWindow(cMemWindow* window)
{
    {
        std::lock_guard<std::mutex> lock(mMutex);
        // Takes the handle out of the table first, so an access by that handle from now on finds
        // nothing and fails. The window must not be null; plat::UnmapWindow sees to that.
        mWindows.erase(window->Handle());
    }
    delete window;
    return 0;
}

// Copies the window's record so that mMutex is released before the board lock is taken. Model
// errors become a plain false, without errno.
template <class Fn>
bool cSimBackend::WithWindow(int handle, Fn&& fn)
{
    Window_t w;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        auto it = mWindows.find(handle);
        if (it == mWindows.end())
            return false;
        w = it->second;
    }
    cSimDevice* dev = Device(w.slot);
    cBoardImage::cLock lock(*mpImage);
    cSimContext ctx(*mpImage, this, w.slot);
    return fn(*dev, ctx, w.physBase) >= 0;
}

bool cSimBackend::WindowRead32(int handle, uint32_t offset, uint32_t* value)
{
    return WithWindow(handle, [&](cSimDevice& dev, cSimContext& ctx, uint64_t physBase) {
        return dev.WindowRead32(ctx, physBase, offset, value);
    });
}

bool cSimBackend::WindowWrite32(int handle, uint32_t offset, uint32_t value)
{
    return WithWindow(handle, [&](cSimDevice& dev, cSimContext& ctx, uint64_t physBase) {
        return dev.WindowWrite32(ctx, physBase, offset, value);
    });
}

// Runs nothing: the command is logged and recorded, and its status comes from the fault table. For
// "ip link" the slot looked up is "cmd:ip"; a fault with error 2 makes the call return 2, as an
// exit status and not as -1 with errno. With no such slot or no matching fault the command
// succeeds with 0.
int cSimBackend::RunCommand(const std::vector<std::string>& argv, std::string* output)
{
    std::string text;
    for (const std::string& a : argv)
        text += (text.empty() ? "" : " ") + a;
    int slot = mpImage->FindSlot(("cmd:" + argv[0]).c_str());
    cBoardImage::cLock lock(*mpImage);
    int err = slot >= 0 ? mpImage->TakeFault(slot, -1, SimFault_Any) : 0;
    // A fault on a command node stands for the command's exit status.
    int status = err;
    uint64_t seq = mpImage->Append(slot, SimOp_Command, 0, text.data(), uint32_t(text.size()), status);
    // Uses the sequence number of the log entry just written, which ties the two records together.
    mpImage->RecordCommand(seq, status, text);
    if (output != nullptr)
        output->clear();
    return status;
}

// Returns 0 or a positive errno, unlike the descriptor calls, so the result goes into the log
// without a change of sign. Rejected inputs are logged too.
int cSimBackend::SetInput(int slot, const std::vector<std::string>& args, std::string* message)
{
    cSimDevice* dev = Device(slot);
    if (dev == nullptr) {
        *message = "no model for this slot";
        return ENODEV;
    }
    std::string text;
    for (const std::string& a : args)
        text += (text.empty() ? "" : " ") + a;
    cBoardImage::cLock lock(*mpImage);
    cSimContext ctx(*mpImage, this, slot);
    int rc = dev->SetInput(ctx, args, message);
    ctx.Log(SimOp_Input, 0, text.data(), uint32_t(text.size()), rc);
    return rc;
}

// Gives an empty text for a slot without a model. The board lock keeps the state from changing
// while the model describes it.
std::string cSimBackend::Describe(int slot)
{
    cSimDevice* dev = Device(slot);
    if (dev == nullptr)
        return std::string();
    cBoardImage::cLock lock(*mpImage);
    cSimContext ctx(*mpImage, this, slot);
    return dev->Describe(ctx);
}
