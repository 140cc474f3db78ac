#pragma once
// The simulated board behind the seam. Descriptors are real descriptor
// numbers (each holds /dev/null open), so they never collide with the
// process's other files; what they do is decided by the slot's model.

#include "BoardImage.h"
#include "PlatBackend.h"
#include "SimContext.h"
#include "SimDevice.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class cSimBackend : public cPlatBackend
{
public:
    // Maps the board's image under the run root, creating it from the healthy
    // default profile when there is none yet. Null with a reason on failure.
    static std::unique_ptr<cSimBackend> ForBoard(const std::string& board, std::string* error);

    explicit cSimBackend(std::unique_ptr<cBoardImage> image);
    ~cSimBackend() override;

    int Open(const char* node, int flags, mode_t mode) override;
    int Close(int fd) override;
    ssize_t Read(int fd, void* buf, size_t count) override;
    ssize_t Write(int fd, const void* buf, size_t count) override;
    ssize_t Pread(int fd, void* buf, size_t count, off_t offset) override;
    off_t Lseek(int fd, off_t offset, int whence) override;
    int Ioctl(int fd, unsigned long request, void* arg) override;
    int Poll(struct pollfd* fds, nfds_t count, int timeoutMs) override;
    // A node a present model serves: a character device under /dev, a
    // regular file elsewhere (sysfs); ENOENT otherwise.
    int Stat(const char* node, struct stat* st) override;
    cMemWindow* MapWindow(int fd, uint64_t physBase, size_t size) override;
    int UnmapWindow(cMemWindow* window) override;
    bool WindowRead32(int handle, uint32_t offset, uint32_t* value) override;
    bool WindowWrite32(int handle, uint32_t offset, uint32_t value) override;
    // Commands are not run: they are recorded in the board's command ring and
    // succeed (status 0) unless a fault is set on the node "cmd:<argv[0]>".
    int RunCommand(const std::vector<std::string>& argv, std::string* output) override;
    bool IsSimulated() const override { return true; }

    cBoardImage& Image() { return *mpImage; }
    // The model of a slot (created on first use), null when unknown.
    cSimDevice* Device(int slot);
    // Runs a model's SetInput/Describe under the board lock, logging the input.
    int SetInput(int slot, const std::vector<std::string>& args, std::string* message);
    std::string Describe(int slot);

private:
    struct Window_t {
        int slot;
        uint64_t physBase;
        size_t size;
    };
    // The record of a simulated descriptor, null for another descriptor. The
    // record is changed under the board lock only (each access runs under
    // it); one closed meanwhile lives on until its access ends.
    std::shared_ptr<SimFile_t> Lookup(int fd);
    static int Fail(int err);
    // Runs one access of a simulated descriptor under the board lock; other
    // descriptors get other() instead.
    template <class Fn, class Other> ssize_t WithFile(int fd, Fn&& fn, Other&& other);
    // Runs one access of a mapped window under the board lock; false for an
    // unknown handle or an access the model refuses.
    template <class Fn> bool WithWindow(int handle, Fn&& fn);

    std::unique_ptr<cBoardImage> mpImage;
    std::vector<std::unique_ptr<cSimDevice>> mDevices;
    std::mutex mMutex; // the descriptor and window tables of this process
    std::map<int, std::shared_ptr<SimFile_t>> mFiles;
    std::map<int, Window_t> mWindows;
    int miNextWindow = 1;
};
