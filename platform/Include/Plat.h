#pragma once
// The platform seam. Every hardware-facing program (drivers, Bootprom, Regpoke,
// the analysis card's mapped windows) reaches device nodes, sysfs files,
// /dev/mem windows, the monotonic clock and external commands only through
// these calls.
//
// Paths are the board's own fixed paths ("/dev/zynq_fpga", "/dev/i2c-1",
// "/sys/class/gpio/gpio898/value"); the back end resolves them under the run
// root (UnitPath). Results and errno follow the libc call of the same name.
//
// Back end, chosen once at the first call:
//   UNIT_SIM unset or "0": the kernel (the code that runs on the board);
//   UNIT_SIM=1: the simulated board named by UNIT_SIM_BOARD ("main" when
//   unset), whose state lives in a file under the run root that every process
//   of that board maps (see platform/README.md). When that board cannot be
//   used (a bad name, a damaged image, a lock nobody releases), the first
//   call ends the process with status 70 and "platform: simulated board
//   unavailable: <why>" on standard error; it never falls back to the
//   kernel.

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <vector>

class cMemWindow;

namespace plat {

int Open(const char* node, int flags, mode_t mode = 0);
inline int Open(const std::string& node, int flags, mode_t mode = 0) { return Open(node.c_str(), flags, mode); }
int Close(int fd);
ssize_t Read(int fd, void* buf, size_t count);
ssize_t Write(int fd, const void* buf, size_t count);
ssize_t Pread(int fd, void* buf, size_t count, off_t offset);
off_t Lseek(int fd, off_t offset, int whence);
// The argument keeps the kernel's own layout (FpgaRegister, i2c_rdwr_ioctl_data,
// spi_ioc_transfer ...): the simulated board decodes the same bytes.
int Ioctl(int fd, unsigned long request, void* arg);
int Ioctl(int fd, unsigned long request, unsigned long arg);
int Poll(struct pollfd* fds, nfds_t count, int timeoutMs);
// stat() of a node: on the simulated board a device node a model serves is
// a character device, another path it serves a regular file.
int Stat(const char* node, struct stat* st);

// Maps `size` bytes of the physical address space behind an open /dev/mem
// descriptor, from physBase rounded down to a page. Returns null (errno set) on
// failure. The window is released by UnmapWindow (0, or -1 with errno).
cMemWindow* MapWindow(int fd, uint64_t physBase, size_t size);
int UnmapWindow(cMemWindow* window);

// Clock. CLOCK_MONOTONIC (and CLOCK_REALTIME) come from the installed clock:
// the system's, or a test's fake clock (platform/Include/FakeClock.h).
int ClockGetTime(clockid_t clock, struct timespec* ts);
uint64_t MonotonicNs();
// Sleeps the whole interval; a signal does not shorten it.
void SleepNs(uint64_t ns);
inline void SleepUs(uint64_t us) { SleepNs(us * 1000ull); }
inline void SleepMs(uint64_t ms) { SleepNs(ms * 1000000ull); }
// A long wait of a program's start (a settling time, a retry's pause): the
// same sleep on the installed clock, ended within StopDeadline.h's
// kStopLookMs once the program's stop was requested. False when a stop was
// requested; the caller then leaves what it was doing.
bool SleepUnlessStopped(uint64_t ns);
inline bool SleepMsUnlessStopped(uint64_t ms) { return SleepUnlessStopped(ms * 1000000ull); }

// How a chip's wait ended.
enum class WaitEnd { Ready, TimedOut, Stopped };
// A chip's bounded wait (a PLL's lock, a monitor's sense line), as a
// start's long waits go: `stepMs` slept through SleepUnlessStopped, then
// `ready` asked; again until it answers true (Ready), `timeoutMs` have
// passed on the installed clock since the call (TimedOut, after one last
// question), or the program's stop was requested (Stopped, within
// kStopLookMs, without asking again).
WaitEnd WaitUnlessStopped(uint64_t timeoutMs, uint64_t stepMs, const std::function<bool()>& ready);

// Runs argv[0] with the argument vector; never a shell. A name without a '/'
// is looked up in /usr/sbin, /usr/bin, /sbin and /bin (not in PATH), and the
// command gets only PATH (those folders) and LC_ALL=C as its environment.
// Returns the exit status 0..255, 128 + n when signal n ended it, or -1 when
// it could not be started (errno set). With `output`, standard output is
// captured there.
int RunCommand(const std::vector<std::string>& argv, std::string* output = nullptr);

// True when the simulated board serves the calls.
bool IsSimulated();

} // namespace plat
