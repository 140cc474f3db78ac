#pragma once
// A Semtech GS12150 reclocker of the SFP option card, reached over spidev
// ("/dev/spidev32766.0"; the card's selector lines choose which of its two
// reclockers listens). Register frames: write 0x60, 24-bit address, two data
// bytes; read 0xA1, 24-bit address, a 1000 us pause, two bytes back (a
// signed 16-bit value, most significant byte first).
// Results: 0 on success, 1 on failure.

#include <cstdint>

class cGs12150
{
public:
    static constexpr const char* kDevice = "/dev/spidev32766.0";
    static constexpr uint32_t kRegMode = 0x00;
    static constexpr uint32_t kRegId = 0x01;
    static constexpr uint32_t kRegInputSelect = 0x14;
    static constexpr uint32_t kRegUnlock = 0x7F;

    explicit cGs12150(uint8_t mode);
    ~cGs12150();
    cGs12150(const cGs12150&) = delete;
    cGs12150& operator=(const cGs12150&) = delete;

    // Opens the device, then 0x7F = {0xAD, 0x00}, 1 s, 0x00 = {0x20, mode},
    // 1 s. 1 when the device could not be opened or a write failed, or when
    // the program's stop request (StopDeadline.h) ended a wait.
    [[nodiscard]] int Init();
    [[nodiscard]] int WriteReg(uint32_t address, uint8_t data0, uint8_t data1);
    // *value = the register (0 when the read failed), printed as the card's
    // bring-up tools show it.
    [[nodiscard]] int ReadReg(uint32_t address, int16_t* value);
    // Input select of register 0x14 (written, then read back): SFP slot 1
    // when slot1, else slot 0.
    [[nodiscard]] int SelectInput(bool slot1);
    void Close();

    bool IsInitialised() const { return mbInitialised; }
    int GetFd() const { return miFd; }

private:
    int miFd = -1;
    uint8_t muMode;
    bool mbInitialised = false;
};
