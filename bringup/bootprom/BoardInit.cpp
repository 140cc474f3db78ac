/*
 * Drives the boot sequence from Run, once and in a fixed order, because later steps use what
 * earlier ones leave in the members. ReadIdentity fills the board list, the MAC text and the boot
 * id; WriteHwInfo and the MAC step then only read them. The LCD, power and register steps share
 * none of that state, and each keeps its device object local to the step. Once the device manager
 * is up, steps report their own failures and return nothing to Run. Both of Run's exits pass
 * through Finish.
 */
#include "BoardInit.h"

#include "DeviceManager.h"
#include "GpioExpTca5555.h"
#include "HwInfoFile.h"
#include "I2cDevice.h"
#include "ManagementMac.h"
#include "OvrelEepromConfig.h"
#include "Plat.h"
#include "RegisterDriver.h"
#include "RunRoot.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

Logger* cBoardInit::mpLogger = nullptr;
// The start-up program's record of what it did is its debug lines.
LogLevel_e cBoardInit::mLogLevel = MsgLevel_Debug;

namespace {

constexpr const char* kProgramName = "Bootprom";
constexpr const char* kDataFolder = "/run/shm/data";

// LCD driver chip: (register, value) writes, in this order.
constexpr int kLcdAddress = 0x0C;
constexpr int kLcdBus = 5;
constexpr uint8_t kLcdInit[][2] = {{0x00, 0x64}, {0x02, 0x0F}, {0x04, 0xFF}, {0x05, 0xFF}, {0x06, 0xFF}};
constexpr uint64_t kLcdSettleMs = 120;

// Option card power-down line: TCA5555 output port 1, bit 4.
constexpr int kExpanderAddress = 0x21;
constexpr int kExpanderBus = 1;
constexpr int kPdnPort = 1;
constexpr int kPdnPin = 4;
constexpr uint64_t kPdnHoldMs = 5000;

// Logic registers.
constexpr int32_t kMapControl = 0x30;
// Used as (value & kControlClear) | kControlSet: a register that reads 0x00200001 is written back
// as 0x00000011, its other bits kept.
constexpr uint32_t kControlClear = 0xffdfffffu; // bit 21 cleared
constexpr uint32_t kControlSet = 0x10;          // bit 4 set
constexpr int32_t kMapR2gmii = 12;              // GLBL_R2GMII
constexpr uint32_t kR2gmiiBit = 0x80000000u;
constexpr uint64_t kR2gmiiHoldMs = 5000;

std::string Field(const char* field, size_t size)
{
    std::string text(field, strnlen(field, size));
    for (char& c : text) {
        // Where char is signed, bytes from 0x80 up are negative and caught by the first test;
        // where it is unsigned, the second catches them. Either way 0xE9 becomes '?'.
        if (c < 0x20 || c > 0x7E)
            c = '?';
    }
    return text;
}

void PrintR2gmii(uint32_t value)
{
    std::fprintf(stderr, "The value read from GLBL_R2GMII %8x val : %8lx\n", unsigned(kMapR2gmii),
                 static_cast<unsigned long>(value));
}

} // namespace

// Filled by position: part number, name, artwork revision, assembly revision. All four are
// strings, so swapping two would still compile.
PcbInfo_t cBoardInit::DefaultBoard() { return PcbInfo_t{"604283", "Motherboard", "A", "1"}; }

PcbInfo_t cBoardInit::FromRecord(const PromPcbInfo_t& record)
{
    return PcbInfo_t{Field(record.qpn, sizeof record.qpn), Field(record.name, sizeof record.name),
                     Field(record.artRev, sizeof record.artRev), Field(record.assyRev, sizeof record.assyRev)};
}

int cBoardInit::Run(int argc, char** argv)
{
    // Has to come first: Finish calls through mpLogger, on the early exit too.
    SetUpLogger();
    const std::string path = OutputPath(argc, argv);
    if (DeviceManagerInit() != 0) {
        SITE_ERROR("Error in InitializeDeviceManager.");
        Finish();
        return -1;
    }
    ReadIdentity();
    // argc != 2 mirrors the test in OutputPath, so it is true exactly when the default path is in
    // use, including the case of too many arguments.
    WriteHwInfo(path, argc != 2);
    if (!msMac.empty())
        cManagementMac::Apply(msMac.c_str());
    InitLcd();
    plat::SleepMs(kLcdSettleMs);
    PulseOptionCardPower();
    PrepareLogic();
    Finish();
    return 0;
}

void cBoardInit::SetUpLogger()
{
    mpLogger = Logger::GetInstance();
    mpLogger->SetLogLevel(MsgLevel_Debug);
    mpLogger->SetModuleName(kProgramName);
    (void)mpLogger->AttachMqOverIpc(); // the console shows the records without the sink
}

void cBoardInit::Finish()
{
    mpLogger->DetachMq();
    DeviceManagerDeInit();
}

std::string cBoardInit::OutputPath(int argc, char** argv)
{
    if (argc == 2)
        return argv[1];
    if (argc > 2)
        SITE_ERROR("Invalid number of arguments %d.", argc - 1);
    return UnitPath(kDefaultOutputPath);
}

void cBoardInit::ReadIdentity()
{
    // Set before anything can fail, so both early returns leave exactly one board listed.
    mBoards.assign(1, DefaultBoard());
    OvrelEepromConfig* prom = OvrelEepromConfig::GetInstance();
    if (prom == nullptr) {
        miBootId = kNoBootId;
        SITE_ERROR("Error in creating Prom instance.");
        return;
    }
    // Taken before the validity check, so the file carries the boot status even when the rest of
    // the EEPROM data is not used.
    miBootId = prom->GetBootStatus();
    SITE_DEBUG("BootCount = %d TotalBootCount = %d BootId = %d", int(prom->GetFailedBootCount()),
               int(prom->GetTotalBootCount()), miBootId);
    if (!prom->IsValid()) {
        SITE_ERROR("Prom is not valid.");
        return;
    }
    char mac[18] = {};
    if (prom->GetManagementMacString(mac) == 0)
        msMac = mac;
    // From here on the EEPROM alone decides: if it is valid but no record passes both tests, the
    // list stays empty and the file gets an empty board object.
    mBoards.clear();
    for (int i = 0; i < promlayout::kPcbRecords; ++i) {
        PromPcbInfo_t record;
        if (prom->GetPcbInfo(i, &record) == 0 && OvrelEepromConfig::IsOwnPcbInfo(record))
            mBoards.push_back(FromRecord(record));
    }
}

void cBoardInit::WriteHwInfo(const std::string& path, bool defaultPath)
{
    const std::string text = cHwInfoFile::Build(msMac, mBoards, miBootId);
    // The management MAC comes from the EEPROM's protected area: the log
    // shows the document with that value masked.
    const std::string shown = cHwInfoFile::Build(msMac.empty() ? "" : OvrelEepromConfig::kProtectedText, mBoards, miBootId);
    SITE_DEBUG("HwInfo = %s ", shown.c_str());
    // /run/shm is empty at every boot: the default file's folder is ours to make.
    if (defaultPath)
        MakeFolderPath(UnitPath(kDataFolder), 0755);
    if (!cHwInfoFile::Write(path, text))
        SITE_ERROR("Error in writing HwInfo to file .");
}

void cBoardInit::InitLcd()
{
    cI2cDevice lcd(kLcdAddress, kLcdBus, "Lcd I2c");
    for (const uint8_t* write : kLcdInit) {
        if (lcd.Write(write, 2) != 0)
            std::fprintf(stderr, "Write to lcd driver addr 0x%2x failed\n", unsigned(write[0]));
    }
}

void cBoardInit::PulseOptionCardPower()
{
    cGpioExpTca5555 pdn(kExpanderAddress, kExpanderBus, kPdnPort, kPdnPin, "Option Card PDN Gpio",
                        GPIO_TYPE_OUTPUT);
    // The expander logs a failed write itself; the card's own start-up
    // shows whether the pulse reached it.
    (void)pdn.SetPin(GPIO_STATE_LOW);
    plat::SleepMs(kPdnHoldMs);
    (void)pdn.SetPin(GPIO_STATE_HIGH);
}

void cBoardInit::PrepareLogic()
{
    cRegisterDriver driver;
    if (driver.Open() != 0) {
        std::perror("Error in opening device");
        return;
    }
    uint32_t value = 0;
    // The write depends on a successful read. A failed Read leaves 0 in value, and writing from
    // that would put 0x10 over whatever the other bits held.
    if (driver.Read(kMapControl, &value) != 0)
        std::perror("error in ioctl");
    else if (driver.Write(kMapControl, (value & kControlClear) | kControlSet) != 0)
        std::perror("error in ioctl");
    PulseR2gmii(driver);
}

void cBoardInit::PulseR2gmii(cRegisterDriver& driver)
{
    uint32_t value = 0;
    if (driver.Read(kMapR2gmii, &value) != 0) {
        std::perror("error in ioctl");
        return;
    }
    PrintR2gmii(value);
    // Both writes derive from the value read above, not from a fresh read: 0x00000005 goes out as
    // 0x80000005 and then as 0x00000005. The second write has bit 31 clear even if it was set at
    // the start.
    if (driver.Write(kMapR2gmii, value | kR2gmiiBit) != 0)
        std::perror("error in ioctl");
    // Reached after a failed write as well, so the clearing write below is still attempted.
    plat::SleepMs(kR2gmiiHoldMs);
    if (driver.Write(kMapR2gmii, value & ~kR2gmiiBit) != 0)
        std::perror("error in ioctl");
    if (driver.Read(kMapR2gmii, &value) != 0)
        std::perror("error in ioctl");
    else
        PrintR2gmii(value);
}
