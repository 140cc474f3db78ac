#pragma once
// Linux spidev access for the option card's GS12150 reclockers. Diagnostics
// go to standard output and standard error (perror), as the card's bring-up
// tools expect.
// Results: 0 on success, -1 on failure (errno set).

#include <cstddef>
#include <cstdint>

// Opens path read-write, then sets and reads back SPI mode 0 (32-bit mode
// request), 8 bits per word and a 20 MHz maximum speed; a failed setting is
// reported and not fatal. The descriptor, or a negative value when the open
// failed.
int SpiOpen(const char* path);
// One transfer of len bytes; 0, or -1 after perror("SPI_IOC_MESSAGE").
[[nodiscard]] int SpiWrite(int fd, const uint8_t* tx, size_t len);
// Two transfers in one message (chip select held between them): txLen bytes
// out, a 1000 us pause, then rxLen bytes in. keepSelect sets the chip-select
// change flag of the second transfer. 0, or -1 after perror.
[[nodiscard]] int SpiWriteRead(int fd, const uint8_t* tx, size_t txLen, uint8_t* rx, size_t rxLen, bool keepSelect);

constexpr uint32_t kSpiMaxSpeedHz = 20000000;
constexpr uint32_t kSpiReadDelayUs = 1000;
