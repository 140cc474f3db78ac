#pragma once
// M24512 serial EEPROM (64 KiB) as its datasheet describes it:
// - a write message carries the two address bytes (high first) and then data;
//   data bytes go to a 128-byte page and the address rolls over inside the
//   page, so bytes beyond the page's end overwrite its beginning;
// - the data is written by the internal write cycle that the STOP starts
//   (a repeated START before the STOP abandons it); during the cycle (tW,
//   5 ms, timed on the plat clock of the process that wrote) the chip does
//   not acknowledge its address, which is what acknowledge polling waits for;
// - with Write Control (WC) high, address bytes are acknowledged, data bytes
//   are not and nothing is written;
// - reads return bytes from the address counter on, rolling over from the
//   last byte to the first.
//
// WC is wired to a sysfs GPIO line of the board (config "wcGpio"); with no
// line it is low (writes enabled, the chip's own pull-down).
//
// Config: {"wcGpio": 915, "writeCycleUs": 5000, "identity": {...}}.
// "identity" provisions the unit as the factory does (see SimPromIdentity.h).
// Inputs: "blank" (every byte 0xFF), "poke OFFSET HEXBYTES".

#include "SimI2cChip.h"
#include "SimModelCatalogue.h"

#include <cstdint>

struct SimM24512State_t {
    static constexpr uint32_t kSize = 65536;
    static constexpr uint32_t kPage = 128;
    uint8_t mem[kSize];
    uint8_t page[kPage];
    uint8_t dirty[kPage]; // page bytes received since the START
    uint16_t pointer;     // the address counter
    uint8_t phase;        // 0: first address byte next, 1: second, 2: data
    uint8_t addressHigh;
    uint32_t received;    // data bytes acknowledged since the START
    int32_t wcGpio;       // -1: WC not wired
    uint32_t writeCycles;
    uint32_t refusedBytes; // data bytes refused while WC was high
    uint32_t busyNacks;
    uint64_t busyFromNs;  // start of the current write cycle, 0 when none
    uint64_t cycleNs;
    char note[128];       // why the identity could not be provisioned
};

class cSimM24512 : public cSimI2cChip
{
public:
    static const SimModelInfo_t& Info();

    int Begin(cSimContext& ctx, bool read) override;
    int WriteBytes(cSimContext& ctx, const uint8_t* data, size_t len) override;
    int ReadBytes(cSimContext& ctx, uint8_t* data, size_t len) override;
    void End(cSimContext& ctx) override;
    int64_t FaultAddress(cSimContext& ctx, const uint8_t* data, size_t len) override;
    int SetInput(cSimContext& ctx, const std::vector<std::string>& args, std::string* message) override;
    std::string Describe(cSimContext& ctx) override;

private:
    static bool Busy(SimM24512State_t& s);
    static bool WriteControlHigh(cSimContext& ctx);
};
