/*
 * Opens a spidev node, sets its bus parameters and runs transfers on it as SPI_IOC_MESSAGE
 * requests. SpiOpen passes each setting through Configure, while SpiWrite and SpiWriteRead build
 * their requests with Transfer. No state is kept here: the descriptor SpiOpen returns links the
 * calls, and closing it is left to the caller.
 */
#include "SpiDev.h"

#include "Plat.h"

#include <linux/spi/spidev.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>

namespace {

// Writes one setting and returns what the device reports back.
template <class T>
T Configure(int fd, unsigned long writeRequest, unsigned long readRequest, T value, const char* setText,
            const char* getText)
{
    if (plat::Ioctl(fd, writeRequest, &value) == -1)
        std::perror(setText);
    // Runs even after a failed write, so the result is then the setting in force; if this read
    // fails, the requested value is returned.
    if (plat::Ioctl(fd, readRequest, &value) == -1)
        std::perror(getText);
    return value;
}

spi_ioc_transfer Transfer(const uint8_t* tx, uint8_t* rx, size_t len)
{
    spi_ioc_transfer x;
    // Clears the fields not set below, such as delay_usecs and cs_change, which SpiWrite leaves at
    // zero.
    std::memset(&x, 0, sizeof x);
    // With a null tx the bus sends zeros; with a null rx the received bytes are dropped.
    x.tx_buf = uint64_t(uintptr_t(tx));
    x.rx_buf = uint64_t(uintptr_t(rx));
    x.len = uint32_t(len);
    x.speed_hz = kSpiMaxSpeedHz;
    x.bits_per_word = 8;
    return x;
}

} // namespace

int SpiOpen(const char* path)
{
    std::fprintf(stderr, "openind device %s\n", path);
    const int fd = plat::Open(path, O_RDWR);
    if (fd < 0) {
        std::perror("can't open device");
        return -1;
    }
    const uint32_t readMode = Configure<uint32_t>(fd, SPI_IOC_WR_MODE32, SPI_IOC_RD_MODE32, SPI_MODE_0,
                                                  "can't set spi mode", "can't get spi mode");
    const uint8_t readBits = Configure<uint8_t>(fd, SPI_IOC_WR_BITS_PER_WORD, SPI_IOC_RD_BITS_PER_WORD, 8,
                                                "can't set bits per word", "can't get bits per word");
    const uint32_t readSpeed = Configure<uint32_t>(fd, SPI_IOC_WR_MAX_SPEED_HZ, SPI_IOC_RD_MAX_SPEED_HZ,
                                                   kSpiMaxSpeedHz, "can't set max speed hz", "can't get max speed hz");
    std::printf("spi mode: 0x%x\n", unsigned(readMode));
    std::printf("bits per word: %d\n", int(readBits));
    std::printf("max speed: %d Hz (%d KHz)\n", int(readSpeed), int(readSpeed / 1000));
    return fd;
}

int SpiWrite(int fd, const uint8_t* tx, size_t len)
{
    std::fprintf(stderr, "\n");
    spi_ioc_transfer x = Transfer(tx, nullptr, len);
    if (plat::Ioctl(fd, SPI_IOC_MESSAGE(1), &x) < 0) {
        std::perror("SPI_IOC_MESSAGE");
        return -1;
    }
    return 0;
}

int SpiWriteRead(int fd, const uint8_t* tx, size_t txLen, uint8_t* rx, size_t rxLen, bool keepSelect)
{
    spi_ioc_transfer x[2] = {Transfer(tx, nullptr, txLen), Transfer(nullptr, rx, rxLen)};
    // The pause follows the first transfer, before the read clocks start.
    x[0].delay_usecs = kSpiReadDelayUs;
    // On the last transfer of a message this flag asks the driver to leave the chip selected
    // afterwards.
    x[1].cs_change = keepSelect ? 1 : 0;
    if (plat::Ioctl(fd, SPI_IOC_MESSAGE(2), x) < 0) {
        std::perror("SPI_IOC_MESSAGE");
        return -1;
    }
    return 0;
}
