#include "KernelBackend.h"

#include "MemWindow.h"
#include "RunRoot.h"

#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

int cKernelBackend::Open(const char* node, int flags, mode_t mode)
{
    return open(UnitPath(node).c_str(), flags | O_CLOEXEC, mode);
}

int cKernelBackend::Close(int fd) { return close(fd); }
ssize_t cKernelBackend::Read(int fd, void* buf, size_t count) { return read(fd, buf, count); }
ssize_t cKernelBackend::Write(int fd, const void* buf, size_t count) { return write(fd, buf, count); }
ssize_t cKernelBackend::Pread(int fd, void* buf, size_t count, off_t offset) { return pread(fd, buf, count, offset); }
off_t cKernelBackend::Lseek(int fd, off_t offset, int whence) { return lseek(fd, offset, whence); }
int cKernelBackend::Ioctl(int fd, unsigned long request, void* arg) { return ioctl(fd, request, arg); }
int cKernelBackend::Poll(struct pollfd* fds, nfds_t count, int timeoutMs) { return poll(fds, count, timeoutMs); }
int cKernelBackend::Stat(const char* node, struct stat* st) { return stat(UnitPath(node).c_str(), st); }

cMemWindow* cKernelBackend::MapWindow(int fd, uint64_t physBase, size_t size)
{
    const uint64_t page = uint64_t(sysconf(_SC_PAGESIZE));
    const uint64_t base = physBase & ~(page - 1);
    void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, off_t(base));
    if (p == MAP_FAILED)
        return nullptr;
    return new cMemWindow(static_cast<volatile uint32_t*>(p), size, base);
}

int cKernelBackend::UnmapWindow(cMemWindow* window)
{
    int rc = munmap(const_cast<uint32_t*>(window->Base()), window->Size());
    int err = errno;
    delete window;
    errno = err;
    return rc;
}

bool cKernelBackend::WindowRead32(int, uint32_t, uint32_t* value)
{
    *value = 0;
    return false;
}

bool cKernelBackend::WindowWrite32(int, uint32_t, uint32_t) { return false; }

int cKernelBackend::RunCommand(const std::vector<std::string>& argv, std::string* output)
{
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    int pipeFds[2] = {-1, -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (output != nullptr) {
        if (pipe2(pipeFds, O_CLOEXEC) != 0) {
            posix_spawn_file_actions_destroy(&actions);
            return -1;
        }
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    }
    pid_t pid = -1;
    int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (output != nullptr) {
        close(pipeFds[1]);
        if (rc == 0) {
            char buf[4096];
            ssize_t n;
            while ((n = read(pipeFds[0], buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR))
                if (n > 0)
                    output->append(buf, size_t(n));
        }
        close(pipeFds[0]);
    }
    if (rc != 0) {
        errno = rc;
        return -1;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return -1;
}
