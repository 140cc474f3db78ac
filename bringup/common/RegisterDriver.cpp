/*
 * Keeps one descriptor to the register driver and turns each access into a single ioctl. Open must
 * succeed first; until then Read and Write fail with EBADF without reaching the driver.
 */
#include "RegisterDriver.h"

#include "FpgaRegister.h"
#include "Plat.h"

#include <cerrno>
#include <fcntl.h>

namespace {
constexpr const char* kDriverNode = "/dev/zynq_fpga";
constexpr uint32_t kWholeWord = 0xFFFFFFFFu;
} // namespace

int cRegisterDriver::Open()
{
    // Reopening first releases the descriptor already held, which would otherwise leak.
    Close();
    miFd = plat::Open(kDriverNode, O_RDWR | O_CLOEXEC);
    return miFd >= 0 ? 0 : -1;
}

void cRegisterDriver::Close()
{
    if (miFd >= 0) {
        // Closing must not overwrite the errno of an earlier failure that the caller has yet to
        // report.
        const int saved = errno;
        plat::Close(miFd);
        errno = saved;
        miFd = -1;
    }
}

int cRegisterDriver::Read(int32_t map, uint32_t* value)
{
    FpgaRegister reg{map, 0, kWholeWord};
    if (miFd < 0) {
        errno = EBADF;
    } else if (plat::Ioctl(miFd, kFpgaRequestRead, &reg) >= 0) {
        *value = reg.value;
        return 0;
    }
    *value = 0;
    return 1;
}

int cRegisterDriver::Write(int32_t map, uint32_t value)
{
    FpgaRegister reg{map, value, kWholeWord};
    if (miFd < 0) {
        errno = EBADF;
        return 1;
    }
    return plat::Ioctl(miFd, kFpgaRequestWrite, &reg) >= 0 ? 0 : 1;
}
