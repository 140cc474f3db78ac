#pragma once
// An SFP module in a cage (SFF-8472): the serial-ID area at I2C address 0x50
// (this model) and the diagnostic area at 0x51 (cSimSfpDiag, which works on
// this model's state). Both are register chips with an auto-incrementing
// pointer: a write message's first byte sets the pointer, further bytes are
// written from there, reads continue from the pointer (wrapping at 256).
// A removed module answers neither address.
//
// Serial-ID area: identifier, vendor name (20..35), part number (40..55) and
// revision (56..59), space padded, and the diagnostic type byte; read-only
// (writes are acknowledged and ignored).
//
// Diagnostic area, lower half: temperature (0x60, 1/256 C signed), supply
// (0x62, 100 uV units), alarm (0x70) and warning (0x74) flags, and the
// page-select register 0x7F. Upper half (0x80..0xFF) of a software-defined
// module, as its maker documents it:
//   0x80 status: 0x02 when the selected page is loaded and the last command
//        is done, 0x00 while the module is busy (loading a page, taking a
//        write, committing), 0x40 when the page cannot be loaded;
//   0x81 flash control: 2 enables writes to the flash-backed pages (0x84
//        controller, 0xFA program, 0xF0 reference clock), 3 commits every
//        page to flash and locks again, 0 locks without committing (the
//        flash-backed pages return to their flash content);
//   0x82..0xFE the selected page's bytes; flow pages (0x90, 0xA0..0xA3,
//        0xC0) take writes at any time, the flash-backed pages only while
//        unlocked (otherwise the byte is not acknowledged);
//   0xFF the selected page's identifier (0 for a page the module lacks).
// A commit applies the controller page's IP configuration (DHCP when 0xB4
// bit 3 is set) and the program page's load (0x83) and default (0x85)
// requests: the new personality runs and its logic function shows on the
// controller page. A plain module has no upper pages.
//
// Profile: {"node": "/dev/i2c-1/0x77/1", "address": "0x50", "model": "sfp",
//           "config": {"kind": "st2110"|"st2022"|"plain", "present": true,
//                      "vendorName": "...", "vendorPn": "...", "vendorRev": "...",
//                      "loadMs": 200, "busyMs": 50}},
// plus {"node": <same>, "address": "0x51", "model": "sfp-diag"}.
// Inputs (simboard set): insert [kind], remove, temperature <C>,
// supply <mV>, alarm <byte>, warning <byte>, page-stuck <page|0>,
// poke <page> <offset> <byte>...

#include "SimI2cChip.h"
#include "SimModelCatalogue.h"

#include <cstdint>
#include <string>
#include <vector>

enum SimSfpKind_e : uint8_t {
    SimSfp_Plain = 0,
    SimSfp_St2110 = 1,
    SimSfp_St2022 = 2,
};

struct SimSfpModuleState_t {
    static constexpr int kPages = 9;
    uint8_t present;
    uint8_t kind;        // SimSfpKind_e
    uint8_t pointerA;
    uint8_t pointerB;
    uint8_t unlocked;    // flash writes enabled
    uint8_t stuckPage;   // a page that never loads (0: none)
    uint8_t wroteData;   // a page byte was written in this transfer
    uint8_t reserved;
    uint64_t busyUntilNs;
    uint32_t loadMs;     // time to load a selected page
    uint32_t busyMs;     // time to take a write, an unlock or a commit
    uint32_t commits;
    uint32_t unlocks;
    uint32_t pageWrites; // transfers that changed page bytes
    uint32_t reserved2;
    uint8_t a0[256];
    uint8_t lower[128];
    uint8_t pages[kPages][128];  // working copy of the upper pages
    uint8_t flash[kPages][128];  // what was committed
};

class cSimSfpModule : public cSimI2cChip
{
public:
    static const SimModelInfo_t& Info();
    static const uint8_t kPageIds[SimSfpModuleState_t::kPages];

    int Begin(cSimContext& ctx, bool read) override;
    int WriteBytes(cSimContext& ctx, const uint8_t* data, size_t len) override;
    int ReadBytes(cSimContext& ctx, uint8_t* data, size_t len) override;
    int64_t FaultAddress(cSimContext& ctx, const uint8_t* data, size_t len) override;
    int SetInput(cSimContext& ctx, const std::vector<std::string>& args, std::string* message) override;
    std::string Describe(cSimContext& ctx) override;

    // The diagnostic area (used by cSimSfpDiag on this model's state).
    static int DiagWrite(SimSfpModuleState_t& s, const uint8_t* data, size_t len);
    static void DiagRead(SimSfpModuleState_t& s, uint8_t* data, size_t len);
    static void DiagEnd(SimSfpModuleState_t& s);
    static int Input(SimSfpModuleState_t& s, const std::vector<std::string>& args, std::string* message);
    static std::string Text(const SimSfpModuleState_t& s);
    // Index of page id in kPageIds, -1 when the module has no such page.
    static int PageIndex(const SimSfpModuleState_t& s, uint8_t page);
};
