#pragma once
// A GPIO pin of the system-on-chip's controllers through the kernel's sysfs
// interface: /sys/class/gpio/export, gpio<N>/direction and gpio<N>/value,
// with N = controller base + pin. The paths go through the plat seam (run
// root, simulated board). The value file stays open for the object's life; a
// pin already exported is not exported again, and stays exported when the
// object goes.
// Results: 0 on success, 1 on failure.

#include "Gpio.h"

// Base numbers of the main board's three GPIO controllers.
enum eGpioProcModule {
    GPIO_PROC_MODULE_874 = 874,
    GPIO_PROC_MODULE_890 = 890,
    GPIO_PROC_MODULE_906 = 906,
};

// A pin of one controller (0-15).
enum eGpioProcPinNum {
    GPIO_PROC_PIN_0 = 0, GPIO_PROC_PIN_1, GPIO_PROC_PIN_2, GPIO_PROC_PIN_3,
    GPIO_PROC_PIN_4, GPIO_PROC_PIN_5, GPIO_PROC_PIN_6, GPIO_PROC_PIN_7,
    GPIO_PROC_PIN_8, GPIO_PROC_PIN_9, GPIO_PROC_PIN_10, GPIO_PROC_PIN_11,
    GPIO_PROC_PIN_12, GPIO_PROC_PIN_13, GPIO_PROC_PIN_14, GPIO_PROC_PIN_15,
};

class cGpioProc : public cGpio
{
public:
    static const char* const PathRoot;      // "/sys/class/gpio"
    static const char* const PathGpio;      // "/gpio"
    static const char* const PathExport;    // "/export"
    static const char* const PathDirection; // "/direction"
    static const char* const PathValue;     // "/value"
    static const char* const OutString;     // "out"
    static const char* const InString;      // "in"

    // Pin number = module + pin; then Init. A failed Init is logged and
    // leaves an object whose reads report GPIO_STATE_UNKNOWN and whose sets
    // fail.
    cGpioProc(eGpioProcModule module, eGpioProcPinNum pin, const char* name, GpioPinTypes_e type);
    ~cGpioProc() override;

    // Export (unless already exported), direction, open the value file.
    // 0 when all succeeded, 1 otherwise (the following steps are skipped).
    [[nodiscard]] int Init();
    GpioPinStates_e GetPin() override;
    [[nodiscard]] int SetPin(GpioPinStates_e state) override;
    void CloseValueFile();

    int GetPinNumber() const { return miPinNumber; }
    bool IsOpen() const { return miValueFd >= 0; }

    SITE_LOG_MEMBERS

private:
    [[nodiscard]] int Export(const char* dir);
    [[nodiscard]] int WriteDirection(const char* dir);
    [[nodiscard]] int OpenValue(const char* dir);

    int32_t miPinNumber;
    char mcPinText[12] = {};
    int32_t miValueFd = -1;
};
