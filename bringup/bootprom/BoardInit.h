#pragma once
// The main board's start-up sequence (Bootprom), run once at boot before the
// long-running programs: board identity from the EEPROM, the
// hardware-information file, the management MAC, the LCD driver chip, the
// option card's power-down pulse and two logic registers. Single-threaded.
//
// Only a failure to open the I2C buses ends the run early; every other
// failure is logged and the sequence goes on.

#include "LogSite.h"
#include "PcbInfo.h"

#include <string>
#include <vector>

class cRegisterDriver;
struct PromPcbInfo_t;

class cBoardInit
{
public:
    static constexpr const char* kDefaultOutputPath = "/run/shm/data/PromHwInfo.json";
    // Boot id written when the EEPROM object cannot be created.
    static constexpr int kNoBootId = 255;

    // The whole sequence with the program's arguments (argv[1]: the output
    // path). Returns the exit status: 0, or -1 when the I2C buses cannot be
    // opened.
    int Run(int argc, char** argv);

    // The board the file names when the EEPROM gives none.
    static PcbInfo_t DefaultBoard();
    // A board record's texts, each bounded by its field; bytes outside
    // printable ASCII become '?'.
    static PcbInfo_t FromRecord(const PromPcbInfo_t& record);

    const std::vector<PcbInfo_t>& Boards() const { return mBoards; }
    const std::string& ManagementMac() const { return msMac; }
    int BootId() const { return miBootId; }

    SITE_LOG_MEMBERS

private:
    void SetUpLogger();
    std::string OutputPath(int argc, char** argv);
    void ReadIdentity();
    void WriteHwInfo(const std::string& path, bool defaultPath);
    void InitLcd();
    void PulseOptionCardPower();
    void PrepareLogic();
    void PulseR2gmii(cRegisterDriver& driver);
    void Finish();

    std::vector<PcbInfo_t> mBoards;
    std::string msMac;
    int miBootId = kNoBootId;
};
