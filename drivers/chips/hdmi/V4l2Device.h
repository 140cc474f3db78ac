#pragma once
// A Video4Linux capture device ("/dev/video0"), reached through the platform
// seam: open after listing the loaded modules (the external command runs
// with an argument vector, never a shell), the character-device check,
// capability query, YUYV capture format, close. Requests interrupted by a
// signal are repeated.
//
// Diagnostics go to standard error, command output to standard output.
// Results: 0 on success, 1 on failure. One thread at a time.

#include <linux/videodev2.h>

#include <cstdint>
#include <string>
#include <vector>

class cV4l2Device
{
public:
    static constexpr const char* kDefaultPath = "/dev/video0";

    explicit cV4l2Device(std::string path = kDefaultPath);
    cV4l2Device(const cV4l2Device&) = delete;
    cV4l2Device& operator=(const cV4l2Device&) = delete;
    ~cV4l2Device();

    // plat::Ioctl, repeated while it fails with EINTR; its last result.
    static int Xioctl(int fd, unsigned long request, void* arg);
    // Runs argv[0] with its arguments and prints what it wrote, line by
    // line; its exit status (-1 when it could not start).
    static int RunAndPrint(const std::vector<std::string>& argv);

    // Lists the loaded modules, then opens the path read-write and
    // non-blocking when it is a character device.
    [[nodiscard]] int Open();
    void Close();
    // VIDIOC_QUERYCAP into caps (may be null).
    [[nodiscard]] int QueryCapabilities(v4l2_capability* caps = nullptr);
    // VIDIOC_S_FMT: video capture, YUYV, width x height, interlaced field
    // order when asked (else any).
    [[nodiscard]] int SetFormat(uint32_t width, uint32_t height, bool interlaced);

    int Fd() const { return miFd; }
    const std::string& Path() const { return msPath; }

private:
    std::string msPath;
    int miFd = -1;
};
