/*
 * Owns the file descriptor of one video capture device and sends it V4L2 requests. Open must
 * succeed before QueryCapabilities or SetFormat can work, as both use the stored descriptor.
 * System calls go through the plat functions, requests through Xioctl, and the destructor closes
 * what is still open.
 */
#include "V4l2Device.h"

#include "Plat.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sstream>
#include <sys/stat.h>

cV4l2Device::cV4l2Device(std::string path) : msPath(std::move(path)) {}

cV4l2Device::~cV4l2Device() { Close(); }

int cV4l2Device::Xioctl(int fd, unsigned long request, void* arg)
{
    // On failure errno is left as the last call set it, and the callers read it next.
    int rc;
    do {
        rc = plat::Ioctl(fd, request, arg);
    } while (rc == -1 && errno == EINTR);
    return rc;
}

int cV4l2Device::RunAndPrint(const std::vector<std::string>& argv)
{
    // Without a first element there is no program to run.
    if (argv.empty())
        return -1;
    std::string output;
    const int status = plat::RunCommand(argv, &output);
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line))
        std::printf("%s\n", line.c_str());
    return status;
}

int cV4l2Device::Open()
{
    // Reopening drops the old descriptor first; otherwise overwriting miFd would leak it.
    Close();
    (void)RunAndPrint({"lsmod"}); // a listing for the log; its status does not matter
    struct stat st;
    if (plat::Stat(msPath.c_str(), &st) != 0) {
        // Copied at once, since the printing that follows may change errno.
        const int err = errno;
        std::fprintf(stderr, "Cannot identify '%s': %d, %s\n", msPath.c_str(), err, std::strerror(err));
        return 1;
    }
    if (!S_ISCHR(st.st_mode)) {
        std::fprintf(stderr, "%s is no device\n", msPath.c_str());
        return 1;
    }
    miFd = plat::Open(msPath, O_RDWR | O_NONBLOCK);
    if (miFd < 0) {
        const int err = errno;
        std::fprintf(stderr, "Cannot open '%s': %d, %s\n", msPath.c_str(), err, std::strerror(err));
        return 1;
    }
    return 0;
}

void cV4l2Device::Close()
{
    if (miFd < 0)
        return;
    plat::Close(miFd);
    // Makes a second Close, or the destructor after one, do nothing.
    miFd = -1;
}

int cV4l2Device::QueryCapabilities(v4l2_capability* caps)
{
    // Takes the answer when the caller passes null and only wants to know whether the query works.
    v4l2_capability local;
    v4l2_capability& c = caps != nullptr ? *caps : local;
    std::memset(&c, 0, sizeof c);
    if (Xioctl(miFd, VIDIOC_QUERYCAP, &c) == -1) {
        const int err = errno;
        if (err == EINVAL)
            std::fprintf(stderr, "%s is no V4L2 device\n", msPath.c_str());
        else
            std::fprintf(stderr, "%s error %d, %s\n", "VIDIOC_QUERYCAP", err, std::strerror(err));
        return 1;
    }
    return 0;
}

int cV4l2Device::SetFormat(uint32_t width, uint32_t height, bool interlaced)
{
    v4l2_format fmt;
    // Fields not set below go to the driver as zero rather than as stack contents.
    std::memset(&fmt, 0, sizeof fmt);
    fmt.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    fmt.fmt.pix.width = width;
    fmt.fmt.pix.height = height;
    fmt.fmt.pix.pixelformat = V4L2_PIX_FMT_YUYV;
    fmt.fmt.pix.field = interlaced ? V4L2_FIELD_INTERLACED : V4L2_FIELD_ANY;
    std::printf("SETTING THE FORMAT....using IOCTL VIDIOC_S_FMT %8x\n", unsigned(VIDIOC_S_FMT));
    // The driver may adjust the size and writes its choice back into fmt, which is local, so a 0
    // result does not tell the caller that the exact size was taken.
    if (Xioctl(miFd, VIDIOC_S_FMT, &fmt) == -1) {
        const int err = errno;
        std::fprintf(stderr, "%s error %d, %s\n", "VIDIOC_S_FMT", err, std::strerror(err));
        return 1;
    }
    return 0;
}
