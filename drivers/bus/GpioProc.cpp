/*
 * Drives one pin through sysfs text files. Init runs three dependent steps, export, direction and
 * opening the value file, and stops at the first failure. GetPin and SetPin then share the open
 * descriptor and rewind it before each transfer. A negative descriptor marks a pin that is not set
 * up or was closed, and makes both refuse. File errors travel as errno values, and Reason words
 * zero or negative ones as a short transfer.
 */
#include "GpioProc.h"

#include "Plat.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>

#define GPIO_CRITICAL(format, ...) SITE_PLOG(MsgLevel_Critical, Critical, "GPIO ERROR: ", format, ##__VA_ARGS__)
#define GPIO_INFO(format, ...) SITE_PLOG(MsgLevel_Info, Info, "GPIO      : ", format, ##__VA_ARGS__)

Logger* cGpioProc::mpLogger = nullptr;
LogLevel_e cGpioProc::mLogLevel = MsgLevel_Warn;

const char* const cGpioProc::PathRoot = "/sys/class/gpio";
const char* const cGpioProc::PathGpio = "/gpio";
const char* const cGpioProc::PathExport = "/export";
const char* const cGpioProc::PathDirection = "/direction";
const char* const cGpioProc::PathValue = "/value";
const char* const cGpioProc::OutString = "out";
const char* const cGpioProc::InString = "in";

namespace {

// Writes text and its terminating zero byte from the start of the file.
int WriteText(int fd, const char* text)
{
    // The zero byte counts towards the length, so "out" must transfer 4 bytes; fewer is a failure.
    const size_t len = std::strlen(text) + 1;
    if (plat::Lseek(fd, 0, SEEK_SET) < 0)
        return -1;
    return plat::Write(fd, text, len) == ssize_t(len) ? 0 : -1;
}

// Opens path, writes text as above and closes it: 0, or the errno (-1 for a
// short write).
int WriteFile(const std::string& path, const char* text)
{
    // Cleared first, so that a short write, which sets no errno, is told apart from a real error.
    errno = 0;
    const int fd = plat::Open(path, O_WRONLY);
    const int rc = fd < 0 ? -1 : WriteText(fd, text);
    // Saved before Close, which may overwrite errno.
    const int err = errno;
    if (fd >= 0)
        plat::Close(fd);
    return rc == 0 ? 0 : (err != 0 ? err : -1);
}

const char* Reason(int err) { return err > 0 ? std::strerror(err) : "short transfer"; }

} // namespace

cGpioProc::cGpioProc(eGpioProcModule module, eGpioProcPinNum pin, const char* name, GpioPinTypes_e type)
    : cGpio(name, GPIO_SOURCE_PROC, type), miPinNumber(int32_t(module) + int32_t(pin))
{
    if (mpLogger == nullptr)
        mpLogger = Logger::GetInstance();
    // Must come before Init, which uses the text for the directory name and the export write.
    // Module 874 with pin 5 gives "879".
    std::snprintf(mcPinText, sizeof mcPinText, "%d", miPinNumber);
    // A failed set-up is logged; reads then report GPIO_STATE_UNKNOWN and
    // sets fail.
    (void)Init();
}

cGpioProc::~cGpioProc() { CloseValueFile(); }

int cGpioProc::Init()
{
    const std::string dir = std::string(PathRoot) + PathGpio + mcPinText;
    GPIO_INFO("Initializing %s (%s)", mcName, dir.c_str());
    // The order matters: the kernel creates the pin's directory on export, so direction and value
    // exist only afterwards.
    if (Export(dir.c_str()) != 0 || WriteDirection(dir.c_str()) != 0 || OpenValue(dir.c_str()) != 0) {
        GPIO_CRITICAL("gpio setup FAILED");
        return 1;
    }
    GPIO_INFO("gpio setup ok.");
    return 0;
}

int cGpioProc::Export(const char* dir)
{
    // An exported pin has its directory; it is not exported again.
    const int d = plat::Open(dir, O_RDONLY | O_DIRECTORY);
    if (d >= 0) {
        plat::Close(d);
        return 0;
    }
    const std::string path = std::string(PathRoot) + PathExport;
    GPIO_INFO(" - Exporting Pin");
    GPIO_INFO(" -- file: %s", path.c_str());
    const int err = WriteFile(path, mcPinText);
    if (err != 0) {
        GPIO_CRITICAL(" - EXPORT FAILED.  Reason: %s", Reason(err));
        return 1;
    }
    GPIO_INFO(" - ok. ");
    return 0;
}

int cGpioProc::WriteDirection(const char* dir)
{
    const std::string path = std::string(dir) + PathDirection;
    GPIO_INFO("- Set Pin Direction ");
    // Anything but GPIO_TYPE_OUTPUT, GPIO_TYPE_INOUT included, is set up as an input.
    const int err = WriteFile(path, mePinType == GPIO_TYPE_OUTPUT ? OutString : InString);
    if (err != 0) {
        GPIO_CRITICAL("Set Pin Direction FAILED.  Reason: %s", Reason(err));
        return 1;
    }
    GPIO_INFO(" - ok.");
    return 0;
}

int cGpioProc::OpenValue(const char* dir)
{
    const std::string path = std::string(dir) + PathValue;
    GPIO_INFO(" - opening GPIO File: %s", path.c_str());
    const int fd = plat::Open(path, O_RDWR);
    if (fd < 0 || plat::Lseek(fd, 0, SEEK_SET) < 0) {
        // Taken before Close can change errno.
        const int err = errno;
        if (fd >= 0)
            plat::Close(fd);
        GPIO_CRITICAL(" - Open pin value file FAILED.  Reason: %s", Reason(err));
        return 1;
    }
    // Stored only on success, so a failed open in the constructor leaves the descriptor at -1.
    miValueFd = fd;
    GPIO_INFO(" - GPIO file opened ok.");
    return 0;
}

GpioPinStates_e cGpioProc::GetPin()
{
    GPIO_INFO("Getting Pin %s's Value", mcName);
    if (miValueFd < 0)
        return GPIO_STATE_UNKNOWN;
    char c = 0;
    errno = 0;
    // Each read moves the file offset, so without the rewind a second read would find the end of
    // the file instead of the level.
    if (plat::Lseek(miValueFd, 0, SEEK_SET) < 0 || plat::Read(miValueFd, &c, 1) != 1) {
        GPIO_CRITICAL("Get pin failed.  Reason: %s", Reason(errno));
        return GPIO_STATE_UNKNOWN;
    }
    const GpioPinStates_e state = c != '0' ? GPIO_STATE_HIGH : GPIO_STATE_LOW;
    GPIO_INFO(" - pin get ok: %dcd ", int(state));
    return state;
}

int cGpioProc::SetPin(GpioPinStates_e state)
{
    if (miValueFd < 0 || (state != GPIO_STATE_LOW && state != GPIO_STATE_HIGH))
        return 1;
    if (mePinType == GPIO_TYPE_INPUT) {
        GPIO_CRITICAL(" GPIO direction is input, so %s will not be set.", mcName);
        return 1;
    }
    GPIO_INFO(" Setting Pin %s: %d", mcName, int(state));
    errno = 0;
    // Sends two bytes, the digit and its terminating zero.
    if (WriteText(miValueFd, state == GPIO_STATE_HIGH ? "1" : "0") != 0) {
        GPIO_CRITICAL("Set pin failed. Reason: %s", Reason(errno));
        return 1;
    }
    GPIO_INFO(" - pin set ok.");
    return 0;
}

// Runs from the destructor and may be called earlier; a second call does nothing.
void cGpioProc::CloseValueFile()
{
    if (miValueFd < 0)
        return;
    GPIO_INFO(" - Closing value file descriptor");
    if (plat::Close(miValueFd) == 0)
        GPIO_INFO(" - File close OK");
    else
        GPIO_CRITICAL("File Close FAILED");
    // Reset even when Close failed, since the number may by then belong to another file.
    miValueFd = -1;
}

// This file's shorthands end here: sources are compiled in batches.
#undef GPIO_CRITICAL
#undef GPIO_INFO
